#pragma once

#include <string>
#include <string_view>

// The one place where cp1251 bytes (wire, INI and language files) meet Unicode text.
std::u16string Cp1251ToUtf16(std::string_view bytes);
// Characters cp1251 lacks become '?'.
std::string Utf16ToCp1251(std::u16string_view text);
