#pragma once
// The vector and matrix types shared by the engine and the game, and the helpers both need: the
// matrix product, the scale-rotation-translation matrix and a polynomial sine and cosine. No
// state, no allocation; any thread may call them.
#include <cstdint>

struct S_VECTOR4 {
    float x;
    float y;
    float z;
    float w;
};
static_assert(sizeof(S_VECTOR4) == 16, "four floats");

// Row-major, used with row vectors: p' = p x M; the translation sits in row 3.
struct S_MATRIX44 {
    float m[4][4];
};
static_assert(sizeof(S_MATRIX44) == 64, "sixteen floats");

// out = b x a: b is applied first. Either input may be the output.
S_MATRIX44* MatrixMultiply(S_MATRIX44* out, const S_MATRIX44& a, const S_MATRIX44& b);

// Scale, then the rotation of the unit quaternion q (x, y, z, w), then the translation t, for row
// vectors: rows 0-2 are the rotation rows times s.x, s.y and s.z, row 3 = (t, 1).
S_MATRIX44* MatrixFromScaleRotationTranslation(S_MATRIX44* out, const S_VECTOR4& s,
                                               const S_VECTOR4& q, const S_VECTOR4& t);

// Sine and cosine of an angle in radians by short polynomials after reducing the angle by 2 pi,
// pi and pi / 2: a few multiplications instead of two library calls. An angle of exactly 0 gives
// (0, 1).
void SinCos(float angle, float* sinOut, float* cosOut);
