#pragma once

#include <QEvent>
#include <QObject>

// Counts the paints a widget receives, so a figure can show that painting really happened.
class TPaintCounter : public QObject
{
public:
    explicit TPaintCounter(QObject* watched) { watched->installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        Paints += event->type() == QEvent::Paint;
        return false;
    }
};
