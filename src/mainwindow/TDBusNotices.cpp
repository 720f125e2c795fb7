/*
 * Sends notices without waiting and matches later signals to callbacks by the id the service
 * returns. Show posts the call, the reply files the callback in FClicks under that id, and a click
 * or a close takes it out again. An id not in the map is ignored, as signals may also concern
 * other programs' notices.
 */
#include "TDBusNotices.h"

#include "Artwork.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
// Keeps one unanswered notice from holding its callback for ever.
constexpr int kMaxOpenNotices = 32;
} // namespace

TDBusNotices::TDBusNotices(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(ActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(NotificationClosed(uint, uint)));
}

void TDBusNotices::Show(const QString& title, const QString& body, std::function<void()> clicked)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asked at each call, so a service that starts later is used from then on.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService))
        return;
    // D-Bus matches argument types exactly, so the casts below matter: the id goes as unsigned, 0
    // meaning a new notice, and the timeout as signed, -1 leaving it to the service.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Body text is markup to some servers: a nick or line with "<" must show as typed.
    call << QStringLiteral("Quillo 2000") << uint(0) << QString::fromLatin1(Artwork::kIconName) << title
         << body.toHtmlEscaped() << QStringList{kDefaultAction, QStringLiteral("Open")} << QVariantMap()
         << int(-1);
    // A child of this object, so a reply that comes after its destruction runs nothing.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, clicked = std::move(clicked)](QDBusPendingCallWatcher* done) {
                const QDBusPendingReply<uint> reply = *done;
                done->deleteLater();
                if (reply.isError())
                    return;
                // When the map is full the lowest id goes, even if its notice is still open; a
                // click on that one then does nothing.
                if (FClicks.size() >= kMaxOpenNotices)
                    FClicks.erase(FClicks.begin());
                FClicks[reply.value()] = clicked;
            });
}

void TDBusNotices::ActionInvoked(uint id, const QString& action)
{
    const auto found = FClicks.find(id);
    if (found == FClicks.end() || action != kDefaultAction)
        return;
    // Copied out and erased before it runs, so the callback may show another notice and cannot run
    // twice for one id.
    const std::function<void()> clicked = found->second;
    FClicks.erase(found);
    if (clicked)
        clicked();
}

void TDBusNotices::NotificationClosed(uint id, uint)
{
    // A close that follows a click finds nothing left to erase, which is harmless.
    FClicks.erase(id);
}
