// The ignore controller's source over the game state's ignore list: entries in list order with
// their names and kinds, the look-up by id (never id 0), the entry of the latest reply, and a
// name of the longest length cut to what the view holds.
#include "Client/App/Sources/GameIgnoreSource.h"
#include "Client/GameState/GameStateTask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// The ignore list belongs to the global game state, so it outlives a test and is emptied both
// before and after each one. Installing the source is left to the test bodies, because one of them
// needs it absent; TearDown removes it in either case.
class GameIgnoreSource : public ::testing::Test {
protected:
    void SetUp() override { List().Clear(); }
    void TearDown() override
    {
        List().Clear();
        RemoveGameIgnoreSource();
    }
    static CIgnoreList& List() { return g_GameStateTask.GetFeatureStates().m_IgnoreList; }
    // Passes the name's length without its terminator, counted in bytes of the narrow string.
    static void Listed(int32_t id, const char* name, uint8_t kind)
    {
        List().AppendListed(id, name, static_cast<int>(std::strlen(name)), kind);
    }
};

TEST_F(GameIgnoreSource, AnswersWithTheListedEntriesAndTheLatestReply)
{
    InstallGameIgnoreSource();
    IIgnoreControllerSource& source = GetIgnoreControllerSource();
    List().BeginList();
    Listed(0x010000A0, "Tamsin", 0);
    Listed(0x010000A1, "Ulrike", 1);
    ASSERT_EQ(2, source.GetCount());
    S_IGNORE_VIEW view;
    ASSERT_TRUE(source.GetEntry(1, view));
    EXPECT_STREQ(L"Ulrike", view.szName);
    EXPECT_EQ(0x010000A1, view.nId);
    EXPECT_EQ(1, view.nKind);
    // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(source.GetEntry(2, view));
    EXPECT_FALSE(source.GetEntry(-1, view));
    EXPECT_TRUE(source.FindEntry(0x010000A0, view));
    EXPECT_STREQ(L"Tamsin", view.szName);
    EXPECT_FALSE(source.FindEntry(0, view));
    EXPECT_FALSE(source.FindEntry(0x010000A2, view));

    // Changes Tamsin's kind from 0 to 1. Ulrike already has kind 1, so only the name shows which
    // entry the notice returns.
    EXPECT_EQ(1, List().ApplyFlag(0x010000A0, 1));
    const S_IGNORE_VIEW notice = source.GetNoticeEntry();
    EXPECT_STREQ(L"Tamsin", notice.szName);
    EXPECT_EQ(1, notice.nKind);
}

TEST_F(GameIgnoreSource, ALongNameIsCutAndTerminatedInTheView)
{
    InstallGameIgnoreSource();
    const std::string longName(40, 'n');
    List().BeginList();
    Listed(7, longName.c_str(), 0);
    S_IGNORE_VIEW view;
    ASSERT_TRUE(GetIgnoreControllerSource().GetEntry(0, view));
    const size_t length = std::wcslen(view.szName);
    EXPECT_GT(length, 0u);
    // Strictly less, since one of the kNameUnits units must hold the terminator.
    EXPECT_LT(length, static_cast<size_t>(S_IGNORE_VIEW::kNameUnits));
}

TEST_F(GameIgnoreSource, WithoutItTheDefaultKnowsNothing)
{
    RemoveGameIgnoreSource();
    // The list is filled on purpose: a count of 0 then shows that the default source doesn't read
    // it.
    List().BeginList();
    Listed(7, "Vesna", 0);
    S_IGNORE_VIEW view;
    EXPECT_EQ(0, GetIgnoreControllerSource().GetCount());
    EXPECT_FALSE(GetIgnoreControllerSource().FindEntry(7, view));
    EXPECT_FALSE(GetIgnoreControllerSource().GetOwnName(view.szName, S_IGNORE_VIEW::kNameUnits));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
