#pragma once

#include "Types.h"

#include <QImage>
#include <QUrl>

inline constexpr int kKindCount = 7;
inline constexpr int kKindPictureSize = 16;

// The 16 by 16 picture of each line kind, on black; made once and shared by every view.
const QImage& KindPicture(TMessageKind kind);
// The document resource name the chat view registers the picture under.
QUrl KindPictureUrl(TMessageKind kind);
