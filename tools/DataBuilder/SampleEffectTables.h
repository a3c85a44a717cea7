#pragma once
// The effect data tables of the benchmark's Data folder: definitions, effect sets, groups,
// categories and the (empty) attachment-point map that the effect-command task loads at reset.
#include <cstdint>

namespace tools {

class CDataFolderWriter;

// Definitions that name the four sample effect files 0x05000001 to 0x05000004.
constexpr std::uint32_t kSampleEffectDefinitionFirst = 101;
constexpr std::uint32_t kSampleEffectGroupKey = 1;
// Effect set ids: one always active, one active from 22:00 to 04:00.
constexpr std::uint32_t kSampleEffectSetDay = 1;
constexpr std::uint32_t kSampleEffectSetNight = 2;

void AddSampleEffectTables(CDataFolderWriter& writer);

} // namespace tools
