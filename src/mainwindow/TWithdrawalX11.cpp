/*
 * Delays a callback until the window manager has dropped WM_STATE from an X11 window, or until the
 * grace timer runs out. WhenWithdrawn finishes at once for an unmanaged window; otherwise property
 * events reach nativeEventFilter, which asks IsManaged again and queues Finish. An active FGrace
 * marks a wait in progress.
 */
#include "TWithdrawalX11.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// A manager that never answers must not keep the window away for good.
constexpr int kGraceMs = 1000;
} // namespace

TWithdrawalX11::TWithdrawalX11(QWidget& window) : FWindow(window)
{
    FGrace.setSingleShot(true);
    FGrace.setInterval(kGraceMs);
    connect(&FGrace, &QTimer::timeout, this, &TWithdrawalX11::Finish);
    // The interface is null when Qt runs on another platform; FConnection then stays null and
    // IsManaged answers false, so callbacks run at once.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection())
        FConnection = x11->connection();
}

TWithdrawalX11::~TWithdrawalX11()
{
    Cancel();
}

void TWithdrawalX11::WhenWithdrawn(std::function<void()> then)
{
    // A callback arriving during a wait takes over the running grace period; it does not restart
    // it.
    FThen = std::move(then);
    if (FGrace.isActive())
        return;
    if (!IsManaged()) {
        Finish();
        return;
    }
    qGuiApp->installNativeEventFilter(this);
    FGrace.start();
}

void TWithdrawalX11::Cancel()
{
    // A Finish already queued by the event filter cannot be recalled, but with FThen empty it runs
    // nothing.
    FThen = nullptr;
    if (FGrace.isActive()) {
        FGrace.stop();
        qGuiApp->removeNativeEventFilter(this);
    }
}

// Only a hidden window still carrying WM_STATE is waited for; a visible one is shown as it is.
bool TWithdrawalX11::IsManaged() const
{
    // WA_WState_Created is tested before winId() below, which would otherwise create a native
    // window just to ask about it.
    if (!FConnection || FWindow.isVisible() || !FWindow.testAttribute(Qt::WA_WState_Created))
        return false;
    auto* connection = static_cast<xcb_connection_t*>(FConnection);
    if (!FWmState) {
        const char name[] = "WM_STATE";
        // The 1 means "only if it exists": a server without the atom answers none, which is not
        // cached, so the next call asks again.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
        if (!atom)
            return false;
        FWmState = atom->atom;
        std::free(atom);
        if (FWmState == XCB_ATOM_NONE)
            return false;
    }
    const auto window = static_cast<xcb_window_t>(FWindow.winId());
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, FWmState, XCB_ATOM_ANY, 0, 1), nullptr);
    if (!reply)
        return false;
    // The first word is the state: 0 withdrawn, 1 normal, 3 iconic.
    const bool managed = reply->type != XCB_ATOM_NONE && xcb_get_property_value_length(reply) >= 4 &&
                         *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) != 0;
    std::free(reply);
    return managed;
}

void TWithdrawalX11::Finish()
{
    if (FGrace.isActive()) {
        FGrace.stop();
        qGuiApp->removeNativeEventFilter(this);
    }
    // FThen is emptied before the call, so the callback may register a new one without losing it.
    if (std::function<void()> then = std::exchange(FThen, nullptr))
        then();
}

bool TWithdrawalX11::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The mask drops the top bit, which marks events sent by another client.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
    if (property->window != static_cast<xcb_window_t>(FWindow.winId()) || property->atom != FWmState)
        return false;
    // Qt reads WM_STATE too; let the event through, and finish on the next turn, outside its dispatch.
    if (!IsManaged())
        QTimer::singleShot(0, this, &TWithdrawalX11::Finish);
    return false;
}
