#pragma once
// Sample sounds of the benchmark's Data folder.
#include <cstdint>

namespace tools {

class CDataFolderWriter;

// The area whose banks and music the sample tables name.
constexpr std::uint32_t kSampleSoundArea = 101;
// The runs' zone's area music, and its time-of-day music (an area of kind 1): tracks by day and
// by night.
constexpr std::uint32_t kSampleRunZoneMusic = 1;
constexpr std::uint32_t kSampleDayMusic = 54;
constexpr std::uint32_t kSampleNightMusic = 55;

// Adds the interface-sound bank pair 0x06000100/0x06000101 (short 16-bit PCM), the bank pair
// 0x06000102/0x06000103 (a stereo ADPCM footstep and a looping ambience with a loop start),
// the music 0x06010001 (area music), 0x06010002 (world-entry music), 0x06010003 (a jingle) and
// 0x06010004 (four-channel ambience), each one looping Ogg Vorbis stream file, a stream set
// 0x06010005 holding the last two, and the sound manager's tables: bank records (0x06000002),
// bank sets per area (0x06000003), volume groups (0x06000004) and area music (0x0404000F)
// with the music tracks the tables name.
void AddSampleSounds(CDataFolderWriter& writer);

// The character-make voice samples: sound id of sample 24, 25 or 1 (index 0 to 2) in voice 1 to 8,
// each one of the interface bank's sounds 4 to 6 at the voice's pitch.
constexpr std::uint32_t kSampleVoiceSampleCount = 3;
constexpr std::uint32_t kSampleVoiceCount = 8;
constexpr std::uint32_t SampleVoiceSoundId(std::uint32_t sampleIndex, std::uint32_t voice)
{
    return 400 + 10 * sampleIndex + voice;
}

// The motion sounds of the runs' characters. Effect command 65 names motion 1 and 2 (a cast's
// strike), 4 (an action's start), 5 and 6 (a skill used on a foe or a friend), 7 (a flashing
// hit) and 27 (a creature's attack); motion 1 is voice sample 1 above. Each other motion has one
// sound, short interface-bank calls played at the character.
constexpr std::uint32_t kSampleMotionCount = 6;
constexpr std::int32_t kSampleMotionKeys[kSampleMotionCount] = {2, 4, 5, 6, 7, 27};
constexpr std::uint32_t SampleMotionSoundId(std::int32_t motion)
{
    return 500u + static_cast<std::uint32_t>(motion);
}

} // namespace tools
