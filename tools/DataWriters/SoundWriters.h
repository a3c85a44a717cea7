#pragma once
// Writers of the sound formats: "_HBW"/"_DBW" bank pairs, "TWAX" stream files, "_L1G" stream
// sets, with an IMA ADPCM encoder and an Ogg Vorbis encoder for their contents.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_SOUND_LAYER {
    bool bAdpcm = false;         // samples are IMA ADPCM blocks
    bool b16Bit = true;          // PCM width (ADPCM layers are 16-bit when decoded)
    std::uint32_t nChannels = 1; // 1..7
    std::uint32_t nRate = 22050;
    std::uint16_t nBlockSize = 0;       // ADPCM
    std::uint16_t nSamplesPerBlock = 0; // ADPCM, odd
    std::uint32_t nChannelMask = 0;
    std::uint32_t nFrames = 0;
    std::uint32_t nLoopStart = 0;
    std::uint8_t nFlags = 0; // bit 0 loop
    std::int16_t nVolumeOffset = 0;
    std::int16_t nPanOffset = 0;
    std::vector<std::uint8_t> samples; // stored bytes
};

struct S_SOUND_ENTRY {
    bool bPresent = true;   // false: the table holds 0 for this sound
    std::uint8_t nFlags = 0; // bit 0 loops
    std::uint8_t nPriority = 0;
    std::vector<S_SOUND_LAYER> layers;
};

struct S_SOUND_BANK {
    std::uint8_t nPriorityBias = 0;
    std::vector<S_SOUND_ENTRY> sounds;
};

// Header and data payloads (without the 12-byte containers). Layer samples are placed in the
// data payload in order, each at a multiple of 4 bytes.
bool WriteSoundBankPayloads(const S_SOUND_BANK& bank, std::vector<std::uint8_t>& header,
                            std::vector<std::uint8_t>& data, std::string& error);
// The two files: "_HBW"/"_DBW", version "0000", total size, payload.
bool WriteSoundBankFiles(const S_SOUND_BANK& bank, std::vector<std::uint8_t>& headerFile,
                         std::vector<std::uint8_t>& dataFile, std::string& error);

// A PCM layer of interleaved 16-bit samples.
S_SOUND_LAYER MakePcmLayer(const std::vector<std::int16_t>& interleaved, std::uint32_t channels, std::uint32_t rate);
// An IMA ADPCM layer of the samples, with the block layout for `samplesPerBlock` (odd).
S_SOUND_LAYER MakeAdpcmLayer(const std::vector<std::int16_t>& interleaved, std::uint32_t channels,
                             std::uint32_t rate, std::uint32_t samplesPerBlock);

// IMA ADPCM blocks of interleaved 16-bit samples (the last block padded with silence codes).
std::vector<std::uint8_t> EncodeImaAdpcm(const std::vector<std::int16_t>& interleaved, std::uint32_t channels,
                                         std::uint32_t samplesPerBlock);

// Ogg Vorbis of interleaved 16-bit samples at a libvorbisenc quality (-0.1 .. 1).
bool EncodeOggVorbis(const std::vector<std::int16_t>& interleaved, std::uint32_t channels, std::uint32_t rate,
                     float quality, std::vector<std::uint8_t>& out, std::string& error);

// A "TWAX" stream file around Ogg Vorbis data: 32-byte header, the data with its first 256
// bytes XORed with their offset.
std::vector<std::uint8_t> WriteStreamFile(const std::vector<std::uint8_t>& ogg, std::uint32_t loopStart,
                                          std::uint32_t channelMask);

// A "_L1G" stream set with the streams inside it, each at a multiple of 4 bytes.
std::vector<std::uint8_t> WriteStreamSet(const std::vector<std::vector<std::uint8_t>>& streams);

} // namespace tools
