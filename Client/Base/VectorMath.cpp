/*
 * Converts between floats, integer thousandths and two-degree direction numbers, and does the
 * vector and rotation arithmetic on S_VECTOR4 and S_MATRIX44. The functions that take out write
 * their result there and return it, so calls can be nested. They finish the arithmetic before
 * writing, so out may also be one of the input vectors. The w component tells points (1) from
 * directions (0), and Vec4Transform uses it to weight the matrix's translation row. Vec4RotateY
 * and RotationFromAngles both use SinCos and turn the same way about y.
 */
#include "Client/Base/VectorMath.h"

#include <cmath>

// Entry 0 faces -z, entry 45 +x, entry 90 +z and entry 135 -x. DirectionToVector depends on this
// order and on there being exactly 180 entries. The values are rounded, so the vectors are only
// about one unit long.
const float g_afDirectionTable[180][2] = {
    {0.000f, -1.000f}, {0.035f, -0.999f}, {0.070f, -0.998f}, {0.105f, -0.995f}, {0.139f, -0.990f}, {0.174f, -0.985f},
    {0.208f, -0.978f}, {0.242f, -0.970f}, {0.276f, -0.961f}, {0.309f, -0.951f}, {0.342f, -0.940f}, {0.375f, -0.927f},
    {0.407f, -0.914f}, {0.438f, -0.899f}, {0.469f, -0.883f}, {0.500f, -0.866f}, {0.530f, -0.848f}, {0.559f, -0.829f},
    {0.588f, -0.809f}, {0.616f, -0.788f}, {0.643f, -0.766f}, {0.669f, -0.743f}, {0.695f, -0.719f}, {0.719f, -0.695f},
    {0.743f, -0.669f}, {0.766f, -0.643f}, {0.788f, -0.616f}, {0.809f, -0.588f}, {0.829f, -0.559f}, {0.848f, -0.530f},
    {0.866f, -0.500f}, {0.883f, -0.469f}, {0.899f, -0.438f}, {0.914f, -0.407f}, {0.927f, -0.375f}, {0.940f, -0.342f},
    {0.951f, -0.309f}, {0.961f, -0.276f}, {0.970f, -0.242f}, {0.978f, -0.208f}, {0.985f, -0.174f}, {0.990f, -0.139f},
    {0.995f, -0.105f}, {0.998f, -0.070f}, {0.999f, -0.035f}, {1.000f, 0.000f}, {0.999f, 0.035f}, {0.998f, 0.070f},
    {0.995f, 0.105f}, {0.990f, 0.139f}, {0.985f, 0.174f}, {0.978f, 0.208f}, {0.970f, 0.242f}, {0.961f, 0.276f},
    {0.951f, 0.309f}, {0.940f, 0.342f}, {0.927f, 0.375f}, {0.914f, 0.407f}, {0.899f, 0.438f}, {0.883f, 0.469f},
    {0.866f, 0.500f}, {0.848f, 0.530f}, {0.829f, 0.559f}, {0.809f, 0.588f}, {0.788f, 0.616f}, {0.766f, 0.643f},
    {0.743f, 0.669f}, {0.719f, 0.695f}, {0.695f, 0.719f}, {0.669f, 0.743f}, {0.643f, 0.766f}, {0.616f, 0.788f},
    {0.588f, 0.809f}, {0.559f, 0.829f}, {0.530f, 0.848f}, {0.500f, 0.866f}, {0.469f, 0.883f}, {0.438f, 0.899f},
    {0.407f, 0.914f}, {0.375f, 0.927f}, {0.342f, 0.940f}, {0.309f, 0.951f}, {0.276f, 0.961f}, {0.242f, 0.970f},
    {0.208f, 0.978f}, {0.174f, 0.985f}, {0.139f, 0.990f}, {0.105f, 0.995f}, {0.070f, 0.998f}, {0.035f, 0.999f},
    {0.000f, 1.000f}, {-0.035f, 0.999f}, {-0.070f, 0.998f}, {-0.105f, 0.995f}, {-0.139f, 0.990f}, {-0.174f, 0.985f},
    {-0.208f, 0.978f}, {-0.242f, 0.970f}, {-0.276f, 0.961f}, {-0.309f, 0.951f}, {-0.342f, 0.940f}, {-0.375f, 0.927f},
    {-0.407f, 0.914f}, {-0.438f, 0.899f}, {-0.469f, 0.883f}, {-0.500f, 0.866f}, {-0.530f, 0.848f}, {-0.559f, 0.829f},
    {-0.588f, 0.809f}, {-0.616f, 0.788f}, {-0.643f, 0.766f}, {-0.669f, 0.743f}, {-0.695f, 0.719f}, {-0.719f, 0.695f},
    {-0.743f, 0.669f}, {-0.766f, 0.643f}, {-0.788f, 0.616f}, {-0.809f, 0.588f}, {-0.829f, 0.559f}, {-0.848f, 0.530f},
    {-0.866f, 0.500f}, {-0.883f, 0.469f}, {-0.899f, 0.438f}, {-0.914f, 0.407f}, {-0.927f, 0.375f}, {-0.940f, 0.342f},
    {-0.951f, 0.309f}, {-0.961f, 0.276f}, {-0.970f, 0.242f}, {-0.978f, 0.208f}, {-0.985f, 0.174f}, {-0.990f, 0.139f},
    {-0.995f, 0.105f}, {-0.998f, 0.070f}, {-0.999f, 0.035f}, {-1.000f, 0.000f}, {-0.999f, -0.035f}, {-0.998f, -0.070f},
    {-0.995f, -0.105f}, {-0.990f, -0.139f}, {-0.985f, -0.174f}, {-0.978f, -0.208f}, {-0.970f, -0.242f}, {-0.961f, -0.276f},
    {-0.951f, -0.309f}, {-0.940f, -0.342f}, {-0.927f, -0.375f}, {-0.914f, -0.407f}, {-0.899f, -0.438f}, {-0.883f, -0.469f},
    {-0.866f, -0.500f}, {-0.848f, -0.530f}, {-0.829f, -0.559f}, {-0.809f, -0.588f}, {-0.788f, -0.616f}, {-0.766f, -0.643f},
    {-0.743f, -0.669f}, {-0.719f, -0.695f}, {-0.695f, -0.719f}, {-0.669f, -0.743f}, {-0.643f, -0.766f}, {-0.616f, -0.788f},
    {-0.588f, -0.809f}, {-0.559f, -0.829f}, {-0.530f, -0.848f}, {-0.500f, -0.866f}, {-0.469f, -0.883f}, {-0.438f, -0.899f},
    {-0.407f, -0.914f}, {-0.375f, -0.927f}, {-0.342f, -0.940f}, {-0.309f, -0.951f}, {-0.276f, -0.961f}, {-0.242f, -0.970f},
    {-0.208f, -0.978f}, {-0.174f, -0.985f}, {-0.139f, -0.990f}, {-0.105f, -0.995f}, {-0.070f, -0.998f}, {-0.035f, -0.999f}
};

// Must stay entry for entry in step with the float table. Each row is a complete x, y, z triple,
// the layout that DirVec4FromMilli reads.
const int32_t g_anDirectionTableMilli[180][3] = {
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
    {-208, 0, -978}, {-174, 0, -985}, {-139, 0, -990}, {-105, 0, -995}, {-70, 0, -998}, {-35, 0, -999}
};

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

// The polynomials square u into a float and then evaluate in double precision, rounding the
// result to float once; the multipliers are the decimal constants as floats.
float SinPoly(float u)
{
    const double u2 = static_cast<float>(u * u);
    // Multiplied out this is 120 - 20u^2 + u^4. Times u and 1/120 it becomes u - u^3/6 + u^5/120,
    // the start of the sine series.
    const double poly = u2 * u2 + (6.0 - u2) * 20.0;
    return static_cast<float>(static_cast<double>(u) * poly * static_cast<double>(0.00833333f));
}

float CosPoly(float u)
{
    const double u2 = static_cast<float>(u * u);
    // This equals 720 - 360u^2 + 30u^4 - u^6, and the factor 1/720 turns it into the cosine series
    // up to u^6.
    const double poly = (u2 * u2 + 360.0) * (30.0 - u2) - 10080.0;
    return static_cast<float>(poly * static_cast<double>(0.00138889f));
}

// Dividing as a double keeps every int32_t exact until the single rounding to float; a float holds
// whole numbers exactly only up to 2^24.
float FromMilli(int32_t v)
{
    return static_cast<float>(static_cast<double>(v) / 1000.0);
}

// The cast cuts toward zero: 1.2345 gives 1234 and -1.2345 gives -1234. The product must fit an
// int32_t, so v has to stay within about 2.1 million either way.
int32_t ToMilli(float v)
{
    return static_cast<int32_t>(static_cast<double>(v) * 1000.0);
}

} // namespace

int16_t Atan2Degrees(float a, float b)
{
    // A zero b of either sign is settled here, so the result for two zeros is 0 whatever their
    // signs; std::atan2 would give pi for a positive zero a and a negative zero b.
    if (b == 0.0f) {
        if (a == 0.0f)
            return 0;
        return a > 0.0f ? 90 : -90;
    }
    const float radians = std::atan2(a, b);
    const float degrees = radians / kPi * 180.0f;
    // The fraction is cut, not rounded, so 44.9 becomes 44. Results lie between -180 and 180 and
    // fit the return type easily.
    return static_cast<int16_t>(degrees);
}

// The angle is measured from +z toward -x and y is ignored: (-1, 0, 0) gives 90 degrees, direction
// 45. Both the cast and the halving cut toward zero, so 3.9 degrees becomes 3 and then 1, and
// direction 0 covers everything between -2 and 2 degrees.
int DirectionFromVector(const S_VECTOR4& v)
{
    // 0 - x rather than -x: a zero x of either sign counts as +0, so a vector facing -z
    // gives +180 degrees (direction 90), as the table's own entry for that direction does.
    return Atan2Degrees(0.0f - v.x, v.z) / 2;
}

S_VECTOR4* DirectionToVector(S_VECTOR4* out, int d)
{
    // Direction 0 is table entry 90. The remainder of a negative number is negative in C++, hence
    // the correction below: d = -100 gives -10 and then entry 170, the same entry as for d = 80.
    int i = (d + 90) % 180;
    if (i < 0)
        i += 180;
    *out = {g_afDirectionTable[i][0], 0.0f, g_afDirectionTable[i][1], 0.0f};
    return out;
}

// Sets w to 0, so Vec4Transform leaves the matrix's translation out of the result.
S_VECTOR4* DirVec4FromMilli(S_VECTOR4* out, const int32_t* p)
{
    *out = {FromMilli(p[0]), FromMilli(p[1]), FromMilli(p[2]), 0.0f};
    return out;
}

// Sets w to 1, so Vec4Transform moves the result by the matrix's translation row. This is the only
// difference from DirVec4FromMilli.
S_VECTOR4* Vec3FromFixedPoint(S_VECTOR4* out, const int32_t* p)
{
    *out = {FromMilli(p[0]), FromMilli(p[1]), FromMilli(p[2]), 1.0f};
    return out;
}

S_VECTOR4* Vec4FromMilli(S_VECTOR4* out, int32_t a, int32_t b, int32_t c)
{
    *out = {FromMilli(a), FromMilli(b), FromMilli(c), 1.0f};
    return out;
}

// w is dropped, so whoever converts the numbers back has to know whether they were a point or a
// direction.
void Vec4ToMilli(int32_t* outX, int32_t* outY, int32_t* outZ, const S_VECTOR4& v)
{
    *outX = ToMilli(v.x);
    *outY = ToMilli(v.y);
    *outZ = ToMilli(v.z);
}

void Vec3ToMilli(int32_t* outX, int32_t* outY, int32_t* outZ, const S_VECTOR4& v)
{
    Vec4ToMilli(outX, outY, outZ, v);
}

void Vec4ToMilliTriple(int32_t* out, const S_VECTOR4& v)
{
    Vec4ToMilli(&out[0], &out[1], &out[2], v);
}

// Subtracts w as well: the difference of two points with w 1 is a direction with w 0.
S_VECTOR4* Vec4Subtract(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b)
{
    const S_VECTOR4 r = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    *out = r;
    return out;
}

// Reads three floats from b and keeps a's w, so a point stays a point.
S_VECTOR4* Vec4SubVec3(S_VECTOR4* out, const S_VECTOR4& a, const float* b)
{
    const S_VECTOR4 r = {a.x - b[0], a.y - b[1], a.z - b[2], a.w};
    *out = r;
    return out;
}

S_VECTOR4* Vec4ScaleXYZ(S_VECTOR4* out, const S_VECTOR4& v, float s)
{
    const S_VECTOR4 r = {v.x * s, v.y * s, v.z * s, v.w};
    *out = r;
    return out;
}

S_VECTOR4* Vec4NormalizeXYZ(S_VECTOR4* out, const S_VECTOR4& v)
{
    // w takes no part in the length and is passed through. For (3, 0, 4) the sum is 25 and k is
    // 0.2, giving (0.6, 0, 0.8). The xyz part must not be zero: k would be infinite and the
    // components NaN.
    const float sum = v.x * v.x + v.y * v.y + v.z * v.z;
    const float root = std::sqrt(sum);
    const float k = 1.0f / root;
    const S_VECTOR4 r = {v.x * k, v.y * k, v.z * k, v.w};
    *out = r;
    return out;
}

float Vec3Dot(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The order of the operands sets the sign: x cross y is +z, and y cross x is -z. The result is a
// direction, so w is 0.
S_VECTOR4* Vec3Cross(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b)
{
    const S_VECTOR4 r = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
    *out = r;
    return out;
}

// The angle is in radians, and a positive one turns +z toward +x. Direction numbers grow the other
// way, from +z toward -x, so direction d matches a turn of -2d degrees.
S_VECTOR4* Vec4RotateY(S_VECTOR4* out, const S_VECTOR4& v, float angle)
{
    float s, c;
    SinCos(angle, &s, &c);
    const S_VECTOR4 r = {v.x * c + v.z * s, v.y, v.z * c - v.x * s, v.w};
    *out = r;
    return out;
}

// Multiplies the row vector by the matrix, so row 3 is the translation and counts in.w times.
// There is no division by the resulting w.
S_VECTOR4* Vec4Transform(S_VECTOR4* out, const S_MATRIX44& m, const S_VECTOR4& v)
{
    const S_VECTOR4 in = v;
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = in.x * m.m[0][c] + in.y * m.m[1][c] + in.z * m.m[2][c] + in.w * m.m[3][c];
    *out = {r[0], r[1], r[2], r[3]};
    return out;
}

// Leaves out row 3, so the translation has no effect whatever w is, and w is passed through. The
// length is not restored: a matrix with scale changes it, and Vec4NormalizeXYZ has to follow where
// unit length matters.
S_VECTOR4* Vec3TransformNormal(S_VECTOR4* out, const S_MATRIX44& m, const S_VECTOR4& v)
{
    const S_VECTOR4 in = v;
    float r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = in.x * m.m[0][c] + in.y * m.m[1][c] + in.z * m.m[2][c];
    *out = {r[0], r[1], r[2], in.w};
    return out;
}

void SinCos(float angle, float* sinOut, float* cosOut)
{
    // Zero needs its own exit to give an exact 1: CosPoly(0) is 720 times a rounded 1/720, which
    // comes out slightly above 1. With it, zero angles give RotationFromAngles an exact identity.
    if (angle == 0.0f) {
        *sinOut = 0.0f;
        *cosOut = 1.0f;
        return;
    }
    float b = std::fabs(angle);
    // Callers pass angles within a few thousand radians; far larger ones (or infinities and
    // NaNs) are reduced by a remainder instead of a loop that would never end.
    if (!(b < 65536.0f))
        b = std::isfinite(b) ? std::fmod(b, kTwoPi) : 0.0f;
    // Brings b into 0 up to 2 pi. The equality test ends the loop if a subtraction no longer
    // changes the float.
    while (b >= kTwoPi) {
        const float next = b - kTwoPi;
        if (next == b)
            break;
        b = next;
    }
    const bool upperHalf = b >= kPi;
    float c = upperHalf ? b - kPi : b;
    // The cosine is negative in the second and third quarters, where exactly one of the two tests
    // holds. This must be worked out before c is folded below, because folding loses the quarter.
    const bool cosNegative = upperHalf != (c >= kHalfPi);
    // The sine is negative in the lower half of the circle, and a negative angle flips that sign.
    // The cosine is the same for both signs of the angle and needs no such test.
    const bool sinNegative = (angle < 0.0f) != upperHalf;
    if (c >= kHalfPi)
        c = kPi - c;
    // l is the complement of c, so the sine of c is the cosine of l and the reverse. For angle 4,
    // c is 0.858 and l is 0.712; both signs are negative, and the results are about -0.757 and
    // -0.654.
    const float l = kHalfPi - c;
    float s, co;
    // The limits keep each series where it is accurate: SinPoly gets at most about 0.668 and
    // CosPoly at most about 0.908. At those ends the first term left out is about 0.000012 for
    // both. In the middle band SinPoly would be past its limit for c and for l, so CosPoly serves
    // both.
    if (c < 0.6683185f) {
        s = SinPoly(c);
        co = CosPoly(c);
    } else if (c < 0.9083185f) {
        s = CosPoly(l);
        co = CosPoly(c);
    } else {
        s = CosPoly(l);
        co = SinPoly(l);
    }
    *sinOut = sinNegative ? -s : s;
    *cosOut = cosNegative ? -co : co;
}

// Angles are in radians. With only angles[1] set, the matrix turns a vector exactly as Vec4RotateY
// does.
S_MATRIX44* RotationFromAngles(S_MATRIX44* out, const float angles[3])
{
    float sx, cx, sy, cy, sz, cz;
    SinCos(angles[0], &sx, &cx);
    SinCos(angles[1], &sy, &cy);
    SinCos(angles[2], &sz, &cz);
    // Row 3 and column 3 stay zero except for the corner set below, so the matrix carries no
    // translation and keeps w.
    S_MATRIX44 m = {};
    m.m[0][0] = cz * cy;
    m.m[0][1] = cy * sz;
    m.m[0][2] = -sy;
    m.m[1][0] = cz * sy * sx - sz * cx;
    m.m[1][1] = cz * cx + sz * sy * sx;
    m.m[1][2] = cy * sx;
    m.m[2][0] = sz * sx + cz * cx * sy;
    m.m[2][1] = sz * cx * sy - cz * sx;
    m.m[2][2] = cy * cx;
    m.m[3][3] = 1.0f;
    *out = m;
    return out;
}
