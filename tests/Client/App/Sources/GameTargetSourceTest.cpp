// The target source over the game state, behind the real target controller: a click on the main
// target's frame names the target to the HUD's target frame, a click on its name while a skill
// waits for its target hands the target to the skill-slot controller's pick, and the inspection
// window reads the byte, value and text that the last inspection notice kept and the inspected
// player's look and rank bytes.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/App/Sources/GameTargetSource.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/Windows/Target/TargetController.h"
#include "WaitingPick.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Two ids that differ in the last digit: the first becomes the own player's, the second belongs to
// the actor that the tests click on or inspect.
constexpr uint32_t kOwnId = 0x01000001u;
constexpr uint32_t kTargetId = 0x01000002u;

// Drives a real target controller over the global game state, which stands in for the actor world
// and holds the own player and one other actor. That state outlives each test, so whatever SetUp
// puts in, TearDown takes out again, the previous world included.
class GameTargetSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUIMode::Get().Reset();
        m_pPreviousWorld = SetActorWorld(&g_GameStateTask);
        g_GameStateTask.ClearGameState();
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        g_GameStateTask.FindOrCreateActor(kOwnId);
        g_GameStateTask.FindOrCreateActor(kTargetId);
        // The source goes in before the controller is activated. The controller is a fixture
        // member, so it still exists when TearDown removes the source.
        InstallGameTargetSource();
        target.Activate();
    }
    void TearDown() override
    {
        RemoveGameTargetSource();
        g_GameStateTask.ClearGameState();
        g_GameStateTask.RemoveActor(kTargetId);
        g_GameStateTask.RemoveActor(kOwnId);
        g_GameStateTask.SetOwnPlayerId(0);
        SetActorWorld(m_pPreviousWorld);
        CUIMode::Get().Reset();
    }
    // Writes the target straight into the game state, with type 1 for the own and the other player
    // alike, so no target message has to be sent.
    void SetMainTarget(uint32_t id)
    {
        g_GameStateTask.m_CurrentTarget.nId = static_cast<int32_t>(id);
        g_GameStateTask.m_CurrentTarget.nType = 1;
    }
    // Calls the controller's handler directly with the binding id made from its own id and n, so
    // no window or mouse input is needed.
    void Click(int32_t n)
    {
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = MakeBindingId(CTargetController::kId, n);
        target.OnBoundControl(entry);
    }

    CTargetController target;

private:
    IActorWorld* m_pPreviousWorld = nullptr;
};

TEST_F(GameTargetSourceTest, AClickOnTheTargetFrameNamesAnotherMainTargetToTheHudsTargetFrame)
{
    const struct {
        uint32_t target;
        int sent;
        const char* why;
    } cases[] = {{kTargetId, 1, "another player"}, {kOwnId, 0, "the own player is not named"}};
    for (const auto& c : cases) {
        // A new probe for each case, so a message counted for the first target is not counted
        // again for the own player.
        CTaskProbe frame(kTaskHudTargetFramePanel);
        SetMainTarget(c.target);
        Click(0x00);
        ASSERT_EQ(c.sent, frame.Count(CTargetController::kHudTargetCommand)) << c.why;
        if (c.sent != 0) {
            EXPECT_EQ(TASK_KIND_DATA, frame.received[0].nKind);
            EXPECT_EQ(static_cast<TaskPayloadWord>(static_cast<int32_t>(c.target)), frame.received[0].anParam[0]);
        }
    }
}

TEST_F(GameTargetSourceTest, AWaitingPickTakesTheMainTargetWhoseNameIsClicked)
{
    // A local object, so its destructor puts back the hub's controller and the sources before
    // TearDown resets the rest.
    CWaitingPick pick(static_cast<int32_t>(kOwnId));
    ASSERT_TRUE(pick.Start());
    SetMainTarget(kTargetId);
    Click(0x05);
    // The whole list is compared, {0x7003, 1, kTargetId}, so a second request would fail the test
    // as well as a wrong id.
    EXPECT_EQ(CWaitingPick::UseOn(static_cast<int32_t>(kTargetId)), pick.Sent());
    EXPECT_FALSE(pick.IsWaiting());
    EXPECT_EQ(static_cast<uint16_t>(UI_MODE_NONE), CUIMode::Get().GetMode());
}

TEST_F(GameTargetSourceTest, TheInspectionValuesAreThoseTheLastInspectionNoticeKept)
{
    g_GameStateTask.m_anChatBytes[0] = 12;
    g_GameStateTask.m_anChatBytes[1] = 3;
    std::wcscpy(g_GameStateTask.m_szChatText, L"Riverside");
    const S_INSPECTION_STATE state = GetTargetSource().GetInspectionState();
    EXPECT_EQ(12, state.nByte);
    EXPECT_EQ(3, state.nValue);
    // Checked first, because comparing a wstring with a null pointer is undefined.
    ASSERT_NE(nullptr, state.pszText);
    EXPECT_EQ(std::wstring(L"Riverside"), state.pszText);
    // The bytes and the text are global, so they are emptied here for the tests that follow.
    g_GameStateTask.m_anChatBytes[0] = 0;
    g_GameStateTask.m_anChatBytes[1] = 0;
    g_GameStateTask.m_szChatText[0] = 0;
}

TEST_F(GameTargetSourceTest, TheInspectedPlayerShowsItsLookBytesAndItsRankByte)
{
    CPlayerCharacter* player = AsPlayerCharacter(g_GameStateTask.FindActor(kTargetId));
    ASSERT_NE(nullptr, player);
    player->m_anLookBytes[0] = 7;
    player->m_anLookBytes[1] = 9;
    // The rank key comes from this field. The values 7, 9 and 4 all differ, so a mix-up between
    // the fields would show.
    player->m_nShowFlagB = 4;
    S_INSPECTED_PLAYER out;
    ASSERT_TRUE(GetTargetSource().GetPlayerCharacter(static_cast<int32_t>(kTargetId), out));
    EXPECT_EQ(7, out.anBytes[0]);
    EXPECT_EQ(9, out.anBytes[1]);
    EXPECT_EQ(4, out.nRankKey);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
