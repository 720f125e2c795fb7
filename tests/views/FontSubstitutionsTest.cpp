/*
 * Checks that, once the substitutions are installed, asking for an old Windows font face gives the
 * expected replacement on this machine.
 */
#include "FontSubstitutions.h"

#include "Printers.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

const QString kWineFolder = "/usr/share/wine/fonts";

TEST(FontSubstitutionsTest, WindowsFacesResolveToFacesOfTheSameMetrics)
{
    InstallFontSubstitutions(kWineFolder);
    const struct
    {
        const char* Asked;
        const char* Resolved;
    } cases[] = {
        {"Arial", "Liberation Sans"},         {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},   {"Courier", "Liberation Mono"},
        {"MS Sans Serif", "Liberation Sans"}, {"Small Fonts", "Small Fonts"},
    };
    // Without this font file the "Small Fonts" case cannot resolve to itself, so the whole test is
    // skipped.
    if (!QFile::exists(kWineFolder + "/small_fonts.ttf"))
        GTEST_SKIP() << "fonts-wine is not installed";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Asked);
        // QFontInfo tells which family was really matched, while QFont::family would just repeat
        // the name asked for.
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(c.Asked), 10)).family(),
                  QString::fromLatin1(c.Resolved));
    }
}

} // namespace
