#include "TUsers.h"

#include <gtest/gtest.h>

namespace {

void Fill(TUsers& users)
{
    const char* rows[][2] = {{"Ann", "1"}, {"Bob", "id"}, {"Ann2", "ID"}, {"Dup", "1"}};
    for (const auto& row : rows) {
        TUser* user = users.Add();
        user->Nick = QString::fromUtf8(row[0]);
        user->Id = QString::fromUtf8(row[1]);
    }
}

TEST(TUsersTest, AddGivesEmptyEntriesInOrder)
{
    TUsers users;
    TUser* first = users.Add();
    EXPECT_TRUE(first->Nick.isEmpty());
    EXPECT_TRUE(first->Id.isEmpty());
    EXPECT_TRUE(first->Avatar.isEmpty());
    EXPECT_EQ(first->Status, usNormal);
    TUser* second = users.Add();
    ASSERT_EQ(users.Count(), 2);
    EXPECT_EQ(users[0], first);
    EXPECT_EQ(users[1], second);
}

TEST(TUsersTest, FindByIdIsExactAndTakesTheFirst)
{
    TUsers users;
    Fill(users);
    EXPECT_EQ(users.FindById("1"), users[0]);
    EXPECT_EQ(users.FindById("id"), users[1]);
    EXPECT_EQ(users.FindById("ID"), users[2]);
    EXPECT_EQ(users.FindById("Id"), nullptr);
    EXPECT_EQ(users.FindById(""), nullptr);
    EXPECT_EQ(users.FindById(" 1"), nullptr);
}

// The index is built as entries are looked up: entries added after a lookup are found too, the
// first of an Id still wins, and a rebuilt roster forgets the old Ids.
TEST(TUsersTest, FindByIdFollowsAddAndClear)
{
    TUsers users;
    Fill(users);
    ASSERT_EQ(users.FindById("1"), users[0]);
    for (const char* id : {"1", "new", "new"})
        users.Add()->Id = id;
    EXPECT_EQ(users.FindById("1"), users[0]);
    EXPECT_EQ(users.FindById("new"), users[4 + 1]);
    users.Clear();
    EXPECT_EQ(users.FindById("1"), nullptr);
    users.Add()->Id = "new";
    EXPECT_EQ(users.FindById("new"), users[0]);
    EXPECT_EQ(users.FindById("id"), nullptr);
}

// Looked up while the roster grows, so the index is rebuilt at many sizes: each Id gives its first
// entry, whatever came later.
TEST(TUsersTest, FindByIdKeepsTheFirstEntryAsTheIndexGrows)
{
    TUsers users;
    constexpr int kIds = 3000;
    for (int i = 0; i < 2 * kIds; ++i) {
        users.Add()->Id = QString::number(i % kIds);
        if (i % 97 == 0) {
            SCOPED_TRACE(i);
            ASSERT_EQ(users.FindById(QString::number(i % kIds)), users[i % kIds]);
        }
    }
    for (int id = 0; id < kIds; ++id)
        ASSERT_EQ(users.FindById(QString::number(id)), users[id]) << id;
    EXPECT_EQ(users.FindById(QString::number(kIds)), nullptr);
}

TEST(TUsersTest, GetNamesFollowsTheRoster)
{
    TUsers users;
    Fill(users);
    const QList<TUsers::TName>& names = users.GetNames();
    ASSERT_EQ(names.size(), 4);
    for (int i = 0; i < users.Count(); ++i) {
        EXPECT_EQ(names[i].Nick, users[i]->Nick);
        EXPECT_EQ(names[i].User, users[i]);
    }
    // Clear leaves the nicks for a view still drawing them, but no pointer to a freed entry.
    users.Clear();
    EXPECT_EQ(users.Count(), 0);
    ASSERT_EQ(users.Names.size(), 4);
    EXPECT_EQ(users.Names[0].Nick, "Ann");
    for (const TUsers::TName& name : users.Names)
        EXPECT_EQ(name.User, nullptr);
    EXPECT_TRUE(users.GetNames().isEmpty());
}
} // namespace
