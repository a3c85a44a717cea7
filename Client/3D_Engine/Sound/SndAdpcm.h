#pragma once
// IMA ADPCM (the WAVE IMA ADPCM block layout) to interleaved 16-bit PCM.
#include <cstdint>

// Bytes of one block for the channel count and the (odd) samples per block.
inline uint32_t ImaAdpcmBlockSize(uint32_t nChannels, uint32_t nSamplesPerBlock)
{
    return nChannels * (4u + (nSamplesPerBlock - 1u) / 2u);
}

// Decodes `nFrames` frames from whole blocks at pSource into pDest (frames x channels samples).
// The source must hold ceil(frames / samples per block) blocks. Answers 1, or 0 when refused:
// no frames, an even samples-per-block count, no channels or a missing pointer.
int DecodeImaAdpcm(uint32_t nChannels, uint32_t nFrames, uint32_t nSamplesPerBlock, const void* pSource,
                   void* pDest);
