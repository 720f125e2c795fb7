/*
 * Times how long a user list of 10,000 rows takes to get from a status update to its next paint.
 * One side updates a single user in the real list; the other refills the roster and hands all of
 * it to the model behind a plain QListView. Both wait for a paint after each update and return the
 * mean over 200 rounds in milliseconds. The first paint is awaited before the timer starts, so
 * showing the list is not timed.
 */
#include "PaintCounter.h"
#include "TAvatars.h"
#include "TLanguage.h"
#include "TUserDelegate.h"
#include "TUserListView.h"
#include "TUsers.h"
#include "ViewsBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>

namespace {

constexpr int kRoster = 10000;
constexpr int kRounds = 200;
// Bounds the wait in AwaitPaint, so a list that never paints cannot hang the benchmark.
constexpr int kMaxTurns = 1000;

// Builds the rows with their index as the id, which is how the rounds below address the first ten
// users.
QList<TUserRow> Rows()
{
    QList<TUserRow> users;
    users.reserve(kRoster);
    for (int i = 0; i < kRoster; ++i)
        users.append({QStringLiteral("User%1").arg(i), QString::number(i), QStringLiteral("cat"), usNormal});
    return users;
}

// What a user-list frame does to the client's roster.
void Rebuild(TUsers& roster, const QList<TUserRow>& users)
{
    roster.Clear();
    for (const TUserRow& user : users)
        *roster.Add() = user;
}

// Runs the event loop until the list has painted once more.
void AwaitPaint(const TPaintCounter& counter)
{
    // Compares with the count at entry, so paints from earlier rounds do not end the wait. It also
    // returns when the turns run out, without reporting that.
    const int before = counter.Paints;
    for (int turn = 0; turn < kMaxTurns && counter.Paints == before; ++turn)
        QCoreApplication::processEvents();
}

// Created first in each benchmark, so it is destroyed after the list or delegate that was built
// from it.
struct TFixture
{
    TLanguage Language{QStringLiteral("/nonexistent")};
    TAvatars Avatars{QStringLiteral("/nonexistent")};
};

} // namespace

double OurStateChangeMs()
{
    TFixture fixture;
    TUserListView list(fixture.Language, fixture.Avatars);
    list.setEnabled(true);
    list.resize(200, 600);
    TUsers roster;
    Rebuild(roster, Rows());
    list.ShowRoster(roster);
    list.show();
    const TPaintCounter paints(list.viewport());
    AwaitPaint(paints);
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < kRounds; ++round) {
        list.ChangeUserStatus(QString::number(round % 10), round % 2 ? usSleep : usAway);
        AwaitPaint(paints);
    }
    // Nanoseconds to milliseconds, then per round: 400 ms in total gives 2 ms.
    return double(timer.nsecsElapsed()) / 1e6 / kRounds;
}

// A plain QListView over the same model and delegate, reset for the same change.
double BaselineResetMs()
{
    TFixture fixture;
    TUserListModel model;
    TUserDelegate delegate(fixture.Language, fixture.Avatars);
    QListView list;
    list.setModel(&model);
    // Neither setModel nor setItemDelegate takes ownership, so both objects are declared before
    // the view.
    list.setItemDelegate(&delegate);
    list.resize(200, 600);
    QList<TUserRow> users = Rows();
    TUsers roster;
    Rebuild(roster, users);
    model.SetUsers(roster);
    list.show();
    const TPaintCounter paints(list.viewport());
    AwaitPaint(paints);
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < kRounds; ++round) {
        users[round % 10].Status = round % 2 ? usSleep : usAway;
        // Refilling all 10,000 rows is inside the timed span, so the baseline includes that
        // copying as well as the repaint.
        Rebuild(roster, users);
        model.SetUsers(roster);
        AwaitPaint(paints);
    }
    return double(timer.nsecsElapsed()) / 1e6 / kRounds;
}
