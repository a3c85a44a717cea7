// Actor lights: six special effect definitions become a pulsing colour on the actor's model for
// as long as the effect is kept, instead of an engine effect.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "Client/Actor/Models/ActorModel.h"
#include "Client/Visual/Effects/ActorLights.h"
#include "Client/Visual/Effects/EffectDataTables.h"
#include "tools/DataWriters/Effects/EffectTableWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

// Starts, renews and ends lights on one real actor model and watches them from two sides. The
// lights object gives the number of lights and their remaining time, and the model's colour fades
// show whether a pulse is running and how strong it is. The free count of the shared fade pool
// shows whether ended lights gave their entries back. The model finder reads a static map, so a
// test can make a model disappear by clearing it.
constexpr int32_t kActorId = 0x81000700;
constexpr int32_t kOtherActorId = 0x81000701;

// Static because the finder is a free function that gets just an id. It outlives each test, so
// TearDown has to empty it.
std::map<int32_t, CActorModel*>& Models()
{
    static std::map<int32_t, CActorModel*> s_Models;
    return s_Models;
}

CActorModel* FindModel(int32_t id)
{
    const auto it = Models().find(id);
    return it == Models().end() ? nullptr : it->second;
}

class ActorLightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitColorFadePool();
        std::vector<tools::S_EFFECT_DEFINITION_DESC> definitions;
        // 3170 gets a record although it is no light, so its refusal below cannot come from a
        // missing record.
        for (uint32_t id : {2116u, 2117u, 3167u, 3168u, 3169u, 3170u, 3180u}) {
            tools::S_EFFECT_DEFINITION_DESC d;
            d.nId = id;
            d.nColour = 0xFFFF0000u;   // opaque red
            definitions.push_back(d);
        }
        const auto image = tools::BuildEffectDefinitionTable(definitions);
        ASSERT_EQ(1, m_Tables.LoadDefinitionImage(image.data(), image.size()));
        m_Lights.SetTables(&m_Tables);
        m_Lights.SetModelFinder(FindModel);
        Models()[kActorId] = m_pModel.get();
    }
    void TearDown() override
    {
        // The lights go first, while the finder can still reach the model that carries their
        // fades.
        m_Lights.Clear();
        Models().clear();
    }
    // Moves the fades on by dt before reading the alpha, so successive calls add up: 0, 0.5 and
    // 0.5 read the pulse at 0, 0.5 and 1 second.
    float Alpha(float dt)
    {
        float out[4] = {};
        m_pModel->GetColorFades().Evaluate(dt, out);
        return out[3];
    }

    // Declared before the lights, which keep a pointer to it, so it is destroyed after them.
    CEffectDataTables m_Tables;
    CActorLights m_Lights;
    std::unique_ptr<CActorModel> m_pModel = std::make_unique<CActorModel>(kActorId, 0);
};

TEST_F(ActorLightsTest, OnlyTheSixSpecialDefinitionsAreTakenAsLights)
{
    struct Case {
        uint32_t definition;
        int32_t taken;
    };
    const Case cases[] = {{2116, 1}, {2117, 1}, {3167, 1}, {3168, 1}, {3169, 1}, {3180, 1},
                          {3170, 0}, {2115, 0}, {0, 0},    {3181, 0}};
    for (const Case& c : cases) {
        // Each row starts with no lights, so the count can be compared directly with the 0 or 1
        // expected.
        m_Lights.Clear();
        EXPECT_EQ(c.taken, m_Lights.StartSpecialEffect(kActorId, 1, 1, c.definition, 2.0f)) << c.definition;
        EXPECT_EQ(static_cast<size_t>(c.taken), m_Lights.GetLightCount(kActorId)) << c.definition;
        EXPECT_EQ(c.taken != 0, m_pModel->GetColorFades().IsActive()) << c.definition;
    }
}

TEST_F(ActorLightsTest, ALightPulsesOnceASecondUntilItsTimeRunsOut)
{
    ASSERT_EQ(1, m_Lights.StartSpecialEffect(kActorId, 5, 1, 3168, 1.5f));
    // The pulse of one second swings from 0.45 of the alpha up to the full alpha and back.
    EXPECT_NEAR(0.45f, Alpha(0.0f), 0.01f);
    EXPECT_NEAR(1.0f, Alpha(0.5f), 0.01f);
    EXPECT_NEAR(0.45f, Alpha(0.5f), 0.01f);
    // Reading the pulse used up none of the light's time; Update alone counts it. 1.5 less 1.0
    // leaves 0.5, and the next update reaches exactly zero, which already ends the light.
    m_Lights.Update(1.0f);
    EXPECT_EQ(1u, m_Lights.GetLightCount(kActorId));
    EXPECT_TRUE(m_pModel->GetColorFades().IsActive());
    m_Lights.Update(0.5f);
    EXPECT_EQ(0u, m_Lights.GetLightCount(kActorId));
    EXPECT_FALSE(m_pModel->GetColorFades().IsActive());
    EXPECT_EQ(kColorFadePoolSize, CountFreeColorFades());
}

TEST_F(ActorLightsTest, TheSameKeyOnlyRenewsItsTimeAndOffTakesItAway)
{
    ASSERT_EQ(1, m_Lights.StartSpecialEffect(kActorId, 5, 1, 3168, 1.0f));
    ASSERT_EQ(1, m_Lights.StartSpecialEffect(kActorId, 5, 1, 3168, 4.0f));
    EXPECT_EQ(1u, m_Lights.GetLightCount(kActorId));
    EXPECT_FLOAT_EQ(4.0f, m_Lights.GetRemaining(kActorId, 5));
    // One entry is in use after two starts, so the renewal did not take a second fade.
    EXPECT_EQ(kColorFadePoolSize - 1, CountFreeColorFades());
    ASSERT_EQ(1, m_Lights.StartSpecialEffect(kActorId, 6, 1, 2116, 1.0f));
    EXPECT_EQ(2u, m_Lights.GetLightCount(kActorId));
    // Switching off also answers 1, as the definition is still taken as a light. Just key 5 goes;
    // key 6 keeps its light and its pool entry.
    EXPECT_EQ(1, m_Lights.StartSpecialEffect(kActorId, 5, 0, 3168, 0.0f));
    EXPECT_EQ(1u, m_Lights.GetLightCount(kActorId));
    EXPECT_EQ(kColorFadePoolSize - 1, CountFreeColorFades());
    m_Lights.RemoveActor(kActorId);
    EXPECT_EQ(0u, m_Lights.GetLightCount(kActorId));
    EXPECT_FALSE(m_pModel->GetColorFades().IsActive());
}

TEST_F(ActorLightsTest, AnActorWithoutAModelGetsNoLightAndLosesItsLightsWithTheModel)
{
    // The effect counts as taken even though no light can be shown.
    EXPECT_EQ(1, m_Lights.StartSpecialEffect(kOtherActorId, 1, 1, 3168, 2.0f));
    EXPECT_EQ(0u, m_Lights.GetLightCount(kOtherActorId));
    ASSERT_EQ(1, m_Lights.StartSpecialEffect(kActorId, 1, 1, 3168, 2.0f));
    Models().clear();
    m_Lights.Update(0.1f);
    EXPECT_EQ(0u, m_Lights.GetLightCount(kActorId));
    // Without its definition record nothing is shown.
    CEffectDataTables empty;
    m_Lights.SetTables(&empty);
    Models()[kActorId] = m_pModel.get();
    // The light was dropped when the finder no longer knew the model, so its fades are cleared by
    // hand before the model is used again.
    m_pModel->GetColorFades().Clear();
    EXPECT_EQ(1, m_Lights.StartSpecialEffect(kActorId, 2, 1, 3168, 2.0f));
    EXPECT_EQ(0u, m_Lights.GetLightCount(kActorId));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
