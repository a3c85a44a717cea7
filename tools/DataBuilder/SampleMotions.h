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

// Every sample motion as written, by file id.
std::vector<std::pair<std::uint32_t, S_A1G_MOTION>> SampleMotionSources();
void AddSampleMotions(CDataFolderWriter& writer);

}  // namespace tools
