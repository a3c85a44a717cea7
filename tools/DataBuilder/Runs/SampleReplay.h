#pragma once
// The benchmark's four recorded runs, their scene scripts and the preload list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class CDataFolderWriter;

void AddSampleReplay(CDataFolderWriter& writer);
// The preload list (0x05020064): the runs' streams and scripts, then the packed files of at least
// kSamplePreloadSmallest bytes (the field, the models, their textures and motions), largest first,
// up to kSamplePreloadBudget bytes in all and kSamplePreloadMostFiles ids, so that the loading
// frame stands for a few seconds. Added once every other file is in the writer.
constexpr size_t kSamplePreloadSmallest = 16 * 1024;
constexpr size_t kSamplePreloadBudget = 96u * 1024u * 1024u;
constexpr size_t kSamplePreloadMostFiles = 400;
void AddSamplePreloadList(CDataFolderWriter& writer);

// The stream and the scene-script text of run 0..3.
std::vector<uint8_t> SampleReplayStream(int run);
// The village run's chest, an object actor of kind 13 whose model is the sample object.
constexpr int kSampleChestRun = 0;
constexpr uint32_t kSampleChestActorId = 0xA2000031u;
// It stands closed (state 2) until the server opens it (state 5, its level-4 look) at this line.
constexpr int kSampleChestOpenLine = 5;
constexpr uint8_t kSampleChestOpenState = 5;
std::string SampleReplayScript(int run);

// The last run's scripted person i (0x818026C7, 0x818026C5, 0x818026C8): where it stands at first
// and the destination its movement record gives (thousandths; the program then moves the first
// one's a hundred units on in x and puts the others' on fixed points).
struct SampleScriptedWalk {
    int32_t startX, startZ;
    int32_t goalX, goalZ;
};
SampleScriptedWalk SampleScriptedPersonWalk(int i);
// The market's camera turns to the three scripted people's places when their middle lies within
// this many units of the last run's place; otherwise it stays on that place.
constexpr double kSampleScriptedShotReach = 600.0;

// The run's place: the own placement (thousandths, on the ground).
struct SampleRunPlace {
    int32_t x, y, z;
};
SampleRunPlace SampleRunPlaceOf(int run);

// The run's time of day and weather: the hour and minute its world time (and, but in the dusk
// run, its scene script) give, the weather kind it starts in and the kind the weather turns to
// early in the run.
struct SampleRunSky {
    int hour, minute;
    int weather, laterWeather;
};
SampleRunSky SampleRunSkyOf(int run);

// The forest run at dusk sets no time of its own: the sky follows the server's clock, which the
// stream starts a few game minutes before 18:00, so the sun sets early in the run and the zone's
// night music plays through once before the area music comes back.
constexpr int kSampleDuskRun = 1;

} // namespace tools
