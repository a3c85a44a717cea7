#include "Client/Actor/Models/MotionLayer.h"

#include <algorithm>
#include <cmath>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsZeroTime(float t)
{
    return t > -0.0011920929f && t < 0.0011920929f;
}

#if defined(__SSE2__)
// Sum of the four lanes in the order x + y + z + w, as the plain expression adds them.
float SumInOrder(__m128 v)
{
    const float x = _mm_cvtss_f32(v);
    const float y = _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
    const float z = _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
    const float w = _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
    return ((x + y) + z) + w;
}

// One bone of the blend four lanes at a time: every lane does the multiplications and additions
// of the plain form in the same order, so the results are the same to the bit.
void BlendBone(const S_BONE_POSE& r, S_BONE_POSE& o, float a, float b)
{
    const __m128 va = _mm_set1_ps(a);
    const __m128 vb = _mm_set1_ps(b);
    // Translation and scale keep their w.
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 t = _mm_loadu_ps(&o.vTranslation.x);
    const __m128 tb = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&r.vTranslation.x), va), _mm_mul_ps(t, vb));
    const __m128 s = _mm_loadu_ps(&o.vScale.x);
    const __m128 sb = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&r.vScale.x), va), _mm_mul_ps(s, vb));
    // Rotation: the shorter way round, then normalised.
    const __m128 rq = _mm_loadu_ps(&r.vRotation.x);
    __m128 q = _mm_loadu_ps(&o.vRotation.x);
    if (SumInOrder(_mm_mul_ps(rq, q)) < 0.0f)
        q = _mm_xor_ps(q, _mm_set1_ps(-0.0f));
    q = _mm_add_ps(_mm_mul_ps(rq, va), _mm_mul_ps(q, vb));
    const float lengthSq = SumInOrder(_mm_mul_ps(q, q));
    if (lengthSq > 0.0f)
        q = _mm_mul_ps(q, _mm_set1_ps(1.0f / std::sqrt(lengthSq)));
    _mm_storeu_ps(&o.vTranslation.x, _mm_or_ps(_mm_and_ps(xyz, tb), _mm_andnot_ps(xyz, t)));
    _mm_storeu_ps(&o.vRotation.x, q);
    _mm_storeu_ps(&o.vScale.x, _mm_or_ps(_mm_and_ps(xyz, sb), _mm_andnot_ps(xyz, s)));
}
#endif

} // namespace

CMotionLayer* CMotionLayer::Create(int32_t loop, float fadeIn, float fadeOut, const S_MOTION_SKELETON& skeleton,
                                   const int32_t* boneWeights)
{
    if (!CMotionController::FitsScratch(skeleton))
        return nullptr;
    const size_t bones = static_cast<size_t>(skeleton.nBoneCount);
    void* memory = ::operator new(sizeof(CMotionLayer) + bones * sizeof(S_BONE_POSE), std::nothrow);
    if (!memory)
        return nullptr;
    CMotionLayer* layer = new (memory) CMotionLayer(loop, fadeIn, fadeOut, boneWeights, skeleton.nBoneCount);
    for (size_t i = 0; i < bones; ++i)
        layer->Pose()[i] = S_BONE_POSE{{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    return layer;
}

void CMotionLayer::Destroy(CMotionLayer* layer)
{
    if (!layer)
        return;
    layer->~CMotionLayer();
    ::operator delete(layer);
}

float CMotionLayer::GetFadeInTime(float length) const
{
    return (!m_nLoop && length < m_fFadeIn) ? length : m_fFadeIn;
}

float CMotionLayer::GetFadeOutTime(float length) const
{
    return (!m_nLoop && length < m_fFadeOut) ? length : m_fFadeOut;
}

bool CMotionLayer::IsFadingIn(float length) const
{
    const float fadeIn = GetFadeInTime(length);
    return !IsZeroTime(fadeIn) && m_fElapsed <= fadeIn;
}

bool CMotionLayer::IsFadingOut(float length) const
{
    const float fadeOut = GetFadeOutTime(length);
    if (IsZeroTime(fadeOut))
        return false;
    if (m_fFadeOutStart >= 0.0f)
        return true;
    return !m_nLoop && length <= fadeOut + m_fElapsed;
}

float CMotionLayer::GetFadeOutStart(float length) const
{
    if (!m_nLoop && m_fFadeOutStart < 0.0f)
        return length - GetFadeOutTime(length);
    return m_fFadeOutStart;
}

bool CMotionLayer::IsFinished(float length) const
{
    const float fadeOut = GetFadeOutTime(length);
    if (m_fFadeOutStart >= 0.0f && fadeOut + m_fFadeOutStart < m_fElapsed)
        return true;
    return !m_nLoop && m_fFadeOutStart < 0.0f && length < m_fElapsed;
}

float CMotionLayer::GetSampleTime(float elapsed, float length) const
{
    if (length < elapsed)
        return (m_nLoop && length > 0.0f) ? std::fmod(elapsed, length) : length;
    return elapsed;
}

float CMotionLayer::GetWeight(float length) const
{
    float w = 1.0f;
    if (IsFadingIn(length)) {
        w = m_fElapsed / GetFadeInTime(length);
        if (w < 0.0f)
            w = 1.0f;
    }
    if (IsFadingOut(length))
        w -= (m_fElapsed - GetFadeOutStart(length)) / GetFadeOutTime(length);
    return w < 0.0f ? 0.0f : w;
}

void CMotionLayer::Advance(float dt, const S_MOTION_SKELETON& skeleton, float length)
{
    m_fElapsed += dt;
    if (!IsFinished(length) && m_Motion.Get() && skeleton.nBoneCount <= m_nBoneCount)
        GetMotionEngine().SampleMotion(m_Motion.Get(), GetSampleTime(m_fElapsed, length), skeleton, Pose());
}

void CMotionLayer::BlendWeighted(S_BONE_POSE* scratch, const S_MOTION_SKELETON& skeleton, float layerWeight) const
{
    const int32_t weightCount = m_pBoneWeights ? m_pBoneWeights[0] : 0;
    const float* weights = m_pBoneWeights ? reinterpret_cast<const float*>(m_pBoneWeights + 1) : nullptr;
    // Entries below 0 are skipped, and so are indices outside the skeleton, the layer's pose and
    // the weight table.
    const int32_t entries = std::min(skeleton.nBoneMapCount, weightCount);
    const int32_t boneLimit = std::min(skeleton.nBoneCount, m_nBoneCount);
    const S_BONE_POSE* layerPose = Pose();
    for (int32_t i = 0; i < entries; ++i) {
        const int32_t bone = skeleton.pBoneMap[i];
        if (bone < 0 || bone >= boneLimit)
            continue;
        // A plain compare rather than std::fmin, which is a library call per bone here; both give
        // 1 for a NaN product.
        const float product = weights[i] * layerWeight;
        const float a = product < 1.0f ? product : 1.0f;
        const float b = 1.0f - a;
#if defined(__SSE2__)
        BlendBone(layerPose[bone], scratch[bone], a, b);
#else
        // Both records are read into locals first: the scratch and the layer's pose cannot be
        // proven apart, so blending through references reloads every field after each store.
        const S_BONE_POSE r = layerPose[bone];
        S_BONE_POSE o = scratch[bone];
        o.vTranslation.x = r.vTranslation.x * a + o.vTranslation.x * b;
        o.vTranslation.y = r.vTranslation.y * a + o.vTranslation.y * b;
        o.vTranslation.z = r.vTranslation.z * a + o.vTranslation.z * b;
        S_VECTOR4 q = o.vRotation;
        const float dot = r.vRotation.x * q.x + r.vRotation.y * q.y + r.vRotation.z * q.z + r.vRotation.w * q.w;
        if (dot < 0.0f)
            q = {-q.x, -q.y, -q.z, -q.w};
        q = {r.vRotation.x * a + q.x * b, r.vRotation.y * a + q.y * b, r.vRotation.z * a + q.z * b,
             r.vRotation.w * a + q.w * b};
        const float lengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        if (lengthSq > 0.0f) {
            const float inv = 1.0f / std::sqrt(lengthSq);
            q = {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
        }
        o.vRotation = q;
        o.vScale.x = r.vScale.x * a + o.vScale.x * b;
        o.vScale.y = r.vScale.y * a + o.vScale.y * b;
        o.vScale.z = r.vScale.z * a + o.vScale.z * b;
        scratch[bone] = o;
#endif
    }
}
