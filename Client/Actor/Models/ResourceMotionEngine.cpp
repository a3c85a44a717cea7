/*
 * Supplies motions to an animation system by sampling them through the engine's model instance. A
 * motion is acquired from the resource manager as a counted handle. Sampling resets the instance's
 * pose records to rest, applies the motion there and copies or blends the result into the caller's
 * bone array. WritePose then carries the finished array back into the same records and builds the
 * node matrices, so it belongs after the last sample of a frame.
 */
#include "Client/Actor/Models/ResourceMotionEngine.h"

#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Render/GraphicsTask.h"

namespace {

// The resource manager's slot of "_A1G" motions.
constexpr int kMotionResourceType = 2;

// One acquired motion: the resource reference and the handles that share it.
struct S_HELD_MOTION {
    CResourceRef ref;
    int32_t nRefs = 1;
};

// The cast is unchecked: a handle must come from AcquireMotion and must not have been released for
// the last time.
S_HELD_MOTION* Held(MotionHandle motion)
{
    return static_cast<S_HELD_MOTION*>(motion);
}

qel2::CModelInstance* InstanceOf(const S_MOTION_SKELETON& skeleton)
{
    return static_cast<qel2::CModelInstance*>(skeleton.pEngineSkeleton);
}

// The bones both the skeleton record and the instance have.
uint32_t SharedBones(const S_MOTION_SKELETON& skeleton, const qel2::CModelInstance& instance)
{
    // Tested before the cast, because a negative count would become a huge unsigned one and the
    // instance's node count would win. A record of 40 bones on an instance of 32 nodes gives 32.
    if (skeleton.nBoneCount <= 0)
        return 0;
    const uint32_t bones = static_cast<uint32_t>(skeleton.nBoneCount);
    return bones < instance.GetNodeCount() ? bones : instance.GetNodeCount();
}

S_BONE_POSE ToBone(const qel2::S_POSE& p)
{
    S_BONE_POSE b;
    b.vTranslation = {p.afTranslation[0], p.afTranslation[1], p.afTranslation[2], p.afTranslation[3]};
    b.vRotation = {p.afRotation[0], p.afRotation[1], p.afRotation[2], p.afRotation[3]};
    b.vScale = {p.afScale[0], p.afScale[1], p.afScale[2], 1.0f};
    return b;
}

// The reverse of ToBone, except that the scale's fourth component is not carried over. The
// translation's fourth component survives both ways.
void FromBone(const S_BONE_POSE& b, qel2::S_POSE& p)
{
    p.afScale[0] = b.vScale.x;
    p.afScale[1] = b.vScale.y;
    p.afScale[2] = b.vScale.z;
    p.nScaleWord = 1;
    p.afRotation[0] = b.vRotation.x;
    p.afRotation[1] = b.vRotation.y;
    p.afRotation[2] = b.vRotation.z;
    p.afRotation[3] = b.vRotation.w;
    p.afTranslation[0] = b.vTranslation.x;
    p.afTranslation[1] = b.vTranslation.y;
    p.afTranslation[2] = b.vTranslation.z;
    p.afTranslation[3] = b.vTranslation.w;
}

// The weight is not clamped: from 2 to 6, a weight of 0.25 gives 3, and one above 1 goes past b.
S_VECTOR4 Lerp(const S_VECTOR4& a, const S_VECTOR4& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

} // namespace

// Each successful call creates its own holder with one reference, even for an id that is already
// held, and needs a matching ReleaseMotion. Null means that the manager gave no resource.
MotionHandle CResourceMotionEngine::AcquireMotion(int32_t resourceId)
{
    // The manager the models come from, so that a body and its motions share one cache.
    CResourceRef ref;
    g_GraphicsTask.GetResourceManager().Acquire(kMotionResourceType, static_cast<uint32_t>(resourceId), ref, 0);
    if (ref.IsEmpty())
        return nullptr;
    S_HELD_MOTION* held = new S_HELD_MOTION();
    held->ref = ref;
    return held;
}

void CResourceMotionEngine::AddMotionRef(MotionHandle motion)
{
    if (motion)
        ++Held(motion)->nRefs;
}

// The last release deletes the holder and with it the resource reference, so the handle is dead
// afterwards. Each AddMotionRef needs one release more.
void CResourceMotionEngine::ReleaseMotion(MotionHandle motion)
{
    if (motion && --Held(motion)->nRefs <= 0)
        delete Held(motion);
}

float CResourceMotionEngine::GetMotionLength(MotionHandle motion)
{
    return motion ? Held(motion)->ref.GetMotionLength() : 0.0f;
}

// Leaves the sampled pose in the instance and returns how many bones the caller may read. The
// instance is used as scratch space, so the result must be copied out before the next sample. On 0
// the instance may be null, which is why callers ask for its pose only when there are bones.
uint32_t CResourceMotionEngine::SampleFullPose(MotionHandle motion, float time, const S_MOTION_SKELETON& skeleton,
                                               qel2::CModelInstance*& instance)
{
    instance = InstanceOf(skeleton);
    if (!motion || !instance || !instance->GetNodeRecords())
        return 0;
    const uint32_t bones = SharedBones(skeleton, *instance);
    // The instance's pose records keep what the last sample left; a node without a channel in
    // this motion starts from its rest record instead.
    qel2::S_POSE* pose = instance->GetPose();
    const qel2::S_MODEL_NODE* rest = instance->GetNodeRecords();
    for (uint32_t k = 0; k < bones; ++k) {
        for (int c = 0; c < 3; ++c)
            pose[k].afScale[c] = rest[k].afScale[c];
        pose[k].nScaleWord = 1;
        for (int c = 0; c < 4; ++c)
            pose[k].afRotation[c] = rest[k].afRotation[c];
        for (int c = 0; c < 3; ++c)
            pose[k].afTranslation[c] = rest[k].afTranslation[c];
        pose[k].afTranslation[3] = rest[k].fExtra;
    }
    // Has to follow the reset, since the motion overwrites only the nodes it has channels for.
    Held(motion)->ref.ApplyMotion(instance, time);
    return bones;
}

// Overwrites the first shared bones of the array, which must have room for them. When nothing can
// be sampled, the array keeps its contents.
void CResourceMotionEngine::SampleMotion(MotionHandle motion, float time, const S_MOTION_SKELETON& skeleton,
                                         S_BONE_POSE* pose)
{
    qel2::CModelInstance* instance = nullptr;
    const uint32_t bones = SampleFullPose(motion, time, skeleton, instance);
    const qel2::S_POSE* sampled = bones ? instance->GetPose() : nullptr;
    for (uint32_t k = 0; k < bones; ++k)
        pose[k] = ToBone(sampled[k]);
}

// Mixes the motion into what the array already holds, so the array must be filled first, for
// example by SampleMotion. Weight 0 keeps the old pose and weight 1 gives the motion's. Blending
// several motions depends on their order, because each call works on the result of the one before.
void CResourceMotionEngine::BlendMotion(MotionHandle motion, float time, const S_MOTION_SKELETON& skeleton,
                                        S_BONE_POSE* pose, float weight)
{
    qel2::CModelInstance* instance = nullptr;
    const uint32_t bones = SampleFullPose(motion, time, skeleton, instance);
    const qel2::S_POSE* sampled = bones ? instance->GetPose() : nullptr;
    for (uint32_t k = 0; k < bones; ++k) {
        const S_BONE_POSE b = ToBone(sampled[k]);
        pose[k].vTranslation = Lerp(pose[k].vTranslation, b.vTranslation, weight);
        pose[k].vScale = Lerp(pose[k].vScale, b.vScale, weight);
        S_VECTOR4 rotation;
        // Rotations are interpolated on the sphere, as a plain Lerp would not keep the quaternion
        // at unit length.
        QuaternionSlerp(&rotation, pose[k].vRotation, b.vRotation, weight);
        pose[k].vRotation = rotation;
    }
}

void CResourceMotionEngine::WritePose(const S_MOTION_SKELETON& skeleton, const S_BONE_POSE* pose)
{
    qel2::CModelInstance* instance = InstanceOf(skeleton);
    if (!instance || !pose)
        return;
    const uint32_t bones = SharedBones(skeleton, *instance);
    // A skeleton record smaller than the instance leaves the rest of the pose as it was.
    qel2::S_POSE* records = instance->GetPose();
    for (uint32_t k = 0; k < bones; ++k)
        FromBone(pose[k], records[k]);
    // The matrices are built once, after all the records are written, because a node's matrix can
    // depend on its parents.
    if (bones)
        instance->BuildNodeMatricesFromPose(records);
}
