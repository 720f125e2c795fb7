#pragma once

#include <QImage>

// What the user sees: the whole screen as the display shows it. Under a Wayland compositor only
// the compositor knows, as X reads of an XWayland root show none of its composition, so weston's
// own screenshot is taken (weston runs with --debug). Null when it cannot be read.
QImage ReadScreen();

// The backdrop, or the backdrop darkened by the shadow weston draws under a frameless X window;
// never a window, nor the grey or black of a surface left unpainted.
bool ShowsBackdrop(QRgb pixel, QRgb backdrop);
