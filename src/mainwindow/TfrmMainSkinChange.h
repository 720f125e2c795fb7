#pragma once

#include "TSkinChangeHost.h"
#include "TfrmMain.h"

#include <QPointer>

// A skin chosen in the options panel applied to the window behind a wait window.
class TfrmMain::TSkinChange final : public TSkinChangeHost
{
public:
    explicit TSkinChange(TfrmMain& window) : FWindow(window) {}

    void SaveButtonStates() override { FWindow.SaveButtonStates(); }
    void RestoreButtonStates() override { FWindow.RestoreButtonStates(); }
    void ShowSkinWaitWindow() override;
    void FreeSkinWaitWindow() override;
    void UnLoadRegions() override { FWindow.UnLoadRegions(); }
    void LoadSkin(const QString& packageFile) override { FWindow.LoadSkin(packageFile); }
    void RepaintMain() override { FWindow.repaint(); }

private:
    TfrmMain& FWindow;
    QPointer<QWidget> FWaitWindow;
};
