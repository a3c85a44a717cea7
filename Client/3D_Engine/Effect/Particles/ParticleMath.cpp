/*
 * Supplies the matrix products and the scalar division for particle vectors, and resolves the
 * self-relative links that tie records of an effect image together.
 */
#include "ParticleMath.h"

namespace qel2 {

S_VECTOR4* Vec4DivideScalar(S_VECTOR4* out, const S_VECTOR4& v, float s)
{
    const float k = 1.0f / s;
    *out = {v.x * k, v.y * k, v.z * k, v.w * k};
    return out;
}

S_MATRIX44 Mul44(const S_MATRIX44& a, const S_MATRIX44& b)
{
    S_MATRIX44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

S_MATRIX44 Identity44()
{
    S_MATRIX44 r = {};
    r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
    return r;
}

int64_t LinkTarget(const uint8_t* image, uint32_t imageSize, uint64_t at)
{
    if (at + 4 > imageSize)
        return -1;
    const int32_t rel = ReadI32(image, at);
    if (rel == 0)
        return -1;
    const int64_t target = int64_t(at) + rel;
    // Links may point backwards: at 0x40 a stored -0x10 leads to 0x30. Widening to 64 bits keeps
    // the sum from wrapping before this range test.
    if (target < 0 || target >= int64_t(imageSize) || (target & 3))
        return -1;
    return target;
}

} // namespace qel2
