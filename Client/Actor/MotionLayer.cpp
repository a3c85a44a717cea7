/*
 * Plays one motion over a controller's pose, with fades and bone weights of its own. Advance moves
 * the clock and samples the motion into the pose stored behind the object; BlendInto then mixes
 * that pose into the scratch pose by the current weight. The fade queries all derive from elapsed
 * time, motion length and the explicit fade-out start, which is negative while none is set.
 */
#include "Client/Actor/MotionLayer.h"

#include <cmath>
#include <new>

namespace {

// Fades this short count as none, which also keeps GetWeight from dividing by zero.
bool IsZeroTime(float t)
{
    return t > -0.0011920929f && t < 0.0011920929f;
}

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
    // The weight table is kept by pointer, not copied, so it must outlive the layer.
    CMotionLayer* layer = new (memory) CMotionLayer(loop, fadeIn, fadeOut, boneWeights, skeleton.nBoneCount);
    // The memory behind the layer is raw; identity poses make a blend before the first sample well
    // defined.
    for (size_t i = 0; i < bones; ++i)
        layer->Pose()[i] = S_BONE_POSE{{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    return layer;
}

void CMotionLayer::Destroy(CMotionLayer* layer)
{
    if (!layer)
        return;
    // The layer was built in place in raw memory, so its destructor and the matching operator
    // delete are called separately.
    layer->~CMotionLayer();
    ::operator delete(layer);
}

float CMotionLayer::GetFadeInTime() const
{
    const float length = Length();
    return (!m_nLoop && length < m_fFadeIn) ? length : m_fFadeIn;
}

float CMotionLayer::GetFadeOutTime() const
{
    const float length = Length();
    return (!m_nLoop && length < m_fFadeOut) ? length : m_fFadeOut;
}

bool CMotionLayer::IsFadingIn() const
{
    const float fadeIn = GetFadeInTime();
    return !IsZeroTime(fadeIn) && m_fElapsed <= fadeIn;
}

bool CMotionLayer::IsFadingOut() const
{
    const float fadeOut = GetFadeOutTime();
    if (IsZeroTime(fadeOut))
        return false;
    if (m_fFadeOutStart >= 0.0f)
        return true;
    // Without an explicit start, a motion that plays once fades at its end: length 2 and fade 0.5
    // begin at 1.5.
    return !m_nLoop && Length() <= fadeOut + m_fElapsed;
}

float CMotionLayer::GetFadeOutStart() const
{
    if (!m_nLoop && m_fFadeOutStart < 0.0f)
        return Length() - GetFadeOutTime();
    return m_fFadeOutStart;
}

// A looping layer without an explicit fade-out start never finishes.
bool CMotionLayer::IsFinished() const
{
    const float fadeOut = GetFadeOutTime();
    if (m_fFadeOutStart >= 0.0f && fadeOut + m_fFadeOutStart < m_fElapsed)
        return true;
    return !m_nLoop && m_fFadeOutStart < 0.0f && Length() < m_fElapsed;
}

float CMotionLayer::GetSampleTime(float elapsed) const
{
    const float length = Length();
    // Past the end a loop wraps, so length 2 and elapsed 5 sample at 1, while a single play holds
    // its last frame. The length check avoids a remainder by zero.
    if (length < elapsed)
        return (m_nLoop && length > 0.0f) ? std::fmod(elapsed, length) : length;
    return elapsed;
}

// Both fades may overlap: length 1, fades of 0.6 and elapsed 0.5 give 0.833 minus 0.167, about
// 0.667.
float CMotionLayer::GetWeight() const
{
    float w = 1.0f;
    if (IsFadingIn()) {
        w = m_fElapsed / GetFadeInTime();
        if (w < 0.0f)
            w = 1.0f;
    }
    if (IsFadingOut())
        w -= (m_fElapsed - GetFadeOutStart()) / GetFadeOutTime();
    return w < 0.0f ? 0.0f : w;
}

void CMotionLayer::Advance(float dt, const S_MOTION_SKELETON& skeleton)
{
    m_fElapsed += dt;
    // A skeleton with more bones than the layer was created for would overrun the inline pose, so
    // it is not sampled. A finished layer keeps its last pose.
    if (!IsFinished() && m_Motion.Get() && skeleton.nBoneCount <= m_nBoneCount)
        GetMotionEngine().SampleMotion(m_Motion.Get(), GetSampleTime(m_fElapsed), skeleton, Pose());
}

void CMotionLayer::BlendInto(S_BONE_POSE* scratch, const S_MOTION_SKELETON& skeleton) const
{
    const float layerWeight = GetWeight();
    const int32_t weightCount = m_pBoneWeights ? m_pBoneWeights[0] : 0;
    const float* weights = m_pBoneWeights ? reinterpret_cast<const float*>(m_pBoneWeights + 1) : nullptr;
    for (int32_t i = 0; i < skeleton.nBoneMapCount; ++i) {
        const int32_t bone = skeleton.pBoneMap[i];
        // Entries below 0 are skipped, and so are indices outside the skeleton and the table.
        if (bone < 0 || bone >= skeleton.nBoneCount || bone >= m_nBoneCount || i >= weightCount)
            continue;
        // Weights are indexed by bone map position, not by bone. A bone weight of 0.5 at layer
        // weight 0.5 takes 0.25 of this pose and 0.75 of the scratch pose; the cap keeps b from
        // going negative.
        const float a = std::fmin(weights[i] * layerWeight, 1.0f);
        const float b = 1.0f - a;
        const S_BONE_POSE& r = Pose()[bone];
        S_BONE_POSE& o = scratch[bone];
        o.vTranslation.x = r.vTranslation.x * a + o.vTranslation.x * b;
        o.vTranslation.y = r.vTranslation.y * a + o.vTranslation.y * b;
        o.vTranslation.z = r.vTranslation.z * a + o.vTranslation.z * b;
        S_VECTOR4 q = o.vRotation;
        const float dot = r.vRotation.x * q.x + r.vRotation.y * q.y + r.vRotation.z * q.z + r.vRotation.w * q.w;
        // A quaternion and its negation are the same rotation; flipping the sign blends along the
        // shorter arc.
        if (dot < 0.0f)
            q = {-q.x, -q.y, -q.z, -q.w};
        q = {r.vRotation.x * a + q.x * b, r.vRotation.y * a + q.y * b, r.vRotation.z * a + q.z * b,
             r.vRotation.w * a + q.w * b};
        // A linear mix of unit quaternions is shorter than one, so it is scaled back to unit
        // length.
        const float lengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        if (lengthSq > 0.0f) {
            const float inv = 1.0f / std::sqrt(lengthSq);
            q = {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
        }
        o.vRotation = q;
        o.vScale.x = r.vScale.x * a + o.vScale.x * b;
        o.vScale.y = r.vScale.y * a + o.vScale.y * b;
        o.vScale.z = r.vScale.z * a + o.vScale.z * b;
    }
}
