#include "TUserTable.h"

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
