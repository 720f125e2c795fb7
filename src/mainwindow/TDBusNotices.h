/*
 * Holds each click callback from the service's reply until the notice is clicked or closed, or
 * newer ones crowd it out.
 */
#pragma once

#include "TDesktopNotices.h"

#include <QObject>

#include <map>

// Desktop notices through the session bus's org.freedesktop.Notifications service.
class TDBusNotices : public QObject, public TDesktopNotices
{
    Q_OBJECT

public:
    explicit TDBusNotices(QObject* parent = nullptr);

    void Show(const QString& title, const QString& body, std::function<void()> clicked) override;

private slots:
    // The constructor names both slots as text, so a changed signature must be changed there too.
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    std::map<uint, std::function<void()>> FClicks;
};
