// The world overlay's view of the game's characters: the label point of a character's model and
// whether the name plate stands raised above it.
#include "Client/App/Services/GameOverlayWorld.h"

#include "Client/Actor/Actor.h"
#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/GameState/GameStateTask.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOther = 0x200u;   // another player's character

class CSceneCamera : public IActorCamera {
public:
    CSceneCamera() { m_pPrevious = SetActorCamera(this); }
    ~CSceneCamera() override { SetActorCamera(m_pPrevious); }
    bool HasCamera() const override { return present; }
    bool present = true;

private:
    IActorCamera* m_pPrevious = nullptr;
};

// Another player in the game state's actor map with a model of the actor task.
class GameOverlayWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPreviousWorld = SetActorWorld(&g_GameStateTask);
        CActor* actor = g_GameStateTask.FindOrCreateActor(kOther);
        ASSERT_NE(nullptr, actor);
        ASSERT_EQ(2, actor->GetKind());
        auto* model = new CActorModel(static_cast<int32_t>(kOther), 2);
        model->SetLook(new CActorLook());
        model->m_vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
        ASSERT_TRUE(g_ActorTask.InsertModel(model));
    }
    void TearDown() override
    {
        g_ActorTask.ReleaseAllModels();
        g_GameStateTask.RemoveActor(kOther);
        SetActorWorld(m_pPreviousWorld);
    }

    CSceneCamera m_Camera;

private:
    IActorWorld* m_pPreviousWorld = nullptr;
};

// Another player's model puts the label point 25 units over its top and asks for the raise, so
// that its balloons, numbers and icon stand over the name; without a camera the point is the
// plain one 150 units over the feet, with no raise.
TEST_F(GameOverlayWorldTest, AnotherPlayersLabelPointKeepsItsRaise)
{
    const struct Case {
        const char* name;
        bool camera;
        int32_t raise;
        float y;
    } cases[] = {{"with a camera", true, 1, 195.0f}, {"without a camera", false, 0, 170.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Camera.present = c.camera;
        CGameOverlayWorld world;
        S_OVERLAY_CHARACTER out;
        ASSERT_TRUE(world.GetCharacter(static_cast<int32_t>(kOther), out));
        EXPECT_EQ(c.raise, out.nRaise);
        EXPECT_FLOAT_EQ(c.y, out.vLabelPoint.y);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
