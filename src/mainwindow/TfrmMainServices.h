/*
 * Lets the options panel work on the main window through an interface, without knowing TfrmMain.
 * Nearly everything is forwarded straight to the window, which does the work and keeps the state.
 */
#pragma once

#include "TWindowServices.h"
#include "TfrmMain.h"

// The window itself as the options panel sees it: widget, settings, language, look, message boxes.
class TfrmMain::TServices final : public TWindowServices
{
public:
    // Only a reference is kept, so the window must outlive this object.
    explicit TServices(TfrmMain& window) : FWindow(window) {}

    QWidget* MainWidget() override { return &FWindow; }
    QString ProgramDir() const override { return FWindow.ProgramDir(); }
    // Dereferenced without a check: the window's options must exist before the panel asks for
    // them.
    TOptions& Options() override { return *FWindow.FOptions; }
    QString GetText(const QString& key) const override { return FWindow.LanguageText(key); }
    void LoadLanguage(const QString& fileName) override { FWindow.LoadLanguage(fileName); }
    void SetLanguage() override { FWindow.SetLanguage(); }
    TSkinLook SkinLook() const override;
    void SetOptionsButtonEnabled(bool enabled) override;
    void HotKeyChanged() override;
    void ShowMessage(const QString& text) override { FWindow.ShowMessage(text); }
    void ReportSaveFailure(const QString& text) override { FWindow.ReportSaveFailure(text); }
    void Terminate() override { FWindow.Terminate(); }

private:
    TfrmMain& FWindow;
};
