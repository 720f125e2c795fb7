#include "FontSubstitutions.h"

#include <QDir>
#include <QFontDatabase>

#include <array>

namespace {

struct TWineFace
{
    const char* File;
    const char* Family;
};

// Debian's fonts-wine keeps these outside fontconfig's folders, so they are added by file.
constexpr std::array<TWineFace, 3> kWineFaces = {{
    {"ms_sans_serif.ttf", "MS Sans Serif"},
    {"small_fonts.ttf", "Small Fonts"},
    {"courier.ttf", "Courier"},
}};

struct TSubstitution
{
    const char* Face;
    const char* Substitute;
};

// fonts-liberation2 has the metrics of the Windows core faces; the wine faces, when missing,
// fall back to the Liberation face of the same kind.
constexpr std::array<TSubstitution, 6> kSubstitutions = {{
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Small Fonts", "Liberation Sans"},
}};

bool AddWineFace(const QDir& folder, const TWineFace& face)
{
    const QString path = folder.filePath(QString::fromLatin1(face.File));
    if (!QFile::exists(path))
        return false;
    const int id = QFontDatabase::addApplicationFont(path);
    return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(QString::fromLatin1(face.Family));
}

} // namespace

void InstallFontSubstitutions(const QString& wineFontFolder)
{
    const QDir folder(wineFontFolder);
    for (const TWineFace& face : kWineFaces)
        AddWineFace(folder, face);
    for (const TSubstitution& substitution : kSubstitutions) {
        const QString face = QString::fromLatin1(substitution.Face);
        // A face of that name installed for real needs no stand-in.
        if (!QFontDatabase::hasFamily(face))
            QFont::insertSubstitution(face, QString::fromLatin1(substitution.Substitute));
    }
}
