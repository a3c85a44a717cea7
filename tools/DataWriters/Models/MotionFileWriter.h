#pragma once
// Writer of "_A1G" motion files from plain values. The layout: the 48-byte header (magic,
// version "2400", file size in 16-byte units at 8, duration at 16, channel-table offset in units
// from byte 32 at 32), the channel table right after it (u16 entry count, two zero bytes, then
// per entry the node id and the channel offset in units from the table start), then each channel
// (u32 kind and one descriptor per curve: segment count and data offset in units from the
// channel start) followed by its curves' data (n coefficient records a, b, c, d, then n end
// times). Every channel and every curve's data starts on a 16-byte boundary, zero-padded.
#include <cstdint>
#include <vector>

namespace tools {

struct S_A1G_SEGMENT {
    float afCoefficients[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // a, b, c, d of ((a u + b) u + c) u + d
    float fEnd = 0.0f;
};

struct S_A1G_CURVE {
    std::vector<S_A1G_SEGMENT> segments;
};

struct S_A1G_CHANNEL {
    uint32_t nNode = 0;   // index into the skeleton's node index table
    uint32_t nKind = 0;   // 0-6; the curve count follows from it
    std::vector<S_A1G_CURVE> curves;
};

struct S_A1G_MOTION {
    float fDuration = 0.0f;
    std::vector<S_A1G_CHANNEL> channels;
};

// Curves of each kind: 0, 3, 4, 6, 7, 9, 10.
uint32_t MotionKindCurves(uint32_t kind);

std::vector<uint8_t> WriteMotionFile(const S_A1G_MOTION& motion);

// Cubic segments through (times[i], values[i]) with Catmull-Rom slopes (one-sided at the ends;
// for `cyclic` keys, whose first and last values match, the slopes wrap around). Segment i runs
// from times[i] to times[i + 1]; the first key's time must be 0.
S_A1G_CURVE FitCubicCurve(const std::vector<float>& times, const std::vector<float>& values, bool cyclic);
// A constant curve of one segment ending at `end`.
S_A1G_CURVE ConstantCurve(float value, float end);

}  // namespace tools
