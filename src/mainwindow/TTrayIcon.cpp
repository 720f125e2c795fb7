/*
 * Keeps a tray icon with its menu, tool tip, animation frame and attention mark, and shows it
 * through a TStatusNotifierItem or else through QSystemTrayIcon. Enable makes the choice by asking
 * for a watcher. SetFrame, SetIdentity and SetAttention update the Qt icon and, once it exists,
 * FItem; they also remember their values in FFrame, FWho and FAttention, so that an item made
 * later can catch up. A click on either icon ends in Clicked, provided FEnabled is set.
 */
#include "TTrayIcon.h"

#include "Artwork.h"
#include "TLanguage.h"
#include "TStatusNotifierItem.h"

#include <QPainter>

namespace {
// Key looks up the text in the language; Fallback is the UTF-8 caption used until then and where
// the lookup gives an empty text.
struct TMenuCaption
{
    const char* Key;
    const char* Fallback;
};
// The order counts: the constructor and SetCaptions match entries to menu items by index.
constexpr std::array<TMenuCaption, 4> kMenuCaptions = {{
    {"tray_open", "Открыть"},
    {"tray_options", "Настройки"},
    {"tray_about", "О программе ..."},
    {"tray_exit", "Выход"},
}};
const QString kProgramName = QStringLiteral("Quillo 2000");

// A red dot in the lower right corner of every size the icon has.
QIcon Marked(const QIcon& icon)
{
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        sizes = {QSize(16, 16)};
    QIcon marked;
    for (const QSize& size : sizes) {
        QPixmap picture = icon.pixmap(size);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // A width of 16 gives a dot of 7 and 32 gives 14; a width of 8 would give 3, which is
        // raised to 5.
        const int dot = std::max(5, size.width() * 7 / 16);
        const QRect place(size.width() - dot, size.height() - dot, dot, dot);
        painter.setPen(QPen(Qt::white, std::max(1, dot / 6)));
        painter.setBrush(QColor(230, 0, 0));
        painter.drawEllipse(place.adjusted(0, 0, -1, -1));
        // The painter must let go of the picture before the icon takes it.
        painter.end();
        marked.addPixmap(picture);
    }
    return marked;
}
} // namespace

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent)
{
    for (int i = 0; i < Artwork::kTrayFrameCount; ++i) {
        // Both sets are drawn once here, so that a change of frame or attention only picks a ready
        // icon. Frame 0 is the program's own icon.
        FIcons[static_cast<std::size_t>(i)] = i == 0 ? Artwork::ProgramIcon() : Artwork::TrayIcon(i);
        FMarkedIcons[static_cast<std::size_t>(i)] = Marked(FIcons[static_cast<std::size_t>(i)]);
    }
    miOpen = pmTrayMenu.addAction(QString::fromUtf8(kMenuCaptions[0].Fallback));
    miOptions = pmTrayMenu.addAction(QString::fromUtf8(kMenuCaptions[1].Fallback));
    miAbout = pmTrayMenu.addAction(QString::fromUtf8(kMenuCaptions[2].Fallback));
    miExit = pmTrayMenu.addAction(QString::fromUtf8(kMenuCaptions[3].Fallback));
    connect(miOpen, &QAction::triggered, this, [this] {
        if (FEnabled)
            emit Clicked();
    });
    connect(miExit, &QAction::triggered, this, [this] {
        if (FEnabled)
            emit ExitChosen();
    });

    tiTrayIcon.setToolTip(kProgramName);
    tiTrayIcon.setContextMenu(&pmTrayMenu);
    SetFrame(1);
    connect(&tiTrayIcon, &QSystemTrayIcon::activated, this, &TTrayIcon::tiTrayIconActivated);

    tmAnimateConn.setInterval(kAnimateInterval);
    connect(&tmAnimateConn, &QTimer::timeout, this, &TTrayIcon::tmAnimateConnTimer);
}

TTrayIcon::~TTrayIcon() = default;

// Qt's own status-notifier item is never shown: ours takes its place wherever a watcher runs.
void TTrayIcon::Enable()
{
    FEnabled = true;
    // The item outlives Hide, so a later Enable shows the same one again and does not connect its
    // signals twice.
    if (!FItem && TStatusNotifierItem::WatcherPresent()) {
        FItem = std::make_unique<TStatusNotifierItem>();
        connect(FItem.get(), &TStatusNotifierItem::Activated, this, [this] {
            if (FEnabled)
                emit Clicked();
        });
        connect(FItem.get(), &TStatusNotifierItem::MenuRequested, this,
                [this](int x, int y) { pmTrayMenu.popup(QPoint(x, y)); });
        // Hands the new item the state that was set before it existed; SetFrame also emits
        // FrameShown once more.
        FItem->SetNeedsAttention(FAttention);
        SetIdentity(FWho);
        SetFrame(FFrame);
    }
    if (FItem)
        FItem->Show();
    else
        tiTrayIcon.show();
}

void TTrayIcon::Hide()
{
    // Both are hidden, whichever was in use. FEnabled is left as it is.
    tiTrayIcon.hide();
    if (FItem)
        FItem->Hide();
}

void TTrayIcon::SetCaptions(const TLanguage& language)
{
    const std::array<QAction*, 4> items = {miOpen, miOptions, miAbout, miExit};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QString text = language.GetText(QString::fromLatin1(kMenuCaptions[i].Key));
        items[i]->setText(text.isEmpty() ? QString::fromUtf8(kMenuCaptions[i].Fallback) : text);
    }
}

void TTrayIcon::SetIdentity(const QString& who)
{
    FWho = who;
    tiTrayIcon.setToolTip(who.isEmpty() ? kProgramName : kProgramName + QLatin1Char('\n') + who);
    if (FItem)
        FItem->SetToolTip(kProgramName, who);
}

void TTrayIcon::SetAttention(bool on)
{
    if (on == FAttention)
        return;
    FAttention = on;
    if (FItem)
        FItem->SetNeedsAttention(on);
    // Shows the same frame from the other icon set, so FAttention has to be changed first.
    SetFrame(FFrame);
}

void TTrayIcon::StartAnimation()
{
    tmAnimateConn.start();
}

void TTrayIcon::ShowFrame(int index)
{
    // Stopped first, or the next tick would replace the chosen frame.
    tmAnimateConn.stop();
    SetFrame(index);
}

void TTrayIcon::tmAnimateConnTimer()
{
    // After the last frame the count goes back to 2, so frames 0 and 1 are not part of the loop:
    // with 5 frames, 4 is followed by 2.
    if (++FTag == Artwork::kTrayFrameCount)
        FTag = 2;
    SetFrame(FTag);
}

void TTrayIcon::tiTrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (FEnabled && reason == QSystemTrayIcon::Trigger)
        emit Clicked();
}

void TTrayIcon::SetFrame(int index)
{
    // An index out of range keeps the present icon and emits nothing.
    if (index < 0 || index >= Artwork::kTrayFrameCount)
        return;
    FFrame = index;
    const QIcon& icon = (FAttention ? FMarkedIcons : FIcons)[static_cast<std::size_t>(index)];
    // The Qt icon is kept current even while FItem is the one shown.
    tiTrayIcon.setIcon(icon);
    if (FItem)
        FItem->SetIcon(icon);
    emit FrameShown(index);
}
