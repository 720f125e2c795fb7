#pragma once

#include "TUser.h"

#include <QHash>
#include <QString>

#include <deque>

// The entries of one user-list frame and their index by Id. A roster and the view that shows it
// share one table, so each user is held once, and the view's rows outlive the roster's next frame.
class TUserTable
{
public:
    // Entries stay where they are as others are added.
    TUser& Add() { return FEntries.emplace_back(); }
    qsizetype Count() const { return qsizetype(FEntries.size()); }
    TUser& operator[](qsizetype row) { return FEntries[std::size_t(row)]; }
    const TUser& operator[](qsizetype row) const { return FEntries[std::size_t(row)]; }
    // The first row whose Id is exactly `id`, or -1. Ids are taken when first looked up, so an
    // entry's Id is set before the next lookup and never changed after it.
    qsizetype RowOf(const QString& id) const;

private:
    std::deque<TUser> FEntries;
    mutable QHash<QString, qsizetype> FRowOfId; // row + 1
    mutable qsizetype FIndexed = 0;
};
