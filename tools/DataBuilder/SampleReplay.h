#pragma once
// The benchmark's four recorded runs, their scene scripts and the preload list.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class CDataFolderWriter;

void AddSampleReplay(CDataFolderWriter& writer);

// The stream and the scene-script text of run 0..3.
std::vector<uint8_t> SampleReplayStream(int run);
std::string SampleReplayScript(int run);

} // namespace tools
