#pragma once

#include "TpnlOptions.h"

#include <QPointer>

class TOptionsHost;

// The main window's side of the options panel: the Options button's click opens the panel when none
// is open and closes it (saving, announcing, changing the skin, reloading the language) when one is.
class TOptionsOpener
{
public:
    explicit TOptionsOpener(TOptionsHost& host);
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

    TOptionsHost& FHost;
    // Guarded: the panel is a child of the main window, which may free it first.
    QPointer<TpnlOptions> FOptionsPanel;
    // Lives as long as the process; not saved.
    int FLastOptionsTopic = 0;
};
