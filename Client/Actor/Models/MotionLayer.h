#pragma once
// An overlay layer of a motion controller: a motion with its own fade-in, fade-out and per-bone
// weights, sampled into its own pose (held inline, one allocation per layer) and blended over
// the controller's pose.
#include "Client/Actor/Models/MotionController.h"

class CMotionLayer {
public:
    // Sized for the skeleton's bones; null for a skeleton larger than the scratch pose or when
    // memory is exhausted. boneWeights: an int32 count, then one float per bone.
    static CMotionLayer* Create(int32_t loop, float fadeIn, float fadeOut, const S_MOTION_SKELETON& skeleton,
                                const int32_t* boneWeights);
    static void Destroy(CMotionLayer* layer);

    void Advance(float dt, const S_MOTION_SKELETON& skeleton) { Advance(dt, skeleton, Length()); }
    void BlendInto(S_BONE_POSE* scratch, const S_MOTION_SKELETON& skeleton) const
    {
        BlendWeighted(scratch, skeleton, GetWeight());
    }
    bool IsFadingIn() const { return IsFadingIn(Length()); }
    bool IsFadingOut() const { return IsFadingOut(Length()); }
    bool IsFinished() const { return IsFinished(Length()); }
    float GetFadeInTime() const { return GetFadeInTime(Length()); }
    float GetFadeOutTime() const { return GetFadeOutTime(Length()); }
    float GetFadeOutStart() const { return GetFadeOutStart(Length()); }
    float GetSampleTime(float elapsed) const { return GetSampleTime(elapsed, Length()); }
    float GetWeight() const { return GetWeight(Length()); }

    // The same with the motion's length given: the controller's frame asks the engine for each
    // layer's length once and hands it to every timing question of that frame.
    void Advance(float dt, const S_MOTION_SKELETON& skeleton, float length);
    void BlendWeighted(S_BONE_POSE* scratch, const S_MOTION_SKELETON& skeleton, float layerWeight) const;
    bool IsFadingIn(float length) const;
    bool IsFadingOut(float length) const;
    bool IsFinished(float length) const;
    float GetFadeInTime(float length) const;
    float GetFadeOutTime(float length) const;
    float GetFadeOutStart(float length) const;
    float GetSampleTime(float elapsed, float length) const;
    float GetWeight(float length) const;
    float Length() const { return m_Motion.GetLength(); }

    CMotionRef m_Motion;
    int32_t m_nLoop;
    float m_fElapsed = 0.0f;
    float m_fFadeOutStart = -1.0f;
    float m_fFadeIn;
    float m_fFadeOut;
    const int32_t* m_pBoneWeights;
    int32_t m_nBoneCount;
    S_BONE_POSE* Pose() { return reinterpret_cast<S_BONE_POSE*>(this + 1); }
    const S_BONE_POSE* Pose() const { return reinterpret_cast<const S_BONE_POSE*>(this + 1); }

private:
    CMotionLayer(int32_t loop, float fadeIn, float fadeOut, const int32_t* boneWeights, int32_t boneCount)
        : m_nLoop(loop), m_fFadeIn(fadeIn), m_fFadeOut(fadeOut), m_pBoneWeights(boneWeights), m_nBoneCount(boneCount)
    {
    }
};
static_assert(sizeof(CMotionLayer) % alignof(S_BONE_POSE) == 0, "the pose follows the layer");
