/*
 * Drives the user list widget through its public calls and checks what it paints, selects and
 * signals. The fixture writes one avatar and one language file to a temporary folder, builds the
 * view on them and feeds it rosters, clearing and refilling the same roster for each frame. Since
 * the model shows the roster's own entries, changes by Id are checked in the model, in its signals
 * and in the painted pixels.
 */
#include "TUserListView.h"

#include "Cp1251Text.h"
#include "GifEncoder.h"
#include "Printers.h"
#include "TAvatars.h"
#include "TLanguage.h"
#include "TUserDelegate.h"
#include "TUsers.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kAvatarColour = 0xFFE01010;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kSelected = 0xFF00FFFF;

// The function has to return void for ASSERT_TRUE to compile, and a failed open leaves this helper
// but does not stop the caller.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The avatar name "cat" matches the cat.gif written by the fixture, so these rows have a picture
// to draw.
TUserRow User(const QString& nick, const QString& id, TUserStatus status = usNormal)
{
    return {nick, id, "cat", status};
}

// A user-list frame: the client rebuilds its roster in place, then the view takes the roster.
bool ShowRows(TUserListView& list, TUsers& roster, const QList<TUserRow>& users)
{
    roster.Clear();
    for (const TUserRow& user : users)
        *roster.Add() = user;
    return list.ShowRoster(roster);
}

// Builds a fresh view and roster for each test, while the files they read are shared by the whole
// run.
class UserListTest : public ::testing::Test
{
protected:
    // The folder is filled on the first call, which comes from the initialiser of FLanguage, and
    // later tests reuse it. The static directory is removed when the program ends.
    static QTemporaryDir& Folder()
    {
        static QTemporaryDir dir;
        static bool written = false;
        if (!written) {
            written = true;
            QImage avatar(kAvatarSize, kAvatarSize, QImage::Format_ARGB32);
            avatar.fill(kAvatarColour);
            WriteFile(dir.filePath("cat.gif"), EncodeGif({avatar}));
            // The file is written in code page 1251, not UTF-8. Just two status texts are given,
            // so usAway has none and its text is expected to be empty.
            const std::string lng = ToCp1251("[main]\nusr_2=Чат\nsts_normal=Здесь\nsts_sleep=Спит\n");
            WriteFile(dir.filePath("Test.lng"), QByteArray::fromStdString(lng));
        }
        return dir;
    }

    UserListTest()
    {
        FLanguage.Load("Test.lng");
        FList.resize(200, 400);
        FList.setEnabled(true);
        FList.SetSelectedColor(QColor(kSelected));
        FList.show();
    }

    // Paints the whole viewport and cuts out one row, so pixel coordinates in the result count
    // from the row's own top left corner. The conversion to RGB32 makes pixel() return opaque
    // values that can be compared with the constants above.
    QImage Row(int row)
    {
        const QImage all = FList.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return all.copy(FList.visualRect(FList.Model().index(row)));
    }

    bool Show(const QList<TUserRow>& users) { return ShowRows(FList, FRoster, users); }

    // Counts exact matches, so the blended pixels at the edges of smoothed text are left out.
    // QRect's bottom and right are the last pixels inside, hence the <= in both loops.
    static int Count(const QImage& image, QRect band, QRgb colour)
    {
        int found = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                found += image.pixel(x, y) == colour;
        return found;
    }

    // The view is built from the language and the avatars, so both must be declared before it.
    TLanguage FLanguage{Folder().path()};
    TAvatars FAvatars{Folder().path()};
    TUserListView FList{FLanguage, FAvatars};
    TUsers FRoster;
};

TEST_F(UserListTest, RowsAreDrawnAsDesigned)
{
    // One row is selected, one is not, and the third has a status value with no text, so a single
    // picture covers the three cases.
    Show({User("Ann", "1"), User("Bob", "2", usSleep), User("Cid", "3", TUserStatus(9))});
    ASSERT_EQ(FList.Model().rowCount(), 3);
    ASSERT_EQ(FList.SelectedIndex(), 0);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(FList.visualRect(FList.Model().index(row)).height(), kUserRowHeight);

    // The bands split the text column by height into nick, second line and status. The last one
    // stops a pixel short of the row's end.
    const QRect nick(kUserTextLeft, 0, 100, kUsr2Top);
    const QRect usr2(kUserTextLeft, kUsr2Top, 100, kStatusTop - kUsr2Top);
    const QRect status(kUserTextLeft, kStatusTop, 100, kUserRowHeight - kStatusTop - 1);
    const QImage selected = Row(0);
    const QImage plain = Row(1);
    const QImage unknown = Row(2);
    // The avatar covers (10, 10) and (37, 37), while column 39 already shows the black background.
    EXPECT_EQ(selected.pixel(10, 10), kAvatarColour);
    EXPECT_EQ(plain.pixel(37, 37), kAvatarColour);
    EXPECT_EQ(plain.pixel(39, 20), 0xFF000000u);
    // Selection shows in the colour of the nick: the selected row has none of the yellow, and the
    // plain row has none of the selected colour.
    EXPECT_GT(Count(selected, nick, kSelected), 0);
    EXPECT_EQ(Count(selected, nick, kYellow), 0);
    EXPECT_GT(Count(plain, nick, kYellow), 0);
    EXPECT_EQ(Count(plain, nick, kSelected), 0);
    EXPECT_GT(Count(plain, usr2, kWhite), 0);
    EXPECT_GT(Count(plain, status, kWhite), 0);
    EXPECT_GT(Count(unknown, usr2, kWhite), 0);
    EXPECT_EQ(Count(unknown, status, kWhite), 0); // a state outside the table writes nothing

    const TUserDelegate& delegate = FList.Delegate();
    EXPECT_EQ(delegate.NickFont().family(), "MS Sans Serif");
    EXPECT_EQ(delegate.NickFont().pointSize(), 10);
    EXPECT_TRUE(delegate.NickFont().bold());
    EXPECT_EQ(delegate.Usr2Font().family(), "MS Sans Serif");
    EXPECT_EQ(delegate.Usr2Font().pointSize(), 8);
    EXPECT_FALSE(delegate.Usr2Font().bold());
    EXPECT_EQ(delegate.StatusFont().family(), "Small Fonts");
    EXPECT_EQ(delegate.StatusFont().pointSize(), 7);
    EXPECT_EQ(delegate.StatusText(usSleep), "Спит");
    EXPECT_EQ(delegate.StatusText(usAway), "");
    EXPECT_EQ(delegate.StatusText(7), "");
}

TEST_F(UserListTest, AFullRosterKeepsTheSelectedUser)
{
    Show({User("Ann", "1"), User("Bob", "2"), User("Cid", "3")});
    FList.SelectIndex(1);
    // Bob moves from index 1 to index 3, and the selection follows the user, not the position.
    Show({User("Dan", "4"), User("Ann", "1"), User("Cid", "3"), User("Bob", "2")});
    ASSERT_NE(FList.SelectedUser(), nullptr);
    EXPECT_EQ(FList.SelectedUser()->Nick, "Bob");
    EXPECT_EQ(FList.SelectedIndex(), 3);

    // Bob left: the first row is selected.
    Show({User("Dan", "4"), User("Ann", "1")});
    EXPECT_EQ(FList.SelectedIndex(), 0);

    // An empty roster drops the selection to -1, and the next roster that has rows selects the
    // first again.
    Show({});
    EXPECT_EQ(FList.SelectedIndex(), -1);
    EXPECT_EQ(FList.SelectedUser(), nullptr);
    Show({User("Eve", "5")});
    EXPECT_EQ(FList.SelectedIndex(), 0);
}

// The rows are the roster's entries, not copies of them: a change the owner makes to an entry is
// what the row shows. A new frame starts a new table; the rows shown go on living until replaced.
TEST_F(UserListTest, TheRowsAreTheRostersEntries)
{
    TUsers roster;
    // Twin repeats Ann's Id on purpose, to show which of two equal entries a change reaches.
    for (const auto& [nick, id] : {std::pair{"Ann", "1"}, std::pair{"Bob", "2"}, std::pair{"Twin", "1"}}) {
        TUser* user = roster.Add();
        user->Nick = nick;
        user->Id = id;
    }
    FList.ShowRoster(roster);
    EXPECT_EQ(&FList.Model().Row(1), roster[1]);
    // The view is not told of this change. The new nick appears because the model reads the entry
    // itself.
    roster.FindById("2")->Nick = "Robert";
    EXPECT_EQ(FList.Model().index(1).data().toString(), "Robert");

    // The first entry of an Id is the one a change reaches, in the list as in the roster.
    FList.ChangeUserStatus("1", usSleep);
    EXPECT_EQ(FList.Model().Row(0).Status, usSleep);
    EXPECT_EQ(FList.Model().Row(2).Status, usNormal);
    EXPECT_EQ(roster.FindById("1"), &FList.Model().Row(0));

    // Clearing and refilling the roster leaves the three old rows in the model until ShowRoster is
    // called again.
    roster.Clear();
    roster.Add()->Nick = "Next";
    ASSERT_EQ(FList.Model().rowCount(), 3);
    EXPECT_EQ(FList.Model().index(1).data().toString(), "Robert");
    FList.ShowRoster(roster);
    ASSERT_EQ(FList.Model().rowCount(), 1);
    EXPECT_EQ(FList.Model().index(0).data().toString(), "Next");
}

TEST_F(UserListTest, EnteredOnlyWhenTheCountGrows)
{
    // Each step is compared with the one before it, starting from an empty list: 3 and then 4 are
    // growth, 3, 3 and 0 are not, and going from 0 to 1 is growth again.
    const struct
    {
        int Count;
        int Signals;
    } steps[] = {{3, 1}, {4, 1}, {3, 0}, {3, 0}, {0, 0}, {1, 1}};
    QSignalSpy entered(&FList, &TUserListView::Entered);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Count);
        entered.clear();
        QList<TUserRow> users;
        for (int i = 0; i < step.Count; ++i)
            users.append(User(QString("u%1").arg(i), QString::number(i)));
        // ShowRoster's result must agree with the signal: true exactly when Entered is sent.
        EXPECT_EQ(Show(users), step.Signals == 1);
        EXPECT_EQ(entered.size(), step.Signals);
    }
}

TEST_F(UserListTest, OneUsersChangeRepaintsThatRowAndKeepsTheSelection)
{
    Show({User("Ann", "1"), User("Bob", "2"), User("Cid", "3")});
    FList.SelectIndex(2);
    // The spies are attached after the first roster, so its reset and its Entered signal are not
    // counted.
    QSignalSpy reset(&FList.Model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(&FList.Model(), &QAbstractItemModel::dataChanged);
    QSignalSpy entered(&FList, &TUserListView::Entered);
    const QImage before = Row(0);

    FList.ChangeUserStatus("1", usSleep);
    FList.ChangeUserInfo("2", "dog", "Robert");
    FList.ChangeUserStatus("nobody", usAway);
    FList.ChangeUserInfo("nobody", "x", "y");

    EXPECT_EQ(reset.size(), 0);
    // Four changes were asked for, but the two for an unknown Id touch no row and send nothing.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(entered.size(), 0);
    EXPECT_EQ(FList.SelectedIndex(), 2);
    EXPECT_EQ(FList.Model().Row(0).Status, usSleep);
    EXPECT_EQ(FList.Model().Row(1).Nick, "Robert");
    EXPECT_EQ(FList.Model().Row(1).Avatar, "dog");
    EXPECT_NE(Row(0), before);
}

// A layout walks every row: with 100,000 users one state change cost as much as a whole roster.
TEST_F(UserListTest, OneUsersChangeLaysNothingOut)
{
    // Counts calls of the virtual doItemsLayout and still passes them on, so the list behaves as
    // usual.
    class TCountingList : public TUserListView
    {
    public:
        using TUserListView::TUserListView;
        void doItemsLayout() override
        {
            ++Layouts;
            TUserListView::doItemsLayout();
        }
        int Layouts = 0;
    };
    TCountingList list(FLanguage, FAvatars);
    list.resize(200, 400);
    list.show();
    ShowRows(list, FRoster, {User("Ann", "1"), User("Bob", "2")});
    // Lets a layout left pending by the roster run before the counter is set to zero. The second
    // wait does the same for a layout the changes might have scheduled, which would otherwise go
    // uncounted.
    QTest::qWait(0);
    list.Layouts = 0;
    list.ChangeUserStatus("2", usSleep);
    list.ChangeUserInfo("1", "dog", "Anna");
    QTest::qWait(0);
    EXPECT_EQ(list.Layouts, 0);
    EXPECT_EQ(list.Model().index(0).data().toString(), "Anna");
}

TEST_F(UserListTest, DoubleClickOffersTheSelectedNick)
{
    QSignalSpy chosen(&FList, &TUserListView::NickChosen);
    // With no rows there is no nick to offer, so a double click on the empty viewport sends
    // nothing.
    QTest::mouseDClick(FList.viewport(), Qt::LeftButton, {}, {100, 100});
    EXPECT_TRUE(chosen.isEmpty());

    Show({User("Ann", "1"), User("Bob", "2")});
    const QPoint onBob = FList.visualRect(FList.Model().index(1)).center();
    // The single click selects Bob first, as it would with a real mouse, and the pair must still
    // give one signal.
    QTest::mouseClick(FList.viewport(), Qt::LeftButton, {}, onBob);
    QTest::mouseDClick(FList.viewport(), Qt::LeftButton, {}, onBob);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), "Bob");

    EXPECT_EQ(TUserListView::AddressedText("Ann", "hello"), "Ann: hello");
    EXPECT_EQ(TUserListView::AddressedText("Ann", ""), "Ann: ");
}

TEST_F(UserListTest, StepsUpAndDownWithinTheList)
{
    FList.SelectPrevious();
    FList.SelectNext();
    EXPECT_EQ(FList.SelectedIndex(), -1);

    Show({User("Ann", "1"), User("Bob", "2"), User("Cid", "3")});
    // With nothing selected, stepping down goes to the first row. From there three steps down end
    // at 2, the last row, and a step up from 0 stays at 0.
    FList.SelectIndex(-1);
    FList.SelectNext();
    EXPECT_EQ(FList.SelectedIndex(), 0);
    FList.SelectPrevious();
    EXPECT_EQ(FList.SelectedIndex(), 0);
    FList.SelectNext();
    FList.SelectNext();
    FList.SelectNext();
    EXPECT_EQ(FList.SelectedIndex(), 2);
    FList.SelectPrevious();
    EXPECT_EQ(FList.SelectedIndex(), 1);
}

TEST_F(UserListTest, ClearEmptiesTheList)
{
    Show({User("Ann", "1")});
    FList.Clear();
    EXPECT_EQ(FList.Model().rowCount(), 0);
    EXPECT_EQ(FList.SelectedUser(), nullptr);
}

} // namespace
