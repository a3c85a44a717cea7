#pragma once
// The voice and motion sound table (data table 0x32378807): for each voice sample (24, 25 and 1)
// the sound id of voices 1 to 8, columns 0 to 7 for gender 0 and 8 to 15 for gender 1; for each
// other motion the runs' characters sound (kSampleMotionKeys) its sound in all sixteen columns.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

constexpr std::uint32_t kSampleVoiceTable = 0x32378807u;

bool AddSampleVoiceTable(std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& tables, std::string& error);

} // namespace tools
