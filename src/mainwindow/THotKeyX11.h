#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <vector>

// A system-wide hot key as an X key grab on the root window.
// Where there is no X connection, or another client holds the key, IsRegistered() is false and
// the program goes on without it.
class THotKeyX11 : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Shortcut form: 0x4000 Ctrl, 0x2000 Shift, 0x8000 Alt, plus the key code ('C' = 0x43, F1 = 0x70).
    // 0 grabs nothing.
    explicit THotKeyX11(int shortcut, QObject* parent = nullptr);
    ~THotKeyX11() override;

    bool IsRegistered() const { return !FGrabbed.empty(); }
    // The grab was refused because another client holds the combination.
    bool HeldByOther() const { return FHeldByOther && FGrabbed.empty(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void KeyDown();

private:
    void Register(int shortcut);
    void Unregister();

    void* FConnection = nullptr;
    std::uint32_t FRoot = 0;
    std::uint16_t FModifiers = 0;
    std::vector<std::uint8_t> FGrabbed;
    bool FHeldByOther = false;
};
