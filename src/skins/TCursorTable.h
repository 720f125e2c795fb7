#pragma once

#include "TSkinCursor.h"

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>

// The seven cursor roles a skin can replace; crArrow is also the default cursor.
enum TCursorRole : int
{
    crArrow = 0,
    crAppStart,
    crHourGlass,
    crIBeam,
    crNo,
    crHandPoint,
    crHSplit,
};
inline constexpr int kCursorRoleCount = 7;

// The program's cursor table: every control that uses a role shows that role's current cursor, and an
// animated cursor runs on all of them while the program runs.
class TCursorTable : public QObject
{
    Q_OBJECT

public:
    explicit TCursorTable(QObject* parent = nullptr);

    // The widget shows the role's cursor from now on, through every later Replace.
    void Use(QWidget* widget, TCursorRole role);
    void Replace(TCursorRole role, const TSkinCursor& cursor);
    // The frame shown now.
    QCursor Current(TCursorRole role) const;
    bool IsAnimated(TCursorRole role) const;

private:
    struct TRole
    {
        QList<QCursor> Frames;
        QList<int> DelaysMs;
        int Frame = 0;
        QTimer* Timer = nullptr;
        QList<QPointer<QWidget>> Users;
    };

    void Step(TCursorRole role);
    void ShowFrame(TRole& role);

    std::array<TRole, kCursorRoleCount> FRoles;
};
