#pragma once

#include <span>

class QPainter;

// One avatar of the shipped set: its file name without extension and how to draw it on 38 by 38.
struct TAvatarArt
{
    const char* name;
    void (*Draw)(QPainter& painter);
};

std::span<const TAvatarArt> AvatarArt();
