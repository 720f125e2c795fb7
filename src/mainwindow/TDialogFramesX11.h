#pragma once

#include <QObject>

#include <cstdint>

// Dialogs ask for a frame with a title and a close button only. Qt gives a window manager the dialog
// window type and Motif functions without minimise and maximise, but writes no Motif decorations,
// which managers that honour Motif hints draw their buttons from. openbox honours neither: it keeps
// the minimise button of every dialog by its own rule, and refuses maximise (though its frame may
// still draw the button) only for windows that cannot be resized.
// Without X this does nothing.
class TDialogFramesX11 : public QObject
{
    Q_OBJECT

public:
    explicit TDialogFramesX11(QObject* parent = nullptr);
    ~TDialogFramesX11() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void* FConnection = nullptr;
    std::uint32_t FHintsAtom = 0;
};
