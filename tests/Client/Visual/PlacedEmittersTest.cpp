// Placed sounds and effects over a recording world: the activity test (time window over
// midnight, weather mask, camera), the tables' limit with eviction of the farthest, the
// distance cut-off, the optional-effects switch, renewal, ageing, range checks and clearing,
// one-shot placements, ambient emitters and the field's octree entries as objects.
#include <gtest/gtest.h>

#include "Client/Visual/Field/PlacedEmitters.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kLoopingSet = 1;
constexpr uint32_t kNightSet = 2;
constexpr uint32_t kOneShotSet = 3;
constexpr uint32_t kSilentSet = 4; // no effect, no sound

// A day fraction for a clock time (the fraction's 0 is 06:00).
float FractionAt(int hour, int minute)
{
    // The second addition and modulo bring hours before six back into range: 3 gives -3, then 21
    // hours after 06:00.
    const int fromSix = ((hour - 6) % 24 + 24) % 24;
    // The half minute aims at the middle of the minute, so float rounding cannot slip into the
    // minute before. 03:00 becomes 1260.5 / 1440.
    return (fromSix * 60 + minute + 0.5f) / 1440.0f;
}

// Stands in for the camera, clock, weather, effects and sounds. The tests set its public fields to
// shape the conditions, then read the log for the calls made and the live and playing maps for
// what still exists.
class CRecordingWorld : public IPlacedEmitterWorld {
public:
    CRecordingWorld()
    {
        // Start and end both 0 mean no time window, and mask 0 silences no weather, so this set
        // plays at any hour.
        AddSet(kLoopingSet, 101, 301, 1, 0, 0, 0);
        // Times are written as hour * 100 + minute, so the window runs from 22:00 to 04:00. Mask
        // 0x18 has bits 3 and 4 set, one bit for each silent weather.
        AddSet(kNightSet, 104, 301, 1, 2200, 400, 0x18); // silent in weathers 3 and 4
        AddSet(kOneShotSet, 102, 201, 0, 0, 0, 0);
        AddSet(kSilentSet, 0, 0, 1, 0, 0, 0);
    }
    // An id that is already present is overwritten. Distances and volume are the same for every
    // set, which is why 200 and 4000 keep turning up in the expected sound lines.
    void AddSet(uint32_t id, uint32_t definition, uint32_t sound, int32_t continuous, int32_t start, int32_t end,
                uint8_t weatherMask)
    {
        S_EFFECT_SET_ENTRY s = {};
        s.nId = id;
        s.nDefinition = definition;
        s.nSound = sound;
        s.nDistance = 3000;
        s.nContinuous = continuous;
        s.nStartTime = start;
        s.nEndTime = end;
        s.fVolume = 0.5f;
        s.nMinDistance = 200;
        s.nMaxDistance = 4000;
        s.nWeatherMask = weatherMask;
        sets[id] = s;
    }

    // The points are written even when the result is false, so callers have to go by the return
    // value.
    bool GetCamera(S_VECTOR4& e, S_VECTOR4& t) override
    {
        e = eye;
        t = target;
        return hasCamera;
    }
    bool IsOptionalEffectsOn() override { return effectsOn; }
    // The pointer leads into a std::map, whose nodes stay put, so adding further sets does not
    // invalidate it.
    const S_EFFECT_SET_ENTRY* FindEffectSet(uint32_t id) override
    {
        const auto it = sets.find(id);
        return it == sets.end() ? nullptr : &it->second;
    }
    float GetDayFraction() override { return dayFraction; }
    int32_t GetWeatherKind() override { return weather; }

    uint32_t CreateEffect(uint32_t definition) override
    {
        log.push_back("create " + std::to_string(definition));
        // Handles count up from 1 and are not reused, so a test can tell a restarted effect from
        // the old one by its number.
        live[nextHandle] = {};
        return nextHandle++;
    }
    // False means the handle is no longer live, which is how a renewal learns that its effect has
    // ended. Placing is not logged; tests read the matrix from the live map instead.
    bool PlaceEffect(uint32_t handle, const S_MATRIX44& world) override
    {
        const auto it = live.find(handle);
        if (it == live.end())
            return false;
        it->second = world;
        return true;
    }
    // Release and destroy both drop the effect here. Only the log text separates the fade-out of
    // an ended entry from the immediate removal on clearing.
    void ReleaseEffect(uint32_t handle) override
    {
        log.push_back("release " + std::to_string(handle));
        live.erase(handle);
    }
    void DestroyEffect(uint32_t handle) override
    {
        log.push_back("destroy " + std::to_string(handle));
        live.erase(handle);
    }
    // Object sounds are identified by sound and object and return no handle, so they do not appear
    // in the playing map. The time is cut to whole seconds for the log.
    void PlayObjectSound(uint32_t sound, int32_t object, const S_VECTOR4&, const S_EFFECT_SET_ENTRY& set,
                         float time) override
    {
        log.push_back("object sound " + std::to_string(sound) + " " + std::to_string(object) + " " +
                      std::to_string(set.nMaxDistance) + " " + std::to_string(static_cast<int>(time)));
    }
    void StopObjectSound(uint32_t sound, int32_t object) override
    {
        log.push_back("stop object sound " + std::to_string(sound) + " " + std::to_string(object));
    }
    void PlaySoundOnce(uint32_t sound, const S_VECTOR4&) override { log.push_back("once " + std::to_string(sound)); }
    // The handle is the voice number cast to a pointer. It starts at 1, so the first sound is not
    // mistaken for a null handle.
    void* Play3DSound(uint32_t sound, const S_VECTOR4&, uint32_t minDistance, uint32_t maxDistance) override
    {
        log.push_back("3d " + std::to_string(sound) + " " + std::to_string(minDistance) + " " +
                      std::to_string(maxDistance));
        playing[nextVoice] = true;
        return reinterpret_cast<void*>(nextVoice++);
    }
    // Presence of the key is what counts; the stored bool is not read.
    bool IsSoundPlaying(void* handle) override { return playing.count(reinterpret_cast<uintptr_t>(handle)) != 0; }
    void MoveSound(void* handle, const S_VECTOR4&) override
    {
        log.push_back("move " + std::to_string(reinterpret_cast<uintptr_t>(handle)));
    }
    void StopSound(void* handle) override
    {
        log.push_back("stop " + std::to_string(reinterpret_cast<uintptr_t>(handle)));
        playing.erase(reinterpret_cast<uintptr_t>(handle));
    }

    // Counts lines by how they begin, so "stop 1" does not match "stop object sound 301 7", though
    // it would also match "stop 10".
    size_t Count(const std::string& prefix) const
    {
        size_t n = 0;
        for (const std::string& line : log)
            n += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }

    std::map<uint32_t, S_EFFECT_SET_ENTRY> sets;
    S_VECTOR4 eye = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 target = {0.0f, 0.0f, 0.0f, 1.0f};
    bool hasCamera = true;
    bool effectsOn = true;
    // Noon lies outside the night set's window, so tests using that set have to change the clock
    // first.
    float dayFraction = FractionAt(12, 0);
    int32_t weather = 1;
    std::map<uint32_t, S_MATRIX44> live;
    uint32_t nextHandle = 1;
    std::map<uintptr_t, bool> playing;
    uintptr_t nextVoice = 1;
    std::vector<std::string> log;
};

// A point of an object at x on the x axis (the camera stands at the origin).
S_SOUND_EFFECT_POINT PointAt(int32_t id, uint32_t set, float x)
{
    S_SOUND_EFFECT_POINT p;
    p.nObjectId = id;
    p.nEffectSetId = static_cast<int32_t>(set);
    p.nEnabled = 1;
    // The point's w is left at 0 here; the looping test checks that the stored entry has w 1.
    p.vPosition = {x, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        p.mWorld.m[i][i] = 1.0f;
    // The translation sits in row 3 of the matrix, so tests read an effect's x from m[3][0].
    p.mWorld.m[3][0] = x;
    return p;
}

// A squared distance, as the object placements expect. Its root is about 31623, well beyond the
// 5000 that is the farthest point used here.
constexpr float kFar2 = 1.0e9f;

class PlacedEmittersTest : public ::testing::Test {
protected:
    // The world is declared before the emitters that hold its address, so it is built first and
    // destroyed last.
    CRecordingWorld world;
    CPlacedEmitters emitters{&world};
};

TEST(PlacedEmitterClockTest, DayFractionsGiveHoursFromSixAndTheirMinutes)
{
    // The fraction counts from 06:00: 17/24 of a day later is 23:00, and 30.5 minutes more give
    // 23:30. 21/24 passes midnight and gives 03:00. Values below 0 or above 1 are refused.
    const struct {
        float fraction;
        bool ok;
        int32_t hour, minute;
    } cases[] = {
        {0.0f, true, 6, 0},
        {0.5f, true, 18, 0},
        {17.0f / 24.0f + 30.5f / 1440.0f, true, 23, 30},
        {21.0f / 24.0f + 0.5f / 1440.0f, true, 3, 0},
        {-0.01f, false, 0, 0},
        {1.5f, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 means that outputs left unwritten cannot pass for a valid hour or
        // minute.
        int32_t hour = -1, minute = -1;
        EXPECT_EQ(c.ok, GetTimeOfDayHM(c.fraction, hour, minute)) << c.fraction;
        if (c.ok) {
            EXPECT_EQ(c.hour, hour) << c.fraction;
            EXPECT_EQ(c.minute, minute) << c.fraction;
        }
    }
}

TEST_F(PlacedEmittersTest, AWindowOverMidnightPlaysLateAndEarlyButNotAtNoon)
{
    // Both ends of the window belong to it: 22:00 and 04:00 play, 21:59 and 04:01 do not. Since
    // the start is later than the end, the test cannot be a plain start <= now <= end.
    const struct {
        int hour, minute;
        bool plays;
    } cases[] = {{23, 30, true}, {3, 0, true}, {12, 0, false}, {22, 0, true}, {4, 0, true}, {4, 1, false}, {21, 59, false}};
    for (const auto& c : cases) {
        // A table of its own for each case keeps an entry from an earlier case from turning the
        // placement into a renewal.
        CPlacedEmitters table(&world);
        world.dayFraction = FractionAt(c.hour, c.minute);
        EXPECT_EQ(c.plays, table.PlaceObjectEmitterLooping(PointAt(7, kNightSet, 100.0f), 1.0f, kFar2))
            << c.hour << ":" << c.minute;
        EXPECT_EQ(c.plays ? 1u : 0u, table.GetObjectTable().size()) << c.hour << ":" << c.minute;
        table.ClearPlacedEmitters();
    }
}

TEST_F(PlacedEmittersTest, ASetIsSilentInTheWeathersOfItsMaskAndWithoutACamera)
{
    // At 23:30 the night set's window is open, so only the weather and the camera decide the cases
    // below.
    world.dayFraction = FractionAt(23, 30);
    // A weather is silent when its bit is set in the mask: 1 << 3 and 1 << 4 together make 0x18,
    // so 3 and 4 fail while 1, 2 and 5 pass. The last case has a good weather but no camera.
    const struct {
        int32_t weather;
        bool camera;
        bool plays;
    } cases[] = {{1, true, true}, {2, true, true}, {3, true, false}, {4, true, false}, {5, true, true}, {1, false, false}};
    for (const auto& c : cases) {
        CPlacedEmitters table(&world);
        world.weather = c.weather;
        world.hasCamera = c.camera;
        EXPECT_EQ(c.plays, table.PlaceObjectEmitterLooping(PointAt(7, kNightSet, 100.0f), 1.0f, kFar2))
            << c.weather << " " << c.camera;
        // The ambient request holds the set, the point, the seconds and a plain radius, whereas
        // the object calls take a squared maximum. Mixing the two up would change the range
        // greatly.
        EXPECT_EQ(c.plays, table.PlaceAmbientEmitter({kNightSet, {100.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 10000.0f}))
            << c.weather << " " << c.camera;
        table.ClearPlacedEmitters();
    }
}

TEST_F(PlacedEmittersTest, AWindowIsClosedWhileTheTimeOfDayIsUnknown)
{
    // A negative fraction is not a valid time. A set with a window then counts as closed, while
    // one without a window does not need the clock and still plays.
    world.dayFraction = -1.0f;
    EXPECT_FALSE(emitters.PlaceObjectEmitterLooping(PointAt(7, kNightSet, 100.0f), 1.0f, kFar2));
    EXPECT_TRUE(emitters.PlaceObjectEmitterLooping(PointAt(8, kLoopingSet, 100.0f), 1.0f, kFar2));
}

TEST_F(PlacedEmittersTest, AnUnknownSetIsRefused)
{
    // An unknown set reports false. That differs from a placement that is out of range or switched
    // off, which does nothing yet reports true.
    EXPECT_FALSE(emitters.PlaceObjectEmitterLooping(PointAt(7, 99, 100.0f), 1.0f, kFar2));
    EXPECT_FALSE(emitters.PlaceAmbientEmitter({99, {100.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 10000.0f}));
    EXPECT_TRUE(world.log.empty());
}

TEST_F(PlacedEmittersTest, TheFiftyFirstNearerEvictsTheFarthestAndAFartherOneIsRefused)
{
    // The distances run from 100 to 590, so object 149 is the farthest and the one to be evicted.
    for (int32_t i = 0; i < 50; ++i)
        ASSERT_TRUE(emitters.PlaceObjectEmitterLooping(PointAt(100 + i, kLoopingSet, 100.0f + 10.0f * i), 1.0f, kFar2));
    ASSERT_EQ(50u, emitters.GetObjectTable().size());
    // The handle is copied now because the entry will be gone when the log is compared with it.
    const uint32_t farthestHandle = emitters.GetObjectTable().at(149).nEffectHandle;

    // Farther than every entry: refused, nothing made.
    world.log.clear();
    // 5000 is farther than the farthest entry at 590. The empty log shows that the refusal is
    // decided before any effect is created, so there is nothing to undo.
    EXPECT_FALSE(emitters.PlaceObjectEmitterLooping(PointAt(300, kLoopingSet, 5000.0f), 1.0f, kFar2));
    EXPECT_EQ(50u, emitters.GetObjectTable().size());
    EXPECT_EQ(0u, emitters.GetObjectTable().count(300));
    EXPECT_TRUE(world.log.empty());

    // Nearer than the farthest: the farthest fades out with its sound, the new one is kept.
    EXPECT_TRUE(emitters.PlaceObjectEmitterLooping(PointAt(301, kLoopingSet, 50.0f), 1.0f, kFar2));
    EXPECT_EQ(50u, emitters.GetObjectTable().size());
    EXPECT_EQ(0u, emitters.GetObjectTable().count(149));
    EXPECT_EQ(1u, emitters.GetObjectTable().count(301));
    // Guards the two indexed reads below. The eviction's lines come first in the log, ahead of
    // those for the new entry.
    ASSERT_GE(world.log.size(), 2u);
    EXPECT_EQ("release " + std::to_string(farthestHandle), world.log[0]);
    EXPECT_EQ("stop object sound 301 149", world.log[1]);
    EXPECT_EQ(0u, world.live.count(farthestHandle));

    // The ambient table keeps the same limit.
    for (uint32_t i = 0; i < 50; ++i) {
        // The ambient table is keyed by set id, not by object, so filling it takes fifty different
        // sets. Sound 0 leaves them with an effect alone. Set 1049 ends up farthest, at 590.
        world.AddSet(1000 + i, 101, 0, 1, 0, 0, 0);
        ASSERT_TRUE(emitters.PlaceAmbientEmitter({1000 + i, {100.0f + 10.0f * i, 0.0f, 0.0f, 1.0f}, 1.0f, 10000.0f}));
    }
    world.AddSet(2000, 101, 0, 1, 0, 0, 0);
    // The same new set is tried twice: at 5000 it is refused, at 10 it is nearer than 590 and
    // replaces set 1049.
    EXPECT_FALSE(emitters.PlaceAmbientEmitter({2000, {5000.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 10000.0f}));
    EXPECT_TRUE(emitters.PlaceAmbientEmitter({2000, {10.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 10000.0f}));
    EXPECT_EQ(50u, emitters.GetAmbientTable().size());
    EXPECT_EQ(0u, emitters.GetAmbientTable().count(1049));
}

TEST_F(PlacedEmittersTest, APlacementBeyondItsMaximumDoesNothingAndReportsTrue)
{
    // Squared distance 1000^2 against a maximum of 999^2 and a radius of 999.
    EXPECT_TRUE(emitters.PlaceObjectEmitterLooping(PointAt(7, kLoopingSet, 1000.0f), 1.0f, 999.0f * 999.0f));
    EXPECT_TRUE(emitters.PlaceObjectEmitterOnce(PointAt(8, kOneShotSet, 1000.0f), 60.0f, 999.0f * 999.0f));
    // The ambient limit is given as the radius 999 and squared by the table, so it is the same
    // limit as the 999 * 999 passed to the object calls.
    EXPECT_TRUE(emitters.PlaceAmbientEmitter({kLoopingSet, {1000.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 999.0f}));
    EXPECT_TRUE(emitters.GetObjectTable().empty());
    EXPECT_TRUE(emitters.GetAmbientTable().empty());
    EXPECT_TRUE(world.log.empty());
}

TEST_F(PlacedEmittersTest, OptionalEffectsOffPlacesNothing)
{
    world.effectsOn = false;
    // With the switch off the calls still report true, so a caller cannot take true as proof that
    // an entry exists.
    EXPECT_TRUE(emitters.PlaceObjectEmitterLooping(PointAt(7, kLoopingSet, 100.0f), 1.0f, kFar2));
    EXPECT_TRUE(emitters.PlaceObjectEmitterOnce(PointAt(8, kOneShotSet, 100.0f), 60.0f, kFar2));
    EXPECT_TRUE(emitters.PlaceAmbientEmitter({kLoopingSet, {100.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 10000.0f}));
    EXPECT_TRUE(emitters.GetObjectTable().empty());
    EXPECT_TRUE(emitters.GetAmbientTable().empty());
    EXPECT_TRUE(world.log.empty());
}

TEST_F(PlacedEmittersTest, ALoopingPlacementStartsItsEffectAndSoundAndRenewsThem)
{
    S_SOUND_EFFECT_POINT point = PointAt(7, kLoopingSet, 100.0f);
    ASSERT_TRUE(emitters.PlaceObjectEmitterLooping(point, 1.0f, kFar2));
    // This reference is read again after every renewal below, so the table has to update entry 7
    // in place rather than remove and insert it.
    const S_PLACED_EMITTER& entry = emitters.GetObjectTable().at(7);
    EXPECT_EQ(101u, entry.nEffectId);
    EXPECT_EQ(301u, entry.nSoundId);
    EXPECT_EQ(1, entry.nRangeCheck);
    EXPECT_FLOAT_EQ(100.0f * 100.0f, entry.fDistance2);
    EXPECT_FLOAT_EQ(1.0f, entry.fRemaining);
    EXPECT_FLOAT_EQ(1.0f, entry.vPoint.w);
    ASSERT_EQ(1u, world.live.count(entry.nEffectHandle));
    EXPECT_FLOAT_EQ(100.0f, world.live[entry.nEffectHandle].m[3][0]);
    // The effect is created before the sound is requested. The sound line ends with the set's
    // maximum distance 4000 and the placement's one second.
    EXPECT_EQ((std::vector<std::string>{"create 101", "object sound 301 7 4000 1"}), world.log);

    // Renewed half a second later at a new place: the same effect moves, the time is full again.
    emitters.UpdatePlacedEmitters(0.5f);
    point = PointAt(7, kLoopingSet, 200.0f);
    world.log.clear();
    ASSERT_TRUE(emitters.PlaceObjectEmitterLooping(point, 1.0f, kFar2));
    // The update had brought the time down to 0.5; the renewal sets it back to the full 1.0
    // instead of adding to it.
    EXPECT_FLOAT_EQ(1.0f, entry.fRemaining);
    EXPECT_FLOAT_EQ(200.0f * 200.0f, entry.fDistance2);
    EXPECT_FLOAT_EQ(200.0f, world.live[entry.nEffectHandle].m[3][0]);
    // There is no "create", because the live effect was only moved. The object sound is requested
    // again on each renewal, since the table has no handle by which to move it.
    EXPECT_EQ((std::vector<std::string>{"object sound 301 7 4000 1"}), world.log);

    // An effect that ended (evicted by the pool) is started again.
    const uint32_t old = entry.nEffectHandle;
    // The effect vanishes without the table being told, so the entry still holds a dead handle.
    // The next placement has to notice this when placing fails and create a new effect.
    world.live.erase(old);
    ASSERT_TRUE(emitters.PlaceObjectEmitterLooping(point, 1.0f, kFar2));
    EXPECT_NE(old, entry.nEffectHandle);
    EXPECT_EQ(1u, world.live.count(entry.nEffectHandle));

    // A one-shot renewal of a kept entry leaves its time alone.
    emitters.UpdatePlacedEmitters(0.25f);
    // 1.0 less 0.25 leaves 0.75. The 60 seconds passed here must not replace it, or a looping
    // entry would outlive its normal renewal time.
    ASSERT_TRUE(emitters.PlaceObjectEmitterOnce(point, 60.0f, kFar2));
    EXPECT_FLOAT_EQ(0.75f, entry.fRemaining);
}

TEST_F(PlacedEmittersTest, AOneShotPlacementPlaysOnceAndKeepsNothing)
{
    ASSERT_TRUE(emitters.PlaceObjectEmitterOnce(PointAt(8, kOneShotSet, 100.0f), 60.0f, kFar2));
    EXPECT_TRUE(emitters.GetObjectTable().empty());
    // A one-shot uses the sound call that takes no object and returns no handle, and its effect's
    // handle is not kept in the table, so later updates do not touch either.
    EXPECT_EQ((std::vector<std::string>{"create 102", "once 201"}), world.log);
    ASSERT_EQ(1u, world.live.size());
    EXPECT_FLOAT_EQ(100.0f, world.live.begin()->second.m[3][0]);
}

TEST_F(PlacedEmittersTest, EntriesEndWhenTheirTimeRunsOutOrTheyLeaveTheirRange)
{
    // Three different endings are set up: object 7 has one second, object 8 has three seconds but
    // a range of 500, and the ambient entry has two seconds and a wide range.
    ASSERT_TRUE(emitters.PlaceObjectEmitterLooping(PointAt(7, kLoopingSet, 100.0f), 1.0f, kFar2));
    ASSERT_TRUE(emitters.PlaceObjectEmitterLooping(PointAt(8, kLoopingSet, 100.0f), 3.0f, 500.0f * 500.0f));
    ASSERT_TRUE(emitters.PlaceAmbientEmitter({kLoopingSet, {100.0f, 0.0f, 0.0f, 1.0f}, 2.0f, 10000.0f}));
    world.log.clear();

    // 1.0 - 1.0 is exactly 0, so an entry ends on reaching zero and not only below it.
    emitters.UpdatePlacedEmitters(1.0f); // object 7's second is up
    EXPECT_EQ(0u, emitters.GetObjectTable().count(7));
    EXPECT_EQ(1u, emitters.GetObjectTable().count(8));
    EXPECT_EQ(1u, emitters.GetAmbientTable().size());
    EXPECT_EQ(1u, world.Count("release "));
    EXPECT_EQ(1u, world.Count("stop object sound 301 7"));

    world.eye = {-600.0f, 0.0f, 0.0f, 1.0f}; // object 8 is now 700 away, beyond 500
    emitters.UpdatePlacedEmitters(0.1f);
    EXPECT_EQ(0u, emitters.GetObjectTable().count(8));
    // The update measures the ambient entry from the eye: 100 - (-600) = 700, while the target
    // still stands at the origin. The entry stays, as its range is 10000.
    EXPECT_FLOAT_EQ(700.0f * 700.0f, emitters.GetAmbientTable().at(kLoopingSet).fDistance2);

    // Without a camera the ambient entry only ages, then its time runs out; its 3-D sound stops.
    world.hasCamera = false;
    // Of the ambient entry's two seconds, 1.0 and 0.1 are spent. This step leaves 0.4 and the next
    // one takes it below zero.
    emitters.UpdatePlacedEmitters(0.5f);
    EXPECT_EQ(1u, emitters.GetAmbientTable().size());
    emitters.UpdatePlacedEmitters(0.5f);
    EXPECT_TRUE(emitters.GetAmbientTable().empty());
    // Only the ambient entry started a 3-D sound, so its voice is number 1.
    EXPECT_EQ(1u, world.Count("stop 1"));
    EXPECT_TRUE(world.live.empty());
}

TEST_F(PlacedEmittersTest, ClearingDestroysEveryEffectAtOnceAndStopsEverySound)
{
    ASSERT_TRUE(emitters.PlaceObjectEmitterLooping(PointAt(7, kLoopingSet, 100.0f), 1.0f, kFar2));
    // This set has neither definition nor sound, so clearing three placements gives two "destroy"
    // lines, and object 8 gets no sound stop.
    ASSERT_TRUE(emitters.PlaceObjectEmitterLooping(PointAt(8, kSilentSet, 100.0f), 1.0f, kFar2));
    ASSERT_TRUE(emitters.PlaceAmbientEmitter({kLoopingSet, {100.0f, 0.0f, 0.0f, 1.0f}, 2.0f, 10000.0f}));
    world.log.clear();
    emitters.ClearPlacedEmitters();
    EXPECT_TRUE(emitters.GetObjectTable().empty());
    EXPECT_TRUE(emitters.GetAmbientTable().empty());
    EXPECT_EQ(2u, world.Count("destroy "));
    EXPECT_EQ(0u, world.Count("release "));
    EXPECT_EQ(1u, world.Count("stop object sound 301 7"));
    EXPECT_EQ(1u, world.Count("stop 1"));
    EXPECT_TRUE(world.live.empty());
}

TEST_F(PlacedEmittersTest, AnAmbientEmitterMeasuresFromTheTargetAndMovesItsPlayingSound)
{
    // The eye is about 1044 from the point and the target 300. With a radius of 400 the placement
    // succeeds only if it is measured from the target.
    world.eye = {0.0f, 0.0f, -1000.0f, 1.0f};
    world.target = {0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(emitters.PlaceAmbientEmitter({kLoopingSet, {300.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 400.0f}));
    const S_PLACED_EMITTER& entry = emitters.GetAmbientTable().at(kLoopingSet);
    EXPECT_FLOAT_EQ(300.0f * 300.0f, entry.fDistance2);
    EXPECT_FLOAT_EQ(400.0f * 400.0f, entry.fMaxDistance2);
    EXPECT_EQ((std::vector<std::string>{"create 101", "3d 301 200 4000"}), world.log);
    // The effect stands at the point with an otherwise identity matrix.
    const S_MATRIX44& m = world.live[entry.nEffectHandle];
    EXPECT_FLOAT_EQ(1.0f, m.m[0][0]);
    EXPECT_FLOAT_EQ(300.0f, m.m[3][0]);
    EXPECT_FLOAT_EQ(1.0f, m.m[3][3]);

    world.log.clear();
    ASSERT_TRUE(emitters.PlaceAmbientEmitter({kLoopingSet, {310.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 400.0f}));
    // The renewal keeps voice 1 and moves it. Object sounds are requested again instead, so the
    // two tables differ here.
    EXPECT_EQ((std::vector<std::string>{"move 1"}), world.log);

    // A sound that stopped on its own starts again.
    world.playing.clear();
    // Only the sound was removed from the world; the effect is still live. The renewal must
    // therefore start a new sound without creating a second effect.
    world.log.clear();
    ASSERT_TRUE(emitters.PlaceAmbientEmitter({kLoopingSet, {310.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 400.0f}));
    EXPECT_EQ((std::vector<std::string>{"3d 301 200 4000"}), world.log);
}

TEST(PlacedEmitterFieldEffectsTest, OctreeEntriesBecomeObjectsWithNumbersOfTheirOwn)
{
    // Records the placements the field adapter passes on, so the test sees the object number,
    // point, time and distance of each one without a real table behind it.
    class CRecordingEmitters : public IPlacedEmitters {
    public:
        bool FindEffectSetEntry(uint32_t set, uint32_t& distance, int32_t& continuous) override
        {
            // The distance is derived from the set, so set 5 gives 50 and shows that the id was
            // passed through. Set 0 plays the part of an unknown set.
            distance = set * 10;
            continuous = 1;
            return set != 0;
        }
        bool PlaceObjectEmitterOnce(const S_SOUND_EFFECT_POINT& p, float time, float d2) override
        {
            once.push_back({p, time, d2});
            return true;
        }
        bool PlaceObjectEmitterLooping(const S_SOUND_EFFECT_POINT& p, float time, float d2) override
        {
            looping.push_back({p, time, d2});
            return true;
        }
        // Holds the point by value, so a recorded call stays valid after the argument it came from
        // is gone.
        struct S_CALL {
            S_SOUND_EFFECT_POINT point;
            float time, d2;
        };
        std::vector<S_CALL> once, looping;
    } recorded;
    CPlacedEmitterFieldEffects field(recorded);
    const S_FIELD_EFFECT_ENTRY entries[2] = {{5, 1, {1.0f, 2.0f, 3.0f}}, {6, 1, {4.0f, 5.0f, 6.0f}}};

    uint32_t range = 0;
    int32_t repeat = 0;
    EXPECT_TRUE(field.FindEffectSetEntry(5, range, repeat));
    EXPECT_EQ(50u, range);
    EXPECT_FALSE(field.FindEffectSetEntry(0, range, repeat));

    // The calls visit entries 0, 1, 0 and then 1 as a one-shot. An entry gets the next free number
    // at its first use and must keep it, because the object table is keyed by that number and a
    // new one would make a second emitter instead of a renewal.
    field.StartLooping(entries[0], 1.0f, 2500.0f);
    field.StartLooping(entries[1], 1.0f, 3600.0f);
    field.StartLooping(entries[0], 1.0f, 2500.0f);
    field.StartOneShot(entries[1], 60.0f, 3600.0f);
    ASSERT_EQ(3u, recorded.looping.size());
    ASSERT_EQ(1u, recorded.once.size());
    const S_SOUND_EFFECT_POINT& first = recorded.looping[0].point;
    EXPECT_EQ(CPlacedEmitterFieldEffects::kFirstEntryId, first.nObjectId);
    EXPECT_EQ(5, first.nEffectSetId);
    EXPECT_FLOAT_EQ(2.0f, first.vPosition.y);
    EXPECT_FLOAT_EQ(3.0f, first.mWorld.m[3][2]);
    EXPECT_FLOAT_EQ(1.0f, first.mWorld.m[1][1]);
    // The distance is already squared when it reaches the adapter and is passed on unchanged: 2500
    // is 50 * 50.
    EXPECT_FLOAT_EQ(2500.0f, recorded.looping[0].d2);
    EXPECT_EQ(first.nObjectId + 1, recorded.looping[1].point.nObjectId);
    EXPECT_EQ(first.nObjectId, recorded.looping[2].point.nObjectId);
    // The one-shot call gives entry 1 the number it had as a looping one, so both kinds of
    // placement share one numbering.
    EXPECT_EQ(first.nObjectId + 1, recorded.once[0].point.nObjectId);
    EXPECT_FLOAT_EQ(60.0f, recorded.once[0].time);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
