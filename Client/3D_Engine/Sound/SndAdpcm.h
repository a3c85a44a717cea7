#pragma once
// IMA ADPCM (the WAVE IMA ADPCM block layout) to interleaved 16-bit PCM.
#include <cstdint>

// Bytes of one block for the channel count and the (odd) samples per block: each channel's
// 4-byte header, then its codes. With more than one channel the codes lie in interleaved groups
// of eight codes in four bytes, so every channel takes whole groups (the last one only partly
// used); one channel's codes simply follow each other. The samples per block count the header's
// sample as well. Sizes past 32 bits answer 0xFFFFFFFF, which no source holds.
inline uint32_t ImaAdpcmBlockSize(uint32_t nChannels, uint32_t nSamplesPerBlock)
{
    const uint64_t codes = nSamplesPerBlock ? nSamplesPerBlock - 1u : 0u;
    const uint64_t codeBytes = nChannels > 1 ? 4u * ((codes + 7u) / 8u) : codes / 2u;
    const uint64_t bytes = uint64_t(nChannels) * (4u + codeBytes);
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

// Decodes `nFrames` frames from whole blocks at pSource into pDest (frames x channels samples).
// The source must hold ceil(frames / samples per block) blocks. Answers 1, or 0 when refused:
// no frames, an even samples-per-block count, no channels or a missing pointer.
int DecodeImaAdpcm(uint32_t nChannels, uint32_t nFrames, uint32_t nSamplesPerBlock, const void* pSource,
                   void* pDest);
