// The model behaviour component: footsteps at the key times of the current motion, on water
// with a splash, and the marks of a knock-back slide every 100 units.
// First: the support's camera has a member that the Windows headers would turn into nothing.
#include "Client/Actor/CharacterTestSupport.h"

#include <map>
#include <vector>

#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Models/ModelBehaviour.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/RootTask.h"
#include "Client/Render/GraphicsTask.h"

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kActorId = 0x81000300;
constexpr int32_t kLeftFoot = 12;
constexpr int32_t kRightFoot = 13;

// Parts at fixed places: the left foot at x 10, the right at x 20.
class CFixedParts : public IModelParts {
public:
    CFixedParts()
    {
        m_Matrices[kLeftFoot] = At(10.0f, 3.0f, 5.0f);
        m_Matrices[kRightFoot] = At(20.0f, 4.0f, 6.0f);
    }
    const S_MATRIX44* FindPartMatrix(int32_t index) const override
    {
        const auto it = m_Matrices.find(index);
        return it == m_Matrices.end() ? nullptr : &it->second;
    }

private:
    static S_MATRIX44 At(float x, float y, float z)
    {
        S_MATRIX44 m = {};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        return m;
    }
    std::map<int32_t, S_MATRIX44> m_Matrices;
};

// Records the marks the component makes.
class CMarkRecorder : public IEffectCommandHost {
public:
    struct S_MARK {
        int32_t nCode;
        int32_t nCategory;
        S_MATRIX44 mWorld;
    };
    void SetCameraSlot(int32_t) override {}
    void DrawScreenOverlays(qel2::CDX9GraphicsDevice*) override {}
    void PlaceEffect(int32_t definition, int32_t category, const S_MATRIX44& world) override
    {
        marks.push_back({definition, category, world});
    }
    std::vector<S_MARK> marks;
};

class ModelBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_RootTask.AddChild(&m_Effects);
        m_Slots.anBones[0] = kLeftFoot;
        m_Slots.anBones[1] = kRightFoot;
        m_Slots.anSecondWords[0] = m_Slots.anSecondWords[1] = 700;   // the ground's sound
        m_Slots.anThirdWords[0] = 801;                                // each foot's print
        m_Slots.anThirdWords[1] = 802;
        m_Frame.nActorId = kActorId;
        m_Frame.pOrientation = &m_vFacing;
        m_Frame.fWaterLevel = -7.5f;
        m_Frame.nPlayingA = 1;
        m_Frame.fMotionLength = 1.0f;
        m_Frame.pEntries = &m_Slots;
        m_Frame.pParts = &m_Parts;
        m_Frame.pEffects = &m_Marks;
        m_Frame.vPosition = {0.0f, 2.0f, 0.0f, 1.0f};
    }
    void TearDown() override { m_Effects.Detach(); }
    void Step(float previous, float current)
    {
        m_Frame.fPreviousTime = previous;
        m_Frame.fCurrentTime = current;
        m_Behaviour.Update(m_Frame, current - previous);
    }
    std::vector<S_TASK_MESSAGE> Commands(int32_t subId) const
    {
        std::vector<S_TASK_MESSAGE> out;
        for (const S_TASK_MESSAGE& m : m_Effects.received)
            if (m.nSubId == subId)
                out.push_back(m);
        return out;
    }

    CCommandLog m_Effects{kTaskEffectCommands};
    CModelBehaviour m_Behaviour;
    S_HAND_SLOTS m_Slots;
    CFixedParts m_Parts;
    CMarkRecorder m_Marks;
    S_VECTOR4 m_vFacing = {0.0f, 0.0f, 1.0f, 0.0f};
    S_BEHAVIOUR_FRAME m_Frame;
};

TEST_F(ModelBehaviourTest, AFootstepFallsOnTheFirstKeyAfterThePreviousTimeUpToTheCurrentOne)
{
    struct Case {
        float keys[3];
        float previous, current;
        int32_t print;   // the first code sent; 0: no footstep
        float x;         // where it is placed
    };
    // Even keys are the left foot's, odd ones the right foot's; a key of 0 is no key.
    const Case cases[] = {
        {{0.25f, 0.75f, 0.0f}, 0.0f, 0.2f, 0, 0.0f},        // before the first key
        {{0.25f, 0.75f, 0.0f}, 0.2f, 0.25f, 801, 10.0f},    // a key equal to the current time fires
        {{0.25f, 0.75f, 0.0f}, 0.25f, 0.3f, 0, 0.0f},       // one equal to the previous time does not
        {{0.25f, 0.75f, 0.0f}, 0.5f, 0.8f, 802, 20.0f},     // the right foot's key
        {{0.25f, 0.75f, 0.0f}, 0.0f, 0.9f, 801, 10.0f},     // one footstep a frame: the first key
        {{0.0f, 0.0f, 0.0f}, -1.0f, 5.0f, 0, 0.0f},         // keys of 0 never fire
        {{0.0f, 0.95f, 0.0f}, -0.1f, 0.05f, 802, 20.0f},    // wrapped: 0.9 .. 1.05 after the length is added
        {{0.0f, 0.03f, 0.0f}, -0.1f, 0.05f, 0, 0.0f},       // ... so a key early in the motion is not passed
    };
    for (const Case& c : cases) {
        m_Effects.received.clear();
        CModelBehaviour behaviour;
        behaviour.SetKeyTimes(c.keys, 3);
        behaviour.SetFootstepsOn();
        m_Frame.fPreviousTime = c.previous;
        m_Frame.fCurrentTime = c.current;
        behaviour.Update(m_Frame, c.current - c.previous);
        const std::vector<S_TASK_MESSAGE> steps = Commands(36);
        ASSERT_EQ(c.print ? 1u : 0u, steps.size()) << c.previous << " .. " << c.current;
        EXPECT_TRUE(Commands(37).empty());
        if (!c.print)
            continue;
        EXPECT_EQ(c.print, static_cast<int32_t>(steps[0].anParam[2]));
        EXPECT_EQ(700, static_cast<int32_t>(steps[0].anParam[3]));
        EXPECT_EQ(kActorId, static_cast<int32_t>(steps[0].anParam[4]));
        EXPECT_EQ(reinterpret_cast<TaskPayloadWord>(&m_vFacing), steps[0].anParam[1]);
        // The step stands where the foot is, at the model's own height.
        const S_VECTOR4* at = reinterpret_cast<const S_VECTOR4*>(steps[0].anParam[0]);
        ASSERT_NE(nullptr, at);
        EXPECT_FLOAT_EQ(c.x, at->x);
        EXPECT_FLOAT_EQ(2.0f, at->y);
    }
}

TEST_F(ModelBehaviourTest, FootstepsNeedTheSwitchAPlayingMotionAndAFirstFoot)
{
    struct Case {
        int32_t on, playing, firstFoot;
        size_t steps;
    };
    const Case cases[] = {{1, 1, kLeftFoot, 1}, {0, 1, kLeftFoot, 0}, {1, 0, kLeftFoot, 0}, {1, 1, 0, 0}, {1, 1, -1, 0}};
    const float keys[2] = {0.5f, 0.5f};
    for (const Case& c : cases) {
        m_Effects.received.clear();
        CModelBehaviour behaviour;
        behaviour.SetKeyTimes(keys, 2);
        if (c.on)
            behaviour.SetFootstepsOn();
        m_Frame.nPlayingA = c.playing;
        m_Slots.anBones[0] = c.firstFoot;
        m_Frame.fPreviousTime = 0.4f;
        m_Frame.fCurrentTime = 0.6f;
        behaviour.Update(m_Frame, 0.2f);
        EXPECT_EQ(c.steps, Commands(36).size()) << c.on << c.playing << " " << c.firstFoot;
    }
}

TEST_F(ModelBehaviourTest, OnWaterAndInQuietMotionsTheGroundSoundIsLeftOutAndWaterSplashes)
{
    struct Case {
        int32_t groundKind;
        int32_t motionId;
        int32_t sound;
        bool splash;
    };
    const Case cases[] = {{1, 10, 700, false}, {5, 10, 0, true},  {13, 10, 0, true}, {1, 51, 0, false},
                          {1, 52, 0, false},   {1, 66, 0, false}, {1, 73, 0, false}, {1, 74, 700, false}};
    const float keys[1] = {0.5f};
    for (const Case& c : cases) {
        m_Effects.received.clear();
        CModelBehaviour behaviour;
        behaviour.SetKeyTimes(keys, 1);
        behaviour.SetFootstepsOn();
        behaviour.SetGroundKind(c.groundKind);
        m_Frame.nMotionId = c.motionId;
        m_Frame.fPreviousTime = 0.4f;
        m_Frame.fCurrentTime = 0.6f;
        behaviour.Update(m_Frame, 0.2f);
        const std::vector<S_TASK_MESSAGE> steps = Commands(36);
        ASSERT_EQ(1u, steps.size()) << c.groundKind << " " << c.motionId;
        EXPECT_EQ(c.sound, static_cast<int32_t>(steps[0].anParam[3])) << c.groundKind << " " << c.motionId;
        const std::vector<S_TASK_MESSAGE> splashes = Commands(37);
        ASSERT_EQ(c.splash ? 1u : 0u, splashes.size()) << c.groundKind;
        if (c.splash) {
            EXPECT_EQ(CModelBehaviour::kWaterStepEffect, static_cast<int32_t>(splashes[0].anParam[0]));
            EXPECT_FLOAT_EQ(10.0f, PayloadToFloat(splashes[0].anParam[1]));
            EXPECT_FLOAT_EQ(-7.5f, PayloadToFloat(splashes[0].anParam[2]));
            EXPECT_FLOAT_EQ(5.0f, PayloadToFloat(splashes[0].anParam[3]));
        }
    }
}

TEST_F(ModelBehaviourTest, AKnockBackLeavesOneMarkPerFullHundredUnitsAfterItsFirstFrame)
{
    m_Behaviour.StartTrail(0.5f);
    // The first frame only takes the reference point, however far the model is.
    m_Frame.vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_Behaviour.Update(m_Frame, 0.1f);
    EXPECT_TRUE(m_Marks.marks.empty());
    struct Step {
        float x;
        size_t marks;   // in all so far
    };
    const Step steps[] = {{80.0f, 0}, {100.0f, 0}, {250.0f, 2}, {320.0f, 3}};
    for (const Step& s : steps) {
        m_Frame.vPosition.x = s.x;
        m_Behaviour.Update(m_Frame, 0.05f);
        EXPECT_EQ(s.marks, m_Marks.marks.size()) << s.x;
    }
    ASSERT_EQ(3u, m_Marks.marks.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(CModelBehaviour::kTrailCode, m_Marks.marks[i].nCode);
        EXPECT_EQ(3, m_Marks.marks[i].nCategory);
        EXPECT_FLOAT_EQ(100.0f * static_cast<float>(i + 1), m_Marks.marks[i].mWorld.m[3][0]);
    }
    // The trail ends with its time: nothing more, however far the model slides.
    m_Behaviour.Update(m_Frame, 0.3f);
    EXPECT_EQ(0, m_Behaviour.IsTrailActive());
    m_Frame.vPosition.x = 900.0f;
    m_Behaviour.Update(m_Frame, 0.05f);
    EXPECT_EQ(3u, m_Marks.marks.size());
}

TEST_F(ModelBehaviourTest, ASlideTooSlowForItsStepTimerLeavesNoMark)
{
    // 90 units in one second: the reference point follows the model when the timer runs out.
    m_Behaviour.StartTrail(5.0f);
    m_Frame.vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_Behaviour.Update(m_Frame, 0.1f);
    for (int i = 1; i <= 30; ++i) {
        m_Frame.vPosition.x = 9.0f * static_cast<float>(i);
        m_Behaviour.Update(m_Frame, 0.1f);
    }
    EXPECT_TRUE(m_Marks.marks.empty());
    EXPECT_EQ(1, m_Behaviour.IsTrailActive());
}

TEST_F(ModelBehaviourTest, OnWaterTheMarksTakeTheWaterCodeAndLevelAndTheOwnPlayerItsCategory)
{
    m_Behaviour.SetGroundKind(5);
    m_Behaviour.StartTrail(1.0f);
    m_Frame.nOwnPlayer = 1;
    m_Frame.vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_Behaviour.Update(m_Frame, 0.1f);
    m_Frame.vPosition = {0.0f, 0.0f, 150.0f, 1.0f};
    m_Behaviour.Update(m_Frame, 0.1f);
    ASSERT_EQ(1u, m_Marks.marks.size());
    EXPECT_EQ(CModelBehaviour::kTrailCodeOnWater, m_Marks.marks[0].nCode);
    EXPECT_EQ(2, m_Marks.marks[0].nCategory);
    EXPECT_FLOAT_EQ(100.0f, m_Marks.marks[0].mWorld.m[3][2]);
    EXPECT_FLOAT_EQ(-7.5f, m_Marks.marks[0].mWorld.m[3][1]);
    // The mark looks from the mark back toward the model.
    EXPECT_FLOAT_EQ(50.0f, m_Marks.marks[0].mWorld.m[2][2]);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
