/*
 * Advances a frame counter by age, by share of life, or by one tick per call. The first two
 * recompute from the start value, while FS_PER_UPDATE continues from the current one. That kind
 * counts ticks, not frames, so its counter must begin with StartFrame's scaled value.
 */
#include "EffectFrameSequencer.h"

#include "EffectMath.h"

#include <cmath>
#include <cstring>

namespace qel2 {

namespace {

// The low 32 bits of a product truncated toward zero as a 64-bit integer (0 out of range, the
// low half of the lowest 64-bit integer).
uint32_t Low32OfTruncation(float v) { return static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64(v))); }

} // namespace

float S_FRAME_SEQUENCER::RateFloat() const
{
    // The same word is an integer for FS_PER_UPDATE, so its bits are copied, not converted.
    float f;
    std::memcpy(&f, &nRate, 4);
    return f;
}

uint32_t S_FRAME_SEQUENCER::Step(uint32_t current, uint32_t start, float age, float life) const
{
    const uint32_t n = nCount ? nCount : 1u;
    switch (nKind) {
    case FS_PER_SECOND: return (start + Low32OfTruncation(RateFloat() * age)) % n;
    case FS_OVER_LIFE: return (start + Low32OfTruncation(RateFloat() * age / life)) % n;
    case FS_PER_UPDATE: {
        // With 4 frames and nRate 3 the counter runs 0 to 11, then wraps; StartFrame places frame
        // 2 at 6.
        const uint32_t period = n * (nRate ? nRate : 1u);
        return (current + 1u) % (period ? period : 1u);
    }
    default: return current;
    }
}

uint32_t S_FRAME_SEQUENCER::StartFrame(uint32_t start) const
{
    const uint32_t n = nCount ? nCount : 1u;
    return nKind == FS_PER_UPDATE ? (start % n) * (nRate ? nRate : 1u) : start % n;
}

uint32_t ValidateFrameSequencer(const uint8_t* image, uint32_t imageSize, uint32_t offset)
{
    if (!image || (offset & 3u) || uint64_t(offset) + sizeof(S_FRAME_SEQUENCER) > imageSize)
        return 0;
    S_FRAME_SEQUENCER s;
    std::memcpy(&s, image + offset, sizeof(s));
    if (s.nKind < 0 || s.nKind >= kFrameSequencerKindCount || s.nCount < 1)
        return 0;
    // Step multiplies these in 32 bits, so the product must fit.
    if (s.nKind == FS_PER_UPDATE && (s.nRate < 1 || uint64_t(s.nCount) * s.nRate > 0xFFFFFFFFull))
        return 0;
    // Each frame adds 16 bytes behind the record.
    const uint64_t size = sizeof(S_FRAME_SEQUENCER) + 16ull * s.nCount;
    if (uint64_t(offset) + size > imageSize)
        return 0;
    return static_cast<uint32_t>(size);
}

} // namespace qel2
