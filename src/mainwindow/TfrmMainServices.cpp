/*
 * Carries the parts of the panel's window services that need more than a forwarded call. The
 * skin's look is handed over as a copy with its colours converted to QColor, so it must be asked
 * for again after a skin change.
 */
#include "TfrmMainServices.h"

#include "WinColor.h"

TSkinLook TfrmMain::TServices::SkinLook() const
{
    TSkinLook look;
    look.MessageWindowLeft = FWindow.MessageWindowLeft;
    look.MessageWindowTop = FWindow.MessageWindowTop;
    look.MessageWindowWidth = FWindow.MessageWindowWidth;
    look.MessageWindowHeight = FWindow.MessageWindowHeight;
    look.SkinColor = ColorFromWin(FWindow.SkinColor);
    look.SkinSelectedColor = ColorFromWin(FWindow.SkinSelectedColor);
    look.SkinBackgroundColor = ColorFromWin(FWindow.SkinBackgroundColor);
    look.SkinFontHeight = FWindow.SkinFontHeight;
    look.SkinFontName = FWindow.SkinFontName;
    return look;
}

void TfrmMain::TServices::SetOptionsButtonEnabled(bool enabled)
{
    // The same place in SkinButtons as btnOptions in the commands.
    FWindow.SkinButtons[11]->SetEnabled(enabled);
}

void TfrmMain::TServices::HotKeyChanged()
{
    if (!FWindow.FTerminated)
        FWindow.ApplyHotKey();
}
