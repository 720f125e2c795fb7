/*
 * Builds a throwaway program folder for one test and reads back what the program stored in it. The
 * constructor creates the subfolders, fills them with built files, then writes a generated skin
 * package and the settings file. Setting keys have the form Section|Name both when written and
 * when read back. MakeReadOnly notes in two flags what it changed, and the destructor undoes that
 * before the temporary folder is deleted.
 */
#include "TestProgramFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <zip.h>

#include <list>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
// The position in this list is the button's index: it selects the picture file, the colour and the
// place in the skin. The loops below count to 17, the number of names here, so a change must be
// made in all of them.
const char* const kButtons[] = {"Request", "Ignore",        "Private",       "Connect",       "Disconnect",
                                "Sleep",   "CreateChannel", "ChangeChannel", "DeleteChannel", "PostMessage",
                                "Quit",    "Options",       "Plugins",       "Whisper",       "Shout",
                                "Think",   "Minimize"};

// Converting to 24-bit RGB first drops any alpha channel, so the BMP holds plain colours.
QByteArray Bitmap(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

QImage Plain(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Four 24 by 16 frames; the bottom-left pixel (magenta) is the transparent colour.
QImage ButtonStrip(int index)
{
    QImage strip(24, 64, QImage::Format_RGB32);
    // Only the last frame tells buttons apart. Its hue runs from 0 for index 0 to 320 for index
    // 16, within the 0 to 359 that Qt accepts.
    const QColor frames[] = {Qt::darkGray, Qt::red, Qt::yellow, QColor::fromHsv(index * 20, 200, 220)};
    for (int frame = 0; frame < 4; ++frame) {
        QPainter p(&strip);
        p.fillRect(0, frame * 16, 24, 16, frames[frame]);
    }
    // Set after the frames are painted, because the fourth fill covers rows 48 to 63 and would
    // overwrite this pixel.
    strip.setPixelColor(0, 63, Qt::magenta);
    return strip;
}

QByteArray SkinIni()
{
    QStringList lines{QStringLiteral("[Skin]"), QStringLiteral("Name=Test skin"),
                      QStringLiteral("[buttons]")};
    // Index 2, for example, gives Private=b2.bmp and PrivateCoord=90,8. The last button starts at
    // 30 + 16 * 30 = 510 and, being 24 wide, ends at 534, inside the 588 wide window.
    for (int i = 0; i < 17; ++i) {
        lines << QStringLiteral("%1=b%2.bmp").arg(QLatin1String(kButtons[i])).arg(i);
        lines << QStringLiteral("%1Coord=%2,8").arg(QLatin1String(kButtons[i])).arg(30 + i * 30);
    }
    // FormRect puts the height before the width, unlike MainRegion and the size of main.bmp, which
    // have 588 by 422.
    lines << QStringLiteral("[main]")
          << QStringLiteral("MainRegion=%1").arg(QLatin1String(TestProgramFolder::kMainRegion))
          << QStringLiteral("FormRect=422,588")
          << QStringLiteral("MessageWindow=%1,%2,%3,%4")
                 .arg(TestProgramFolder::kChatLeft)
                 .arg(TestProgramFolder::kChatTop)
                 .arg(TestProgramFolder::kChatWidth)
                 .arg(TestProgramFolder::kChatHeight)
          << QStringLiteral("Message=8,380,572,28,12") << QStringLiteral("Wall=wall.bmp")
          << QStringLiteral("Main=main.bmp") << QStringLiteral("Splitter=split.bmp")
          << QStringLiteral("SplitterWidth=6") << QStringLiteral("[options]")
          << QStringLiteral("SelectedColor=0x0000FF");
    return lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}
} // namespace

TestProgramFolder::TestProgramFolder(const std::map<QString, QString>& settings)
{
    QDir root(FDir.path());
    // The folders must exist before anything is copied or written, since neither copying nor
    // opening a file creates them.
    for (const char* folder : {"Skins", "FONTS", "Language", "avatars"})
        root.mkpath(QLatin1String(folder));
    CopyBuilt(QStringLiteral("Language"));
    CopyBuilt(QStringLiteral("avatars"));
    WriteSkin(QStringLiteral("default.qsk"));
    WriteSettings(settings);
}

// Runs before the temporary folder's own destructor, which could not delete anything in a folder
// that is still read-only. The lazy unmount succeeds even when a file in the folder is still open.
TestProgramFolder::~TestProgramFolder()
{
    const QByteArray path = QFile::encodeName(FDir.path());
    if (FMounted)
        ::umount2(path.constData(), MNT_DETACH);
    if (FLocked)
        ::chmod(path.constData(), 0755);
}

bool TestProgramFolder::MakeReadOnly()
{
    const QByteArray path = QFile::encodeName(FDir.path());
    // Permission bits do not hold root back, so the mode is used only for other users and root
    // gets a read-only mount.
    if (::geteuid() != 0) {
        FLocked = ::chmod(path.constData(), 0555) == 0;
        return FLocked;
    }
    // Binding the folder onto itself makes it a mount point of its own, so the read-only flag
    // applies to it and not to the file system around it.
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    // Set before the remount, so the destructor takes the mount away even if the next call fails.
    FMounted = true;
    // A second call is needed because the kernel ignores the read-only flag on the call that
    // creates a bind mount.
    return ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Copies plain files only, not subfolders. A file that already exists at the target stays as it
// is, because QFile::copy does not overwrite; a missing source folder copies nothing.
void TestProgramFolder::CopyBuilt(const QString& folder) const
{
    const QDir built(QStringLiteral(QUILLO_PROGRAM_DIR "/") + folder);
    for (const QString& name : built.entryList(QDir::Files))
        QFile::copy(built.filePath(name), QDir(FDir.filePath(folder)).filePath(name));
}

void TestProgramFolder::WriteSkin(const QString& fileName) const
{
    // Owns the bytes of every entry until the archive is closed. The zip sources keep only
    // pointers into them, so this list must not change or go away before zip_close.
    std::list<std::pair<QString, QByteArray>> entries;
    entries.emplace_back(QStringLiteral("skin.ini"), SkinIni());
    for (int i = 0; i < 17; ++i)
        entries.emplace_back(QStringLiteral("b%1.bmp").arg(i), Bitmap(ButtonStrip(i)));
    // These sizes repeat those in skin.ini and must change with them: the wall is as wide as the
    // chat (572), and the splitter is 6 wide and as high as the chat (313).
    entries.emplace_back(QStringLiteral("main.bmp"), Bitmap(Plain(588, 422, QColor(30, 40, 90))));
    entries.emplace_back(QStringLiteral("wall.bmp"), Bitmap(Plain(572, 120, QColor(90, 60, 30))));
    entries.emplace_back(QStringLiteral("split.bmp"), Bitmap(Plain(6, 313, QColor(120, 120, 140))));

    int error = 0;
    const QByteArray path =
        QFile::encodeName(QDir(FDir.filePath(QStringLiteral("Skins"))).filePath(fileName));
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, data] : entries) {
        // The final 0 tells libzip not to free the buffer, which stays with the list.
        zip_source_t* source =
            zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        zip_file_add(archive, name.toLatin1().constData(), source, ZIP_FL_OVERWRITE);
    }
    // The entries are read and the file is written here, not when they are added.
    zip_close(archive);
}

void TestProgramFolder::UseShippedSkins() const
{
    const QString skins = FDir.filePath(QStringLiteral("Skins"));
    // Emptied first because copying does not overwrite: the small default.qsk would otherwise win
    // over a shipped package of that name.
    for (const QString& name : QDir(skins).entryList(QDir::Files))
        QFile::remove(QDir(skins).filePath(name));
    CopyBuilt(QStringLiteral("Skins"));
}

void TestProgramFolder::WriteBrokenSkin(const QString& fileName) const
{
    QFile file(QDir(FDir.filePath(QStringLiteral("Skins"))).filePath(fileName));
    // Opening for writing truncates, so an existing package of this name is replaced.
    file.open(QIODevice::WriteOnly);
    file.write("not a zip archive");
}

void TestProgramFolder::WriteSettings(const std::map<QString, QString>& overrides) const
{
    std::map<QString, QString> values = {
        {QStringLiteral("Main|Left"), QStringLiteral("100")},
        {QStringLiteral("Main|Top"), QStringLiteral("80")},
        {QStringLiteral("Main|Splitter"), QStringLiteral("120")},
        {QStringLiteral("Chat|AddressServer"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("Chat|NickName"), QStringLiteral("Tester")},
        {QStringLiteral("Chat|Avatar"), QStringLiteral("bear")},
        {QStringLiteral("Chat|Language"), QStringLiteral("English")},
        {QStringLiteral("Font|Basic"), QStringLiteral("Arial|16777215|10|")},
        {QStringLiteral("Font|Whisper"), QStringLiteral("Arial|12632256|9|i")},
        {QStringLiteral("Font|Think"), QStringLiteral("Times New Roman|16776960|10|i")},
        {QStringLiteral("Font|Shout"), QStringLiteral("Arial|255|14|b")},
        {QStringLiteral("Font|Private"), QStringLiteral("Arial|65280|10|b")},
        {QStringLiteral("Font|Request"), QStringLiteral("Arial|65535|10|b")},
        {QStringLiteral("Font|System"), QStringLiteral("MS Sans Serif|8421504|8|")},
        {QStringLiteral("Events|Enter"), QStringLiteral("0*|0|0*|0*|0")},
        {QStringLiteral("Events|Exit"), QStringLiteral("0*|0|0*|0*|0")},
        {QStringLiteral("Events|Request"), QStringLiteral("0*|0|0*|0*|0")},
        {QStringLiteral("Events|Message"), QStringLiteral("0*|0|0*|0*|0")},
        {QStringLiteral("Events|Private"), QStringLiteral("0*|0|0*|0*|0")},
        {QStringLiteral("Events|Link"), QStringLiteral("0*|0|0*|0*|0")},
        {QStringLiteral("Messages|EnterMsg"), QStringLiteral("hello all")},
        {QStringLiteral("Messages|ExitMsg"), QStringLiteral("bye all")},
        {QStringLiteral("Skins|Skin"), QStringLiteral("default.qsk")},
    };
    // Overrides are applied on top of the defaults and may also add keys that are not listed
    // above.
    for (const auto& [key, value] : overrides)
        values[key] = value;
    std::map<QString, QStringList> sections;
    for (const auto& [key, value] : values) {
        // Main|Left with the value 100 becomes the line Left=100 under [Main]. Only the key is
        // split, so bars inside a value are kept. A section whose values are all empty gets no
        // heading.
        if (!value.isEmpty())
            sections[key.section(QLatin1Char('|'), 0, 0)]
                << key.section(QLatin1Char('|'), 1) + QLatin1Char('=') + value;
    }
    QFile file(SettingsFile());
    file.open(QIODevice::WriteOnly);
    // Written as Latin-1, so values with characters outside it cannot be stored unchanged.
    for (const auto& [section, lines] : sections)
        file.write(("[" + section + "]\r\n" + lines.join(QStringLiteral("\r\n")) + "\r\n").toLatin1());
}

// Reads the file afresh on each call, so it sees what was last saved. A missing key and an empty
// value both give an empty string.
QString TestProgramFolder::StoredValue(const QString& key) const
{
    QFile file(SettingsFile());
    file.open(QIODevice::ReadOnly);
    const QString section = QLatin1Char('[') + key.section(QLatin1Char('|'), 0, 0) + QLatin1Char(']');
    // The equals sign is part of the match, so Left does not also find a longer name that begins
    // with it.
    const QString name = key.section(QLatin1Char('|'), 1) + QLatin1Char('=');
    bool inSection = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        // Trimming removes the carriage return left by the split, and with it any spaces at the
        // end of the value.
        const QString line = QString::fromLatin1(raw).trimmed();
        // Every heading switches the flag, so a key of the same name in another section is passed
        // over. Within the section the first match wins, and letter case is ignored.
        if (line.startsWith(QLatin1Char('[')))
            inSection = line.compare(section, Qt::CaseInsensitive) == 0;
        else if (inSection && line.startsWith(name, Qt::CaseInsensitive))
            return line.mid(name.size());
    }
    return {};
}
