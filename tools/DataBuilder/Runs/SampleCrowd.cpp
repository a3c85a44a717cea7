#include "tools/DataBuilder/Runs/SampleCrowd.h"

#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/Characters/SampleLooks.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"

#include <cmath>
#include <string>

namespace tools {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kFirstCrowdId = 0x01000100u;
constexpr int16_t kFirstCrowdIndex = 200;
// A walker's lane runs through the square, some way beside its middle, and is walked in
// kLaneStretches stretches of kStretch units, one stretch a step, there and back.
constexpr int kLaneStretches = 7;
constexpr double kStretch = 130.0;
constexpr uint16_t kStrollSpeed = 100;   // below 126: they walk
// The groups stand on a ring around the square's middle, their people on a small ring each.
constexpr double kGroupRing = 430.0;
constexpr double kGroupRadius = 55.0;

const char* const kFirstNames[] = {"Alrik", "Bera",  "Cato",  "Dessa", "Eamon", "Fenna", "Gorm",  "Hilde",
                                   "Ivo",   "Jorun", "Kell",  "Liv",   "Magnus", "Nell", "Odo",   "Pia",
                                   "Quill", "Rhea",  "Sten",  "Tilde", "Ulf",   "Vera",  "Wendel", "Xara",
                                   "Yorick", "Zita", "Arne",  "Brit",  "Colm",  "Dora",  "Egil",  "Frida",
                                   "Gunnar", "Hanne", "Ingo", "Jette", "Knut",  "Lotte", "Mads",  "Nora",
                                   "Olaf",  "Petra"};
static_assert(sizeof(kFirstNames) / sizeof(kFirstNames[0]) >= kSampleCrowdCount, "a name for every member");

const char* const kMarketLines[] = {
    "Fresh bread, still warm from the oven!",
    "Two apples for a copper, friend.",
    "Has anyone seen the smith today?",
    "The caravan from the coast is late again.",
    "Mind the cart!",
    "Fine cloth, dyed in three colours!",
    "Rain by evening, mark my words.",
    "I'll take three of those.",
    "That is far too much for a cabbage.",
    "The bridge toll went up again.",
    "Honey! Wax! Candles!",
    "Did you hear the bells last night?",
};
constexpr int kMarketLineCount = sizeof(kMarketLines) / sizeof(kMarketLines[0]);

bool IsWalker(int i)
{
    return i < kSampleCrowdWalkers;
}

// The two ends of walker i's lane, whole units from the square's middle: lanes cross the square
// at angles spread round the circle, each a little beside the middle so that no two meet there.
void Lane(int i, double& ax, double& az, double& bx, double& bz)
{
    const double angle = (i * 137.5) * kPi / 180.0;   // golden-angle spread
    const double dx = std::sin(angle), dz = std::cos(angle);
    const double side = (i % 2 == 0 ? 1.0 : -1.0) * (90.0 + 35.0 * (i % 6));
    const double half = kLaneStretches * kStretch / 2.0;
    const double cx = -dz * side, cz = dx * side;
    ax = cx - dx * half;
    az = cz - dz * half;
    bx = cx + dx * half;
    bz = cz + dz * half;
}

// How far along its lane (in stretches, 0..kLaneStretches) walker i is at step k: there and back.
int LanePosition(int i, int k)
{
    const int period = 2 * kLaneStretches;
    const int p = (k + 3 * i) % period;
    return p <= kLaneStretches ? p : period - p;
}

// Group g's middle, whole units from the square's middle.
void GroupMiddle(int g, double& x, double& z)
{
    const double angle = (20.0 + 72.0 * g) * kPi / 180.0;
    x = kGroupRing * std::sin(angle);
    z = kGroupRing * std::cos(angle);
}

SampleSpot At(const SampleMovementPlace& p, double x, double z)
{
    SampleSpot q;
    q.x = p.x + static_cast<int32_t>(std::lround(x * 1000.0));
    q.z = p.z + static_cast<int32_t>(std::lround(z * 1000.0));
    q.y = SampleFieldGroundAt(q.x, q.z);
    return q;
}

// The heading of a talker toward its group's middle.
uint8_t TalkerFacing(const SampleMovementPlace& p, int i)
{
    const int g = (i - kSampleCrowdWalkers) / kSampleCrowdGroupSize;
    double mx = 0, mz = 0;
    GroupMiddle(g, mx, mz);
    const SampleSpot middle = At(p, mx, mz);
    const SampleSpot at = SampleCrowdSpot(p, i, 0);
    return SampleHeadingOf(middle.x - at.x, middle.z - at.z);
}

} // namespace

uint32_t SampleCrowdId(int i)
{
    return kFirstCrowdId + static_cast<uint32_t>(i);
}

int16_t SampleCrowdIndex(int i)
{
    return static_cast<int16_t>(kFirstCrowdIndex + i);
}

SampleSpot SampleCrowdSpot(const SampleMovementPlace& p, int i, int k)
{
    if (IsWalker(i)) {
        double ax = 0, az = 0, bx = 0, bz = 0;
        Lane(i, ax, az, bx, bz);
        const double f = static_cast<double>(LanePosition(i, k)) / kLaneStretches;
        return At(p, ax + (bx - ax) * f, az + (bz - az) * f);
    }
    const int t = i - kSampleCrowdWalkers;
    const int g = t / kSampleCrowdGroupSize, j = t % kSampleCrowdGroupSize;
    double mx = 0, mz = 0;
    GroupMiddle(g, mx, mz);
    const double a = (45.0 + 360.0 * j / kSampleCrowdGroupSize + 17.0 * g) * kPi / 180.0;
    return At(p, mx + kGroupRadius * std::sin(a), mz + kGroupRadius * std::cos(a));
}

std::vector<uint8_t> SampleCrowdDetails(const SampleMovementPlace& p, int i)
{
    ActorDetails d = SamplePersonDetails();
    // Outfits after the run's own people, so the crowd does not start on the talkers' outfit.
    DressSamplePerson(d, 3 + i);
    d.nameFirst = kFirstNames[i];
    d.words[0] = 300 + 10 * (i % 7);
    d.words[1] = 600;
    d.words[2] = 400;
    d.words[3] = 700;
    d.bytes12to14[0] = 1;   // relation: friendly
    d.stateWord = 0x1A00;
    const SampleSpot at = SampleCrowdSpot(p, i, 0);
    d.position[0] = at.x;
    d.position[1] = at.y;
    d.position[2] = at.z;
    d.moveKind = 0;
    if (IsWalker(i)) {
        const SampleSpot next = SampleCrowdSpot(p, i, 1);
        d.direction = SampleHeadingOf(next.x - at.x, next.z - at.z);
    } else {
        d.direction = TalkerFacing(p, i);
    }
    return WriteActorDetailsReply(d);
}

std::vector<uint8_t> SampleCrowdShown()
{
    std::vector<int32_t> ids;
    for (int i = 0; i < kSampleCrowdCount; ++i)
        ids.push_back(static_cast<int32_t>(SampleCrowdId(i)));
    return WriteActorListNotice(3, ids);
}

void AddSampleCrowdStep(CReplayStreamWriter& w, const SampleMovementPlace& p, int k)
{
    CPackedRunWriter run;
    for (int i = 0; i < kSampleCrowdCount; ++i)
        run.ActorIndexed(static_cast<int32_t>(SampleCrowdId(i)), SampleCrowdIndex(i));
    for (int i = 0; i < kSampleCrowdWalkers; ++i) {
        const SampleSpot from = SampleCrowdSpot(p, i, k);
        const SampleSpot to = SampleCrowdSpot(p, i, k + 1);
        const int16_t d[3] = {static_cast<int16_t>((to.x - from.x) / 1000), static_cast<int16_t>((to.y - from.y) / 1000),
                              static_cast<int16_t>((to.z - from.z) / 1000)};
        run.Reference(SampleCrowdIndex(i), from.x, from.y, from.z);
        run.Step10(SampleCrowdIndex(i), d, SampleHeadingOf(to.x - from.x, to.z - from.z), kStrollSpeed);
    }
    // In each group one person turns to look about, and back to the group the next step.
    for (int g = 0; g < kSampleCrowdGroups; ++g) {
        const int i = kSampleCrowdWalkers + g * kSampleCrowdGroupSize + (k + g) % kSampleCrowdGroupSize;
        const uint8_t facing = TalkerFacing(p, i);
        int turned = static_cast<int8_t>(facing) + 30;   // 60 degrees to the left
        if (turned > 89)
            turned -= 180;
        run.Turn(SampleCrowdIndex(i), k % 2 == 0 ? static_cast<uint8_t>(static_cast<int8_t>(turned)) : facing);
    }
    w.Received(0, run.Bytes());
    // One person of each group speaks.
    for (int g = 0; g < kSampleCrowdGroups; ++g) {
        const int i = kSampleCrowdWalkers + g * kSampleCrowdGroupSize + (k + 2 * g) % kSampleCrowdGroupSize;
        const std::string line = kMarketLines[(k * kSampleCrowdGroups + g) % kMarketLineCount];
        w.Received(0, WriteChatFromActor(1, static_cast<int32_t>(SampleCrowdId(i)), line));
    }
}

} // namespace tools
