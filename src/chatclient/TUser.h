#pragma once

#include "Types.h"

#include <QString>

// One user present, as the last user-list frame gave it; the owner changes entries in place.
struct TUser
{
    QString Nick;
    QString Id;
    QString Avatar;
    TUserStatus Status = usNormal;
};
