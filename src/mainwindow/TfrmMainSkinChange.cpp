/*
 * Puts up the wait window of a skin change and deletes it afterwards.
 */
#include "TfrmMainSkinChange.h"

#include "TfrmSplashLoadSkin.h"

void TfrmMain::TSkinChange::ShowSkinWaitWindow()
{
    auto* wait = new TfrmSplashLoadSkin(FWindow, &FWindow);
    FWaitWindow = wait;
    wait->ShowDrawn();
}

void TfrmMain::TSkinChange::FreeSkinWaitWindow()
{
    // The QPointer is null if the window is already gone, and deleting null does nothing.
    delete FWaitWindow.data();
}
