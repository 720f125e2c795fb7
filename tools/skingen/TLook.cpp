/*
 * Turns the [look] section of an ini file into a TLook, with the fallbacks for the title and the
 * sizes applied here, so that painting code needs no parsing.
 */
#include "TLook.h"

#include "TIniFile.h"

TLook TLook::Read(const QString& path)
{
    const TIniFile ini(path);
    const QString s = QStringLiteral("look");
    auto colour = [&](const char* key) { return QColor(ini.ReadString(s, QString::fromLatin1(key))); };
    // Text that is not a whole number, such as "40px", gives the fallback. The fallbacks passed
    // below repeat the defaults in the struct.
    auto number = [&](const char* key, int fallback) {
        bool ok = false;
        const int value = ini.ReadString(s, QString::fromLatin1(key)).toInt(&ok);
        return ok ? value : fallback;
    };
    TLook look;
    look.Title = ini.ReadString(s, QStringLiteral("Title"), QStringLiteral("Quillo 2000"));
    // Only the exact lower-case word "bevel" selects cut corners.
    look.Round = ini.ReadString(s, QStringLiteral("Style")) != QStringLiteral("bevel");
    look.BackgroundTop = colour("BackgroundTop");
    look.BackgroundBottom = colour("BackgroundBottom");
    look.Border = colour("Border");
    look.Panel = colour("Panel");
    look.Face = colour("Face");
    look.FaceHot = colour("FaceHot");
    look.FacePressed = colour("FacePressed");
    look.FaceOff = colour("FaceOff");
    look.Icon = colour("Icon");
    look.IconOff = colour("IconOff");
    look.Accent = colour("Accent");
    look.Text = colour("Text");
    look.ButtonSize = number("ButtonSize", 36);
    look.SmallButtonSize = number("SmallButtonSize", 26);
    look.InputButtonSize = number("InputButtonSize", 32);
    look.PostWidth = number("PostWidth", 72);
    // Left, top, width and height. With any other count of parts the rectangle stays null, and its
    // top is then 0.
    const QStringList title = ini.ReadString(s, QStringLiteral("TitleRect")).split(u',');
    if (title.size() == 4)
        look.TitleRect = QRect(title[0].toInt(), title[1].toInt(), title[2].toInt(), title[3].toInt());
    return look;
}
