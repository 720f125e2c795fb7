#include "Cp1251Text.h"

#include "Cp1251.h"

QString FromCp1251(std::string_view bytes)
{
    // Straight into the string: a roster of 100,000 users converts 300,000 of these.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    Cp1251ToUtf16(bytes, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

std::string ToCp1251(const QString& text)
{
    return Utf16ToCp1251(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<std::size_t>(text.size())));
}
