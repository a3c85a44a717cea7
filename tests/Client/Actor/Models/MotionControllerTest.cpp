// Motion playback: the state machine, cross-fade weights, ends and loops, events and layers,
// with a fake engine that logs what the pose commands sample.
#include "Client/Actor/Models/MotionController.h"
#include "Client/Actor/Models/MotionLayer.h"

#include "Client/Actor/MotionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using Log = std::vector<std::string>;

// Fixture for the playback tests: an engine with known motion lengths, a two-bone skeleton and a
// listener that logs callbacks as text. The controller is declared last, so it is destroyed first,
// while the engine and the listener it points to still exist. Tests that build their own
// controller or swap the listener have to keep the same order in mind.
class MotionControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Motion id to length in seconds. The tests' numbers depend on these: id 1 loops or ends
        // at 1.0, id 15 is shorter than a 2.0 fade-out, and id 20 is long enough for a whole
        // second to pass without wrapping. An id left out, such as 99, cannot be acquired.
        engine.lengths = {{1, 1.0f}, {2, 2.0f}, {3, 3.0f}, {15, 1.5f}, {20, 20.0f}};
        skeleton.nBoneCount = 2;
        skeleton.nBoneMapCount = 2;
        skeleton.pBoneMap = boneMap;
        controller.SetListener(&listener);
    }
    // One frame in two halves: Update advances the time, sends the callbacks and queues pose
    // commands, and ExecuteCommands then runs them. The engine's samples appear in the second
    // half, so a test that calls Update alone sees states and callbacks but no samples.
    void Step(float dt)
    {
        controller.Update(skeleton, dt);
        controller.ExecuteCommands();
    }

    CFakeMotionEngine engine;
    int16_t boneMap[2] = {0, 1};
    S_MOTION_SKELETON skeleton;
    CLoggingListener listener;
    CMotionController controller;
};

TEST_F(MotionControllerTest, PlayWithoutCrossFadeStopsThenStarts)
{
    // The arguments are motion, cross-fade flag, loop flag, user value, event count and events.
    // The user value, 11 here, is what the listener log prints.
    EXPECT_TRUE(controller.Play(1, 1, 1, 11, 0, nullptr));   // cross-fade in state 0 starts at once
    EXPECT_EQ(controller.GetState(), 2);
    // A negative fade time marks that no fade is running. The request for a cross-fade was dropped
    // because there was nothing to fade from.
    EXPECT_EQ(controller.GetFadeTime(), -1.0f);
    EXPECT_TRUE(controller.Play(2, 0, 1, 22, 0, nullptr));
    EXPECT_EQ(controller.GetState(), 2);
    // The old motion's stop has to come before the new one's start, so a listener never sees two
    // motions running at once in a hard switch.
    EXPECT_EQ(listener.log, (Log{"start 11", "stop 11", "start 22"}));
    EXPECT_FALSE(controller.Play(99, 0, 1, 33, 0, nullptr));   // cannot be acquired: nothing changes
    EXPECT_EQ(controller.GetPlayer(0).m_nUser, 22);
}

// The fade lasts 0.08 seconds, which gives the weight in the name: 0.05 / 0.08 = 0.625. The second
// step brings the fade to 0.10, past the end, and the incoming motion takes over slot 0.
TEST_F(MotionControllerTest, CrossFadeWeighsFiveEighthsThenFinishes)
{
    controller.Play(1, 0, 1, 11, 0, nullptr);
    Step(0.1f);
    engine.samples.clear();
    controller.Play(2, 1, 1, 22, 0, nullptr);
    // Play only requests the fade, as state 3. The next Update turns it into the running fade,
    // state 4.
    EXPECT_EQ(controller.GetState(), 3);
    Step(0.05f);
    EXPECT_EQ(controller.GetState(), 4);
    ASSERT_EQ(engine.samples.size(), 2u);
    EXPECT_EQ(engine.samples[0].motion, 1);   // A stands still
    EXPECT_FLOAT_EQ(engine.samples[0].time, 0.1f);
    EXPECT_EQ(engine.samples[1].motion, 2);
    EXPECT_FLOAT_EQ(engine.samples[1].weight, 0.625f);
    listener.log.clear();
    Step(0.05f);
    EXPECT_EQ(controller.GetState(), 2);
    // The clear above dropped what was logged earlier, so this shows that the start of the
    // incoming motion is reported in the step that finishes the fade, not when Play was called.
    EXPECT_EQ(listener.log, (Log{"start 22"}));
    EXPECT_EQ(controller.GetPlayer(0).m_nUser, 22);
    // The incoming motion ran during the fade and keeps its time: 0.05 + 0.05 = 0.1. Starting it
    // again from 0 at the takeover would make the pose jump.
    EXPECT_FLOAT_EQ(controller.GetPlayer(0).m_fCurrentTime, 0.1f);
    // The replaced motions were released once the frame's pose was built.
    Step(0.01f);
    EXPECT_EQ(engine.refs[1], 0);
    EXPECT_EQ(engine.refs[2], 1);
}

TEST_F(MotionControllerTest, SecondCrossFadeBlendsOverTheFrozenMix)
{
    controller.Play(1, 0, 1, 11, 0, nullptr);
    controller.Play(2, 1, 1, 22, 0, nullptr);
    Step(0.02f);   // fade 0.02: weight 0.25
    controller.Play(3, 1, 1, 33, 0, nullptr);
    // State 5 is the requested second fade and state 6 the running one, in the same way as 3 and 4
    // for the first.
    EXPECT_EQ(controller.GetState(), 5);
    engine.samples.clear();
    Step(0.04f);
    EXPECT_EQ(controller.GetState(), 6);
    ASSERT_EQ(engine.samples.size(), 3u);
    EXPECT_FLOAT_EQ(engine.samples[1].weight, 0.25f);   // A/B frozen
    EXPECT_EQ(engine.samples[2].motion, 3);
    // 0.04 / 0.08 = 0.5. The next step of 0.04 completes the fade, and the state goes straight
    // back to 2 with motion 3 alone.
    EXPECT_FLOAT_EQ(engine.samples[2].weight, 0.5f);
    Step(0.04f);
    EXPECT_EQ(controller.GetState(), 2);
    EXPECT_EQ(controller.GetPlayer(0).m_nUser, 33);
    // A step of no length is enough here: the replaced motions are let go by the frame's commands,
    // not by time passing.
    Step(0.0f);
    EXPECT_EQ(engine.refs[1], 0);
    EXPECT_EQ(engine.refs[2], 0);
    EXPECT_EQ(engine.refs[3], 1);
}

// Three steps of 0.4 reach 1.2, past the length of 1.0, so the time is held at exactly 1.0 and the
// state becomes 1. A motion that has ended is still sampled at its last pose in later frames, but
// its end is reported once.
TEST_F(MotionControllerTest, NonLoopingMotionEndsAtItsLength)
{
    controller.Play(1, 0, 0, 11, 0, nullptr);
    listener.log.clear();
    Step(0.4f);
    Step(0.4f);
    EXPECT_EQ(controller.GetState(), 2);
    Step(0.4f);
    EXPECT_EQ(controller.GetState(), 1);
    EXPECT_FLOAT_EQ(controller.GetPlayer(0).m_fCurrentTime, 1.0f);
    EXPECT_EQ(listener.log, (Log{"end 11"}));
    engine.samples.clear();
    // The step is split so that the queue can be counted before it is run.
    controller.Update(skeleton, 0.4f);
    EXPECT_EQ(controller.GetCommands().size(), 2u);   // the sample of A, then the layers
    controller.ExecuteCommands();
    ASSERT_EQ(engine.samples.size(), 1u);
    EXPECT_FLOAT_EQ(engine.samples[0].time, 1.0f);
    EXPECT_EQ(listener.log.size(), 1u);
}

// A step may cover several lengths. After 2.5 seconds the start time has moved back by two whole
// lengths to -2.0, and 2.5 - 2.0 leaves 0.5. The listener hears one loop for the step, not one for
// each length passed.
TEST_F(MotionControllerTest, LoopingMotionWrapsBackIntoItsLength)
{
    controller.Play(1, 0, 1, 11, 0, nullptr);
    listener.log.clear();
    Step(2.5f);
    EXPECT_FLOAT_EQ(controller.GetPlayer(0).m_fCurrentTime, 0.5f);
    EXPECT_FLOAT_EQ(controller.GetPlayer(0).m_fStartTime, -2.0f);
    EXPECT_EQ(listener.log, (Log{"loop 11"}));
}

// The window includes its start and excludes its end. An event at 0.5 fires for 0.5 to 0.6 but not
// for 0.3 to 0.5, so two adjoining steps fire it once, and a step of no length fires nothing.
TEST_F(MotionControllerTest, EventsFireInsideTheStepWindow)
{
    struct S_CASE {
        float from, dt;
        bool fires;
    } cases[] = {{0.4f, 0.2f, true}, {0.5f, 0.0f, false}, {0.3f, 0.2f, false}, {0.5f, 0.1f, true}};
    const S_MOTION_EVENT event = {0.5f, 7};
    for (const S_CASE& c : cases) {
        // A fresh controller for each case keeps the playback time of one case out of the next.
        // The log is shared and is cleared just before the step under test, which also drops the
        // start message.
        CMotionController ctl;
        ctl.SetListener(&listener);
        ctl.Play(2, 0, 1, 11, 1, &event);
        if (c.from > 0.0f)
            ctl.Update(skeleton, c.from);
        listener.log.clear();
        ctl.Update(skeleton, c.dt);
        EXPECT_EQ(listener.log == Log{"event 7 11"}, c.fires) << c.from << " + " << c.dt;
        // These controllers never execute their commands, so the queue is flushed before the
        // controller goes out of scope.
        ctl.FlushCommands(1);
    }
}

// The twelve events lie at 0.00 to 0.11, all inside the single step of 1.0, so without the cut the
// log would hold twelve lines. Motion 20 does not wrap in that time, so no loop message disturbs
// the count.
TEST_F(MotionControllerTest, EventCountFromDataIsCutToEight)
{
    S_MOTION_EVENT events[12];
    for (int i = 0; i < 12; ++i)
        events[i] = {0.01f * static_cast<float>(i), i};
    controller.Play(20, 0, 1, 11, 12, events);
    listener.log.clear();
    Step(1.0f);
    EXPECT_EQ(listener.log.size(), 8u);
}

TEST_F(MotionControllerTest, LayerFadesInAndOutOverTheLoopingMotion)
{
    const float weights[] = {1.0f, 1.0f};
    // The weight table is one integer count followed by that many floats stored as raw bits. They
    // are copied with memcpy because assigning a float to an integer element would convert its
    // value.
    int32_t table[3] = {2};
    std::memcpy(&table[1], weights, sizeof(weights));
    controller.Play(1, 0, 1, 11, 0, nullptr);
    CMotionLayer* layer = controller.AddLayer(2, 1, 0.8f, 2.0f, skeleton, table);
    ASSERT_NE(layer, nullptr);
    // Setting the elapsed time directly checks the weight curve without running frames: 0.4 of a
    // 0.8 fade-in is 0.5.
    layer->m_fElapsed = 0.4f;
    EXPECT_FLOAT_EQ(layer->GetWeight(), 0.5f);
    layer->m_fElapsed = 0.9f;
    EXPECT_FLOAT_EQ(layer->GetWeight(), 1.0f);
    layer->m_fElapsed = 10.0f;
    // The fade-out counts from the elapsed time at this call. It starts at 10 and lasts 2.0, so at
    // 11 the weight is 0.5 and at 12 the layer is due for removal.
    EXPECT_TRUE(controller.FadeOutLayer(layer));
    layer->m_fElapsed = 11.0f;
    EXPECT_FLOAT_EQ(layer->GetWeight(), 0.5f);
    Step(0.9f);   // elapsed 11.9
    EXPECT_TRUE(controller.HasLayer(layer));
    Step(0.2f);   // elapsed 12.1: removed
    // From here the pointer serves as a key to look up and must not be dereferenced. Asking to
    // fade out a layer that is gone returns false.
    EXPECT_FALSE(controller.HasLayer(layer));
    EXPECT_EQ(engine.refs[2], 0);
    EXPECT_FALSE(controller.FadeOutLayer(layer));
}

TEST_F(MotionControllerTest, ShortNonLoopingLayerFadesOutOverItsWholeLength)
{
    controller.Play(1, 0, 1, 11, 0, nullptr);
    int32_t table[3] = {0};
    CMotionLayer* layer = controller.AddLayer(15, 0, 0.0f, 2.0f, skeleton, table);
    ASSERT_NE(layer, nullptr);
    EXPECT_FLOAT_EQ(layer->GetFadeOutTime(), 1.5f);
    layer->m_fElapsed = 0.75f;
    EXPECT_TRUE(layer->IsFadingOut());
    EXPECT_FLOAT_EQ(layer->GetWeight(), 0.5f);
    Step(0.7f);   // 1.45
    EXPECT_TRUE(controller.HasLayer(layer));
    Step(0.1f);   // 1.55
    EXPECT_FALSE(controller.HasLayer(layer));
}

TEST_F(MotionControllerTest, LayerBoneWeightsReplaceClampAndSkip)
{
    // Bone map: bone 1, a skipped entry, an index outside the skeleton, bone 0.
    int16_t map[4] = {1, -1, 9, 0};
    // The skeleton keeps a pointer to the map, so the array has to live until the last step of the
    // test.
    skeleton.pBoneMap = map;
    skeleton.nBoneMapCount = 4;
    // Weights go by map entry, not by bone number: bone 1 takes entry 0 and bone 0 takes entry 3,
    // which holds 0.5. In the fake engine's poses, x equals the motion id, hence 1 * 0.5 + 3 * 0.5
    // = 2.
    const float weights[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    int32_t table[5] = {4};
    std::memcpy(&table[1], weights, sizeof(weights));
    controller.Play(1, 0, 1, 11, 0, nullptr);
    ASSERT_NE(controller.AddLayer(3, 1, 0.0f, 0.0f, skeleton, table), nullptr);
    Step(0.1f);
    ASSERT_EQ(engine.written.size(), 2u);
    EXPECT_FLOAT_EQ(engine.written[1].vTranslation.x, 3.0f);   // replaced
    EXPECT_FLOAT_EQ(engine.written[0].vTranslation.x, 2.0f);   // half of 1 and 3
    EXPECT_FLOAT_EQ(engine.written[0].vRotation.w, 1.0f);
}

// The blend in its plain per-bone form, in bone-map order, as the reference for the fast one.
void ReferenceBlend(const S_BONE_POSE* layer, S_BONE_POSE* scratch, const int16_t* map, int32_t entries,
                    int32_t bones, const float* weights, float layerWeight)
{
    // Order matters when a bone appears twice, because the later entry blends over the result of
    // the earlier one.
    for (int32_t i = 0; i < entries; ++i) {
        const int32_t bone = map[i];
        if (bone < 0 || bone >= bones)
            continue;
        const float product = weights[i] * layerWeight;
        // Only the upper side is clamped. A product above 1 counts as full replacement; otherwise
        // b would turn negative and push the pose past the layer's.
        const float a = product < 1.0f ? product : 1.0f;
        const float b = 1.0f - a;
        const S_BONE_POSE& r = layer[bone];
        S_BONE_POSE& o = scratch[bone];
        // The arithmetic is written in the exact form the fast version must reproduce, since the
        // results are compared bit by bit. The w of translation and scale is left as it was.
        o.vTranslation.x = r.vTranslation.x * a + o.vTranslation.x * b;
        o.vTranslation.y = r.vTranslation.y * a + o.vTranslation.y * b;
        o.vTranslation.z = r.vTranslation.z * a + o.vTranslation.z * b;
        S_VECTOR4 q = o.vRotation;
        const float dot = r.vRotation.x * q.x + r.vRotation.y * q.y + r.vRotation.z * q.z + r.vRotation.w * q.w;
        // A quaternion and its negative are the same rotation. Flipping one when the dot product
        // is negative blends along the shorter arc.
        if (dot < 0.0f)
            q = {-q.x, -q.y, -q.z, -q.w};
        q = {r.vRotation.x * a + q.x * b, r.vRotation.y * a + q.y * b, r.vRotation.z * a + q.z * b,
             r.vRotation.w * a + q.w * b};
        const float lengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        // Two zero rotations give length zero. That result is stored unscaled, as dividing by it
        // would give values that are not numbers.
        if (lengthSq > 0.0f) {
            const float inv = 1.0f / std::sqrt(lengthSq);
            q = {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
        }
        o.vRotation = q;
        o.vScale.x = r.vScale.x * a + o.vScale.x * b;
        o.vScale.y = r.vScale.y * a + o.vScale.y * b;
        o.vScale.z = r.vScale.z * a + o.vScale.z * b;
    }
}

TEST(MotionLayerBlendTest, BlendingGivesThePerBoneFormulaToTheBitWhateverTheBoneMap)
{
    constexpr int32_t kBones = 12;
    // Runs of four different bones, a bone met twice inside a run, skipped and outside entries,
    // a zero rotation and products above 1.
    const int16_t map[] = {0, 1, 2, 3, 4, 5, 4, 6, -1, 7, 30, 8, 9, 10, 11, 11, 2};
    constexpr int32_t kEntries = static_cast<int32_t>(sizeof(map) / sizeof(map[0]));
    float weights[kEntries];
    // The weights run from 0 to 1.2 in steps of 0.15. Entries 7 and 16 get 1.05, so the clamp is
    // reached even at a layer weight of 1.0.
    for (int32_t i = 0; i < kEntries; ++i)
        weights[i] = 0.15f * static_cast<float>(i % 9);
    int32_t table[1 + kEntries] = {kEntries};
    std::memcpy(&table[1], weights, sizeof(weights));
    S_MOTION_SKELETON skeleton;
    skeleton.nBoneCount = kBones;
    skeleton.nBoneMapCount = kEntries;
    skeleton.pBoneMap = map;
    CMotionLayer* layer = CMotionLayer::Create(1, 0.0f, 0.0f, skeleton, table);
    ASSERT_NE(layer, nullptr);
    S_BONE_POSE scratch[kBones];
    uint32_t seed = 12345;
    auto next = [&seed] {
        // A fixed seed makes a failure repeatable. The shift comes before the cast, so the value
        // is never negative and the remainder is 0 to 2000, which gives floats from about -3 to 3.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(seed >> 8) % 2001 - 1000) / 333.0f;
    };
    for (int32_t i = 0; i < kBones; ++i) {
        for (S_BONE_POSE* p : {&layer->Pose()[i], &scratch[i]}) {
            p->vTranslation = {next(), next(), next(), next()};
            p->vRotation = {next(), next(), next(), next()};
            p->vScale = {next(), next(), next(), next()};
        }
    }
    // Bone 5 is zero on both sides, so the blended length is zero and the guard against dividing
    // by it is reached.
    scratch[5].vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    layer->Pose()[5].vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    S_BONE_POSE expected[kBones];
    std::memcpy(expected, scratch, sizeof(scratch));
    // Neither pose is reset between passes, so each weight blends over the previous result and a
    // difference in an early pass carries on into the later ones.
    for (float layerWeight : {0.7f, 1.0f, 3.0f}) {
        ReferenceBlend(layer->Pose(), expected, map, kEntries, kBones, weights, layerWeight);
        layer->BlendWeighted(scratch, skeleton, layerWeight);
        EXPECT_EQ(0, std::memcmp(expected, scratch, sizeof(scratch))) << layerWeight;
    }
    // This layer was created directly and belongs to no controller, so the test has to destroy it.
    CMotionLayer::Destroy(layer);
}

// One bone more than the scratch pose holds would write past its end. Adding a layer therefore
// returns null, and an update with such a skeleton leads to no sampling and no written pose.
TEST_F(MotionControllerTest, SkeletonLargerThanTheScratchPoseIsRefused)
{
    S_MOTION_SKELETON big = skeleton;
    big.nBoneCount = CMotionController::kScratchBones + 1;
    int32_t table[1] = {0};
    EXPECT_EQ(controller.AddLayer(1, 1, 0.0f, 0.0f, big, table), nullptr);
    controller.Play(1, 0, 1, 11, 0, nullptr);
    controller.Update(big, 0.1f);
    controller.ExecuteCommands();
    EXPECT_TRUE(engine.samples.empty());
    EXPECT_EQ(engine.writes, 0);
}

TEST_F(MotionControllerTest, ListenerFlagsGateTheFirstFourCallbacks)
{
    // This listener asks for end callbacks alone. The start of motion 11 is therefore missing from
    // the log, while the event arrives although no flag asks for it. In the single step of 2.0 the
    // event at 0.1 is reported before the end.
    CLoggingListener endOnly(IMotionListener::ON_END);
    controller.SetListener(&endOnly);
    const S_MOTION_EVENT event = {0.1f, 3};
    controller.Play(1, 0, 0, 11, 1, &event);
    Step(2.0f);
    EXPECT_EQ(endOnly.log, (Log{"event 3 11", "end 11"}));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
