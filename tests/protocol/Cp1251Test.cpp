/*
 * Checks the conversion between Windows-1251 bytes and UTF-16: decoding against Qt, the round trip
 * of all 256 bytes, and the replacement of characters the code page lacks.
 */
#include "Cp1251.h"

#include <QString>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <string>

namespace {
// Qt's codec is the reference for the hand-written table, byte by byte.
TEST(Cp1251Test, EveryByteDecodesAsQtDoes)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string bytes(1, static_cast<char>(byte));
        QStringDecoder decoder("windows-1251");
        const QString expected = decoder(QByteArray(bytes.data(), 1));
        const std::u16string ours = Cp1251ToUtf16(bytes);
        ASSERT_EQ(ours.size(), 1u);
        EXPECT_EQ(QString(QChar(ours[0])), expected) << "byte " << byte;
    }
}

TEST(Cp1251Test, EveryByteRoundTrips)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    // Holds only if no two bytes decode to the same character.
    EXPECT_EQ(Utf16ToCp1251(Cp1251ToUtf16(all)), all);
}

TEST(Cp1251Test, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // The emoji is a surrogate pair, two UTF-16 units, yet must give a single question mark.
    const QString text = QString::fromUtf8("Привет € 中 😀 ё");
    const std::u16string utf16(reinterpret_cast<const char16_t*>(text.utf16()),
                               static_cast<std::size_t>(text.size()));
    const std::string ours = Utf16ToCp1251(utf16);
    EXPECT_EQ(ours, "\xcf\xf0\xe8\xe2\xe5\xf2 \x88 ? ? \xb8");
}
} // namespace
