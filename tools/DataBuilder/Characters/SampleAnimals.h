#pragma once
// The animals of the runs (the wolf and deer of SampleCreatures.h, single-skin characters): a
// dog on the village square, two wolves on the forest path, one of which trots toward the
// people and drops dead early in the run (its state word turns to dead, and the program plays
// the dying motion), and a hind and a stag at the lake's edge. Each stands on the ground a few
// hundred units from the run's place; the stream registers, lists and details them at the start
// like the people around the player, and their standing gestures (sniffing, looking round,
// shaking the coat) come from the idle variants the program plays by itself.
#include "tools/DataBuilder/Runs/SampleMovement.h"

#include <cstdint>
#include <vector>

namespace tools {

class CReplayStreamWriter;
struct IndexPair;

// How many animals run `run` has, and animal i's actor id and index.
int SampleAnimalCount(int run);
uint32_t SampleAnimalId(int run, int i);
int16_t SampleAnimalIndex(int run, int i);
// Animal i's template (kSampleCreatureTemplate or kSampleDeerTemplate).
int32_t SampleAnimalTemplate(int run, int i);

// Where animal i stands at step k of the run (thousandths, on the ground); the details place
// it at step 0.
SampleSpot SampleAnimalSpot(const SampleMovementPlace& place, int run, int i, int k);
// The step at which animal i dies, or -1 for one that lives through the run.
int SampleAnimalDeathStep(int run, int i);
// The dead state word the stream gives a dying animal.
constexpr uint32_t kSampleDeadStateWord = 0x1900u;

// The run's animals for the index table reply.
void AddSampleAnimalIndexPairs(int run, std::vector<IndexPair>& pairs);
// The detail requests and recorded replies of the run's animals, at delay 0.
void AddSampleAnimalDetails(CReplayStreamWriter& w, const SampleMovementPlace& place, int run);
// Notice 153/3 listing the run's animals as shown (nothing for a run without animals).
void AddSampleAnimalsShown(CReplayStreamWriter& w, int run);
// Step k of the run at delay 0: the trotting wolf's stretch, or its death.
void AddSampleAnimalStep(CReplayStreamWriter& w, const SampleMovementPlace& place, int run, int k);

} // namespace tools
