/*
 * Converts between horizontal deltas, headings and thousandth vectors, and uses them to step a
 * point toward a target. Everything is computed from the arguments with no state kept, so an
 * approach advances only as its caller feeds the new point back in. Distances are compared as
 * 64-bit squares, which include the height, while the steps themselves are horizontal.
 */
#include "Client/Actor/MobileActor/Heading.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Squared distance in thousandths; each square fits 64 unsigned bits and the sum saturates,
// so points at opposite ends of the coordinate range still compare as far apart.
uint64_t SquaredDistance(const S_MILLI_POINT& a, const S_MILLI_POINT& b)
{
    // Widened before subtracting, because the difference of two int32 coordinates may not fit 32
    // bits.
    const int64_t deltas[3] = {static_cast<int64_t>(b.x) - a.x, static_cast<int64_t>(b.y) - a.y,
                               static_cast<int64_t>(b.z) - a.z};
    uint64_t sum = 0;
    for (int64_t d : deltas) {
        const uint64_t m = static_cast<uint64_t>(d < 0 ? -d : d);
        const uint64_t square = m * m;
        sum = square > UINT64_MAX - sum ? UINT64_MAX : sum + square;
    }
    return sum;
}

uint64_t Square(int64_t value)
{
    // The square is exact only for magnitudes below 2^32.
    const uint64_t m = static_cast<uint64_t>(value < 0 ? -value : value);
    return m * m;
}

} // namespace

float DirectionFromDeltaF(float dx, float dz)
{
    // A full circle is 180 units here. A delta along +z gives 45 + 225 = 270, less 180 and 90 is
    // heading 0; along +x it is 225, which ends at -45.
    const float a = static_cast<float>(std::atan2(dz, dx) / (2.0 * kPi) * 180.0 + 225.0);
    if (a > 180.0f)
        return a - 180.0f * std::trunc(a / 180.0f) - 90.0f;
    return a - 90.0f;
}

int32_t HeadingFromDelta(float dx, float dz)
{
    const double angle = std::atan2(dz, dx);
    // The angle is truncated before the offset is added, so this can differ by one from truncating
    // the float form: 10.5 units give -35 here but -34.5 there.
    const int32_t raised = 225 + static_cast<int32_t>(std::trunc(angle / (2.0 * kPi) * 180.0));
    return raised % 180 - 90;
}

void HeadingDirection(int32_t heading, int32_t& x, int32_t& z)
{
    int32_t index = (heading + 90) % 180;
    // The remainder keeps the sign of a negative heading, so this brings the index into 0 to 179
    // for headings below -90.
    if (index < 0)
        index += 180;
    const double radians = index * 2.0 * kPi / 180.0;
    x = static_cast<int32_t>(std::lround(1000.0 * std::sin(radians)));
    z = static_cast<int32_t>(std::lround(-1000.0 * std::cos(radians)));
}

void RotateOffset(int32_t& outX, int32_t& outZ, const S_MILLI_POINT& offset, const S_MILLI_POINT& centre,
                  int32_t heading)
{
    int32_t s = 0;
    int32_t c = 0;
    HeadingDirection(heading, s, c);
    // The offset is cut to whole units; multiplied by the thousandth direction it is in
    // thousandths again.
    const int32_t ox = offset.x / 1000;
    const int32_t oz = offset.z / 1000;
    outX = s * oz - c * ox + centre.x;
    outZ = c * oz + s * ox + centre.z;
}

int32_t LocomotionCodeFromHeadings(int32_t facing, int32_t movementHeading)
{
    int32_t d = facing - movementHeading;
    // Takes the short way round: facing 80 and moving at -80 differ by 160, which becomes -20 and
    // gives code 9.
    while (d > 90)
        d -= 180;
    while (d < -90)
        d += 180;
    const int32_t m = d < 0 ? -d : d;
    if (m < 12)
        return 1;
    if (m <= 33)
        return d < 0 ? 9 : 5;
    if (m <= 56)
        return d < 0 ? 8 : 4;
    if (m >= 79)
        return 2;
    // What remains is 57 to 78 units, 114 to 156 degrees, the backward diagonals.
    return d < 0 ? 10 : 6;
}

int32_t MoveTowardLimited(const S_MILLI_POINT& target, const S_MILLI_POINT& from, S_MILLI_POINT& out, int32_t step)
{
    if (SquaredDistance(from, target) <= Square(step)) {
        out = target;
        return 1;
    }
    int32_t ux = 0;
    int32_t uz = 0;
    HeadingDirection(HeadingFromDelta(static_cast<float>(static_cast<int64_t>(target.x) - from.x),
                                      static_cast<float>(static_cast<int64_t>(target.z) - from.z)),
                     ux, uz);
    // The height stays at the start's until the target is reached, when out takes the target's as
    // well.
    out.x = static_cast<int32_t>(from.x + static_cast<int64_t>(step) * ux / 1000);
    out.y = from.y;
    out.z = static_cast<int32_t>(from.z + static_cast<int64_t>(step) * uz / 1000);
    return 0;
}

int32_t ComputeApproachPoint(S_MILLI_POINT& out, const S_MILLI_POINT& from, const S_MILLI_POINT& to, int32_t step,
                             int32_t holdRange, int32_t reachRange, int32_t flag)
{
    const uint64_t d = SquaredDistance(from, to);
    const int64_t hold = static_cast<int64_t>(holdRange) * 1000;
    const int64_t reach = static_cast<int64_t>(reachRange) * 1000;
    // The flag lifts only the hold range; being within reach always ends the approach.
    if ((!flag && d < Square(hold)) || d < Square(reach)) {
        out = from;
        return 1;
    }
    // The last step is fitted to the distance and may exceed the given one by up to 5000: at
    // distance 30000, reach 10000 and step 22000 it becomes 25000 and ends 5000 from the target.
    if (d < Square(reach + step))
        step = static_cast<int32_t>(static_cast<int64_t>(std::sqrt(static_cast<double>(d))) - reach + 5000);
    return MoveTowardLimited(to, from, out, step);
}
