#pragma once
// Small vector and matrix helpers of the actor models and their attachments: the single
// precision sine of the hit shake, distances, the translation matrix, the signed turn angle in
// the ground plane, and the matrix <-> quaternion conversions of the weighted bone link. Row
// vectors, row-major matrices with the translation in row 3 (as everywhere in the engine).
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

// Sine by range reduction to [0, pi/2] and a short series (to x^5 near 0, a cosine series to
// e^3 near pi/2); all steps in single precision, 0 for 0.
float FastSin(float x);
// Distance of two points over x, y and z.
float VecDistance(const S_VECTOR4& a, const S_VECTOR4& b);
// All four components times s.
S_VECTOR4* ScaleVec4(S_VECTOR4* out, const S_VECTOR4& v, float s);
// 1, -1 or 0.
float SignOf(float x);
// The identity with row 3 = (t.x, t.y, t.z, 1).
S_MATRIX44* Mat44FromTranslation(S_MATRIX44* out, const S_VECTOR4& t);
// The angle from facing to direction about the vertical axis (x and z only): acos of the
// clamped dot product of the two normalised directions, negative when the cross term
// (direction.z x facing.x - direction.x x facing.z) is positive; 0 for a zero-length input.
float SignedAngleXZ(const S_VECTOR4& direction, const S_VECTOR4& facing);
// Row-vector product: out = a x b (a applied first); out may alias neither input.
S_MATRIX44* MatMul(S_MATRIX44* out, const S_MATRIX44& a, const S_MATRIX44& b);
// Whether all sixteen values are finite.
bool MatrixIsFinite(const S_MATRIX44& m);
// The rotation of the upper 3 x 3 as a quaternion (x, y, z, w): from the trace when it is
// positive, else from the largest diagonal element.
S_VECTOR4 MatrixToQuaternion(const S_MATRIX44& m);
// The rotation of q (not renormalised) with translation t in row 3.
S_MATRIX44* QuaternionToMatrix(S_MATRIX44* out, const S_VECTOR4& q, const S_VECTOR4& t);
// The identity.
S_MATRIX44 IdentityMatrix();
