#pragma once
// Vector, quaternion and matrix helpers of the cloth solvers: the chain projections' tridiagonal
// solve, quaternion rotation, shortest arc and power, frame twists, the cheap rotation vector
// used for the frame's angular velocity, and the fractional rotation that splits a collision
// shape's motion over substeps. Row-major matrices acting on row vectors (translation in row 3),
// quaternions (x, y, z, w) with w the scalar part. Pure functions: outputs may alias inputs
// unless said otherwise; all arithmetic is single precision.
#include <cmath>
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {

// One row of a tridiagonal system: sub x[k-1] + diag x[k] + super x[k+1] = rhs.
struct S_TRIDIAG_ROW {
    float sub;
    float diag;
    float super;
    float rhs;
};
static_assert(sizeof(S_TRIDIAG_ROW) == 16, "four floats");

// Small vector helpers on four components (dot and cross on x, y, z).
inline float Vec3Dot(const S_VECTOR4& a, const S_VECTOR4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline S_VECTOR4 Vec3Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
inline S_VECTOR4 Vec4Add(const S_VECTOR4& a, const S_VECTOR4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline S_VECTOR4 Vec4Sub(const S_VECTOR4& a, const S_VECTOR4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline S_VECTOR4 Vec4Scale(const S_VECTOR4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
// Qualified: the global Vec3Dot of Client/Base/VectorMath.h takes the same arguments.
inline float Vec3LengthSq(const S_VECTOR4& a) { return qel2::Vec3Dot(a, a); }
inline float Vec3Length(const S_VECTOR4& a) { return std::sqrt(qel2::Vec3Dot(a, a)); }
// 1 / sqrt(x).
float ReciprocalSqrt(float x);
// out = a - b t on four components.
S_VECTOR4* Vec4ScaledDifference(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b, float t);
// v = v + b t on four components. These run per particle and per substep, so they are inline.
inline void Vec4AddScaledInPlace(S_VECTOR4* v, const S_VECTOR4& b, float t)
{
    v->x += b.x * t;
    v->y += b.y * t;
    v->z += b.z * t;
    v->w += b.w * t;
}
// v times the whole matrix (all four components of v).
inline S_VECTOR4* Vec4Transform(S_VECTOR4* out, const S_MATRIX44& m, const S_VECTOR4& v)
{
    const S_VECTOR4 p = v;
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + p.w * m.m[3][c];
    *out = {r[0], r[1], r[2], r[3]};
    return out;
}
// x, y, z of v times the upper 3x3; out.w = v.w.
inline S_VECTOR4* Vec3TransformNormal(S_VECTOR4* out, const S_MATRIX44& m, const S_VECTOR4& v)
{
    const S_VECTOR4 p = v;
    float r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c];
    *out = {r[0], r[1], r[2], p.w};
    return out;
}
// out = first x second: first is applied first. out may be either input.
S_MATRIX44* MatrixProduct(S_MATRIX44* out, const S_MATRIX44& first, const S_MATRIX44& second);
S_MATRIX44* MatrixIdentity(S_MATRIX44* out);
// Affine inverse; a singular input gives the identity (never leaves out undefined).
S_MATRIX44* MatrixInverseAffineOrIdentity(S_MATRIX44* out, const S_MATRIX44& in);

// Orthonormal frame: row 2 = normalise(axis), row 0 = normalise(up x axis), row 1 = row 2 x
// row 0, row 3 = (position, 1); fourth components of rows 0-2 are 0.
S_MATRIX44* MatrixFromAxisUpPosition(S_MATRIX44* out, const S_VECTOR4& axis, const S_VECTOR4& up,
                                     const S_VECTOR4& position);
// Unit quaternion of the rotation part of m (row-vector convention): the trace branch when
// m00 + m11 + m22 > 0, otherwise the branch of the largest diagonal element.
S_VECTOR4* MatrixToQuaternion(S_VECTOR4* out, const S_MATRIX44& m);

// Thomas algorithm without pivoting; the solution replaces each row's rhs. n = 0 does nothing.
void SolveTridiagonal(S_TRIDIAG_ROW* rows, uint32_t n);
// out.xyz = q v q*, out.w = v.w.
S_VECTOR4* QuatRotateVector(S_VECTOR4* out, const S_VECTOR4& q, const S_VECTOR4& v);
// The unit quaternion that turns unit vector a onto unit vector b by the shortest arc.
S_VECTOR4* QuatShortestArc(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b);
// Rows 1 and 2 of src turned about row 0 by the angle with sine s and cosine c; fourth
// components of rows 0-2 become 0, row 3 is src's translation with w = 1.
S_MATRIX44* MatrixTwistRows(S_MATRIX44* dst, const S_MATRIX44& src, float s, float c);
// The same with the cosine first; src's whole translation row is copied.
S_MATRIX44* MatrixTwistRowsKeepTranslation(S_MATRIX44* dst, const S_MATRIX44& src, float c, float s);
// v -= x s on four components.
void Vec4SubScaled(S_VECTOR4* v, const S_VECTOR4& s, float x);
// q raised to the power x (unchanged when its vector part is shorter than 1.1920929e-5).
S_VECTOR4* QuatPower(S_VECTOR4* out, const S_VECTOR4& q, float x);
// The 3x3 part of b, then a; fourth column 0, translation (0, 0, 0, 1).
S_MATRIX44* MatrixRelativeRotation(S_MATRIX44* out, const S_MATRIX44& a, const S_MATRIX44& b);
S_MATRIX44* MatrixFromQuaternion(S_MATRIX44* out, const S_VECTOR4& q);
// Orthonormal rotation whose row 2 keeps the direction of z; translation 0.
S_MATRIX44* MatrixOrthonormalizeRows(S_MATRIX44* out, const S_VECTOR4& z, const S_VECTOR4& y);
// The n-th root of rotation (re-orthonormalised in place first); n = 2 halves directly.
S_MATRIX44* MatrixFractionalRotation(S_MATRIX44* rotation, S_MATRIX44* out, uint32_t n, float invN);
// Axis times angle of the rotation part of m, by a formula without inverse trigonometry: exact
// for small angles and half turns, approximate in between (a quarter turn gives 1.727379).
S_VECTOR4* MatrixToRotationVector(S_VECTOR4* out, const S_MATRIX44& m);
// v without its component along n when that component is negative.
S_VECTOR4* Vec4RemoveInwardComponent(S_VECTOR4* out, const S_VECTOR4& n, const S_VECTOR4& v);

}  // namespace qel2
