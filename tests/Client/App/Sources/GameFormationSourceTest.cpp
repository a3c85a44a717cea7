// The formation source over the game state, behind the real formation controller: the match word
// the formation panel's buttons depend on is the category-30 state's match state, a member cell
// clicked while a skill waits for its target gets that skill, and the panel check boxes follow the visibility of their HUD panels.
#include "Client/Actor/ActorWorld.h"
#include "Client/App/Sources/GameFormationSource.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/PartyManager.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Formation/FormationController.h"
#include "WaitingPick.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwnId = 0x01000001u;
constexpr int32_t kMemberId = 0x01000002;
constexpr uint32_t kHere = 0x00300001u;

class GameFormationSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUIMode::Get().Reset();
        m_pPreviousWorld = SetActorWorld(&g_GameStateTask);
        g_GameStateTask.ClearGameState();
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        g_GameStateTask.m_nOwnLocation = kHere;
        g_GameStateTask.FindOrCreateActor(kOwnId);
        InstallGameFormationSource();
    }
    void TearDown() override
    {
        RemoveGameFormationSource();
        g_GameStateTask.GetFeatureStates().m_Category30.m_nPhase = 0;
        g_GameStateTask.ClearGameState();
        g_GameStateTask.RemoveActor(static_cast<uint32_t>(kMemberId));
        g_GameStateTask.RemoveActor(kOwnId);
        g_GameStateTask.m_nOwnLocation = 0;
        g_GameStateTask.SetOwnPlayerId(0);
        SetActorWorld(m_pPreviousWorld);
        CUIMode::Get().Reset();
    }
    // A raid of the own character (row 0, column 0) and one member beside it, both here.
    void Raid()
    {
        std::vector<S_RAID_MEMBER_INFO> entries(2);
        entries[0].nPosition = 0;
        entries[0].nId = static_cast<int32_t>(kOwnId);
        entries[1].nPosition = 1;
        entries[1].nId = kMemberId;
        for (S_RAID_MEMBER_INFO& e : entries) {
            e.nLocation = static_cast<int32_t>(kHere);
            e.pName = "M";
            e.nNameLength = 1;
        }
        const int32_t formations[5] = {};
        ASSERT_TRUE(g_GameStateTask.GetPartyManager().ApplyRaidState(0, entries.data(), 2, formations, 5));
    }
    // A click on the member card of row 0, column 1.
    void ClickMemberCell(CFormationController& formation)
    {
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = MakeBindingId(CFormationController::kControllerId, CFormationController::A_CELL + 1);
        formation.OnBoundControl(entry);
    }

private:
    IActorWorld* m_pPreviousWorld = nullptr;
};

TEST_F(GameFormationSourceTest, TheMatchWordIsTheCategory30MatchState)
{
    for (int32_t state : {0, 1, 2, 5}) {
        g_GameStateTask.GetFeatureStates().m_Category30.m_nPhase = state;
        EXPECT_EQ(state, GetFormationSource().GetMatchWord()) << state;
    }
}

TEST_F(GameFormationSourceTest, AMemberCellClickedWhileASkillWaitsForItsTargetGetsTheSkill)
{
    Raid();
    CWaitingPick pick(static_cast<int32_t>(kOwnId), {kMemberId});
    ASSERT_TRUE(pick.Start());
    EXPECT_EQ(1, GetFormationSource().GetUIMode());
    CFormationController formation;
    ClickMemberCell(formation);
    EXPECT_EQ(CWaitingPick::UseOn(kMemberId), pick.Sent());
    EXPECT_FALSE(pick.IsWaiting());
    EXPECT_EQ(0, g_GameStateTask.m_CurrentTarget.nId) << "a pick does not select";
}

TEST_F(GameFormationSourceTest, ThePanelCheckBoxesFollowTheirHudPanelsVisibility)
{
    CUIWindow panel(kTaskHudFormationPanels.nClassCode, kTaskHudFormationPanels.nId + 2);
    g_RootTask.Register(&panel);
    panel.Show();
    const bool shown[3] = {GetFormationSource().IsHudPanelVisible(1), GetFormationSource().IsHudPanelVisible(2),
                           GetFormationSource().IsHudPanelVisible(3)};
    panel.Hide();
    const bool hidden = GetFormationSource().IsHudPanelVisible(2);
    g_RootTask.Unregister(&panel);
    EXPECT_FALSE(shown[0]) << "no panel of its own";
    EXPECT_TRUE(shown[1]);
    EXPECT_FALSE(shown[2]) << "no panel of its own";
    EXPECT_FALSE(hidden);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
