// Builds a skin package from its editable sources: skin.ini (layout) and look.ini (palette), drawing
// every picture offscreen.  Usage: skingen SOURCE_FOLDER OUT.qsk
#include "TLook.h"
#include "TSkinArchive.h"
#include "TSkinDescription.h"
#include "TSkinError.h"
#include "TSkinPainter.h"
#include "TSkinRenderer.h"
#include "ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

// Returns 2 for wrong usage, 1 for a failure and 0 on success.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first. It lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: skingen SOURCE_FOLDER OUT.qsk\n");
        return 2;
    }
    const QDir source(QString::fromLocal8Bit(argv[1]));
    const QString out = QString::fromLocal8Bit(argv[2]);
    QFile ini(source.filePath(QStringLiteral("skin.ini")));
    if (!ini.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "skingen: cannot read %s\n", qPrintable(ini.fileName()));
        return 1;
    }
    try {
        const TLook look = TLook::Read(source.filePath(QStringLiteral("look.ini")));
        TSkinPainter painter(look, ini.readAll());
        TSkinPainter::TEntries entries = painter.Entries();
        QString error;
        if (!WriteZip(out, entries, &error))
            throw TSkinError(error);
        // The package is written twice. The preview is rendered from the package as read back from
        // disk, so a first archive without small.bmp has to exist. This also checks that the
        // written skin can be applied.
        const TSkinDescription description = TSkinDescription::Read(TSkinArchive::Open(out));
        if (!description.Applies())
            throw TSkinError(description.Errors.join(u'\n'));
        const QImage preview = TSkinPainter::Preview(TSkinRenderer::Render(description), look.Panel);
        entries.append({QStringLiteral("small.bmp"), TSkinPainter::Bmp(preview)});
        if (!WriteZip(out, entries, &error))
            throw TSkinError(error);
    } catch (const TSkinError& e) {
        // A failed build leaves no half-made package behind, even when the first write had
        // succeeded.
        QFile::remove(out);
        std::fprintf(stderr, "skingen: %s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
