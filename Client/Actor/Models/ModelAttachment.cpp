/*
 * Binds a shared model and texture to one drawable instance per mesh group, sorts the instances
 * into levels by skeleton, and poses, places and queues the current level. For a per-frame model
 * the order is PrepareFrame, BuildNodeMatrices, optional node overrides, one placement call, then
 * PushToQueue. The placement calls end in the posing instance's world update followed by
 * CopyPoseToGroups, which hands its node matrices to the rest of the level. Followers read those
 * matrices through FindNodeMatrix, so a parent has to be placed before its children.
 */
#include "Client/Actor/Models/ModelAttachment.h"

#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/Actor/Models/ActorModelMath.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Field/ModelPartDrawer.h"
#include "Client/Render/Passes/RenderQueue.h"
#include "Client/Render/Shaders/TextureFactorShader.h"

#include <cmath>
#include <cstring>

// Attachments point at this object instead of copying it, so it has to outlive them.
const S_VECTOR4 g_vDefaultSkinColour = {1.0f, 0.0f, 1.0f, 1.0f};
bool CModelAttachment::s_bTintToShader = false;

namespace {
// The order of the operands fixes the handedness: (0, 1, 0) x (0, 0, 1) gives (1, 0, 0), so up x
// forward is the model's x axis.
S_VECTOR4 Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// (3, 0, 4) has length 5 and gives (0.6, 0, 0.8). A zero vector comes back as zero instead of
// being divided by its length.
S_VECTOR4 Normalised(const S_VECTOR4& v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? S_VECTOR4{v.x / l, v.y / l, v.z / l, 0.0f} : S_VECTOR4{0.0f, 0.0f, 0.0f, 0.0f};
}

// With row vectors, the length of row 0, 1 or 2 is the matrix's scale along that local axis.
float RowLength(const S_MATRIX44& m, int r)
{
    return std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
}

// Scaling a basis row stretches the model along that local axis; the position sits in row 3 and
// does not move.
void ScaleRow(S_MATRIX44& m, int r, float s)
{
    for (int c = 0; c < 4; ++c)
        m.m[r][c] *= s;
}
} // namespace

void CAttachmentGroup::PrepareGroup(qel2::CShader* shader, const qel2::S_MODEL_ITEM* item)
{
    m_Owner.OnDrawItem(shader, item);
}

void CAttachmentGroup::PrepareGroupAlpha(qel2::CShader* shader, const qel2::S_MODEL_ITEM* item)
{
    m_Owner.OnDrawItem(shader, item);
}

// The current colour pointers start at the default colour, so OnDrawItem has something to send
// before SelectSkinColours is first called.
CModelAttachment::CModelAttachment()
{
    m_aSkin0[0] = m_aSkin0[1] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_aSkin1[0] = {0.0f, 0.0f, 0.0f, 1.0f};
    m_aSkin1[1] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_vSkin2 = {0.0f, 0.0f, 0.0f, 1.0f};
    m_pCurrentDiffuse = &g_vDefaultSkinColour;
    m_pCurrentSpecular = &g_vDefaultSkinColour;
    m_mWorld = IdentityMatrix();
}

// The qualified name states which version runs: during destruction a derived class's override is
// no longer reachable.
CModelAttachment::~CModelAttachment()
{
    CModelAttachment::ReleaseResources();
}

// The instances hold raw pointers to the model data and textures, so they are destroyed before the
// two references are released. Links, skin colours and the world matrix are kept.
void CModelAttachment::ReleaseResources()
{
    m_Groups.clear();
    m_Levels.clear();
    m_bFrameReady = false;
    m_nLevel = 0;
    m_pTextures = nullptr;
    m_pContext = nullptr;
    m_Model.Release();
    m_Texture.Release();
}

// The result of the acquire shows in the reference itself: BindModel returns false when it holds
// no model data.
bool CModelAttachment::SetModel(int32_t modelId)
{
    CResourceRef ref;
    g_GraphicsTask.GetResourceManager().Acquire(kResourceTypeModel, static_cast<uint32_t>(modelId), ref, 1);
    return BindModel(ref);
}

// Builds the instances and levels in local vectors and swaps them in at the end, so an early
// return leaves the bound model untouched.
bool CModelAttachment::BindModel(const CResourceRef& ref)
{
    qel2::CModelData* data = ref.As<qel2::CModelData>();
    if (!data)
        return false;
    const uint32_t count = data->GetGroupCount(0);
    std::vector<std::unique_ptr<CAttachmentGroup>> groups;
    std::vector<S_LEVEL> levels;
    groups.reserve(count);
    for (uint32_t g = 0; g < count; ++g) {
        const qel2::S_MODEL_GROUP* group = data->GetGroup(0, g);
        // A skipped group leaves no gap in m_Groups, so an instance's place there can differ from
        // its group number g in the model; SetGroupIndex keeps the latter.
        if (!group)
            continue;
        auto instance = std::make_unique<CAttachmentGroup>(*this);
        instance->SetModelData(data);
        instance->SetGroupIndex(g);
        // Textures and light context set earlier carry over to the new instances, so they may be
        // set before or after the model.
        instance->GetDrawInputs().pTextures = m_pTextures;
        instance->GetDrawInputs().pContext = m_pContext;
        S_LEVEL* level = nullptr;
        // Groups with skeletons A, B, A give level 0 = {0, 2} and level 1 = {1}. The pointer is
        // looked up afresh for each group because push_back may move the levels.
        for (S_LEVEL& l : levels)
            if (l.nSkeleton == group->nSkeleton)
                level = &l;
        if (!level) {
            levels.push_back(S_LEVEL{group->nSkeleton, {}});
            level = &levels.back();
        }
        // The size before the push is the index the instance is about to get.
        level->groups.push_back(static_cast<uint32_t>(groups.size()));
        groups.push_back(std::move(instance));
    }
    if (groups.empty())
        return false;
    m_Groups.swap(groups);
    m_Levels.swap(levels);
    // The old level number may not exist in the new model, and no node matrices have been charged
    // for the new instances yet.
    m_nLevel = 0;
    m_bFrameReady = false;
    m_Model = ref;
    return true;
}

bool CModelAttachment::SetTexture(int32_t textureId, int32_t quality)
{
    CResourceRef ref;
    g_GraphicsTask.GetResourceManager().Acquire(kResourceTypeTexture, static_cast<uint32_t>(textureId), ref, quality);
    auto* textures = ref.As<qel2::CDX9TexContext>();
    if (!textures)
        return false;
    // The groups are switched to the new textures before m_Texture gives up its reference to the
    // old ones.
    SetTextureContext(textures);
    m_Texture = ref;
    return true;
}

bool CModelAttachment::SetTextureDefaultQuality(int32_t textureId)
{
    return SetTexture(textureId, GetFieldTextureLevel());
}

void CModelAttachment::SetTextureContext(qel2::CDX9TexContext* textures)
{
    m_pTextures = textures;
    for (auto& group : m_Groups)
        group->GetDrawInputs().pTextures = textures;
}

void CModelAttachment::SetSceneContext(qel2::CSceneContext* context)
{
    m_pContext = context;
    for (auto& group : m_Groups)
        group->GetDrawInputs().pContext = context;
}

qel2::CModelData* CModelAttachment::GetModelData() const
{
    return m_Model.As<qel2::CModelData>();
}

// The first group of the current level stands for its skeleton: posing, placing and node lookups
// go through it. Null without a model, which callers have to test.
CAttachmentGroup* CModelAttachment::PoseGroup() const
{
    if (m_nLevel < 0 || static_cast<size_t>(m_nLevel) >= m_Levels.size() || m_Levels[m_nLevel].groups.empty())
        return nullptr;
    return m_Groups[m_Levels[m_nLevel].groups[0]].get();
}

qel2::CModelInstance* CModelAttachment::GetPoseInstance()
{
    return PoseGroup();
}

S_MATRIX44* CModelAttachment::GetNodeMatrices()
{
    CAttachmentGroup* pose = PoseGroup();
    return pose ? pose->GetNodeMatrices() : nullptr;
}

uint32_t CModelAttachment::GetLevelNodeCount(int32_t level) const
{
    if (level < 0 || static_cast<size_t>(level) >= m_Levels.size() || m_Levels[level].groups.empty())
        return 0;
    return m_Groups[m_Levels[level].groups[0]]->GetNodeCount();
}

// Two groups with 3 + 1 and 2 + 0 items count as 6.
uint32_t CModelAttachment::GetLevelGroupCount(int32_t level) const
{
    if (level < 0 || static_cast<size_t>(level) >= m_Levels.size())
        return 0;
    uint32_t count = 0;
    for (uint32_t g : m_Levels[level].groups)
        if (const qel2::S_MODEL_GROUP* group = m_Groups[g]->GetGroup())
            count += group->nItems0 + group->nItems1;
    return count;
}

// With three levels, a request for 5 selects level 2 and a request for -1 selects level 0.
bool CModelAttachment::PrepareFrame(int32_t level, S_RENDER_SCRATCH& arena)
{
    if (m_Levels.empty())
        return false;
    const int32_t last = static_cast<int32_t>(m_Levels.size()) - 1;
    return SelectLevel(level < 0 ? 0 : level > last ? last : level, arena);
}

// Leaves m_bFrameReady as it was, so FindNodeMatrix and ApplyNodeTransforms still go by the last
// SelectLevel.
void CModelAttachment::UseLevel(int32_t level)
{
    if (m_Levels.empty())
        return;
    const int32_t last = static_cast<int32_t>(m_Levels.size()) - 1;
    m_nLevel = level < 0 ? 0 : level > last ? last : level;
}

// The pointer leads into m_Levels and is good until the next successful BindModel or
// ReleaseResources.
const std::vector<uint32_t>* CModelAttachment::GetLevelGroups(int32_t level) const
{
    return level >= 0 && static_cast<size_t>(level) < m_Levels.size() ? &m_Levels[level].groups : nullptr;
}

// Takes the level as given; PrepareFrame does the clamping. The level becomes current even when
// the arena refuses it, but m_bFrameReady then stays false.
bool CModelAttachment::SelectLevel(int32_t level, S_RENDER_SCRATCH& arena)
{
    m_nLevel = level;
    m_bFrameReady = false;
    // 50 nodes cost 3200 bytes, and a 2 MB arena holds 32768 matrices. The sum is formed in 64
    // bits so that it cannot wrap past the capacity test.
    const uint64_t bytes = uint64_t(GetLevelNodeCount(level)) * kNodeMatrixBytes;
    // The engine instance keeps the matrices it poses in its own array, sized once when the
    // model is bound; the frame arena is charged the same bytes so that the frame's budget of
    // node matrices holds: a model past it is skipped for the frame.
    if (uint64_t(arena.nUsed) + bytes > arena.nCapacity)
        return false;
    arena.nUsed += static_cast<uint32_t>(bytes);
    m_bFrameReady = true;
    return true;
}

// Poses the first group alone; the level's other groups receive the result when a placement copies
// it.
void CModelAttachment::BuildNodeMatrices()
{
    if (CAttachmentGroup* pose = PoseGroup())
        pose->BuildNodeMatrices();
}

S_MATRIX44 CModelAttachment::BuildPlacementMatrix(const S_VECTOR4& position, const S_VECTOR4& pivot,
                                                  const S_VECTOR4& facing, const S_VECTOR4& up,
                                                  const S_VECTOR4& scale, int32_t tiltX, int32_t tiltZ)
{
    S_VECTOR4 x, y, z;
    const S_VECTOR4 u = {up.x, up.y, up.z, 0.0f};
    const S_VECTOR4 f = {facing.x, facing.y, facing.z, 0.0f};
    // Without tilt the world's y axis replaces the given up vector. Facing (0, 0, 2) gives z = (0,
    // 0, 1), x = (1, 0, 0), y = (0, 1, 0); a facing that points up or down still pitches the
    // model.
    if (tiltX == 0 && tiltZ == 0) {
        z = Normalised(f);
        x = Normalised(Cross({0.0f, 1.0f, 0.0f, 0.0f}, z));
        y = Cross(z, x);
    } else if (tiltX != 0 && tiltZ != 0) {
        // Full tilt: y is the up vector unchanged, so it must arrive with unit length, and z is
        // the part of the facing perpendicular to it.
        x = Normalised(Cross(u, f));
        y = u;
        z = Normalised(Cross(x, u));
    } else if (tiltX != 0) {
        // Flattening x keeps that axis horizontal, so a sideways lean is dropped. Up (0.6, 0.8, 0)
        // with facing (0, 0, 1) gives x = (0.8, -0.6, 0), flattened to (1, 0, 0), and the model
        // stands upright.
        x = Cross(u, f);
        x.y = 0.0f;
        x = Normalised(x);
        z = Normalised(Cross(x, u));
        y = Cross(z, x);
    } else {
        // Here z is flattened instead, so the sideways lean stays and the pitch goes. The same up
        // (0.6, 0.8, 0) and facing (0, 0, 1) keep x = (0.8, -0.6, 0) and give y = (0.6, 0.8, 0).
        x = Normalised(Cross(u, f));
        z = Cross(x, u);
        z.y = 0.0f;
        z = Normalised(z);
        y = Cross(z, x);
    }
    S_MATRIX44 r = IdentityMatrix();
    const S_VECTOR4 rows[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        r.m[i][0] = rows[i].x;
        r.m[i][1] = rows[i].y;
        r.m[i][2] = rows[i].z;
        r.m[i][3] = 0.0f;
    }
    r.m[3][0] = position.x;
    r.m[3][1] = position.y;
    r.m[3][2] = position.z;
    // The scale acts before the pivot is subtracted, so the pivot is in scaled units: local x = 3
    // with scale 2 and pivot 1 becomes 6, then 5, before rotation and position.
    S_MATRIX44 t;
    Mat44FromTranslation(&t, {-pivot.x, -pivot.y, -pivot.z, 1.0f});
    S_MATRIX44 tr;
    MatMul(&tr, t, r);
    S_MATRIX44 s = IdentityMatrix();
    s.m[0][0] = scale.x;
    s.m[1][1] = scale.y;
    s.m[2][2] = scale.z;
    S_MATRIX44 out;
    MatMul(&out, s, tr);
    return out;
}

// The world matrix is stored even without a model, because children linked to node -1 read it. The
// node matrices must be local when this is called, as BuildNodeMatrices leaves them.
void CModelAttachment::PlaceWorld(const S_MATRIX44& world)
{
    m_mWorld = world;
    CAttachmentGroup* pose = PoseGroup();
    if (!pose)
        return;
    pose->UpdateWorldTransform(world);
    CopyPoseToGroups();
}

void CModelAttachment::CopyPoseToGroups()
{
    CAttachmentGroup* pose = PoseGroup();
    if (!pose)
        return;
    const uint32_t n = pose->GetNodeCount();
    for (uint32_t g : m_Levels[m_nLevel].groups) {
        CAttachmentGroup* other = m_Groups[g].get();
        // Equal node counts keep the copy within both arrays; a group whose count differs keeps
        // its own matrices.
        if (other != pose && other->GetNodeCount() == n && n != 0)
            std::memcpy(other->GetNodeMatrices(), pose->GetNodeMatrices(), n * sizeof(S_MATRIX44));
    }
}

void CModelAttachment::SetTransform(const S_VECTOR4& position, const S_VECTOR4& pivot, const S_VECTOR4& facing,
                                    const S_VECTOR4& up, const S_VECTOR4& scale, const S_VECTOR4* nodeScales,
                                    uint32_t nodeScaleCount, int32_t useBuffer, int32_t tiltX, int32_t tiltZ,
                                    const S_SPECIAL_NODE_SLOTS* special)
{
    CAttachmentGroup* pose = PoseGroup();
    if (!pose)
        return;
    // The engine bakes the placement into the node matrices for skinned and rigid meshes alike,
    // so both take the placement matrix.
    const S_MATRIX44 m = BuildPlacementMatrix(position, pivot, facing, up, scale, tiltX, tiltZ);
    const uint32_t n = pose->GetNodeCount();
    // A buffer shorter than the node count is not used in part: the model is then placed without
    // node scales, and the special slots are skipped too.
    const bool scaled = useBuffer && nodeScales && nodeScaleCount >= n;
    if (!scaled) {
        PlaceWorld(m);
        return;
    }
    m_mWorld = m;
    pose->UpdateWorldTransformScaled(m, nodeScales);
    CopyPoseToGroups();
    if (!special)
        return;
    // The slot is checked against the buffer and the node against the skeleton, so the buffer may
    // carry extra slots: with 40 nodes and 42 scales, slot 41 can scale node 7.
    for (int i = 0; i < 2; ++i) {
        const int32_t slot = special->anSlot[i];
        const int32_t node = special->anNode[i];
        if (slot < 0 || static_cast<uint32_t>(slot) >= nodeScaleCount || node < 0 || static_cast<uint32_t>(node) >= n)
            continue;
        S_MATRIX44& target = pose->GetNodeMatrices()[node];
        const S_VECTOR4& s = nodeScales[slot];
        ScaleRow(target, 0, s.x);
        ScaleRow(target, 1, s.y);
        ScaleRow(target, 2, s.z);
    }
    // The special slots changed the posing group after the first copy, so the level's other groups
    // need it again.
    CopyPoseToGroups();
}

// Bones and weights are copied, but the parent is kept as a bare pointer and must outlive the
// link. If one of the arrays is null the count becomes 0 and HasLink turns false.
void CModelAttachment::SetLink(CModelAttachment* parent, uint32_t count, const int32_t* bones,
                               const float* positionWeights, const float* rotationWeights, int32_t referenceBone,
                               float scale)
{
    // The arrays hold five bones; a longer list keeps its first five.
    const uint32_t n = count > kMaxLinkBones ? kMaxLinkBones : count;
    m_pLinkParent = parent;
    m_nLinkCount = (bones && positionWeights && rotationWeights) ? n : 0;
    for (uint32_t i = 0; i < m_nLinkCount; ++i) {
        m_anLinkBones[i] = bones[i];
        m_afLinkPosition[i] = positionWeights[i];
        m_afLinkRotation[i] = rotationWeights[i];
    }
    m_nLinkReferenceBone = referenceBone;
    m_fLinkScale = scale;
}

void CModelAttachment::SetLinkWeights(const float* positionWeights, const float* rotationWeights)
{
    if (!positionWeights || !rotationWeights)
        return;
    // Both arrays must hold at least as many weights as SetLink stored bones.
    for (uint32_t i = 0; i < m_nLinkCount; ++i) {
        m_afLinkPosition[i] = positionWeights[i];
        m_afLinkRotation[i] = rotationWeights[i];
    }
}

// Blends the parent's bones into one position and one rotation, each with its own weights, then
// takes the scale from the reference bone. The parent's node matrices must already be in world
// space.
bool CModelAttachment::UpdateLinkedTransform()
{
    if (!m_pLinkParent || m_nLinkCount == 0)
        return false;
    float pw = 0.0f, rw = 0.0f;
    for (uint32_t i = 0; i < m_nLinkCount; ++i) {
        pw += m_afLinkPosition[i];
        rw += m_afLinkRotation[i];
    }
    // The weighted means would divide by zero: with no weight the link names no place, and the
    // model is not put at the world's origin instead.
    if (pw == 0.0f || rw == 0.0f)
        return false;
    S_VECTOR4 p = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 q = {0.0f, 0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < m_nLinkCount; ++i) {
        const S_MATRIX44* bone = m_pLinkParent->FindNodeMatrix(m_anLinkBones[i]);
        if (!bone)
            continue;
        S_MATRIX44 m = *bone;
        // Orthonormal copy of the bone: its scale and shear do not reach the rotation.
        S_VECTOR4 r0 = Normalised({m.m[0][0], m.m[0][1], m.m[0][2], 0.0f});
        const S_VECTOR4 r2 = {m.m[2][0], m.m[2][1], m.m[2][2], 0.0f};
        // Row 0 keeps its direction and the others are rebuilt around it; the bone's own row 1 is
        // not read. Rows (2, 0, 0), (0, 3, 0), (0, 0, 4) become the unit axes.
        S_VECTOR4 r1 = Normalised(Cross(r2, r0));
        S_VECTOR4 r2n = Normalised(Cross(r0, r1));
        const S_VECTOR4 rows[3] = {r0, r1, r2n};
        for (int r = 0; r < 3; ++r) {
            m.m[r][0] = rows[r].x;
            m.m[r][1] = rows[r].y;
            m.m[r][2] = rows[r].z;
            m.m[r][3] = 0.0f;
        }
        m.m[3][3] = 1.0f;
        const S_VECTOR4 qi = MatrixToQuaternion(m);
        p.x += m_afLinkPosition[i] * m.m[3][0];
        p.y += m_afLinkPosition[i] * m.m[3][1];
        p.z += m_afLinkPosition[i] * m.m[3][2];
        q.x += m_afLinkRotation[i] * qi.x;
        q.y += m_afLinkRotation[i] * qi.y;
        q.z += m_afLinkRotation[i] * qi.z;
        q.w += m_afLinkRotation[i] * qi.w;
    }
    // Dividing by the sums means the weights need not add up to 1: weights 3 and 1 on bones at x =
    // 0 and x = 8 give 8 / 4 = 2.
    p = {p.x / pw, p.y / pw, p.z / pw, 1.0f};
    q = {q.x / rw, q.y / rw, q.z / rw, q.w / rw};
    S_MATRIX44 m;
    QuaternionToMatrix(&m, q, p);
    // The scale removed from the bones comes back from this one: a row length of 1.5 with link
    // scale 2 gives 3. Without the reference bone the link scale stands alone.
    const S_MATRIX44* reference = m_pLinkParent->FindNodeMatrix(m_nLinkReferenceBone);
    for (int r = 0; r < 3; ++r)
        ScaleRow(m, r, (reference ? RowLength(*reference, r) : 1.0f) * m_fLinkScale);
    PlaceWorld(m);
    return true;
}

// Independent of the weighted link: setting one does not clear the other, and the caller picks
// which placement call to make.
void CModelAttachment::SetParentLink(CModelAttachment* parent, int32_t node)
{
    m_pParent = parent;
    m_nParentNode = node;
}

void CModelAttachment::PlaceByParentLink()
{
    if (!m_pParent) {
        PlaceWorld(m_mWorld);
        return;
    }
    if (m_nParentNode < 0) {
        PlaceWorld(m_pParent->GetWorldMatrix());
        return;
    }
    // When the parent has no such node this frame, nothing is placed and the model keeps its
    // previous world matrix.
    if (const S_MATRIX44* node = m_pParent->FindNodeMatrix(m_nParentNode))
        PlaceWorld(*node);
}

// Meant to run between BuildNodeMatrices and placement: it changes the posing group alone, and the
// level's other groups see the change at the next copy.
void CModelAttachment::ApplyNodeTransforms(const S_NODE_TRANSFORM_LIST& list)
{
    CAttachmentGroup* pose = PoseGroup();
    if (list.nActive == 0 || !pose || !m_bFrameReady)
        return;
    S_MATRIX44* nodes = pose->GetNodeMatrices();
    const uint32_t n = pose->GetNodeCount();
    // nActive is just a switch: all 128 entries are scanned, so an unused one needs a negative
    // node, as 0 is a real node. Entries naming the same node add up in list order.
    for (const S_NODE_TRANSFORM_ENTRY& e : list.aEntries) {
        if (e.nNode < 0 || static_cast<uint32_t>(e.nNode) >= n)
            continue;
        S_MATRIX44 out;
        MatMul(&out, e.mMatrix, nodes[e.nNode]);
        nodes[e.nNode] = out;
    }
}

// Set 2 takes its single colour from a and ignores b.
void CModelAttachment::SetSkinColours(int32_t set, const S_VECTOR4& a, const S_VECTOR4& b)
{
    if (set == 0) {
        m_aSkin0[0] = a;
        m_aSkin0[1] = b;
    } else if (set == 1) {
        m_aSkin1[0] = a;
        m_aSkin1[1] = b;
    } else if (set == 2) {
        m_vSkin2 = a;
    }
    m_nColoursChanged = 1;
}

// The pointers lead into the member arrays, so a later SetSkinColours on the selected set takes
// effect without selecting again. Set 2 cannot be selected and falls to the default colour.
void CModelAttachment::SelectSkinColours(int32_t set)
{
    if (set == 0) {
        m_pCurrentDiffuse = &m_aSkin0[0];
        m_pCurrentSpecular = &m_aSkin0[1];
    } else if (set == 1) {
        m_pCurrentDiffuse = &m_aSkin1[0];
        m_pCurrentSpecular = &m_aSkin1[1];
    } else {
        m_pCurrentDiffuse = &g_vDefaultSkinColour;
        m_pCurrentSpecular = &g_vDefaultSkinColour;
    }
}

int32_t CModelAttachment::SetTintColour(int32_t mode, const S_VECTOR4* colour)
{
    const int32_t previous = m_nTintMode;
    m_nTintMode = mode;
    if (colour)
        m_vTint = *colour;
    return previous;
}

// The pointer leads into the posing instance's own array, so later posing or placing changes what
// it shows; GetNodeMatrix gives a lasting copy.
const S_MATRIX44* CModelAttachment::FindNodeMatrix(int32_t node) const
{
    CAttachmentGroup* pose = PoseGroup();
    if (node < 0 || !m_bFrameReady || !pose || static_cast<uint32_t>(node) >= pose->GetNodeCount())
        return nullptr;
    return pose->GetNodeMatrices() + node;
}

bool CModelAttachment::GetNodeMatrix(int32_t node, S_MATRIX44* out) const
{
    const S_MATRIX44* m = FindNodeMatrix(node);
    if (!m || !out)
        return false;
    *out = *m;
    return true;
}

// The box comes from the shared model data, so it takes no account of this attachment's placement
// or scale.
bool CModelAttachment::GetModelBox(S_VECTOR4& minimum, S_VECTOR4& maximum) const
{
    const qel2::CModelData* data = GetModelData();
    if (!data)
        return false;
    minimum = data->GetMinimum();
    maximum = data->GetMaximum();
    return true;
}

// Reached from both prepare hooks of the level's groups just before an item draws, so one shader
// can serve attachments with different skin colours.
void CModelAttachment::OnDrawItem(qel2::CShader* shader, const qel2::S_MODEL_ITEM* item)
{
    if (item && item->nPass >= 17 && item->nPass <= 21 && m_pCurrentDiffuse && m_pCurrentSpecular) {
        CModelPartDrawer::SetShaderConstant(shader, 0, sizeof(S_VECTOR4), m_pCurrentDiffuse, "SknDif");
        CModelPartDrawer::SetShaderConstant(shader, 0, sizeof(S_VECTOR4), m_pCurrentSpecular, "SknSpc");
    }
    // The tint reaches the texture-factor shader only through a switch nothing in the program sets.
    if (s_bTintToShader && m_nTintMode != 0)
        if (auto* tint = dynamic_cast<CTextureFactorShader*>(shader))
            tint->SetColour(m_vTint.x, m_vTint.y, m_vTint.z, m_vTint.w);
}

// Does not test m_bFrameReady, so models set up through UseLevel can be queued; callers of
// PrepareFrame have to act on its result themselves.
int32_t CModelAttachment::PushToQueue(CRenderQueue& queue, int32_t bucket, int32_t kind, int16_t state)
{
    if (m_nLevel < 0 || static_cast<size_t>(m_nLevel) >= m_Levels.size())
        return 0;
    // Alpha is refreshed from the owner's setting at each push; the other three components stay at
    // 1.
    m_afDrawColour[3] = m_fDrawAlpha;
    int32_t pushed = 0;
    for (uint32_t g : m_Levels[m_nLevel].groups)
        pushed += queue.Push(m_Groups[g].get(), bucket, kind, 0, state, 0, m_afDrawColour);
    return pushed;
}
