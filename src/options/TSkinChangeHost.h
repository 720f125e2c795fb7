#pragma once

#include <QString>

// The main window's side of applying the skin chosen in the options panel, called at close in this
// order: SaveButtonStates, ShowSkinWaitWindow, UnLoadRegions, LoadSkin (throws any exception on
// failure), RepaintMain, FreeSkinWaitWindow, RestoreButtonStates. Tests record it with a fake.
class TSkinChangeHost
{
public:
    virtual ~TSkinChangeHost() = default;

    virtual void SaveButtonStates() = 0;
    virtual void RestoreButtonStates() = 0;
    virtual void ShowSkinWaitWindow() = 0;
    virtual void FreeSkinWaitWindow() = 0;
    virtual void UnLoadRegions() = 0;
    virtual void LoadSkin(const QString& packageFile) = 0;
    virtual void RepaintMain() = 0;
};
