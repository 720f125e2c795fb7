// The roster from the frame to the painted list, wired as the main window wires it: a whole roster
// against the floor of decoding it and resetting a plain QListView, and one state change in a roster
// of 100,000 against one in a roster of 1,000.
#include "ClientBench.h"
#include "Codec.h"
#include "Cp1251Text.h"
#include "Frames.h"
#include "PaintCounter.h"
#include "TAvatars.h"
#include "TBenchPeer.h"
#include "TClientChat.h"
#include "TLanguage.h"
#include "TOptions.h"
#include "TResponsiveness.h"
#include "TUserListView.h"
#include "TUsers.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

namespace {
constexpr int kBig = 100000;
constexpr int kSmall = 1000;
constexpr int kRounds = 5;
constexpr int kChanges = 1000;

std::string RosterBody(int count)
{
    std::string body;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            body.push_back(RS);
        body += "user" + std::to_string(i) + GS + std::to_string(100000 + i) + GS + "avatar" +
                std::to_string(i % 40) + ".gif" + GS + (i % 7 ? "o" : "a");
    }
    return body;
}

std::string StatusFrame(int user, int n)
{
    return RawFrame(4, 14, std::to_string(100000 + user) + RS + "ogadnps"[n % 7]);
}

void AwaitPaint(const TPaintCounter& counter)
{
    const int before = counter.Paints;
    for (int turn = 0; turn < 1000 && counter.Paints == before; ++turn)
        QCoreApplication::processEvents();
}

// The client and the list, wired as the main window's handlers do it.
struct TRosterRig
{
    TRosterRig()
    {
        List.resize(200, 600);
        List.setEnabled(true);
        List.show();
        QObject::connect(&Client, &TClientChat::OnUserList, [this](TClientChat*, TUsers* users) {
            Users = users;
            List.ShowRoster(*users);
        });
        QObject::connect(&Client, &TClientChat::OnChangeUserStatus,
                         [this](TClientChat*, const QString& id, TUserStatus status) {
                             if (TUser* user = Users ? Users->FindById(id) : nullptr)
                                 user->Status = status;
                             List.ChangeUserStatus(id, status);
                         });
    }

    TLanguage Language{QStringLiteral("/nonexistent")};
    TAvatars Avatars{QStringLiteral("/nonexistent")};
    TUserListView List{Language, Avatars};
    TClientChat Client;
    TUsers* Users = nullptr;
    TPaintCounter Paints{List.viewport()};
};

// Processor time of one whole roster, frame to painted list, with a user selected as usual, so the
// selection is looked up again through the index.
double OurRosterMs(const std::string& frame)
{
    TRosterRig rig;
    rig.Client.ProcessFrame(frame);
    rig.List.SelectIndex(5);
    AwaitPaint(rig.Paints);
    const double start = ThreadCpuMs();
    rig.Client.ProcessFrame(frame);
    AwaitPaint(rig.Paints);
    return ThreadCpuMs() - start;
}

struct TFloorRow
{
    QString Nick;
    QString Id;
    QString Avatar;
    TUserStatus Status;
};

class TFloorModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(Rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(Rows[index.row()].Nick) : QVariant();
    }
    void Reset(QList<TFloorRow> rows)
    {
        beginResetModel();
        Rows = std::move(rows);
        endResetModel();
    }
    QList<TFloorRow> Rows;
};

// The least any roster costs: decoding the frame, its texts made into QStrings once, and a model
// reset of a plain QListView, painted.
double FloorRosterMs(const std::string& frame)
{
    TFloorModel model;
    QListView list;
    list.setUniformItemSizes(true);
    list.setModel(&model);
    list.resize(200, 600);
    list.show();
    const TPaintCounter paints(list.viewport());
    auto decode = [&] {
        const std::vector<TUserRecord> records = DecodeUserList(std::string_view(frame).substr(2));
        QList<TFloorRow> rows;
        rows.reserve(qsizetype(records.size()));
        for (const TUserRecord& record : records)
            rows.append(
                {FromCp1251(record.Nick), FromCp1251(record.Id), FromCp1251(record.Avatar), record.Status});
        model.Reset(std::move(rows));
        list.setCurrentIndex(model.index(5));
    };
    decode();
    AwaitPaint(paints);
    const double start = ThreadCpuMs();
    decode();
    AwaitPaint(paints);
    return ThreadCpuMs() - start;
}

// Processor time per state change of a user whose row is on screen, at the end of the roster, where
// a search from the top would look longest.
double StateChangeMs(int users)
{
    TRosterRig rig;
    rig.Client.ProcessFrame(RawFrame(4, 9, RosterBody(users)));
    rig.List.scrollToBottom();
    AwaitPaint(rig.Paints);
    const double start = ThreadCpuMs();
    for (int n = 0; n < kChanges; ++n) {
        rig.Client.ProcessFrame(StatusFrame(users - 1 - n % 10, n));
        AwaitPaint(rig.Paints);
    }
    return (ThreadCpuMs() - start) / kChanges;
}

// A roster of 100,000 and then 1,000 state changes a second for three seconds, through the socket.
void ChangesThroughTheSocket()
{
    QTemporaryDir dir;
    TOptions options(dir.filePath(QStringLiteral("Quillo2000.ini")));
    options.SetValue(QStringLiteral("Chat|AddressServer"), QStringLiteral("127.0.0.1"));
    constexpr int kSeconds = 3;
    TBenchPeer peer([](const TBenchPeer::TSend& send) {
        if (!send(RawFrame(4, 9, RosterBody(kBig))))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < kSeconds * 100; ++step) {
            std::string frames;
            for (int i = 0; i < 10; ++i)
                frames += StatusFrame((step * 10 + i) * 331 % kBig, step * 10 + i);
            if (!send(frames))
                return;
            std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (step + 1)));
        }
    });
    TRosterRig rig;
    rig.Client.Options = &options;
    rig.Client.Port = peer.Port();
    int changes = 0;
    QObject::connect(&rig.Client, &TClientChat::OnChangeUserStatus, [&] { ++changes; });
    double idleP95 = 0;
    double idleLongest = 0;
    {
        TResponsiveness idle;
        RunLoop(500);
        idleP95 = idle.PingPercentileMs(0.95);
        idleLongest = idle.LongestPingMs();
    }
    // The roster frame is one frame and is handled at once; the changes are measured after it.
    TResponsiveness whole;
    std::optional<TResponsiveness> busy;
    QObject::connect(&rig.Client, &TClientChat::OnUserList,
                     [&] { QTimer::singleShot(0, [&] { busy.emplace(); }); });
    rig.Client.Connect();
    RunLoop((kSeconds + 30) * 1000, &rig.Client);
    if (!busy) {
        std::printf("the roster did not arrive\n");
        return;
    }
    std::printf("%d users, then %d state changes in %d s through the socket:\n", rig.List.model()->rowCount(),
                changes, kSeconds);
    std::printf(
        "  ping answered during the changes: p95 %.1f ms, longest %.1f ms (idle loop before: p95 %.1f ms, "
        "longest %.1f ms)\n",
        busy->PingPercentileMs(0.95), busy->LongestPingMs(), idleP95, idleLongest);
    std::printf("  longest gap between 5 ms ticks during the changes %.1f ms; over the roster frame as well "
                "%.1f ms\n",
                busy->LongestTickGapMs(), whole.LongestTickGapMs());
    Verdict("longest ping answer during the changes", busy->LongestPingMs(), 50, " ms");
}
} // namespace

void RosterFigures()
{
    const std::string frame = RawFrame(4, 9, RosterBody(kBig));
    double ours = 1e9;
    double floor = 1e9;
    // Alternated, best of each: other load on the machine only ever adds time.
    for (int round = 0; round < kRounds; ++round) {
        floor = std::min(floor, FloorRosterMs(frame));
        ours = std::min(ours, OurRosterMs(frame));
    }
    std::printf("a roster of %d users, frame to painted list, processor time:\n", kBig);
    std::printf(
        "  ours %.1f ms (decode, entries, index, rows), floor %.1f ms (decode, QStrings, QListView reset)\n",
        ours, floor);
    Verdict("ours / floor", ours / floor, 2.0, "x");

    double small = 1e9;
    double big = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        small = std::min(small, StateChangeMs(kSmall));
        big = std::min(big, StateChangeMs(kBig));
    }
    std::printf("one state change, frame to repainted row, processor time:\n");
    std::printf("  in %d users %.3f ms, in %d users %.3f ms\n", kBig, big, kSmall, small);
    Verdict("100,000 / 1,000", big / small, 2.0, "x");

    ChangesThroughTheSocket();
}
