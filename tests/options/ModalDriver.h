#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Runs `action` on the modal dialog of type T once its exec() loop runs; gives up after `tries`
// polls so a dialog that never opens fails the test instead of hanging it.
template <typename T> void WhenModalShown(std::function<void(T*)> action, int tries = 200)
{
    QTimer::singleShot(10, [action = std::move(action), tries]() mutable {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()))
            action(dialog);
        else if (tries > 0)
            WhenModalShown<T>(std::move(action), tries - 1);
    });
}
