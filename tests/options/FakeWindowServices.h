#pragma once

#include "TLanguage.h"
#include "TOptions.h"
#include "TWindowServices.h"

#include <QStringList>
#include <QWidget>

// Records the calls into the main window in a log shared with the other fakes, so a test sees their
// order; texts are "<key>" so captions show their keys.
class FakeWindowServices : public TWindowServices
{
public:
    FakeWindowServices(const QString& programDir, QStringList& calls)
        : Dir(programDir), Settings(programDir + QStringLiteral("/Quillo2000.ini")), Calls(calls)
    {
        Window.resize(640, 480);
    }

    QWidget* MainWidget() override { return &Window; }
    QString ProgramDir() const override { return Dir; }
    TOptions& Options() override { return Settings; }
    QString GetText(const QString& key) const override
    {
        return Language ? Language->GetText(key) : QLatin1Char('<') + key + QLatin1Char('>');
    }
    void LoadLanguage(const QString& fileName) override
    {
        Calls << QStringLiteral("LoadLanguage ") + fileName;
    }
    void SetLanguage() override { Calls << QStringLiteral("SetLanguage"); }
    TSkinLook SkinLook() const override { return Look; }
    void SetOptionsButtonEnabled(bool enabled) override
    {
        Calls << (enabled ? QStringLiteral("EnableButton") : QStringLiteral("DisableButton"));
    }
    void HotKeyChanged() override
    {
        Calls << QStringLiteral("HotKeyChanged ") + Settings.GetValue("Chat|HotKey");
    }
    void ShowMessage(const QString& text) override { Messages << text; }
    void Terminate() override { Calls << QStringLiteral("Terminate"); }

    QString Dir;
    TOptions Settings;
    QWidget Window;
    TSkinLook Look{8, 16, 420, 300, Qt::white, Qt::yellow, Qt::black, 14, QStringLiteral("Arial")};
    // Real texts instead of the keys, where a test lays out the words of a language.
    const TLanguage* Language = nullptr;
    QStringList& Calls;
    QStringList Messages;
};
