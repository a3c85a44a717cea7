/*
 * Converts between directions in the x-z plane and headings counted in two-degree steps, using a
 * table of 180 direction vectors scaled by 1000. A delta becomes a table index through atan2, and
 * taking 90 from that index gives the heading; HeadingEntry adds the 90 back to find the vector
 * that StepAlongHeading multiplies by a distance. Heading 0 points along +z, 45 along -x and -45
 * along +x. The functions share nothing but the constant table.
 */
#include "Client/Actor/PositionSync.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Entry 45 is +x, so angle 0 gives 225 % 180 = 45; a quarter turn to +z gives 225 + 45 = 270,
// which wraps to 90. The quotient is cut toward zero, so angles less than two degrees to either
// side of +x share index 45.
int32_t IndexFromAngle(double angle)
{
    int32_t index = (225 - static_cast<int32_t>(std::trunc(-180.0 * angle / (2.0 * kPi)))) % 180;
    if (index < 0)
        index += 180;
    return index;
}

} // namespace

// Rounded to the nearest integer, halves away from zero.
const S_HEADING_ENTRY g_aHeadingTable[180] = {
    {0, 0, -1000}, {35, 0, -999}, {70, 0, -998}, {105, 0, -995}, {139, 0, -990}, {174, 0, -985},
    {208, 0, -978}, {242, 0, -970}, {276, 0, -961}, {309, 0, -951}, {342, 0, -940}, {375, 0, -927},
    {407, 0, -914}, {438, 0, -899}, {469, 0, -883}, {500, 0, -866}, {530, 0, -848}, {559, 0, -829},
    {588, 0, -809}, {616, 0, -788}, {643, 0, -766}, {669, 0, -743}, {695, 0, -719}, {719, 0, -695},
    {743, 0, -669}, {766, 0, -643}, {788, 0, -616}, {809, 0, -588}, {829, 0, -559}, {848, 0, -530},
    {866, 0, -500}, {883, 0, -469}, {899, 0, -438}, {914, 0, -407}, {927, 0, -375}, {940, 0, -342},
    {951, 0, -309}, {961, 0, -276}, {970, 0, -242}, {978, 0, -208}, {985, 0, -174}, {990, 0, -139},
    {995, 0, -105}, {998, 0, -70}, {999, 0, -35}, {1000, 0, 0}, {999, 0, 35}, {998, 0, 70},
    {995, 0, 105}, {990, 0, 139}, {985, 0, 174}, {978, 0, 208}, {970, 0, 242}, {961, 0, 276},
    {951, 0, 309}, {940, 0, 342}, {927, 0, 375}, {914, 0, 407}, {899, 0, 438}, {883, 0, 469},
    {866, 0, 500}, {848, 0, 530}, {829, 0, 559}, {809, 0, 588}, {788, 0, 616}, {766, 0, 643},
    {743, 0, 669}, {719, 0, 695}, {695, 0, 719}, {669, 0, 743}, {643, 0, 766}, {616, 0, 788},
    {588, 0, 809}, {559, 0, 829}, {530, 0, 848}, {500, 0, 866}, {469, 0, 883}, {438, 0, 899},
    {407, 0, 914}, {375, 0, 927}, {342, 0, 940}, {309, 0, 951}, {276, 0, 961}, {242, 0, 970},
    {208, 0, 978}, {174, 0, 985}, {139, 0, 990}, {105, 0, 995}, {70, 0, 998}, {35, 0, 999},
    {0, 0, 1000}, {-35, 0, 999}, {-70, 0, 998}, {-105, 0, 995}, {-139, 0, 990}, {-174, 0, 985},
    {-208, 0, 978}, {-242, 0, 970}, {-276, 0, 961}, {-309, 0, 951}, {-342, 0, 940}, {-375, 0, 927},
    {-407, 0, 914}, {-438, 0, 899}, {-469, 0, 883}, {-500, 0, 866}, {-530, 0, 848}, {-559, 0, 829},
    {-588, 0, 809}, {-616, 0, 788}, {-643, 0, 766}, {-669, 0, 743}, {-695, 0, 719}, {-719, 0, 695},
    {-743, 0, 669}, {-766, 0, 643}, {-788, 0, 616}, {-809, 0, 588}, {-829, 0, 559}, {-848, 0, 530},
    {-866, 0, 500}, {-883, 0, 469}, {-899, 0, 438}, {-914, 0, 407}, {-927, 0, 375}, {-940, 0, 342},
    {-951, 0, 309}, {-961, 0, 276}, {-970, 0, 242}, {-978, 0, 208}, {-985, 0, 174}, {-990, 0, 139},
    {-995, 0, 105}, {-998, 0, 70}, {-999, 0, 35}, {-1000, 0, 0}, {-999, 0, -35}, {-998, 0, -70},
    {-995, 0, -105}, {-990, 0, -139}, {-985, 0, -174}, {-978, 0, -208}, {-970, 0, -242}, {-961, 0, -276},
    {-951, 0, -309}, {-940, 0, -342}, {-927, 0, -375}, {-914, 0, -407}, {-899, 0, -438}, {-883, 0, -469},
    {-866, 0, -500}, {-848, 0, -530}, {-829, 0, -559}, {-809, 0, -588}, {-788, 0, -616}, {-766, 0, -643},
    {-743, 0, -669}, {-719, 0, -695}, {-695, 0, -719}, {-669, 0, -743}, {-643, 0, -766}, {-616, 0, -788},
    {-588, 0, -809}, {-559, 0, -829}, {-530, 0, -848}, {-500, 0, -866}, {-469, 0, -883}, {-438, 0, -899},
    {-407, 0, -914}, {-375, 0, -927}, {-342, 0, -940}, {-309, 0, -951}, {-276, 0, -961}, {-242, 0, -970},
    {-208, 0, -978}, {-174, 0, -985}, {-139, 0, -990}, {-105, 0, -995}, {-70, 0, -998}, {-35, 0, -999},
};

// Headings -90 and 90 both reach entry 0, the -z direction. The remainder keeps the sign of the
// sum, so a heading below -90 needs the added 180.
const S_HEADING_ENTRY& HeadingEntry(int32_t heading)
{
    int32_t index = (heading + 90) % 180;
    if (index < 0)
        index += 180;
    return g_aHeadingTable[index];
}

// The result is a table index from 0 to 179, not a heading; a caller that wants the heading takes
// 90 off.
int32_t HeadingIndexFromDelta(int32_t dx, int32_t dz)
{
    return IndexFromAngle(std::atan2(static_cast<double>(dz), static_cast<double>(dx)));
}

int32_t HeadingIndexFromDeltaF(float dx, float dz)
{
    return IndexFromAngle(std::atan2(static_cast<double>(dz), static_cast<double>(dx)));
}

// Here atan2 takes -x and z, which measures from +z toward -x: (-1, 0, 0) gives 90 degrees and so
// heading 45. Both the degrees and the halving drop their fraction toward zero.
int32_t HeadingOfVector(const S_VECTOR4& v)
{
    if (v.x == 0.0f && v.z == 0.0f)
        return 0;
    // -x + 0 turns a negative zero positive, so that -z names heading 90 rather than -90.
    const double x = -static_cast<double>(v.x) + 0.0;
    const double degrees = std::trunc(std::atan2(x, static_cast<double>(v.z)) * 180.0 / kPi);
    return static_cast<int32_t>(degrees) / 2;
}

// One correction brings a sum of two headings into -89 to 90: 80 + 20 becomes -80, and -89 - 1
// becomes 90.
int32_t AddHeading(int8_t a, int32_t b)
{
    int32_t h = b + a;
    if (h < -89)
        h += 180;
    else if (h > 90)
        h -= 180;
    return h;
}

// Unlike AddHeading this leaves -90 as it is. The single correction covers inputs from -270 to
// 270.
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
    // A delta of (3, 4) gives index 71, so direction -19 and distance 5. A zero delta gives
    // direction -45 with distance 0.
    direction = static_cast<int8_t>(HeadingIndexFromDelta(dx, dz) - 90);
    // The squares need 64 bits: a delta of 50000 already squares past the 32-bit range.
    const int64_t sum = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dz) * dz;
    distance = static_cast<int32_t>(std::trunc(std::sqrt(static_cast<double>(sum))));
}

void StepAlongHeading(int32_t point[3], const int32_t from[3], int8_t direction, int32_t distance)
{
    const S_HEADING_ENTRY& e = HeadingEntry(direction);
    // The factor 1000 is divided out again below, so the offset is the table component times the
    // distance: heading 0 with distance 5 adds 5000 to z.
    const int64_t scaled = static_cast<int64_t>(distance) * 1000;
    point[0] = from[0] + static_cast<int32_t>(e.x * scaled / 1000);
    point[1] = from[1] + static_cast<int32_t>(e.y * scaled / 1000);
    point[2] = from[2] + static_cast<int32_t>(e.z * scaled / 1000);
}
