/*
 * Builds a complete skin package for tests and writes it as a ZIP. The constructor fills two maps
 * with working defaults: Ini, from section|key to value, and Files, from file name to bytes. A
 * test changes or removes single entries and then calls Write, which turns Ini into the text of
 * skin.ini and packs it with the files. The two maps are not compared, so a test can have skin.ini
 * name a picture that is absent.
 */
#include "SkinPackages.h"

#include "ZipWriter.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

namespace {

const char* const kButtonNames[] = {
    "Request",       "Ignore",        "Private",       "Connect",     "Disconnect", "Sleep",
    "CreateChannel", "ChangeChannel", "DeleteChannel", "PostMessage", "Quit",       "Options",
    "Plugins",       "Whisper",       "Shout",         "Think",       "Minimize"};

QImage Filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

QByteArray TTestPackage::Bmp(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The picture is four frames high, so a frame height of 6 gives 24 rows. One pixel in the bottom
// left corner, inside the last frame, gets a colour of its own.
QImage TTestPackage::Strip(QRgb colour, int width, int frameHeight)
{
    QImage strip = Filled(width, frameHeight * 4, colour);
    strip.setPixel(0, strip.height() - 1, 0xFFFF00FF);
    return strip;
}

TTestPackage::TTestPackage()
{
    int i = 0;
    for (const char* name : kButtonNames) {
        const QString button = QString::fromLatin1(name);
        Set("buttons|" + button, button.toLower() + ".bmp");
        // Gives each button a place that follows from its index; the last, i = 16, stands at
        // 160,32 and still lies within the 200 by 100 main picture.
        Set("buttons|" + button + "Coord", QStringLiteral("%1,%2").arg(10 * i).arg(2 * i));
        Files[button.toLower() + ".bmp"] = Bmp(Strip(qRgb(i * 10, 100, 200)));
        ++i;
    }
    Set("main|FormRect", "100,200");
    Set("main|MessageWindow", "5,20,150,60");
    Set("main|Message", "5,85,150,12,9");
    Set("main|Wall", "wall.bmp");
    Set("main|Main", "main.bmp");
    Set("main|Splitter", "splitter.bmp");
    Files["wall.bmp"] = Bmp(Filled(150, 60, qRgb(0, 0, 80)));
    Files["main.bmp"] = Bmp(Filled(200, 100, qRgb(0, 80, 0)));
    Files["splitter.bmp"] = Bmp(Filled(8, 60, qRgb(80, 0, 0)));
}

QByteArray TTestPackage::IniText() const
{
    // Collects the keys by section first, so each section header is written once, followed by all
    // its lines.
    QMap<QString, QStringList> sections;
    for (auto it = Ini.cbegin(); it != Ini.cend(); ++it) {
        const QString section = it.key().section(u'|', 0, 0);
        // Everything after the first bar is the key name, so a further bar would stay part of it.
        sections[section].append(it.key().section(u'|', 1) + u'=' + it.value());
    }
    QByteArray text;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        text += "[" + it.key().toUtf8() + "]\r\n" + it.value().join("\r\n").toUtf8() + "\r\n";
    return text;
}

QString TTestPackage::Write(const QString& folder, const QString& name) const
{
    QList<QPair<QString, QByteArray>> entries{{"skin.ini", IniText()}};
    for (auto it = Files.cbegin(); it != Files.cend(); ++it)
        entries.append({it.key(), it.value()});
    // Lets a test name a subfolder such as Skins that does not exist yet.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QString error;
    // A failed write is recorded with its reason, but the path is returned all the same and the
    // test goes on.
    EXPECT_TRUE(WriteZip(path, entries, &error)) << qPrintable(error);
    return path;
}
