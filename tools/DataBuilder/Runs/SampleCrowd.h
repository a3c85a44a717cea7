#pragma once
// The market crowd of the last run: townsfolk who walk to and fro across the square between the
// stalls and townsfolk who stand in small groups and talk, around the own placement. The stream
// registers, lists and details them at the start and moves them at every step of the run.
#include "tools/DataBuilder/Runs/SampleMovement.h"

#include <cstdint>
#include <vector>

namespace tools {

class CReplayStreamWriter;
struct ActorDetails;

// How many people the crowd has: the walkers first, then the groups' talkers.
constexpr int kSampleCrowdWalkers = 22;
constexpr int kSampleCrowdGroups = 5;
constexpr int kSampleCrowdGroupSize = 4;
constexpr int kSampleCrowdCount = kSampleCrowdWalkers + kSampleCrowdGroups * kSampleCrowdGroupSize;

// Crowd member i's actor id and the index under which the run registers it.
uint32_t SampleCrowdId(int i);
int16_t SampleCrowdIndex(int i);

// Where member i stands at step k of the run (the details place it at step 0), on the ground;
// thousandths. Walkers go back and forth along their lanes; talkers keep their places.
SampleSpot SampleCrowdSpot(const SampleMovementPlace& place, int i, int k);

// The full details reply of member i: its name and outfit, friendly, standing at its step-0 spot.
std::vector<uint8_t> SampleCrowdDetails(const SampleMovementPlace& place, int i);

// Notice 153/3 listing the whole crowd as shown, so that every member moves every frame.
std::vector<uint8_t> SampleCrowdShown();

// Step k of the run, at delay 0 after the records before: a packed run that keeps the crowd's
// indices registered and moves every walker a stretch along its lane, and a chat line from one
// talker of each group in turn.
void AddSampleCrowdStep(CReplayStreamWriter& w, const SampleMovementPlace& place, int k);

} // namespace tools
