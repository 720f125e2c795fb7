/*
 * Publishes a tray item on the session bus and announces it to the watcher service. Show exports
 * this object, claims FService and calls Register, which runs again whenever the watcher appears
 * anew. The setters store the icon, texts and status and emit change signals, upon which a host
 * can read the exported properties. Calls from the host arrive at the slots, and two of these pass
 * them on as Activated and MenuRequested.
 */
#include "TStatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QtEndian>

#include <atomic>

namespace {
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");

// Each call gives a new name: in process 4711 the first ends in -4711-1, the second in -4711-2. It
// names both the Qt connection and the bus service, so two items in one process do not collide.
QString NextService()
{
    static std::atomic<int> count{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++count);
}
} // namespace

// The order of the fields is the wire format, two integers and a byte array in one structure; the
// reading operator must keep to it.
QDBusArgument& operator<<(QDBusArgument& argument, const TSniPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.Width << pixmap.Height << pixmap.Argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TSniPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.Width >> pixmap.Height >> pixmap.Argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const TSniToolTip& tip)
{
    argument.beginStructure();
    argument << tip.IconName << tip.Pixmaps << tip.Title << tip.Text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TSniToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.IconName >> tip.Pixmaps >> tip.Title >> tip.Text;
    argument.endStructure();
    return argument;
}

// The item gets a bus connection of its own, not the shared session one, so its objects and
// service name stay apart from other D-Bus use in the process.
TStatusNotifierItem::TStatusNotifierItem(QObject* parent)
    : QObject(parent), FBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, NextService())),
      FService(FBus.name())
{
    // Qt can marshal the properties of these types only once they are registered, so this comes
    // before any export.
    qDBusRegisterMetaType<TSniPixmap>();
    qDBusRegisterMetaType<TSniPixmaps>();
    qDBusRegisterMetaType<TSniToolTip>();
}

TStatusNotifierItem::~TStatusNotifierItem()
{
    // Hide still needs the connection, so it comes before the disconnect.
    Hide();
    QDBusConnection::disconnectFromBus(FBus.name());
}

bool TStatusNotifierItem::WatcherPresent()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kWatcherService);
}

void TStatusNotifierItem::Show()
{
    if (FShown || !FBus.isConnected())
        return;
    // The object is exported before the name is claimed, so whoever sees the name finds the object
    // behind it.
    if (!FBus.registerObject(kItemPath, this,
                             QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots |
                                 QDBusConnection::ExportScriptableSignals) ||
        !FBus.registerService(FService)) {
        // Takes back the export if only the name was refused; FShown is still false, so a later
        // Show can try again.
        FBus.unregisterObject(kItemPath);
        return;
    }
    FShown = true;
    FWatcher =
        new QDBusServiceWatcher(kWatcherService, FBus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(FWatcher, &QDBusServiceWatcher::serviceRegistered, this, &TStatusNotifierItem::Register);
    // The service watcher reports only later registrations; this call covers a watcher that is
    // already running.
    Register();
}

void TStatusNotifierItem::Hide()
{
    if (!FShown)
        return;
    FShown = false;
    delete FWatcher;
    FWatcher = nullptr;
    FBus.unregisterService(FService);
    FBus.unregisterObject(kItemPath);
}

void TStatusNotifierItem::Register()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
                                       kWatcherService, QStringLiteral("RegisterStatusNotifierItem"));
    call << FService;
    // The reply is not awaited, so a missing or slow watcher does not hold up the program.
    FBus.asyncCall(call);
}

// ARGB32 in network byte order, one entry per size the icon has.
void TStatusNotifierItem::SetIcon(const QIcon& icon)
{
    QList<QSize> sizes = icon.availableSizes();
    // An icon may list no sizes; a single picture of 22 by 22 is asked for then.
    if (sizes.isEmpty())
        sizes = {QSize(22, 22)};
    FPixmaps.clear();
    for (const QSize& size : sizes) {
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        TSniPixmap pixmap{image.width(), image.height(), QByteArray()};
        // Four bytes per pixel: 22 by 22 takes 1936 bytes.
        pixmap.Argb.resize(qsizetype(image.width()) * image.height() * 4);
        auto* out = reinterpret_cast<quint32*>(pixmap.Argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            // The pixel 0xFF102030 becomes the bytes FF 10 20 30 whatever the machine's byte
            // order.
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        FPixmaps << pixmap;
    }
    emit NewIcon();
    // The attention icon is read from the same FPixmaps, so it has changed too.
    emit NewAttentionIcon();
}

void TStatusNotifierItem::SetToolTip(const QString& title, const QString& text)
{
    FToolTip.Title = title;
    FToolTip.Text = text;
    // The Title property returns the tool tip's title, hence two signals for one change.
    emit NewTitle();
    emit NewToolTip();
}

void TStatusNotifierItem::SetNeedsAttention(bool on)
{
    const QString status = on ? QStringLiteral("NeedsAttention") : QStringLiteral("Active");
    if (status == FStatus)
        return;
    FStatus = status;
    emit NewStatus(FStatus);
}

void TStatusNotifierItem::Activate(int, int)
{
    emit Activated();
}

void TStatusNotifierItem::SecondaryActivate(int, int) {}

void TStatusNotifierItem::ContextMenu(int x, int y)
{
    emit MenuRequested(x, y);
}

void TStatusNotifierItem::Scroll(int, const QString&) {}
