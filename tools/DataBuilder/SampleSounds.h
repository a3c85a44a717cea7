#pragma once
// Sample sounds of the benchmark's Data folder.

namespace tools {

class CDataFolderWriter;

// Adds the interface-sound bank pair 0x06000100/0x06000101 (short 16-bit PCM), the bank pair
// 0x06000102/0x06000103 (a stereo ADPCM footstep and a looping ambience with a loop start),
// and the music stream sets 0x06010001 (area music) and 0x06010002 (world-entry music), each
// one looping Ogg Vorbis stream, as loose files.
void AddSampleSounds(CDataFolderWriter& writer);

} // namespace tools
