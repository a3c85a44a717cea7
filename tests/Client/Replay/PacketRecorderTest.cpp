/*
 * Drives a CPacketRecorder through a fake host that keeps the clock, the data files and a call log
 * in memory, and checks playback, benchmark runs and recording tenth by tenth. A test puts streams
 * into host.files, sets the clock and calls Step; the player reads time and data back through the
 * host, and its calls land in the log or the delivered list. Run r, counted from 0, takes its
 * stream from id 0x05020065 + 2 * r, and its scene script has the next id. SetHost has to come
 * before playback starts, and the clock has to move before Step for later records to fall due.
 */
#include "Client/Replay/PacketRecorder.h"
#include "Client/Replay/PacketReplayHost.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Records every call the player makes, stamped with the clock in tenths of a second.
class RecordingHost : public IPacketReplayHost {
public:
    // Milliseconds. Starting at 100000 makes the log stamps begin at 1000, so with this base a
    // stamp of 1015 means 15 tenths after the start.
    uint32_t nowMs = 100000;
    // Keyed by the full data id. An id left out makes ReadDataFile fail, which is how a test with
    // a single stream ends playback after run 0.
    std::map<uint32_t, std::vector<uint8_t>> files;
    std::vector<std::string> log;
    std::vector<std::vector<uint8_t>> delivered;
    // Returned by both request calls without being incremented, so requests share one serial until
    // the test changes it.
    int nextSerial = 1;
    bool loop = false;
    bool scoreWindow = false;
    bool runShown = true; // the world entry has started the current run
    // Sum of the tenths passed to RunSceneScript. It stands still while the player holds a record
    // back, which the tests use to see that scene time is frozen too.
    uint32_t sceneElapsed = 0;
    int sceneRuns = 0;

    // The integer division drops the part below 100 ms, so calls within one tenth get the same
    // stamp.
    void Log(const std::string& s) { log.push_back(std::to_string(nowMs / 100) + ":" + s); }

    uint32_t NowMs() override { return nowMs; }
    bool ReadDataFile(uint32_t id, std::vector<uint8_t>& bytes) override
    {
        auto it = files.find(id);
        if (it == files.end())
            return false;
        bytes = it->second;
        return true;
    }
    // Keeps a copy of the bytes, so they can be compared after the stream has been dropped. A
    // record needs at least one byte; a missing second byte is logged as -1.
    void DeliverReceivedRecord(const uint8_t* data, uint32_t length) override
    {
        delivered.emplace_back(data, data + length);
        Log("recv " + std::to_string(data[0]) + "/" + std::to_string(length > 1 ? data[1] : -1));
    }
    void RefreshActor(uint32_t id) override { Log("refresh " + std::to_string(id)); }
    int SendActorRequest(uint8_t c, uint8_t i, uint32_t id) override
    {
        Log("req " + std::to_string(c) + "/" + std::to_string(i) + " " + std::to_string(id));
        return nextSerial;
    }
    int RequestActorDetails(uint32_t id) override
    {
        Log("req 2/75 " + std::to_string(id));
        return nextSerial;
    }
    void AddPendingRequest(int serial, uint32_t id) override
    {
        Log("pending " + std::to_string(serial) + " " + std::to_string(id));
    }
    void ClearPendingRequests() override { Log("clear pending"); }
    void SendStartMarkerCommand() override { Log("start marker"); }
    void EnterWorld(const uint8_t* b) override { Log("enter " + std::to_string(b[0]) + "/" + std::to_string(b[1])); }
    // Left out of the log, like StopSceneScript and ClosePreloadedFiles, so the tests that compare
    // the whole log do not depend on these calls.
    void ProcessChangedActors() override {}
    void LeaveWorld() override { Log("leave world"); }
    void PrepareBenchmarkWorld(uint32_t id) override { Log("prepare " + std::to_string(id)); }
    void SetFrameCounting(int on) override { Log("counting " + std::to_string(on)); }
    void ResetFrameCount() override { Log("reset count"); }
    bool IsReplayLoopEnabled() override { return loop; }
    void ShowBenchmarkFinishWindow() override { Log("finish window"); }
    void FreeScoreWindowParts() override { Log("free score windows"); }
    bool HasScoreWindow() override { return scoreWindow; }
    bool IsRunShown() override { return runShown; }
    // Logs the id relative to 0x05020000 in decimal: the script of run 0, id 0x05020066, appears
    // as "script 102".
    void StartSceneScript(uint32_t id) override { Log("script " + std::to_string(id - 0x05020000)); }
    // Counts the call before running the callback, because the callback may call back into the
    // player while its Step is still on the stack.
    void RunSceneScript(uint32_t d) override
    {
        sceneElapsed += d;
        ++sceneRuns;
        if (onSceneRun)
            onSceneRun();
    }
    std::function<void()> onSceneRun; // what the scene script does when it runs
    void StopSceneScript() override {}
    uint32_t OwnPlayerId() override { return 0x12345678; }
    void DrawLoadingFrame(int dot) override { Log("loading " + std::to_string(dot)); }
    bool OpenPreloadedFile(uint32_t id) override
    {
        Log("preload " + std::to_string(id));
        return true;
    }
    void ClosePreloadedFiles() override {}

    // Matches a whole entry, stamp included, so a call made in the wrong tenth is not found.
    bool Has(const std::string& entry) const
    {
        for (const std::string& s : log)
            if (s == entry)
                return true;
        return false;
    }
};

// Builds a seven-byte record: category, id, four zero bytes and one free byte that lets a test
// tell records apart.
std::vector<uint8_t> Rec(uint8_t category, uint8_t id, uint8_t extra = 0)
{
    return {category, id, 0, 0, 0, 0, extra};
}

// The host is declared before the player that points to it, so it is destroyed after the player.
struct ReplayFixture : ::testing::Test {
    RecordingHost host;
    CPacketRecorder player;
    void SetUp() override { player.SetHost(&host); }
    // Takes the time since the start, not since the previous step, whereas the delays given to the
    // stream writer count from the record before.
    void StepAt(uint32_t tenthsAfterStart)
    {
        host.nowMs = 100000 + tenthsAfterStart * 100;
        player.Step();
    }
};

} // namespace

// The delays 5, 0 and 10 put the records at tenths 5, 5 and 15. Steps at 4 and 14 fall one tenth
// short and must deliver nothing new.
TEST_F(ReplayFixture, RecordsReachTheReceiveEntryAtTheirRecordedTenths)
{
    tools::CReplayStreamWriter w(777);
    w.Received(5, Rec(1, 2)).Received(0, Rec(1, 3)).Received(10, Rec(3, 4));
    host.files[0x05020065] = w.Bytes();
    ASSERT_EQ(player.StartPlayback(), 1);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.GetReplayPlayerId(), 777u);

    StepAt(4);
    EXPECT_TRUE(host.delivered.empty());
    StepAt(5);
    StepAt(14);
    StepAt(15);
    // The next run has no stream: playback ends there, freeing the score windows.
    EXPECT_EQ(host.log, (std::vector<std::string>{"1005:recv 1/2", "1005:recv 1/3", "1015:recv 3/4",
                                                  "1015:clear pending", "1015:counting 0",
                                                  "1015:free score windows"}));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetRunIndex(), 1);
    // The steps pass 4, 1, 9 and 1 tenths to the scene script, 15 in all, so the step that ends
    // playback still runs it.
    EXPECT_EQ(host.sceneElapsed, 15u);
}

// After the start marker, a guarded reply waits until a request with the same category and id has
// been sent. The last record, due five tenths after the others, keeps the stream from running out
// during the test.
TEST_F(ReplayFixture, GuardedRepliesWaitForTheirRequestAndTakeTheOldestSerial)
{
    tools::CReplayStreamWriter w(1);
    w.Received(1, Rec(24, 7)).StartMarker(0).Received(1, Rec(24, 7)).Received(0, Rec(2, 3)).Received(0, Rec(2, 52))
        .Received(5, Rec(9, 9));
    host.files[0x05020065] = w.Bytes();
    ASSERT_EQ(player.StartPlayback(), 1);

    // Before the start marker nothing is held, not even category 24.
    StepAt(1);
    EXPECT_EQ(host.delivered.size(), 1u);
    EXPECT_TRUE(host.Has("1001:start marker"));
    // The second (24, 7) is held: no request made yet; time and scene script stand still.
    const uint32_t sceneBefore = host.sceneElapsed;
    // The held reply has been due since tenth 2, one tenth after the marker. Neither this step nor
    // the one at 8 may let it through.
    StepAt(2);
    StepAt(8);
    EXPECT_EQ(host.delivered.size(), 1u);
    EXPECT_EQ(host.sceneElapsed, sceneBefore + 0);

    // The arguments are serial, category, id. Two serials go under (24, 7) so that the order in
    // which they come out can be checked.
    player.OnReplaySend(41, 24, 7);
    player.OnReplaySend(42, 24, 7);
    player.OnReplaySend(50, 2, 3);
    StepAt(9);
    // (24, 7) and (2, 3) go; (2, 52) is guarded and nothing is queued under it.
    ASSERT_EQ(host.delivered.size(), 3u);
    EXPECT_EQ(host.delivered[2][0], 2);
    EXPECT_EQ(host.delivered[2][1], 3);
    // Delivering the reply does not use up its serial: both are still queued after the step and
    // come out oldest first. An empty queue gives 0, as does a pair nothing was sent under.
    EXPECT_EQ(player.TakePendingSerial(24, 7), 41);
    EXPECT_EQ(player.TakePendingSerial(24, 7), 42);
    EXPECT_EQ(player.TakePendingSerial(24, 7), 0);
    EXPECT_EQ(player.TakePendingSerial(130, 1), 0);

    player.OnReplaySend(60, 2, 52);
    StepAt(10);
    // Waiting time does not count towards later delays. The (9, 9) record is due five tenths after
    // (2, 52) is released, so this step delivers one record and not two.
    EXPECT_EQ(host.delivered.size(), 4u);
}

// Replies of category 20 (the target status refresh 20/1 and the status query 20/2) are not
// guarded: after the start marker they play when due without a request, and a request made
// before a later one leaves its serial queued for the dispatch to take.
TEST_F(ReplayFixture, TargetRepliesPlayWhenDueWithOrWithoutTheirRequest)
{
    tools::CReplayStreamWriter w(1);
    // The marker comes first, so the hold-back is already on for the replies, which fall due at
    // tenths 1, 1 and 3.
    w.StartMarker(0).Received(1, Rec(20, 1)).Received(0, Rec(20, 2)).Received(2, Rec(20, 1)).Received(5, Rec(9, 9));
    host.files[0x05020065] = w.Bytes();
    ASSERT_EQ(player.StartPlayback(), 1);
    // A step with no time elapsed still handles records whose delay is 0, here the start marker.
    StepAt(0);
    EXPECT_TRUE(host.Has("1000:start marker"));
    StepAt(1);
    ASSERT_EQ(host.delivered.size(), 2u);
    EXPECT_EQ(host.delivered[0][1], 1);
    EXPECT_EQ(host.delivered[1][1], 2);
    EXPECT_EQ(player.TakePendingSerial(20, 1), 0);
    EXPECT_EQ(host.sceneElapsed, 1u);

    player.OnReplaySend(33, 20, 1);
    StepAt(3);
    ASSERT_EQ(host.delivered.size(), 3u);
    EXPECT_EQ(player.TakePendingSerial(20, 1), 33);
    EXPECT_EQ(player.TakePendingSerial(20, 1), 0);
}

// Kind 2 refreshes an actor, kinds 3, 4 and 10 send the requests 6/26, 6/48 and 2/75, and the
// placement enters the world. The twelve bytes of kind 7 cause no host call, but must be stepped
// over exactly for the record behind them to be read.
TEST_F(ReplayFixture, ActorKindsCallTheGameAndRegisterSerials)
{
    tools::CReplayStreamWriter w(1);
    w.ActorValue(1, 2, 100).ActorValue(0, 3, 101).ActorValue(0, 4, 102).ActorValue(0, 10, 103)
        .Placement(0, 5, -1, 2, 3, 4).Raw(0, 7, std::vector<uint8_t>(12, 0xEE)).ActorValue(1, 10, 104)
        .Received(1, Rec(5, 5));
    host.files[0x05020065] = w.Bytes();
    ASSERT_EQ(player.StartPlayback(), 1);
    host.nextSerial = 7;
    StepAt(1);
    EXPECT_EQ(host.log, (std::vector<std::string>{"1001:refresh 100", "1001:req 6/26 101", "1001:pending 7 101",
                                                  "1001:req 6/48 102", "1001:pending 7 102", "1001:req 2/75 103",
                                                  "1001:pending 7 103", "1001:enter 129/51"}));
    // A serial below 1 registers nothing; a negative re-request serial ends the step before
    // the scene script runs.
    host.log.clear();
    // With -1 as the serial, the log shows the request for actor 104 but no pending entry after
    // it.
    host.nextSerial = -1;
    const int runs = host.sceneRuns;
    StepAt(2);
    EXPECT_EQ(host.log, (std::vector<std::string>{"1002:req 2/75 104"}));
    EXPECT_EQ(host.sceneRuns, runs);
    // The interrupted step has still consumed its record: the next one goes on to the (5, 5)
    // record instead of asking for actor 104 again.
    StepAt(3);
    EXPECT_EQ(host.delivered.size(), 1u);
}

// Each run holds one record with a delay of 2, and a new run's time starts at the step that ended
// the one before. The runs therefore end at tenths 2, 4, 6 and 8, the last with the finish window
// at stamp 1008.
TEST_F(ReplayFixture, FourRunsPlayInOrderThenTheBenchmarkFinishes)
{
    for (int i = 0; i < 4; ++i) {
        tools::CReplayStreamWriter w(500 + i);
        w.Received(2, Rec(static_cast<uint8_t>(10 + i), 1));
        host.files[0x05020065 + 2 * i] = w.Bytes();
    }
    player.StartBenchmark();
    // The world is prepared with the player id from the first stream's header, before any step is
    // taken.
    EXPECT_TRUE(host.Has("1000:prepare 500"));
    player.LoadSceneScriptOfRun();
    uint32_t t = 0;
    for (int run = 0; run < 4; ++run) {
        EXPECT_EQ(player.GetRunIndex(), run);
        EXPECT_EQ(player.GetReplayPlayerId(), 500u + run);
        player.LoadSceneScriptOfRun();
        // The script ids are logged as 102, 104, 106 and 108, each one above the id of that run's
        // stream.
        EXPECT_TRUE(host.Has(std::to_string(1000 + t) + ":script " + std::to_string(0x66 + 2 * run)));
        t += 2;
        StepAt(t);
        ASSERT_EQ(host.delivered.size(), static_cast<size_t>(run + 1));
        EXPECT_EQ(host.delivered.back()[0], 10 + run);
    }
    EXPECT_TRUE(player.IsFinished());
    EXPECT_TRUE(player.IsPlaying()); // the last stream stays loaded but still
    EXPECT_TRUE(host.Has("1008:finish window"));
    const int runs = host.sceneRuns;
    StepAt(30);
    EXPECT_EQ(host.sceneRuns, runs); // nothing advances once finished

    // Finishing leaves the last stream loaded; the reset is what unloads it and clears the
    // finished state.
    player.ResetBenchmark();
    EXPECT_FALSE(player.IsFinished());
    EXPECT_EQ(player.GetRunIndex(), 0);
    EXPECT_FALSE(player.IsPlaying());
}

// The last run's scene script reaches its end in the step whose stream finished the benchmark
// (a step that catches up after a stall covers both): the finish window stays.
TEST_F(ReplayFixture, AScriptEndInTheFinishingStepKeepsTheFinish)
{
    for (int i = 0; i < 4; ++i)
        host.files[0x05020065 + 2 * i] = tools::CReplayStreamWriter(500 + i).Received(2, Rec(10, 1)).Bytes();
    ASSERT_EQ(player.StartBenchmark(), 1);
    // The steps at 2, 4 and 6 end runs 0 to 2 and leave run 3 with its record due at 8.
    for (int run = 0; run < 3; ++run)
        StepAt(2 * run + 2);
    ASSERT_EQ(player.GetRunIndex(), 3);
    host.onSceneRun = [this] { player.NextStream(); }; // the scene's end command
    // At 20 the last record is long due, so the stream finishes the benchmark first and the scene
    // callback then calls NextStream inside the same step. That call must not start another run or
    // close the result.
    StepAt(20);
    EXPECT_TRUE(player.IsFinished());
    EXPECT_EQ(player.GetRunIndex(), 0);
    EXPECT_TRUE(player.IsPlaying());
    const auto finish = std::find(host.log.begin(), host.log.end(), "1020:finish window");
    ASSERT_NE(finish, host.log.end());
    // Searches from the finish entry onwards, since what matters is that nothing frees the score
    // windows after they are shown.
    EXPECT_EQ(std::find(finish, host.log.end(), "1020:free score windows"), host.log.end());
    const size_t logged = host.log.size();
    host.onSceneRun = nullptr;
    // Called outside a step as well, NextStream does nothing once finished: the run index and the
    // log stay as they were.
    player.NextStream();
    EXPECT_EQ(player.GetRunIndex(), 0);
    EXPECT_EQ(host.log.size(), logged);
}

// A slow machine enters a run's world after its stream is over: the run ends only once its
// world is shown, so the next run does not start under the entry and the last one does not
// finish the benchmark (which stops the world's clock) before its result can show.
TEST_F(ReplayFixture, AStreamOverBeforeItsWorldIsShownEndsTheRunOnlyOnceItIs)
{
    for (int i = 0; i < 4; ++i) {
        tools::CReplayStreamWriter w(500 + i);
        w.Received(2, Rec(static_cast<uint8_t>(10 + i), 1));
        w.Received(3, Rec(static_cast<uint8_t>(20 + i), 1));
        host.files[0x05020065 + 2 * i] = w.Bytes();
    }
    ASSERT_EQ(player.StartBenchmark(), 1);
    uint32_t t = 0;
    for (int run = 0; run < 4; ++run) {
        host.runShown = false;
        t += 5;
        // Five tenths cover both records, due 2 and 5 after the run began. Delivery does not wait
        // for the world to be shown; just the end of the run does.
        StepAt(t);
        ASSERT_EQ(host.delivered.size(), static_cast<size_t>(2 * run + 2)) << run;
        EXPECT_TRUE(player.IsEndPending()) << run;
        EXPECT_EQ(player.GetRunIndex(), run);
        EXPECT_FALSE(player.IsFinished());
        // Long after the stream's end nothing moves on while the world is not shown.
        t += 600;
        StepAt(t);
        EXPECT_EQ(player.GetRunIndex(), run);
        EXPECT_FALSE(host.Has(std::to_string(1000 + t) + ":finish window"));
        // A scene script's end waits the same way.
        player.NextStream();
        EXPECT_EQ(player.GetRunIndex(), run);
        host.runShown = true;
        t += 1;
        // The pending end is acted on by the next step after the world is shown, not by the change
        // of the flag itself.
        StepAt(t);
        EXPECT_FALSE(player.IsEndPending()) << run;
    }
    EXPECT_TRUE(player.IsFinished());
    EXPECT_TRUE(host.Has(std::to_string(1000 + t) + ":finish window"));
    EXPECT_EQ(host.delivered.size(), 8u);
}

TEST_F(ReplayFixture, ABenchmarkWhoseFirstStreamCannotBeReadSaysSoAndPreparesNoWorld)
{
    // No stream at all, and one shorter than its header: neither starts a run.
    const std::vector<std::vector<uint8_t>> firstStreams = {{}, {1, 2, 3}};
    // Runs one pass more than there are entries: an empty file, a three-byte file, and finally no
    // file, where ReadDataFile itself fails. The header is a four-byte player id, so none of them
    // can start.
    for (size_t i = 0; i <= firstStreams.size(); ++i) {
        RecordingHost empty;
        CPacketRecorder recorder;
        recorder.SetHost(&empty);
        if (i < firstStreams.size())
            empty.files[0x05020065] = firstStreams[i];
        EXPECT_EQ(recorder.StartBenchmark(), 0) << i;
        EXPECT_FALSE(recorder.IsPlaying()) << i;
        // An empty log shows that the failed start made no logged host call, not even to prepare
        // the world.
        EXPECT_TRUE(empty.log.empty()) << i;
    }
    tools::CReplayStreamWriter w(500);
    w.Received(2, Rec(10, 1));
    host.files[0x05020065] = w.Bytes();
    EXPECT_EQ(player.StartBenchmark(), 1);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(host.Has("1000:prepare 500"));
}

// With a one-tenth stream per run, steps 1 to 4 end runs 0 to 3. The fourth wraps round to run 0
// and resets the frame count instead of finishing, and step 5 ends run 0 again, which leaves the
// index at 1.
TEST_F(ReplayFixture, LoopFlagStartsTheFirstRunAgain)
{
    for (int i = 0; i < 4; ++i)
        host.files[0x05020065 + 2 * i] = tools::CReplayStreamWriter(1).Received(1, Rec(1, 1)).Bytes();
    host.loop = true;
    ASSERT_EQ(player.StartPlayback(), 1);
    for (int t = 1; t <= 5; ++t)
        StepAt(t);
    EXPECT_FALSE(player.IsFinished());
    EXPECT_EQ(player.GetRunIndex(), 1);
    EXPECT_TRUE(host.Has("1004:reset count"));
}

TEST_F(ReplayFixture, MalformedStreamsStopPlaybackWithoutReadingPastTheEnd)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Kind 0 is a received record and starts with a little-endian length, here 0x7FFFFFFF with two
    // bytes behind it. Adding such a length to a read position could overflow, so it has to be
    // compared with what remains.
    std::vector<uint8_t> longLength = tools::CReplayStreamWriter(1).Raw(0, 0, {0xFF, 0xFF, 0xFF, 0x7F, 1, 2}).Bytes();
    std::vector<uint8_t> cutPlacement = tools::CReplayStreamWriter(1).Raw(0, 6, std::vector<uint8_t>(10)).Bytes();
    std::vector<uint8_t> cutHead = tools::CReplayStreamWriter(1).Received(0, Rec(1, 1)).Bytes();
    // A record head is five bytes, a four-byte delay and a kind. Three stray bytes after a
    // complete record cannot form another head.
    cutHead.insert(cutHead.end(), {0, 0, 0});
    std::vector<uint8_t> unknown = tools::CReplayStreamWriter(1).Raw(0, 9).Received(0, Rec(1, 1)).Bytes();
    std::vector<uint8_t> cutActor = tools::CReplayStreamWriter(1).Raw(0, 2, {1, 2}).Bytes();
    Case cases[] = {{"length past end", longLength}, {"cut placement", cutPlacement}, {"cut record head", cutHead},
                    {"unknown kind", unknown}, {"cut actor id", cutActor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost h;
        CPacketRecorder p;
        p.SetHost(&h);
        h.files[0x05020065] = c.bytes;
        // The start succeeds because the four-byte header is intact; the damage shows when a step
        // reads the records.
        ASSERT_EQ(p.StartPlayback(), 1);
        h.nowMs += 100;
        p.Step();
        EXPECT_FALSE(p.IsPlaying());
        // One delivery is allowed because the cut-head stream holds a complete record before the
        // damage.
        EXPECT_LE(h.delivered.size(), 1u);
    }
    // A stream without its header does not start.
    RecordingHost h;
    CPacketRecorder p;
    p.SetHost(&h);
    h.files[0x05020065] = {1, 2};
    EXPECT_EQ(p.StartPlayback(), 0);
    EXPECT_FALSE(p.IsPlaying());
}

// Kind 1 stays the current record, so what follows it is not reached. With a delay of 0 it is due
// at once in each step, and Step has to return there rather than loop on it.
TEST_F(ReplayFixture, StandingRecordWithZeroDelayDoesNotSpin)
{
    host.files[0x05020065] = tools::CReplayStreamWriter(1).Received(0, Rec(1, 1)).Raw(0, 1).Received(0, Rec(2, 2)).Bytes();
    ASSERT_EQ(player.StartPlayback(), 1);
    StepAt(1);
    StepAt(2);
    EXPECT_EQ(host.delivered.size(), 1u);
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(ReplayFixture, RequestsAreOnlyQueuedWhilePlaying)
{
    // No playback has started, so the serial is dropped and cannot be taken later.
    player.OnReplaySend(5, 24, 1);
    EXPECT_EQ(player.TakePendingSerial(24, 1), 0);
}

// Records at tenths 3, 3 and 17 are written as delays from the record before: 3, 0 and 14.
TEST_F(ReplayFixture, RecordingPlaysBackTheSameRecordsAtTheSameTenths)
{
    const std::string path = "PacketDump_test.rec";
    std::remove(path.c_str());
    player.SetRecordingPath(path);
    player.RecordReceivedPacket(Rec(1, 1).data(), 7); // ignored: not recording
    player.Arm();
    EXPECT_EQ(player.GetMode(), CPacketRecorder::MODE_ARMED);
    // A different clock base from the one used for playback below, so the times can match only if
    // both are counted from their own start.
    host.nowMs = 200000;
    player.StartRecording();
    EXPECT_EQ(player.GetMode(), CPacketRecorder::MODE_RECORDING);
    const std::vector<std::vector<uint8_t>> records = {Rec(129, 51, 1), Rec(3, 4, 2), Rec(24, 9, 3)};
    const uint32_t at[] = {3, 3, 17};
    for (size_t i = 0; i < records.size(); ++i) {
        // The extra 40 ms must be cut off rather than stored: 340 ms after the start counts as
        // tenth 3, and 1740 ms as tenth 17.
        host.nowMs = 200000 + at[i] * 100 + 40;
        player.RecordReceivedPacket(records[i].data(), static_cast<int>(records[i].size()));
    }
    // A null packet adds nothing, so the file holds just the marker and the three records.
    player.RecordReceivedPacket(nullptr, 3);
    player.StopRecording();
    EXPECT_EQ(player.GetMode(), CPacketRecorder::MODE_IDLE);

    std::ifstream in(path, std::ios::binary);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the removal, because Windows does not delete a file that this stream still
    // holds open.
    in.close();
    std::remove(path.c_str());
    tools::CReplayStreamWriter expected(0x12345678);
    expected.StartMarker(0).Received(3, records[0]).Received(0, records[1]).Received(14, records[2]);
    EXPECT_EQ(file, expected.Bytes());

    // Play the recording back: the start marker arms the hold-back, so queue the request the
    // category-24 reply waits for.
    RecordingHost h2;
    CPacketRecorder p2;
    p2.SetHost(&h2);
    h2.files[0x05020065] = file;
    ASSERT_EQ(p2.StartPlayback(), 1);
    // Queued after StartPlayback, since a request made while nothing plays is dropped; without it
    // the third record would be held and its time would be missing.
    p2.OnReplaySend(1, 24, 9);
    std::vector<uint32_t> times;
    for (uint32_t t = 0; t <= 20; ++t) {
        h2.nowMs = 100000 + t * 100;
        size_t before = h2.delivered.size();
        p2.Step();
        for (size_t k = before; k < h2.delivered.size(); ++k)
            times.push_back(t);
    }
    EXPECT_EQ(h2.delivered, records);
    EXPECT_EQ(times, (std::vector<uint32_t>{3, 3, 17}));
}

TEST_F(ReplayFixture, AWriteThatFailsStopsTheRecordingAndFreesTheFile)
{
    // A pipe whose reader has gone: the first write that reaches it fails.
    const char pipeName[] = "\\\\.\\pipe\\calyxo-recorder-write-failure";
    // The test holds the reading end and the recorder opens the writing end by name, as if it were
    // a file.
    HANDLE reader = CreateNamedPipeA(pipeName, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    player.SetRecordingPath(pipeName);
    player.Arm();
    player.StartRecording();
    ASSERT_EQ(player.GetMode(), CPacketRecorder::MODE_RECORDING);
    // Closed after the recording has started, so that opening succeeds and the failure falls on a
    // write.
    CloseHandle(reader);
    // Larger than any stdio buffer, so the write goes out at once.
    const std::vector<uint8_t> big(256 * 1024, 0x5A);
    player.RecordReceivedPacket(big.data(), static_cast<int>(big.size()));
    // The failure alone ends the recording; no StopRecording call is needed to get back to idle.
    EXPECT_EQ(player.GetMode(), CPacketRecorder::MODE_IDLE);
    player.RecordValueKind2(7);   // nothing left to write to
    EXPECT_EQ(player.GetMode(), CPacketRecorder::MODE_IDLE);

    // The failed file is closed: a new recording opens and is written in full.
    const std::string path = "PacketDump_after_failure.rec";
    std::remove(path.c_str());
    player.SetRecordingPath(path);
    player.Arm();
    player.StartRecording();
    EXPECT_EQ(player.GetMode(), CPacketRecorder::MODE_RECORDING);
    // The clock has not moved since the start, so the marker and this value are both written with
    // a delay of 0.
    player.RecordValueKind10(0x81000001u);
    player.StopRecording();
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(path.c_str());
    // Own id, a start marker, then kind 10 with the id: every word little-endian.
    const std::vector<uint8_t> expected = {0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 5,
                                           0,    0,    0,    0,    10, 0x01, 0x00, 0x00, 0x81};
    EXPECT_EQ(file, expected);
}

// Without a score window, Abort just notes the request and the stream plays on. With one, it
// leaves the world and stops playback, and the next start clears the request. The delay of 50
// keeps the stream waiting meanwhile.
TEST_F(ReplayFixture, AbortResetsOnlyWithAScoreWindow)
{
    host.files[0x05020065] = tools::CReplayStreamWriter(1).Received(50, Rec(1, 1)).Bytes();
    ASSERT_EQ(player.StartPlayback(), 1);
    player.Abort();
    EXPECT_TRUE(player.IsAbortRequested());
    EXPECT_TRUE(player.IsPlaying());
    host.scoreWindow = true;
    player.Abort();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(host.Has("1000:leave world"));
    ASSERT_EQ(player.StartPlayback(), 1);
    EXPECT_FALSE(player.IsAbortRequested());
}

TEST_F(ReplayFixture, PreloadOpensEveryListedFileOnce)
{
    // The list is read as four-byte little-endian ids: 0x03000001 and 0x03000002, logged in
    // decimal as 50331649 and 50331650. The single byte left over is no whole id and is ignored.
    host.files[0x05020064] = {0x01, 0, 0, 0x03, 0x02, 0, 0, 0x03, 0xFF};
    player.Preload();
    // The second call must add nothing to the log. In the first, a loading frame numbered from 0
    // is drawn before each file is opened.
    player.Preload();
    EXPECT_EQ(host.log, (std::vector<std::string>{"1000:loading 0", "1000:preload 50331649", "1000:loading 1",
                                                  "1000:preload 50331650"}));
}

TEST_F(ReplayFixture, ReplayActorPositionsReplaceOnlyTheirActorsWhileAStreamPlays)
{
    CPacketRecorder::S_REPLAY_ACTOR_POSITION entry;
    entry.nActorId = 0x81000200u;
    entry.anPosition[0] = 5000;
    entry.anPosition[1] = 6000;
    entry.anPosition[2] = 7000;
    // The limit itself is already out of range; valid indexes run from 0 to one below it.
    EXPECT_FALSE(player.SetReplayActorPosition(CPacketRecorder::kReplayActorPositions, entry));
    EXPECT_FALSE(player.SetReplayActorPosition(-1, entry));
    int32_t position[3] = {1, 2, 3};
    // The program's own table is empty: nothing moves, not even while playing.
    for (int i = 0; i < 4; ++i)
        host.files[0x05020065 + 2 * i] = tools::CReplayStreamWriter(1).Received(1, Rec(1, 1)).Bytes();
    ASSERT_EQ(player.StartPlayback(), 1);
    ASSERT_EQ(player.GetMode(), CPacketRecorder::MODE_PLAYING);
    EXPECT_FALSE(player.AdjustReplayActorPosition(entry.nActorId, position));
    // Id 0 must find nothing either, so a slot that was not filled in does not count as an entry
    // for actor 0.
    EXPECT_FALSE(player.AdjustReplayActorPosition(0, position));

    // Slot 2 is filled while the slots before it are empty, so the search may not stop at the
    // first empty one.
    ASSERT_TRUE(player.SetReplayActorPosition(2, entry));
    EXPECT_FALSE(player.AdjustReplayActorPosition(entry.nActorId + 1, position));
    EXPECT_EQ(1, position[0]);
    EXPECT_TRUE(player.AdjustReplayActorPosition(entry.nActorId, position));
    EXPECT_EQ(5000, position[0]);
    EXPECT_EQ(6000, position[1]);
    EXPECT_EQ(7000, position[2]);

    // Outside mode 3 the entry is left alone.
    player.StopPlayback();
    ASSERT_NE(player.GetMode(), CPacketRecorder::MODE_PLAYING);
    int32_t later[3] = {1, 2, 3};
    // The entry is still in the table after playback stops; it is the mode that switches the
    // replacement off.
    EXPECT_FALSE(player.AdjustReplayActorPosition(entry.nActorId, later));
    EXPECT_EQ(1, later[0]);
    player.Arm();
    ASSERT_EQ(player.GetMode(), CPacketRecorder::MODE_ARMED);
    EXPECT_FALSE(player.AdjustReplayActorPosition(entry.nActorId, later));
}

TEST_F(ReplayFixture, FourthRunMovesTheThreeScriptedActors)
{
    int32_t x = 10, y = 20, z = 30;
    uint8_t dir = 5;
    // Before playback the actor's id alone is not enough: the call returns false.
    EXPECT_FALSE(player.AdjustLastRunTarget(0x818026C7u, x, y, z, dir));
    for (int i = 0; i < 4; ++i)
        host.files[0x05020065 + 2 * i] = tools::CReplayStreamWriter(1).Received(1, Rec(1, 1)).Bytes();
    ASSERT_EQ(player.StartPlayback(), 1);
    // Three steps end runs 0 to 2, which leaves the fourth run, index 3, playing.
    for (int t = 1; t <= 3; ++t)
        StepAt(t);
    ASSERT_EQ(player.GetRunIndex(), 3);
    EXPECT_TRUE(player.AdjustLastRunTarget(0x818026C7u, x, y, z, dir));
    // The first actor's x is shifted by 100000, from 10 to 100010. The next call starts from the
    // values this one left behind.
    EXPECT_EQ(x, 100010);
    EXPECT_TRUE(player.AdjustLastRunTarget(0x818026C8u, x, y, z, dir));
    EXPECT_EQ(x, 116746000);
    EXPECT_EQ(z, 37442000);
    EXPECT_EQ(dir, 6);
    // Even in the fourth run, an id outside the scripted ones is refused.
    EXPECT_FALSE(player.AdjustLastRunTarget(1, x, y, z, dir));
}

}  // namespace CALYXO_TEST_FILE
