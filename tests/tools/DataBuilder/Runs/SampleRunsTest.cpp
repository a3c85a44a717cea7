// The four generated runs as the program meets them: every record parses through the client's
// socket, every actor a run asks about gets its details and every index a packed run moves has
// been registered, the runs differ in time of day and weather, the market holds its crowd, and
// the last run's scripted people start and arrive where the market's camera looks.
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetEventSink.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Replay/SceneScriptCompiler.h"
#include "Support/NullReplayHost.h"
#include "tools/DataBuilder/Characters/SampleAnimals.h"
#include "tools/DataBuilder/Runs/SampleCrowd.h"
#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/Characters/SampleLooks.h"
#include "tools/DataBuilder/Runs/SampleMovement.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// One step of what the player did: a received record, or a refresh of an actor (kind 2).
struct S_PLAYED {
    bool refresh = false;
    uint32_t actorId = 0;
    uint32_t ms = 0;   // the player's clock when the record was delivered
    std::vector<uint8_t> record;
};

class CLoggingHost : public testing_support::CNullReplayHost {
public:
    std::vector<uint8_t> stream;
    std::vector<S_PLAYED> played;

    bool ReadDataFile(uint32_t id, std::vector<uint8_t>& bytes) override
    {
        if (id != CPacketRecorder::kFirstStreamId)
            return false;
        bytes = stream;
        return true;
    }
    void DeliverReceivedRecord(const uint8_t* d, uint32_t n) override
    {
        S_PLAYED p;
        p.ms = nowMs;
        p.record.assign(d, d + n);
        played.push_back(p);
    }
    void RefreshActor(uint32_t id) override
    {
        S_PLAYED p;
        p.refresh = true;
        p.actorId = id;
        played.push_back(p);
    }
    int SendActorRequest(uint8_t, uint8_t, uint32_t) override { return 1; }
    int RequestActorDetails(uint32_t) override { return 1; }
};

// Plays run `run` to its end through the real player, answering the world entry's requests.
void Play(int run, CLoggingHost& host)
{
    host.stream = tools::SampleReplayStream(run);
    CPacketRecorder player;
    player.SetHost(&host);
    ASSERT_EQ(player.StartPlayback(), 1);
    player.OnReplaySend(1, 34, 1);
    player.OnReplaySend(2, 24, 1);
    player.OnReplaySend(3, 2, 52);
    for (uint32_t t = 0; t <= 600 && player.IsPlaying(); ++t) {
        host.nowMs = t * 100;
        player.Step();
    }
    ASSERT_FALSE(player.IsPlaying()) << "the run did not end within a minute";
}

class CCountingSink : public INetEventSink {
public:
    int OnNetworkEvent(int type, int category, int id, int, intptr_t) override
    {
        if (type == NET_EVENT_RECORD)
            ++delivered[category << 8 | id];
        else
            ++other;
        return 0;
    }
    std::map<int, int> delivered;
    int other = 0;
};

uint32_t BigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

int16_t BigEndian16(const uint8_t* p)
{
    return static_cast<int16_t>(p[0] << 8 | p[1]);
}

// The (code, index) of every item of a packed run whose first field is an actor index: the
// movement items 1..32, and the registrations (68) with the index they give.
void PackedItems(const std::vector<uint8_t>& r, std::vector<std::pair<int, int16_t>>& moved,
                 std::vector<int16_t>& registered)
{
    for (size_t pos = 1; pos < r.size();) {
        const uint8_t code = r[pos];
        const int length = tools::CPackedRunWriter::FixedLength(code);
        ASSERT_GT(length, 0) << "item " << int(code);
        ASSERT_LE(pos + length, r.size());
        // Turns, references, steps, moves and chases name the actor's index first.
        if (code == 1 || code == 2 || (code >= 10 && code <= 14) || code == 22)
            moved.emplace_back(code, BigEndian16(&r[pos + 1]));
        if (code == 68)
            registered.push_back(BigEndian16(&r[pos + 5]));
        pos += static_cast<size_t>(length);
    }
}

// Plays each of the four sample runs (0 to 3) into a host of its own and hands both to check,
// traced by run.
void ForEachPlayedRun(const std::function<void(int, const CLoggingHost&)>& check)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        CLoggingHost host;
        Play(run, host);
        check(run, host);
    }
}

} // namespace

// The third talker of the first run sits down (item 54) and stands up (55) again: between the two
// no packed run moves or turns it, so its resting pose shows, and it stays seated for longer than
// the run command's shots lie apart (5 s), so at least one of them catches it.
TEST(SampleRuns, TheFirstRunsThirdTalkerSitsStillForLongerThanTheShotsLieApart)
{
    CLoggingHost host;
    Play(0, host);
    const int16_t third = tools::SampleMovementIndex(2);
    int64_t seatedAt = -1, stoodAt = -1;
    for (const S_PLAYED& p : host.played) {
        if (p.refresh || p.record.empty() || p.record[0] != 253)
            continue;
        std::vector<std::pair<int, int16_t>> moved;
        std::vector<int16_t> registered;
        PackedItems(p.record, moved, registered);
        const bool seated = seatedAt >= 0 && stoodAt < 0;
        for (const auto& item : moved)
            EXPECT_FALSE(seated && item.second == third) << "item " << item.first << " moves it at " << p.ms << " ms";
        for (size_t pos = 1; pos < p.record.size();) {
            const uint8_t code = p.record[pos];
            const int length = tools::CPackedRunWriter::FixedLength(code);
            if (length <= 0 || pos + static_cast<size_t>(length) > p.record.size())
                break;
            if ((code == 54 || code == 55) && BigEndian16(&p.record[pos + 1]) == third)
                (code == 54 ? seatedAt : stoodAt) = p.ms;
            pos += static_cast<size_t>(length);
        }
    }
    ASSERT_GE(seatedAt, 0) << "it never sits down";
    ASSERT_GT(stoodAt, seatedAt) << "it never stands up again";
    EXPECT_GT(stoodAt - seatedAt, 5000);
}

// Every camera of the first run's script looks at the own player: the third talker sits down
// (item 54) beside it, where the moves it made before (a reference and the offset of its last
// step) have taken it: near enough to stay in the picture, far enough to one side to be seen
// beside the prompts over the middle of the screen.
TEST(SampleRuns, TheFirstRunsThirdTalkerSitsBesideTheOwnPlayerWhereTheCamerasLook)
{
    CLoggingHost host;
    Play(0, host);
    const int16_t third = tools::SampleMovementIndex(2);
    int64_t refX = 0, refZ = 0, x = 0, z = 0;
    bool placed = false, seated = false;
    for (const S_PLAYED& p : host.played) {
        if (p.refresh || p.record.empty() || p.record[0] != 253)
            continue;
        for (size_t pos = 1; pos < p.record.size() && !seated;) {
            const uint8_t code = p.record[pos];
            const int length = tools::CPackedRunWriter::FixedLength(code);
            ASSERT_GT(length, 0) << "item " << int(code);
            ASSERT_LE(pos + static_cast<size_t>(length), p.record.size());
            const uint8_t* item = &p.record[pos + 1];
            if (code == 2 && BigEndian16(item) == third) {
                refX = static_cast<int32_t>(BigEndian32(item + 2));
                refZ = static_cast<int32_t>(BigEndian32(item + 10));
                x = refX;
                z = refZ;
                placed = true;
            } else if (code >= 10 && code <= 14 && BigEndian16(item) == third) {
                x = refX + int64_t(BigEndian16(item + 2)) * 1000;
                z = refZ + int64_t(BigEndian16(item + 6)) * 1000;
            } else if (code == 54 && BigEndian16(item) == third) {
                seated = true;
            }
            pos += static_cast<size_t>(length);
        }
        if (seated)
            break;
    }
    ASSERT_TRUE(placed) << "it never got a reference position";
    ASSERT_TRUE(seated) << "it never sits down";
    const double dx = (x - int64_t(tools::kSampleFirstRunX * 1000)) / 1000.0;
    const double dz = (z - int64_t(tools::kSampleFirstRunZ * 1000)) / 1000.0;
    const double apart = std::hypot(dx, dz);
    EXPECT_LT(apart, 200.0) << "it sits at (" << dx << ", " << dz << ") from the own player";
    EXPECT_GT(apart, 120.0) << "it sits at (" << dx << ", " << dz << ") from the own player";
}

TEST(SampleRuns, EveryRecordOfEveryRunParsesThroughTheClientsSocket)
{
    ForEachPlayedRun([](int, const CLoggingHost& host) {
        CGameClientSocket socket;
        CCountingSink sink;
        socket.SetEventSink(&sink);
        int records = 0, delivered = 0;
        for (const S_PLAYED& p : host.played) {
            if (p.refresh)
                continue;
            ++records;
            const int before = delivered;
            EXPECT_GE(socket.Dispatch(p.record.data(), static_cast<int>(p.record.size())), 0)
                << "category " << int(p.record[0]) << " id " << int(p.record[1]);
            delivered = 0;
            for (const auto& entry : sink.delivered)
                delivered += entry.second;
            EXPECT_GT(delivered, before) << "category " << int(p.record[0]) << " id " << int(p.record[1]);
        }
        EXPECT_GT(records, 30);
        EXPECT_EQ(sink.other, 0);
    });
}

// Every refresh of an actor (kind 2) is answered by one detail reply (a character's or an
// object's) before the next refresh, so
// every actor a run names gets its details; every index a packed run moves is in the run's index
// table or registered by an earlier item.
TEST(SampleRuns, EveryActorARunNamesGetsDetailsAndEveryMovedIndexIsRegistered)
{
    ForEachPlayedRun([](int, const CLoggingHost& host) {
        std::set<int16_t> known;
        int waiting = 0, refreshes = 0, replies = 0, moved = 0;
        for (const S_PLAYED& p : host.played) {
            if (p.refresh) {
                EXPECT_EQ(waiting, 0) << "a refresh before the previous one was answered";
                waiting = 1;
                ++refreshes;
                continue;
            }
            const std::vector<uint8_t>& r = p.record;
            if ((r[0] == 2 && r[1] == 75) || (r[0] == 33 && r[1] == 19)) {
                EXPECT_EQ(waiting, 1) << "a detail reply nobody asked for";
                waiting = 0;
                ++replies;
            }
            if (r[0] == 2 && r[1] == 52) {
                // Serial and status, then the id list and the index list, each with its one-byte
                // count (the sample tables stay below 253 entries).
                ASSERT_GE(r.size(), 7u);
                const uint32_t n = r[6];
                ASSERT_LT(n, 253u);
                const size_t indices = 7 + 4 * size_t(n) + 1;
                ASSERT_LE(indices + 2 * size_t(n), r.size());
                EXPECT_EQ(r[indices - 1], n);
                for (uint32_t k = 0; k < n; ++k)
                    known.insert(BigEndian16(&r[indices + 2 * k]));
            }
            if (r[0] == 253) {
                std::vector<std::pair<int, int16_t>> items;
                std::vector<int16_t> registered;
                PackedItems(r, items, registered);
                known.insert(registered.begin(), registered.end());
                for (const auto& item : items) {
                    EXPECT_TRUE(known.count(item.second)) << "item " << item.first << " moves index " << item.second;
                    ++moved;
                }
            }
        }
        EXPECT_EQ(waiting, 0);
        EXPECT_EQ(refreshes, replies);
        EXPECT_GT(moved, 20);
    });
}

// The market run holds 40 to 60 characters (the own player, the talkers, the visitor, the three
// scripted people and the crowd); the other runs a handful each.
TEST(SampleRuns, TheMarketRunHoldsFortyToSixtyCharacters)
{
    ForEachPlayedRun([](int run, const CLoggingHost& host) {
        std::set<uint32_t> people;
        for (const S_PLAYED& p : host.played)
            if (p.refresh)
                people.insert(p.actorId);
        const size_t characters = people.size() + 1;   // and the own player
        if (run == 3) {
            EXPECT_GE(characters, 40u);
            EXPECT_LE(characters, 60u);
        } else {
            EXPECT_LT(characters, 10u);
        }
    });
}

// The animals: the village has its dog, the forest its wolves and the lake its deer; each gets
// its details, stands on dry ground within 600 units of the run's place (in the cameras' view),
// and only the trotting wolf dies, once, by a state word whose dead bits the program reads as
// dead; it stops moving from then on.
TEST(SampleRuns, TheAnimalsStandOnDryGroundNearThePlaceAndOnlyTheForestWolfDies)
{
    ForEachPlayedRun([](int run, const CLoggingHost& host) {
        const int count = tools::SampleAnimalCount(run);
        EXPECT_EQ(count > 0, run != 3);
        std::set<uint32_t> refreshed;
        std::map<uint32_t, int> deaths;
        for (const S_PLAYED& p : host.played) {
            if (p.refresh)
                refreshed.insert(p.actorId);
            else if (p.record.size() >= 10 && p.record[0] == 129 && p.record[1] == 29 &&
                     (BigEndian32(&p.record[6]) & 0x300u) == 0x100u)
                ++deaths[BigEndian32(&p.record[2])];
        }
        const tools::SampleRunPlace place = tools::SampleRunPlaceOf(run);
        const tools::SampleMovementPlace moves = {place.x, place.y, place.z, {0, 0, 0}, 0};
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE("animal " + std::to_string(i));
            const uint32_t id = tools::SampleAnimalId(run, i);
            EXPECT_TRUE(refreshed.count(id));
            const int32_t templ = tools::SampleAnimalTemplate(run, i);
            EXPECT_TRUE(templ == tools::kSampleCreatureTemplate || templ == tools::kSampleDeerTemplate);
            for (int k = 0; k < 16; ++k) {
                const tools::SampleSpot at = tools::SampleAnimalSpot(moves, run, i, k);
                EXPECT_LE(std::hypot((at.x - place.x) / 1000.0, (at.z - place.z) / 1000.0), 600.0) << "step " << k;
                EXPECT_GT(at.y, static_cast<int32_t>(tools::kSampleWaterLevel * 1000.0f) + 5000) << "step " << k;
                EXPECT_EQ(at.y, tools::SampleFieldGroundAt(at.x, at.z));
            }
            const int dies = tools::SampleAnimalDeathStep(run, i);
            EXPECT_EQ(deaths[id], dies >= 0 ? 1 : 0);
            if (dies >= 0) {
                const tools::SampleSpot fell = tools::SampleAnimalSpot(moves, run, i, dies);
                const tools::SampleSpot later = tools::SampleAnimalSpot(moves, run, i, dies + 5);
                EXPECT_EQ(fell.x, later.x);
                EXPECT_EQ(fell.z, later.z);
                EXPECT_NE(fell.x, tools::SampleAnimalSpot(moves, run, i, 0).x) << "it trots in before it falls";
            }
        }
        int dead = 0;
        for (const auto& d : deaths)
            dead += d.second;
        EXPECT_EQ(dead, run == 1 ? 1 : 0);
    });
}

// The crowd's walkers move every step and the talkers keep their places; nobody stands further
// than 600 units from the market's middle, so the market's cameras see them all.
TEST(SampleRuns, TheCrowdWalksAndTalksAroundTheMarketsMiddle)
{
    const tools::SampleRunPlace place = tools::SampleRunPlaceOf(3);
    const tools::SampleMovementPlace moves = {place.x, place.y, place.z, {0, 0, 0}, 0};
    for (int i = 0; i < tools::kSampleCrowdCount; ++i) {
        SCOPED_TRACE("member " + std::to_string(i));
        const bool walker = i < tools::kSampleCrowdWalkers;
        for (int k = 0; k < 16; ++k) {
            const tools::SampleSpot a = tools::SampleCrowdSpot(moves, i, k);
            const tools::SampleSpot b = tools::SampleCrowdSpot(moves, i, k + 1);
            EXPECT_LE(std::hypot((a.x - place.x) / 1000.0, (a.z - place.z) / 1000.0), 600.0);
            const double step = std::hypot((b.x - a.x) / 1000.0, (b.z - a.z) / 1000.0);
            if (walker)
                EXPECT_GT(step, 100.0) << "step " << k;
            else
                EXPECT_EQ(step, 0.0) << "step " << k;
        }
        for (int j = 0; j < i; ++j) {
            const tools::SampleSpot a = tools::SampleCrowdSpot(moves, i, 0);
            const tools::SampleSpot b = tools::SampleCrowdSpot(moves, j, 0);
            EXPECT_GT(std::hypot((a.x - b.x) / 1000.0, (a.z - b.z) / 1000.0), 20.0) << "starts on member " << j;
        }
    }
}

namespace {

struct S_SCENE_TIME {
    int hour = -1, minute = -1, weather = -1;
};

// The script's SCENETIME record and the key rows (SET) as (eye, target) pairs.
S_SCENE_TIME CompiledSceneTime(int run, std::vector<std::vector<float>>* keys = nullptr)
{
    const std::string text = tools::SampleReplayScript(run);
    uint8_t buf[scene::kCommandBufferSize];
    const size_t n =
        scene::CompileSceneScript(reinterpret_cast<const uint8_t*>(text.data()), text.size(), buf, sizeof(buf));
    S_SCENE_TIME time;
    for (size_t pos = 0; pos < n;) {
        const size_t size = scene::SceneRecordSize(buf + pos, n - pos);
        if (size == 0)
            break;
        if (buf[pos + 2] == scene::CODE_SCENETIME) {
            int32_t v[3];
            std::memcpy(v, buf + pos + 4, sizeof(v));
            time = {v[0], v[1], v[2]};
        }
        if (buf[pos + 2] == scene::CODE_SET && keys) {
            std::vector<float> key(6);
            std::memcpy(key.data(), buf + pos + 4, 6 * sizeof(float));
            keys->push_back(key);
        }
        pos += size;
    }
    return time;
}

} // namespace

// The village square at midday, the forest path at dusk, the lakeside at night in rain and the
// market in the morning: the stream's world time and weather reply give each run's hour and
// weather, the scripts set the same (but the dusk run's, which leaves the sky to the server's
// clock: that clock starts a few game minutes before 18:00, so the sun sets early in the run),
// and the weather's turn keeps the rain run in rain and the others dry.
TEST(SampleRuns, TheFourRunsDifferInTimeOfDayAndWeather)
{
    struct S_CASE {
        int run;
        int firstHour, lastHour;   // the hour lies in [first, last], wrapping past midnight
        bool rain;
    };
    const S_CASE cases[] = {{0, 11, 14, false}, {1, 17, 19, false}, {2, 21, 3, true}, {3, 7, 10, false}};
    const auto isRain = [](int kind) { return kind >= 3 && kind <= 5; };
    std::set<std::pair<int, int>> seen;
    for (const S_CASE& c : cases) {
        SCOPED_TRACE("run " + std::to_string(c.run + 1));
        CLoggingHost host;
        Play(c.run, host);
        S_SCENE_TIME clock;
        int replies = 0, clocks = 0, turns = 0;
        int laterHour = -1, laterMinute = -1;
        for (const S_PLAYED& p : host.played) {
            const std::vector<uint8_t>& r = p.record;
            if (p.refresh || r.size() < 6)
                continue;
            if (r[0] == 34 && r[1] == 1) {   // serial, status, kind
                ASSERT_GE(r.size(), 10u);
                clock.weather = static_cast<int>(BigEndian32(&r[6]));
                ++replies;
            }
            if (r[0] == 24 && r[1] == 1) {   // serial, status, value, day, minute, hour
                ASSERT_GE(r.size(), 18u);
                clock.minute = BigEndian16(&r[14]);
                clock.hour = BigEndian16(&r[16]);
                ++clocks;
            }
            if (r[0] == 146 && r[1] == 2) {   // day, value, minute, hour
                ASSERT_GE(r.size(), 14u);
                laterMinute = BigEndian16(&r[10]);
                laterHour = BigEndian16(&r[12]);
            }
            if (r[0] == 151 && r[1] == 1) {   // a notice: the kind right after the id
                const int kind = static_cast<int>(BigEndian32(&r[2]));
                EXPECT_GE(kind, 1);
                EXPECT_LE(kind, 6);
                EXPECT_EQ(isRain(kind), c.rain) << kind;
                ++turns;
            }
        }
        EXPECT_EQ(replies, 1);
        EXPECT_EQ(clocks, 1);
        EXPECT_EQ(turns, 1);
        const S_SCENE_TIME script = CompiledSceneTime(c.run);
        if (c.run == tools::kSampleDuskRun) {
            EXPECT_EQ(script.hour, -1) << "a scene time would stop the sky's clock before the sun sets";
            // 2.5 s to the game minute: the sun sets within ten seconds of the entry.
            EXPECT_EQ(clock.hour, 17);
            EXPECT_GE(clock.minute, 56);
        } else {
            EXPECT_EQ(script.hour, clock.hour);
            EXPECT_EQ(script.minute, clock.minute);
            EXPECT_EQ(script.weather, clock.weather);
        }
        const bool inHours = c.firstHour <= c.lastHour ? clock.hour >= c.firstHour && clock.hour <= c.lastHour
                                                       : clock.hour >= c.firstHour || clock.hour <= c.lastHour;
        EXPECT_TRUE(inHours) << clock.hour;
        // The time moves on ten minutes near the end, past the hour where it must.
        EXPECT_GE(laterMinute, 0);
        EXPECT_LT(laterMinute, 60);
        EXPECT_EQ(laterHour * 60 + laterMinute, (clock.hour * 60 + clock.minute + 10) % (24 * 60));
        EXPECT_EQ(isRain(clock.weather), c.rain) << clock.weather;
        seen.insert({clock.hour, clock.weather});
    }
    EXPECT_EQ(seen.size(), 4u) << "no two runs share their hour and weather";
}

// The three scripted people start a few steps from where the program sends them (the first a
// hundred units on in x from its record's destination, the others to fixed points), and the
// market's camera turns to look at the middle of those places from close by when they lie in the
// market (the run's place is meant to lie there).
TEST(SampleRuns, TheScriptedPeopleStartNearTheirPlacesWhereTheMarketCameraLooks)
{
    std::vector<std::vector<float>> keys;
    CompiledSceneTime(3, &keys);
    double arrivals[3][2];
    double mx = 0, mz = 0;
    for (int i = 0; i < 3; ++i) {
        const tools::SampleScriptedWalk walk = tools::SampleScriptedPersonWalk(i);
        const double fixedZ[2] = {37142.0, 37442.0};
        arrivals[i][0] = i == 0 ? walk.goalX / 1000.0 + 100.0 : 116746.0;
        arrivals[i][1] = i == 0 ? walk.goalZ / 1000.0 : fixedZ[i - 1];
        if (i > 0) {
            EXPECT_EQ(walk.goalX, 116746000) << "the record names the place the program sends it to";
            EXPECT_EQ(walk.goalZ, static_cast<int32_t>(fixedZ[i - 1] * 1000));
        }
        const double walked = std::hypot(walk.startX / 1000.0 - arrivals[i][0], walk.startZ / 1000.0 - arrivals[i][1]);
        EXPECT_GT(walked, 100.0) << "person " << i << " walks to its place";
        EXPECT_LT(walked, 400.0) << "person " << i << " starts in view of its place";
        mx += arrivals[i][0] / 3;
        mz += arrivals[i][1] / 3;
    }
    // The market's place: the camera turns to the people's places only when they lie in the
    // market, and never looks away from the run's ground.
    const tools::SampleRunPlace place = tools::SampleRunPlaceOf(3);
    const bool inMarket = std::hypot(mx - place.x / 1000.0, mz - place.z / 1000.0) <= tools::kSampleScriptedShotReach;
    bool looked = false;
    for (const std::vector<float>& key : keys) {
        EXPECT_LT(std::hypot(key[3] - place.x / 1000.0, key[5] - place.z / 1000.0), 2000.0)
            << "a camera key looks far away from the market";
        const double eyeDistance = std::hypot(key[0] - mx, key[2] - mz);
        if (std::hypot(key[3] - mx, key[5] - mz) < 50.0 && eyeDistance < 1200.0) {
            looked = true;
            for (int i = 0; i < 3; ++i) {
                const tools::SampleScriptedWalk walk = tools::SampleScriptedPersonWalk(i);
                EXPECT_LT(std::hypot(walk.startX / 1000.0 - mx, walk.startZ / 1000.0 - mz), 0.6 * eyeDistance);
                EXPECT_LT(std::hypot(arrivals[i][0] - mx, arrivals[i][1] - mz), 0.6 * eyeDistance);
            }
        }
    }
    EXPECT_EQ(looked, inMarket) << "the camera looks at the scripted people's places exactly when they lie in the market";
}

}  // namespace CALYXO_TEST_FILE
