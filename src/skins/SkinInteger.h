#pragma once

#include <QStringView>

#include <optional>

// The integer syntax of skin values: optional leading blanks (when allowed), an optional sign, decimal
// digits or "$"/"0x" and hexadecimal digits, nothing after. Hexadecimal wraps to 32 bits as Windows
// reads it ("$FFFFFFFF" is -1); decimal must fit 32 bits.
std::optional<int> ParseSkinInteger(QStringView text, bool allowLeadingBlanks = true);
