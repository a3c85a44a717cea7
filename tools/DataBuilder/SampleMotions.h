#pragma once
// Sample motions of the character body (file ids 0x01030000 + id): 0x01030001 idle (2 s:
// breathing, a slow head turn, relaxed arms), 0x01030002 walk (a 1 s stride: legs, knees, feet,
// arms against them, a turning chest and a pelvis bob with translation), 0x01030003 run (the
// same stride faster, longer and leaning), 0x01030004 turn (stepping round on the spot), and
// the gestures played once: 0x01030005 talk, 0x01030006 cast, 0x01030007 strike; 0x01030008 sit
// (on the ground, a loop). Between them they use channel kinds 0, 2, 4 and 6.
#include <cstdint>
#include <utility>
#include <vector>

namespace tools {

class CDataFolderWriter;
struct S_A1G_MOTION;

constexpr std::uint32_t kSampleIdleMotionId = 0x01030001;
constexpr std::uint32_t kSampleWalkMotionId = 0x01030002;
constexpr std::uint32_t kSampleRunMotionId = 0x01030003;
constexpr std::uint32_t kSampleTurnMotionId = 0x01030004;
constexpr std::uint32_t kSampleTalkMotionId = 0x01030005;
constexpr std::uint32_t kSampleCastMotionId = 0x01030006;
constexpr std::uint32_t kSampleStrikeMotionId = 0x01030007;
constexpr std::uint32_t kSampleSitMotionId = 0x01030008;
// The marker motions 0x01030032 and 0x01030034 to 0x0103003A: each bobs and sways the marker's
// one node (kind 4), the target and selection markers over 1 s, the others over 2 s.
constexpr std::uint32_t kSampleMarkerMotionIds[] = {0x01030032, 0x01030034, 0x01030035, 0x01030036,
                                                    0x01030037, 0x01030038, 0x01030039, 0x0103003A};

// Every sample motion as written, by file id.
std::vector<std::pair<std::uint32_t, S_A1G_MOTION>> SampleMotionSources();
void AddSampleMotions(CDataFolderWriter& writer);

}  // namespace tools
