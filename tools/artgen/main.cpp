// Writes the program's pictures into the folder given: splash, lamp, hourglass and tray0 to tray5, as raw
// pixels the program takes without decoding (.qpix), or with --png as PNG files to look at.
#include "ArtPainter.h"
#include "RawPicture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <utility>
#include <vector>

namespace {
bool WriteRaw(const QImage& picture, const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(RawPicture::Encode(picture)) >= 0 && file.flush();
}
} // namespace

int main(int argc, char** argv)
{
    // Painting text needs the font database; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool png = argc == 3 && qstrcmp(argv[1], "--png") == 0;
    if (argc != 2 && !png) {
        std::fprintf(stderr, "usage: artgen [--png] OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[argc - 1]));
    std::vector<std::pair<QString, QImage>> pictures{
        {QStringLiteral("splash"), ArtPainter::SplashPicture()},
        {QStringLiteral("lamp"), ArtPainter::LampPicture()},
        {QStringLiteral("hourglass"), ArtPainter::HourglassCursor()}};
    for (int i = 0; i < 6; ++i)
        pictures.emplace_back(QStringLiteral("tray%1").arg(i), ArtPainter::TrayFrame(i));
    bool written = true;
    for (const auto& [name, picture] : pictures) {
        const QString path = folder.filePath(name + (png ? QStringLiteral(".png") : QStringLiteral(".qpix")));
        written = (png ? picture.save(path) : WriteRaw(picture, path)) && written;
    }
    if (!written) {
        std::fprintf(stderr, "artgen: cannot write into %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
