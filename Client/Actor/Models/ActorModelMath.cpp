/*
 * Computes the small vector, matrix and angle results the actor models need, each from its
 * arguments alone, with no shared state. Functions that take an out pointer fill it and return the
 * same pointer, so calls can be nested. MatrixToQuaternion and QuaternionToMatrix use one sign
 * convention, so a pure rotation passed through both comes back up to rounding. A degenerate input
 * such as a zero-length direction yields 0 instead of a NaN.
 */
#include "Client/Actor/Models/ActorModelMath.h"

#include <cmath>

float FastSin(float x)
{
    if (x == 0.0f)
        return 0.0f;
    const float twoPi = 6.2831855f;
    const float pi = 3.1415927f;
    const float halfPi = 1.5707964f;
    float b = std::fabs(x);
    // Whole turns come off first; a huge or non-finite argument gives up rather than loop.
    if (!(b < 1.0e7f))
        return 0.0f;
    while (b >= twoPi)
        b -= twoPi;
    float c = b >= pi ? b - pi : b;
    // Folds the second half of each half turn back, since sin(c) equals sin(pi - c). For x = 4, b
    // - pi gives c = 0.858, which is already below pi/2 and stays.
    if (c >= halfPi)
        c = pi - c;
    // The sine is odd and changes sign after half a turn, so the two conditions cancel when both
    // hold. For x = 4 only the second holds and the result is about -0.757.
    const bool negative = (x < 0.0f) != (b >= pi);
    float magnitude;
    if (c < 0.6683185f) {
        const float c2 = c * c;
        magnitude = c * ((6.0f - c2) * 20.0f + c2 * c2) * 0.00833333f;
    } else {
        // Near pi/2 the sine is taken as the cosine of the remaining angle: the product expands to
        // 1 - e/2 + e^2/24 - e^3/720.
        const float d = halfPi - c;
        const float e = d * d;
        magnitude = ((e * e + 360.0f) * (30.0f - e) - 10080.0f) * 0.00138889f;
    }
    return negative ? -magnitude : magnitude;
}

float VecDistance(const S_VECTOR4& a, const S_VECTOR4& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

S_VECTOR4* ScaleVec4(S_VECTOR4* out, const S_VECTOR4& v, float s)
{
    *out = {v.x * s, v.y * s, v.z * s, v.w * s};
    return out;
}

float SignOf(float x)
{
    return x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f;
}

S_MATRIX44 IdentityMatrix()
{
    S_MATRIX44 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

S_MATRIX44* Mat44FromTranslation(S_MATRIX44* out, const S_VECTOR4& t)
{
    *out = IdentityMatrix();
    out->m[3][0] = t.x;
    out->m[3][1] = t.y;
    out->m[3][2] = t.z;
    return out;
}

float SignedAngleXZ(const S_VECTOR4& direction, const S_VECTOR4& facing)
{
    const float ld = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    const float lf = std::sqrt(facing.x * facing.x + facing.z * facing.z);
    if (ld <= 0.0f || lf <= 0.0f)
        return 0.0f;
    float dot = (direction.x * facing.x + direction.z * facing.z) / (ld * lf);
    // Rounding can push the quotient slightly past 1 for parallel directions, and acos would then
    // return NaN.
    dot = dot > 1.0f ? 1.0f : dot < -1.0f ? -1.0f : dot;
    const float angle = std::acos(dot);
    // With facing (0, 0, 1) and direction (1, 0, 0) the cross term is -1, so the result is +pi/2:
    // turning from +z to +x is positive.
    const float cross = direction.z * facing.x - direction.x * facing.z;
    return cross > 0.0f ? -angle : angle;
}

S_MATRIX44* MatMul(S_MATRIX44* out, const S_MATRIX44& a, const S_MATRIX44& b)
{
    // Each element is stored at once while later ones still read a and b, which is why out must be
    // a separate matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    return out;
}

bool MatrixIsFinite(const S_MATRIX44& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

S_VECTOR4 MatrixToQuaternion(const S_MATRIX44& m)
{
    const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    S_VECTOR4 q;
    // The branches keep the divisor s away from 0: here it exceeds 2, and for a rotation with a
    // smaller trace the largest diagonal element gives at least 2. A half turn about x has the
    // diagonal (1, -1, -1), so s = 4, x = 1 and w = 0.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m.m[1][2] - m.m[2][1]) / s;
        q.y = (m.m[2][0] - m.m[0][2]) / s;
        q.z = (m.m[0][1] - m.m[1][0]) / s;
    } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
        const float s = std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2.0f;
        q.w = (m.m[1][2] - m.m[2][1]) / s;
        q.x = 0.25f * s;
        q.y = (m.m[1][0] + m.m[0][1]) / s;
        q.z = (m.m[2][0] + m.m[0][2]) / s;
    } else if (m.m[1][1] > m.m[2][2]) {
        const float s = std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2.0f;
        q.w = (m.m[2][0] - m.m[0][2]) / s;
        q.x = (m.m[1][0] + m.m[0][1]) / s;
        q.y = 0.25f * s;
        q.z = (m.m[2][1] + m.m[1][2]) / s;
    } else {
        const float s = std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2.0f;
        q.w = (m.m[0][1] - m.m[1][0]) / s;
        q.x = (m.m[2][0] + m.m[0][2]) / s;
        q.y = (m.m[2][1] + m.m[1][2]) / s;
        q.z = 0.25f * s;
    }
    return q;
}

S_MATRIX44* QuaternionToMatrix(S_MATRIX44* out, const S_VECTOR4& q, const S_VECTOR4& t)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Row-vector form: row i is the image of axis i.
    out->m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    out->m[0][1] = 2.0f * (x * y + w * z);
    out->m[0][2] = 2.0f * (x * z - w * y);
    out->m[0][3] = 0.0f;
    out->m[1][0] = 2.0f * (x * y - w * z);
    out->m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    out->m[1][2] = 2.0f * (y * z + w * x);
    out->m[1][3] = 0.0f;
    out->m[2][0] = 2.0f * (x * z + w * y);
    out->m[2][1] = 2.0f * (y * z - w * x);
    out->m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    out->m[2][3] = 0.0f;
    out->m[3][0] = t.x;
    out->m[3][1] = t.y;
    out->m[3][2] = t.z;
    out->m[3][3] = 1.0f;
    return out;
}
