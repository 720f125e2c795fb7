// Writes the program's pictures as PNG files into the folder given: splash.png, lamp.png and
// tray0.png to tray5.png.
#include "ArtPainter.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Painting text needs the font database; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool written = ArtPainter::SplashPicture().save(folder.filePath(QStringLiteral("splash.png")));
    written = ArtPainter::LampPicture().save(folder.filePath(QStringLiteral("lamp.png"))) && written;
    for (int i = 0; i < 6; ++i)
        written =
            ArtPainter::TrayFrame(i).save(folder.filePath(QStringLiteral("tray%1.png").arg(i))) && written;
    if (!written) {
        std::fprintf(stderr, "artgen: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
