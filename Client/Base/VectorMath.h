#pragma once
// The game's free vector and matrix helpers: conversions between world units and the integer
// thousandths of records and tables, the 2-degree direction steps of actors, element-wise
// arithmetic and row-vector transforms. The types, the matrix product, the scale-rotation-
// translation matrix and the polynomial sine and cosine live with the engine (VectorTypes.h),
// which both use. No state, no allocation; any thread may call them.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

// Direction table: entry i holds (-sin t, cos t) for t = 2 (i - 90) degrees, to three decimals;
// the second form holds the same in thousandths as (x, 0, z).
extern const float g_afDirectionTable[180][2];
extern const int32_t g_anDirectionTableMilli[180][3];

int16_t Atan2Degrees(float a, float b);
int DirectionFromVector(const S_VECTOR4& v);
S_VECTOR4* DirectionToVector(S_VECTOR4* out, int d);
S_VECTOR4* DirVec4FromMilli(S_VECTOR4* out, const int32_t* p);
S_VECTOR4* Vec3FromFixedPoint(S_VECTOR4* out, const int32_t* p);
S_VECTOR4* Vec4FromMilli(S_VECTOR4* out, int32_t a, int32_t b, int32_t c);
void Vec4ToMilli(int32_t* outX, int32_t* outY, int32_t* outZ, const S_VECTOR4& v);
void Vec3ToMilli(int32_t* outX, int32_t* outY, int32_t* outZ, const S_VECTOR4& v);
void Vec4ToMilliTriple(int32_t* out, const S_VECTOR4& v);
S_VECTOR4* Vec4Subtract(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b);
S_VECTOR4* Vec4SubVec3(S_VECTOR4* out, const S_VECTOR4& a, const float* b);
S_VECTOR4* Vec4ScaleXYZ(S_VECTOR4* out, const S_VECTOR4& v, float s);
S_VECTOR4* Vec4NormalizeXYZ(S_VECTOR4* out, const S_VECTOR4& v);
float Vec3Dot(const S_VECTOR4& a, const S_VECTOR4& b);
S_VECTOR4* Vec3Cross(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b);
S_VECTOR4* Vec4RotateY(S_VECTOR4* out, const S_VECTOR4& v, float angle);
S_VECTOR4* Vec4Transform(S_VECTOR4* out, const S_MATRIX44& m, const S_VECTOR4& v);
S_VECTOR4* Vec3TransformNormal(S_VECTOR4* out, const S_MATRIX44& m, const S_VECTOR4& v);
// The rotation about x by angles[0], then about y by angles[1], then about z by angles[2]
// (row vectors), with the sines and cosines of SinCos.
S_MATRIX44* RotationFromAngles(S_MATRIX44* out, const float angles[3]);
