#pragma once

#include "TUser.h"
#include "TUserTable.h"

#include <QAbstractListModel>
#include <QString>

#include <memory>

class TUsers;

// The rows are the roster's own entries, shared with it rather than copied; the model keeps the
// table it was given alive, since a user-list frame makes the roster start a new one.
using TUserRow = TUser;

// The rows of the user list in roster order. A whole roster resets the model; one user's change
// updates only that row.
class TUserListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void SetUsers(const TUsers& roster);
    void Clear();
    // The first row with this Id (exact, case-sensitive), or -1.
    int FindById(const QString& id) const;
    const TUserRow& Row(int row) const { return (*FTable)[row]; }
    // False when the Id is not present.
    bool ChangeUserInfo(const QString& id, const QString& avatar, const QString& nick);
    bool ChangeUserStatus(const QString& id, TUserStatus status);

private:
    void SetTable(std::shared_ptr<TUserTable> table);
    void RowChanged(int row);

    std::shared_ptr<TUserTable> FTable = std::make_shared<TUserTable>();
};
