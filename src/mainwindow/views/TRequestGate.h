#pragma once

#include <QObject>
#include <QTimer>

// At most one incoming request is shown per interval, counted from the last one shown.
class TRequestGate : public QObject
{
    Q_OBJECT
public:
    explicit TRequestGate(int interval = 6000, QObject* parent = nullptr);

    // False while TimerRequest runs (drop the request); otherwise starts it and gives true.
    bool Admit();

    QTimer TimerRequest;
};
