#include "Cp1251Text.h"

#include "Cp1251.h"

QString FromCp1251(std::string_view bytes)
{
    std::u16string text = Cp1251ToUtf16(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToCp1251(const QString& text)
{
    return Utf16ToCp1251(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<std::size_t>(text.size())));
}
