// The own player's friend list: its checks and their codes, the list primitives, the paging passes
// over the id list, the refresh timer and the bounds of names and group indexes.
#include "Client/GameState/FeatureStates.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Tests the friend list inside a fresh set of feature states. Entries come in one by one or as an
// id list and are then filled by detail records and changed by notices. Pages() plays the part of
// the request router: it starts a pass, asks the matching check before each page and finishes the
// pass when no ids are left, which is also what sets the refresh timer. Checks answer 1 when the
// action is allowed and a refusal code otherwise.
class FriendList : public ::testing::Test {
protected:
    CFriendList& List() { return m_pStates->m_FriendList; }

    S_FRIEND_ENTRY Entry(int32_t id, int group = 0, const wchar_t* name = L"Friend")
    {
        S_FRIEND_ENTRY e;
        e.nId = id;
        e.nGroup = group;
        e.SetName(name);
        return e;
    }

    // Gives the list consecutive ids through ApplyIdList, which puts them into group 0 without
    // names or details.
    void Fill(int count, int firstId = 1)
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(firstId + i);
        List().ApplyIdList(ids.data(), static_cast<int>(ids.size()));
    }

    // Runs a pass as the router does: pages of n ids until none are left.
    std::vector<int> Pages(int n, bool details)
    {
        std::vector<int> sizes;
        List().StartPaging();
        // The limit of 20 steps ends the loop even if a pass never runs out of ids. The page size
        // n must not exceed the 20 places of the buffer below.
        for (int step = 0; step < 20; ++step) {
            const int check = details ? List().CheckDetailPage() : List().CheckStatusPage();
            if (check != 1)
                break;
            int32_t ids[20] = {};
            const int taken = List().TakePageIds(ids, n);
            // The pass is finished only after a page comes back empty, so 25 friends in pages of
            // ten take four rounds: 10, 10, 5 and 0. The empty round isn't recorded in the sizes.
            if (taken == 0) {
                List().FinishPaging();
                break;
            }
            sizes.push_back(taken);
        }
        return sizes;
    }

    std::unique_ptr<CFeatureStates> m_pStates = std::make_unique<CFeatureStates>();
};

TEST_F(FriendList, AddFriendAnswersTheCodesOfItsRefusals)
{
    EXPECT_EQ(1, List().AddFriend(Entry(7, 2)));
    EXPECT_EQ(1, List().GetTotal());
    // The second call names group 1, but a refused add doesn't move the friend, who stays in group
    // 2.
    EXPECT_EQ(CFriendList::kAlreadyFriend, List().AddFriend(Entry(7, 1)));
    ASSERT_NE(nullptr, List().FindFriend(7));
    EXPECT_EQ(2, List().FindFriend(7)->nGroup);
    EXPECT_EQ(nullptr, List().FindFriend(0));

    // ApplyIdList adds to what is there: friend 7 and these 99 make exactly the hundred that fill
    // the list.
    Fill(99, 100);
    EXPECT_EQ(100, List().GetTotal());
    EXPECT_EQ(CFriendList::kListFull, List().AddFriend(Entry(500)));
    EXPECT_EQ(CFriendList::kListFull, List().CheckAddById());
}

TEST_F(FriendList, SecondAddWhileOneIsUnderWayIsRefused)
{
    EXPECT_EQ(1, List().CheckAddById());
    EXPECT_EQ(1, List().ApplyAddByIdReply(40, L"Asked"));
    EXPECT_EQ(CFriendList::kAddUnderWay, List().CheckAddById());
    EXPECT_EQ(1, List().CheckCancelAdd());
    EXPECT_EQ(1, List().ApplyCancelAddReply());
    // The check alone starts nothing. An add is under way only after its reply was applied, so the
    // cancel check that follows is refused.
    EXPECT_EQ(1, List().CheckAddById());
    EXPECT_EQ(CFriendList::kRefused, List().CheckCancelAdd());
    EXPECT_EQ(CFriendList::kNotFound, List().ApplyAddByIdReply(41, nullptr));
}

TEST_F(FriendList, IdListKeepsOnlyTheFirstHundredNonZeroIds)
{
    std::vector<int32_t> ids;
    // The fourth id is 0 and is not stored, but it still uses up one of the hundred places that
    // are read. That leaves 99 friends; 1099 is the last id read and 1100 is already beyond the
    // limit.
    for (int i = 0; i < 120; ++i)
        ids.push_back(i == 3 ? 0 : 1000 + i);
    EXPECT_EQ(99, List().ApplyIdList(ids.data(), static_cast<int>(ids.size())));
    EXPECT_EQ(99, List().GetTotal());
    EXPECT_EQ(99, List().GetGroup(0).nCount);
    EXPECT_NE(nullptr, List().FindFriend(1099));
    EXPECT_EQ(nullptr, List().FindFriend(1100));
}

TEST_F(FriendList, MovesKeepToTheFiveGroups)
{
    Fill(3);
    const struct {
        int32_t id;
        int group;
        int code;
        int groupAfter;
    } cases[] = {
        {2, 0, 1, 0},                        // its own group: nothing changes
        {2, 3, 1, 3},
        {2, 5, CFriendList::kRefused, 3},    // there is no sixth group
        {2, -1, CFriendList::kRefused, 3},
        {9, 1, CFriendList::kNotFound, -1},
        {0, 1, CFriendList::kNotFound, -1},
    };
    // The cases build on each other: the second one moves friend 2 to group 3, and the refused
    // moves after it must leave the friend there. A groupAfter of -1 means that there is no entry
    // to look at.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        EXPECT_EQ(c.code, List().MoveFriend(c.id, c.group));
        if (c.groupAfter >= 0) {
            EXPECT_EQ(c.groupAfter, List().FindFriend(c.id)->nGroup);
        }
    }
    EXPECT_EQ(2, List().GetGroup(0).nCount);
    EXPECT_EQ(1, List().GetGroup(3).nCount);
    EXPECT_EQ(3, List().GetTotal());
}

TEST_F(FriendList, DetailRecordsSkipUnlistedIdsAndGroupsBeyondFour)
{
    Fill(2);
    List().ApplyDetailRecord(1, 1, 2, 77, 30, 4, "Alma", 4);
    List().ApplyDetailRecord(2, 1, 9, 77, 30, 4, "Bert", 4);   // no group 9: the record is skipped
    List().ApplyDetailRecord(5, 1, 1, 77, 30, 4, "Cara", 4);   // not listed
    const S_FRIEND_ENTRY* alma = List().FindFriend(1);
    ASSERT_NE(nullptr, alma);
    EXPECT_STREQ(L"Alma", alma->szName);
    EXPECT_EQ(4, alma->nFirstLength);
    EXPECT_EQ(2, alma->nGroup);
    // The three numbers of the record are not stored in the order of the members: 77 goes to A, 30
    // to C and 4 to B.
    EXPECT_EQ(77, alma->nValueA);
    EXPECT_EQ(4, alma->nValueB);
    EXPECT_EQ(30, alma->nValueC);
    const S_FRIEND_ENTRY* bert = List().FindFriend(2);
    EXPECT_STREQ(L"", bert->szName);
    EXPECT_EQ(0, bert->nGroup);
    EXPECT_EQ(nullptr, List().FindFriend(5));
    // Offline: the values are 0 whatever the record says.
    List().ApplyDetailRecord(1, 0, 2, 77, 30, 4, "Alma", 4);
    // The pointer fetched before the second record still shows the change, because a record
    // updates the listed entry in place.
    EXPECT_EQ(0, alma->nValueA);
    EXPECT_EQ(0, alma->nOnline);
}

TEST_F(FriendList, NamesAreCutToTwentyOneUnitsAndGroupNamesToEight)
{
    Fill(1);
    const std::string longName(33, 'x');
    List().ApplyDetailRecord(1, 1, 0, 0, 0, 0, longName.c_str(), 40);   // the length vouched for is cut too
    EXPECT_EQ(std::wstring(21, L'x'), List().FindFriend(1)->szName);
    EXPECT_EQ(21, List().FindFriend(1)->nFirstLength);
    // The name has 11 characters, and only the first eight are kept.
    List().SetGroupNameFromUtf8("Old friends", 11, 2);
    EXPECT_STREQ(L"Old frie", List().GetGroup(2).szName);
    List().SetGroupNameFromUtf8("X", 1, 5);   // no sixth group
    EXPECT_EQ(1, List().OnIncomingWithName(3, longName.c_str(), 33));
    EXPECT_EQ(std::wstring(21, L'x'), List().GetIncoming().szName);
}

TEST_F(FriendList, TwentyFiveFriendsArePagedByTenThenByTwenty)
{
    Fill(25);
    EXPECT_EQ(1, List().CheckIdListRequest());
    EXPECT_EQ((std::vector<int>{10, 10, 5}), Pages(10, true));
    EXPECT_TRUE(List().IsLoaded());
    EXPECT_EQ(-1, List().GetPagingIndex());
    EXPECT_EQ(0u, List().GetFlags());
    EXPECT_FLOAT_EQ(120.0f, List().GetRefreshTimer());
    // Once the list is loaded, neither the ids nor the group names may be asked for again.
    EXPECT_EQ(CFriendList::kRefused, List().CheckIdListRequest());
    EXPECT_EQ(CFriendList::kRefused, List().CheckGroupNames());
    // A status refresh only once the timer has run out.
    EXPECT_EQ(CFriendList::kRefused, List().CheckStatusRefresh());
    // 120 less 119 leaves one second, so the refresh is still refused. Another two seconds bring
    // the timer to -1 and the refresh is allowed.
    List().CountDown(119.0f);
    EXPECT_EQ(CFriendList::kRefused, List().CheckStatusRefresh());
    List().CountDown(2.0f);
    EXPECT_EQ(1, List().CheckStatusRefresh());
    EXPECT_EQ((std::vector<int>{20, 5}), Pages(20, false));
}

TEST_F(FriendList, RefreshTimerKeepsFallingBelowZero)
{
    Fill(1);
    Pages(10, true);
    List().CountDown(100.0f);
    List().CountDown(100.0f);
    // 120 less twice 100 is -80; the timer isn't stopped at 0. Finishing the next pass sets it to
    // 120 again instead of adding 120 to what is left.
    EXPECT_FLOAT_EQ(-80.0f, List().GetRefreshTimer());
    Pages(20, false);
    EXPECT_FLOAT_EQ(120.0f, List().GetRefreshTimer());
}

TEST_F(FriendList, NoticesChangeTheListAndTheLastChangedEntry)
{
    Fill(3);
    List().ApplyDetailRecord(2, 0, 1, 0, 0, 0, "Dora", 4);
    EXPECT_EQ(1, List().OnFriendDizizo(2, 900, 12));
    EXPECT_EQ(1, List().FindFriend(2)->nOnline);
    EXPECT_EQ(1, List().FindFriend(2)->nValueB);
    EXPECT_EQ(900, List().FindFriend(2)->nValueA);
    EXPECT_EQ(12, List().FindFriend(2)->nValueC);
    // The notice carries no name, so the name shown here is the one from the detail record.
    EXPECT_STREQ(L"Dora", List().GetLastChanged().szName);
    EXPECT_EQ(1, List().OnFriendOffline(2));
    EXPECT_EQ(0, List().FindFriend(2)->nValueA);
    EXPECT_EQ(CFriendList::kNotFound, List().OnFriendOffline(8));
    EXPECT_EQ(1, List().OnFriendRemoved(2));
    EXPECT_EQ(2, List().GetTotal());
    // The last changed entry remains readable with its id and name after the friend has left the
    // list, so a message about the removal can still name the friend.
    EXPECT_EQ(2, List().GetLastChanged().nId);
    EXPECT_STREQ(L"Dora", List().GetLastChanged().szName);
    EXPECT_EQ(CFriendList::kNotFound, List().OnFriendRemoved(2));
}

TEST_F(FriendList, RenamesQueueAtMostFiveAndApplyOnTheReply)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(List().QueueRename(i, L"Name"));
    // The queue is full at five, and a sixth rename is refused even though group 0 already has one
    // waiting. A single reply then applies the whole queue and empties it.
    EXPECT_FALSE(List().QueueRename(0, L"Sixth"));
    EXPECT_EQ(5, List().GetRenameCount());
    EXPECT_EQ(1, List().ApplyRenameReply());
    EXPECT_EQ(0, List().GetRenameCount());
    EXPECT_STREQ(L"Name", List().GetGroup(4).szName);
}

TEST_F(FriendList, ClearEmptiesGroupsNamesAndState)
{
    Fill(4);
    List().SetGroupNameFromUtf8("Guild", 5, 1);
    // A finished pass marks the list as loaded, so clearing it has something to take back. The
    // paging index is -1 after a finished pass too, so that check alone would not show that
    // anything was cleared.
    Pages(10, true);
    m_pStates->ClearAll();
    EXPECT_EQ(0, List().GetTotal());
    EXPECT_EQ(0, List().GetGroup(0).nCount);
    EXPECT_STREQ(L"", List().GetGroup(1).szName);
    EXPECT_FALSE(List().IsLoaded());
    EXPECT_EQ(-1, List().GetPagingIndex());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
