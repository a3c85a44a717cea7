/*
 * Checks the pacing of the client's main loop without a window, GPU, socket or real time. A
 * hand-set clock supplies the milliseconds, and a recording host answers the loop's questions from
 * plain flags and logs the work it is told to do. Each loop test arms the timers, moves the clock,
 * calls StepFrame for the frame side or FrameTick for the network side, and compares the log. The
 * application's time sample is global, so it is set to zero before each fixture test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Client/App/FrameLoop.h"

namespace CALYXO_TEST_FILE {

namespace {

class CManualClock : public IClockSource {
public:
    uint32_t NowMs() override { return now; }
    uint32_t now = 0;
};

// The defaults let a frame through: window active, GPU idle, benchmark running. Questions leave no
// trace in the log, and cache timers go to their own list, so the expected call strings contain
// neither.
class CRecordingHost : public ILoopHost {
public:
    bool IsConnected() override { return connected; }
    void SendHeartbeat() override { calls.push_back("heartbeat"); }
    void FlushConnection() override { calls.push_back("flush"); }
    void PollConnection(uint32_t count) override { calls.push_back("poll" + std::to_string(count)); }
    bool HasUrgentSend() override { return urgent; }
    bool IsMainWindowActive() override { return active; }
    bool IsGpuIdle() override { return gpuIdle; }
    void AbandonGpuWait() override { calls.push_back("abandon"); }
    void Present() override { calls.push_back("present"); }
    void UpdateCacheTimers(float s) override { cacheSeconds.push_back(s); }
    bool IsBenchmarkFinished() override { return finished; }
    void UpdateTasks(float s) override
    {
        calls.push_back("update");
        deltas.push_back(s);
    }
    void RenderScene() override { calls.push_back("render"); }
    void StepSound() override { calls.push_back("sound"); }

    // Joins the log with single spaces, so one comparison checks both the calls and their order,
    // as in "flush poll2".
    std::string Calls() const
    {
        std::string out;
        for (const auto& c : calls)
            out += (out.empty() ? "" : " ") + c;
        return out;
    }

    bool connected = false, urgent = false, active = true, gpuIdle = true, finished = false;
    std::vector<std::string> calls;
    std::vector<float> deltas, cacheSeconds;
};

struct CLoopFixture : ::testing::Test {
    void SetUp() override { SetAppTimeMs(0); }
    CManualClock clock;
    CRecordingHost host;
    // Declared last because members are built in order and the loop is constructed from the clock
    // and the host.
    CFrameLoop loop{clock, host};
};

} // namespace

TEST(FrameLoopClock, ElapsedMsAllowsForTheCounterWrapping)
{
    // Across the wrap the expected count is 0xF up to the highest value plus 0x10 after it, 0x1F;
    // without a wrap it is the plain difference.
    EXPECT_EQ(ElapsedMs(0xFFFFFFF0u, 0x10u), 0x1Fu);
    EXPECT_EQ(ElapsedMs(100, 350), 250u);
}

TEST_F(CLoopFixture, NothingRunsUntilTheTimersAreArmed)
{
    clock.now = 5000;
    EXPECT_EQ(loop.StepFrame(), 0);
    loop.FrameTick();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(CLoopFixture, FramesArePacedAtSixteenMilliseconds)
{
    clock.now = 1000;
    // Sampling before arming makes the timers start at 1000; started from zero, the frame would
    // already be due at 1015.
    loop.SampleClock();
    loop.ArmLoopTimers(16, 200);
    clock.now = 1015;
    // The result is 1 for an armed loop even when no frame is due, so the empty log is what proves
    // that nothing ran.
    EXPECT_EQ(loop.StepFrame(), 1);
    EXPECT_TRUE(host.calls.empty());
    clock.now = 1016;
    EXPECT_EQ(loop.StepFrame(), 1);
    // Present comes before render, so a frame first shows what was drawn earlier.
    EXPECT_EQ(host.Calls(), "present update render sound");
    ASSERT_EQ(host.deltas.size(), 1u);
    EXPECT_FLOAT_EQ(host.deltas[0], 0.016f);
    EXPECT_EQ(loop.GetLastFrameTime(), 1016u);
    EXPECT_EQ(GetAppTimeMs(), 1016u);
}

TEST_F(CLoopFixture, InactiveWindowGetsFramesEightTimesLessOften)
{
    loop.ArmLoopTimers(16, 200);
    host.active = false;
    // Eight times 16 is 128, so 127 is the last millisecond without a frame.
    clock.now = 127;
    loop.StepFrame();
    EXPECT_TRUE(host.calls.empty());
    clock.now = 128;
    loop.StepFrame();
    ASSERT_EQ(host.deltas.size(), 1u);
    EXPECT_FLOAT_EQ(host.deltas[0], 0.128f);
}

TEST_F(CLoopFixture, BusyGpuSkipsTheFrameWithoutMovingTheLastFrameTime)
{
    loop.ArmLoopTimers(16, 200);
    host.gpuIdle = false;
    clock.now = 40;
    loop.StepFrame();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(loop.GetLastFrameTime(), 0u);
    host.gpuIdle = true;
    clock.now = 41;
    loop.StepFrame();
    ASSERT_EQ(host.deltas.size(), 1u);
    // The skipped attempt at 40 left the last frame time at 0, so the next delta covers all 41 ms
    // and no game time is lost.
    EXPECT_FLOAT_EQ(host.deltas[0], 0.041f);
}

TEST_F(CLoopFixture, AGpuThatNeverReportsDoneHoldsTheFrameForAtMostTheWaitLimit)
{
    loop.ArmLoopTimers(16, 200);
    host.gpuIdle = false;
    // The last try inside the limit is at 1984 ms, since the 2.0 second delta below puts the limit
    // at 2000.
    for (uint32_t t = 16; t < CFrameLoop::kGpuWaitLimitMs; t += 16) {
        clock.now = t;
        loop.StepFrame();
    }
    EXPECT_TRUE(host.calls.empty());
    clock.now = CFrameLoop::kGpuWaitLimitMs;
    loop.StepFrame();
    EXPECT_EQ(host.Calls(), "abandon present update render sound");
    EXPECT_EQ(loop.GetLastFrameTime(), CFrameLoop::kGpuWaitLimitMs);
    ASSERT_EQ(host.deltas.size(), 1u);
    EXPECT_FLOAT_EQ(host.deltas[0], 2.0f);
    // The next frame waits again, from its own start.
    host.calls.clear();
    // The GPU is still busy; one millisecond short of a full limit after the forced frame, nothing
    // may run.
    clock.now += CFrameLoop::kGpuWaitLimitMs - 1;
    loop.StepFrame();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(CLoopFixture, FinishedBenchmarkStandsStillWhileCacheTimersRunOn)
{
    loop.ArmLoopTimers(16, 200);
    host.finished = true;
    clock.now = 20;
    loop.StepFrame();
    ASSERT_EQ(host.deltas.size(), 1u);
    // Tasks still get their update, but with zero seconds, while the cache timers receive the real
    // 20 ms.
    EXPECT_EQ(host.deltas[0], 0.0f);
    EXPECT_FLOAT_EQ(host.cacheSeconds[0], 0.020f);
}

TEST_F(CLoopFixture, NetworkStepCatchesUpByCountAndCarriesTheRemainder)
{
    clock.now = 10000;
    loop.SampleClock();
    loop.ArmLoopTimers(16, 200);
    clock.now = 10199;
    loop.FrameTick();
    EXPECT_TRUE(host.calls.empty());
    clock.now = 10450;
    loop.FrameTick();
    // 450 ms hold two whole steps of 200, passed as one poll with count 2. The remaining 50 ms
    // keep the last step at 10400, which makes the next step due at 10600.
    EXPECT_EQ(host.Calls(), "flush poll2");
    EXPECT_EQ(loop.GetLastNetworkStep(), 10400u);
    host.calls.clear();
    clock.now = 10600;
    loop.FrameTick();
    EXPECT_EQ(host.Calls(), "flush poll1");
    EXPECT_EQ(loop.GetLastNetworkStep(), 10600u);
}

TEST_F(CLoopFixture, NetworkStepAcrossTheCounterWrap)
{
    loop.ArmLoopTimers(16, 200);
    loop.SetLastNetworkStep(0xFFFFFF00u);
    clock.now = 0x00000100u; // 0x1FF elapsed by the one-less rule
    loop.FrameTick();
    EXPECT_EQ(host.Calls(), "flush poll2");
    // 0x1FF is 511, so two steps leave 111. The last step must therefore be 0x91, the current time
    // less the remainder; adding 400 to the old value would give 0x90 and fail here.
    EXPECT_EQ(ElapsedMs(loop.GetLastNetworkStep(), clock.now), 0x1FFu - 400u);
}

TEST_F(CLoopFixture, UrgentSendPollsOnceAtOnce)
{
    loop.ArmLoopTimers(16, 200);
    host.urgent = true;
    clock.now = 50;
    loop.FrameTick();
    EXPECT_EQ(host.Calls(), "flush poll1");
    // Only 50 ms have passed, yet the poll runs and the 200 ms interval restarts from it.
    EXPECT_EQ(loop.GetLastNetworkStep(), 50u);
}

TEST_F(CLoopFixture, HeartbeatEveryThirtySecondsWhileConnected)
{
    loop.ArmLoopTimers(16, 200);
    loop.ArmHeartbeat(30000);
    host.connected = true;
    clock.now = 29999;
    loop.SetLastNetworkStep(29999); // keep the network step out of the picture
    loop.FrameTick();
    EXPECT_TRUE(host.calls.empty());
    clock.now = 30000;
    loop.FrameTick();
    EXPECT_EQ(host.Calls(), "heartbeat");
    host.calls.clear();
    host.connected = false;
    // 30199 ms after the last heartbeat another would be due, so only the lost connection holds it
    // back.
    clock.now = 60199;
    loop.SetLastNetworkStep(60199);
    loop.FrameTick();
    EXPECT_TRUE(host.calls.empty()); // no heartbeat without a connection
}

TEST_F(CLoopFixture, SuspendedNetworkStepStopsTheFrameTick)
{
    loop.ArmLoopTimers(16, 200);
    // With the interval left at 200, 5000 ms would have brought a flush and a poll.
    loop.SetNetworkStepInterval(0);
    clock.now = 5000;
    loop.FrameTick();
    EXPECT_TRUE(host.calls.empty());
}

}  // namespace CALYXO_TEST_FILE
