#pragma once
// Geometry of actors and models: a direction's yaw and back, the axis rotations, and the matrix
// that places an effect looking from one point toward another. Radians; row vectors with the
// translation in row 3.
#include "Client/3D_Engine/Math/VectorTypes.h"

// atan2(z, x) - pi / 2, brought above -pi.
float YawFromDirection(const S_VECTOR4& v);
// (-sin yaw, 0, cos yaw, 0): the direction YawFromDirection turns back into yaw.
void DirectionFromYaw(float yaw, S_VECTOR4& out);
void MatrixRotationX(S_MATRIX44& out, float angle);
void MatrixRotationY(S_MATRIX44& out, float angle);
void MatrixRotationZ(S_MATRIX44& out, float angle);
// Rows up x d, d x row 0 and d = a - b (not normalised, so the axes carry d's length), then b
// as translation; the identity when a and b coincide.
void LookAtMatrix(S_MATRIX44& out, const S_VECTOR4& a, const S_VECTOR4& b);
