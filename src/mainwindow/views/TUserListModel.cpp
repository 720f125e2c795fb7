/*
 * Serves the roster's table to views without copying it. SetUsers and Clear swap the shared
 * pointer inside a model reset, while the two Change methods write into the shared entry and then
 * signal that one row. An edit made here is therefore seen by the roster too, as long as it holds
 * the same table.
 */
#include "TUserListModel.h"

#include "TUsers.h"

int TUserListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FTable->Count());
}

QVariant TUserListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= FTable->Count() || role != Qt::DisplayRole)
        return {};
    return Row(index.row()).Nick;
}

void TUserListModel::SetUsers(const TUsers& roster)
{
    SetTable(roster.Table());
}

void TUserListModel::Clear()
{
    // A new empty table replaces the old one; emptying the old one in place would also empty the
    // roster sharing it.
    SetTable(std::make_shared<TUserTable>());
}

void TUserListModel::SetTable(std::shared_ptr<TUserTable> table)
{
    beginResetModel();
    FTable = std::move(table);
    endResetModel();
}

int TUserListModel::FindById(const QString& id) const
{
    return int(FTable->RowOf(id));
}

bool TUserListModel::ChangeUserInfo(const QString& id, const QString& avatar, const QString& nick)
{
    const int row = FindById(id);
    if (row < 0)
        return false;
    TUserRow& user = (*FTable)[row];
    user.Avatar = avatar;
    user.Nick = nick;
    RowChanged(row);
    return true;
}

bool TUserListModel::ChangeUserStatus(const QString& id, TUserStatus status)
{
    const int row = FindById(id);
    if (row < 0)
        return false;
    (*FTable)[row].Status = status;
    RowChanged(row);
    return true;
}

void TUserListModel::RowChanged(int row)
{
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}
