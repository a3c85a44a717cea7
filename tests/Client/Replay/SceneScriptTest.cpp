/*
 * Checks the scene script against a host that records what the script asks of it. Each test writes
 * rows with a CSceneScriptWriter and hands them to Begin(), which starts the script and then loads
 * the written text. Run() advances the script's clock, and the host's log shows which commands
 * came out and in what order. Camera tests go on with ApplyCamera(), which takes a frame time in
 * seconds and writes the resulting eye and target into its arguments. Blends start from the pose
 * the host holds, so a test that needs a certain start sets it before Run().
 */
#include "Client/Replay/SceneScript.h"
#include "tools/DataWriters/Messages/SceneScriptWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Command calls share one log, so a test can compare their order across kinds of command. The pose
// calls leave no line there and only read or change eye and target.
class FakeSceneHost : public ISceneScriptHost {
public:
    bool camera = true;
    bool finished = false;
    S_VECTOR4 eye = {0, 0, 0, 1};
    S_VECTOR4 target = {0, 0, 1, 1};
    std::vector<std::string> log;
    std::wstring lastChat;

    bool ReadDataFile(uint32_t, std::vector<uint8_t>&) override { return false; }
    bool HasSceneCamera() override { return camera; }
    void GetCameraPose(S_VECTOR4& e, S_VECTOR4& t) override
    {
        e = eye;
        t = target;
    }
    void SetCameraPose(const S_VECTOR4& e, const S_VECTOR4& t) override
    {
        eye = e;
        target = t;
    }
    void FollowActor(int32_t id, float, float, float distance) override
    {
        // The distance is cut to a whole number, so 15.0 logs as "15" and the expected line does
        // not hang on float formatting.
        log.push_back("follow " + std::to_string(id) + " " + std::to_string(int(distance)));
    }
    bool IsBenchmarkFinished() override { return finished; }
    void NextReplayStream() override { log.push_back("next"); }
    void FreezePacketStream() override { log.push_back("freeze"); }
    void ActorMotion(int32_t id, int32_t m) override { log.push_back("motion " + std::to_string(id) + " " + std::to_string(m)); }
    void SetSceneTime(int32_t h, int32_t m, int32_t w) override
    {
        log.push_back("time " + std::to_string(h) + ":" + std::to_string(m) + " w" + std::to_string(w));
    }
    void ShowChat(int32_t id, const wchar_t* text) override
    {
        // Kept as a copy, so the check after Run() does not rely on the caller's buffer still
        // being there.
        lastChat = text;
        log.push_back("chat " + std::to_string(id));
    }
    void RemoveActor(int32_t id) override { log.push_back("remove " + std::to_string(id)); }
    void PlayActorSound(int32_t id, int32_t s) override { log.push_back("sound " + std::to_string(id) + " " + std::to_string(s)); }
};

struct SceneFixture : ::testing::Test {
    // Declared before the script, which is given its address in SetUp(), so the host is destroyed
    // after the script.
    FakeSceneHost host;
    CSceneScript script;
    void SetUp() override { script.SetHost(&host); }
    void Load(const tools::CSceneScriptWriter& w)
    {
        // The string dies when Load() returns, so LoadText() has to be finished with these bytes
        // by then.
        const std::string text = w.Text();
        script.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    // Start() finds no file here and sets the script running; the text then comes from memory.
    void Begin(const tools::CSceneScriptWriter& w)
    {
        script.Start(0);
        Load(w);
    }
};

} // namespace

TEST_F(SceneFixture, CommandsRunAtTheirDelaysAndZeroDelayJoinsTheStep)
{
    tools::CSceneScriptWriter w;
    w.Row(5, "SCENETIME", {"18", "30", "2"})
        .Row(0, "ACTION", {"7", "3"})
        .Row(10, "REMOVE", {"7"})
        .Row(0, "SOUND", {"8", "12"})
        .Row(3, "END")
        .Row(1, "SOUND", {"9", "9"});
    Begin(w);
    ASSERT_TRUE(script.IsRunning());
    // Four of the first row's five units pass, so nothing is due. The fifth brings out SCENETIME
    // together with ACTION, whose delay is 0.
    script.Run(4);
    EXPECT_TRUE(host.log.empty());
    script.Run(1);
    EXPECT_EQ(host.log, (std::vector<std::string>{"time 18:30 w2", "motion 7 3"}));
    // A delay counts from the row before it: REMOVE comes 10 after the step at 5, at 15 in all,
    // and END follows 3 later at 18.
    script.Run(10);
    EXPECT_EQ(host.log.size(), 4u);
    EXPECT_EQ(host.log[3], "sound 8 12");
    script.Run(3);
    EXPECT_EQ(host.log.back(), "next");
    EXPECT_FALSE(script.IsRunning());
    script.Run(50);
    EXPECT_EQ(host.log.size(), 5u); // rows after END were never compiled
}

TEST_F(SceneFixture, NothingRunsWithoutTheSlotZeroCamera)
{
    tools::CSceneScriptWriter w;
    w.Row(0, "REMOVE", {"1"});
    Begin(w);
    host.camera = false;
    script.Run(10);
    EXPECT_TRUE(host.log.empty());
    host.camera = true;
    // No further time is needed once the camera is back: the row has waited and was not dropped.
    script.Run(0);
    EXPECT_EQ(host.log, (std::vector<std::string>{"remove 1"}));
}

TEST_F(SceneFixture, Special1FreezesOncePerStepAndStaysCurrent)
{
    tools::CSceneScriptWriter w;
    w.Row(2, "REMOVE", {"1"}).Row(0, "SPECIAL1").Row(1, "REMOVE", {"2"});
    Begin(w);
    script.Run(2);
    EXPECT_EQ(host.log, (std::vector<std::string>{"remove 1", "freeze"}));
    // Each run calls the host again even with no time passing, so two runs take the log from 2
    // lines to 4. The REMOVE behind SPECIAL1 needs one more unit and is not reached.
    script.Run(0);
    script.Run(0);
    EXPECT_EQ(host.log.size(), 4u);
    EXPECT_TRUE(script.IsRunning());
}

TEST_F(SceneFixture, KeyWithoutDurationMovesTheCameraAtOnce)
{
    tools::CSceneScriptWriter w;
    // The first three values are the eye, the next three the target, and the seventh is the
    // duration in seconds. A duration of 0 leaves nothing to blend.
    w.Row(0, "SET", {"10", "20", "30", "1", "2", "3", "0", "0"});
    Begin(w);
    script.Run(0);
    EXPECT_FLOAT_EQ(host.eye.x, 10.0f);
    EXPECT_FLOAT_EQ(host.target.z, 3.0f);
    // Values far from the key, so a call that left its arguments alone would fail the checks
    // below.
    S_VECTOR4 eye = {99, 99, 99, 1}, target = {99, 99, 99, 1};
    script.ApplyCamera(eye, target, 0.5f);
    EXPECT_FLOAT_EQ(eye.y, 20.0f);
    EXPECT_FLOAT_EQ(target.x, 1.0f);
}

TEST_F(SceneFixture, KeyBlendEasesInAndOutOverItsDuration)
{
    host.eye = {0, 0, 0, 1};
    host.target = {0, 0, 10, 1};
    tools::CSceneScriptWriter w;
    w.Row(0, "SET", {"100", "0", "0", "0", "0", "20", "2.0", "3"});
    Begin(w);
    script.Run(0);
    S_VECTOR4 eye = host.eye, target = host.target;
    script.ApplyCamera(eye, target, 0.5f); // x = 0.25: 0.5 - cos(pi / 4) / 2
    EXPECT_NEAR(eye.x, 100.0f * (0.5f - 0.70710678f * 0.5f), 1e-3);
    // The arguments still hold the last result, yet the eye lands on 50, midway from 0 to 100. The
    // blend therefore works from its stored start pose, not from what is passed in.
    script.ApplyCamera(eye, target, 0.5f); // halfway
    EXPECT_NEAR(eye.x, 50.0f, 1e-3);
    EXPECT_NEAR(target.z, 15.0f, 1e-3);
    EXPECT_FLOAT_EQ(eye.w, 1.0f);
    // 2.5 s have now passed of a 2 s blend; the progress stops at 1 instead of swinging back along
    // the cosine.
    script.ApplyCamera(eye, target, 1.5f); // past the end
    EXPECT_FLOAT_EQ(eye.x, 100.0f);
    // While the benchmark is finished the blend stands still.
    tools::CSceneScriptWriter again;
    again.Row(0, "SET", {"0", "0", "0", "0", "0", "0", "2.0", "0"});
    host.eye = {100, 0, 0, 1};
    Begin(again);
    script.Run(0);
    host.finished = true;
    script.ApplyCamera(eye, target, 1.0f);
    EXPECT_FLOAT_EQ(eye.x, 100.0f);
}

TEST_F(SceneFixture, PathFollowsTheSplineThroughTheMiddlePoints)
{
    tools::CSceneScriptWriter w;
    // SS gives the first spline point and the SC rows the next three. The camera travels only
    // between the second and third, while the outer two shape the curve.
    w.Row(0, "SS", {"0", "0", "0", "0", "0", "0"})
        .Row(0, "SC", {"10", "0", "0", "0", "0", "0", "4", "0"})
        .Row(0, "SC", {"20", "10", "0", "0", "0", "0", "4", "0"})
        .Row(0, "SC", {"30", "10", "0", "0", "0", "0", "4", "0"});
    Begin(w);
    script.Run(0);
    ASSERT_EQ(script.GetCameraMode(), CSceneScript::CAMERA_PATH);
    S_VECTOR4 eye = host.eye, target = host.target;
    script.ApplyCamera(eye, target, 0.0f);
    EXPECT_FLOAT_EQ(eye.x, 10.0f);
    // In x the weights give (0 + 90 + 180 - 30) / 16 = 15, and in y (0 + 0 + 90 - 10) / 16 = 5.
    script.ApplyCamera(eye, target, 2.0f); // t = 0.5: weights (-1/16, 9/16, 9/16, -1/16)
    EXPECT_FLOAT_EQ(eye.x, 15.0f);
    EXPECT_FLOAT_EQ(eye.y, 5.0f);
    script.ApplyCamera(eye, target, 2.0f);
    EXPECT_FLOAT_EQ(eye.x, 20.0f);
    EXPECT_FLOAT_EQ(eye.y, 10.0f);
}

TEST_F(SceneFixture, AttachBlendsFromTheStartPoseOntoTheFollowCamera)
{
    host.eye = {0, 0, 0, 1};
    tools::CSceneScriptWriter w;
    w.Row(0, "ATTACH", {"42", "0.5", "0.2", "15", "1.0", "0"});
    Begin(w);
    script.Run(0);
    EXPECT_EQ(host.log, (std::vector<std::string>{"follow 42 15"}));
    // Here the passed pose stands for the follow camera and is the end of the blend. A quarter of
    // the 1 s blend from 0 towards 40 gives 10, so this one is linear; the cosine ease would give
    // about 5.9.
    S_VECTOR4 eye = {40, 0, 0, 1}, target = {0, 0, 0, 1};
    script.ApplyCamera(eye, target, 0.25f);
    EXPECT_FLOAT_EQ(eye.x, 10.0f);
}

TEST_F(SceneFixture, ChatTextArrivesAsUtf16)
{
    tools::CSceneScriptWriter w;
    // The UTF-8 bytes of five characters, three bytes each. A hex escape runs on as long as hex
    // digits follow, and the comma is what ends the last one.
    w.Row(0, "CHAT", {"5", "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF, world"});
    Begin(w);
    script.Run(0);
    EXPECT_EQ(host.lastChat, L"\u3053\u3093\u306B\u3061\u306F, world");
}

}  // namespace CALYXO_TEST_FILE
