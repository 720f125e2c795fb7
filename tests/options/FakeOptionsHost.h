/*
 * Plays the whole main window for the options code: settings, texts, gallery, skin and window
 * calls in one object. Queries are answered from public fields that a test sets beforehand, while
 * commands add a line to Calls, so their order can be compared as a list. Messages for the user go
 * into a list of their own. Unlike the fakes that share a log by reference, this one owns its
 * Calls.
 */
#pragma once

#include "TLanguage.h"
#include "TOptions.h"
#include "TOptionsHost.h"

#include <QWidget>

#include <functional>
#include <set>

// Records every call back into the main window; texts are "<key>" so captions show their keys.
class FakeOptionsHost : public TOptionsHost
{
public:
    // The settings file lies inside the given directory, so a test passes a temporary one to keep
    // its settings apart.
    explicit FakeOptionsHost(const QString& programDir)
        : Dir(programDir), Settings(programDir + QStringLiteral("/Quillo2000.ini"))
    {
        Window.resize(640, 480);
    }

    QWidget* MainWidget() override { return &Window; }
    QString ProgramDir() const override { return Dir; }
    TOptions& Options() override { return Settings; }
    QString GetText(const QString& key) const override
    {
        // Without a language the key itself comes back, "sysbut_ok" as "<sysbut_ok>", so a test
        // can check which text was asked for.
        return Language ? Language->GetText(key) : QLatin1Char('<') + key + QLatin1Char('>');
    }
    void LoadLanguage(const QString& fileName) override
    {
        Calls << QStringLiteral("LoadLanguage ") + fileName;
    }
    void SetLanguage() override { Calls << QStringLiteral("SetLanguage"); }

    QStringList AvatarNames() const override { return Avatars; }
    QImage AvatarImage(int index) const override
    {
        QImage picture(38, 38, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(index * 40 % 360, 255, 255));
        return picture;
    }
    QImage GetAvatarPicture(const QString& name) const override
    {
        for (int i = 0; i < Avatars.size(); ++i) {
            // Case is ignored and the first match wins, so of two names that differ in case alone
            // the later one is out of reach here. An unknown name gives a null image.
            if (Avatars[i].compare(name, Qt::CaseInsensitive) == 0)
                return AvatarImage(i);
        }
        return {};
    }

    std::vector<TSkinChoice> ListSkins() const override { return Skins; }
    QString SkinDisplayName(const QString& packageFile) const override
    {
        for (const TSkinChoice& skin : Skins) {
            if (skin.PackageFile == packageFile)
                return skin.DisplayName;
        }
        return {};
    }

    TSkinLook SkinLook() const override { return Look; }
    void SetOptionsButtonEnabled(bool enabled) override
    {
        Calls << (enabled ? QStringLiteral("EnableButton") : QStringLiteral("DisableButton"));
    }
    void SendUserInfo(const QString& nick, const QString& avatar) override
    {
        Calls << QStringLiteral("SendUserInfo ") + nick + QLatin1Char(' ') + avatar;
    }
    void HotKeyChanged() override
    {
        // Reads the setting at the moment of the call, so the log shows the new combination only
        // if it was stored before the notice was sent.
        Calls << QStringLiteral("HotKeyChanged ") + Settings.GetValue("Chat|HotKey");
    }
    void SaveButtonStates() override { Calls << QStringLiteral("SaveButtonStates"); }
    void RestoreButtonStates() override { Calls << QStringLiteral("RestoreButtonStates"); }
    void ShowSkinWaitWindow() override { Calls << QStringLiteral("ShowSkinWaitWindow"); }
    void FreeSkinWaitWindow() override { Calls << QStringLiteral("FreeSkinWaitWindow"); }
    void UnLoadRegions() override { Calls << QStringLiteral("UnLoadRegions"); }
    void LoadSkin(const QString& packageFile) override
    {
        // Logged before the throw, so a failed attempt still appears among the calls.
        Calls << QStringLiteral("LoadSkin ") + packageFile;
        if (FailingSkins.count(packageFile))
            throw std::runtime_error("broken package");
    }
    void RepaintMain() override { Calls << QStringLiteral("RepaintMain"); }
    // Kept out of Calls, so the log does not tell when a message came in relation to the other
    // steps.
    void ShowMessage(const QString& text) override { Messages << text; }
    void Terminate() override { Calls << QStringLiteral("Terminate"); }

    QString Dir;
    TOptions Settings;
    QWidget Window;
    QStringList Avatars;
    std::vector<TSkinChoice> Skins;
    TSkinLook Look{8, 16, 420, 300, Qt::white, Qt::yellow, Qt::black, 14, QStringLiteral("Arial")};
    // Real texts instead of the keys, where a test lays out the words of a language.
    const TLanguage* Language = nullptr;
    std::set<QString> FailingSkins;
    QStringList Calls;
    QStringList Messages;
};
