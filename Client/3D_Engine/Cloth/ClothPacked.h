#pragma once
// Four lanes at a time where the cloth solvers have many independent square roots and divisions
// side by side (spring sides and directions, normals, the links and rows of chains solved side
// by side), and one vector a particle where a loop works on x, y, z alike (the air and inertial
// forces, the collision shapes' inside test): every helper does, lane by lane, exactly
// the operations of the scalar code it stands beside (same operands, same order, nothing fused
// or reordered), and packed square roots and divisions round as the scalar ones do, so the
// results are the same bit for bit. Built only where the compiler targets SSE2 (every 64-bit
// build); elsewhere the scalar code runs alone.
#if defined(__SSE2__)
#include <emmintrin.h>

#include "Client/3D_Engine/Math/VectorTypes.h"

#define CALYXO_CLOTH_PACKED 1

namespace qel2 {
namespace packed {

inline __m128 Load(const S_VECTOR4& v) { return _mm_loadu_ps(&v.x); }
inline void Store(S_VECTOR4* v, __m128 a) { _mm_storeu_ps(&v->x, a); }

template <int I>
inline __m128 Broadcast(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(I, I, I, I));
}

// mask ? a : b, lane by lane.
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// a x b on x, y, z as Vec3Cross computes it; w is a.w b.w - a.w b.w (callers drop it).
inline __m128 Cross(__m128 a, __m128 b)
{
    const __m128 a1 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1)), b1 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 a2 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2)), b2 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    return _mm_sub_ps(_mm_mul_ps(a1, b1), _mm_mul_ps(a2, b2));
}

// (a.x b.x + a.y b.y) + a.z b.z in the lowest lane, the order of Vec3Dot.
inline __m128 Dot3(__m128 a, __m128 b)
{
    const __m128 m = _mm_mul_ps(a, b);
    return _mm_add_ss(_mm_add_ss(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 1, 1, 1))), _mm_movehl_ps(m, m));
}

// (x x + y y) + z z of four vectors a0..a3, one per lane: the order of Vec3Dot (a, a).
inline __m128 LengthSq4(__m128 a0, __m128 a1, __m128 a2, __m128 a3)
{
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, a0), _mm_mul_ps(a1, a1)), _mm_mul_ps(a2, a2));
}

}  // namespace packed
}  // namespace qel2
#endif
