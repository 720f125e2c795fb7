#pragma once

#include "TUser.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

class TUsers;

// Rows hold copies of the roster entries, since a user-list frame frees the entries themselves.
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

    void SetUsers(QList<TUserRow> users);
    void SetUsers(const TUsers& roster);
    void Clear();
    // The first row with this Id (exact, case-sensitive), or -1.
    int FindById(const QString& id) const;
    const TUserRow& Row(int row) const { return FRows[row]; }
    // False when the Id is not present.
    bool ChangeUserInfo(const QString& id, const QString& avatar, const QString& nick);
    bool ChangeUserStatus(const QString& id, TUserStatus status);

private:
    void IndexIds();
    void RowChanged(int row);

    QList<TUserRow> FRows;
    QHash<QString, int> FRowOfId;
};
