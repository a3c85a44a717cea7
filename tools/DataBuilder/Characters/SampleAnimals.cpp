#include "tools/DataBuilder/Characters/SampleAnimals.h"

#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/Characters/SampleLooks.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// One animal: its template and coat, name, where it stands at first (whole units from the
// run's place), where it looks, and for the one that trots in, the point it makes for and the
// step at which it drops dead.
struct S_ANIMAL {
    int32_t templ;
    uint8_t coat;
    const char* name;
    int startX, startZ;
    int lookX, lookZ;        // the point it faces, whole units from the place
    bool trots;
    int goalX, goalZ;
    int deathStep;
};

// The village square: a brown dog beside the people. The forest path: a grey wolf trots in
// from the trees and falls, a brown one watches from further off. The lakeside: a hind and a
// stag on the bank between the place and the water (the lake lies to the south-west).
const S_ANIMAL kVillage[] = {
    {kSampleCreatureTemplate, 1, "Bran", 170, -150, 0, 0, false, 0, 0, -1},
};
const S_ANIMAL kForest[] = {
    {kSampleCreatureTemplate, 0, "Grey Wolf", 330, 200, 0, 0, true, 120, 70, 3},
    {kSampleCreatureTemplate, 1, "Wolf", 270, -170, 0, 0, false, 0, 0, -1},
};
const S_ANIMAL kLake[] = {
    {kSampleDeerTemplate, 0, "Hind", -300, -260, -1350, -1150, false, 0, 0, -1},
    {kSampleDeerTemplate, 1, "Stag", -200, -360, -1350, -1150, false, 0, 0, -1},
};

// How far the trotting wolf comes each step.
constexpr double kTrotStretch = 95.0;
constexpr uint16_t kTrotSpeed = 110;   // below 126: a walking gait
constexpr uint32_t kFirstAnimalId = 0x01000060u;
constexpr int16_t kFirstAnimalIndex = 160;

const S_ANIMAL* Animals(int run, int& count)
{
    switch (run) {
    case 0: count = int(sizeof(kVillage) / sizeof(kVillage[0])); return kVillage;
    case 1: count = int(sizeof(kForest) / sizeof(kForest[0])); return kForest;
    case 2: count = int(sizeof(kLake) / sizeof(kLake[0])); return kLake;
    default: count = 0; return nullptr;
    }
}

const S_ANIMAL* Animal(int run, int i)
{
    int count = 0;
    const S_ANIMAL* list = Animals(run, count);
    return list && i >= 0 && i < count ? &list[i] : nullptr;
}

SampleSpot At(const SampleMovementPlace& p, double x, double z)
{
    SampleSpot q;
    q.x = p.x + static_cast<int32_t>(std::lround(x * 1000.0));
    q.z = p.z + static_cast<int32_t>(std::lround(z * 1000.0));
    q.y = SampleFieldGroundAt(q.x, q.z);
    return q;
}

} // namespace

int SampleAnimalCount(int run)
{
    int count = 0;
    Animals(run, count);
    return count;
}

uint32_t SampleAnimalId(int run, int i)
{
    return kFirstAnimalId + 4u * static_cast<uint32_t>(run) + static_cast<uint32_t>(i);
}

int16_t SampleAnimalIndex(int run, int i)
{
    return static_cast<int16_t>(kFirstAnimalIndex + 4 * run + i);
}

int32_t SampleAnimalTemplate(int run, int i)
{
    const S_ANIMAL* a = Animal(run, i);
    return a ? a->templ : 0;
}

int SampleAnimalDeathStep(int run, int i)
{
    const S_ANIMAL* a = Animal(run, i);
    return a ? a->deathStep : -1;
}

SampleSpot SampleAnimalSpot(const SampleMovementPlace& place, int run, int i, int k)
{
    const S_ANIMAL* a = Animal(run, i);
    if (!a)
        return {place.x, place.y, place.z};
    if (!a->trots)
        return At(place, a->startX, a->startZ);
    // Straight toward its goal, a stretch a step, stopping there (and where it falls).
    const double dx = a->goalX - a->startX, dz = a->goalZ - a->startZ;
    const double length = std::hypot(dx, dz);
    const int last = a->deathStep >= 0 && a->deathStep < k ? a->deathStep : k;
    const double f = length > 0.0 ? std::min(1.0, last * kTrotStretch / length) : 0.0;
    return At(place, a->startX + dx * f, a->startZ + dz * f);
}

void AddSampleAnimalIndexPairs(int run, std::vector<IndexPair>& pairs)
{
    for (int i = 0; i < SampleAnimalCount(run); ++i)
        pairs.push_back({static_cast<int32_t>(SampleAnimalId(run, i)), SampleAnimalIndex(run, i)});
}

void AddSampleAnimalDetails(CReplayStreamWriter& w, const SampleMovementPlace& place, int run)
{
    for (int i = 0; i < SampleAnimalCount(run); ++i) {
        const S_ANIMAL& a = *Animal(run, i);
        ActorDetails d = SamplePersonDetails();
        d.appearanceKind = 1;   // a single-skin look: the template and its coat
        d.formShort1 = static_cast<int16_t>(a.templ);
        d.formByte = a.coat;
        d.nameFirst = a.name;
        d.words[0] = 300;
        d.words[1] = 300;
        d.words[2] = 0;
        d.words[3] = 0;
        d.bytes12to14[0] = 1;
        d.stateWord = 0x1A00;
        const SampleSpot at = SampleAnimalSpot(place, run, i, 0);
        d.position[0] = at.x;
        d.position[1] = at.y;
        d.position[2] = at.z;
        d.moveKind = 0;
        if (a.trots) {
            const SampleSpot next = SampleAnimalSpot(place, run, i, 1);
            d.direction = SampleHeadingOf(next.x - at.x, next.z - at.z);
        } else {
            const SampleSpot look = At(place, a.lookX, a.lookZ);
            d.direction = SampleHeadingOf(look.x - at.x, look.z - at.z);
        }
        w.ActorValue(0, 2, SampleAnimalId(run, i));
        w.Received(0, WriteActorDetailsReply(d));
    }
}

void AddSampleAnimalsShown(CReplayStreamWriter& w, int run)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < SampleAnimalCount(run); ++i)
        ids.push_back(static_cast<int32_t>(SampleAnimalId(run, i)));
    if (!ids.empty())
        w.Received(0, WriteActorListNotice(3, ids));
}

void AddSampleAnimalStep(CReplayStreamWriter& w, const SampleMovementPlace& place, int run, int k)
{
    CPackedRunWriter moves;
    bool moved = false;
    for (int i = 0; i < SampleAnimalCount(run); ++i) {
        const S_ANIMAL& a = *Animal(run, i);
        if (!a.trots || (a.deathStep >= 0 && k >= a.deathStep))
            continue;
        const SampleSpot from = SampleAnimalSpot(place, run, i, k);
        const SampleSpot to = SampleAnimalSpot(place, run, i, k + 1);
        if (from.x == to.x && from.z == to.z)
            continue;
        const int16_t d[3] = {static_cast<int16_t>((to.x - from.x) / 1000), static_cast<int16_t>((to.y - from.y) / 1000),
                              static_cast<int16_t>((to.z - from.z) / 1000)};
        moves.ActorIndexed(static_cast<int32_t>(SampleAnimalId(run, i)), SampleAnimalIndex(run, i));
        moves.Reference(SampleAnimalIndex(run, i), from.x, from.y, from.z);
        moves.Step10(SampleAnimalIndex(run, i), d, SampleHeadingOf(to.x - from.x, to.z - from.z), kTrotSpeed);
        moved = true;
    }
    if (moved)
        w.Received(0, moves.Bytes());
    for (int i = 0; i < SampleAnimalCount(run); ++i)
        if (Animal(run, i)->deathStep == k)
            w.Received(0, WriteStateWordNotice(static_cast<int32_t>(SampleAnimalId(run, i)), kSampleDeadStateWord));
}

} // namespace tools
