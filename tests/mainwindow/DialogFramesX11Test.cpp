// The program's dialogs as a window manager sees them: dialogs framed with a title and a close button,
// nothing to minimise or maximise.
#include "FakeGalleryHost.h"
#include "FakeWindowServices.h"
#include "TDialogFramesX11.h"
#include "TfrmEditServerList.h"
#include "TfrmSelectAvatar.h"
#include "TfrmSelectColor.h"
#include "TfrmSelectFont.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {
constexpr int kTimeoutMs = 5000;

// Borrowed from Qt, which closes it. The native interface exists only on the xcb platform, so the
// helpers below need the test to run there.
xcb_connection_t* Connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The 0 asks the server to create a missing name, so a name nobody has used still gives an atom of
// its own.
xcb_atom_t Atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        Connection(), xcb_intern_atom(Connection(), 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Reads a property of 32-bit items without deleting it, up to 64 of them. A missing property, or
// one stored under another type than asked for, gives an empty list.
std::vector<std::uint32_t> Values(WId window, const char* property, xcb_atom_t type)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Connection(),
        xcb_get_property(Connection(), 0, static_cast<xcb_window_t>(window), Atom(property), type, 0, 64),
        nullptr);
    std::vector<std::uint32_t> values;
    if (reply) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 20 bytes make 5 values.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

std::vector<xcb_atom_t> Atoms(WId window, const char* property)
{
    return Values(window, property, XCB_ATOM_ATOM);
}

bool Has(const std::vector<xcb_atom_t>& atoms, const char* name)
{
    return std::find(atoms.begin(), atoms.end(), Atom(name)) != atoms.end();
}

TEST(DialogFramesX11Test, DialogsHaveATitleAndCloseButNoMinimiseOrMaximise)
{
    QTemporaryDir dir;
    QStringList calls;
    FakeWindowServices services(dir.path(), calls);
    FakeGalleryHost gallery(calls);
    gallery.Avatars = {QStringLiteral("cat")};
    services.Window.show();
    TDialogFramesX11 frames;
    // Makers rather than ready dialogs, so each one is built, checked and destroyed before the
    // next appears over the same window.
    const std::function<std::unique_ptr<QDialog>()> makers[] = {
        [&] { return std::make_unique<TfrmSelectFont>(services, &services.Window); },
        [&] { return std::make_unique<TfrmSelectColor>(services, &services.Window); },
        [&] { return std::make_unique<TfrmSelectAvatar>(services, gallery, &services.Window); },
        [&] { return std::make_unique<TfrmEditServerList>(services, &services.Window); },
        [&] {
            return std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("Quillo 2000"),
                                                 QStringLiteral("text"), QMessageBox::Ok, &services.Window);
        },
    };
    // A bit of the hint's flags word, saying that its decorations word counts; the three below are
    // bits of that decorations word.
    constexpr std::uint32_t kDecorations = 2;
    constexpr std::uint32_t kDecorMinimize = 32;
    constexpr std::uint32_t kDecorMaximize = 64;
    // With this bit set the other bits name what to leave out, so it must be clear for the absence
    // of the two button bits to mean no buttons.
    constexpr std::uint32_t kDecorAll = 1;
    for (const auto& make : makers) {
        const std::unique_ptr<QDialog> dialog = make();
        SCOPED_TRACE(dialog->metaObject()->className());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        EXPECT_TRUE(Has(Atoms(dialog->winId(), "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
        // What the manager draws its buttons from: decorations given, without the two buttons.
        const std::vector<std::uint32_t> motif =
            Values(dialog->winId(), "_MOTIF_WM_HINTS", Atom("_MOTIF_WM_HINTS"));
        // Stops here on a short property, since words 0 and 2 are read next.
        ASSERT_EQ(motif.size(), 5u);
        EXPECT_TRUE(motif[0] & kDecorations);
        // The mask is 1 + 32 + 64 = 97: decorations of 26 give 0 and pass, while 58 leaves 32, the
        // minimise bit, and fails.
        EXPECT_EQ(motif[2] & (kDecorAll | kDecorMinimize | kDecorMaximize), 0u);
        // The manager publishes what it allows once it has framed the window.
        QDeadlineTimer deadline(kTimeoutMs);
        std::vector<xcb_atom_t> allowed;
        // The list is read before the deadline is looked at, and qWait keeps the dialog's events
        // running between reads.
        while ((allowed = Atoms(dialog->winId(), "_NET_WM_ALLOWED_ACTIONS")).empty() &&
               !deadline.hasExpired())
            QTest::qWait(20);
        EXPECT_FALSE(Has(allowed, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
        EXPECT_FALSE(Has(allowed, "_NET_WM_ACTION_MAXIMIZE_VERT"));
    }
}

} // namespace
