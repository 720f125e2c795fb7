#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class QWidget;

// Mapping a window again before the window manager has finished withdrawing it races the manager:
// the window can come back iconic, or stay unmapped. This waits for the manager to drop the
// window's WM_STATE (or for a short grace) before letting a hidden window be shown again.
// Without X, or for a window the manager never took, the wait is nothing.
class TWithdrawalX11 : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit TWithdrawalX11(QWidget& window);
    ~TWithdrawalX11() override;

    // Runs `then` once the window is fully withdrawn: at once when it already is. A later call
    // replaces a waiting `then`.
    void WhenWithdrawn(std::function<void()> then);
    void Cancel();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool IsManaged() const;
    void Finish();

    QWidget& FWindow;
    void* FConnection = nullptr;
    mutable std::uint32_t FWmState = 0; // interned at the first wait, not at start-up
    std::function<void()> FThen;
    QTimer FGrace;
};
