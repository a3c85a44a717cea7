// Escape with a match on: the game's links ask the match controller to leave once and count the
// step as taken while the leave is pending; without a match the step is not taken.
#include "MatchTestSupport.h"

#include "Client/UI/UIMode.h"
#include "Client/UI/Windows/GameWindowLinks.h"

namespace CALYXO_TEST_FILE {

namespace {

class MatchEscapeTest : public MatchControllerTest {
protected:
    void SetUp() override
    {
        MatchControllerTest::SetUp();
        CUIMode::Get().Reset();
        m_pPreviousLinks = SetUIManagerLinks(&links);
    }
    void TearDown() override
    {
        SetUIManagerLinks(m_pPreviousLinks);
        CUIMode::Get().Reset();
        MatchControllerTest::TearDown();
    }
    int LeaveRequests() const { return router.Count(M::REQUEST_LEAVE); }

    CGameWindowLinks links;
    CTaskProbe router{kTaskRequestRouter};

private:
    IUIManagerLinks* m_pPreviousLinks = nullptr;
};

TEST_F(MatchEscapeTest, EscapeInAMatchSendsTheLeaveRequestOnceAndCountsTheStep)
{
    source.mode = 2;
    EXPECT_TRUE(CUIMode::Get().HandleEscape(false));
    EXPECT_TRUE(CUIMode::Get().HandleEscape(false));
    EXPECT_EQ(1, LeaveRequests());
    EXPECT_TRUE(controller->IsLeavePending());
    // The reply ends the pending leave; a failure shows the code's text.
    Command(M::REPLY_LEAVE, 0, 1);
    EXPECT_FALSE(controller->IsLeavePending());
    EXPECT_TRUE(CUIMode::Get().HandleEscape(false));
    EXPECT_EQ(2, LeaveRequests());
}

TEST_F(MatchEscapeTest, TheStatusBitAloneMakesTheStepAndTheLeaveNeedsARunningMatch)
{
    const struct { int32_t mode; uint32_t status; int32_t state; bool taken; int requests; } cases[] = {
        {2, 0, 2, true, 1}, {1, M::kStatusMatchLeave, 2, true, 1}, {1, M::kStatusMatchLeave, 0, true, 0},
        {1, 0, 2, false, 0}, {3, 0, 2, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.state);
        router.received.clear();
        controller->ClearPending();
        source.mode = c.mode;
        source.status = c.status;
        source.state = c.state;
        EXPECT_EQ(c.taken, CUIMode::Get().HandleEscape(false));
        EXPECT_EQ(c.requests, LeaveRequests());
    }
}

TEST_F(MatchEscapeTest, TheOwnPlayerLosingTheStatusBitEndsAPendingLeave)
{
    source.mode = 2;
    source.status = M::kStatusMatchLeave;
    CUIMode::Get().HandleEscape(false);
    ASSERT_TRUE(controller->IsLeavePending());
    Command(M::CMD_OWN_STATE);
    EXPECT_TRUE(controller->IsLeavePending());
    source.status = 0;
    Command(M::CMD_OWN_STATE);
    EXPECT_FALSE(controller->IsLeavePending());
}

TEST_F(MatchEscapeTest, LeavingThePlacementModeCancelsTheGroupAction)
{
    source.leader = source.ownId;
    source.groupStatus = 3;
    source.targetKind13 = true;
    CUIElement::S_BINDING_ENTRY entry{};
    entry.nBindingId = M::Binding(0x06);
    controller->OnBoundControl(entry);
    EXPECT_EQ(UI_MODE_GROUP_PLACEMENT, CUIMode::Get().GetMode());
    EXPECT_TRUE(controller->IsGroupActionPending());
    EXPECT_TRUE(router.received.empty());
    EXPECT_TRUE(CUIMode::Get().HandleEscape(false));
    EXPECT_EQ(UI_MODE_NONE, CUIMode::Get().GetMode());
    EXPECT_FALSE(controller->IsGroupActionPending());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
