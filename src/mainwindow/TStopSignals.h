#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT (a desktop session ending without a session manager, a terminal
// closing, Ctrl+C in it) reach the event loop as one signal, so the program ends as quitting does.
// One instance per process.
class TStopSignals : public QObject
{
    Q_OBJECT

public:
    explicit TStopSignals(QObject* parent = nullptr);
    ~TStopSignals() override;

signals:
    void StopRequested();

private:
    QSocketNotifier* FNotifier = nullptr;
};
