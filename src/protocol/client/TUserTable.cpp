#include "TUserTable.h"

TUser& TUserTable::Add()
{
    if (FCount % kChunk == 0)
        FChunks.push_back(std::make_unique<TUser[]>(std::size_t(kChunk)));
    return (*this)[FCount++];
}

qsizetype TUserTable::RowOf(const QString& id) const
{
    if (FIndexed < Count()) {
        FRowOfId.reserve(Count());
        // Rows are indexed in order and a slot already taken is kept: the first entry of an Id
        // wins, as a search from the top finds it. Slots hold the row plus one, 0 being unset.
        for (; FIndexed < Count(); ++FIndexed) {
            qsizetype& slot = FRowOfId[(*this)[FIndexed].Id];
            if (slot == 0)
                slot = FIndexed + 1;
        }
    }
    return FRowOfId.value(id, 0) - 1;
}
