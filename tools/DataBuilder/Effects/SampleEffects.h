#pragma once
// The sample effect files of the benchmark's Data folder (0x05000001 to 0x05000007), each one
// container with one particle element: a spark burst, a smoke trail, a ribbon, a looping aura, a
// ground ring, a small glow (the last two shaped like the aura) and a hit's small flash (shaped
// like the burst). They draw with the fixed-function draw modes and the textures of the effect set
// 0x05020003 by index.
#include <cstdint>
#include <vector>

namespace tools {

class CDataFolderWriter;

constexpr std::uint32_t kSampleEffectFileFirst = 0x05000001;
// World units to one unit of the effects' layout. The world measures a character some 180 units
// tall and the runs' cameras stand 800 to 1000 units away, so every length, speed and pull of
// the sample effects is made this much larger: an aura ring of about 100 units, sparks flung
// some 120 units. Times and counts do not change with it.
constexpr float kSampleEffectScale = 80.0f;
enum ESampleEffect : int {
    kSampleEffectSparks = 1,
    kSampleEffectSmokeTrail = 2,
    kSampleEffectRibbon = 3,
    kSampleEffectAura = 4,
    kSampleEffectGroundRing = 5,
    kSampleEffectSmallGlow = 6,
    kSampleEffectHitFlash = 7,
    kSampleEffectFormationMarker = 8,
    kSampleEffectLast = kSampleEffectFormationMarker,
};

// The whole "XF1G" file of sample effect n (1..8); empty for another n.
std::vector<std::uint8_t> BuildSampleEffectFile(int n);
// The particle-system image inside it.
std::vector<std::uint8_t> BuildSampleEffectImage(int n);

void AddSampleEffects(CDataFolderWriter& writer);

} // namespace tools
