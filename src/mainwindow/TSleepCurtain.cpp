/*
 * Moves a wall widget between no height and full height in timed steps. Toggle picks the direction
 * from the present height, and Lower or Raise calls Step until the end or an abort. Step handles
 * events, so Toggle may be entered again during a motion; FMoving turns such a call away.
 */
#include "TSleepCurtain.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

TSleepCurtain::TSleepCurtain(QWidget& wall, QObject* parent) : QObject(parent), FWall(wall) {}

bool TSleepCurtain::IsAsleep() const
{
    return FWall.height() != 0;
}

void TSleepCurtain::Toggle(int fullHeight)
{
    if (FMoving || FAborted)
        return;
    FMoving = true;
    FWall.raise();
    if (IsAsleep())
        Raise(fullHeight);
    else
        Lower(fullHeight);
    FMoving = false;
}

void TSleepCurtain::Lower(int fullHeight)
{
    FWall.setAttribute(Qt::WA_OpaquePaintEvent, true);
    // A height of 400 makes 41 steps, 0 included, of 300 / 41 = 7 ms each.
    FStepMs = kMotionMs / (fullHeight / 10 + 1);
    for (int v = 0; v <= fullHeight; ++v)
        if (v % 10 == 0 && !Step(v, true))
            return;
    // The steps stop at a multiple of 10: for 405 the last is 400, and this adds the rest.
    FWall.resize(FWall.width(), fullHeight);
    emit Finished(true);
}

void TSleepCurtain::Raise(int fullHeight)
{
    FStepMs = kMotionMs / (fullHeight / 15 + 1);
    for (int v = fullHeight; v >= 0; --v)
        if (v % 15 == 0 && !Step(v, false))
            return;
    FWall.resize(FWall.width(), 0);
    FWall.setAttribute(Qt::WA_OpaquePaintEvent, false);
    emit Finished(false);
}

bool TSleepCurtain::Step(int height, bool lowering)
{
    FWall.resize(FWall.width(), height);
    FWall.repaint();
    emit Stepped(height, lowering);
    QCoreApplication::processEvents();
    // The events just handled may have called Abort.
    if (!FAborted)
        Pause();
    return !FAborted;
}

// Chat traffic, timers and clicks are handled during the pause as during a step.
void TSleepCurtain::Pause()
{
    if (FStepMs <= 0)
        return;
    QEventLoop pause;
    QTimer::singleShot(FStepMs, &pause, &QEventLoop::quit);
    pause.exec();
}
