/*
 * Decodes IMA ADPCM block by block: the header of each channel gives its first sample and a step
 * index, and every following 4-bit code moves the predictor by a fraction of the current step.
 * Predictor and index carry on from code to code within a channel and start afresh at the next
 * block, so blocks decode independently. The output is interleaved. The stride between blocks
 * comes from ImaAdpcmBlockSize, the formula that the bank reader also checks its layers against.
 */
#include "Client/3D_Engine/Sound/SndAdpcm.h"

#include <cstddef>

namespace {

constexpr int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

} // namespace

int DecodeImaAdpcm(uint32_t nChannels, uint32_t nFrames, uint32_t nSamplesPerBlock, const void* pSource,
                   void* pDest)
{
    // The header holds one sample, so an odd count leaves an even number of codes, which fill
    // whole bytes. Zero counts as even and is refused too; it would keep the loop below from ever
    // advancing.
    if (nFrames == 0 || (nSamplesPerBlock & 1u) == 0 || nChannels == 0 || !pSource || !pDest)
        return 0;
    const uint8_t* block = static_cast<const uint8_t*>(pSource);
    int16_t* out = static_cast<int16_t*>(pDest);
    const uint32_t blockSize = ImaAdpcmBlockSize(nChannels, nSamplesPerBlock);
    uint32_t left = nFrames;
    while (left > 0) {
        const uint32_t n = left < nSamplesPerBlock ? left : nSamplesPerBlock;
        for (uint32_t c = 0; c < nChannels; ++c) {
            const uint8_t* head = block + 4u * c;
            int predictor = static_cast<int16_t>(head[0] | (head[1] << 8));
            int index = head[2] > 88 ? 0 : head[2];
            out[c] = static_cast<int16_t>(predictor);
            const uint8_t* data = block + 4u * nChannels + 4u * c;
            for (uint32_t f = 1; f < n; ++f) {
                // With two channels, code 8 opens the channel's second group, 1 * 4 * 2 = 8 bytes
                // on.
                const uint32_t k = f - 1; // code number within the channel
                // Groups of eight codes in four bytes; the other channels' groups sit between.
                const uint8_t byte = data[(k / 8u) * 4u * nChannels + (k % 8u) / 2u];
                const int code = (k & 1u) ? (byte >> 4) : (byte & 0x0F);
                const int step = kStepTable[index];
                // At index 0 the step is 7: code 3 gives 7 * 7 >> 3 = 6, code 7 gives 15 * 7 >> 3
                // = 13. Bit 3 only chooses the direction.
                const int diff = (((code & 7) * 2 + 1) * step) >> 3;
                if (code & 8) {
                    predictor -= diff;
                    if (predictor < -32768)
                        predictor = -32768;
                } else {
                    predictor += diff;
                    if (predictor > 32767)
                        predictor = 32767;
                }
                index += kIndexTable[code & 7];
                index = index < 0 ? 0 : (index > 88 ? 88 : index);
                out[f * nChannels + c] = static_cast<int16_t>(predictor);
            }
        }
        out += static_cast<size_t>(n) * nChannels;
        block += blockSize;
        left -= n;
    }
    return 1;
}
