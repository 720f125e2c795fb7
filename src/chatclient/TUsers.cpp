/*
 * Hands out pointers into a shared table; clearing swaps in a new table and does not empty the old
 * one, which other holders may still read.
 */
#include "TUsers.h"

void TUsers::Clear()
{
    // The entries may be freed with the old table below.
    for (TName& name : Names)
        name.User = nullptr;
    FTable = std::make_shared<TUserTable>();
}

TUser* TUsers::Add()
{
    return &FTable->Add();
}

TUser* TUsers::FindById(const QString& id) const
{
    const qsizetype row = FTable->RowOf(id);
    return row < 0 ? nullptr : &(*FTable)[row];
}

const QList<TUsers::TName>& TUsers::GetNames()
{
    Names.clear();
    Names.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        Names.append({(*this)[i]->Nick, (*this)[i]});
    return Names;
}
