// The clan relation state of the game state: its checks with their text ids, the display state
// derived from the relation state, the paged relation list and what its lifecycle keeps, on a
// game state of its own.
#include "Client/Actor/ActorClasses.h"
#include "Client/Base/ClanRelationRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/ClanRelationState.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwn = 0x01000100;

// Stands at the request router's address and copies the ids of each page request.
class CRouterCapture : public CTaskNode {
public:
    CRouterCapture() : CTaskNode(kTaskRequestRouter.nClassCode, kTaskRequestRouter.nId) {}
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        // A message without a request block is still recorded, with an empty id list, so the size
        // of requests counts every message that arrives here and an unexpected one shows up in the
        // count.
        std::vector<int32_t> ids;
        if (const CRequestBlock* block = RequestBlockOf(msg)) {
            // Word 1 of the block holds the address of the id array and word 2 its length. The ids
            // are copied during the call, so the tests don't depend on the sender's array
            // afterwards.
            const int32_t* p = block->Address<int32_t>(1);
            ids.assign(p, p + block->Word(2));
        }
        requests.push_back({msg.nSubId, ids});
        return 1;
    }
    std::vector<std::pair<int32_t, std::vector<int32_t>>> requests;
};

class ClanRelationStateTest : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        task = std::make_unique<CGameStateTask>();
        // The world that was in force is kept so that TearDown can put it back.
        m_pPrevious = SetActorWorld(task.get());
        task->SetOwnPlayerId(kOwn);
        task->FindOrCreateActor(kOwn);
        Attach(g_RootTask, router);
    }
    void TearDown() override
    {
        // The previous world goes back before the task is destroyed; the other way round the
        // global would point at a dead task for a moment.
        SetActorWorld(m_pPrevious);
        task.reset();
        CTaskTreeTest::TearDown();
    }
    CClanManager& Clan() { return task->GetClanManager(); }
    CClanRelationState& State() { return task->GetFeatureStates().m_ClanRelation; }
    // Makes the own player a member of clan 7 with the given rank. The router's record is emptied
    // last, so a test counts only the requests that follow its own steps.
    void Lead(uint8_t rank = 1)
    {
        Clan().ApplyOwnPlayerInfo(7, "Harbourwatch", 12, 2, rank);
        router.requests.clear();
    }

    std::unique_ptr<CGameStateTask> task;
    CRouterCapture router;

private:
    IActorWorld* m_pPrevious = nullptr;
};

TEST_F(ClanRelationStateTest, TheOwnClanIsRefusedEvenWithoutARelation)
{
    // The own clan has id 7, so target 7 is refused while the state is still 0. Target 33 passes
    // in state 0 and is refused once the state is 1.
    Lead();
    EXPECT_EQ(0, State().GetState());
    EXPECT_EQ(CClanRelationState::kOwnClan, State().CheckTarget(Clan(), 7));
    EXPECT_EQ(1, State().CheckTarget(Clan(), 33));
    State().SetState(1);
    EXPECT_EQ(CClanRelationState::kRelationExists, State().CheckTarget(Clan(), 33));
}

TEST_F(ClanRelationStateTest, ChecksNameTheStateTheyNeed)
{
    Lead();
    struct S_CASE
    {
        uint8_t state;
        int action9, action10, action8;
    };
    // Actions 9 and 10 both need state 1 but answer with different codes, and action 8 needs state
    // 2. State 0 therefore refuses all three, while states 1 and 2 each refuse what the other
    // allows.
    const S_CASE cases[] = {
        {0, CClanRelationState::kNotInState1, CClanRelationState::kNotInState1B, CClanRelationState::kNotInState2},
        {1, 1, 1, CClanRelationState::kNotInState2},
        {2, CClanRelationState::kNotInState1, CClanRelationState::kNotInState1B, 1},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.state);
        State().SetState(c.state);
        EXPECT_EQ(c.action9, State().CheckAction9InState1(Clan()));
        EXPECT_EQ(c.action10, State().CheckAction10InState1(Clan()));
        EXPECT_EQ(c.action8, State().CheckAction8InState2(Clan()));
    }
    // Without a clan the clan manager's refusal answers.
    Clan().LeaveClan();
    EXPECT_EQ(CClanManager::kNoClan, State().CheckTarget(Clan(), 33));
    EXPECT_EQ(CClanManager::kNoClan, State().CheckAction15(Clan()));
}

TEST_F(ClanRelationStateTest, TheDisplayStateFollowsStatesZeroToTwoAndStaysForThree)
{
    // State 1 shows as 2, state 2 as 1 and state 0 as 0. State 3 is entered once after 2 and once
    // after 0 and must keep 1 and then 0; a fixed display value for it would fail one of the two
    // steps.
    const std::pair<uint8_t, int32_t> steps[] = {{1, 2}, {2, 1}, {3, 1}, {0, 0}, {3, 0}, {1, 2}};
    for (const auto& step : steps) {
        State().SetState(step.first);
        EXPECT_EQ(step.second, State().GetDisplayState()) << int(step.first);
    }
}

TEST_F(ClanRelationStateTest, TwentyFiveIdsAskForPagesOfTenTenAndFive)
{
    State().SetListRequestPending(1);
    std::vector<int32_t> ids;
    for (int i = 0; i < 25; ++i)
        ids.push_back(100 + i);
    // The ids run from 100 to 124, so the third page starts at 100 + 20 = 120 and holds the last
    // five. Replies without entries are enough to move the paging on, and the four calls here send
    // three requests in all.
    State().ApplyListIds(ids.data(), 25);
    for (int page = 0; page < 3; ++page)
        State().ApplyListEntries(nullptr, 0);
    ASSERT_EQ(3u, router.requests.size());
    const size_t sizes[] = {10, 10, 5};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kRelationRequestPage, router.requests[i].first);
        EXPECT_EQ(sizes[i], router.requests[i].second.size());
    }
    EXPECT_EQ(120, router.requests[2].second[0]);
    EXPECT_EQ(1, State().IsListComplete());
    EXPECT_EQ(0, State().IsListRequestPending());
}

TEST_F(ClanRelationStateTest, SummaryTextsAreCutToTheirUnitsAndTerminated)
{
    const std::string name = "A clan name far too long";
    const std::string text(40, 't');
    S_CLAN_RELATION_SUMMARY s;
    s.nId = 5;
    s.pClanName = name.c_str();
    s.nClanNameLength = static_cast<int32_t>(name.size());
    s.pText = text.c_str();
    s.nTextLength = static_cast<int32_t>(text.size());
    // The name has 24 characters and is cut to 11 units, the text has 40 and is cut to 21. The
    // look-up by name works on the cut form, so a caller must search for what is stored, not for
    // what was sent.
    State().ApplyListEntries(&s, 1);
    ASSERT_EQ(1, State().GetEntryCount());
    EXPECT_STREQ(L"A clan name", State().GetEntry(0)->szClanName);
    EXPECT_EQ(std::wstring(21, L't'), State().GetEntry(0)->szText);
    EXPECT_EQ(5, State().FindListIdByName(L"A clan name"));
}

TEST_F(ClanRelationStateTest, ResetKeepsThePreviousClanNameAndTheEndCodeDestroyEmptiesTheName)
{
    const char oak[] = "Oak";
    State().ApplyRelationReply(2, oak, 3, 33, 3, 9, 4, 6);
    State().ApplyNotice21(oak, 3, 5425);
    State().ApplyNotice8(1);
    // Reset returns the state, its flag and the previous state to 0 but leaves the previous clan
    // name and the end code 5425 readable. Destroy is what empties the name.
    State().Reset();
    EXPECT_EQ(0, State().GetState());
    EXPECT_EQ(0, State().GetStateFlag());
    EXPECT_EQ(0, State().GetPreviousState());
    EXPECT_STREQ(L"Oak", State().GetPreviousClanName());
    EXPECT_EQ(5425, State().GetEndCode());
    State().Destroy();
    EXPECT_STREQ(L"", State().GetPreviousClanName());
}

TEST_F(ClanRelationStateTest, TheClanEndNoticeClearsTheRelation)
{
    Lead();
    State().ApplyRelationReply(1, "Oak", 3, 33, 3, 9, 4, 6);
    // The notice goes to the clan manager alone; the relation state is not called directly between
    // the reply and the checks, so the manager has to pass the clearing on.
    Clan().OnClanStateNotice(1);
    EXPECT_EQ(0, State().GetState());
    EXPECT_EQ(0, State().GetTargetValue());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
