#include "TUserListModel.h"

#include "TUsers.h"

int TUserListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

QVariant TUserListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= FRows.size() || role != Qt::DisplayRole)
        return {};
    return FRows[index.row()].Nick;
}

void TUserListModel::SetUsers(QList<TUserRow> users)
{
    beginResetModel();
    FRows = std::move(users);
    IndexIds();
    endResetModel();
}

void TUserListModel::SetUsers(const TUsers& roster)
{
    QList<TUserRow> users;
    users.reserve(roster.Count());
    for (const auto& user : roster.Items)
        users.append(*user);
    SetUsers(std::move(users));
}

void TUserListModel::Clear()
{
    SetUsers(QList<TUserRow>());
}

int TUserListModel::FindById(const QString& id) const
{
    return FRowOfId.value(id, -1);
}

bool TUserListModel::ChangeUserInfo(const QString& id, const QString& avatar, const QString& nick)
{
    const int row = FindById(id);
    if (row < 0)
        return false;
    FRows[row].Avatar = avatar;
    FRows[row].Nick = nick;
    RowChanged(row);
    return true;
}

bool TUserListModel::ChangeUserStatus(const QString& id, TUserStatus status)
{
    const int row = FindById(id);
    if (row < 0)
        return false;
    FRows[row].Status = status;
    RowChanged(row);
    return true;
}

// The first row of each Id wins, as a search from the top would find it.
void TUserListModel::IndexIds()
{
    FRowOfId.clear();
    FRowOfId.reserve(FRows.size());
    for (int row = 0; row < FRows.size(); ++row)
        if (!FRowOfId.contains(FRows[row].Id))
            FRowOfId.insert(FRows[row].Id, row);
}

void TUserListModel::RowChanged(int row)
{
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}
