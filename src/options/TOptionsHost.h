#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class TOptions;

// The skin values of the main window that the options panel is laid out and painted with.
struct TSkinLook
{
    int MessageWindowLeft = 0;
    int MessageWindowTop = 0;
    int MessageWindowWidth = 0;
    int MessageWindowHeight = 0;
    QColor SkinColor;
    QColor SkinSelectedColor;
    QColor SkinBackgroundColor;
    int SkinFontHeight = 10;
    QString SkinFontName;
};

// One row of the skins page: the package's display name, its file name and its preview.
struct TSkinChoice
{
    QString DisplayName;
    QString PackageFile;
    QImage Preview;
};

// What the options panel and its dialogs need from the main window. The main window implements it;
// the panel and the dialogs only call back through it, so tests drive them with a hand-written fake.
class TOptionsHost
{
public:
    virtual ~TOptionsHost() = default;

    // The panel's parent: the main window itself.
    virtual QWidget* MainWidget() = 0;
    // The folder holding "Language", "Skins" and "avatars".
    virtual QString ProgramDir() const = 0;

    virtual TOptions& Options() = 0;
    // The loaded language table's text for a key; empty when missing.
    virtual QString GetText(const QString& key) const = 0;
    // Loads "Language/<fileName>" into the table, then the buttons' hints are renewed by SetLanguage.
    virtual void LoadLanguage(const QString& fileName) = 0;
    virtual void SetLanguage() = 0;

    // The avatar gallery: names in gallery order, the picture of gallery entry i, and the picture
    // of a name (letter case ignored), null when the name is not in the gallery.
    virtual QStringList AvatarNames() const = 0;
    virtual QImage AvatarImage(int index) const = 0;
    virtual QImage GetAvatarPicture(const QString& name) const = 0;

    // Every package of the skins folder, in listing order, and the display name of one package
    // (empty when it has none or cannot be read).
    virtual std::vector<TSkinChoice> ListSkins() const = 0;
    virtual QString SkinDisplayName(const QString& packageFile) const = 0;

    virtual TSkinLook SkinLook() const = 0;
    // Gives a control its pointer role (arrow, I-beam or hand); a main window with skin cursors
    // routes the control through its cursor table instead.
    virtual void UseCursor(QWidget* widget, Qt::CursorShape shape) { widget->setCursor(shape); }
    virtual void SetOptionsButtonEnabled(bool enabled) = 0;

    // Announces the own nick and avatar to the server; sends nothing while disconnected.
    virtual void SendUserInfo(const QString& nick, const QString& avatar) = 0;
    // The global hot key's setting changed: grab the new combination.
    virtual void HotKeyChanged() {}

    // The skin change at close, in this order: SaveButtonStates, ShowSkinWaitWindow, UnLoadRegions,
    // LoadSkin (throws any exception on failure), RepaintMain, FreeSkinWaitWindow, RestoreButtonStates.
    virtual void SaveButtonStates() = 0;
    virtual void RestoreButtonStates() = 0;
    virtual void ShowSkinWaitWindow() = 0;
    virtual void FreeSkinWaitWindow() = 0;
    virtual void UnLoadRegions() = 0;
    virtual void LoadSkin(const QString& packageFile) = 0;
    virtual void RepaintMain() = 0;

    // A modal message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // A settings file that could not be written.
    virtual void ReportSaveFailure(const QString& text) { ShowMessage(text); }
    // Ends the program. It must not destroy the host before returning: the caller unwinds first
    // (a queued quit, for instance); the open panel goes through TOptionsOpener::DestroyPanel.
    virtual void Terminate() = 0;
};
