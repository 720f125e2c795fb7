#pragma once

#include <string>
#include <string_view>

// The one place where cp1251 bytes (wire, INI and language files) meet Unicode text.
std::u16string Cp1251ToUtf16(std::string_view bytes);
// Into `out`, which holds bytes.size() characters: one byte is always one character.
void Cp1251ToUtf16(std::string_view bytes, char16_t* out);
// Characters cp1251 lacks become '?'.
std::string Utf16ToCp1251(std::u16string_view text);
