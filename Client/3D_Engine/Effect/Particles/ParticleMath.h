#pragma once
// Vector and matrix helpers of the particle code (row vectors, row-major matrices, translation
// in row 3) and the typed access to fields of records that live in effect images and particle
// memory at byte offsets.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace qel2 {

// out = v x (float)(1 / s), all four components; out may be v. s = 0 is the caller's concern.
S_VECTOR4* Vec4DivideScalar(S_VECTOR4* out, const S_VECTOR4& v, float s);

inline float Dot3(const S_VECTOR4& a, const S_VECTOR4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length3(const S_VECTOR4& v) { return std::sqrt(Dot3(v, v)); }
inline S_VECTOR4 Add4(const S_VECTOR4& a, const S_VECTOR4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline S_VECTOR4 Sub4(const S_VECTOR4& a, const S_VECTOR4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline S_VECTOR4 Scale4(const S_VECTOR4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
// x, y, z of a x b; w = 0.
inline S_VECTOR4 Cross3(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// x, y, z scaled to unit length, w copied.
inline S_VECTOR4 NormalizeXYZ(const S_VECTOR4& v)
{
    const float k = 1.0f / std::sqrt(Dot3(v, v));
    return {v.x * k, v.y * k, v.z * k, v.w};
}
// v x M over all four components.
inline S_VECTOR4 Transform4(const S_VECTOR4& v, const S_MATRIX44& m)
{
    S_VECTOR4 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}
// (x, y, z) through the upper 3x3; w copied.
inline S_VECTOR4 TransformNormal3(const S_VECTOR4& v, const S_MATRIX44& m)
{
    S_VECTOR4 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2];
    r.w = v.w;
    return r;
}
// The point (x, y, z, 1) through the matrix; w kept from v.
inline S_VECTOR4 TransformPoint3(const S_VECTOR4& v, const S_MATRIX44& m)
{
    S_VECTOR4 r = TransformNormal3(v, m);
    r.x += m.m[3][0];
    r.y += m.m[3][1];
    r.z += m.m[3][2];
    return r;
}
// a x b: a applied first to row vectors.
S_MATRIX44 Mul44(const S_MATRIX44& a, const S_MATRIX44& b);
S_MATRIX44 Identity44();
inline S_VECTOR4& Row(S_MATRIX44& m, int i) { return *reinterpret_cast<S_VECTOR4*>(m.m[i]); }
inline const S_VECTOR4& Row(const S_MATRIX44& m, int i) { return *reinterpret_cast<const S_VECTOR4*>(m.m[i]); }

// Fields of records at byte offsets (records are 4-byte aligned in images and particle memory).
template <class T> inline T& At(uint8_t* p, uint32_t offset) { return *reinterpret_cast<T*>(p + offset); }
template <class T> inline const T& At(const uint8_t* p, uint32_t offset)
{
    return *reinterpret_cast<const T*>(p + offset);
}
inline int32_t ReadI32(const uint8_t* p, uint64_t offset)
{
    int32_t v;
    std::memcpy(&v, p + offset, 4);
    return v;
}
inline float ReadF32(const uint8_t* p, uint64_t offset)
{
    float v;
    std::memcpy(&v, p + offset, 4);
    return v;
}
// Whether bytes from offset lie inside size (offset may be negative).
inline bool FitsIn(uint64_t size, int64_t offset, uint64_t bytes)
{
    return offset >= 0 && uint64_t(offset) + bytes <= size;
}
// The target of a self-relative link at image + at, as an image offset; -1 for none (0) or a
// target outside the image or not 4-byte aligned.
int64_t LinkTarget(const uint8_t* image, uint32_t imageSize, uint64_t at);

} // namespace qel2
