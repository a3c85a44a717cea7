// The actor lights on the effect command task: command 25 and the task's destruction both take
// every light off its model, as the other effect families end there too.
#include "EffectFamilyFixture.h"

#include <gtest/gtest.h>

#include <memory>

#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Models/ColorFadeList.h"
#include "Client/Base/EffectCommandBuilders.h"

namespace CALYXO_TEST_FILE {

using namespace effect_test;

namespace {

constexpr int32_t kActorId = 0x81000700;
constexpr uint32_t kLightDefinition = 2116;   // the first special definition

CActorModel* s_pModel = nullptr;

CActorModel* FindModel(int32_t id)
{
    return id == kActorId ? s_pModel : nullptr;
}

class ActorLightsResetTest : public ActorFamilyTest {
protected:
    void SetUp() override
    {
        InitColorFadePool();
        StartTask({kLightDefinition});
        s_pModel = m_pModel.get();
        m_Task.GetActorLights().SetModelFinder(FindModel);
    }
    void TearDown() override
    {
        ActorFamilyTest::TearDown();
        s_pModel = nullptr;
    }
    // Command 32 switches the special definition on as a light for ten seconds.
    void LightUp()
    {
        S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, 32, kActorId, 1, kLightDefinition, 1);
        msg.anParam[5] = FloatToPayload(10.0f);
        Command(msg);
    }

    std::unique_ptr<CActorModel> m_pModel = std::make_unique<CActorModel>(kActorId, 0);
};

TEST_F(ActorLightsResetTest, Command25AndTheTasksDestructionTakeEveryLightOffItsModel)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "command 25");
        LightUp();
        ASSERT_EQ(1u, m_Task.GetActorLights().GetLightCount(kActorId));
        ASSERT_TRUE(m_pModel->GetColorFades().IsActive());
        if (destroy)
            m_Task.OnDestroy();
        else
            Command(25);
        EXPECT_EQ(0u, m_Task.GetActorLights().GetLightCount(kActorId));
        EXPECT_FALSE(m_pModel->GetColorFades().IsActive());
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
