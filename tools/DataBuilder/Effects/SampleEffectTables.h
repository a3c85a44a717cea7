#pragma once
// The effect data tables of the benchmark's Data folder: definitions, effect sets, groups,
// categories, the attachment-point map and the item glows that the effect-command task loads at
// reset.
#include <cstdint>

namespace tools {

class CDataFolderWriter;

// Definitions that name the four sample effect files 0x05000001 to 0x05000004.
constexpr std::uint32_t kSampleEffectDefinitionFirst = 101;
constexpr std::uint32_t kSampleEffectGroupKey = 1;
// Effect set ids of the map's sound-and-effect points: the aura from 06:00 to 20:00, the aura
// from 21:00 to 05:00 and a one-shot spark burst at any hour.
constexpr std::uint32_t kSampleEffectSetDay = 1;
constexpr std::uint32_t kSampleEffectSetNight = 2;
constexpr std::uint32_t kSampleEffectSetSparks = 3;
// The sounds they play (sound settings keys): the world bank's looping ambience and footstep.
constexpr std::uint32_t kSampleAmbienceSound = 301;
constexpr std::uint32_t kSampleThumpSound = 201;

void AddSampleEffectTables(CDataFolderWriter& writer);

} // namespace tools
