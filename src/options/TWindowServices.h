#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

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

// What the options panel, its dialogs and its opener need of the main window in general: its widget
// and folder, the settings, the language, the skin's look and cursors, the Options button, message
// boxes and the end of the program. Tests drive them with a hand-written fake.
class TWindowServices
{
public:
    virtual ~TWindowServices() = default;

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

    virtual TSkinLook SkinLook() const = 0;
    // Gives a control its pointer role (arrow, I-beam or hand); a main window with skin cursors
    // routes the control through its cursor table instead.
    virtual void UseCursor(QWidget* widget, Qt::CursorShape shape) { widget->setCursor(shape); }
    virtual void SetOptionsButtonEnabled(bool enabled) = 0;
    // The global hot key's setting changed: grab the new combination.
    virtual void HotKeyChanged() {}

    // A modal message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // A settings file that could not be written.
    virtual void ReportSaveFailure(const QString& text) { ShowMessage(text); }
    // Ends the program. It must not destroy the window before returning: the caller unwinds first
    // (a queued quit, for instance); the open panel goes through TOptionsOpener::DestroyPanel.
    virtual void Terminate() = 0;
};
