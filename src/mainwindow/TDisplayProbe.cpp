/*
 * Tries X with a real connection, and Wayland by looking for its socket and Qt's plugin. Problem
 * first works out from the platform name which of the two may serve: an empty name allows both,
 * and a platform that is neither skips the probes. One display that answers is enough.
 */
#include "TDisplayProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

#include <xcb/xcb.h>

namespace {
bool XAnswers()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the object released either way.
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// The compositor's socket: WAYLAND_DISPLAY is a path, or a name in XDG_RUNTIME_DIR.
bool WaylandAnswers()
{
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    const QString path =
        QDir::isAbsolutePath(name) ? name : QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(name);
    // Something that exists but is neither file nor folder is taken for the socket; it is not
    // connected to.
    if (!QFileInfo(path).exists() || QFileInfo(path).isFile() || QFileInfo(path).isDir())
        return false;
    // Without Qt's Wayland plugin (qt6-wayland) the compositor is of no use to us.
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}
} // namespace

QString TDisplayProbe::Problem(const QString& platform)
{
    // Matched by prefix, so wayland-egl counts as Wayland.
    const bool wantsX = platform.startsWith(QLatin1String("xcb"));
    const bool wantsWayland = platform.startsWith(QLatin1String("wayland"));
    if (!platform.isEmpty() && !wantsX && !wantsWayland)
        return {};
    // Asked for xcb, a Wayland compositor does not count, nor does an X server when asked for
    // wayland. With DISPLAY unset no X connection is tried.
    if ((!wantsWayland && !qEnvironmentVariableIsEmpty("DISPLAY") && XAnswers()) ||
        (!wantsX && WaylandAnswers()))
        return {};
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("Quillo 2000 needs an X or Wayland display, and neither DISPLAY nor "
                              "WAYLAND_DISPLAY is set.");
    return QStringLiteral("Quillo 2000 needs an X or Wayland display, and none answers (DISPLAY=%1, "
                          "WAYLAND_DISPLAY=%2).")
        .arg(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
}
