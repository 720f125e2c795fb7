#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

// One running program per settings file, since two would overwrite each other's settings: a second
// start asks the first, through a local socket, to come to the front, and ends.
class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    // The socket lies in runtimeDir, named after the settings file's absolute path.
    TSingleInstance(const QString& settingsFile, const QString& runtimeDir);

    enum class TClaim
    {
        Claimed,    // this process is now the instance for the settings file
        HandedOver, // a running one came to the front
        Unanswered, // a running one took the request but did not answer in time
    };
    TClaim Claim(int answerTimeoutMs = kAnswerTimeoutMs);
    // From now on each request calls show, those that came meanwhile included.
    void Serve(std::function<void()> show);
    const QString& SocketPath() const { return FPath; }

    // A running instance answers once its window is built, which takes a few seconds at most.
    static constexpr int kAnswerTimeoutMs = 15000;

private:
    void TakeRequests();

    QString FPath;
    QLocalServer FServer;
    std::function<void()> FShow;
};
