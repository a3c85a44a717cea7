#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

// The polynomials square u into a float and then evaluate in double precision, rounding the
// result to float once; the multipliers are the decimal constants as floats.
float SinPoly(float u)
{
    const double u2 = static_cast<float>(u * u);
    const double poly = u2 * u2 + (6.0 - u2) * 20.0;
    return static_cast<float>(static_cast<double>(u) * poly * static_cast<double>(0.00833333f));
}

float CosPoly(float u)
{
    const double u2 = static_cast<float>(u * u);
    const double poly = (u2 * u2 + 360.0) * (30.0 - u2) - 10080.0;
    return static_cast<float>(poly * static_cast<double>(0.00138889f));
}

} // namespace

S_MATRIX44* MatrixMultiply(S_MATRIX44* out, const S_MATRIX44& a, const S_MATRIX44& b)
{
    // Both inputs are copied first, so the output may alias either.
    const S_MATRIX44 left = b;
    const S_MATRIX44 right = a;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out->m[i][j] = left.m[i][0] * right.m[0][j] + left.m[i][1] * right.m[1][j] +
                           left.m[i][2] * right.m[2][j] + left.m[i][3] * right.m[3][j];
        }
    }
    return out;
}

S_MATRIX44* MatrixFromScaleRotationTranslation(S_MATRIX44* out, const S_VECTOR4& s,
                                               const S_VECTOR4& q, const S_VECTOR4& t)
{
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    const S_VECTOR4 sc = s;
    const S_VECTOR4 tr = t;
    S_MATRIX44 r;
    r.m[0][0] = sc.x * (1.0f - yy - zz);
    r.m[0][1] = sc.x * (xy + wz);
    r.m[0][2] = sc.x * (xz - wy);
    r.m[0][3] = 0.0f;
    r.m[1][0] = sc.y * (xy - wz);
    r.m[1][1] = sc.y * (1.0f - zz - xx);
    r.m[1][2] = sc.y * (yz + wx);
    r.m[1][3] = 0.0f;
    r.m[2][0] = sc.z * (xz + wy);
    r.m[2][1] = sc.z * (yz - wx);
    r.m[2][2] = sc.z * (1.0f - xx - yy);
    r.m[2][3] = 0.0f;
    r.m[3][0] = tr.x;
    r.m[3][1] = tr.y;
    r.m[3][2] = tr.z;
    r.m[3][3] = 1.0f;
    *out = r;
    return out;
}

void SinCos(float angle, float* sinOut, float* cosOut)
{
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
    while (b >= kTwoPi) {
        const float next = b - kTwoPi;
        if (next == b)
            break;
        b = next;
    }
    const bool upperHalf = b >= kPi;
    float c = upperHalf ? b - kPi : b;
    const bool cosNegative = upperHalf != (c >= kHalfPi);
    const bool sinNegative = (angle < 0.0f) != upperHalf;
    if (c >= kHalfPi)
        c = kPi - c;
    const float l = kHalfPi - c;
    float s, co;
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
