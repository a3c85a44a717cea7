/*
 * Carries the moving frame of a cloth object from one step to the next and keeps the list of
 * collision shapes bound to it. PrepareFrame and FollowAnchor compare the anchor's new matrix with
 * the stored one and then replace the stored matrix, inverse and velocities, so each call uses up
 * one step of motion. PrepareCollisionMotion expresses the shapes in that stored frame and
 * therefore has to run after them. Resets travel through m_nFlags: BindModel requests one, Reset
 * rebuilds the bindings, and the rebased flag mutes the accelerations of the next PrepareFrame.
 */
#include "Client/3D_Engine/Cloth/ClothBaseObject.h"

#include <cstring>

#include "Client/3D_Engine/Cloth/ClothMath.h"
#include "Client/3D_Engine/Cloth/ClothWorkBuffer.h"
#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Scene/ModelAttachment.h"
#include "Client/3D_Engine/Scene/ModelData.h"

namespace qel2 {

namespace {

S_VECTOR4 Row(const S_MATRIX44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; }

// Rotates a world vector into the anchor's axes as a direction, so the anchor's position does not
// enter into velocities and accelerations.
S_VECTOR4 Local(const S_MATRIX44& inverse, const S_VECTOR4& v)
{
    S_VECTOR4 out;
    return *Vec3TransformNormal(&out, inverse, v);
}

S_VECTOR4 Zero3(const S_VECTOR4& v) { return {0.0f, 0.0f, 0.0f, v.w}; }

}  // namespace

void AdvanceClothFrame(S_CLOTH_FRAME* f, float h)
{
    Vec4SubScaled(&f->air, f->acceleration, h);
    Vec4AddScaledInPlace(&f->angularVelocity, f->angularAcceleration, h);
}

// The two models are reference counted here, but source, set and the binding storage are plain
// pointers that have to outlive the object.
CClothBaseObject::CClothBaseObject(S_CLOTH_WORK_USER* set, uint32_t allocationSize, int32_t anchorNode,
                                   CModelData* own, IModelAttachment* source, CModelData* parent,
                                   S_COLLISION_BINDING* bindings, uint32_t capacity)
    : m_nAllocationSize(allocationSize), m_nAnchorNode(anchorNode), m_pSource(source), m_pOwnModel(own),
      m_pParentModel(parent), m_pBindings(bindings), m_nBindingCapacity(capacity), m_pSet(set),
      m_pOwnBindings(bindings)
{
    MatrixIdentity(&m_mAnchor);
    MatrixIdentity(&m_mAnchorInverse);
    const S_VECTOR4& up = *GetUpVector();
    m_vGravity = {kClothGravity * up.x, kClothGravity * up.y, kClothGravity * up.z, 0.0f};
    if (m_pOwnModel)
        m_pOwnModel->AddRef();
    if (m_pParentModel)
        m_pParentModel->AddRef();
}

CClothBaseObject::~CClothBaseObject()
{
    // Frees a grown array through the set's allocator, so the set must still exist when the object
    // is destroyed.
    ClearBindings();
    ReleaseRef(m_pOwnModel);
    ReleaseRef(m_pParentModel);
}

S_MATRIX44 CClothBaseObject::AnchorWorldMatrix()
{
    // A node the source cannot answer leaves the anchor where it was.
    S_MATRIX44 w = m_mAnchor;
    if (m_pSource)
        m_pSource->GetNodeMatrix(m_nAnchorNode, &w);
    return w;
}

// On false the output frame is left unwritten, yet the anchor, its inverse and both velocities
// have already moved on to the new pose.
bool CClothBaseObject::PrepareFrame(S_CLOTH_FRAME* f, float dt, float invDt)
{
    const S_MATRIX44 w = AnchorWorldMatrix();
    const S_VECTOR4 d = Vec4Scale(Vec4Sub(Row(w, 3), Row(m_mAnchor, 3)), m_fTranslationScale);
    const float invDt2 = invDt * invDt;
    // Solves d = v*dt + a*dt*dt for a, so the velocity stored below becomes d / dt. With dt 0.1, d
    // 1 and v 5, a is (1 - 0.5) * 100 = 50 and the new velocity is 5 + 50 * 0.1 = 10.
    S_VECTOR4 a = Vec4Scale(Vec4Sub(d, Vec4Scale(m_vVelocity, dt)), invDt2);
    S_MATRIX44 r;
    // The stored inverse still belongs to the previous pose here, which makes r the rotation made
    // since the last step. It must be used before m_mAnchorInverse is replaced below.
    MatrixProduct(&r, m_mAnchorInverse, w);
    S_VECTOR4 theta;
    MatrixToRotationVector(&theta, r);
    S_VECTOR4 alpha = Vec4Scale(Vec4Sub(theta, Vec4Scale(m_vAngularVelocity, dt)), invDt2);

    // The frame reports the velocities at the start of the step, so they are saved before the
    // members take their end-of-step values.
    const S_VECTOR4 v0 = m_vVelocity, w0 = m_vAngularVelocity;
    m_mAnchor = w;
    MatrixInverseAffineOrIdentity(&m_mAnchorInverse, w);
    m_vVelocity = Vec4Add(v0, Vec4Scale(a, dt));
    m_vAngularVelocity = Vec4Add(w0, Vec4Scale(alpha, dt));

    // After ResetFrame the stored velocities are zero, so the first step would show a false jump
    // in acceleration. It is dropped once, and the limit test is skipped with it, while the stored
    // velocities already hold the real motion.
    if (m_nFlags & kFlagRebased) {
        m_nFlags &= ~kFlagRebased;
        a = Zero3(a);
        alpha = Zero3(alpha);
    } else if (m_nFlags & kFlagAccelerationLimit) {
        if (Vec3Dot(a, a) > m_fLinearLimitSq || Vec3Dot(alpha, alpha) > m_fAngularLimitSq)
            return false;
    }
    const S_MATRIX44& inv = m_mAnchorInverse;
    f->velocity = Local(inv, v0);
    f->acceleration = Local(inv, a);
    f->angularVelocity = Local(inv, w0);
    f->angularAcceleration = Local(inv, alpha);
    // A particle in an accelerating frame feels the frame's acceleration reversed, so it is folded
    // into gravity once here and not per particle.
    f->gravity = Local(inv, Vec4Sub(m_vGravity, a));
    f->air = Local(inv, Vec4Sub(m_vWind, v0));
    return true;
}

// Tracks the anchor without producing a frame or testing limits. Velocities come straight from the
// difference of the two poses; with dt of zero or less they and the rebased flag stay as they
// were, while the anchor still moves.
void CClothBaseObject::FollowAnchor(float dt)
{
    const S_MATRIX44 previous = m_mAnchor;
    const S_MATRIX44 previousInverse = m_mAnchorInverse;
    m_mAnchor = AnchorWorldMatrix();
    if (dt > 0.0f) {
        const float k = 1.0f / dt;
        m_vVelocity = Vec4Scale(Vec4Sub(Row(m_mAnchor, 3), Row(previous, 3)), m_fTranslationScale * k);
        S_MATRIX44 r;
        MatrixProduct(&r, previousInverse, m_mAnchor);
        S_VECTOR4 theta;
        MatrixToRotationVector(&theta, r);
        m_vAngularVelocity = Vec4Scale(theta, k);
        m_nFlags &= ~kFlagRebased;
    }
    MatrixInverseAffineOrIdentity(&m_mAnchorInverse, m_mAnchor);
}

// Snaps to the anchor's present pose with no motion, so a teleport does not turn into velocity.
void CClothBaseObject::ResetFrame()
{
    m_vVelocity = {};
    m_vAngularVelocity = {};
    m_mAnchor = AnchorWorldMatrix();
    MatrixInverseAffineOrIdentity(&m_mAnchorInverse, m_mAnchor);
    m_nFlags |= kFlagRebased;
}

void CClothBaseObject::Reset()
{
    ResetFrame();
    if (m_nFlags & kFlagResetRequested) {
        RebuildBindings();
        m_nFlags &= ~kFlagResetRequested;
    }
}

void CClothBaseObject::SetActive(bool on)
{
    if (!on) {
        m_nFlags |= kFlagPaused;
        return;
    }
    // Bindings hold the shape poses of the last simulated step, which are stale after a pause. If
    // a reset is already requested, the rebuild is left to Reset so that it is not done twice.
    if (m_nFlags & kFlagPaused) {
        if (!(m_nFlags & kFlagResetRequested))
            RebuildBindings();
        m_nFlags &= ~kFlagPaused;
    }
}

void CClothBaseObject::BindModel(CModelData* parent)
{
    if (parent == m_pParentModel)
        return;
    // The new model is referenced before the old one is released, so an object reachable through
    // both is not destroyed in between.
    if (parent)
        parent->AddRef();
    CModelData* old = m_pParentModel;
    m_pParentModel = parent;
    if (old)
        old->Release();
    m_nFlags |= kFlagResetRequested;
    RefreshGroupMask();
}

// Stores the index array by pointer, not by copy. RefreshGroupMask reads it again later, so it has
// to stay valid as long as it is bound.
void CClothBaseObject::BindCollisionGroups(uint32_t count, const int32_t* indices)
{
    m_nCollisionGroupCount = count;
    m_pCollisionGroups = indices;
    if (!m_pOwnModel)
        return;
    // Sums every group found, including those the loop below skips, so the total is an upper bound
    // and one growth is enough for the new shapes.
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const S_MODEL_SHAPE_GROUP* group = m_pOwnModel->GetShapeGroup(uint32_t(indices[i]));
        if (group)
            total += group->nCount;
    }
    if (total > m_nBindingCapacity && (total > 0xFFFFFFu || !GrowBindings(uint32_t(total))))
        return;
    if (!m_pSource)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const S_MODEL_SHAPE_GROUP* group = m_pOwnModel->GetShapeGroup(uint32_t(indices[i]));
        if (!group || group->nWord0 != 1)
            continue;
        const S_COLLISION_SHAPE_DEF* shapes = m_pOwnModel->At<const S_COLLISION_SHAPE_DEF>(group->nShapes);
        for (uint32_t s = 0; shapes && s < group->nCount; ++s)
            AddBinding(&shapes[s], m_pSource);
    }
}

// Returns false both for a pair that is already bound and when the array cannot grow. The saved
// pose of a new binding is identity until it is rebuilt or its first enabled motion is prepared.
bool CClothBaseObject::AddBinding(const S_COLLISION_SHAPE_DEF* shape, IModelAttachment* source)
{
    for (uint32_t i = 0; i < m_nBindings; ++i)
        if (m_pBindings[i].shape == shape && m_pBindings[i].source == source)
            return false;
    if (m_nBindings >= m_nBindingCapacity) {
        // Doubles with a floor of 16: a capacity of 5 asks for 16, a capacity of 20 asks for 40.
        const uint32_t twice = m_nBindingCapacity * 2;
        if (!GrowBindings(twice > 16 ? twice : 16))
            return false;
    }
    S_COLLISION_BINDING& b = m_pBindings[m_nBindings++];
    b.shape = shape;
    b.source = source;
    b.enabled = 1;
    MatrixIdentity(&b.saved);
    return true;
}

// Leaves the old array and capacity untouched on failure. The size is checked in 64 bits because
// the allocator takes a 32-bit byte count.
bool CClothBaseObject::GrowBindings(uint32_t capacity)
{
    const uint32_t twice = m_nBindingCapacity * 2;
    const uint32_t c = capacity > twice ? capacity : twice;
    if (!m_pSet || !m_pSet->allocator || uint64_t(c) * sizeof(S_COLLISION_BINDING) > 0x7FFFFFFFu)
        return false;
    auto* block = static_cast<S_COLLISION_BINDING*>(
        m_pSet->allocator->Alloc(uint32_t(c * sizeof(S_COLLISION_BINDING))));
    if (!block)
        return false;
    if (m_nBindings)
        std::memcpy(block, m_pBindings, m_nBindings * sizeof(S_COLLISION_BINDING));
    // The first array lies inside the object's own allocation and must not be handed to the
    // allocator; only a block from an earlier growth is freed.
    if (m_pBindings != m_pOwnBindings)
        m_pSet->allocator->Free(m_pBindings);
    m_pBindings = block;
    m_nBindingCapacity = c;
    return true;
}

void CClothBaseObject::ClearBindings()
{
    if (m_pBindings && m_pBindings != m_pOwnBindings && m_pSet && m_pSet->allocator)
        m_pSet->allocator->Free(m_pBindings);
    // Capacity becomes zero too, so an AddBinding after this goes through GrowBindings and does
    // not write to the initial storage.
    m_pBindings = m_pOwnBindings;
    m_nBindings = 0;
    m_nBindingCapacity = 0;
}

void CClothBaseObject::RebuildBindings()
{
    if (!m_nBindings || !m_pSource)
        return;
    S_MATRIX44 rest;
    MatrixIdentity(&rest);
    m_pSource->GetNodeRestMatrix(m_nAnchorNode, &rest);
    S_MATRIX44 base;
    MatrixInverseAffineOrIdentity(&base, rest);
    for (uint32_t i = 0; i < m_nBindings; ++i)
        InitCollisionBindingMatrix(&m_pBindings[i], base);
}

bool CClothBaseObject::HasActiveBinding() const
{
    if (!m_nBindings || !m_bCollision)
        return false;
    for (uint32_t i = 0; i < m_nBindings; ++i)
        if (m_pBindings[i].enabled)
            return true;
    return false;
}

// Run once per step: InitCollisionMotion moves each enabled binding's saved pose to this step's
// target. Both substeps and stepTime must be nonzero. Four substeps in 0.02 seconds give 1/4 and
// 200 as the two rates.
void CClothBaseObject::PrepareCollisionMotion(uint32_t count, S_COLLISION_MOTION* motions, float stepTime,
                                              uint32_t substeps)
{
    const float m = float(substeps);
    for (uint32_t i = 0; i < count && i < m_nBindings; ++i) {
        S_COLLISION_BINDING& b = m_pBindings[i];
        S_MATRIX44 shape = b.shape->offset;
        if (b.source)
            b.source->TransformByNode(b.shape->node, &shape, b.shape->offset);
        InitCollisionMotion(&b, substeps, 1.0f / m, m / stepTime, m_mAnchorInverse, shape, &motions[i],
                            b.shape->kind);
    }
}

// A negative node has bit 31 set and refers to the parent model with that bit removed: 0x80000005
// means node 5 of the parent.
void CClothBaseObject::MarkNode(int32_t node)
{
    CModelData* model = m_pOwnModel;
    if (node < 0) {
        model = m_pParentModel;
        node &= 0x7FFFFFFF;
    }
    if (!model)
        return;
    // Position runs on through both group lists, so the second list continues where the first
    // ended. The shift wraps at 32, which makes position 33 share bit 1.
    uint32_t position = 0;
    for (int list = 0; list < 2; ++list) {
        for (uint32_t g = 0, n = model->GetGroupCount(list); g < n; ++g, ++position) {
            const S_MODEL_GROUP* group = model->GetGroup(list, g);
            const S_MODEL_SKELETON* skeleton = group ? model->At<const S_MODEL_SKELETON>(group->nSkeleton) : nullptr;
            bool missing = true;
            if (skeleton) {
                const uint32_t length = uint32_t(uint16_t(skeleton->anWord[3])) + uint16_t(skeleton->anWord[4]);
                // A node is missing when it lies past the skeleton's table or its entry is -1. A
                // group without a skeleton counts as missing too.
                missing = uint32_t(node) >= length || skeleton->GetIndexTable()[node] == -1;
            }
            if (missing)
                m_nGroupMask |= 1u << (position & 31);
        }
    }
}

void CClothBaseObject::RefreshGroupMask()
{
    MarkNode(m_nAnchorNode);
    if (!m_pOwnModel)
        return;
    for (uint32_t i = 0; i < m_nCollisionGroupCount; ++i) {
        const S_MODEL_SHAPE_GROUP* group = m_pOwnModel->GetShapeGroup(uint32_t(m_pCollisionGroups[i]));
        if (!group || group->nWord0 != 1)
            continue;
        const S_COLLISION_SHAPE_DEF* shapes = m_pOwnModel->At<const S_COLLISION_SHAPE_DEF>(group->nShapes);
        for (uint32_t s = 0; shapes && s < group->nCount; ++s)
            MarkNode(shapes[s].node);
    }
}

}  // namespace qel2
