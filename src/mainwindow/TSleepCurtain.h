#pragma once

#include <QObject>

class QWidget;

// The sleep curtain's motion over the chat area: down in steps of 10 pixels, up in steps of 15,
// letting the event loop run between steps so that chat traffic goes on meanwhile. The steps are
// paced so that either motion takes about kMotionMs, whatever the height: unpaced it was a jump.
class TSleepCurtain : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMotionMs = 300;

    explicit TSleepCurtain(QWidget& wall, QObject* parent = nullptr);

    // Awake means the wall has no height.
    bool IsAsleep() const;
    bool IsMoving() const { return FMoving; }

    // A toggle while the curtain moves is ignored: the motion under way runs to its end and
    // reports its status, so the curtain always ends fully down or fully up.
    void Toggle(int fullHeight);
    // Stops a motion at its next step without reporting (the program is ending).
    void Abort() { FAborted = true; }

signals:
    void Stepped(int height, bool lowering);
    void Finished(bool asleep);

private:
    void Lower(int fullHeight);
    void Raise(int fullHeight);
    bool Step(int height, bool lowering);
    void Pause();

    QWidget& FWall;
    bool FMoving = false;
    bool FAborted = false;
    int FStepMs = 0;
};
