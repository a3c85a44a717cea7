#pragma once
// The four sample effect files of the benchmark's Data folder (0x05000001 to 0x05000004), each
// one container with one particle element: a spark burst, a smoke trail, a ribbon and a looping
// aura. They draw with the fixed-function draw modes and the textures of the effect set
// 0x05020003 by index.
#include <cstdint>
#include <vector>

namespace tools {

class CDataFolderWriter;

constexpr std::uint32_t kSampleEffectFileFirst = 0x05000001;
enum ESampleEffect : int {
    kSampleEffectSparks = 1,
    kSampleEffectSmokeTrail = 2,
    kSampleEffectRibbon = 3,
    kSampleEffectAura = 4,
};

// The whole "XF1G" file of sample effect n (1..4); empty for another n.
std::vector<std::uint8_t> BuildSampleEffectFile(int n);
// The particle-system image inside it.
std::vector<std::uint8_t> BuildSampleEffectImage(int n);

void AddSampleEffects(CDataFolderWriter& writer);

} // namespace tools
