#include "TWindowOutline.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace {
// Outside the window altogether: the invisible outline.
const QRegion kNothingVisible(-1, -1, 1, 1);

// A compositing manager owns _NET_WM_CM_S<screen>; XWayland's window managers do too, and newer
// XWayland servers also announce themselves with an extension of their own.
bool XComposited(xcb_connection_t* connection, int screen)
{
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.c_str()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    if (owned)
        return true;
    const char xwayland[] = "XWAYLAND";
    xcb_query_extension_reply_t* extension = xcb_query_extension_reply(
        connection, xcb_query_extension(connection, sizeof xwayland - 1, xwayland), nullptr);
    const bool present = extension && extension->present;
    std::free(extension);
    return present;
}

bool DisplayComposited()
{
    if (!qGuiApp)
        return false;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    // Qt opens the display's default screen, the one DISPLAY names, and puts its windows there.
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    return XComposited(x11->connection(), screen);
}
} // namespace

TWindowOutline::TWindowOutline() : FComposited(DisplayComposited()) {}

void TWindowOutline::Prepare(QWidget& window) const
{
    if (FComposited)
        window.setAttribute(Qt::WA_TranslucentBackground);
}

void TWindowOutline::Apply(QWidget& window, const QRegion& outline) const
{
    window.setMask(outline.isEmpty() ? kNothingVisible : outline);
    Repaint(window);
}

void TWindowOutline::Clear(QWidget& window) const
{
    window.clearMask();
    Repaint(window);
}

// What the last outline let through stays on the surface until painted over.
void TWindowOutline::Repaint(QWidget& window) const
{
    if (FComposited)
        window.update();
}

QRegion TWindowOutline::PaintArea(const QWidget& window)
{
    return window.mask().isEmpty() ? QRegion(window.rect()) : window.mask();
}
