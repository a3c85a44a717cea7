#pragma once
// Reading sounds out of a bank pair: the "_HBW" payload (bank header with its sound records
// and 36-byte layers) and the "_DBW" payload (the samples). Every offset and count is checked
// against the payload sizes the pair carries before anything is used.
#include "Client/3D_Engine/Sound/SndTypes.h"

#include <cstdint>

// Bank header payload: byte 1 priority bias, u16 at 2 sound count, u32 array at 8 the offset
// of each sound record from the payload start (0 = no sound).
constexpr uint32_t kSndBankSoundTable = 8;
// Sound record: byte 0 flags (bit 0 loops), byte 2 priority, byte 3 layer count, then the layers.
constexpr uint32_t kSndSoundRecordHead = 4;
constexpr uint32_t kSndLayerSize = 36;

// Layer format word: bit 31 IMA ADPCM, bit 30 16-bit PCM, bits 27-29 channels, bits 0-26 rate.
constexpr uint32_t kSndLayerAdpcm = 0x80000000u;
constexpr uint32_t kSndLayer16Bit = 0x40000000u;

struct S_SND_LAYER_INFO {
    uint32_t nFormat;
    uint32_t nChannels;
    uint32_t nRate;
    uint32_t nBits;          // of the PCM the buffer holds (ADPCM decodes to 16)
    bool bAdpcm;
    uint32_t nBlockSize;     // ADPCM
    uint32_t nSamplesPerBlock;
    uint32_t nChannelMask;
    uint32_t nFrames;
    uint32_t nLoopStart;
    uint8_t nFlags;          // bit 0 loop
    int16_t nVolumeOffset;
    int16_t nPanOffset;
    const uint8_t* pSamples; // inside the data payload
    uint32_t nSampleBytes;   // stored bytes (whole ADPCM blocks)
};

struct S_SND_SOUND_INFO {
    uint8_t nFlags;
    uint8_t nPriority;
    uint8_t nBankPriority;
    uint32_t nLayers;
    const uint8_t* pLayers;
};

// Resolves sound `nSound` of the pair and checks every one of its layers; -5 on any miss.
int SndResolveSound(const SND_BANK_PAIR& pair, uint32_t nSound, S_SND_SOUND_INFO* pOut);
// Layer `nIndex` of a resolved sound (checked by SndResolveSound).
void SndReadLayer(const SND_BANK_PAIR& pair, const S_SND_SOUND_INFO& sound, uint32_t nIndex, S_SND_LAYER_INFO* pOut);
