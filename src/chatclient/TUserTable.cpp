/*
 * Adding a row leaves the index alone; the next lookup first hashes the rows added since the last
 * one, then searches. RowOf and Place walk the slots alike, from the hash forward with wraparound,
 * so both must use the same hash and mask.
 */
#include "TUserTable.h"

#include <QHash>
#include <QHashFunctions>

#include <bit>

TUserTable::TUserTable() : FSeed(QHashSeed::globalSeed()) {}

TUser& TUserTable::Add()
{
    if (FCount % kChunk == 0)
        FChunks.push_back(std::make_unique<TUser[]>(std::size_t(kChunk)));
    return (*this)[FCount++];
}

std::size_t TUserTable::HashOf(const QString& id) const
{
    return qHash(id, FSeed);
}

qsizetype TUserTable::RowOf(const QString& id) const
{
    IndexNewRows();
    if (FSlots.empty())
        return -1;
    const std::size_t hash = HashOf(id);
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const TSlot& slot = FSlots[at];
        if (slot.Row < 0)
            return -1;
        if (slot.Hash == hash && (*this)[slot.Row].Id == id)
            return slot.Row;
    }
}

void TUserTable::IndexNewRows() const
{
    if (FIndexed == FCount)
        return;
    // Five rows ask for 10 slots, so an empty index gets bit_ceil(10) = 16. A power of two lets
    // size - 1 serve as the mask, and with half the slots free a probe always meets an empty one
    // and ends.
    if (std::size_t(FCount) * 2 > FSlots.size()) {
        // Indexed again from the top: rows go in in order, so the first of an Id keeps its slot.
        FSlots.assign(std::bit_ceil(std::size_t(FCount) * 2), TSlot{});
        FIndexed = 0;
    }
    for (; FIndexed < FCount; ++FIndexed)
        Place(FIndexed);
}

void TUserTable::Place(qsizetype row) const
{
    const QString& id = (*this)[row].Id;
    const std::size_t hash = HashOf(id);
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        TSlot& slot = FSlots[at];
        if (slot.Row < 0) {
            slot = {hash, row};
            return;
        }
        // An earlier entry of this Id keeps it.
        if (slot.Hash == hash && (*this)[slot.Row].Id == id)
            return;
    }
}
