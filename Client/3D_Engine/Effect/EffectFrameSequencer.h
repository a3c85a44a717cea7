#pragma once
// Texture frame sequencers: a list of texture rectangles and the rule that picks a particle's
// current frame from its start frame and its age, its life or an update count. Frame numbers are
// unsigned 32-bit throughout.
#include <cstddef>
#include <cstdint>

namespace qel2 {

enum EFrameSequencerKind : int32_t { FS_FIXED, FS_PER_SECOND, FS_OVER_LIFE, FS_PER_UPDATE, kFrameSequencerKindCount };

// The frame fields inside a particle record.
struct S_FRAME_STATE {
    uint32_t nStart;     // +0x00 start frame
    uint32_t nCurrent;   // +0x04 current frame; a step counter for FS_PER_UPDATE
    float fLife;         // +0x08 seconds
    float fAge;          // +0x0C seconds
};
static_assert(sizeof(S_FRAME_STATE) == 16, "four words");

struct S_FRAME_SEQUENCER {
    int32_t nKind;       // +0x00 0..3
    int32_t nReserved;   // +0x04
    uint32_t nRate;      // +0x08 float frames per second or per life (kinds 1, 2); updates per frame (kind 3)
    uint32_t nCount;     // +0x0C frame count n
    // +0x10 n rectangles of four floats

    void Update(S_FRAME_STATE* state) const
    {
        if (nKind != FS_FIXED)
            state->nCurrent = Step(state->nCurrent, state->nStart, state->fAge, state->fLife);
    }
    uint32_t Step(uint32_t current, uint32_t start, float age, float life) const;
    void Init(S_FRAME_STATE* state, uint32_t start) const
    {
        const uint32_t n = nCount ? nCount : 1u;
        if (nKind == FS_PER_UPDATE) {
            const uint32_t rate = nRate ? nRate : 1u;
            const uint32_t period = n * rate;
            state->nStart = state->nCurrent = (start * rate) % (period ? period : 1u);
        } else {
            // Start frames come mostly inside the list: the division only for the others.
            state->nStart = state->nCurrent = start < n ? start : start % n;
        }
    }
    const float* GetRect(uint32_t index) const
    {
        const uint32_t n = nCount ? nCount : 1u;
        uint32_t frame = nKind == FS_PER_UPDATE ? index / (nRate ? nRate : 1u) : index;
        // Indexes outside the list come only from a caller's own state: keep them inside it.
        if (frame >= n)
            frame %= n;
        return reinterpret_cast<const float*>(this + 1) + 4 * size_t(frame);
    }
    uint32_t StartFrame(uint32_t start) const;

    float RateFloat() const;
};
static_assert(sizeof(S_FRAME_SEQUENCER) == 16, "header before the rectangles");

// Checks a sequencer at image + offset: a known kind, n >= 1, a kind-3 rate >= 1 whose n x rate
// fits 32 bits, and every rectangle inside the image. Returns the record's size, 0 to refuse.
uint32_t ValidateFrameSequencer(const uint8_t* image, uint32_t imageSize, uint32_t offset);

} // namespace qel2
