#pragma once

#include "TpnlOptions.h"

#include <QPointer>

class TGalleryHost;
class TSkinChangeHost;
class TWindowServices;

// The main window's side of the options panel: the Options button's click opens the panel when none
// is open and closes it (saving, announcing, changing the skin, reloading the language) when one is.
class TOptionsOpener
{
public:
    TOptionsOpener(TWindowServices& services, TGalleryHost& gallery, TSkinChangeHost& skinChange);
    ~TOptionsOpener();
    TOptionsOpener(const TOptionsOpener&) = delete;
    TOptionsOpener& operator=(const TOptionsOpener&) = delete;

    void OnOptionsClick();
    // For Terminate: drops an open panel without storing its event flags.
    void DestroyPanel();

    TpnlOptions* OptionsPanel() const { return FOptionsPanel; }
    int LastOptionsTopic() const { return FLastOptionsTopic; }

private:
    void Open();
    void Close();
    bool ChangeSkin();

    TWindowServices& FServices;
    TGalleryHost& FGallery;
    TSkinChangeHost& FSkinChange;
    // Guarded: the panel is a child of the main window, which may free it first.
    QPointer<TpnlOptions> FOptionsPanel;
    // Lives as long as the process; not saved.
    int FLastOptionsTopic = 0;
};
