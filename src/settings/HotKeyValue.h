#pragma once

#include <QString>

// The global hot key's setting is a key combination as Qt writes it ("Ctrl+C", "Ctrl+Alt+F5").
// Its shortcut form: 0x4000 Ctrl, 0x2000 Shift, 0x8000 Alt, plus the key code ('C' = 0x43, F1 = 0x70).
// 0 means no hot key: an empty text, or a combination the grab must not or cannot take (a letter
// without Ctrl or Alt would eat typing in every program; Meta and keys without a code are not held).
int HotKeyFromText(const QString& text);
// The setting's text for a shortcut form value, the inverse for every value HotKeyFromText gives.
QString HotKeyToText(int shortcut);
