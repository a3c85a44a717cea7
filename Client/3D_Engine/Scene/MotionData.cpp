/*
 * Reads curve values straight out of a packed motion block: a table entry leads to a channel, the
 * channel's kind fixes its number of curves, and each curve is a run of cubic segments searched by
 * time. Offsets count in kMotionUnit steps, the table's from byte 32, a channel's from the table,
 * a curve's data from its channel. The accessors test no bounds and rely on a block that
 * CheckMotionBlock accepts.
 */
#include "Client/3D_Engine/Scene/MotionData.h"

#include <cstring>

#include "Client/3D_Engine/Scene/Scene.h"

namespace qel2 {

namespace {

constexpr uint8_t kCurveCounts[kMotionKinds] = {0, 3, 4, 6, 7, 9, 10};

// Copied through memcpy because p need not be aligned for a 32-bit read.
uint32_t Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

float Float(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

uint32_t MotionCurveCount(uint32_t kind)
{
    return kind < kMotionKinds ? kCurveCounts[kind] : 0;
}

void CMotionData::Destroy()
{
    m_pScene->DestroyMotionData(this);
}

uint32_t CMotionData::GetEntryCount() const
{
    uint16_t n;
    std::memcpy(&n, Table(), 2);
    return n;
}

const S_MOTION_TABLE_ENTRY* CMotionData::GetEntry(uint32_t index) const
{
    return reinterpret_cast<const S_MOTION_TABLE_ENTRY*>(Table() + 4) + index;
}

uint32_t CMotionData::GetChannelKind(const S_MOTION_TABLE_ENTRY& entry) const
{
    return Word(Table() + uint64_t(entry.nChannel) * kMotionUnit);
}

float CMotionData::EvaluateCurve(const S_MOTION_TABLE_ENTRY& entry, uint32_t curve, float t) const
{
    const uint8_t* channel = Table() + uint64_t(entry.nChannel) * kMotionUnit;
    const uint8_t* d = channel + 4 + 8 * curve;
    const uint32_t n = Word(d);
    const uint8_t* coefficients = channel + uint64_t(Word(d + 4)) * kMotionUnit;
    const float* ends = reinterpret_cast<const float*>(coefficients + uint64_t(n) * 16);
    // First segment whose end lies beyond t: a time equal to an end starts the next segment.
    uint32_t lo = 0, hi = n - 1;
    // With ends 1, 1, 3 and t = 1, mid is 1 and lo becomes 2: the empty segment is passed over, so
    // the division below is by 2, not 0.
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (t < ends[mid])
            hi = mid;
        else
            lo = mid + 1;
    }
    const float start = lo ? ends[lo - 1] : 0.0f;
    const float u = (t - start) / (ends[lo] - start);
    const float* c = reinterpret_cast<const float*>(coefficients + uint64_t(lo) * 16);
    return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
}

bool CheckMotionBlock(const uint8_t* block, uint64_t size)
{
    if (size < kMotionHeaderBytes)
        return false;
    const float duration = Float(block + 16);
    const uint64_t table = 32 + uint64_t(Word(block + 32)) * kMotionUnit;
    // Testing table > size first keeps the subtraction from wrapping; channels and curve data are
    // tested in the same order.
    if (table > size || size - table < 4)
        return false;
    uint16_t entries;
    std::memcpy(&entries, block + table, 2);
    if ((size - table - 4) / 8 < entries)
        return false;
    for (uint32_t e = 0; e < entries; ++e) {
        const uint8_t* entry = block + table + 4 + 8 * e;
        const uint64_t channel = table + uint64_t(Word(entry + 4)) * kMotionUnit;
        if (channel > size || size - channel < 4)
            return false;
        const uint32_t kind = Word(block + channel);
        if (kind >= kMotionKinds)
            return false;
        const uint32_t curves = kCurveCounts[kind];
        if ((size - channel - 4) / 8 < curves)
            return false;
        for (uint32_t c = 0; c < curves; ++c) {
            const uint8_t* d = block + channel + 4 + 8 * c;
            const uint64_t n = Word(d);
            const uint64_t data = channel + uint64_t(Word(d + 4)) * kMotionUnit;
            // A segment takes 20 bytes, 16 of coefficients and 4 for its end time. An n of 0 would
            // wrap the n - 1 in EvaluateCurve.
            if (n == 0 || data > size || (size - data) / 20 < n)
                return false;
            const uint8_t* ends = block + data + n * 16;
            float previous = Float(ends);
            if (previous != previous)
                return false;
            for (uint64_t i = 1; i < n; ++i) {
                const float end = Float(ends + 4 * i);
                // Negated so that a NaN end fails as well; equal ends pass.
                if (!(end >= previous))
                    return false;
                previous = end;
            }
            // The last end must lie strictly past the duration, so that a time equal to the
            // duration still falls before the end of a segment.
            if (!(previous > duration))
                return false;
        }
    }
    return true;
}

}  // namespace qel2
