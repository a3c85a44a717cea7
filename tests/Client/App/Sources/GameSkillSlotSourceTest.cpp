// The skill-slot source over the own player: the learned-skill window's point balance is the own
// player's point balance word, not its money, which pays for a learned slot.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/App/Services/GameSkillBookPlayer.h"
#include "Client/App/Sources/GameSkillSlotSource.h"
#include "Client/Data/SkillBook.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwnId = 0x01000001u;

class GameSkillSlotSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPreviousWorld = SetActorWorld(&g_GameStateTask);
        g_GameStateTask.ClearGameState();
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        CActor* actor = g_GameStateTask.FindOrCreateActor(kOwnId);
        own = actor != nullptr ? AsLocalPlayer(actor) : nullptr;
        ASSERT_NE(nullptr, own);
        InstallGameSkillWindows();
        SetSkillBookPlayer(&m_BookPlayer);
    }
    void TearDown() override
    {
        SetSkillBookPlayer(nullptr);
        RemoveGameSkillWindows();
        g_GameStateTask.GetSkillBook().Clear();
        g_GameStateTask.ClearGameState();
        g_GameStateTask.SetOwnPlayerId(0);
        g_GameStateTask.RemoveActor(kOwnId);
        SetActorWorld(m_pPreviousWorld);
    }
    // What the learned-skill window's balance label (0x110032) shows.
    int32_t ShownPoints()
    {
        CSkillSlotController controller;
        CUINumberLabel label;
        controller.ShowPoints(&label);
        return static_cast<int32_t>(label.GetNumber());
    }

    CLocalPlayer* own = nullptr;

private:
    CGameSkillBookPlayer m_BookPlayer;
    IActorWorld* m_pPreviousWorld = nullptr;
};

TEST_F(GameSkillSlotSourceTest, TheBalanceLabelShowsTheOwnPointBalanceAndALearnedSlotCostsMoney)
{
    own->m_nPointBalance = 250;
    own->m_nMoney = 900;
    EXPECT_EQ(250, ShownPoints());

    // A slot of value 40 is learned: the money pays, the balance stays.
    S_SKILL_LIST_RECORD reply{};
    reply.nCount = 1;
    reply.anValues[0] = 40;
    CSkillBook& book = g_GameStateTask.GetSkillBook();
    book.SetSlots(&reply);
    book.ConsumeSlot(0, true);
    EXPECT_EQ(860, own->m_nMoney);
    EXPECT_EQ(250, own->m_nPointBalance);
    EXPECT_EQ(250, ShownPoints());
}

TEST_F(GameSkillSlotSourceTest, WithoutTheOwnPlayerTheBalanceIsZero)
{
    own->m_nPointBalance = 250;
    g_GameStateTask.SetOwnPlayerId(0);
    EXPECT_EQ(0, ShownPoints());
    g_GameStateTask.SetOwnPlayerId(kOwnId);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
