#pragma once

#include <QObject>

#include <cstdint>

// Dialogs get a frame with a title and a close button only. Qt gives a window manager the dialog
// window type and Motif functions without minimise and maximise, but writes no Motif decorations,
// and managers such as openbox draw their buttons from the decorations alone.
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
