#pragma once
// Heading arithmetic of the mobile actors. Headings are int8 in units of 2 degrees, -90 to 89,
// 0 facing +z and -45 facing +x; positions are int32 thousandths of a world unit.
#include <cmath>
#include <cstdint>

struct S_MILLI_POINT {
    int32_t x = 0, y = 0, z = 0;
};

// The facing of a horizontal delta as a float heading (integer part heading, rest fraction).
float DirectionFromDeltaF(float dx, float dz);
// Its truncated integer form.
int32_t HeadingFromDelta(float dx, float dz);
// The unit vector of a heading in thousandths (y = 0).
void HeadingDirection(int32_t heading, int32_t& x, int32_t& z);
// An offset in the frame of a centre facing a heading, turned into world x and z.
void RotateOffset(int32_t& outX, int32_t& outZ, const S_MILLI_POINT& offset, const S_MILLI_POINT& centre,
                  int32_t heading);
// The direction bits of a move seen from a facing: 1 forward, 2 backward, 4 left, 8 right and
// their sums for the diagonals.
int32_t LocomotionCodeFromHeadings(int32_t facing, int32_t movementHeading);
// A heading plus fraction reduced into -90 to 90. Every turn asks it, so it is inline; fmod
// leaves a value inside (-180, 180) as it is, and most headings are there already.
inline float WrapHeading(float heading)
{
    const float shifted = heading + 90.0f;
    float h = (shifted > -180.0f && shifted < 180.0f) ? shifted : std::fmod(shifted, 180.0f);
    if (h < 0.0f)
        h += 180.0f;
    return h - 90.0f;
}
// One step of at most step thousandths from `from` toward `target`; 1 when the target is reached.
int32_t MoveTowardLimited(const S_MILLI_POINT& target, const S_MILLI_POINT& from, S_MILLI_POINT& out, int32_t step);
// The next point of an approach that stops 5 units inside the reach range; 1 when no move is
// needed (within the hold range unless the flag is set, or within the reach range).
int32_t ComputeApproachPoint(S_MILLI_POINT& out, const S_MILLI_POINT& from, const S_MILLI_POINT& to, int32_t step,
                             int32_t holdRange, int32_t reachRange, int32_t flag);
