/*
 * Writes Motif hints on framed dialogs as they are shown, through an event filter on the whole
 * application. The constructor installs the filter only once it has an X connection and the atom;
 * until then FConnection stays null, which tells the destructor that there is no filter to remove.
 * The filter passes each event on, whether or not it acted.
 */
#include "TDialogFramesX11.h"

#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {
// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status, as 32-bit values.
constexpr std::uint32_t kHintFunctions = 1;
constexpr std::uint32_t kHintDecorations = 2;
constexpr std::uint32_t kFunctionResize = 2;
constexpr std::uint32_t kFunctionMove = 4;
constexpr std::uint32_t kFunctionClose = 32;
constexpr std::uint32_t kDecorBorder = 2;
constexpr std::uint32_t kDecorResizeHandle = 4;
constexpr std::uint32_t kDecorTitle = 8;
constexpr std::uint32_t kDecorMenu = 16;
} // namespace

TDialogFramesX11::TDialogFramesX11(QObject* parent) : QObject(parent)
{
    // Null when Qt runs on another platform, such as Wayland or offscreen.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    auto* connection = x11->connection();
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    // Waits for the server once, here, so that showing a dialog needs no atom lookup. The reply is
    // the caller's to free.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    if (!reply)
        return;
    FHintsAtom = reply->atom;
    std::free(reply);
    FConnection = connection;
    qApp->installEventFilter(this);
}

TDialogFramesX11::~TDialogFramesX11()
{
    if (FConnection && qApp)
        qApp->removeEventFilter(this);
}

// On Show the native window exists and Qt has written its own hints; the map comes after.
bool TDialogFramesX11::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Child widgets get Show events too; only top-level dialogs that have a frame go on.
    if (!widget->isWindow() || widget->windowType() != Qt::Dialog ||
        widget->windowFlags().testFlag(Qt::FramelessWindowHint))
        return false;
    // Equal minimum and maximum sizes mean a fixed dialog, which gets no resize function or
    // handle: its functions are 4 + 32 = 36, against 38 for one that can be resized.
    const bool resizable = widget->minimumSize() != widget->maximumSize();
    const std::array<std::uint32_t, 5> hints = {
        kHintFunctions | kHintDecorations,
        kFunctionMove | kFunctionClose | (resizable ? kFunctionResize : 0),
        kDecorBorder | kDecorTitle | kDecorMenu | (resizable ? kDecorResizeHandle : 0),
        0,
        0,
    };
    auto* connection = static_cast<xcb_connection_t*>(FConnection);
    // The atom is both the property's name and its type. The length counts 32-bit items, not
    // bytes, so it is 5.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(widget->winId()),
                        FHintsAtom, FHintsAtom, 32, hints.size(), hints.data());
    xcb_flush(connection);
    return false;
}
