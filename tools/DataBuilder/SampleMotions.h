#pragma once
// Sample motions of the character body (file ids 0x01030000 + id): 0x01030001 idle (2 s:
// breathing and a slow head turn) and 0x01030002 walk (a 1 s cycle: legs, arms and a pelvis bob
// with translation). Between them they use channel kinds 0, 2, 4 and 6.
#include <cstdint>
#include <utility>
#include <vector>

namespace tools {

class CDataFolderWriter;
struct S_A1G_MOTION;

constexpr std::uint32_t kSampleIdleMotionId = 0x01030001;
constexpr std::uint32_t kSampleWalkMotionId = 0x01030002;
// The marker motions 0x01030032 and 0x01030034 to 0x0103003A: each bobs and sways the marker's
// one node (kind 4), the target and selection markers over 1 s, the others over 2 s.
constexpr std::uint32_t kSampleMarkerMotionIds[] = {0x01030032, 0x01030034, 0x01030035, 0x01030036,
                                                    0x01030037, 0x01030038, 0x01030039, 0x0103003A};

// Every sample motion as written, by file id.
std::vector<std::pair<std::uint32_t, S_A1G_MOTION>> SampleMotionSources();
void AddSampleMotions(CDataFolderWriter& writer);

}  // namespace tools
