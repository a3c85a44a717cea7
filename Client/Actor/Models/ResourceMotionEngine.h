#pragma once
// The motion engine of the program: motions are the motion resources of the resource manager
// (type 2), each handle a counted holder of one resource reference, and the sampler works on the
// engine model instance that a controller's skeleton names. A sampled pose is complete: nodes
// the motion has no channel for take their rest records, so a node that no motion drives (the
// grip nodes of the hands, the face) keeps its place on the skeleton. The game set-up installs
// one for the program's lifetime.
#include "Client/Actor/Models/MotionEngine.h"

namespace qel2 {
class CModelInstance;
}

class CResourceMotionEngine : public IMotionEngine {
public:
    MotionHandle AcquireMotion(int32_t resourceId) override;
    void AddMotionRef(MotionHandle motion) override;
    void ReleaseMotion(MotionHandle motion) override;
    float GetMotionLength(MotionHandle motion) override;
    void SampleMotion(MotionHandle motion, float time, const S_MOTION_SKELETON& skeleton, S_BONE_POSE* pose) override;
    void BlendMotion(MotionHandle motion, float time, const S_MOTION_SKELETON& skeleton, S_BONE_POSE* pose,
                     float weight) override;
    void WritePose(const S_MOTION_SKELETON& skeleton, const S_BONE_POSE* pose) override;

private:
    // The instance's pose records: every node at rest, then the motion's channels sampled over
    // them; the number of nodes of the pose (0 when nothing was sampled).
    static uint32_t SampleFullPose(MotionHandle motion, float time, const S_MOTION_SKELETON& skeleton,
                                   qel2::CModelInstance*& instance);
};
