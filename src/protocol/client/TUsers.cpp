/*
 * Owns the roster entries through unique_ptr, so a pointer from Add stays valid as Items grows,
 * until Clear; each GetNames refills the same Names list, ending references into it.
 */
#include "TUsers.h"

void TUsers::Clear()
{
    for (TName& name : Names)
        name.User = nullptr;
    Items.clear();
}

TUser* TUsers::Add()
{
    return Items.emplace_back(std::make_unique<TUser>()).get();
}

TUser* TUsers::FindById(const QString& id) const
{
    for (const auto& user : Items) {
        if (user->Id == id)
            return user.get();
    }
    return nullptr;
}

const QList<TUsers::TName>& TUsers::GetNames()
{
    Names.clear();
    Names.reserve(Count());
    for (const auto& user : Items)
        Names.append({user->Nick, user.get()});
    return Names;
}
