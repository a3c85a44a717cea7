#pragma once
// What the recorded runs carry of the movement around the player: the list of shown actors and,
// every two seconds, a packed run in which the talking characters walk, run, turn and cast at each
// other, one more character comes by mid-run and leaves near the end, and two position queries of
// the replay are answered.
#include <cstdint>
#include <vector>

namespace tools {

class CReplayStreamWriter;
struct ActorDetails;

struct SampleMovementPlace {
    int32_t x, y, z;                 // the own placement, thousandths
    uint32_t talkers[3];             // the talking characters' ids
    uint32_t visitor;                // the character that comes by mid-run
    bool fight = false;              // the talkers fight (the first run): the third sits a while
};

// Notice 153/3 naming the talking characters.
std::vector<uint8_t> SampleShownActors(const SampleMovementPlace& place);
// The movement records of step k (0, 1, 2, ...) of the run, at delay 0 after the records before.
void AddSampleMovementStep(CReplayStreamWriter& w, const SampleMovementPlace& place, int k);
// The first run's fight between the talkers at step k: strikes between the first two, a skill's
// result, hit and condition on the second, the third sitting down and standing up again, the
// stance skill's condition put on the second and taken off again, a scene play, a combat signal
// and a money gain; nothing at the other steps.
void AddSampleFightStep(CReplayStreamWriter& w, const SampleMovementPlace& place, int k);
// Near the end of the run: the visitor leaves.
void AddSampleMovementEnd(CReplayStreamWriter& w, const SampleMovementPlace& place);

// Where a talker (0..2) or the visitor (3) stands at step k of the run (the talkers' details
// place them at step 0), on the ground; thousandths.
struct SampleSpot {
    int32_t x, y, z;
};
SampleSpot SampleWalkerSpot(const SampleMovementPlace& place, int who, int k);

// The index under which a run registers a talker (0..2) or the visitor (3).
int16_t SampleMovementIndex(int who);

// Heading byte of a horizontal direction (thousandths or units alike): +z is 0, +x is -45, -x is
// 45 (two degrees a unit).
uint8_t SampleHeadingOf(int32_t dx, int32_t dz);

// The details every sample person starts from: name, gauges, relation, state and movement
// fields named by the mask, and the neutral look.
ActorDetails SamplePersonDetails();

} // namespace tools
