// A tool for skin authors.
//   quillo-skin check PACKAGE        every problem, with section, key and value; 0 only when it applies
//   quillo-skin render PACKAGE OUT.png   the dressed main window, transparent outside its outline
#include "TSkinArchive.h"
#include "TSkinDescription.h"
#include "TSkinError.h"
#include "TSkinRenderer.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: quillo-skin check PACKAGE\n       quillo-skin render PACKAGE OUT.png\n");
    return 2;
}

int Check(const TSkinDescription& skin, const QString& package)
{
    for (const QString& error : skin.Errors) {
        std::printf("error: %s\n", qPrintable(error));
    }
    for (const QString& note : skin.Notes) {
        std::printf("note: %s\n", qPrintable(note));
    }
    std::printf("%s: %s\n", qPrintable(package), skin.Applies() ? "applies" : "does not apply");
    return skin.Applies() ? 0 : 1;
}

int Render(const TSkinDescription& skin, const QString& out)
{
    if (!skin.Applies()) {
        for (const QString& error : skin.Errors) {
            std::fprintf(stderr, "error: %s\n", qPrintable(error));
        }
    }
    if (!TSkinRenderer::Render(skin).save(out, "PNG")) {
        std::fprintf(stderr, "quillo-skin: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return skin.Applies() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool check = args.size() == 2 && args[0] == u"check";
    const bool render = args.size() == 3 && args[0] == u"render";
    if (!check && !render) {
        return Usage();
    }
    TSkinDescription skin;
    try {
        skin = TSkinDescription::Read(TSkinArchive::Open(args[1]));
    } catch (const TSkinError& error) {
        skin.Errors.append(error.Message());
    }
    return check ? Check(skin, args[1]) : Render(skin, args[2]);
}
