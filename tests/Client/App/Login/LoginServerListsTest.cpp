// The login server's lists as the application keeps them: the request list and the login reply
// level, the multi-part buffer, the receive buffer, the server list and its file merge, the
// request text the login server may set, the page splitter and the sealed account.
#include "Client/App/AccountCredentials.h"
#include "Client/App/CaretLines.h"
#include "Client/App/LoginServerLists.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kKey = 1010000;

// Builds one login server answer under kKey: value2 is the item's id, value4 the announced number
// of units and value5 the number received so far. text1 can become the request text, and text2
// comes back as the secure endpoint.
std::unique_ptr<CVersionNotifyObj> Result(int32_t id, int32_t total, int32_t received, const std::string& data = "",
                                          const char* text1 = "", const char* text2 = "")
{
    auto p = std::make_unique<CVersionNotifyObj>();
    CVersionNotifyObj& r = *p;
    r.value1 = kKey;
    r.value2 = id;
    r.value4 = total;
    r.value5 = received;
    r.data.SetSize(static_cast<INT_PTR>(data.size()));
    for (size_t i = 0; i < data.size(); ++i)
        r.data[static_cast<INT_PTR>(i)] = static_cast<BYTE>(data[i]);
    r.text1 = text1;
    r.text2 = text2;
    return p;
}

// The list under test and a login level that starts at 1 and carries over from one Take to the
// next, so a test sees the level that a sequence of answers leads to. Tests that need a clean
// start for each case build their own list instead.
class LoginServerLists : public ::testing::Test
{
protected:
    // Registers the ids under kKey, the key Result also writes, so that answers find their items.
    // A failed ASSERT here leaves only Build, not the calling test.
    void Build(std::initializer_list<int32_t> ids)
    {
        std::vector<S_LOGIN_PAIR> pairs;
        for (int32_t id : ids)
            pairs.push_back(S_LOGIN_PAIR{id, 0});
        ASSERT_EQ(lists.BuildRequestList(kKey, pairs.data(), static_cast<int>(pairs.size())), 1);
        ASSERT_EQ(lists.AllocReceiveBuffer(), 1);
    }
    bool Take(const std::unique_ptr<CVersionNotifyObj>& r, int status)
    {
        std::string secure;
        return lists.OnRequestResult(*r, status, level, secure);
    }

    CLoginServerLists lists;
    int level = 1;
};

} // namespace

// The level stays 1 while an item is open. Once item 1 holds state 2 and item 2 state 1, it
// becomes 2, the higher of the two.
TEST_F(LoginServerLists, LevelWaitsForOpenItemsThenFollowsTheWorstState)
{
    Build({1, 2});
    Take(Result(1, 2, 1), 1);   // first of two units: item 1 keeps waiting
    Take(Result(1, 2, 2), 1);   // multi-part complete: state 2
    EXPECT_EQ(lists.FindRequestItem(kKey, 1)->state, 2);
    EXPECT_EQ(lists.FindCompleteItem(), lists.FindRequestItem(kKey, 1));
    EXPECT_EQ(level, 1);   // item 2 is still open
    Take(Result(2, 1, 1), 0);
    EXPECT_EQ(lists.FindRequestItem(kKey, 2)->state, 1);
    EXPECT_EQ(level, 2);
}

// State and level are separate scales and do not rise together: -1 gives state 5 with level 6,
// while -99 gives state 7 with level 5. The unlisted status 17 leaves the item in state 0 but
// still raises the level to 7.
TEST_F(LoginServerLists, StatusesGiveTheirStatesAndLevels)
{
    struct Case { int status; int32_t received; int state; int level; };
    const Case cases[] = {
        {-100, 0, 3, 3}, {-98, 0, 4, 4}, {-1, 0, 5, 6}, {-2, 0, 6, 7}, {-99, 0, 7, 5}, {17, 0, 0, 7},
    };
    for (const Case& c : cases) {
        CLoginServerLists fresh;
        const S_LOGIN_PAIR pair{9, 0};
        fresh.BuildRequestList(kKey, &pair, 1);
        int l = 1;
        std::string secure;
        fresh.OnRequestResult(*Result(9, 1, c.received), c.status, l, secure);
        EXPECT_EQ(fresh.FindRequestItem(kKey, 9)->state, c.state) << c.status;
        EXPECT_EQ(l, c.level) << c.status;
    }
}

TEST_F(LoginServerLists, UnknownKeyAndIdRaiseTheLevelToSeven)
{
    Build({1});
    // The key is known but id 99 is not; the level goes to 7 even though item 1 is still open.
    Take(Result(99, 1, 1), 0);
    EXPECT_EQ(level, 7);
    CLoginServerLists empty;
    int l = 0;
    std::string secure;
    // No request list was built, so here the key itself is unknown.
    empty.OnRequestResult(*Result(1, 1, 1), 0, l, secure);
    EXPECT_EQ(l, 7);
}

TEST_F(LoginServerLists, ThreeUnitsGetThreeKilobytesAndOverflowIsRefused)
{
    Build({1});
    Take(Result(1, 3, 1, std::string(1024, 'x')), 1);
    // The pointer is read again after the later answers, so taking an answer must not move the
    // items.
    S_LOGIN_REQUEST_ITEM* item = lists.FindRequestItem(kKey, 1);
    EXPECT_EQ(item->size, 3072);
    EXPECT_EQ(item->fill, 1024);
    // A unit may be longer than 1024 bytes; only the whole buffer sets the limit, and 1024 + 2000
    // = 3024 still fits into 3 * 1024 = 3072.
    Take(Result(1, 3, 2, std::string(2000, 'y')), 1);
    EXPECT_EQ(item->fill, 3024);
    Take(Result(1, 3, 3, std::string(100, 'z')), 1);   // would end past 3072: not appended
    EXPECT_EQ(item->fill, 3024);
    // Completion follows the unit count, 3 of 3, not the number of bytes stored.
    EXPECT_EQ(item->state, 2);
}

// 0 and 256 lie just outside the range. The item goes to state 6 and gets no buffer, so the three
// data bytes are not stored.
TEST_F(LoginServerLists, AnnouncedUnitsOutsideOneTo255FailTheItem)
{
    for (int32_t total : {0, 256}) {
        CLoginServerLists fresh;
        const S_LOGIN_PAIR pair{1, 0};
        fresh.BuildRequestList(kKey, &pair, 1);
        int l = 0;
        std::string secure;
        fresh.OnRequestResult(*Result(1, total, 1, "abc"), 1, l, secure);
        EXPECT_EQ(fresh.FindRequestItem(kKey, 1)->state, 6) << total;
        EXPECT_EQ(fresh.FindRequestItem(kKey, 1)->buffer, nullptr) << total;
    }
}

TEST_F(LoginServerLists, ReceiveBufferKeepsItsTerminatorWhateverArrives)
{
    Build({1});
    const std::string big(8000, 'a');
    Take(Result(1, 1, 0, big), -100);
    EXPECT_EQ(lists.GetReceiveLength(), 8000);
    // The buffer takes 8192 bytes of text besides its terminator. After 8000 only 192 of the 500
    // fit, and the return value is the count actually stored.
    EXPECT_EQ(lists.AppendReceiveBuffer(reinterpret_cast<const uint8_t*>(big.data()), 500), 192);
    EXPECT_EQ(lists.GetReceiveLength(), 8192);
    EXPECT_EQ(std::string(lists.GetReceiveText()).size(), 8192u);
    EXPECT_EQ(lists.AppendReceiveBuffer(reinterpret_cast<const uint8_t*>("b"), 1), 0);
}

// The text is later a path on a known host, so it must begin with a single slash and hold no @,
// blank, tab or backslash; in a URL, a double slash or an @ can make another name the host. A
// refused text leaves the earlier one in place, and the endpoint in text2 is handed on either way.
TEST_F(LoginServerLists, FirstAnswerSetsRequestTextOnlyAsPathAndHandsOnTheEndpoint)
{
    struct Case { const char* text1; bool taken; };
    const Case cases[] = {
        {"/auth/login.cgi?a=1", true},
        {"http://other.example/", false},
        {"//other.example/x", false},
        {"/x@other.example", false},
        {"/a b", false},
        {"/a\tb", false},
        {"/a\\b", false},
        {"relative", false},
        {"", false},
    };
    for (const Case& c : cases) {
        CLoginServerLists fresh;
        const S_LOGIN_PAIR pair{1, 0};
        fresh.BuildRequestList(kKey, &pair, 1);
        fresh.SetRequestText("/default");
        int l = 0;
        std::string secure;
        EXPECT_TRUE(fresh.OnRequestResult(*Result(1, 1, 0, "", c.text1, "host:7000"), 0, l, secure)) << c.text1;
        EXPECT_EQ(fresh.GetRequestText(), c.taken ? std::string(c.text1) : std::string("/default")) << c.text1;
        EXPECT_EQ(secure, "host:7000");
    }
}

TEST_F(LoginServerLists, ServerCountZeroEmptiesTheListAndEntriesFindTheirSlot)
{
    lists.ResizeServerList(2);
    S_WORLD_ENTRY a;
    a.inUse = 1;
    a.id = 5;
    a.value5 = 1;
    lists.UpsertServerEntry(a);
    a.value5 = 2;
    lists.UpsertServerEntry(a);   // same number: overwritten
    // The copy keeps inUse at 1; only the id differs, which is what makes it take the second slot.
    S_WORLD_ENTRY b = a;
    b.id = 6;
    lists.UpsertServerEntry(b);
    S_WORLD_ENTRY c = a;
    c.id = 7;
    lists.UpsertServerEntry(c);   // no room left: dropped
    ASSERT_EQ(lists.GetServerList().size(), 2u);
    EXPECT_EQ(lists.GetServerList()[0].value5, 2);
    EXPECT_EQ(lists.GetServerList()[1].id, 6u);
    lists.ResizeServerList(0);
    EXPECT_TRUE(lists.GetServerList().empty());
}

TEST_F(LoginServerLists, FileMergeReplacesInModeTwoAndAppendsAfterTheHighestOrderInModeOne)
{
    const std::vector<S_SERVER_LIST_ENTRY> file = {{L"Dev", 70, 0}, {L"Test", 71, 0}};
    for (uint32_t mode : {1u, 2u}) {
        CLoginServerLists fresh;
        // Three slots for two entries: the merged list in mode 1 has 2 + 2 = 4 entries, so the
        // unused slot is not carried along.
        fresh.ResizeServerList(3);
        S_WORLD_ENTRY e;
        e.inUse = 1;
        e.id = 1;
        e.value8 = 4;
        fresh.UpsertServerEntry(e);
        e.id = 2;
        e.value8 = 9;
        fresh.UpsertServerEntry(e);
        fresh.MergeServerListFile(file, mode);
        const std::vector<S_WORLD_ENTRY>& list = fresh.GetServerList();
        const size_t kept = mode == 1 ? 2 : 0;
        ASSERT_EQ(list.size(), kept + 2) << mode;
        EXPECT_EQ(list[kept].id, 70u);
        // The highest value8 is 9, so the file's entries get 10 and 11. Mode 2 numbers them the
        // same way although it drops the entries that held 4 and 9.
        EXPECT_EQ(list[kept].value8, 10);
        EXPECT_EQ(list[kept + 1].value8, 11);
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(list[kept + 1].name)), L"Test");
        EXPECT_EQ(list[kept].inUse, 1);
    }
}

// Empty pieces are left out, and text after the last marker counts as a piece without a marker of
// its own. The result is 1 when there is at least one piece, otherwise 0.
TEST(CaretLines, SplitsAtTheMarkerAndSkipsTheLineEndAfterIt)
{
    struct Case { const char* text; std::vector<std::string> pieces; int result; };
    const Case cases[] = {
        {"a^pb^p", {"a", "b"}, 1},
        {"one^p\r\ntwo^p\nthree", {"one", "two", "three"}, 1},
        {"^p^p", {}, 0},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces;
        EXPECT_EQ(SplitCaretLines(c.text, pieces), c.result) << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

// The getters return the length without the terminator, and 0 when there is nothing to give or the
// buffer is too small. A refused read also empties the buffer, so the text of an earlier read does
// not linger there.
TEST(AccountCredentials, KeepsBothTextsSealedAndWipesThem)
{
    CAccountCredentials account;
    char out[40];
    EXPECT_EQ(account.GetAccountId(out, sizeof out), 0);
    account.SetAccount("player01", "secret-word");
    EXPECT_EQ(account.GetAccountId(out, sizeof out), 8);
    EXPECT_STREQ(out, "player01");
    EXPECT_EQ(account.GetPassword(out, sizeof out), 11);
    EXPECT_STREQ(out, "secret-word");
    EXPECT_EQ(account.GetPassword(out, 5), 0);   // does not fit: nothing
    EXPECT_STREQ(out, "");
    account.Clear();
    EXPECT_EQ(account.GetPassword(out, sizeof out), 0);
    EXPECT_FALSE(account.HasAccount());
}

}  // namespace CALYXO_TEST_FILE
