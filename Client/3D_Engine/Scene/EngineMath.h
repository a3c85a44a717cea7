#pragma once
// The engine's matrix helpers used by the camera: the right-handed look-at, perspective and
// orthographic builders, the transposed rotation, the roll product and a general 4 x 4
// inverse. Pure functions on S_MATRIX44 (row-major, row vectors, translation in row 3); each
// returns its output pointer and reads all of its input before it writes, unless it says
// otherwise.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdlib>

namespace qel2 {

// Right-handed view matrix from eye, target and up (x, y, z of each are read).
S_MATRIX44* MatrixLookAtRH(S_MATRIX44* out, const S_VECTOR4& eye, const S_VECTOR4& target,
                           const S_VECTOR4& up);
// Right-handed perspective projection: depth 0 at zn, 1 at zf; fovY in radians.
S_MATRIX44* MatrixPerspectiveFovRH(S_MATRIX44* out, float fovY, float aspect, float zn, float zf);
// Right-handed orthographic projection with w divided by zoom (a zoom of exactly 1 gives w = 1
// without dividing).
S_MATRIX44* MatrixOrthoRH(S_MATRIX44* out, float width, float height, float zn, float zf,
                          float zoom);
// Upper 3x3 transposed, translation and column 3 cleared, m33 = 1. out may be in.
S_MATRIX44* MatrixTransposeRotation(S_MATRIX44* out, const S_MATRIX44& in);
// The engine's constant up vector (0, 1, 0, 0).
const S_VECTOR4* GetUpVector();
// Inverse of a rigid transform (rotation and translation only): transposed rotation and the
// translation taken back through it. out may be in.
S_MATRIX44* MatrixInverseRigid(S_MATRIX44* out, const S_MATRIX44& in);
// The engine's one random source: the C run-time's rand(), 0..32767.
inline int Rand() { return std::rand(); }

}  // namespace qel2

// out = src x RotationZ(angle) for row vectors: columns 0 and 1 of every row are mixed by the
// cosine and sine of the angle, columns 2 and 3 are copied. out may be src.
S_MATRIX44* MatrixMultiplyRotationZ(S_MATRIX44* out, const S_MATRIX44& src, float angle);

// Smallest |determinant| the two inverses below accept (100 times the float epsilon); both
// bounds are exclusive, so a determinant of exactly this size inverts.
constexpr float kInverseDeterminantBound = 1.1920928955078125e-05f;

// Inverse of the upper 3x3, translation cleared, m33 = 1. A (nearly) singular input leaves out
// exactly as it was. out may be in.
S_MATRIX44* MatrixInverse3x3(S_MATRIX44* out, const S_MATRIX44& in);
// Inverse of an affine transform: the 3x3 inverse and row 3 = -t x R^-1. Same singularity rule.
S_MATRIX44* MatrixInverseAffine(S_MATRIX44* out, const S_MATRIX44& in);
// Full 4 x 4 transpose. dst may be src.
S_MATRIX44* MatrixTranspose(S_MATRIX44* dst, const S_MATRIX44& src);
// dst = src x Translation(v): columns 0-2 of each row gain column 3 times v. dst may be src.
S_MATRIX44* MatrixMultiplyTranslation(S_MATRIX44* dst, const S_MATRIX44& src, const S_VECTOR4& v);
// dst = src x Scaling(v): column j of 0-2 times v[j]; column 3 copied. dst may be src.
S_MATRIX44* MatrixMultiplyScaling(S_MATRIX44* dst, const S_MATRIX44& src, const S_VECTOR4& v);
// out = a + b * t on all four components; out may be a or b.
S_VECTOR4* Vec4AddScaled(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b, float t);

// General 4 x 4 inverse by cofactors. There is no singularity test: callers pass invertible
// matrices (views, projections, world transforms), and a singular input gives non-finite
// elements. The input is copied first, so out may be in.
S_MATRIX44* InvertMatrix44(S_MATRIX44* out, const S_MATRIX44& in);
// The same inverse for inputs that may be singular: false, out untouched, when the determinant
// is 0.
bool InvertMatrix44IfRegular(S_MATRIX44* out, const S_MATRIX44& in);

// Rotation of the unit quaternion q (x, y, z, w) for row vectors in the upper 3x3, row 3 =
// (t, 1), column 3 of rows 0-2 = 0: the node transform of skeletons without scale.
S_MATRIX44* MatrixFromRotationTranslation(S_MATRIX44* out, const S_VECTOR4& q, const S_VECTOR4& t);

// Interpolates unit quaternions from a (t = 0) to b (t = 1) along the shorter arc: nearly equal
// quaternions give a, angles with |a . b| in (-0.9, 0.9) take slerp weights from polynomial arc
// cosine and sine, the others a plain lerp (not renormalised). out may be a or b.
S_VECTOR4* QuaternionSlerp(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b, float t);
