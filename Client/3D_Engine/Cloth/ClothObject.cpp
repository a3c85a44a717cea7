/*
 * Builds a cloth sheet from a model's record and moves it frame by frame. Create checks the
 * record, lays out the object and its arrays in one allocation and reserves the shared work
 * buffer. Step skins the pinned particles into the anchor's space, then SimulateFrame splits the
 * time into substeps and Solve runs each: forces, predicted positions, chain projection,
 * collision, and velocities taken from the movement. Reset puts the sheet back at rest and lets it
 * settle. Temporary arrays live in nested scopes on the work buffer, whose largest total Create
 * computes, so a new push must be counted there too.
 */
#include "Client/3D_Engine/Cloth/ClothObject.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Client/3D_Engine/Cloth/ClothMath.h"
#include "Client/3D_Engine/Cloth/ClothPacked.h"
#include "Client/3D_Engine/Cloth/ClothWorkBuffer.h"
#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Scene/ModelAttachment.h"
#include "Client/3D_Engine/Scene/ModelData.h"

namespace qel2 {

namespace {

// Rounds up to a multiple of 16: 20 becomes 32, while 0 and 16 stay as they are.
uint64_t Round16(uint64_t b) { return (b + 15u) & ~uint64_t(15); }
// Bytes a push of b bytes takes from the work buffer, gap included.
uint64_t PushBytes(uint64_t b) { return Round16(b) + kClothWorkGapBytes; }

// The longest first part of a node index table among the model's list-0 groups; 0 when the
// model has no groups (nothing to check node indices against).
uint32_t NodeTableLimit(const CModelData* model)
{
    uint32_t limit = 0;
    for (uint32_t g = 0, n = model->GetGroupCount(0); g < n; ++g) {
        const S_MODEL_GROUP* group = model->GetGroup(0, g);
        const S_MODEL_SKELETON* skeleton = group ? model->At<const S_MODEL_SKELETON>(group->nSkeleton) : nullptr;
        if (skeleton && uint32_t(uint16_t(skeleton->anWord[3])) > limit)
            limit = uint16_t(skeleton->anWord[3]);
    }
    return limit;
}

// A limit of 0 means there is no table to compare with, so only negative nodes are refused.
bool NodeFits(int32_t node, uint32_t limit) { return node >= 0 && (limit == 0 || uint32_t(node) < limit); }

// The record's references into the model: anchor node, palette slots and matrices, collision
// groups and the nodes of their shapes.
bool CheckAgainstModel(const S_CLOTH_RECORD& r, const CModelData* own, uint64_t* shapeCount)
{
    const S_CLOTH_DATA& d = *r.data;
    const uint32_t limit = NodeTableLimit(own);
    if (!NodeFits(d.anchorNode, limit))
        return false;
    uint32_t entries = 0;
    const uint32_t* palette = own->GetPalette(d.paletteIndex, &entries);
    // A missing palette is accepted, because PlacePinnedParticles then falls back to the rest
    // places and reads no slots.
    if (palette) {
        for (uint32_t k = 0; k < d.fixedCount; ++k) {
            const S_CLOTH_ANCHOR_FRAME& f = r.anchorFrames[k];
            if (f.weightCount > 4)
                return false;
            // Slot 0 is checked even for a weight count of 0, since such a particle is placed by
            // slot 0 alone.
            for (uint32_t i = 0, used = f.weightCount > 1 ? f.weightCount : 1; i < used; ++i)
                if (f.paletteSlots[i] >= entries)
                    return false;
        }
        // A palette entry is three words. The first is a matrix index whose top bit selects the
        // parent model; those entries are left to FindModelMatrix, which checks the bounds at use.
        for (uint32_t j = 0; j < entries; ++j)
            if (!(palette[3 * j] & 0x80000000u) && palette[3 * j] >= own->GetMatrixCount())
                return false;
    }
    *shapeCount = 0;
    // Each shape of each listed group will need a binding, so the shapes are counted here to size
    // the binding array. A group listed twice counts twice.
    for (uint32_t i = 0; i < d.collisionGroupCount; ++i) {
        const int32_t index = r.collisionGroups[i];
        const S_MODEL_SHAPE_GROUP* group = index >= 0 ? own->GetShapeGroup(uint32_t(index)) : nullptr;
        if (!group)
            return false;
        const S_COLLISION_SHAPE_DEF* shapes = own->At<const S_COLLISION_SHAPE_DEF>(group->nShapes);
        if (group->nCount && !shapes)
            return false;
        for (uint32_t s = 0; s < group->nCount; ++s)
            if (!NodeFits(shapes[s].node, limit))
                return false;
        *shapeCount += group->nCount;
    }
    return true;
}

S_VECTOR4 Position1(const S_VECTOR4& v) { return {v.x, v.y, v.z, 1.0f}; }

}  // namespace

// Works in a fixed order: validate, count, allocate, construct, fill, reserve. Until the block is
// allocated a failure just returns null; a failed reservation goes through Destroy, which also
// frees the block.
CClothObject* CClothObject::Create(S_CLOTH_WORK_USER* set, const S_MODEL_CLOTH* cloth, CModelData* own,
                                   IModelAttachment* source, CModelData* parent, uint32_t extraBindingCapacity)
{
    S_CLOTH_RECORD record;
    if (!set || !set->allocator || !ResolveClothRecord(own, cloth, &record) || !CheckClothRecord(record))
        return nullptr;
    const S_CLOTH_DATA& d = *record.data;
    // The test below is a negated range so that a NaN rate, which fails both comparisons, is
    // refused as well.
    const float rate = d.stepRate * float(d.stepMultiplier);
    // The step length is 1 / rate: a rate of 0 would divide by zero and a huge one would make an
    // unbounded number of substeps per frame, so such a record is refused.
    if (!(rate > 0.0f && rate <= kMaxClothStepRate))
        return nullptr;
    uint64_t shapes = 0;
    if (!CheckAgainstModel(record, own, &shapes))
        return nullptr;
    const uint64_t capacity = shapes + extraBindingCapacity;
    if (capacity > 0xFFFF)
        return nullptr;

    // This first run has no arrays to write to and serves only to learn the counts; the same
    // function fills the real arrays once the block exists.
    S_CLOTH_SPRINGS counts = {};
    BuildClothSprings(record, &counts);
    const uint64_t n = d.particleCount;
    // Sizes are summed in 64 bits so that large counts cannot wrap before the limit check. Each
    // part is a multiple of 16 bytes, which keeps every following array at a 16-byte offset from
    // the block's start. The order of the parts must match the pointers set after the allocation.
    const uint64_t head = Round16(sizeof(CClothObject));
    const uint64_t particles = 2 * n * sizeof(S_VECTOR4);
    const uint64_t bend = Round16(counts.bendCount * sizeof(S_CLOTH_BEND_SPRING));
    const uint64_t shear = Round16(counts.shearCount * sizeof(S_CLOTH_SHEAR_SPRING));
    const uint64_t attach = Round16(counts.attachCount * sizeof(S_CLOTH_ATTACH_SPRING));
    const uint64_t bindings = Round16(capacity * sizeof(S_COLLISION_BINDING));
    // The real number of sides is known only after BuildClothSides has run, so room is taken for
    // the maximum.
    const uint64_t sides = Round16(uint64_t(MaxClothSides(counts)) * sizeof(S_CLOTH_SIDE));
    const uint64_t bendSides = Round16(uint64_t(counts.bendCount) * 2 * sizeof(uint32_t));
    const uint64_t shearSides = Round16(uint64_t(counts.shearCount) * 4 * sizeof(uint32_t));
    const uint64_t size = head + particles + bend + shear + attach + bindings + sides + bendSides + shearSides;
    if (size > 0x7FFFFFFF)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(set->allocator->Alloc(uint32_t(size)));
    if (!block)
        return nullptr;
    // This must come before the constructor, which it would otherwise wipe out. It is also what
    // starts the velocities at zero.
    std::memset(block, 0, size_t(size));

    uint8_t* at = block + head;
    S_VECTOR4* positions = reinterpret_cast<S_VECTOR4*>(at);
    S_VECTOR4* velocities = positions + n;
    at += particles;
    S_CLOTH_SPRINGS springs = {};
    springs.bend = reinterpret_cast<S_CLOTH_BEND_SPRING*>(at);
    springs.shear = reinterpret_cast<S_CLOTH_SHEAR_SPRING*>(at + bend);
    springs.attach = reinterpret_cast<S_CLOTH_ATTACH_SPRING*>(at + bend + shear);
    S_COLLISION_BINDING* bound = reinterpret_cast<S_COLLISION_BINDING*>(at + bend + shear + attach);
    uint8_t* sideAt = at + bend + shear + attach + bindings;
    springs.sides = reinterpret_cast<S_CLOTH_SIDE*>(sideAt);
    springs.bendSides = reinterpret_cast<uint32_t*>(sideAt + sides);
    springs.shearSides = reinterpret_cast<uint32_t*>(sideAt + sides + bendSides);

    CClothObject* object = new (block)
        CClothObject(set, uint32_t(size), record, own, source, parent, bound, uint32_t(capacity));
    // Assigned after construction because the constructor sets both particle pointers to null and
    // empties the springs.
    object->m_pPositions = positions;
    object->m_pVelocities = velocities;
    object->m_Springs = springs;
    // The springs have to be in place before the sides, which are derived from them.
    BuildClothSprings(record, &object->m_Springs);
    BuildClothSides(&object->m_Springs);
    for (uint32_t k = 0; k < n; ++k)
        positions[k] = Position1(record.restPositions[k]);
    object->BindCollisionGroups(d.collisionGroupCount, record.collisionGroups);

    // What one step pushes at most: the normals, then either the collision records with the
    // contacts (which double as the forces) and the chains with their rows, or the palette.
    const uint64_t normals = PushBytes((n + 1) * sizeof(S_VECTOR4));
    // These terms mirror the scopes of SimulateFrame and Solve, which are all open at the same
    // time. The palette matrices of PlacePinnedParticles are released before those open, so the
    // larger of the two totals is enough on top of the normals.
    const uint64_t solve = PushBytes(uint64_t(object->m_nBindingCapacity) * sizeof(S_COLLISION_MOTION)) +
                           PushBytes(n * sizeof(S_PARTICLE_CONTACT)) + PushBytes(object->m_nChainBytes) +
                           PushBytes(uint64_t(object->m_Springs.sideCount) * sizeof(float)) +
                           PushBytes(object->m_nRowBytes);
    uint32_t entries = 0;
    own->GetPalette(d.paletteIndex, &entries);
    const uint64_t place = PushBytes(uint64_t(entries) * sizeof(S_MATRIX44));
    const uint64_t need = normals + (solve > place ? solve : place);
    object->m_nWorkBytes = uint32_t(need);
    // m_bReserved is set to true only further down, so this Destroy does not give back a
    // reservation that was not obtained.
    if (need > 0x7FFFFFFF || !ReserveClothWork(set, uint32_t(need))) {
        object->Destroy();
        return nullptr;
    }
    object->m_nResets = 0;
    object->m_bReserved = true;
    object->RefreshGroupMask();
    return object;
}

CClothObject::CClothObject(S_CLOTH_WORK_USER* set, uint32_t allocationSize, const S_CLOTH_RECORD& record,
                           CModelData* own, IModelAttachment* source, CModelData* parent,
                           S_COLLISION_BINDING* bindings, uint32_t capacity)
    : CClothBaseObject(set, allocationSize, record.data->anchorNode, own, source, parent, bindings, capacity),
      m_Record(record), m_Springs{}
{
    // The record's pointers are kept for later steps, so the model's cloth data must outlive the
    // object.
    const S_CLOTH_DATA& d = *record.data;
    m_fStepsPerSecond = d.stepRate * float(d.stepMultiplier);
    // Drag along the normal is applied on top of the general drag, so only the difference is
    // stored. With normalDrag 5, drag 1 and a scale of 30, the parts are 120 and 30, which add up
    // to 150 = 5 * 30 across the sheet.
    m_fNormalDrag = (d.normalDrag - d.drag) * kClothDragScale;
    m_fDrag = d.drag * kClothDragScale;
    m_fFriction = d.friction;
    m_nChainBytes = MeasureClothChains(record, &m_nRowBytes);
    // The longest chain must be taken from the row bytes before they are multiplied below for
    // batched solving, or it would come out too large.
    m_nLongestChain = m_nRowBytes / uint32_t(sizeof(S_TRIDIAG_ROW));
    m_bBatchChains = ClothChainGroupsDisjoint(record);
    if (m_bBatchChains)
        m_nRowBytes *= kClothChainRowsPerLink;
    m_pVelocities = m_pPositions = nullptr;
    m_fWarmUpTime = d.warmUpTime;
    m_fWarmUpStep = d.warmUpStep;
    // Kept as the allowed excess over the rest length: a limit of 1.25 becomes 0.25.
    m_fStretchLimit = d.stretchLimit - 1.0f;
    const S_VECTOR4& up = *GetUpVector();
    const float g = kClothGravity * d.gravityScale;
    m_vGravity = {g * up.x, g * up.y, g * up.z, 0.0f};
}

void CClothObject::Destroy()
{
    // The set is read first, because members may not be touched once the destructor has run. The
    // object sits at the start of its block, so freeing this returns the arrays with it.
    S_CLOTH_WORK_USER* set = m_pSet;
    if (m_bReserved)
        ReleaseClothObjectCount(set);
    this->~CClothObject();
    set->allocator->Free(this);
}

void CClothObject::RefreshGroupMask()
{
    // The base class goes first and the palette's nodes are then added to its result. Words 1 and
    // 2 of each entry are nodes; word 0 is the matrix.
    CClothBaseObject::RefreshGroupMask();
    uint32_t entries = 0;
    const uint32_t* palette = m_pOwnModel ? m_pOwnModel->GetPalette(m_Record.data->paletteIndex, &entries) : nullptr;
    for (uint32_t j = 0; palette && j < entries; ++j) {
        MarkNode(int32_t(palette[3 * j + 1]));
        MarkNode(int32_t(palette[3 * j + 2]));
    }
}

const S_MATRIX44* CClothObject::FindModelMatrix(uint32_t word) const
{
    // The top bit picks the model and the other 31 bits the matrix: 0x80000003 is matrix 3 of the
    // parent. A missing model or an index past the end gives null, for which the caller uses the
    // identity.
    const CModelData* model = (word & 0x80000000u) ? m_pParentModel : m_pOwnModel;
    const uint32_t index = word & 0x7FFFFFFFu;
    if (!model || index >= model->GetMatrixCount())
        return nullptr;
    return model->GetMatrices() + index;
}

void CClothObject::PlaceAtRest(S_VECTOR4* positions, S_VECTOR4* normals, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k) {
        positions[k] = Position1(m_Record.restPositions[k]);
        const S_CLOTH_ANCHOR_FRAME& f = m_Record.anchorFrames[k];
        const S_VECTOR4 n = {f.normal[0], f.normal[1], f.normal[2], 0.0f};
        // A normal of zero length stays zero instead of turning into NaN.
        const float q = Vec3Dot(n, n);
        const float s = q > 0.0f ? 1.0f / std::sqrt(q) : 0.0f;
        normals[k] = {n.x * s, n.y * s, n.z * s, f.normalW};
    }
}

void CClothObject::PlacePinnedParticles(S_VECTOR4* positions, S_VECTOR4* normals)
{
    const uint32_t fixed = m_Record.data->fixedCount;
    uint32_t entries = 0;
    const uint32_t* palette = m_pOwnModel->GetPalette(m_Record.data->paletteIndex, &entries);
    // Without a palette the pinned particles stay at their rest places in the anchor's space.
    if (!fixed || !palette || !entries) {
        PlaceAtRest(positions, normals, fixed);
        return;
    }
    CClothWorkScope scope(m_pSet->holder, uint32_t(entries * sizeof(S_MATRIX44)));
    if (!scope) {
        PlaceAtRest(positions, normals, fixed);
        return;
    }
    S_MATRIX44* matrices = scope.Get<S_MATRIX44>();
    // The stored inverse is the starting value, and a source replaces it with the anchor node's
    // current one.
    S_MATRIX44 e = m_mAnchorInverse;
    if (m_pSource)
        m_pSource->GetNodeInverseMatrix(m_nAnchorNode, &e);
    for (uint32_t j = 0; j < entries; ++j) {
        S_MATRIX44 k;
        const S_MATRIX44* found = FindModelMatrix(palette[3 * j]);
        if (found)
            k = *found;
        else
            MatrixIdentity(&k);
        // Starting from k means that without a source the model matrix is used as it is.
        S_MATRIX44 m = k;
        if (m_pSource)
            m_pSource->TransformByNode(int32_t(palette[3 * j + 2]), &m, k);
        // Order matters: the matrix and its node's transform come first, then the anchor's inverse
        // brings the result into the space the sheet is simulated in.
        MatrixProduct(&matrices[j], m, e);
    }
    for (uint32_t p = 0; p < fixed; ++p) {
        const S_CLOTH_ANCHOR_FRAME& f = m_Record.anchorFrames[p];
        S_MATRIX44 m;
        // With fewer than two weights the slot's matrix is taken whole and the stored weight is
        // ignored.
        if (f.weightCount < 2) {
            m = matrices[f.paletteSlots[0]];
        } else {
            m = S_MATRIX44{};
            for (uint32_t i = 0; i < f.weightCount && i < 4; ++i) {
                const S_MATRIX44& s = matrices[f.paletteSlots[i]];
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        m.m[r][c] += f.weights[i] * s.m[r][c];
            }
        }
        // Blend weights that sum to 0.99 would leave about 0.99 here and shrink the w of the
        // position; forcing 1 removes that.
        m.m[3][3] = 1.0f;
        Vec4Transform(&positions[p], m, m_Record.restPositions[p]);
        S_VECTOR4 n;
        Vec3TransformNormal(&n, m, S_VECTOR4{f.normal[0], f.normal[1], f.normal[2], 0.0f});
        const float q = Vec3Dot(n, n);
        const float s = q > 0.0f ? 1.0f / std::sqrt(q) : 0.0f;
        normals[p] = {n.x * s, n.y * s, n.z * s, f.normalW};
    }
}

void CClothObject::Step(float dt)
{
    // The negated test also catches a NaN dt, and it guards the division by dt further down.
    if (!(dt > 0.0f) || (m_nFlags & kFlagPaused)) {
        FollowAnchor(dt);
        return;
    }
    const uint32_t n = m_Record.data->particleCount, fixed = m_Record.data->fixedCount;
    CClothWorkScope scratch(m_pSet->holder, (n + 1) * uint32_t(sizeof(S_VECTOR4)));
    if (!scratch) {
        // No room for the step: the sheet only follows its anchor this frame.
        FollowAnchor(dt);
        return;
    }
    S_VECTOR4* normals = scratch.Get<S_VECTOR4>();
    // A requested reset takes the place of this frame's simulation, whatever the mode.
    if (m_nFlags & kFlagResetRequested) {
        Reset(normals);
        return;
    }
    // The front of the velocity buffer briefly holds the new pinned positions. The loop below
    // saves each one before overwriting it with its velocity: a move from 1.0 to 1.2 in 0.1 s
    // gives 2.
    PlacePinnedParticles(m_pVelocities, normals);
    const float invDt = 1.0f / dt;
    for (uint32_t k = 0; k < fixed; ++k) {
        const S_VECTOR4 placed = m_pVelocities[k];
        m_pVelocities[k] = Vec4Scale(Vec4Sub(placed, m_pPositions[k]), invDt);
        m_pPositions[k] = Position1(placed);
    }
    // Mode 0 moves only the pinned particles, mode 1 takes the whole dt in one step without
    // springs, and other values use substeps of fixed length with springs.
    switch (m_nSimulationMode) {
    case 0:
        FollowAnchor(dt);
        break;
    case 1:
        SimulateSingleStep(normals, dt);
        break;
    default:
        SimulateSubsteps(normals, dt);
        break;
    }
}

void CClothObject::Reset(S_VECTOR4* normals)
{
    const S_CLOTH_DATA& d = *m_Record.data;
    const uint32_t n = d.particleCount, fixed = d.fixedCount;
    ++m_nResets;
    // Set before any simulation, so that a frame refused by PrepareFrame inside this reset does
    // not start another one.
    m_bResetting = true;
    CClothBaseObject::Reset();
    PlacePinnedParticles(m_pPositions, normals);
    for (uint32_t k = 0; k < n; ++k)
        m_pVelocities[k] = {};
    for (uint32_t k = fixed; k < n; ++k)
        m_pPositions[k] = Position1(m_Record.restPositions[k]);
    // Only the free particles get computed normals; the pinned ones received theirs from skinning
    // just above.
    ComputeClothNormals(fixed, n, normals, m_pPositions, m_Record.neighbours);
    if (m_bCollision && m_nBindings) {
        CClothWorkScope motions(m_pSet->holder, m_nBindings * uint32_t(sizeof(S_COLLISION_MOTION)));
        if (motions) {
            S_COLLISION_MOTION* records = motions.Get<S_COLLISION_MOTION>();
            // The free particles were just put at rest and may lie inside a shape, so they are
            // pushed out before the first step.
            PrepareCollisionMotion(m_nBindings, records, 1.0f, 1);
            PushClothParticlesOut(fixed, n, m_pPositions, normals, m_nBindings, records);
        }
    }
    // A warm-up needs a positive step; the count is capped so that tiny steps cannot stall it.
    if (m_fWarmUpTime > 0.0f && m_fWarmUpStep > 0.0f) {
        // The time is compared after each step, so at least one runs: a warm-up of 1 s in steps of
        // 0.25 s takes four.
        float s = 0.0f;
        uint32_t steps = 0;
        do {
            SimulateSingleStep(normals, m_fWarmUpStep);
            s += m_fWarmUpStep;
        } while (m_fWarmUpTime > s && ++steps < kMaxClothWarmUpSteps);
    }
    // The warm-up steps leave the springs out, so one substep's worth of time is run with them
    // before the frame is re-based.
    SimulateSubsteps(normals, 1.0f / m_fStepsPerSecond);
    ResetFrame();
    // The speed picked up while settling is dropped, so the sheet starts still in its settled
    // shape.
    for (uint32_t k = 0; k < n; ++k)
        m_pVelocities[k] = {};
    m_bResetting = false;
}

void CClothObject::SimulateSubsteps(S_VECTOR4* normals, float dt) { SimulateFrame(normals, dt, false); }

void CClothObject::SimulateSingleStep(S_VECTOR4* normals, float dt) { SimulateFrame(normals, dt, true); }

void CClothObject::SimulateFrame(S_VECTOR4* normals, float dt, bool single)
{
    const S_CLOTH_DATA& d = *m_Record.data;
    const uint32_t n = d.particleCount, fixed = d.fixedCount;
    if (single) {
        ++m_nSingleSteps;
        // A single step uses up its whole dt, so time left from earlier substeps must not be paid
        // out later.
        m_fLeftover = 0.0f;
    }
    S_CLOTH_FRAME frame;
    if (!PrepareFrame(&frame, dt, 1.0f / dt)) {
        // Inside a reset the frame was just re-based, so a refusal cannot recur; never nest.
        if (!m_bResetting)
            Reset(normals);
        return;
    }
    uint32_t substeps = 1;
    float h = dt;
    if (!single) {
        // The count is rounded to nearest, so the leftover may be negative. At 60 substeps per
        // second, dt = 0.04 gives floor(2.9) = 2 with 0.0067 s left, and dt = 0.045 gives 3 with
        // -0.005 s.
        const float t = dt + m_fLeftover;
        const float count = std::floor(m_fStepsPerSecond * t + 0.5f);
        substeps = count > 0.0f ? uint32_t(count) : 0;
        h = 1.0f / m_fStepsPerSecond;
        m_fLeftover = t - float(substeps) * h;
        // Less than half a substep runs nothing; the time stays in m_fLeftover and counts towards
        // the next frame.
        if (!substeps)
            return;
    }

    S_CLOTH_WORK_BUFFER* holder = m_pSet->holder;
    // Without an active binding no motion records are needed, and the per-particle area shrinks to
    // one force vector each. The check below relies on a scope of zero bytes testing as true, or a
    // sheet without collision would not move.
    const bool active = HasActiveBinding();
    const uint32_t count = active ? m_nBindings : 0;
    CClothWorkScope motionScope(holder, active ? count * uint32_t(sizeof(S_COLLISION_MOTION)) : 0);
    CClothWorkScope areaScope(holder, n * uint32_t(active ? sizeof(S_PARTICLE_CONTACT) : sizeof(S_VECTOR4)));
    CClothWorkScope chainScope(holder, m_nChainBytes);
    if (!motionScope || !areaScope || !chainScope)
        return;
    // The springs' side lengths, measured once per substep; without room each spring measures its own.
    CClothWorkScope sideScope(holder, m_Springs.sideCount * uint32_t(sizeof(float)));
    S_COLLISION_MOTION* motions = active ? motionScope.Get<S_COLLISION_MOTION>() : nullptr;
    // The shapes' motion is spread over the time really simulated, which can differ from dt
    // because of the leftover.
    if (active)
        PrepareCollisionMotion(count, motions, single ? dt : float(substeps) * h, substeps);
    uint8_t* chains = chainScope.Get<uint8_t>();
    // Vertical chains come first and the horizontal ones follow directly, matching the order of
    // the start table. Solve walks both as one run and depends on this layout. The chains are
    // built once, since the links are the same for all substeps.
    uint8_t* end = BuildVerticalChains(chains, d.verticalChainCount, fixed, m_Record.neighbours, m_Record.chainStarts);
    BuildHorizontalChains(end, d.horizontalChainCount, fixed, m_Record.neighbours,
                          m_Record.chainStarts + d.verticalChainCount);

    for (uint32_t s = 0; s < substeps; ++s) {
        Solve(normals, h, !single, substeps, motions, count, areaScope.Get<S_PARTICLE_CONTACT>(), chains,
              sideScope.Get<float>(), &frame);
        if (!single)
            AdvanceClothFrame(&frame, h);
    }
    for (uint32_t k = 0; k < fixed; ++k)
        m_pVelocities[k] = {};
}

void CClothObject::Solve(S_VECTOR4* normals, float h, bool springs, uint32_t /*substeps*/,
                         S_COLLISION_MOTION* motions, uint32_t motionCount, S_PARTICLE_CONTACT* contacts,
                         uint8_t* chains, float* sideLengths, S_CLOTH_FRAME* frame)
{
    // The velocity buffer changes meaning on the way: it holds velocities while forces are
    // computed, predicted positions through the chain and collision passes, and velocities again
    // after that. Code added here must know which of these it sees.
    const S_CLOTH_DATA& d = *m_Record.data;
    const uint32_t n = d.particleCount, fixed = d.fixedCount;
    const uint32_t chainCount = d.verticalChainCount + d.horizontalChainCount;
    S_VECTOR4* x = m_pPositions;
    S_VECTOR4* u = m_pVelocities;
    // The contact records double as the force accumulators until the collision pass.
    S_VECTOR4* forces = reinterpret_cast<S_VECTOR4*>(contacts);

    ComputeClothNormals(fixed, n, normals, x, m_Record.neighbours);
    for (uint32_t k = 0; k < fixed; ++k)
        forces[k] = {};
    // The packed loop advances first up to n, leaving the scalar loop nothing to do; without it
    // the scalar loop covers all free particles. The two must be changed together.
    uint32_t first = fixed;
#if defined(CALYXO_CLOTH_PACKED)
    // One particle a vector, component by component the operations of the loop below (the
    // cross products' w lanes are dropped where the scalar code sets w).
    {
        const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
        const __m128 w = packed::Load(frame->angularVelocity), alpha = packed::Load(frame->angularAcceleration);
        const __m128 gravity = packed::Load(frame->gravity), air = packed::Load(frame->air);
        const __m128 twice = _mm_set1_ps(2.0f), drag = _mm_set1_ps(m_fDrag);
        for (; first < n; ++first) {
            const __m128 r = packed::Load(x[first]), velocity = packed::Load(u[first]);
            const __m128 wr = packed::Cross(w, r);
            const __m128 wwr = packed::Cross(w, wr);
            // The sheet lives in a moving frame, so gravity is joined by the terms of its
            // rotation: angular acceleration, centrifugal and Coriolis. The mask keeps the w lane
            // out of the cross products.
            const __m128 a = packed::Select(
                xyz,
                _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(gravity, packed::Cross(alpha, r)), wwr),
                           _mm_mul_ps(twice, packed::Cross(w, velocity))),
                gravity);
            const __m128 rel = _mm_sub_ps(packed::Select(xyz, _mm_add_ps(velocity, wr), velocity), air);
            const __m128 normal = packed::Load(normals[first]);
            // Only the lowest lane holds the scaled dot product here; the broadcast then spreads
            // it over the vector.
            const __m128 along = _mm_mul_ss(_mm_set_ss(m_fNormalDrag), packed::Dot3(normal, rel));
            const __m128 across = _mm_mul_ps(normal, packed::Broadcast<0>(along));
            packed::Store(&forces[first], _mm_sub_ps(_mm_sub_ps(a, across), _mm_mul_ps(rel, drag)));
        }
    }
#endif
    for (uint32_t k = first; k < n; ++k) {
        S_VECTOR4 a, v;
        ClothApparentAcceleration(*frame, &a, x[k], u[k], &v);
        const S_VECTOR4 rel = Vec4Sub(v, frame->air);
        // Drag acts on the velocity relative to the air. This part takes only the component along
        // the normal, so a sheet facing the wind is held back more than one edge-on.
        const S_VECTOR4 across = Vec4Scale(normals[k], m_fNormalDrag * Vec3Dot(normals[k], rel));
        forces[k] = Vec4Sub(Vec4Sub(a, across), Vec4Scale(rel, m_fDrag));
    }
    if (springs)
        ApplyClothSprings(m_Springs, forces, x, u, normals, sideLengths);
    // The predicted positions go into the velocity buffer.
    for (uint32_t k = fixed; k < n; ++k) {
        // The velocity is updated first and the new one moves the particle. With u = 2, a force of
        // -10 and h = 0.1, step is 1 and the particle moves 0.1. No mass appears, so the forces
        // are accelerations.
        const S_VECTOR4 step = Vec4Add(u[k], Vec4Scale(forces[k], h));
        u[k] = Vec4Add(x[k], Vec4Scale(step, h));
    }
    // Predicting the current position keeps a pinned particle's movement in this step at zero.
    for (uint32_t k = 0; k < fixed; ++k)
        u[k] = x[k];

    CClothWorkScope rowScope(m_pSet->holder, m_nRowBytes);
    S_TRIDIAG_ROW* rows = rowScope.Get<S_TRIDIAG_ROW>();
    // Missing rows are fine when no chain needs them. If the buffer had no room, the chain passes
    // are skipped and the rest of the step still runs.
    const bool haveRows = rows || m_nRowBytes == 0;
    S_CLOTH_CHAIN* chain = reinterpret_cast<S_CLOTH_CHAIN*>(chains);
    if (m_bBatchChains && haveRows) {
        // The returned pointer is where the horizontal group begins, so the vertical group has to
        // be solved first.
        chain = SolveChainGroupPositions(chain, d.verticalChainCount, u, rows, m_nLongestChain);
        SolveChainGroupPositions(chain, d.horizontalChainCount, u, rows, m_nLongestChain);
    }
    // The links are refreshed right before each chain is solved, because chains solved earlier may
    // have moved particles they share with this one.
    for (uint32_t c = 0; !m_bBatchChains && haveRows && c < chainCount; ++c, chain = NextChain(chain)) {
        UpdateChainLinks(chain, u);
        SolveChainPositions(chain, u, rows);
    }
    // The collision pass overwrites the forces, which share its memory and are no longer needed
    // once the positions are predicted.
    if (motions)
        CollideClothParticles(fixed, n, x, u, motionCount, motions, m_fFriction, contacts);
    const float rate = 1.0f / h;
    // Velocity comes from the distance really covered, so corrections by chains and collision
    // carry over into the next step: 0.02 in h = 0.01 gives 2. The w components are put back to 0
    // for velocities and 1 for positions.
    for (uint32_t k = 0; k < n; ++k) {
        const S_VECTOR4 p = u[k];
        S_VECTOR4 v = Vec4Scale(Vec4Sub(p, x[k]), rate);
        v.w = 0.0f;
        u[k] = v;
        x[k] = Position1(p);
    }
    // The position pass moved the pointer along the chains, so it is set back to the first one.
    chain = reinterpret_cast<S_CLOTH_CHAIN*>(chains);
    if (m_bBatchChains && haveRows) {
        chain = SolveChainGroupVelocities(chain, d.verticalChainCount, x, u, rows, m_nLongestChain, m_fStretchLimit);
        SolveChainGroupVelocities(chain, d.horizontalChainCount, x, u, rows, m_nLongestChain, m_fStretchLimit);
    }
    for (uint32_t c = 0; !m_bBatchChains && haveRows && c < chainCount; ++c, chain = NextChain(chain)) {
        // The links are measured again on the final positions, since collision may have moved them
        // after the first pass.
        UpdateChainLinks(chain, x);
        SolveChainVelocities(chain, u, rows);
        // The stretch limit moves positions after the velocities are settled, so pulling a long
        // link back adds no speed.
        LimitChainStretch(chain, x, m_fStretchLimit);
    }
}

}  // namespace qel2
