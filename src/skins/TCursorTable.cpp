/*
 * Keeps one list of cursor frames per role and pushes the current frame to the widgets registered
 * for that role. Use registers a widget, Replace swaps a role's frames, and a timer per animated
 * role drives Step, which advances the frame and shows it. A role has at least one frame from
 * construction on, so indexing Frames with Frame holds at any time.
 */
#include "TCursorTable.h"

#include <QPixmap>

namespace {

// Indexed by TCursorRole, so the order must follow that enum.
constexpr std::array<Qt::CursorShape, kCursorRoleCount> kSystemShapes = {
    Qt::ArrowCursor,     Qt::BusyCursor,         Qt::WaitCursor,   Qt::IBeamCursor,
    Qt::ForbiddenCursor, Qt::PointingHandCursor, Qt::SplitHCursor,
};

} // namespace

TCursorTable::TCursorTable(QObject* parent) : QObject(parent)
{
    for (int i = 0; i < kCursorRoleCount; ++i) {
        FRoles[i].Frames = {QCursor(kSystemShapes[i])};
        FRoles[i].DelaysMs = {0};
    }
}

void TCursorTable::Use(QWidget* widget, TCursorRole role)
{
    TRole& entry = FRoles[role];
    if (!entry.Users.contains(widget))
        entry.Users.append(widget);
    widget->setCursor(entry.Frames[entry.Frame]);
}

void TCursorTable::Replace(TCursorRole role, const TSkinCursor& cursor)
{
    // An empty cursor would leave the role without a frame to show, so the old one stays.
    if (cursor.Frames.isEmpty())
        return;
    TRole& entry = FRoles[role];
    entry.Frames.clear();
    entry.DelaysMs.clear();
    for (const TSkinCursor::TFrame& frame : cursor.Frames) {
        entry.Frames.append(QCursor(QPixmap::fromImage(frame.Image), frame.HotSpot.x(), frame.HotSpot.y()));
        entry.DelaysMs.append(frame.DelayMs);
    }
    // The new cursor may have fewer frames than the old index reached.
    entry.Frame = 0;
    if (entry.Frames.size() > 1) {
        if (!entry.Timer) {
            entry.Timer = new QTimer(this);
            // Single shot, because each frame has its own delay: Step starts the timer again with
            // the next one.
            entry.Timer->setSingleShot(true);
            connect(entry.Timer, &QTimer::timeout, this, [this, role] { Step(role); });
        }
        entry.Timer->start(entry.DelaysMs[0]);
    } else if (entry.Timer) {
        entry.Timer->stop();
    }
    ShowFrame(entry);
}

QCursor TCursorTable::Current(TCursorRole role) const
{
    const TRole& entry = FRoles[role];
    return entry.Frames[entry.Frame];
}

bool TCursorTable::IsAnimated(TCursorRole role) const
{
    return FRoles[role].Frames.size() > 1;
}

void TCursorTable::Step(TCursorRole role)
{
    TRole& entry = FRoles[role];
    entry.Frame = (entry.Frame + 1) % int(entry.Frames.size());
    ShowFrame(entry);
    entry.Timer->start(entry.DelaysMs[entry.Frame]);
}

void TCursorTable::ShowFrame(TRole& role)
{
    // Widgets destroyed since the last frame left null pointers, which must go before the loop
    // calls setCursor.
    role.Users.removeIf([](const QPointer<QWidget>& widget) { return widget.isNull(); });
    for (const QPointer<QWidget>& widget : role.Users)
        widget->setCursor(role.Frames[role.Frame]);
}
