// The tray under a status-notifier host and desktop notices, on a private session bus: the test
// runs under dbus-run-session and plays the watcher and the notice service on a connection of its own.
#include "TDBusNotices.h"
#include "TTrayIcon.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QThread>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
constexpr int kTimeoutMs = 5000;
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kNotices = QStringLiteral("org.freedesktop.Notifications");

bool WaitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(kTimeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

// Only what an item needs of a watcher to dock.
// It answers on a thread of its own: Qt's tray asks it with blocking calls from this one.
class TFakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)

public:
    bool HostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList Items() const
    {
        const QMutexLocker lock(&Mutex);
        return Registered;
    }

private:
    mutable QMutex Mutex;
    QStringList Registered;

public slots:
    void RegisterStatusNotifierItem(const QString& service)
    {
        const QMutexLocker lock(&Mutex);
        Registered << service;
    }
    void RegisterStatusNotifierHost(const QString&) {}
};

class TStatusRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList Seen;

public slots:
    void NewStatus(const QString& status) { Seen << status; }
};

class TFakeNoticeServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct TNotice
    {
        QString Summary;
        QString Body;
        QStringList Actions;
    };
    std::vector<TNotice> Shown;

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int)
    {
        Shown.push_back({summary, body, actions});
        return static_cast<uint>(Shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
};

class TStatusNotifierTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        WatcherThread.start();
        Watcher.moveToThread(&WatcherThread);
        // Before the first tray icon: Qt asks once per process whether a watcher runs.
        ASSERT_TRUE(Bus.isConnected()) << "no private session bus (run under dbus-run-session)";
        ASSERT_TRUE(
            Bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &Watcher,
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(Bus.registerService(kWatcher));
    }

    static void TearDownTestSuite()
    {
        Bus.unregisterService(kWatcher);
        Bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QMetaObject::invokeMethod(
            &Watcher, [] { Watcher.moveToThread(QCoreApplication::instance()->thread()); },
            Qt::BlockingQueuedConnection);
        WatcherThread.quit();
        WatcherThread.wait();
    }

    // Asynchronous: the item lives on this thread and could not answer a blocking call.
    static QVariant ItemProperty(const QString& service, const QString& name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << name;
        QDBusPendingCall call = Bus.asyncCall(get);
        QDBusPendingCallWatcher done(call);
        WaitUntil([&] { return done.isFinished(); });
        QDBusMessage reply = call.reply();
        return reply.arguments().isEmpty() ? QVariant()
                                           : qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
    }

    // IconPixmap: a(iiay), one entry per size.
    static QByteArray PixmapBytes(const QVariant& value)
    {
        QByteArray all;
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            int width = 0;
            int height = 0;
            QByteArray bytes;
            argument.beginStructure();
            argument >> width >> height >> bytes;
            argument.endStructure();
            all += bytes;
        }
        argument.endArray();
        return all;
    }

    static inline QDBusConnection Bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fakes");
    static inline QThread WatcherThread{nullptr};
    static inline TFakeWatcher Watcher;
};

// The item docks with the watcher instead of an XEmbed host, says who is where in its tool tip, and
// its picture and status change while something waits unread.
TEST_F(TStatusNotifierTest, TrayDocksAsAStatusNotifierItemAndShowsTheMark)
{
    TTrayIcon tray;
    tray.Enable();
    ASSERT_TRUE(WaitUntil([] { return !Watcher.Items().isEmpty(); }));
    const QString item = Watcher.Items().last();
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());

    tray.SetIdentity(QStringLiteral("Guest — 127.0.0.1"));
    const QDBusArgument tip = ItemProperty(item, QStringLiteral("ToolTip")).value<QDBusArgument>();
    QString iconName;
    QString title;
    QString text;
    tip.beginStructure();
    tip >> iconName;
    tip.beginArray();
    while (!tip.atEnd()) {
        int w = 0;
        int h = 0;
        QByteArray b;
        tip.beginStructure();
        tip >> w >> h >> b;
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    EXPECT_TRUE((title + text).contains(QStringLiteral("Guest — 127.0.0.1"))) << (title + text).toStdString();

    TStatusRecorder recorder;
    ASSERT_TRUE(Bus.connect(item, QStringLiteral("/StatusNotifierItem"),
                            QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("NewStatus"),
                            &recorder, SLOT(NewStatus(QString))));
    EXPECT_EQ(ItemProperty(item, QStringLiteral("Status")).toString().toStdString(), "Active");
    const QByteArray plain = PixmapBytes(ItemProperty(item, QStringLiteral("IconPixmap")));
    ASSERT_FALSE(plain.isEmpty());
    tray.SetAttention(true);
    ASSERT_TRUE(
        WaitUntil([&] { return PixmapBytes(ItemProperty(item, QStringLiteral("IconPixmap"))) != plain; }));
    EXPECT_EQ(ItemProperty(item, QStringLiteral("Status")).toString().toStdString(), "NeedsAttention");
    tray.SetAttention(false);
    EXPECT_TRUE(
        WaitUntil([&] { return PixmapBytes(ItemProperty(item, QStringLiteral("IconPixmap"))) == plain; }));
    EXPECT_EQ(ItemProperty(item, QStringLiteral("Status")).toString().toStdString(), "Active");
    EXPECT_TRUE(WaitUntil([&] { return recorder.Seen.size() >= 2; }));
    EXPECT_EQ(recorder.Seen.join(QLatin1Char(' ')).toStdString(), "NeedsAttention Active");

    // The host's click reaches the program as the XEmbed icon's does.
    int clicks = 0;
    QObject::connect(&tray, &TTrayIcon::Clicked, [&] { ++clicks; });
    QDBusMessage activate = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                                           QStringLiteral("Activate"));
    activate << 0 << 0;
    Bus.asyncCall(activate);
    EXPECT_TRUE(WaitUntil([&] { return clicks == 1; }));

    // Hidden, the item leaves the bus.
    tray.Hide();
    EXPECT_TRUE(WaitUntil([&] { return !Bus.interface()->isServiceRegistered(item).value(); }));
}

// Without a service nothing is sent and nothing fails; with one, the notice carries the nick and the
// text as typed, and its default action calls back once.
TEST_F(TStatusNotifierTest, DesktopNoticesGoToTheServiceAndAClickCallsBack)
{
    TDBusNotices notices;
    int clicks = 0;
    notices.Show(QStringLiteral("Ann"), QStringLiteral("nobody hears"), [&] { ++clicks; });

    TFakeNoticeServer server;
    ASSERT_TRUE(Bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(Bus.registerService(kNotices));
    notices.Show(QStringLiteral("Ann"), QStringLiteral("a <b> & c"), [&] { ++clicks; });
    ASSERT_TRUE(WaitUntil([&] { return server.Shown.size() == 1; }));
    EXPECT_EQ(server.Shown[0].Summary, QStringLiteral("Ann"));
    EXPECT_EQ(server.Shown[0].Body, QStringLiteral("a &lt;b&gt; &amp; c"));
    EXPECT_TRUE(server.Shown[0].Actions.contains(QStringLiteral("default")));

    // Sent until it lands: the notice's id reaches the sender after the service has it.
    const auto click = [](uint id) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         kNotices, QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        Bus.send(signal);
    };
    ASSERT_TRUE(WaitUntil([&] {
        click(1);
        return clicks == 1;
    }));
    // A notice clicked already and one never shown call nothing; the click on a later one is the
    // fence, as signals from one sender keep their order.
    notices.Show(QStringLiteral("Bob"), QStringLiteral("second"), [&] { clicks += 10; });
    ASSERT_TRUE(WaitUntil([&] { return server.Shown.size() == 2; }));
    click(1);
    click(7);
    ASSERT_TRUE(WaitUntil([&] {
        click(2);
        return clicks >= 11;
    }));
    EXPECT_EQ(clicks, 11);
    Bus.unregisterService(kNotices);
    Bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

} // namespace

#include "TStatusNotifierTest.moc"
