#include "FontSubstitutions.h"

#include <QDir>
#include <QFontDatabase>

#include <array>

namespace {

struct TWineFace
{
    const char* File;
    const char* Family; // the name the file registers
};

// Debian's fonts-wine keeps its faces outside fontconfig's folders, so they are added by file. They
// are bitmap faces, and Qt 6.4 offers such a face at its first strike only and never bold. That
// strike is exactly Small Fonts at 7 points, the one size the program uses it at; MS Sans Serif
// (13 pixels: 8 points only) and Courier are asked for at many sizes and in bold, so the scalable
// faces of the same metrics serve them better.
constexpr std::array<TWineFace, 1> kWineFaces = {{
    {"small_fonts.ttf", "Small Fonts"},
}};

struct TSubstitution
{
    const char* Face;
    const char* Substitute;
};

// fonts-liberation2 has the metrics of the Windows core faces; Small Fonts falls back to it too
// when fonts-wine is missing.
constexpr std::array<TSubstitution, 6> kSubstitutions = {{
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Small Fonts", "Liberation Sans"},
}};

// A missing or unreadable file leaves the face to its substitute.
void AddWineFace(const QDir& folder, const TWineFace& face)
{
    const QString path = folder.filePath(QString::fromLatin1(face.File));
    if (QFile::exists(path))
        QFontDatabase::addApplicationFont(path);
}

} // namespace

void InstallFontSubstitutions(const QString& wineFontFolder)
{
    const QDir folder(wineFontFolder);
    for (const TWineFace& face : kWineFaces)
        AddWineFace(folder, face);
    // Substitutes are tried only after the face itself, so a face installed for real still wins;
    // asking the database first would cost a font configuration lookup per face at start-up.
    for (const TSubstitution& substitution : kSubstitutions)
        QFont::insertSubstitution(QString::fromLatin1(substitution.Face),
                                  QString::fromLatin1(substitution.Substitute));
}
