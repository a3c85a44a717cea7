/*
 * Writes motion files as nested blocks aligned to 16 bytes, and makes the cubic curves that go
 * into them. The file holds a channel table, then for each channel a curve table followed by the
 * curves' segment data. Offsets are stored in 16-byte units from the start of the enclosing block,
 * so every block is padded before the next begins.
 */
#include "tools/DataWriters/Models/MotionFileWriter.h"

#include <cstring>

namespace tools {

namespace {

constexpr uint32_t kUnit = 16;
// Curve count indexed by kind: kind 3 has 6 curves. Kinds from 7 up are answered with 0 by
// MotionKindCurves.
constexpr uint32_t kCurves[7] = {0, 3, 4, 6, 7, 9, 10};

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

void PutFloat(std::vector<uint8_t>& out, size_t at, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, at, v);
}

// Pads by total length, so offsets between block starts divide by 16 without a remainder.
void Pad(std::vector<uint8_t>& out)
{
    out.resize((out.size() + kUnit - 1) / kUnit * kUnit, 0);
}

}  // namespace

uint32_t MotionKindCurves(uint32_t kind)
{
    return kind < 7 ? kCurves[kind] : 0;
}

std::vector<uint8_t> WriteMotionFile(const S_A1G_MOTION& motion)
{
    std::vector<uint8_t> out(48, 0);
    std::memcpy(&out[0], "_A1G", 4);
    std::memcpy(&out[4], "2400", 4);
    PutFloat(out, 16, motion.fDuration);
    const size_t table = 48;
    // This offset counts from byte 32, giving (48 - 32) / 16 = 1.
    Put32(out, 32, uint32_t((table - 32) / kUnit));
    // Three channels need 4 + 24 = 28 bytes, so the table ends at 76 and the first channel starts
    // at 80, stored as unit 2.
    out.resize(table + 4 + 8 * motion.channels.size(), 0);
    out[table] = uint8_t(motion.channels.size());
    out[table + 1] = uint8_t(motion.channels.size() >> 8);
    Pad(out);
    for (size_t c = 0; c < motion.channels.size(); ++c) {
        const S_A1G_CHANNEL& ch = motion.channels[c];
        const size_t channel = out.size();
        Put32(out, table + 4 + 8 * c, ch.nNode);
        Put32(out, table + 8 + 8 * c, uint32_t((channel - table) / kUnit));
        out.resize(channel + 4 + 8 * ch.curves.size(), 0);
        Put32(out, channel, ch.nKind);
        Pad(out);
        for (size_t k = 0; k < ch.curves.size(); ++k) {
            const std::vector<S_A1G_SEGMENT>& segments = ch.curves[k].segments;
            const size_t data = out.size();
            Put32(out, channel + 4 + 8 * k, uint32_t(segments.size()));
            Put32(out, channel + 8 + 8 * k, uint32_t((data - channel) / kUnit));
            // All coefficients come first and all end times after them: three segments take 48 +
            // 12 = 60 bytes, padded to 64.
            out.resize(data + 20 * segments.size(), 0);
            for (size_t s = 0; s < segments.size(); ++s) {
                for (int i = 0; i < 4; ++i)
                    PutFloat(out, data + 16 * s + 4 * i, segments[s].afCoefficients[i]);
                PutFloat(out, data + 16 * segments.size() + 4 * s, segments[s].fEnd);
            }
            Pad(out);
        }
    }
    Put32(out, 8, uint32_t(out.size() / kUnit));
    return out;
}

// Slopes come from neighbouring keys, and each interval becomes one cubic. Fewer than two keys or
// unequal lengths give an empty curve; times must rise strictly, as their differences are
// divisors.
S_A1G_CURVE FitCubicCurve(const std::vector<float>& times, const std::vector<float>& values, bool cyclic)
{
    S_A1G_CURVE curve;
    const size_t n = times.size();
    if (n < 2 || values.size() != n)
        return curve;
    // Slopes per unit time at each key.
    std::vector<float> slope(n);
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && i + 1 < n) {
            slope[i] = (values[i + 1] - values[i - 1]) / (times[i + 1] - times[i - 1]);
        } else if (cyclic) {
            // Both end keys get the same slope, taken across the seam, so that the motion repeats
            // without a kink.
            const float before = values[n - 2], after = values[1];
            const float span = (times[n - 1] - times[n - 2]) + (times[1] - times[0]);
            slope[i] = (after - before) / span;
        } else if (i == 0) {
            slope[i] = (values[1] - values[0]) / (times[1] - times[0]);
        } else {
            slope[i] = (values[n - 1] - values[n - 2]) / (times[n - 1] - times[n - 2]);
        }
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // Hermite segment in u = 0..1 over the key interval.
        const float h = times[i + 1] - times[i];
        const float p0 = values[i], p1 = values[i + 1];
        // Slopes are per unit time, but u runs from 0 to 1, hence the scaling by the interval.
        const float m0 = slope[i] * h, m1 = slope[i + 1] * h;
        S_A1G_SEGMENT s;
        // Highest power first. With values 0 and 1, m0 = 1 and m1 = 0, the coefficients are -1, 1,
        // 1 and 0, which sum to 1 at u = 1.
        s.afCoefficients[0] = 2.0f * p0 - 2.0f * p1 + m0 + m1;
        s.afCoefficients[1] = -3.0f * p0 + 3.0f * p1 - 2.0f * m0 - m1;
        s.afCoefficients[2] = m0;
        s.afCoefficients[3] = p0;
        s.fEnd = times[i + 1];
        curve.segments.push_back(s);
    }
    return curve;
}

S_A1G_CURVE ConstantCurve(float value, float end)
{
    S_A1G_CURVE curve;
    S_A1G_SEGMENT s;
    // The last coefficient is the constant term, so it alone carries the value.
    s.afCoefficients[3] = value;
    s.fEnd = end;
    curve.segments.push_back(s);
    return curve;
}

}  // namespace tools
