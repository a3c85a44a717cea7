/*
 * Converts position deltas into heading bytes and distances, and headings back into steps, using
 * one direction table. A delta becomes an angle, the angle a table index, and the index less 90
 * the heading byte. HeadingOfVector follows its own rule and does not pass through that index.
 */
#include "Client/Actor/PlayerController/PositionSync.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

int32_t IndexFromAngle(double angle)
{
    // One index step covers two degrees. A delta of dx 0, dz 1 has the angle pi / 2, so 225 + 45 =
    // 270 wraps to index 90, which is heading 0.
    int32_t index = (225 - static_cast<int32_t>(std::trunc(-180.0 * angle / (2.0 * kPi)))) % 180;
    if (index < 0)
        index += 180;
    return index;
}

} // namespace

S_HEADING_ENTRY HeadingEntry(int32_t heading)
{
    int32_t index = (heading + 90) % 180;
    if (index < 0)
        index += 180;
    const int32_t* entry = g_anDirectionTableMilli[index];
    return {entry[0], entry[1], entry[2]};
}

int32_t HeadingIndexFromDelta(int32_t dx, int32_t dz)
{
    return IndexFromAngle(std::atan2(static_cast<double>(dz), static_cast<double>(dx)));
}

int32_t HeadingIndexFromDeltaF(float dx, float dz)
{
    return IndexFromAngle(std::atan2(static_cast<double>(dz), static_cast<double>(dx)));
}

int32_t HeadingOfVector(const S_VECTOR4& v)
{
    if (v.x == 0.0f && v.z == 0.0f)
        return 0;
    // -x + 0 turns a negative zero positive, so that -z names heading 90 rather than -90.
    const double x = -static_cast<double>(v.x) + 0.0;
    const double degrees = std::trunc(std::atan2(x, static_cast<double>(v.z)) * 180.0 / kPi);
    return static_cast<int32_t>(degrees) / 2;
}

int32_t AddHeading(int8_t a, int32_t b)
{
    int32_t h = b + a;
    // 80 + 20 = 100 becomes -80. A sum of -90 becomes 90 here, while WrapHeadingByte leaves -90
    // alone.
    if (h < -89)
        h += 180;
    else if (h > 90)
        h -= 180;
    return h;
}

int32_t WrapHeadingByte(int32_t d)
{
    if (d < -90)
        d += 180;
    else if (d > 90)
        d -= 180;
    return d;
}

void GetHeadingAndDistance(int8_t& direction, int32_t& distance, int32_t dx, int32_t dz)
{
    // A zero delta still yields a direction: index 45, so -45, with distance 0.
    direction = static_cast<int8_t>(HeadingIndexFromDelta(dx, dz) - 90);
    const int64_t sum = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dz) * dz;
    distance = static_cast<int32_t>(std::trunc(std::sqrt(static_cast<double>(sum))));
}

void StepAlongHeading(int32_t point[3], const int32_t from[3], int8_t direction, int32_t distance)
{
    const S_HEADING_ENTRY& e = HeadingEntry(direction);
    // Table entries are thousandths, so heading 0 and distance 5 add 5000 to z.
    const int64_t scaled = static_cast<int64_t>(distance) * 1000;
    point[0] = from[0] + static_cast<int32_t>(e.x * scaled / 1000);
    point[1] = from[1] + static_cast<int32_t>(e.y * scaled / 1000);
    point[2] = from[2] + static_cast<int32_t>(e.z * scaled / 1000);
}
