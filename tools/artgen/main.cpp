// Writes the program's pictures into the folder given: splash, lamp, hourglass and tray0 to tray5 (with
// tray0-64 to tray5-64 for large panels), as raw pixels the program takes without decoding (.qpix), or
// with --png as PNG files to look at. With --icons it writes the program's icon for the desktop's icon
// theme instead: hicolor/NxN/apps/quillo2000.png and hicolor/scalable/apps/quillo2000.svg.
#include "ArtPainter.h"
#include "RawPicture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <cstdio>
#include <utility>
#include <vector>

namespace {
bool WriteRaw(const QImage& picture, const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(RawPicture::Encode(picture)) >= 0 && file.flush();
}

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int kLargeTraySize = 64;

bool WriteThemeIcons(const QDir& folder)
{
    bool written = true;
    for (const int side : kIconSizes) {
        const QString dir = folder.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(side));
        written = QDir().mkpath(dir) &&
                  ArtPainter::TrayFrame(0, side).save(dir + QStringLiteral("/quillo2000.png")) && written;
    }
    const QString scalable = folder.filePath(QStringLiteral("hicolor/scalable/apps"));
    if (!QDir().mkpath(scalable))
        return false;
    QSvgGenerator svg;
    svg.setFileName(scalable + QStringLiteral("/quillo2000.svg"));
    svg.setSize(QSize(ArtPainter::kTraySize, ArtPainter::kTraySize));
    svg.setViewBox(QRect(0, 0, ArtPainter::kTraySize, ArtPainter::kTraySize));
    svg.setTitle(QStringLiteral("Quillo 2000"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    ArtPainter::PaintTrayFrame(painter, 0);
    if (!painter.end())
        return false;
    // The generator states the size in millimetres; icon themes expect plain pixels.
    QFile file(svg.fileName());
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QRegularExpression(QStringLiteral("width=\"[0-9.]+mm\" height=\"[0-9.]+mm\"")),
                 QStringLiteral("width=\"16\" height=\"16\""));
    const QByteArray bytes = text.toUtf8();
    return file.resize(0) && file.write(bytes) == bytes.size() && written;
}
} // namespace

int main(int argc, char** argv)
{
    // Painting text needs the font database; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool png = argc == 3 && qstrcmp(argv[1], "--png") == 0;
    const bool icons = argc == 3 && qstrcmp(argv[1], "--icons") == 0;
    if (argc != 2 && !png && !icons) {
        std::fprintf(stderr, "usage: artgen [--png | --icons] OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[argc - 1]));
    if (icons) {
        if (WriteThemeIcons(folder))
            return 0;
        std::fprintf(stderr, "artgen: cannot write the icons into %s\n", argv[argc - 1]);
        return 1;
    }
    std::vector<std::pair<QString, QImage>> pictures{
        {QStringLiteral("splash"), ArtPainter::SplashPicture()},
        {QStringLiteral("lamp"), ArtPainter::LampPicture()},
        {QStringLiteral("hourglass"), ArtPainter::HourglassCursor()}};
    for (int i = 0; i < 6; ++i) {
        pictures.emplace_back(QStringLiteral("tray%1").arg(i), ArtPainter::TrayFrame(i));
        pictures.emplace_back(QStringLiteral("tray%1-%2").arg(i).arg(kLargeTraySize),
                              ArtPainter::TrayFrame(i, kLargeTraySize));
    }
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
