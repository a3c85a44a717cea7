// The game state's appearance controls (2 to 5) on the own player and the target.
#include "Client/Actor/ActorClasses.h"

#include "Client/Net/NetTestSupport.h"

#include "GameStateTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwn = 0x00000100;
constexpr uint32_t kOther = 0x00000200;

S_TASK_MESSAGE Control(int32_t subId, int32_t w0 = 0, int32_t w1 = 0)
{
    return S_TASK_MESSAGE(kTaskGameState, TASK_KIND_DATA, subId, w0, w1);
}

TEST_F(CGameStateFixture, AppearanceControlsOverrideAndRestoreTheSubjectsLook)
{
    task->SetOwnPlayerId(kOwn);
    CCharacter* own = AsCharacter(task->FindOrCreateActor(kOwn));
    CCharacter* other = AsCharacter(task->FindOrCreateActor(kOther));
    ASSERT_NE(nullptr, own);
    ASSERT_NE(nullptr, other);
    own->m_Base.nLookSource = 0;
    other->m_Base.nLookSource = 1;
    other->m_Base.nBodyValue = 120;
    other->m_Base.aEquipment[4].nItemId = 700;

    task->OnControl(Control(2, 1, 55));   // look source 1 is not an override
    EXPECT_EQ(0, own->m_nOverride);
    task->OnControl(Control(2, 3, 55));
    EXPECT_EQ(1, own->m_nOverride);
    EXPECT_EQ(3, own->GetEffectiveLookSource());
    EXPECT_EQ(55u, own->GetEffectiveEquipId(4));
    task->OnControl(Control(4));
    EXPECT_EQ(0, own->GetEffectiveLookSource());

    // With a target the own player copies the target's look; control 2 then acts on the target.
    CCapturingClientSocket socket;
    ASSERT_EQ(socket.Init(), 1);
    socket.Pretend(2, 1);
    task->m_TargetSelector.SetSocket(&socket);
    task->m_CurrentTarget.nId = static_cast<int32_t>(kOther);
    task->OnControl(Control(3));
    EXPECT_EQ(1, own->GetEffectiveLookSource());
    EXPECT_EQ(120, own->GetEffectiveBodyValue());
    EXPECT_EQ(700u, own->GetEffectiveEquipId(4));
    task->OnControl(Control(2, 2, 9));
    EXPECT_EQ(2, other->GetEffectiveLookSource());
    EXPECT_EQ(1, own->m_nOverride);
    // Rebuilding the target's look released its model, which drops it as target (the clear
    // request 20/16 goes out): control 4 ends the override of the own player, the subject
    // without a target.
    EXPECT_EQ(0, task->m_CurrentTarget.nId);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(20, socket.writes[0][0]);
    EXPECT_EQ(16, socket.writes[0][1]);
    task->OnControl(Control(4));
    EXPECT_EQ(0, own->m_nOverride);
    EXPECT_EQ(2, other->GetEffectiveLookSource());
    task->m_TargetSelector.SetSocket(nullptr);
    socket.Close();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
