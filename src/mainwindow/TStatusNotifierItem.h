/*
 * Declares a tray item's D-Bus face: two structures that travel over the bus and a QObject whose
 * properties, slots and scriptable signals are exported. The setters change private fields, the
 * property getters return them, and the signals tell the host that they changed. The setters also
 * work while the item is hidden, and the values are there when it is shown.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QList>
#include <QObject>

class QDBusServiceWatcher;

struct TSniPixmap
{
    int Width = 0;
    int Height = 0;
    // Width * Height * 4 bytes, alpha first, row after row without padding.
    QByteArray Argb;
};
using TSniPixmaps = QList<TSniPixmap>;

// Sent over the bus in this order of fields. SetToolTip fills only Title and Text, so the icon
// name and pixmaps stay empty.
struct TSniToolTip
{
    QString IconName;
    TSniPixmaps Pixmaps;
    QString Title;
    QString Text;
};

// The tray item for status-notifier hosts, ours rather than Qt's because Qt's cannot ask for
// attention without also sending a desktop notice. The menu pops up where the host asks.
class TStatusNotifierItem : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconName READ IconName)
    Q_PROPERTY(TSniPixmaps IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ IconName)
    Q_PROPERTY(TSniPixmaps OverlayIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionIconName READ IconName)
    Q_PROPERTY(TSniPixmaps AttentionIconPixmap READ IconPixmap)
    Q_PROPERTY(TSniToolTip ToolTip READ ToolTip)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ Menu)

public:
    explicit TStatusNotifierItem(QObject* parent = nullptr);
    ~TStatusNotifierItem() override;

    // True when a status-notifier watcher runs on the session bus.
    static bool WatcherPresent();
    // Registers with the watcher, now and whenever it comes back.
    void Show();
    // Does nothing unless the item is shown; the icon, texts and status are kept for another Show.
    void Hide();
    bool IsShown() const { return FShown; }

    void SetIcon(const QIcon& icon);
    void SetToolTip(const QString& title, const QString& text);
    void SetNeedsAttention(bool on);

    QString Category() const { return QStringLiteral("Communications"); }
    QString Id() const { return QStringLiteral("quillo2000"); }
    QString Title() const { return FToolTip.Title; }
    QString Status() const { return FStatus; }
    int WindowId() const { return 0; }
    // Serves the normal, overlay and attention icon names alike; empty, as the pictures are sent
    // as pixmaps.
    QString IconName() const { return {}; }
    TSniPixmaps IconPixmap() const { return FPixmaps; }
    TSniPixmaps NoPixmaps() const { return {}; }
    TSniToolTip ToolTip() const { return FToolTip; }
    bool ItemIsMenu() const { return false; }
    // No menu is exported at this path; the host's request for one comes through ContextMenu.
    QDBusObjectPath Menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

public slots:
    // Called by the host over D-Bus, so the names and parameter types of these slots are part of
    // the interface.
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

signals:
    // Show exports scriptable signals only, so the marked ones go out on the bus, while Activated
    // and MenuRequested stay within the process.
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewAttentionIcon();
    Q_SCRIPTABLE void NewOverlayIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString& status);

    void Activated();
    void MenuRequested(int x, int y);

private:
    void Register();

    // Must stay before FService, which is initialised from this connection's name.
    QDBusConnection FBus;
    QString FService;
    // Made by Show and deleted by Hide; null in between.
    QDBusServiceWatcher* FWatcher = nullptr;
    TSniPixmaps FPixmaps;
    TSniToolTip FToolTip;
    // Either "Active" or "NeedsAttention".
    QString FStatus = QStringLiteral("Active");
    bool FShown = false;
};

// Lets a QVariant hold these types, the form in which Qt hands out property values.
Q_DECLARE_METATYPE(TSniPixmap)
Q_DECLARE_METATYPE(TSniToolTip)
