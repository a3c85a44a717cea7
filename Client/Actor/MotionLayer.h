#pragma once
// An overlay layer of a motion controller: a motion with its own fade-in, fade-out and per-bone
// weights, sampled into its own pose (held inline, one allocation per layer) and blended over
// the controller's pose.
#include "Client/Actor/MotionController.h"

class CMotionLayer {
public:
    // Sized for the skeleton's bones; null for a skeleton larger than the scratch pose or when
    // memory is exhausted. boneWeights: an int32 count, then one float per bone.
    static CMotionLayer* Create(int32_t loop, float fadeIn, float fadeOut, const S_MOTION_SKELETON& skeleton,
                                const int32_t* boneWeights);
    static void Destroy(CMotionLayer* layer);

    void Advance(float dt, const S_MOTION_SKELETON& skeleton);
    void BlendInto(S_BONE_POSE* scratch, const S_MOTION_SKELETON& skeleton) const;
    bool IsFadingIn() const;
    bool IsFadingOut() const;
    bool IsFinished() const;
    float GetFadeInTime() const;
    float GetFadeOutTime() const;
    float GetFadeOutStart() const;
    float GetSampleTime(float elapsed) const;
    float GetWeight() const;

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
    float Length() const { return m_Motion.GetLength(); }
};
static_assert(sizeof(CMotionLayer) % alignof(S_BONE_POSE) == 0, "the pose follows the layer");
