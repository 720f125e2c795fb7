#include "TWindowOutline.h"

#include <QChildEvent>
#include <QGuiApplication>
#include <QPainter>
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

bool OnWayland()
{
    return qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool DisplayComposited()
{
    if (!qGuiApp)
        return false;
    if (OnWayland())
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
// Lies over all the window's controls, takes no input, and clears what they drew outside the
// outline; it is repainted after any of them, as it overlaps them.
class TOutsideEraser : public QWidget
{
public:
    explicit TOutsideEraser(QWidget& window) : QWidget(&window), FWindow(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window.rect());
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &FWindow)
            return false;
        if (event->type() == QEvent::Resize)
            setGeometry(FWindow.rect());
        else if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child() != this)
            raise();
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setClipRegion(QRegion(rect()) - TWindowOutline::PaintArea(FWindow));
        painter.fillRect(rect(), Qt::transparent);
    }

private:
    QWidget& FWindow;
};
} // namespace

TWindowOutline::TWindowOutline() : FComposited(DisplayComposited()), FClearsControls(OnWayland()) {}

void TWindowOutline::Prepare(QWidget& window) const
{
    if (FComposited)
        window.setAttribute(Qt::WA_TranslucentBackground);
    if (FClearsControls)
        (new TOutsideEraser(window))->show();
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
