/*
 * Converts a hot key between Qt's portable text and one integer that holds a key code in its low
 * byte and modifier flags in higher bits. Both directions accept only A to Z, 0 to 9 and F1 to
 * F12, and report other keys as 0 or an empty text.
 */
#include "HotKeyValue.h"

#include <QKeySequence>

namespace {
constexpr int kCtrl = 0x4000;
constexpr int kShift = 0x2000;
constexpr int kAlt = 0x8000;
constexpr int kVirtualF1 = 0x70;
constexpr int kFunctionKeys = 12;

int KeyCodeOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + kFunctionKeys)
        return kVirtualF1 + (key - Qt::Key_F1);
    return 0;
}
} // namespace

int HotKeyFromText(const QString& text)
{
    const QKeySequence sequence = QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    // Empty text has no combination and "Ctrl+K, Ctrl+C" has two; both are refused.
    if (sequence.count() != 1)
        return 0;
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const int code = KeyCodeOf(combination.key());
    if (code == 0 || (modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)))
        return 0;
    // Letters and digits end at 0x5A, below F1's 0x70, so one comparison tells the groups apart; a
    // function key may stand without modifiers.
    const bool functionKey = code >= kVirtualF1;
    if (!functionKey && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return 0;
    // Ctrl+Alt+F5 gives 0x74 | 0x4000 | 0x8000 = 0xC074.
    return code | (modifiers & Qt::ControlModifier ? kCtrl : 0) |
           (modifiers & Qt::ShiftModifier ? kShift : 0) | (modifiers & Qt::AltModifier ? kAlt : 0);
}

QString HotKeyToText(int shortcut)
{
    const int code = shortcut & 0xFF;
    Qt::Key key = Qt::Key_unknown;
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        key = static_cast<Qt::Key>(code); // Qt's codes for these are their ASCII values
    else if (code >= kVirtualF1 && code < kVirtualF1 + kFunctionKeys)
        key = static_cast<Qt::Key>(Qt::Key_F1 + (code - kVirtualF1));
    if (key == Qt::Key_unknown)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (shortcut & kCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortcut & kShift)
        modifiers |= Qt::ShiftModifier;
    if (shortcut & kAlt)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, key)).toString(QKeySequence::PortableText);
}
