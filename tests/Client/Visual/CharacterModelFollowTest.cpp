// A character-detail reply applied to an actor of the real game state gives it a model in the
// real actor task; the next frame lists it and the follow camera follows it.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorTask.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/RecordCodec.h"
#include "Client/Base/RootTask.h"
#include "Client/Visual/Cameras/FollowCamera.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"
#include "Client/Actor/LookTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kPlayerId = 0x05000001u;

class CharacterModelFollowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pWorld = SetActorWorld(&m_Task);
        m_pLookup = SetActorLookup(&m_Task);
        m_pModels = SetActorModels(&g_ActorTask);
        g_RootTask.AddChild(&g_ActorTask);
    }
    void TearDown() override
    {
        g_ActorTask.ReleaseAllModels();
        g_ActorTask.Detach();
        SetActorModels(m_pModels);
        SetActorLookup(m_pLookup);
        SetActorWorld(m_pWorld);
    }

    CGameStateTask m_Task;
    looktest::CLooksWithoutTables m_Looks;

private:
    IActorWorld* m_pWorld = nullptr;
    IActorLookup* m_pLookup = nullptr;
    IActorModels* m_pModels = nullptr;
};

TEST_F(CharacterModelFollowTest, ADetailReplyGivesTheCharacterAModelTheNextFrameListsAndTheCameraFollows)
{
    CActor* actor = m_Task.FindOrCreateActor(kPlayerId);
    ASSERT_NE(nullptr, actor);
    CCharacter* character = AsCharacter(actor);
    ASSERT_NE(nullptr, character);
    actor->m_Tracker.SetLoaded();
    actor->m_vPosition = {300.0f, 0.0f, 400.0f, 1.0f};

    tools::ActorDetails details;
    details.mask = 0x1 | 0x4;
    details.look[0] = 100;
    details.look[1] = 100;
    details.appearanceKind = 3;
    details.formBytes[0] = 2;   // sex
    details.formBytes[8] = 3;   // body type
    details.nameFirst = "Ann";
    const std::vector<uint8_t> bytes = tools::WriteActorDetailsReply(details);
    S_RES_2_75 reply;
    ASSERT_EQ(MSG_OK, DecodeRecord(reply, bytes.data(), static_cast<int>(bytes.size())));
    int32_t changed = 0;
    actor->ApplyCharacterDetails(reply, changed);
    EXPECT_EQ(1, changed);
    EXPECT_EQ(107, character->GetEffectiveBodyValue());   // body type 3, sex 2, 100 %

    const CActorModel* model = g_ActorTask.FindActorModel(static_cast<int32_t>(kPlayerId));
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(107, model->m_nScale);
    g_ActorTask.RunFrame(1.0f / 60.0f);
    ASSERT_EQ(1u, g_ActorTask.GetDrawList().size());
    EXPECT_EQ(model, g_ActorTask.GetDrawList()[0]);

    CFollowCamera camera(0.0f, 700.0f);
    camera.SetTarget(static_cast<int32_t>(kPlayerId), 0);
    EXPECT_EQ(static_cast<int32_t>(kPlayerId), camera.GetTargetId());
    EXPECT_FLOAT_EQ(300.0f, camera.vTarget.x);
    // The eye correction runs only with an actor record: the game state's record of the
    // character moves the target two units along the view.
    EXPECT_FLOAT_EQ(402.0f, camera.vTarget.z);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
