// The generated benchmark runs: each stream plays to its end within 20 to 40 seconds through
// the real player, starts with the placement and the start marker, carries only records of
// protocol categories the client decodes, and each scene script compiles and ends the run.
#include "Client/Replay/PacketRecorder.h"
#include "Support/NullReplayHost.h"
#include "Client/Replay/SceneScriptCompiler.h"
#include "Client/Net/Messages/Category139.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category143.h"
#include "Client/Net/Messages/Category20.h"
#include "Client/Net/Messages/Category143Items.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category33.h"
#include "Client/Net/Messages/Category6.h"
#include "tools/DataBuilder/Characters/SampleAnimals.h"
#include "tools/DataBuilder/Runs/SampleCrowd.h"
#include "tools/DataBuilder/Effects/SampleEffectTables.h"
#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Characters/SampleMotions.h"
#include "tools/DataBuilder/Runs/SampleMovement.h"
#include "tools/DataBuilder/Runs/SampleNotices.h"
#include "tools/DataBuilder/Runs/SamplePathWalker.h"
#include "tools/DataBuilder/Runs/SampleCarrier.h"
#include "tools/DataBuilder/Runs/SampleWorldNotices.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <set>

namespace CALYXO_TEST_FILE {

namespace {

class CountingHost : public testing_support::CNullReplayHost {
public:
    std::vector<uint8_t> stream;
    std::vector<std::vector<uint8_t>> received;
    int placements = 0;
    int markers = 0;

    bool ReadDataFile(uint32_t id, std::vector<uint8_t>& bytes) override
    {
        if (id != CPacketRecorder::kFirstStreamId)
            return false;
        bytes = stream;
        return true;
    }
    void DeliverReceivedRecord(const uint8_t* d, uint32_t n) override { received.emplace_back(d, d + n); }
    int SendActorRequest(uint8_t, uint8_t, uint32_t) override { return 1; }
    int RequestActorDetails(uint32_t) override { return 1; }
    void SendStartMarkerCommand() override { ++markers; }
    void EnterWorld(const uint8_t*) override { ++placements; }
    void RefreshActor(uint32_t) override { ++refreshes; }
    int refreshes = 0;
};

// Plays the run's stream alone through the real player, one step a tenth of a second; returns
// the tenth at which playback ended (0 when it did not end within a minute). With askWorld the
// requests of the world entry (weather, time of day, actor index table) are made first, as the
// world entry makes them, so their held-back replies play.
uint32_t PlayStream(int run, CountingHost& host, bool askWorld = true)
{
    host.stream = tools::SampleReplayStream(run);
    CPacketRecorder player;
    player.SetHost(&host);
    if (player.StartPlayback() != 1)
        return 0;
    EXPECT_EQ(player.GetReplayPlayerId(), 0x01000001u);
    if (askWorld) {
        player.OnReplaySend(1, 34, 1);
        player.OnReplaySend(2, 24, 1);
        player.OnReplaySend(3, 2, 52);
    }
    for (uint32_t t = 0; t <= 600; ++t) {
        host.nowMs = t * 100;
        player.Step();
        // The next run has no stream here, so playback stops when this one ends.
        if (!player.IsPlaying())
            return t;
    }
    return 0;
}

} // namespace

TEST(SampleReplay, EveryRunPlaysThroughInTwentyToFortySeconds)
{
    // World, dialogs, chat, world time, weather, character and object data, target answers, actor
    // lists, the target, scene events, movement answers, path notices, the messages of category
    // 142, the item notices (149), the party's (131), raid's (132), friend list's (13, 140),
    // ignore list's (14), storage's (138), clan's (9, 136) and clan relation's (36, 155) records, the
    // location list's (31), the match's (152, 157) and packed runs.
    const std::set<int> decodedCategories = {2,   6,   9,   12,  13,  14,  20,  24,  31,  33,  34,  36,  129, 130, 131, 132,
                                             133, 136, 138, 139, 140, 142, 143, 146, 149, 151, 152, 153, 155, 156, 157,
                                             253};
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CountingHost host;
        const uint32_t endedAt = PlayStream(run, host);
        EXPECT_GE(endedAt, 200u);
        EXPECT_LE(endedAt, 400u);
        EXPECT_EQ(host.placements, 1);
        EXPECT_EQ(host.markers, 1);
        ASSERT_GE(host.received.size(), 10u);
        for (const auto& rec : host.received) {
            ASSERT_GE(rec.size(), 2u);
            EXPECT_TRUE(decodedCategories.count(rec[0])) << "category " << int(rec[0]);
        }
    }
}

// The server's scene events place the sample effects around the player in every run: the ribbon
// once, a spark burst each chat line and a smoke trail every other one, each within 300 units of
// the run's place and above the ground; and they put the aura on the own player and hit flashes
// on the talkers.
TEST(SampleReplay, EveryRunPlacesTheSampleEffectsAroundThePlayer)
{
    const float places[4][2] = {{tools::kSampleFirstRunX, tools::kSampleFirstRunZ},
                                {tools::kSampleSecondRunX, tools::kSampleSecondRunZ},
                                {tools::kSampleThirdRunX, tools::kSampleThirdRunZ},
                                {tools::kSampleLastRunX, tools::kSampleLastRunZ}};
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CountingHost host;
        PlayStream(run, host);
        std::map<int32_t, int> placed;
        std::map<std::tuple<bool, int32_t, int32_t>, int> onActors;
        for (const auto& rec : host.received) {
            if (rec[0] != 139 || rec[1] != 39)
                continue;
            S_NTF_139_39 n;
            ConstructRecord(n);
            ASSERT_GE(DecodeRecord(n, rec.data(), static_cast<int>(rec.size())), 0);
            if (n.value3 == 1) {
                // A timed effect on an actor: (definition, point set).
                ASSERT_EQ(2, n.values.count);
                const bool own = n.value1 == 0x01000001;
                ++onActors[{own, n.values.values[0], n.values.values[1]}];
                continue;
            }
            EXPECT_EQ(8, n.value3);
            EXPECT_EQ(0, n.value4 & 1) << "handled at once, not held for the player";
            ASSERT_EQ(4, n.values.count);
            const int32_t definition = n.values.values[0];
            ++placed[definition];
            const int32_t x = n.values.values[1], y = n.values.values[2], z = n.values.values[3];
            EXPECT_LE(std::abs(x / 1000.0 - places[run][0]), 300.0) << definition;
            EXPECT_LE(std::abs(z / 1000.0 - places[run][1]), 300.0) << definition;
            EXPECT_GT(y, tools::SampleFieldGroundAt(x, z)) << definition;
        }
        EXPECT_EQ(1, placed[tools::kSampleEffectDefinitionFirst + 2]) << "the ribbon";
        EXPECT_GE(placed[tools::kSampleEffectDefinitionFirst], 5) << "spark bursts";
        EXPECT_GE(placed[tools::kSampleEffectDefinitionFirst + 1], 3) << "smoke trails";
        // The aura on the own player's chest, renewed through the run, and hit flashes on the
        // talkers' chests; nothing else goes on actors.
        const auto aura = std::make_tuple(true, int32_t(tools::kSampleEffectDefinitionFirst + 3), int32_t(1));
        const auto flash = std::make_tuple(false, int32_t(2081), int32_t(5));
        EXPECT_GE(onActors[aura], 2) << "auras";
        EXPECT_GE(onActors[flash], 2) << "hit flashes";
        EXPECT_EQ(2u, onActors.size());
    }
}

// The replies the world entry asks for wait for its requests: without them the stream stands
// at the first of them, the weather reply, right after the placement, the start marker and the
// own player's full data (which the entry's end needs for the own player's model).
TEST(SampleReplay, WorldEntryRepliesWaitForTheirRequests)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CountingHost host;
        EXPECT_EQ(0u, PlayStream(run, host, false));
        EXPECT_EQ(host.markers, 1);
        // The first run's own player also gets its skill slot sets (2/34) at once. The third
        // run's server texts are notices, not replies: they play before the replies the entry
        // waits for (a system text, then a world text).
        const bool slots = run == 0;
        const bool texts = run == tools::kSampleNoticeRun;
        const size_t first = slots ? 2 : 1;
        ASSERT_EQ(first + (texts ? 2u : 0u), host.received.size());
        ASSERT_GE(host.received[0].size(), 2u);
        EXPECT_EQ(2, host.received[0][0]);
        EXPECT_EQ(4, host.received[0][1]);
        if (slots) {
            EXPECT_EQ((std::vector<uint8_t>{2, 34}), std::vector<uint8_t>(host.received[1].begin(), host.received[1].begin() + 2));
        }
        if (texts) {
            EXPECT_EQ((std::vector<uint8_t>{130, 11}), std::vector<uint8_t>(host.received[first].begin(), host.received[first].begin() + 2));
            EXPECT_EQ((std::vector<uint8_t>{130, 14}), std::vector<uint8_t>(host.received[first + 1].begin(), host.received[first + 1].begin() + 2));
        }
    }
}

// Each run carries the own player's data, then a kind-2 refresh and a detail reply for each of
// its three talkers and for the visitor who comes by mid-run (in the first three runs for their
// animals, and in the last run for its three scripted people and the market's crowd), a whisper, a weather change and the notice that makes
// a talker the current target.
TEST(SampleReplay, EveryRunCarriesTheTalkersDetailsAWhisperAndAWeatherChange)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CountingHost host;
        PlayStream(run, host);
        auto count = [&](uint8_t category, uint8_t id) {
            return std::count_if(host.received.begin(), host.received.end(),
                                 [&](const std::vector<uint8_t>& r) { return r[0] == category && r[1] == id; });
        };
        const int scripted = (run == 3 ? 3 + tools::kSampleCrowdCount : 0) + tools::SampleAnimalCount(run);
        EXPECT_EQ(1, count(2, 4));
        EXPECT_EQ(4 + scripted, count(2, 75));
        EXPECT_EQ(1, count(2, 52));
        EXPECT_EQ(1, count(34, 1));
        EXPECT_EQ(1, count(24, 1));
        EXPECT_EQ(1, count(130, 3));
        EXPECT_EQ(1, count(151, 1));
        // The third run's server sends a named message and a plain text mid-run.
        EXPECT_EQ(run == tools::kSampleNoticeRun ? 1 : 0, count(142, 5));
        EXPECT_EQ(run == tools::kSampleNoticeRun ? 1 : 0, count(142, 6));
        // One talker is made the current target; half-way through the first run the server lets
        // it go and makes another one the target.
        EXPECT_EQ(run == 0 ? 2 : 1, count(143, 1));
        EXPECT_EQ(run == 0 ? 1 : 0, count(143, 41));
        // The forest run's server moves and places the own player: the answers to the client's
        // arrival and placement reports wait in its stream.
        EXPECT_EQ(run == 1 ? 1 : 0, count(6, 10));
        EXPECT_EQ(run == 1 ? 1 : 0, count(6, 3));
        EXPECT_GE(count(130, 11), 2);
        EXPECT_GE(count(129, 29), 5);
        // The market run's own values grow once and its sub-area notice comes once.
        EXPECT_EQ(run == tools::kSampleWorldNoticeRun ? 1 : 0, count(129, 57));
        EXPECT_EQ(run == tools::kSampleWorldNoticeRun ? 1 : 0, count(129, 67));
        // ... with the own stats (the first run's gauges come with stats notices too), the point
        // marker, an inspected talker and the appearance.
        if (run == tools::kSampleWorldNoticeRun) {
            EXPECT_EQ(1, count(129, 48));
        }
        for (int id : {58, 59, 76})
            EXPECT_EQ(run == tools::kSampleWorldNoticeRun ? 1 : 0, count(129, id)) << id;
        // The village run's chest, the lakeside's path walker and the market's carrier are
        // refreshed too, and answered with their object details.
        const int objects =
            run == tools::kSampleChestRun || run == tools::kSamplePathRun || run == tools::kSampleCarrierRun ? 1 : 0;
        EXPECT_EQ(objects, count(33, 19));
        EXPECT_EQ(4 + scripted + objects, host.refreshes);
    }
}

template <class R>
bool Decoded(const std::vector<uint8_t>& bytes, R& record)
{
    ConstructRecord(record);
    return DecodeRecord(record, bytes.data(), static_cast<int>(bytes.size())) == MSG_OK;
}

// Counts the turns in place (133/29) of the walker a socket delivers from packed runs.
struct CTurnCounter : CGameClientSocket {
    int turns = 0;
    int Deliver(int, int category, int id, int, intptr_t payload) override
    {
        if (category == 133 && id == 29 &&
            reinterpret_cast<const S_NTF_133_29*>(payload)->actorIndex == tools::kSamplePathWalkerIndex)
            ++turns;
        return 0;
    }
};

// The lakeside run's walker: its object details mark a path, the answer to the client's path
// query follows them and holds the path's first five points with a first piece from rest, the
// server lets it go a line later and sends the three further points in order, the last one a
// stop, and turns it in place once. The other runs carry no path.
TEST(SampleReplay, TheLakesideRunWalksAnObjectAlongAServerPath)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CountingHost host;
        PlayStream(run, host);
        const tools::SampleRunPlace at = tools::SampleRunPlaceOf(run);
        const tools::SampleMovementPlace place = {at.x, at.y, at.z, {}, 0};
        std::vector<size_t> details, starts, goes, points;
        for (size_t i = 0; i < host.received.size(); ++i) {
            const std::vector<uint8_t>& r = host.received[i];
            if (r[0] == 33 && r[1] == 19)
                details.push_back(i);
            if (r[0] == 6 && r[1] == 128)
                starts.push_back(i);
            if (r[0] == 133 && r[1] == 129)
                goes.push_back(i);
            if (r[0] == 133 && r[1] == 128)
                points.push_back(i);
        }
        if (run != tools::kSamplePathRun) {
            EXPECT_TRUE(starts.empty() && goes.empty() && points.empty());
            continue;
        }
        ASSERT_EQ(1u, details.size());
        ASSERT_EQ(1u, starts.size());
        ASSERT_EQ(1u, goes.size());
        ASSERT_EQ(3u, points.size());
        S_RES_33_19 object;
        ASSERT_TRUE(Decoded(host.received[details[0]], object));
        EXPECT_NE(0, object.q10) << "the details mark the path";
        EXPECT_EQ(details[0] + 1, starts[0]) << "the path answer follows the details that ask for it";
        S_RES_6_128 start;
        ASSERT_TRUE(Decoded(host.received[starts[0]], start));
        EXPECT_EQ(1, start.status);
        ASSERT_EQ(5, start.x.count);
        for (int i = 0; i < 5; ++i) {
            const tools::SampleSpot p = tools::SamplePathPoint(place, i);
            EXPECT_EQ(p.x, start.x.values[i]) << i;
            EXPECT_EQ(p.y, start.y.values[i]) << i;
            EXPECT_EQ(p.z, start.z.values[i]) << i;
        }
        EXPECT_EQ(0x02, start.curveFlags & 0x06) << "the first piece starts from rest";
        EXPECT_LT(starts[0], goes[0]);
        S_NTF_133_129 go;
        ASSERT_TRUE(Decoded(host.received[goes[0]], go));
        EXPECT_EQ(tools::kSamplePathWalkerIndex, go.actorIndex);
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(goes[0], points[k]);
            S_NTF_133_128 point;
            ASSERT_TRUE(Decoded(host.received[points[k]], point));
            const tools::SampleSpot p = tools::SamplePathPoint(place, 5 + k);
            EXPECT_EQ(tools::kSamplePathWalkerIndex, point.actorIndex);
            EXPECT_EQ(p.x, point.x) << k;
            EXPECT_EQ(p.z, point.z) << k;
            EXPECT_EQ(k == 2 ? 0 : 1, point.shape) << k;
        }
        CTurnCounter turns;
        for (const std::vector<uint8_t>& r : host.received)
            if (r[0] == 253)
                turns.Dispatch(r.data(), static_cast<int>(r.size()));
        EXPECT_EQ(1, turns.turns);
    }
}

// The village run's chest is opened once; no other run changes an object's state.
TEST(SampleReplay, TheVillageRunOpensItsChest)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CountingHost host;
        PlayStream(run, host);
        std::vector<S_NTF_153_6> states;
        for (const std::vector<uint8_t>& r : host.received) {
            S_NTF_153_6 state;
            if (r[0] == 153 && r[1] == 6 && Decoded(r, state))
                states.push_back(state);
        }
        if (run != tools::kSampleChestRun) {
            EXPECT_TRUE(states.empty());
            continue;
        }
        ASSERT_EQ(1u, states.size());
        EXPECT_EQ(static_cast<int32_t>(tools::kSampleChestActorId), states[0].actorId);
        EXPECT_EQ(tools::kSampleChestOpenState, states[0].state);
    }
}

// Counts the category-143 records a socket delivers from received records, packed runs included.
struct CTargetNoticeCounter : CGameClientSocket {
    std::map<int, int> counts;
    int32_t targetStatus4 = 0;
    std::vector<S_NTF_143_58> conditions;
    int Deliver(int, int category, int id, int, intptr_t payload) override
    {
        if (category == 143) {
            ++counts[id];
            if (id == 1 && counts[id] == 1)
                targetStatus4 = reinterpret_cast<const S_NTF_143_1*>(payload)->status4;
            if (id == 58)
                conditions.push_back(*reinterpret_cast<const S_NTF_143_58*>(payload));
        }
        return 0;
    }
};

// The first run's talkers fight: strikes both ways, a skill's result, hit and condition (put on
// and taken off), the third sitting down and standing up, the stance skill's condition of type 1
// in slot 1 (put on and taken off), a scene play, a combat signal, a money gain and a line of the
// first; the target notice carries its four status values. The other runs carry no fight.
TEST(SampleReplay, TheFirstRunCarriesTheTalkersFight)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CountingHost host;
        PlayStream(run, host);
        CTargetNoticeCounter socket;
        for (const std::vector<uint8_t>& r : host.received)
            if (r[0] == 143 || r[0] == 253)
                socket.Dispatch(r.data(), static_cast<int>(r.size()));
        const std::map<int, int> fight = {{14, 1}, {51, 2}, {53, 1}, {54, 1}, {55, 1}, {56, 1},
                                          {57, 1}, {58, 2}, {59, 2}, {60, 1}, {63, 1}};
        for (const auto& item : fight)
            EXPECT_EQ(run == 0 ? item.second : 0, socket.counts[item.first]) << "143/" << item.first;
        EXPECT_EQ(700, socket.targetStatus4);
        if (run != 0)
            continue;
        ASSERT_EQ(2u, socket.conditions.size());
        const S_NTF_143_58& stance = socket.conditions[1];
        EXPECT_EQ(101, stance.value);
        EXPECT_EQ(1, stance.value4) << "type 1 shows the condition's effect";
        EXPECT_EQ(1, stance.value5) << "the slot of the condition motion";
    }
}

// The first run's third talker in the order its records arrive: its movement items (133/10 to
// 14) and its sitting down and standing up (143/54, 143/55).
struct CSeatedTalkerRecords : CGameClientSocket {
    int16_t index = 0;
    std::vector<int> ids;
    int Deliver(int, int category, int id, int, intptr_t payload) override
    {
        if (category == 133 && id >= 10 && id <= 14 && Index133(id, payload) == index)
            ids.push_back(id);
        if (category == 143 && (id == 54 || id == 55) && reinterpret_cast<const S_NTF_143_54*>(payload)->a == index)
            ids.push_back(1000 + id);
        return 0;
    }
    static int16_t Index133(int id, intptr_t payload)
    {
        switch (id) {
        case 10: return reinterpret_cast<const S_NTF_133_10*>(payload)->actorIndex;
        case 11: return reinterpret_cast<const S_NTF_133_11*>(payload)->actorIndex;
        case 12: return reinterpret_cast<const S_NTF_133_12*>(payload)->actorIndex;
        case 13: return reinterpret_cast<const S_NTF_133_13*>(payload)->actorIndex;
        default: return reinterpret_cast<const S_NTF_133_14*>(payload)->actorIndex;
        }
    }
};

// The third talker sits where it stopped: its last movement before sitting down is a move that
// ends (133/12), not a step that carries it on (10, 11, 13, 14) while it is meant to sit, and
// no movement reaches it until it has stood up again.
TEST(SampleReplay, TheFirstRunsThirdTalkerStopsBeforeItSits)
{
    CountingHost host;
    PlayStream(0, host);
    CSeatedTalkerRecords socket;
    socket.index = tools::SampleMovementIndex(2);
    for (const std::vector<uint8_t>& r : host.received)
        if (r[0] == 133 || r[0] == 143 || r[0] == 253)
            socket.Dispatch(r.data(), static_cast<int>(r.size()));
    const auto sit = std::find(socket.ids.begin(), socket.ids.end(), 1054);
    const auto stand = std::find(socket.ids.begin(), socket.ids.end(), 1055);
    ASSERT_NE(socket.ids.end(), sit);
    ASSERT_NE(socket.ids.end(), stand);
    ASSERT_NE(socket.ids.begin(), sit) << "the talker never moved before it sat";
    EXPECT_EQ(12, *(sit - 1)) << "the talker's last movement before sitting carries it on";
    EXPECT_EQ(1, stand - sit) << "a movement reached the talker while it sat";
}

// Counts the category-20 replies a socket delivers, keeping the values of the status reply.
struct CTargetReplyCounter : CGameClientSocket {
    std::map<int, int> counts;
    S_RES_20_1 status = {};
    int Deliver(int type, int category, int id, int, intptr_t payload) override
    {
        if (category == 20 && type == 4) {
            ++counts[id];
            if (id == 1)
                status = *reinterpret_cast<const S_RES_20_1*>(payload);
        }
        return 0;
    }
};

// After the skill hit the first run answers a status refresh of the second talker (its lowered
// gauges, all four values) and a status query. Category 20 is not among the replies the player
// holds back, so both play when due although no request was made.
TEST(SampleReplay, TheFirstRunsTargetRepliesPlayWithoutWaitingForARequest)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CountingHost host;
        EXPECT_NE(0u, PlayStream(run, host));
        CTargetReplyCounter socket;
        for (const std::vector<uint8_t>& r : host.received)
            if (r[0] == 20)
                socket.Dispatch(r.data(), static_cast<int>(r.size()));
        EXPECT_EQ(run == 0 ? 1 : 0, socket.counts[1]);
        EXPECT_EQ(run == 0 ? 1 : 0, socket.counts[2]);
        if (run != 0)
            continue;
        EXPECT_EQ(0x01000011, socket.status.actorId);
        EXPECT_EQ(250, socket.status.status1);
        EXPECT_EQ(500, socket.status.status2);
        EXPECT_EQ(600, socket.status.status3);
        EXPECT_EQ(700, socket.status.status4);
    }
}

// In the first run the second talker channels at the first: its state word carries bit
// 0x20000000 on its second and fifth lines and loses it on its eighth, so the beam of its
// channelled skill joins the two between; no other run has a channelling talker.
TEST(SampleReplay, TheFirstRunsSecondTalkerChannelsForSixLines)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CountingHost host;
        PlayStream(run, host);
        const uint32_t talker = 0x01000011u + 4u * static_cast<uint32_t>(run);
        std::vector<bool> channelling;
        for (const std::vector<uint8_t>& r : host.received) {
            if (r.size() < 10 || r[0] != 129 || r[1] != 29)
                continue;
            const uint32_t id = uint32_t(r[2]) << 24 | uint32_t(r[3]) << 16 | uint32_t(r[4]) << 8 | r[5];
            const uint32_t word = uint32_t(r[6]) << 24 | uint32_t(r[7]) << 16 | uint32_t(r[8]) << 8 | r[9];
            if (id == talker)
                channelling.push_back((word & 0x20000000u) != 0);
        }
        ASSERT_GE(channelling.size(), 3u);
        const std::vector<bool> first(channelling.begin(), channelling.begin() + 3);
        EXPECT_EQ(run == 0 ? std::vector<bool>({true, true, false}) : std::vector<bool>({false, false, false}), first);
        EXPECT_EQ(run == 0 ? 2 : 0, std::count(channelling.begin(), channelling.end(), true));
    }
}

// The last run's three scripted people are in the actor index table, listed as shown, and each
// gets one movement record that gives it a destination (a chase item of a packed run); the
// other runs have none of them.
TEST(SampleReplay, TheLastRunSendsItsThreeScriptedPeopleOnTheirWay)
{
    const uint32_t people[3] = {0x818026C7u, 0x818026C5u, 0x818026C8u};
    auto has = [](const std::vector<uint8_t>& r, const std::vector<uint8_t>& bytes) {
        return std::search(r.begin(), r.end(), bytes.begin(), bytes.end()) != r.end();
    };
    auto bigEndian = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    };
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CountingHost host;
        PlayStream(run, host);
        int indexed = 0, listed = 0, chases = 0;
        for (const std::vector<uint8_t>& r : host.received)
            for (int i = 0; i < 3; ++i) {
                if (r[0] == 2 && r[1] == 52 && has(r, bigEndian(people[i])))
                    ++indexed;
                if (r[0] == 153 && r[1] == 3 && has(r, bigEndian(people[i])))
                    ++listed;
                // Packed run item 22 (chase): the code, then the person's 16-bit index.
                if (r[0] == 253 && has(r, {22, 0, uint8_t(120 + i)}))
                    ++chases;
            }
        const int expected = run == 3 ? 3 : 0;
        EXPECT_EQ(indexed, expected);
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(chases, expected);
    }
}

// In the market the first scripted person (a non-player character, index 120) casts at the
// second (121): packed-run items 46 (the cast), 47 (its result) and 49 (the hit). No other run
// casts from that index.
TEST(SampleReplay, TheLastRunsFirstScriptedPersonCastsAtTheSecond)
{
    auto has = [](const std::vector<uint8_t>& r, const std::vector<uint8_t>& bytes) {
        return std::search(r.begin(), r.end(), bytes.begin(), bytes.end()) != r.end();
    };
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CountingHost host;
        PlayStream(run, host);
        int casts = 0, results = 0, hits = 0;
        for (const std::vector<uint8_t>& r : host.received) {
            if (r[0] != 253)
                continue;
            casts += has(r, {46, 0, 120, 0, 121, 0, 100}) ? 1 : 0;
            results += has(r, {47, 0, 120, 0, 100}) ? 1 : 0;
            hits += has(r, {49, 0, 120, 0, 121, 0, 100}) ? 1 : 0;
        }
        if (run == 3) {
            EXPECT_GE(casts, 2);
            EXPECT_EQ(casts, results);
            EXPECT_EQ(results, hits);
        } else {
            EXPECT_EQ(0, casts + results + hits);
        }
    }
}

// The preload list holds whole file ids: the runs' streams and scripts first, then the larger
// packed files, largest first, within the list's budget; no larger file is left out while the
// budget has room for it.
TEST(SampleReplay, ThePreloadListNamesTheRunsAndTheirLargerFiles)
{
    tools::CDataFolderWriter writer("unused-folder");   // nothing is written without Finish
    tools::AddSampleReplay(writer);
    tools::AddSampleModels(writer);
    tools::AddSampleMotions(writer);
    tools::AddSamplePreloadList(writer);
    const tools::Bytes* list = writer.FindFile(CPacketRecorder::kPreloadListId);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size() % 4, 0u);
    std::vector<uint32_t> ids;
    for (size_t i = 0; i + 4 <= list->size(); i += 4) {
        uint32_t id = 0;
        std::memcpy(&id, list->data() + i, 4);
        ids.push_back(id);
    }
    ASSERT_GT(ids.size(), 8u) << "more than the runs' own files";
    EXPECT_LE(ids.size(), tools::kSamplePreloadMostFiles);
    for (uint32_t k = 0; k < 8; ++k)
        EXPECT_EQ(ids[k], 0x05020065u + k);
    size_t previous = SIZE_MAX, total = 0;
    for (size_t k = 8; k < ids.size(); ++k) {
        const tools::Bytes* file = writer.FindFile(ids[k]);
        ASSERT_NE(file, nullptr) << std::hex << ids[k];
        EXPECT_GE(file->size(), tools::kSamplePreloadSmallest) << std::hex << ids[k];
        EXPECT_LE(file->size(), previous) << std::hex << ids[k];
        previous = file->size();
        total += file->size();
    }
    EXPECT_LE(total, tools::kSamplePreloadBudget);
    const std::set<uint32_t> listed(ids.begin(), ids.end());
    for (uint32_t id : writer.PackedFileIds()) {
        const tools::Bytes* file = writer.FindFile(id);
        if (listed.count(id) || id == CPacketRecorder::kPreloadListId || file->size() < tools::kSamplePreloadSmallest)
            continue;
        // Left out only when it is no larger than the last listed file and would not fit.
        EXPECT_LE(file->size(), previous) << std::hex << id;
        EXPECT_TRUE(total + file->size() > tools::kSamplePreloadBudget ||
                    ids.size() >= tools::kSamplePreloadMostFiles)
            << std::hex << id;
    }
}

TEST(SampleReplay, EveryScriptCompilesWithCameraPathAndEndsTheRun)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        const std::string text = tools::SampleReplayScript(run);
        uint8_t buf[scene::kCommandBufferSize];
        const size_t n = scene::CompileSceneScript(reinterpret_cast<const uint8_t*>(text.data()), text.size(), buf,
                                                   sizeof(buf));
        ASSERT_GT(n, 0u);
        std::vector<int> codes;
        unsigned total = 0;
        for (size_t pos = 0; pos < n;) {
            const size_t size = scene::SceneRecordSize(buf + pos, n - pos);
            ASSERT_GT(size, 0u);
            codes.push_back(buf[pos + 2]);
            total += static_cast<unsigned>(buf[pos] | buf[pos + 1] << 8);
            pos += size;
        }
        EXPECT_EQ(codes.back(), scene::CODE_END);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), scene::CODE_PATH), 3);
        // The three talkers gesture; in the last run one of them leaves the view.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), scene::CODE_ACTION), 3);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), scene::CODE_REMOVE), run == 3 ? 1 : 0);
        EXPECT_GE(total, 200u);
        EXPECT_LE(total, 400u);
        // The script's END comes after the stream's last record, so no record is cut off.
        CountingHost host;
        EXPECT_GT(total, PlayStream(run, host));
    }
}

TEST(SampleReplay, ScriptIntegersFitThirtyTwoBitsAndNameTheirActors)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        const std::string text = tools::SampleReplayScript(run);
        // Every whole-number cell is read as a signed 32-bit integer, so it must be one.
        std::string cell;
        for (size_t i = 0; i <= text.size(); ++i) {
            const char c = i < text.size() ? text[i] : ',';
            if (c != ',' && c != '\r' && c != '\n') {
                cell += c;
                continue;
            }
            const bool whole = !cell.empty() && cell.find_first_not_of("-0123456789") == std::string::npos;
            if (whole) {
                const long long value = std::strtoll(cell.c_str(), nullptr, 10);
                EXPECT_GE(value, static_cast<long long>(INT32_MIN)) << cell;
                EXPECT_LE(value, static_cast<long long>(INT32_MAX)) << cell;
            }
            cell.clear();
        }
        // The compiled actor rows name their actors bit for bit: the chat line the run's first
        // talker (a shown actor, 0x01000010 + 4 x run), in the market also one of the scripted
        // people (0x818026C5), the sound and the camera the recorded player.
        uint8_t buf[scene::kCommandBufferSize];
        const size_t n = scene::CompileSceneScript(reinterpret_cast<const uint8_t*>(text.data()), text.size(), buf,
                                                   sizeof(buf));
        ASSERT_GT(n, 0u);
        int actorRows = 0;
        for (size_t pos = 0; pos < n;) {
            const size_t size = scene::SceneRecordSize(buf + pos, n - pos);
            ASSERT_GT(size, 0u);
            const uint8_t code = buf[pos + 2];
            if (code == scene::CODE_CHAT || code == scene::CODE_SOUND || code == scene::CODE_ATTACH) {
                uint32_t actor = 0;
                std::memcpy(&actor, buf + pos + 4, 4);
                if (code == scene::CODE_CHAT)
                    EXPECT_TRUE(actor == 0x01000010u + 4u * uint32_t(run) || (run == 3 && actor == 0x818026C5u))
                        << std::hex << actor;
                else
                    EXPECT_EQ(actor, 0x01000001u) << "code " << int(code);
                ++actorRows;
            }
            pos += size;
        }
        EXPECT_EQ(actorRows, run == 3 ? 4 : 3);
    }
}

namespace {

// Records the tenth at which each packed run of own-player items arrives.
class OwnMoveHost : public CountingHost {
public:
    int moveAt = -1;    // the server's move (item 4)
    int placeAt = -1;   // the placement (item 3)
    void DeliverReceivedRecord(const uint8_t* d, uint32_t n) override
    {
        CountingHost::DeliverReceivedRecord(d, n);
        if (n >= 2 && d[0] == 253 && d[1] == 4)
            moveAt = static_cast<int>(nowMs / 100);
        if (n >= 2 && d[0] == 253 && d[1] == 3)
            placeAt = static_cast<int>(nowMs / 100);
    }
};

} // namespace

// In the forest run the server moves the own player once the script's follow camera has taken it
// and come round behind it (its blend lasts two seconds), and places it back before the run ends.
TEST(SampleReplay, TheForestRunMovesTheOwnPlayerWhileTheCameraFollowsIt)
{
    const std::string text = tools::SampleReplayScript(1);
    uint8_t buf[scene::kCommandBufferSize];
    const size_t n = scene::CompileSceneScript(reinterpret_cast<const uint8_t*>(text.data()), text.size(), buf,
                                               sizeof(buf));
    ASSERT_GT(n, 0u);
    int at = 0;
    int attachAt = -1;
    for (size_t pos = 0; pos < n;) {
        const size_t size = scene::SceneRecordSize(buf + pos, n - pos);
        ASSERT_GT(size, 0u);
        at += buf[pos] | buf[pos + 1] << 8;
        if (buf[pos + 2] == scene::CODE_ATTACH)
            attachAt = at;
        pos += size;
    }
    ASSERT_GT(attachAt, 0);

    OwnMoveHost host;
    const uint32_t endedAt = PlayStream(1, host);
    ASSERT_GT(endedAt, 0u);
    EXPECT_GE(host.moveAt, attachAt + 20) << "the follow camera takes the own player at " << attachAt;
    EXPECT_GT(host.placeAt, host.moveAt + 10);
    EXPECT_LT(host.placeAt, static_cast<int>(endedAt));
}

// The first run's server dialog: the errand first, then the plain prompt, the choice prompt
// behind it, two more errands, and the server's close, in that order, and the board values at
// the end; no other run opens a dialog.
TEST(SampleReplay, TheFirstRunOpensAServerDialogAmongTheTalkersLines)
{
    const std::vector<std::pair<int, int>> order = {{139, 18}, {139, 13}, {139, 12}, {139, 18},
                                                    {139, 18}, {12, 12},  {139, 3}};
    const std::vector<std::pair<int, int>> watched = {{139, 18}, {139, 13}, {139, 12}, {12, 12}, {139, 3}};
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CountingHost host;
        PlayStream(run, host);
        std::vector<std::pair<int, int>> seen;
        size_t talkerLinesBeforePrompt = 0;
        for (const std::vector<uint8_t>& r : host.received) {
            if (r.size() < 2)
                continue;
            if (r[0] == 130 && r[1] == 1 && seen.size() < 2)
                ++talkerLinesBeforePrompt;
            if (std::find(watched.begin(), watched.end(), std::make_pair(int(r[0]), int(r[1]))) != watched.end())
                seen.emplace_back(r[0], r[1]);
        }
        if (run != 0) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        EXPECT_EQ(order, seen);
        // The prompt comes after a few of the talkers' lines, not before the first.
        EXPECT_GE(talkerLinesBeforePrompt, 3u);
    }
}

}  // namespace CALYXO_TEST_FILE
