/*
 * Turns a packed shortcut number into an X key grab on the root window and reports presses of it
 * through Qt's native event filter. The constructor runs Register, which collects in FGrabbed the
 * key codes it holds, and installs the filter only if there are some. From then on
 * nativeEventFilter compares key events with FRoot, FModifiers and FGrabbed. Unregister, run by
 * the destructor, needs the same three values to release exactly what was grabbed.
 */
#include "THotKeyX11.h"

#include <QGuiApplication>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>

namespace {
// The grab must name the lock modifiers exactly, so every NumLock/CapsLock combination is grabbed.
constexpr std::array<std::uint16_t, 4> kLockVariants = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                                        XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};
// Taken out of an event's state before the comparison with FModifiers, which never holds a lock
// bit.
constexpr std::uint16_t kLockMask = XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK;
constexpr int kVirtualF1 = 0x70;
constexpr int kFunctionKeys = 12;

// The flags lie above the low byte: 0x6043 gives Control and Shift here and leaves 0x43, 'C', to
// KeysymOf.
std::uint16_t ModifiersOf(int shortcut)
{
    std::uint16_t modifiers = 0;
    if (shortcut & 0x4000)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (shortcut & 0x2000)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (shortcut & 0x8000)
        modifiers |= XCB_MOD_MASK_1;
    return modifiers;
}

// Letters become lower-case keysyms, the ones a key carries without Shift: 0x43 gives XK_a + 2,
// that is XK_c, and 0x74 gives XK_F5. Other codes give XCB_NO_SYMBOL, on which Register stops
// before any grab.
xcb_keysym_t KeysymOf(int shortcut)
{
    const int key = shortcut & 0xFF;
    if (key >= 'A' && key <= 'Z')
        return static_cast<xcb_keysym_t>(XK_a + (key - 'A'));
    if (key >= '0' && key <= '9')
        return static_cast<xcb_keysym_t>(XK_0 + (key - '0'));
    if (key >= kVirtualF1 && key < kVirtualF1 + kFunctionKeys)
        return static_cast<xcb_keysym_t>(XK_F1 + (key - kVirtualF1));
    return XCB_NO_SYMBOL;
}
} // namespace

THotKeyX11::THotKeyX11(int shortcut, QObject* parent) : QObject(parent)
{
    // Null on a platform other than X11; FConnection then stays null and the object is inert.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    FConnection = x11->connection();
    Register(shortcut);
    if (IsRegistered())
        qGuiApp->installNativeEventFilter(this);
}

THotKeyX11::~THotKeyX11()
{
    Unregister();
}

void THotKeyX11::Register(int shortcut)
{
    auto* connection = static_cast<xcb_connection_t*>(FConnection);
    const xcb_keysym_t keysym = KeysymOf(shortcut);
    if (keysym == XCB_NO_SYMBOL)
        return;
    // The root of the first screen; the filter later accepts only key events reported for this
    // window.
    FRoot = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    FModifiers = ModifiersOf(shortcut);

    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* codes = symbols ? xcb_key_symbols_get_keycode(symbols, keysym) : nullptr;
    // One keysym may sit on several keys, so the list can hold several codes; XCB_NO_SYMBOL ends
    // it.
    for (xcb_keycode_t* code = codes; code && *code != XCB_NO_SYMBOL; ++code) {
        // All variants are asked for before any answer is awaited: one round trip, not four.
        std::array<xcb_void_cookie_t, kLockVariants.size()> cookies{};
        for (std::size_t i = 0; i < kLockVariants.size(); ++i)
            cookies[i] = xcb_grab_key_checked(connection, 1, FRoot, FModifiers | kLockVariants[i], *code,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        bool held = true;
        for (const xcb_void_cookie_t cookie : cookies) {
            // A null answer means the grab succeeded; an error is allocated by xcb and is ours to
            // free.
            if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
                std::free(error);
                held = false;
            }
        }
        // Another client owns the key: give back what we took and go without.
        if (!held) {
            FHeldByOther = true;
            // Ungrabbing a variant that was refused has no effect in X, so all four can be
            // released without noting which succeeded.
            for (std::uint16_t lock : kLockVariants)
                xcb_ungrab_key(connection, *code, FRoot, FModifiers | lock);
            continue;
        }
        FGrabbed.push_back(*code);
    }
    std::free(codes);
    if (symbols)
        xcb_key_symbols_free(symbols);
    xcb_flush(connection);
}

void THotKeyX11::Unregister()
{
    // An empty list also means that the filter was not installed.
    if (!FConnection || FGrabbed.empty())
        return;
    auto* connection = static_cast<xcb_connection_t*>(FConnection);
    for (std::uint8_t code : FGrabbed)
        for (std::uint16_t lock : kLockVariants)
            xcb_ungrab_key(connection, code, FRoot, FModifiers | lock);
    xcb_flush(connection);
    FGrabbed.clear();
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool THotKeyX11::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client; the type is in the lower seven.
    const std::uint8_t type = event->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    // With Ctrl+C and NumLock on, the state is 0x14; without the lock bits 0x04 is left, which
    // equals XCB_MOD_MASK_CONTROL.
    if (key->event != FRoot || (key->state & ~kLockMask) != FModifiers)
        return false;
    bool ours = false;
    for (std::uint8_t code : FGrabbed)
        ours = ours || code == key->detail;
    if (!ours)
        return false;
    // The release is consumed as well, but only the press is reported.
    if (type == XCB_KEY_PRESS)
        emit KeyDown();
    return true;
}
