#pragma once

#include "Types.h"

#include <string>
#include <string_view>
#include <vector>

// Separator bytes of the wire and of every separated text built on it.
inline constexpr char GS = 29; // sub-fields
inline constexpr char RS = 30; // fields
inline constexpr char US = 31; // frame terminator

// Number of separator bytes before the first US. The last byte of a text of two or more
// bytes is never examined: callers rely on this count, quirk included.
int CountSeparators(std::string_view text, char separator);

// Field `index` (from 1) of `text` split on `separator`; empty when missing. A US ends every field.
std::string GetField(std::string_view text, char separator, int index);
// The same field as a view into `text`, for hot paths that only look at it.
std::string_view FieldView(std::string_view text, char separator, int index);

// Fields 1 to CountSeparators + 1 in one pass; each equals GetField of its index. Used where a
// list can be long (user and channel lists): GetField per field would rescan from the start.
std::vector<std::string_view> SplitFields(std::string_view text, char separator);

// Replaces every occurrence of `pattern`; inserted text is never searched again.
std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);

std::string StatusToLetter(TUserStatus status);
TUserStatus StatusFromLetters(std::string_view letters);

// Removes bytes 0, 29, 30 and 31, which nothing escapes on the wire: left in, they would forge frames.
std::string StripControlBytes(std::string_view text);
