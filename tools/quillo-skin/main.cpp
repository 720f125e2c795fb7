// A tool for skin authors.
//   quillo-skin check PACKAGE        every problem, with section, key and value; 0 only when it applies
//   quillo-skin render PACKAGE OUT.png   the dressed main window, transparent outside its outline
//   quillo-skin places PACKAGE|FOLDER    each button's, the chat area's and the input line's rectangle
//                                        in the window, one "name left top width height" a line; a
//                                        program folder stands for the package its settings name
#include "SkinFolders.h"
#include "TOptions.h"
#include "TProgramFolders.h"
#include "TSkinArchive.h"
#include "TSkinDescription.h"
#include "TSkinError.h"
#include "TSkinRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: quillo-skin check PACKAGE\n       quillo-skin render PACKAGE OUT.png\n"
                         "       quillo-skin places PACKAGE|PROGRAM_FOLDER\n");
    return 2;
}

int Check(const TSkinDescription& skin, const QString& package)
{
    for (const QString& error : skin.Errors)
        std::printf("error: %s\n", qPrintable(error));
    for (const QString& note : skin.Notes)
        std::printf("note: %s\n", qPrintable(note));
    std::printf("%s: %s\n", qPrintable(package), skin.Applies() ? "applies" : "does not apply");
    return skin.Applies() ? 0 : 1;
}

int Render(const TSkinDescription& skin, const QString& out)
{
    if (!skin.Applies())
        for (const QString& error : skin.Errors)
            std::fprintf(stderr, "error: %s\n", qPrintable(error));
    if (!TSkinRenderer::Render(skin).save(out, "PNG")) {
        std::fprintf(stderr, "quillo-skin: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return skin.Applies() ? 0 : 1;
}

void PrintPlace(const char* name, const QRect& place)
{
    std::printf("%s %d %d %d %d\n", name, place.left(), place.top(), place.width(), place.height());
}

// Nothing on standard output unless the skin applies, so a script never reads half a list.
int Places(const TSkinDescription& skin)
{
    if (!skin.Applies()) {
        for (const QString& error : skin.Errors)
            std::fprintf(stderr, "error: %s\n", qPrintable(error));
        return 1;
    }
    for (int i = 0; i < TSkinDescription::kButtons; ++i) {
        const TSkinDescription::TButton& button = skin.Buttons[i];
        PrintPlace(TSkinDescription::kButtonNames[i],
                   QRect(button.Place, TSkinRenderer::NormalFrame(button.Strip).size()));
    }
    PrintPlace("MessageWindow", skin.ChatArea);
    PrintPlace("Message", skin.MessageLine);
    return 0;
}

// The package the program folder's settings name, found as the program finds it there.
QString PackageOf(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return path;
    TOptions options(FindEntryPath(path, QString::fromLatin1(TProgramFolders::kSettingsName)));
    options.Load();
    return FindSkinPackage({SkinsFolder(path)}, options.GetValue(QStringLiteral("Skins|Skin")));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool check = args.size() == 2 && args[0] == u"check";
    const bool render = args.size() == 3 && args[0] == u"render";
    const bool places = args.size() == 2 && args[0] == u"places";
    if (!check && !render && !places)
        return Usage();
    const QString package = places ? PackageOf(args[1]) : args[1];
    TSkinDescription skin;
    try {
        skin = TSkinDescription::Read(TSkinArchive::Open(package));
    } catch (const TSkinError& error) {
        skin.Errors.append(error.Message());
    }
    if (places)
        return Places(skin);
    return check ? Check(skin, package) : Render(skin, args[2]);
}
