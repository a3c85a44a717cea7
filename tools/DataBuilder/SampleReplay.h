#pragma once
// The benchmark's four recorded runs, their scene scripts and the preload list.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class CDataFolderWriter;

void AddSampleReplay(CDataFolderWriter& writer);
// The preload list (0x05020064): the runs' streams and scripts, then the larger files every run
// shows (the people's and the field's models, their textures and motions), largest first, so
// that the loading frame stands for a moment. Added once every other file is in the writer.
void AddSamplePreloadList(CDataFolderWriter& writer);

// The stream and the scene-script text of run 0..3.
std::vector<uint8_t> SampleReplayStream(int run);
std::string SampleReplayScript(int run);

} // namespace tools
