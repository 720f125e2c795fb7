#pragma once

#include "TUser.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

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

    // Frees every entry. Names keeps its nicks until the next GetNames, but no longer points
    // at the freed entries.
    void Clear();
    TUser* Add();
    // Exact, case-sensitive; the first match.
    TUser* FindById(const QString& id) const;
    const QList<TName>& GetNames();

    int Count() const { return static_cast<int>(Items.size()); }
    TUser* operator[](int index) const { return Items.at(static_cast<std::size_t>(index)).get(); }

    std::vector<std::unique_ptr<TUser>> Items;
    QList<TName> Names;
};
