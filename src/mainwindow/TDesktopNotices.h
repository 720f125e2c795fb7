#pragma once

#include <QString>

#include <functional>

// A notice on the desktop, outside the program's window; a click on it calls back.
class TDesktopNotices
{
public:
    virtual ~TDesktopNotices() = default;
    // Nothing happens where no notice service runs.
    virtual void Show(const QString& title, const QString& body, std::function<void()> clicked) = 0;
};
