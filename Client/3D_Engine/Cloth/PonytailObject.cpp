/*
 * Simulates a chain of elastic segments in the anchor's space and hangs its free or attached end
 * from a node. Row 3 of a segment's matrix is its root and row 0 its axis; the tip of segment i is
 * stored as the root of segment i+1. Create checks the model data and builds the object in one
 * block, and Step then chooses between following the anchor, resetting and simulating. A substep
 * turns forces into tip velocities, corrects them for length and collisions, and moves the tips.
 * Torques read the stored inverses, so a changed matrix needs Rebuild first.
 */
#include "Client/3D_Engine/Cloth/PonytailObject.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Client/3D_Engine/Cloth/ClothCollision.h"
#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothWorkBuffer.h"
#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Scene/ModelAttachment.h"
#include "Client/3D_Engine/Scene/ModelData.h"

namespace qel2 {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kStiffnessScale = 98.0f;
constexpr float kSwingScale = 4900.0f;

uint64_t Round16(uint64_t b) { return (b + 15u) & ~uint64_t(15); }
// Cost of one push on the work stack: 20 bytes round up to 32, and the gap makes it 48.
uint64_t PushBytes(uint64_t b) { return Round16(b) + kClothWorkGapBytes; }

S_VECTOR4 Row(const S_MATRIX44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; }
void SetRow(S_MATRIX44* m, int r, const S_VECTOR4& v, float w)
{
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
    m->m[r][3] = w;
}
S_VECTOR4 Point(const S_VECTOR4& v) { return {v.x, v.y, v.z, 1.0f}; }
S_VECTOR4 Direction(const S_VECTOR4& v) { return {v.x, v.y, v.z, 0.0f}; }
// A zero vector comes back as zero with w cleared, so a degenerate axis never turns into NaN.
S_VECTOR4 Normalised(const S_VECTOR4& v)
{
    const float l = Vec3Length(v);
    return l > 0.0f ? S_VECTOR4{v.x / l, v.y / l, v.z / l, 0.0f} : Direction(v);
}
S_VECTOR4 TransformPoint(const S_MATRIX44& m, const S_VECTOR4& p)
{
    S_VECTOR4 out;
    return *Vec4Transform(&out, m, Point(p));
}

// The rest skeleton a chain is read against: the first list-0 group's.
const S_MODEL_SKELETON* RestSkeleton(const CModelData* model, const S_MODEL_NODE** nodes)
{
    const S_MODEL_GROUP* group = model->GetGroupCount(0) ? model->GetGroup(0, 0) : nullptr;
    const S_MODEL_SKELETON* skeleton = group ? model->At<const S_MODEL_SKELETON>(group->nSkeleton) : nullptr;
    *nodes = skeleton ? model->At<const S_MODEL_NODE>(skeleton->nNodes) : nullptr;
    return *nodes ? skeleton : nullptr;
}

// Node record of a table index of the rest skeleton, or -1.
int32_t RecordOf(const S_MODEL_SKELETON* skeleton, int32_t node)
{
    const uint32_t length = uint16_t(skeleton->anWord[3]);
    // The table length is read as an unsigned 16-bit word, so a table of more than 32767 entries
    // does not look negative. The entry found is checked against the record count as well, because
    // callers index the node records with it directly.
    if (node < 0 || uint32_t(node) >= length)
        return -1;
    const int32_t k = skeleton->GetIndexTable()[node];
    return k >= 0 && k < skeleton->anWord[2] ? k : -1;
}

// Bit 31 names a node of the parent model, which is not known here.
bool NodeUsable(const S_MODEL_SKELETON* skeleton, int32_t node)
{
    return (node < 0 && node != -1) || RecordOf(skeleton, node) >= 0;
}

}  // namespace

// Everything that can be refused from the model data is checked before the allocation, so those
// paths have nothing to undo. After the placement new, a failure has to go through Destroy. The
// set must already have its allocator.
CPonytailObject* CPonytailObject::Create(S_CLOTH_WORK_USER* set, const S_MODEL_PONYTAIL* record, CModelData* own,
                                         IModelAttachment* source, CModelData* parent, uint32_t extraBindingCapacity)
{
    if (!set || !set->allocator || !record || !own)
        return nullptr;
    const S_PONYTAIL_DATA* d = reinterpret_cast<const S_PONYTAIL_DATA*>(record->anData);
    const S_PONYTAIL_NODE_DATA* nodes = own->At<const S_PONYTAIL_NODE_DATA>(record->nNodes);
    const int32_t* groups = own->At<const int32_t>(record->nIndices);
    // The model reader sized the node entries and group indices from these counts inside the
    // record's block; a chain needs at least one segment.
    const uint32_t n = d->nodeCount;
    // The 16-bit cap on the segment count also keeps the 32-bit push sizes computed per step, such
    // as (n + 1) vectors, from overflowing.
    if (n == 0 || n > 0xFFFF || !nodes || (d->collisionGroupCount && !groups))
        return nullptr;
    // The test is written as a negated range so that a NaN rate fails too. Simulate divides by
    // this rate to get its substep length, so zero must not pass.
    const float rate = d->stepRate * float(d->stepMultiplier);
    if (!(rate > 0.0f && rate <= kMaxClothStepRate))
        return nullptr;
    const S_MODEL_NODE* records = nullptr;
    const S_MODEL_SKELETON* skeleton = RestSkeleton(own, &records);
    if (!skeleton || !NodeUsable(skeleton, d->rootNode) || (d->endNode != -1 && !NodeUsable(skeleton, d->endNode)))
        return nullptr;
    // Each segment needs a real node record, since its rest matrix is read from there. Its rest
    // length must be positive and finite: the swing spring constant divides by it, and the stretch
    // test multiplies it.
    for (uint32_t i = 0; i < n; ++i)
        if (RecordOf(skeleton, nodes[i].node) < 0 || !(nodes[i].restLength > 0.0f) || !std::isfinite(nodes[i].restLength))
            return nullptr;
    // Summed in 64 bits so that large group counts cannot wrap before the capacity check below.
    uint64_t shapes = 0;
    for (uint32_t i = 0; i < d->collisionGroupCount; ++i) {
        const S_MODEL_SHAPE_GROUP* group = groups[i] >= 0 ? own->GetShapeGroup(uint32_t(groups[i])) : nullptr;
        if (!group)
            return nullptr;
        const S_COLLISION_SHAPE_DEF* defs = own->At<const S_COLLISION_SHAPE_DEF>(group->nShapes);
        if (group->nCount && !defs)
            return nullptr;
        shapes += group->nCount;
    }
    const uint64_t capacity = shapes + extraBindingCapacity;
    if (capacity > 0xFFFF)
        return nullptr;

    // Counts the set bits among the low four. The same bits are tested again when the springs are
    // filled in, so the array size and the number of springs written must stay in step.
    uint32_t swings = 0;
    if (d->swingStiffness > 0.0f)
        for (int b = 0; b < 4; ++b)
            swings += (d->swingLimits >> b) & 1u;
    // Rest shapes are kept per joint, so n segments need n - 1 matrices and a single segment needs
    // none.
    const bool restRelative = d->keepRestShape && n > 1;
    const uint64_t head = Round16(sizeof(CPonytailObject));
    const uint64_t segments = Round16(uint64_t(n) * sizeof(S_PONYTAIL_SEGMENT));
    const uint64_t relative = restRelative ? uint64_t(n - 1) * sizeof(S_MATRIX44) : 0;
    const uint64_t end = d->endNode != -1 ? sizeof(S_MATRIX44) : 0;
    const uint64_t springs = Round16(uint64_t(swings) * sizeof(S_PONYTAIL_SWING_SPRING));
    const uint64_t bindings = Round16(capacity * sizeof(S_COLLISION_BINDING));
    const uint64_t size = head + segments + relative + end + springs + bindings;
    if (size > 0x7FFFFFFF)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(set->allocator->Alloc(uint32_t(size)));
    if (!block)
        return nullptr;
    // Swing springs, bindings and segments start zeroed. The arrays follow the object in the order
    // of the sizes above, and each size is a multiple of 16, so every array keeps the block's
    // 16-byte alignment.
    std::memset(block, 0, size_t(size));
    uint8_t* at = block + head;
    S_PONYTAIL_SEGMENT* segs = reinterpret_cast<S_PONYTAIL_SEGMENT*>(at);
    at += segments;
    S_MATRIX44* rel = restRelative ? reinterpret_cast<S_MATRIX44*>(at) : nullptr;
    at += relative;
    S_MATRIX44* endOffset = end ? reinterpret_cast<S_MATRIX44*>(at) : nullptr;
    at += end;
    S_PONYTAIL_SWING_SPRING* swingArray = reinterpret_cast<S_PONYTAIL_SWING_SPRING*>(at);
    at += springs;
    S_COLLISION_BINDING* bound = reinterpret_cast<S_COLLISION_BINDING*>(at);

    // The object sits at the very start of the block, which is why Destroy can free the whole
    // allocation through its own address.
    CPonytailObject* object = new (block) CPonytailObject(set, uint32_t(size), d, nodes, groups, own, source, parent,
                                                          bound, uint32_t(capacity));
    object->m_pSegments = segs;
    object->m_pRestRelative = rel;
    object->m_pEndOffset = endOffset;
    object->m_pSwings = swingArray;
    object->BindCollisionGroups(d->collisionGroupCount, groups);
    object->InitSegments();

    const S_PONYTAIL_SEGMENT& first = segs[0];
    // Stores inverse(next) * current at rest. BendTorques multiplies the next segment's matrix by
    // it, which at rest gives exactly the current segment's matrix, so the modelled bend causes no
    // torque.
    for (uint32_t k = 0; rel && k + 1 < n; ++k) {
        S_MATRIX44 inverse;
        MatrixInverseAffineOrIdentity(&inverse, segs[k + 1].matrix);
        MatrixProduct(&rel[k], inverse, segs[k].matrix);
    }
    if (swings) {
        // Up to four anchors lie one rest length beside the root, along plus and minus y and z.
        // The resting tip is sqrt(2) times that length from each, so the springs are idle at rest.
        // With length 10 the threshold is 14.14; a tip swung 30 degrees towards an anchor is 10
        // away from it and is pushed back over a gap of 4.14.
        const float l = first.restLength;
        const float k = d->swingStiffness * kSwingScale / (l * first.invArea);
        const float c = std::sqrt(k / (4.0f * first.invArea));
        const S_VECTOR4 p = Row(first.matrix, 3), y = Row(first.matrix, 1), z = Row(first.matrix, 2);
        const S_VECTOR4 anchors[4] = {Vec4Add(p, Vec4Scale(y, l)), Vec4Sub(p, Vec4Scale(y, l)),
                                      Vec4Sub(p, Vec4Scale(z, l)), Vec4Add(p, Vec4Scale(z, l))};
        for (int b = 0; b < 4; ++b)
            if ((d->swingLimits >> b) & 1u)
                object->m_pSwings[object->m_nSwings++] = {Point(anchors[b]), 0, k, c, 1.4142135f * l};
    }
    // Rest orientation of the first segment, against which BendTorques measures the bend at the
    // root.
    MatrixInverseAffineOrIdentity(&object->m_mRootRestInverse, first.matrix);
    if (endOffset) {
        const S_PONYTAIL_SEGMENT& last = segs[n - 1];
        *endOffset = last.matrix;
        // Re-expresses the last segment's rest matrix in the end node's space, using the pose the
        // source has at this moment: chain space to world by the root node, then world to end
        // node. When both nodes are the same the two steps would cancel, so they are skipped.
        if (d->endNode != d->rootNode) {
            S_MATRIX44 root, endMatrix, endInverse;
            MatrixIdentity(&root);
            MatrixIdentity(&endMatrix);
            if (source) {
                source->GetNodeMatrix(d->rootNode, &root);
                source->GetNodeMatrix(d->endNode, &endMatrix);
            }
            MatrixInverseAffineOrIdentity(&endInverse, endMatrix);
            MatrixProduct(endOffset, *endOffset, root);
            MatrixProduct(endOffset, *endOffset, endInverse);
        }
        // Moves the origin of the offset from the last segment's root to its tip. This has to
        // follow the products above, because the axis must already be in the end node's space.
        const S_VECTOR4 axis = Row(*endOffset, 0);
        for (int c = 0; c < 3; ++c)
            endOffset->m[3][c] += last.restLength * (&axis.x)[c];
    }

    // Per frame: forces and torques, two sets of chain rows with their directions, the contact
    // records with the tips before and after, and the collision motion records. This is what the
    // step's pushes really take, alignment gaps included: a flat 48 bytes a segment and 32 of
    // work space is less than that, and a step would run past the buffer.
    const uint64_t chain = uint64_t(n) + 1;
    // The factors are n + 1 entries each. For 4 segments the force block is 5 vectors, 80 bytes
    // and a 16-byte gap, so 96; the torque block is 20 bytes, rounded to 32, so 48 with its gap.
    const uint64_t need = PushBytes(chain * sizeof(S_VECTOR4)) + PushBytes(chain * sizeof(float)) +
                          PushBytes(uint64_t(object->m_nBindingCapacity) * sizeof(S_COLLISION_MOTION)) +
                          PushBytes(chain * sizeof(S_PARTICLE_CONTACT)) + 2 * PushBytes(chain * sizeof(S_VECTOR4)) +
                          PushBytes(chain * sizeof(S_TRIDIAG_ROW)) + PushBytes(chain * sizeof(S_VECTOR4));
    object->m_nWorkBytes = uint32_t(need);
    // The reservation counts the object only when it succeeds. m_bReserved is therefore set after
    // it, so that Destroy on this path does not give back a count that was never taken.
    if (need > 0x7FFFFFFF || !ReserveClothWork(set, uint32_t(need))) {
        object->Destroy();
        return nullptr;
    }
    object->m_bReserved = true;
    object->RefreshGroupMask();
    return object;
}

CPonytailObject::CPonytailObject(S_CLOTH_WORK_USER* set, uint32_t allocationSize, const S_PONYTAIL_DATA* data,
                                 const S_PONYTAIL_NODE_DATA* nodes, const int32_t* groups, CModelData* own,
                                 IModelAttachment* source, CModelData* parent, S_COLLISION_BINDING* bindings,
                                 uint32_t capacity)
    : CClothBaseObject(set, allocationSize, data->rootNode, own, source, parent, bindings, capacity), m_pData(data),
      m_pNodes(nodes), m_pGroups(groups)
{
    m_fRate = data->stepRate * float(data->stepMultiplier);
    m_fWarmUpTime = data->warmUpTime;
    m_fWarmUpStep = data->warmUpStep;
    m_fDrag = data->drag * kClothDragScale;
    m_fFriction = data->friction;
    m_fStretchLimit = data->stretchLimit;
    const S_VECTOR4& up = *GetUpVector();
    const float g = kClothGravity * data->gravityScale;
    m_vGravity = {g * up.x, g * up.y, g * up.z, 0.0f};
    MatrixIdentity(&m_mRootRestInverse);
}

// The set pointer is copied out first because the members are gone once the destructor has run.
// The single Free also releases the segment, spring and binding arrays, as they live in the same
// block.
void CPonytailObject::Destroy()
{
    S_CLOTH_WORK_USER* set = m_pSet;
    if (m_bReserved)
        ReleaseClothObjectCount(set);
    this->~CPonytailObject();
    set->allocator->Free(this);
}

// Adds the end node and every segment's node to what the base class marks for the root.
void CPonytailObject::RefreshGroupMask()
{
    CClothBaseObject::RefreshGroupMask();
    if (m_pData->endNode != -1)
        MarkNode(m_pData->endNode);
    for (uint32_t i = 0; i < m_pData->nodeCount; ++i)
        MarkNode(m_pNodes[i].node);
}

// Builds the node's matrix relative to its parent from the rest pose. A node without a record
// gives identity and false; Create has already refused such nodes, so callers ignore the result.
bool CPonytailObject::RestSegmentMatrix(uint32_t i, S_MATRIX44* out) const
{
    const S_MODEL_NODE* records = nullptr;
    const S_MODEL_SKELETON* skeleton = RestSkeleton(m_pOwnModel, &records);
    const int32_t k = skeleton ? RecordOf(skeleton, m_pNodes[i].node) : -1;
    if (k < 0) {
        MatrixIdentity(out);
        return false;
    }
    const S_MODEL_NODE& r = records[k];
    const S_VECTOR4 q = {r.afRotation[0], r.afRotation[1], r.afRotation[2], r.afRotation[3]};
    const S_VECTOR4 t = {r.afTranslation[0], r.afTranslation[1], r.afTranslation[2], 1.0f};
    // Bit 0 of the first skeleton word says whether the node scales count; without it they are
    // left out.
    if (skeleton->anWord[0] & 1) {
        const S_VECTOR4 s = {r.afScale[0], r.afScale[1], r.afScale[2], 1.0f};
        MatrixFromScaleRotationTranslation(out, s, q, t);
    } else {
        MatrixFromRotationTranslation(out, q, t);
    }
    return true;
}

// Derives the constant physical values of each segment. The loop must run from the root outwards,
// because segment i reads the finished radii, inertia and damping of segment i - 1, and the
// stiffness of segment 0.
void CPonytailObject::InitSegments()
{
    const uint32_t n = m_pData->nodeCount;
    float sumY = 0.0f, sumZ = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        sumY += m_pNodes[i].radiusY;
        sumZ += m_pNodes[i].radiusZ;
    }
    // The averages are raised to at least 1, and no radius may fall below half its average. Radii
    // 2, 6 and 1 average 3, so the minimum is 1.5 and the last becomes 1.5. Radii of 0.2 and 0.4
    // count as average 1 and both become 0.5. This keeps the area above zero, which the inverses
    // below divide by.
    float averageY = sumY / float(n), averageZ = sumZ / float(n);
    if (!(averageY >= 1.0f))
        averageY = 1.0f;
    if (!(averageZ >= 1.0f))
        averageZ = 1.0f;
    const float minY = averageY * 0.5f, minZ = averageZ * 0.5f;
    RebuildSegmentsAtRest();
    for (uint32_t i = 0; i < n; ++i) {
        S_PONYTAIL_SEGMENT& s = m_pSegments[i];
        s.node = m_pNodes[i].node;
        s.restLength = m_pNodes[i].restLength;
        s.length = s.restLength;
        s.radiusY = m_pNodes[i].radiusY > minY ? m_pNodes[i].radiusY : minY;
        s.radiusZ = m_pNodes[i].radiusZ > minZ ? m_pNodes[i].radiusZ : minZ;
        const float area = kPi * s.radiusY * s.radiusZ;
        const float sq = s.radiusY * s.radiusY + s.radiusZ * s.radiusZ;
        // The cross-section area of the ellipse serves as the segment's mass, so invArea is an
        // inverse mass; the length does not enter. The twist inertia is area * (ry² + rz²) / 4.
        // For both radii 1 the area is 3.14 and the inverses are 0.318 and 0.637.
        s.invArea = 1.0f / area;
        s.invTwistInertia = 4.0f / (area * sq);
        float mA, mJ;
        if (i == 0) {
            mA = 1.0f / s.invArea;
            mJ = 1.0f / s.invTwistInertia;
        } else {
            const S_PONYTAIL_SEGMENT& p = m_pSegments[i - 1];
            // A joint takes the harmonic mean of its two neighbours, so the thinner one dominates:
            // areas 1 and 3 give 2 / (1 + 1/3) = 1.5. The first segment has no neighbour and uses
            // its own values.
            mA = 2.0f / (s.invArea + p.invArea);
            mJ = 2.0f / (s.invTwistInertia + p.invTwistInertia);
        }
        s.stiffness = {mJ * m_pData->twistStiffness * kStiffnessScale, mA * m_pData->bendStiffnessY * kStiffnessScale,
                       mA * m_pData->bendStiffnessZ * kStiffnessScale, 1.0f};
        // Every segment's damping is computed from the stiffness of segment 0. For segment 0
        // itself that is the value assigned just above, so the two statements cannot change
        // places.
        const S_VECTOR4& k0 = m_pSegments[0].stiffness;
        s.damping = {std::sqrt(4.0f * mJ * k0.x), std::sqrt(4.0f * mA * k0.y), std::sqrt(4.0f * mA * k0.z), 1.0f};
        // Damping divided by mass is a decay rate. The joint keeps the larger of its two sides and
        // doubles it; SegmentTorque uses the result to bound the damping for long substeps.
        float rates[3] = {s.damping.x * s.invTwistInertia, s.damping.y * s.invArea, s.damping.z * s.invArea};
        if (i > 0) {
            const S_PONYTAIL_SEGMENT& p = m_pSegments[i - 1];
            const float previous[3] = {p.damping.x * p.invTwistInertia, p.damping.y * p.invArea,
                                       p.damping.z * p.invArea};
            for (int c = 0; c < 3; ++c)
                if (previous[c] > rates[c])
                    rates[c] = previous[c];
        }
        for (int c = 0; c < 3; ++c)
            s.dampingRate[c] = 2.0f * rates[c];
        // The radii term cancels against the one in the inertia, which leaves 4 * m_fDrag / area:
        // thin segments lose their twist faster.
        s.twistDrag = s.invTwistInertia * m_fDrag * sq;
    }
}

// Chains the local rest matrices from the root outwards, so each segment needs its predecessor's
// finished matrix. Segment 0 has only its local matrix, which puts the whole chain in the space of
// that node's parent. Motion is cleared and lengths return to rest.
void CPonytailObject::RebuildSegmentsAtRest()
{
    for (uint32_t i = 0; i < m_pData->nodeCount; ++i) {
        S_PONYTAIL_SEGMENT& s = m_pSegments[i];
        S_MATRIX44 local;
        RestSegmentMatrix(i, &local);
        if (i == 0)
            s.matrix = local;
        else
            MatrixProduct(&s.matrix, local, m_pSegments[i - 1].matrix);
        MatrixInverseAffineOrIdentity(&s.inverse, s.matrix);
        s.tipVelocity = {};
        s.twistRate = 0.0f;
        s.length = m_pNodes[i].restLength;
    }
}

// A running step does exactly one of three things: a requested reset, a simulation, or plain
// following when the mode is 0. A paused object or a step without time still follows its anchor
// and end, and a pending reset request is not looked at until the object runs again.
void CPonytailObject::Step(float dt)
{
    const bool attachedElsewhere = m_pEndOffset && m_pData->endNode != m_pData->rootNode;
    if (dt > 0.0f && !(m_nFlags & kFlagPaused)) {
        if (m_nFlags & kFlagResetRequested) {
            Reset();
        } else if (m_nSimulationMode != 0) {
            Simulate(dt);
        } else {
            FollowAnchor(dt);
            TrackEnd(dt);
        }
        return;
    }
    FollowAnchor(dt);
    if (attachedElsewhere)
        UpdateEnd(dt > 0.0f ? dt : 0.0f);
}

namespace {

// Points the segment from its root to x and takes over the distance as its length. The
// cross-section axes turn by the shortest arc, so aiming adds no twist. A target closer than 1e-6
// keeps the old axes, since it gives no direction. The inverse is left stale; callers run Rebuild
// once the matrix is final.
void AimSegment(S_PONYTAIL_SEGMENT& s, const S_VECTOR4& x)
{
    const S_VECTOR4 root = Row(s.matrix, 3);
    const S_VECTOR4 d = Direction(Vec4Sub(x, root));
    const float lengthSq = Vec3LengthSq(d);
    if (lengthSq > 1e-12f) {
        const float l = std::sqrt(lengthSq);
        const S_VECTOR4 axis = Vec4Scale(d, 1.0f / l);
        S_VECTOR4 q, y, z;
        QuatShortestArc(&q, Normalised(Row(s.matrix, 0)), axis);
        QuatRotateVector(&y, q, Direction(Row(s.matrix, 1)));
        QuatRotateVector(&z, q, Direction(Row(s.matrix, 2)));
        SetRow(&s.matrix, 0, axis, 0.0f);
        SetRow(&s.matrix, 1, y, 0.0f);
        SetRow(&s.matrix, 2, z, 0.0f);
        s.length = l > 1e-6f ? l : 1e-6f;
    } else {
        s.length = 1e-6f;
    }
    s.matrix.m[3][3] = 1.0f;
}

void TwistSegment(S_PONYTAIL_SEGMENT& s, float angle)
{
    if (angle != 0.0f) {
        float sine = 0.0f, cosine = 1.0f;
        SinCos(angle, &sine, &cosine);
        MatrixTwistRows(&s.matrix, s.matrix, sine, cosine);
    }
}

// Must follow the last change to a segment's matrix, because the torque code uses the inverse to
// enter the segment's space.
void Rebuild(S_PONYTAIL_SEGMENT& s) { MatrixInverseAffineOrIdentity(&s.inverse, s.matrix); }

// Uses the current length, not the rest length, and relies on row 0 being a unit vector.
S_VECTOR4 Tip(const S_PONYTAIL_SEGMENT& s)
{
    return Point(Vec4Add(Row(s.matrix, 3), Vec4Scale(Direction(Row(s.matrix, 0)), s.length)));
}

// Moves the joint only. Axis and length stay, so the tip moves along until the segment is aimed
// again.
void SetRoot(S_PONYTAIL_SEGMENT& s, const S_VECTOR4& p) { SetRow(&s.matrix, 3, p, 1.0f); }

}  // namespace

// Position of the attached end in chain space: the offset is carried to the world by the end node
// and back by the anchor's inverse. Without a source the anchor stands in for the end node, the
// two cancel, and the offset itself is the answer.
bool CPonytailObject::EndPoint(S_VECTOR4* out)
{
    if (!m_pEndOffset)
        return false;
    S_MATRIX44 endMatrix = m_mAnchor;
    if (m_pSource)
        m_pSource->GetNodeMatrix(m_pData->endNode, &endMatrix);
    const S_VECTOR4 world = TransformPoint(endMatrix, Row(*m_pEndOffset, 3));
    *out = Point(TransformPoint(m_mAnchorInverse, world));
    return true;
}

// Like EndPoint but for the whole frame, which gives EndTorque the orientation the end node asks
// of the last segment. It answers false and leaves out unwritten when the chain has a free end.
bool CPonytailObject::AttachmentFrame(S_MATRIX44* out)
{
    if (!m_pEndOffset)
        return false;
    S_MATRIX44 endMatrix = m_mAnchor;
    if (m_pSource)
        m_pSource->GetNodeMatrix(m_pData->endNode, &endMatrix);
    MatrixProduct(out, *m_pEndOffset, endMatrix);
    MatrixProduct(out, *out, m_mAnchorInverse);
    return true;
}

// Puts the last tip on the moving attachment point and derives its velocity from the distance
// covered in h. Without a positive h only the position is updated and the velocity stays as it
// was.
void CPonytailObject::UpdateEnd(float h)
{
    S_VECTOR4 x;
    if (!EndPoint(&x))
        return;
    S_PONYTAIL_SEGMENT& last = m_pSegments[m_pData->nodeCount - 1];
    if (!(h > 0.0f)) {
        AimSegment(last, x);
        Rebuild(last);
        return;
    }
    // Both old values must be taken before AimSegment and the assignment below replace the length,
    // axis and velocity they come from.
    const S_VECTOR4 before = last.tipVelocity;
    const S_VECTOR4 oldTip = Tip(last);
    AimSegment(last, x);
    last.tipVelocity = Direction(Vec4Scale(Vec4Sub(x, oldTip), 1.0f / h));
    Rebuild(last);
    // A tip at rest that moves 2 units in 0.1 s gets velocity 20 and acceleration 200, compared as
    // 40000 with the squared limit. Passing it only raises the request; Step acts on it in a later
    // call.
    const S_VECTOR4 a = Vec4Scale(Vec4Sub(last.tipVelocity, before), 1.0f / h);
    if ((m_nFlags & kFlagAccelerationLimit) && Vec3LengthSq(a) > m_fLinearLimitSq)
        m_nFlags |= kFlagResetRequested;
}

// An end held by the root node does not move in chain space, so it needs no tracking.
void CPonytailObject::TrackEnd(float h)
{
    if (m_pEndOffset && m_pData->endNode != m_pData->rootNode)
        UpdateEnd(h);
}

// Returns the chain to its rest shape, pushes it out of the collision shapes, fits it to an
// attached end and then runs the optional warm-up. The fitting steps use h = 1, so that velocities
// are plain displacements.
void CPonytailObject::Reset()
{
    const uint32_t n = m_pData->nodeCount;
    const bool attached = m_pEndOffset != nullptr;
    ++m_nResets;
    // Stays set through the warm-up, because Simulate calls Reset when its frame is refused and
    // would otherwise recurse.
    m_bResetting = true;
    CClothBaseObject::Reset();
    RebuildSegmentsAtRest();
    const bool collide = m_bCollision && m_nBindings;
    // Without collision the scope pushes an empty block. A push that fails leaves motions null,
    // and the reset goes on without pushing the chain out.
    CClothWorkScope motionScope(m_pSet->holder, collide ? m_nBindings * uint32_t(sizeof(S_COLLISION_MOTION)) : 0);
    S_COLLISION_MOTION* motions = collide && motionScope ? motionScope.Get<S_COLLISION_MOTION>() : nullptr;
    if (motions) {
        PrepareCollisionMotion(m_nBindings, motions, 1.0f, 1);
        PushOut(motions, m_nBindings);
    }
    S_VECTOR4 x;
    if (attached && EndPoint(&x)) {
        S_PONYTAIL_SEGMENT& last = m_pSegments[n - 1];
        AimSegment(last, x);
        Rebuild(last);
        // Expresses the length errors left by moving the last tip as velocities;
        // IntegratePositions below applies them as one displacement.
        ProjectLengths(1.0f, true);
        if (motions) {
            // Prepared a second time because PushOut has already advanced the shapes through their
            // single substep.
            PrepareCollisionMotion(m_nBindings, motions, 1.0f, 1);
            Collide(1.0f, true, &x, motions, m_nBindings);
        }
        IntegratePositions(1.0f, true, &x);
        // These velocities were only displacements and must not survive as motion. The last tip is
        // left out because it is attached and kept the zero it got from the rest pose.
        for (uint32_t i = 0; i + 1 < n; ++i)
            m_pSegments[i].tipVelocity = {};
    }
    // A warm-up needs a positive step; the count is capped so that tiny steps cannot stall it.
    if (m_fWarmUpTime > 0.0f && m_fWarmUpStep > 0.0f) {
        float s = 0.0f;
        uint32_t steps = 0;
        // Runs at least once and may overshoot: a time of 1 with a step of 0.4 simulates three
        // steps, 1.2 in all.
        do {
            Simulate(m_fWarmUpStep);
            s += m_fWarmUpStep;
        } while (m_fWarmUpTime > s && ++steps < kMaxClothWarmUpSteps);
    }
    m_bResetting = false;
}

// Advances the chain by whole substeps of fixed length and carries the rest to the next frame. dt
// must be positive, since its inverse is taken at once. If the frame is refused, the chain is
// reset and this frame's time is not simulated.
void CPonytailObject::Simulate(float dt)
{
    const uint32_t n = m_pData->nodeCount;
    const bool attached = m_pEndOffset != nullptr;
    S_CLOTH_FRAME frame;
    if (!PrepareFrame(&frame, dt, 1.0f / dt)) {
        // Inside a reset the frame was just re-based, so a refusal cannot recur; never nest.
        if (!m_bResetting)
            Reset();
        return;
    }
    // Rounds to the nearest substep count, so the carry can be negative. At rate 60 and dt 0.04,
    // 2.4 gives 2 substeps and carries 0.0067; the next frame has 2.8, runs 3 and carries -0.0033.
    const float t = dt + m_fCarry;
    const float count = std::floor(m_fRate * t + 0.5f);
    const uint32_t m = count > 0.0f ? uint32_t(count) : 0;
    const float h = 1.0f / m_fRate;
    m_fCarry = t - float(m) * h;
    // The frame was too short for a substep; its time is already in the carry.
    if (!m)
        return;
    // The end covers the whole frame's motion at once, so its velocity is taken over the time
    // really simulated, not dt. This has to come before chainEnd and the attachment frame are read
    // below.
    if (attached && m_pData->endNode != m_pData->rootNode)
        UpdateEnd(float(m) * h);

    S_CLOTH_WORK_BUFFER* holder = m_pSet->holder;
    const bool active = HasActiveBinding();
    const uint32_t shapes = active ? m_nBindings : 0;
    CClothWorkScope motionScope(holder, shapes * uint32_t(sizeof(S_COLLISION_MOTION)));
    CClothWorkScope forceScope(holder, (n + 1) * uint32_t(sizeof(S_VECTOR4)));
    CClothWorkScope torqueScope(holder, (n + 1) * uint32_t(sizeof(float)));
    // The motion block matters only when shapes take part. Leaving here keeps the segments where
    // they are for this frame.
    if ((shapes && !motionScope) || !forceScope || !torqueScope)
        return;
    S_COLLISION_MOTION* motions = shapes ? motionScope.Get<S_COLLISION_MOTION>() : nullptr;
    if (shapes)
        PrepareCollisionMotion(shapes, motions, float(m) * h, m);
    S_VECTOR4* forces = forceScope.Get<S_VECTOR4>();
    float* torques = torqueScope.Get<float>();

    S_PONYTAIL_SEGMENT& last = m_pSegments[n - 1];
    // Follows the last tip through all substeps, as no further segment exists whose root could
    // store it. A free end moves it; an attached end keeps it fixed.
    S_VECTOR4 chainEnd = Tip(last);
    S_MATRIX44 u;
    if (attached)
        AttachmentFrame(&u);
    for (uint32_t step = 0; step < m; ++step) {
        ++m_nSubsteps;
        bool stretched = false;
        // If any segment is longer than its limit, the whole chain stops for this substep:
        // velocities are cleared, forces are skipped and only the length correction acts. With
        // limit 1.5 and rest length 10, that happens above 15.
        for (uint32_t i = 0; i < n; ++i)
            if (m_pSegments[i].length > m_fStretchLimit * m_pSegments[i].restLength)
                stretched = true;
        if (stretched) {
            ++m_nStretchStops;
            for (uint32_t i = 0; i < n; ++i)
                m_pSegments[i].tipVelocity = {};
            ProjectLengths(h, attached);
        } else {
            // Must come first, because it overwrites both arrays while the springs and torques
            // below add to them.
            Forces(frame, forces, torques);
            for (uint32_t j = 0; j < m_nSwings; ++j) {
                const S_PONYTAIL_SWING_SPRING& spring = m_pSwings[j];
                const S_PONYTAIL_SEGMENT& s = m_pSegments[spring.segment];
                // Measured with the rest length, so that a stretched segment does not shift the
                // swing limit.
                const S_VECTOR4 tip = Vec4Add(Row(s.matrix, 3), Vec4Scale(Direction(Row(s.matrix, 0)), s.restLength));
                const S_VECTOR4 d = Direction(Vec4Sub(tip, spring.anchor));
                const float distance = Vec3Length(d);
                // A tip on the anchor has no direction to push along: dividing by its zero
                // distance would give NaN forces.
                if (distance < spring.minDistance && distance > 1e-6f) {
                    const S_VECTOR4 nrm = Vec4Scale(d, 1.0f / distance);
                    // The normal points from the anchor to the tip, so a tip moving towards the
                    // anchor has a negative dot product and the damping adds to the push.
                    const float f = (spring.minDistance - distance) * spring.k -
                                    Vec3Dot(s.tipVelocity, nrm) * spring.c;
                    Vec4AddScaledInPlace(&forces[spring.segment], nrm, f);
                }
            }
            BendTorques(h, forces, torques);
            if (attached)
                EndTorque(h, u, forces, torques);
            IntegrateVelocities(h, attached, forces, torques);
        }
        // Collisions need the length-corrected velocities to predict the tips, and they correct
        // joints and velocities before the positions are integrated.
        if (shapes)
            Collide(h, attached, &chainEnd, motions, shapes);
        IntegratePositions(h, attached, &chainEnd);
        // The axes have just turned, so velocity that was across a segment may now stretch it;
        // this removes that part before the next substep.
        ProjectVelocities(attached);
        AdvanceClothFrame(&frame, h);
    }
    // Repeated small rotations let the axes drift from right angles. The long axis is kept, y is
    // rebuilt as z cross x, and z as x cross y, all with unit length, and the inverses follow.
    for (uint32_t i = 0; i < n; ++i) {
        S_PONYTAIL_SEGMENT& s = m_pSegments[i];
        const S_VECTOR4 x = Normalised(Row(s.matrix, 0));
        const S_VECTOR4 y = Normalised(Vec3Cross(Row(s.matrix, 2), x));
        const S_VECTOR4 z = Normalised(Vec3Cross(x, y));
        SetRow(&s.matrix, 0, x, 0.0f);
        SetRow(&s.matrix, 1, y, 0.0f);
        SetRow(&s.matrix, 2, z, 0.0f);
        s.matrix.m[3][3] = 1.0f;
        Rebuild(s);
    }
}

// Sets, rather than adds, the outer force on each tip: mass times the apparent acceleration in the
// moving frame, minus air drag.
void CPonytailObject::Forces(const S_CLOTH_FRAME& frame, S_VECTOR4* forces, float* torques)
{
    for (uint32_t i = 0; i < m_pData->nodeCount; ++i) {
        const S_PONYTAIL_SEGMENT& s = m_pSegments[i];
        const S_VECTOR4 x = Tip(s);
        S_VECTOR4 a, v;
        ClothApparentAcceleration(frame, &a, x, s.tipVelocity, &v);
        const S_VECTOR4 w = Vec4Sub(v, frame.air);
        const S_VECTOR4 r1 = Direction(Row(s.matrix, 1)), r2 = Direction(Row(s.matrix, 2));
        // Only flow across the segment drags; flow along its axis costs nothing. Flow along y
        // meets the width in z and the other way round, hence the crossed radii.
        const S_VECTOR4 drag =
            Vec4Add(Vec4Scale(r1, s.radiusZ * Vec3Dot(w, r1)), Vec4Scale(r2, s.radiusY * Vec3Dot(w, r2)));
        forces[i] = Direction(Vec4Sub(Vec4Scale(a, 1.0f / s.invArea), Vec4Scale(drag, m_fDrag)));
        torques[i] = 0.0f;
    }
}

// Computes the elastic and damping torque for the rotation r, which is near identity when there is
// nothing to correct. The bending part is returned in chain space through torque, and the twist
// about the axis as the result, because tips take forces and twist is integrated on its own. Needs
// an up-to-date inverse.
float CPonytailObject::SegmentTorque(const S_PONYTAIL_SEGMENT& s, const S_MATRIX44& r, const S_VECTOR4& v, float g,
                                     float h, S_VECTOR4* torque) const
{
    S_VECTOR4 rv, w;
    MatrixToRotationVector(&rv, r);
    // The axis crossed with the relative tip velocity gives the bending motion, turned into the
    // segment's own space; g is the relative twist rate about its x axis.
    Vec3TransformNormal(&w, s.inverse, Vec3Cross(Direction(Row(s.matrix, 0)), v));
    w.x += g;
    const float* rate = s.dampingRate;
    // The divisor keeps the damping from overshooting in long substeps: with h = 1/60 and a rate
    // of 60 it is 2, which halves the term.
    w.x = w.x / (1.0f + h * rate[0]) * s.damping.x;
    w.y = w.y / (1.0f + h * rate[1]) * s.damping.y;
    w.z = w.z / (1.0f + h * rate[2]) * s.damping.z;
    const S_VECTOR4 t = {rv.x * s.stiffness.x + w.x, rv.y * s.stiffness.y + w.y, rv.z * s.stiffness.z + w.z, 0.0f};
    Vec3TransformNormal(torque, s.matrix, {0.0f, t.y, t.z, 0.0f});
    torque->w = 0.0f;
    return t.x;
}

// Adds the joint torques between each segment and the one before it, with the first measured
// against its rest orientation. Bending torques act as forces on the tips, so this must run
// between Forces and IntegrateVelocities.
void CPonytailObject::BendTorques(float h, S_VECTOR4* forces, float* torques)
{
    const uint32_t n = m_pData->nodeCount;
    S_PONYTAIL_SEGMENT* s = m_pSegments;
    S_MATRIX44 r;
    S_VECTOR4 t;
    MatrixProduct(&r, s[0].matrix, m_mRootRestInverse);
    float q = SegmentTorque(s[0], r, s[0].tipVelocity, s[0].twistRate, h, &t);
    torques[0] -= 2.0f * q;
    Vec4SubScaled(&forces[0], Vec3Cross(t, Direction(Row(s[0].matrix, 0))), 2.0f);
    for (uint32_t i = 0; i + 1 < n; ++i) {
        // Without stored rest shapes, the two segments' axes are compared directly and a joint
        // relaxes towards straight.
        S_MATRIX44 f = s[i + 1].matrix;
        if (m_pRestRelative)
            MatrixProduct(&f, s[i + 1].matrix, m_pRestRelative[i]);
        MatrixProduct(&r, f, s[i].inverse);
        q = SegmentTorque(s[i + 1], r, Vec4Sub(s[i + 1].tipVelocity, s[i].tipVelocity),
                          s[i + 1].twistRate - s[i].twistRate, h, &t);
        // Twist is exchanged between the two segments in equal and opposite amounts, so the joint
        // adds no net twist.
        torques[i + 1] -= q;
        torques[i] += q;
        // The force taken from the tip of segment i+1 is given to its root, which is the tip of
        // segment i.
        const S_VECTOR4 ta = Vec3Cross(t, Direction(Row(s[i + 1].matrix, 0)));
        forces[i + 1] = Vec4Sub(forces[i + 1], ta);
        forces[i] = Vec4Add(forces[i], ta);
        const S_VECTOR4 tb = Vec3Cross(t, Direction(Row(s[i].matrix, 0)));
        forces[i] = Vec4Sub(forces[i], tb);
        if (i > 0)
            forces[i - 1] = Vec4Add(forces[i - 1], tb);
    }
}

// Couples the last segment to the frame u of its attachment. Here the segment is the reference and
// u the rotated side, so its tip velocity and twist rate go in with reversed sign. The tip itself
// is held, which is why no force is put on it.
void CPonytailObject::EndTorque(float h, const S_MATRIX44& u, S_VECTOR4* forces, float* torques)
{
    const uint32_t e = m_pData->nodeCount - 1;
    S_PONYTAIL_SEGMENT& s = m_pSegments[e];
    S_MATRIX44 r;
    S_VECTOR4 t;
    MatrixProduct(&r, u, s.inverse);
    const float q = SegmentTorque(s, r, Vec4Scale(s.tipVelocity, -1.0f), -s.twistRate, h, &t);
    torques[e] += 2.0f * q;
    if (e > 0)
        Vec4AddScaledInPlace(&forces[e - 1], Vec3Cross(t, Direction(Row(s.matrix, 0))), 2.0f);
}

// Turns the gathered forces and torques into velocities and then corrects these for the segment
// lengths.
void CPonytailObject::IntegrateVelocities(float h, bool attached, const S_VECTOR4* forces, const float* torques)
{
    const uint32_t n = m_pData->nodeCount;
    for (uint32_t i = 0; i < n; ++i) {
        S_PONYTAIL_SEGMENT& s = m_pSegments[i];
        // Dividing by the drag factor, rather than subtracting drag, slows the twist without ever
        // reversing it, however long the substep.
        s.twistRate = (s.twistRate + h * torques[i] * s.invTwistInertia) / (1.0f + h * s.twistDrag);
        // UpdateEnd dictates the velocity of an attached tip, so forces must not change it; its
        // twist is still free.
        if (attached && i + 1 == n)
            continue;
        Vec4AddScaledInPlace(&s.tipVelocity, forces[i], h * s.invArea);
    }
    ProjectLengths(h, attached);
}

// Finds one impulse per segment along its direction so that the length rates given in rhs vanish
// together. Neighbours share a tip, so the system is tridiagonal. Example: two aligned segments of
// inverse mass 1 with rhs 1 and 0 give impulses 2 and 1; both tips then slow by 1, which shortens
// the first and leaves the second unchanged. Callers handle a single segment themselves.
void CPonytailObject::ApplyChainRows(S_TRIDIAG_ROW* rows, const S_VECTOR4* dirs, bool attached)
{
    const uint32_t n = m_pData->nodeCount;
    S_PONYTAIL_SEGMENT* s = m_pSegments;
    for (uint32_t k = 0; k < n; ++k) {
        // The row adds the inverse masses of both ends of the segment. A held end counts as
        // infinitely heavy and contributes 0, as the root of segment 0 does.
        rows[k].diag = (k > 0 ? s[k - 1].invArea : 0.0f) + (attached && k + 1 == n ? 0.0f : s[k].invArea);
        if (k == 0)
            rows[k].diag = s[0].invArea;
        rows[k].super = k + 1 < n ? -Vec3Dot(dirs[k], dirs[k + 1]) * s[k].invArea : 0.0f;
        rows[k].sub = k > 0 ? rows[k - 1].super : 0.0f;
    }
    SolveTridiagonal(rows, n);
    // A straight chain whose end is held at its full length gives a singular system (no middle
    // tip can change a length along the line): such a step keeps its velocities.
    for (uint32_t k = 0; k < n; ++k)
        if (!std::isfinite(rows[k].rhs))
            return;
    // A tip is pulled outwards by the next segment's impulse and inwards by its own. The last tip
    // has no next segment and is handled after the loop, unless it is held.
    for (uint32_t k = 0; k + 1 < n; ++k) {
        const S_VECTOR4 change = Vec4Sub(Vec4Scale(dirs[k + 1], rows[k + 1].rhs), Vec4Scale(dirs[k], rows[k].rhs));
        Vec4AddScaledInPlace(&s[k].tipVelocity, Direction(change), s[k].invArea);
    }
    if (!attached)
        Vec4SubScaled(&s[n - 1].tipVelocity, Direction(Vec4Scale(dirs[n - 1], rows[n - 1].rhs)), s[n - 1].invArea);
}

// Changes velocities so that after h every segment would be back at its rest length. False means
// the work stack was full and nothing was changed; callers go on with uncorrected velocities.
bool CPonytailObject::ProjectLengths(float h, bool attached)
{
    const uint32_t n = m_pData->nodeCount;
    S_PONYTAIL_SEGMENT* s = m_pSegments;
    const float invH = h > 0.0f ? 1.0f / h : 0.0f;
    if (n == 1) {
        // With both ends held, a single segment has nothing left that could move.
        if (attached)
            return true;
        const S_VECTOR4 axis = Direction(Row(s[0].matrix, 0));
        const S_VECTOR4 d = Direction(Vec4Add(Vec4Scale(axis, s[0].length), Vec4Scale(s[0].tipVelocity, h)));
        const float lengthSq = Vec3LengthSq(d);
        if (lengthSq > 1e-6f) {
            const float l = std::sqrt(lengthSq);
            Vec4AddScaledInPlace(&s[0].tipVelocity, Vec4Scale(d, 1.0f / l), (s[0].restLength - l) * invH);
        } else {
            Vec4AddScaledInPlace(&s[0].tipVelocity, axis, s[0].length * invH);
        }
        return true;
    }
    CClothWorkScope rowScope(m_pSet->holder, n * uint32_t(sizeof(S_TRIDIAG_ROW)));
    CClothWorkScope dirScope(m_pSet->holder, n * uint32_t(sizeof(S_VECTOR4)));
    if (!rowScope || !dirScope)
        return false;
    S_TRIDIAG_ROW* rows = rowScope.Get<S_TRIDIAG_ROW>();
    S_VECTOR4* dirs = dirScope.Get<S_VECTOR4>();
    for (uint32_t k = 0; k < n; ++k) {
        const S_VECTOR4 axis = Direction(Row(s[k].matrix, 0));
        S_VECTOR4 v = s[k].tipVelocity;
        if (k > 0)
            v = Vec4Sub(v, s[k - 1].tipVelocity);
        // Where the segment would reach after h. With length and rest length 10, a relative speed
        // of 6 along the axis and h = 0.5, it becomes 13, and the excess of 3 over h gives a rate
        // of 6 to remove.
        const S_VECTOR4 d = Direction(Vec4Add(Vec4Scale(axis, s[k].length), Vec4Scale(v, h)));
        const float lengthSq = Vec3LengthSq(d);
        float e;
        // Too short a vector has no usable direction, so the present axis takes its place.
        if (lengthSq < 1e-6f) {
            dirs[k] = axis;
            e = s[k].length;
        } else {
            e = std::sqrt(lengthSq);
            dirs[k] = Vec4Scale(d, 1.0f / e);
        }
        rows[k].rhs = (e - s[k].restLength) * invH;
    }
    ApplyChainRows(rows, dirs, attached);
    return true;
}

// Removes the relative velocity along each segment. Unlike ProjectLengths it ignores any length
// error, so it corrects speed only.
bool CPonytailObject::ProjectVelocities(bool attached)
{
    const uint32_t n = m_pData->nodeCount;
    S_PONYTAIL_SEGMENT* s = m_pSegments;
    if (n == 1) {
        if (!attached)
            Vec4RemoveInwardComponent(&s[0].tipVelocity, Direction(Row(s[0].matrix, 0)), s[0].tipVelocity);
        return true;
    }
    CClothWorkScope rowScope(m_pSet->holder, n * uint32_t(sizeof(S_TRIDIAG_ROW)));
    CClothWorkScope dirScope(m_pSet->holder, n * uint32_t(sizeof(S_VECTOR4)));
    if (!rowScope || !dirScope)
        return false;
    S_TRIDIAG_ROW* rows = rowScope.Get<S_TRIDIAG_ROW>();
    S_VECTOR4* dirs = dirScope.Get<S_VECTOR4>();
    for (uint32_t k = 0; k < n; ++k) {
        dirs[k] = Direction(Row(s[k].matrix, 0));
        S_VECTOR4 v = s[k].tipVelocity;
        if (k > 0)
            v = Vec4Sub(v, s[k - 1].tipVelocity);
        rows[k].rhs = Vec3Dot(dirs[k], v);
    }
    // An attached end counts as standing still during the substeps, since UpdateEnd has already
    // moved it for the whole frame. This replaces the value from the loop; n is at least 2 here.
    if (attached)
        rows[n - 1].rhs = -Vec3Dot(dirs[n - 1], s[n - 2].tipVelocity);
    ApplyChainRows(rows, dirs, attached);
    return true;
}

// Moves the tips from the root outwards. Each pass sets the next segment's root before that
// segment is aimed, so the joints stay closed; the root of segment 0 is never moved here.
void CPonytailObject::IntegratePositions(float h, bool attached, S_VECTOR4* chainEnd)
{
    const uint32_t n = m_pData->nodeCount;
    S_PONYTAIL_SEGMENT* s = m_pSegments;
    for (uint32_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        if (last && attached) {
            AimSegment(s[i], *chainEnd);
        } else {
            // The tip is read from the next root, not computed from length and axis, because
            // Collide writes its corrections there.
            S_VECTOR4 tip = last ? *chainEnd : Row(s[i + 1].matrix, 3);
            tip = Point(Vec4Add(tip, Vec4Scale(Direction(s[i].tipVelocity), h)));
            if (last)
                *chainEnd = tip;
            else
                SetRoot(s[i + 1], tip);
            AimSegment(s[i], tip);
        }
        TwistSegment(s[i], s[i].twistRate * h);
        Rebuild(s[i]);
    }
}

// Tests the path each free tip would take in h and writes corrected joints and velocities back.
// Axes, lengths and inverses are stale afterwards, so IntegratePositions has to follow. If the
// stack is full, the tips pass without collision.
void CPonytailObject::Collide(float h, bool attached, S_VECTOR4* chainEnd, S_COLLISION_MOTION* motions, uint32_t count)
{
    const uint32_t n = m_pData->nodeCount;
    // An attached tip belongs to its node and is not pushed; a single attached segment leaves no
    // tip at all.
    const uint32_t tips = attached ? n - 1 : n;
    if (!tips)
        return;
    S_CLOTH_WORK_BUFFER* holder = m_pSet->holder;
    CClothWorkScope contactScope(holder, tips * uint32_t(sizeof(S_PARTICLE_CONTACT)));
    CClothWorkScope oldScope(holder, tips * uint32_t(sizeof(S_VECTOR4)));
    CClothWorkScope newScope(holder, tips * uint32_t(sizeof(S_VECTOR4)));
    if (!contactScope || !oldScope || !newScope)
        return;
    S_PARTICLE_CONTACT* contacts = contactScope.Get<S_PARTICLE_CONTACT>();
    S_VECTOR4* before = oldScope.Get<S_VECTOR4>();
    S_VECTOR4* after = newScope.Get<S_VECTOR4>();
    for (uint32_t i = 0; i < tips; ++i) {
        before[i] = i + 1 < n ? Row(m_pSegments[i + 1].matrix, 3) : *chainEnd;
        after[i] = Point(Vec4Add(before[i], Vec4Scale(Direction(m_pSegments[i].tipVelocity), h)));
    }
    CollideClothParticles(0, tips, before, after, count, motions, m_fFriction, contacts);
    for (uint32_t i = 0; i < tips; ++i) {
        // A zero w marks a tip that touched nothing and keeps its position and velocity.
        if (contacts[i].position.w == 0.0f)
            continue;
        if (i + 1 < n)
            SetRoot(m_pSegments[i + 1], before[i]);
        else
            *chainEnd = Point(before[i]);
        // The velocity becomes what the contact allows: a displacement of 0.5 in h = 0.1 gives 5.
        m_pSegments[i].tipVelocity = Direction(Vec4Scale(contacts[i].displacement, 1.0f / h));
    }
}

// Moves the resting chain out of the shapes without using velocities. The shapes are handled one
// after the other, each starting from the joints the previous one left, so their order affects the
// result.
void CPonytailObject::PushOut(S_COLLISION_MOTION* motions, uint32_t count)
{
    const uint32_t n = m_pData->nodeCount;
    S_PONYTAIL_SEGMENT* s = m_pSegments;
    S_PONYTAIL_SEGMENT& last = s[n - 1];
    S_VECTOR4 chainEnd = Point(Vec4Add(Row(last.matrix, 3), Vec4Scale(Direction(Row(last.matrix, 0)), last.restLength)));
    const bool free = m_pEndOffset == nullptr;
    for (uint32_t j = 0; j < count; ++j) {
        // A negative value marks a motion record that takes no part.
        if (motions[j].invSubstepTime < 0.0f)
            continue;
        AdvanceCollisionShape(&motions[j]);
        for (uint32_t i = 0; i < n; ++i) {
            const bool end = i + 1 == n;
            // An attached end stays where it is; Reset puts it on its attachment point afterwards.
            if (end && !free)
                break;
            S_VECTOR4 tip = end ? chainEnd : Row(s[i + 1].matrix, 3);
            const S_VECTOR4 direction = Direction(Row(end ? last.matrix : s[i + 1].matrix, 1));
            switch (motions[j].kind) {
            case COLLISION_SPHERE:
                PushOutOfSphere(&tip, direction, motions[j]);
                break;
            case COLLISION_CYLINDER:
                PushOutOfCylinder(&tip, direction, motions[j]);
                break;
            case COLLISION_PLANE:
                PushOutOfPlane(&tip, direction, motions[j]);
                break;
            default:
                break;
            }
            tip = Point(tip);
            if (end) {
                chainEnd = tip;
            } else {
                // The joint is shared, so moving it changes both segments: this one is aimed at
                // once, the next when its own tip is handled.
                SetRoot(s[i + 1], tip);
                AimSegment(s[i], tip);
                Rebuild(s[i]);
            }
        }
        // The root of the last segment may have moved even when its tip was not pushed, so it is
        // aimed again after every shape.
        AimSegment(last, chainEnd);
        Rebuild(last);
    }
}

}  // namespace qel2
