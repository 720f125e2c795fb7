#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <array>
#include <memory>

class TLanguage;
class TStatusNotifierItem;

// The program's presence in the tray: hint, menu, click, and the connecting animation. The
// animation's Tag survives between attempts, so a second attempt continues the cycle.
class TTrayIcon : public QObject
{
    Q_OBJECT

public:
    static constexpr int kAnimateInterval = 150;

    explicit TTrayIcon(QObject* parent = nullptr);
    ~TTrayIcon() override;

    // From now on the icon reacts to clicks.
    void Enable();
    void Hide();
    void StartAnimation();
    // Stops the animation and shows frame 0 (connected) or 1 (disconnected).
    void ShowFrame(int index);

    // Menu captions from the language table; a key it lacks keeps the built-in word.
    void SetCaptions(const TLanguage& language);
    // Who is where, under the program's name in the tool tip.
    void SetIdentity(const QString& who);
    // A mark on the icon, and the attention state for a status-notifier host, while something waits
    // unread in a hidden window.
    void SetAttention(bool on);
    bool Attention() const { return FAttention; }

    int Frame() const { return FFrame; }
    int Tag() const { return FTag; }
    bool IsAnimating() const { return tmAnimateConn.isActive(); }
    QSystemTrayIcon& Icon() { return tiTrayIcon; }
    // Under a status-notifier host the item stands in for the icon; null under an XEmbed host.
    TStatusNotifierItem* Item() { return FItem.get(); }
    QMenu& Menu() { return pmTrayMenu; }

signals:
    void Clicked();
    void ExitChosen();
    void FrameShown(int index);

private:
    void tmAnimateConnTimer();
    void tiTrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void SetFrame(int index);

    QMenu pmTrayMenu;
    QAction* miOpen = nullptr;
    QAction* miOptions = nullptr;
    QAction* miAbout = nullptr;
    QAction* miExit = nullptr;
    QSystemTrayIcon tiTrayIcon;
    std::unique_ptr<TStatusNotifierItem> FItem;
    QTimer tmAnimateConn;
    std::array<QIcon, 6> FIcons;
    std::array<QIcon, 6> FMarkedIcons;
    QString FWho;
    int FTag = 2;
    int FFrame = 1;
    bool FEnabled = false;
    bool FAttention = false;
};
