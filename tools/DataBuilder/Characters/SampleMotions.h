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
// The idle gestures beside talking, casting and striking (looking around with a hand to the
// brow; stretching both arms over the head) and dying (falling backward and lying still: 40 s,
// the fall in its first 1.3 s, as the death action loops).
constexpr std::uint32_t kSampleLookAroundMotionId = 0x01030009;
constexpr std::uint32_t kSampleStretchMotionId = 0x0103000A;
constexpr std::uint32_t kSampleDeathMotionId = 0x0103000B;
// The four-legged animals (SampleCreatures.h): standing (3 s loop), walking and running gaits,
// the gestures of a standing animal (sniffing the ground, looking round, shaking its coat) and
// dying (rolling onto its side, 40 s with the fall in its first 1.4 s).
constexpr std::uint32_t kSampleCreatureIdleMotionId = 0x01030010;
constexpr std::uint32_t kSampleCreatureWalkMotionId = 0x01030011;
constexpr std::uint32_t kSampleCreatureRunMotionId = 0x01030012;
constexpr std::uint32_t kSampleCreatureSniffMotionId = 0x01030013;
constexpr std::uint32_t kSampleCreatureLookMotionId = 0x01030014;
constexpr std::uint32_t kSampleCreatureShakeMotionId = 0x01030015;
constexpr std::uint32_t kSampleCreatureDeathMotionId = 0x01030016;
// The marker motions 0x01030032 and 0x01030034 to 0x0103003A: each bobs and sways the marker's
// one node (kind 4), the target and selection markers over 1 s, the others over 2 s.
constexpr std::uint32_t kSampleMarkerMotionIds[] = {0x01030032, 0x01030034, 0x01030035, 0x01030036,
                                                    0x01030037, 0x01030038, 0x01030039, 0x0103003A};

// Every sample motion as written, by file id.
std::vector<std::pair<std::uint32_t, S_A1G_MOTION>> SampleMotionSources();
void AddSampleMotions(CDataFolderWriter& writer);

}  // namespace tools
