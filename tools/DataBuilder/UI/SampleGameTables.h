#pragma once
// Sample game tables: the eight tables of the game table set (0x01050011..0x0105001B), the
// MTT10001 table (0x01050013), the sound set 0x06000001, the MRT table 0x06000005 and the
// environment file of the zone the runs enter.
#include <cstdint>

namespace tools {

class CDataFolderWriter;

// The environment file of the sample zone (0x04040000 + its environment number).
constexpr std::uint32_t kSampleEnvironmentFileId = 0x04040001u;

void AddSampleGameTables(CDataFolderWriter& writer);

} // namespace tools
