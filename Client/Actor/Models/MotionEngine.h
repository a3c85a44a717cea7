#pragma once
// What motion playback needs of the engine's motion data: motions acquired by resource id and
// counted references to them, their length, the sampler that writes a motion at a time into a
// pose (plain or blended with a weight) and the write-out of a pose into a skeleton. The
// engine's motion data implements it and the game set-up installs it; tests install a fake.
// With nothing installed no motion can be acquired.
#include <cstdint>

#include "Client/Base/VectorMath.h"

// One bone of a pose: translation, rotation quaternion and scale.
struct S_BONE_POSE {
    S_VECTOR4 vTranslation;
    S_VECTOR4 vRotation;
    S_VECTOR4 vScale;
};

// The skeleton a controller poses: its bone count, the bone map that overlay layers walk (one
// signed bone index per entry, entries below 0 skipped) and the engine's own skeleton object.
struct S_MOTION_SKELETON {
    int32_t nBoneCount = 0;
    int32_t nBoneMapCount = 0;
    const int16_t* pBoneMap = nullptr;
    void* pEngineSkeleton = nullptr;
};

using MotionHandle = void*;

class IMotionEngine {
public:
    virtual ~IMotionEngine() = default;

    // A new reference to the motion of a resource id (motion numbers are 0x1030000 + n); null
    // when it cannot be acquired.
    virtual MotionHandle AcquireMotion(int32_t /*resourceId*/) { return nullptr; }
    virtual void AddMotionRef(MotionHandle /*motion*/) {}
    virtual void ReleaseMotion(MotionHandle /*motion*/) {}
    virtual float GetMotionLength(MotionHandle /*motion*/) { return 0.0f; }
    // Samples the motion at a time into the pose bound to the skeleton; with a weight below 1 it
    // blends into what the pose holds.
    virtual void SampleMotion(MotionHandle /*motion*/, float /*time*/, const S_MOTION_SKELETON& /*skeleton*/,
                              S_BONE_POSE* /*pose*/)
    {
    }
    virtual void BlendMotion(MotionHandle /*motion*/, float /*time*/, const S_MOTION_SKELETON& /*skeleton*/,
                             S_BONE_POSE* /*pose*/, float /*weight*/)
    {
    }
    // Each bone's matrix from translation, rotation and scale.
    virtual void WritePose(const S_MOTION_SKELETON& /*skeleton*/, const S_BONE_POSE* /*pose*/) {}
};

// The installed engine; never null (the default above when none is installed).
IMotionEngine& GetMotionEngine();
// Installs the engine (null restores the default); returns the previous one (null for the default).
IMotionEngine* SetMotionEngine(IMotionEngine* pEngine);
