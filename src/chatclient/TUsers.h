#pragma once

#include "TUser.h"
#include "TUserTable.h"

#include <QList>
#include <QString>

#include <memory>

// The roster. Rebuilt in place by each user-list frame: the roster lives as long as the client,
// its entries only until the next rebuild.
class TUsers
{
public:
    struct TName
    {
        QString Nick;
        TUser* User;
    };

    TUsers() = default;
    TUsers(const TUsers&) = delete;
    TUsers& operator=(const TUsers&) = delete;

    // Lets go of every entry; a view still showing them keeps them until it takes the next table.
    // Names keeps its nicks until the next GetNames, but no longer points at the entries.
    void Clear();
    TUser* Add();
    // Exact, case-sensitive; the first match. Through the table's index, not a search.
    TUser* FindById(const QString& id) const;
    const QList<TName>& GetNames();

    int Count() const { return static_cast<int>(FTable->Count()); }
    TUser* operator[](int index) const { return &(*FTable)[index]; }
    // The table behind the entries, for a view to share instead of copying.
    const std::shared_ptr<TUserTable>& Table() const { return FTable; }

    QList<TName> Names;

private:
    std::shared_ptr<TUserTable> FTable = std::make_shared<TUserTable>();
};
