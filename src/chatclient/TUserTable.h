#pragma once

#include "TUser.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The entries of one user-list frame and their index by Id. A roster and the view that shows it
// share one table, so each user is held once, and the view's rows outlive the roster's next frame.
class TUserTable
{
public:
    TUserTable();
    // Entries stay where they are as others are added.
    TUser& Add();
    qsizetype Count() const { return FCount; }
    TUser& operator[](qsizetype row) { return FChunks[std::size_t(row / kChunk)][row % kChunk]; }
    const TUser& operator[](qsizetype row) const { return FChunks[std::size_t(row / kChunk)][row % kChunk]; }
    // The first row whose Id is exactly `id`, or -1. Ids are taken when first looked up, so an
    // entry's Id is set before the next lookup and never changed after it.
    qsizetype RowOf(const QString& id) const;

private:
    struct TSlot
    {
        std::size_t Hash = 0;
        qsizetype Row = -1; // -1: empty
    };

    void IndexNewRows() const;
    void Place(qsizetype row) const;
    std::size_t HashOf(const QString& id) const;

    // In chunks, so that entries never move and a roster of 100,000 costs a hundred allocations
    // rather than one per user.
    static constexpr qsizetype kChunk = 1024;
    std::vector<std::unique_ptr<TUser[]>> FChunks;
    qsizetype FCount = 0;
    // Open addressing over the rows, at most half full: a roster is indexed in one pass over flat
    // memory, without a node or a key copy per user. The seed differs per process, so that Ids a
    // server chose cannot all fall on one slot.
    mutable std::vector<TSlot> FSlots;
    mutable qsizetype FIndexed = 0;
    std::size_t FSeed;
};
