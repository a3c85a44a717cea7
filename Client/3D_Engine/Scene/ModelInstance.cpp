// Model instances: binding and the skeleton checks, node matrices and the attachment slots.
#include "Client/3D_Engine/Scene/ModelInstance.h"

#include "Client/3D_Engine/Scene/EngineMath.h"

namespace qel2 {

namespace {

template <class T> void Replace(T*& held, T* next)
{
    if (next)
        next->AddRef();
    ReleaseRef(held);
    held = next;
}

// Scale (s null = 1), rotation and translation of a node written straight into its matrix: the
// same values as MatrixFromScaleRotationTranslation, without the copy, for the per-frame path.
inline void ComposeNode(S_MATRIX44& m, const float* s, const float* q, const float* t)
{
    const float x2 = q[0] + q[0], y2 = q[1] + q[1], z2 = q[2] + q[2];
    const float xx = q[0] * x2, yy = q[1] * y2, zz = q[2] * z2;
    const float xy = q[0] * y2, xz = q[0] * z2, yz = q[1] * z2;
    const float wx = q[3] * x2, wy = q[3] * y2, wz = q[3] * z2;
    const float sx = s ? s[0] : 1.0f, sy = s ? s[1] : 1.0f, sz = s ? s[2] : 1.0f;
    m.m[0][0] = sx * (1.0f - yy - zz);
    m.m[0][1] = sx * (xy + wz);
    m.m[0][2] = sx * (xz - wy);
    m.m[0][3] = 0.0f;
    m.m[1][0] = sy * (xy - wz);
    m.m[1][1] = sy * (1.0f - zz - xx);
    m.m[1][2] = sy * (yz + wx);
    m.m[1][3] = 0.0f;
    m.m[2][0] = sz * (xz + wy);
    m.m[2][1] = sz * (yz - wx);
    m.m[2][2] = sz * (1.0f - xx - yy);
    m.m[2][3] = 0.0f;
    m.m[3][0] = t[0];
    m.m[3][1] = t[1];
    m.m[3][2] = t[2];
    m.m[3][3] = 1.0f;
}

constexpr S_MATRIX44 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

}  // namespace

CModelInstance::~CModelInstance()
{
    ReleaseAll();
}

void CModelInstance::SetModelData(CModelData* model)
{
    Replace(m_pModelData, model);
    Bind(true);
}

void CModelInstance::SetMotion(CMotionData* motion)
{
    Replace(m_pMotion, motion);
}

void CModelInstance::SetSecondMotion(CMotionData* motion)
{
    Replace(m_pSecondMotion, motion);
}

void CModelInstance::SetThirdSlot(CResource* resource)
{
    Replace(m_pThird, resource);
}

void CModelInstance::ReleaseAll()
{
    m_Draw = S_MODEL_DRAW_INPUTS();
    ReleaseRef(m_pModelData);
    ReleaseRef(m_pMotion);
    ReleaseRef(m_pSecondMotion);
    ReleaseRef(m_pThird);
    m_pPlacement = nullptr;
    m_pParent = nullptr;
    Bind(true);
}

void CModelInstance::SetGroupIndex(uint32_t index)
{
    m_nGroup = index;
    Bind(true);
}

void CModelInstance::SetParent(CModelInstance* parent)
{
    // A parent that hangs, directly or not, from this instance would close a loop.
    for (const CModelInstance* p = parent; p; p = p->m_pParent)
        if (p == this)
            parent = nullptr;
    m_pParent = parent;
    Bind(false);
}

const S_MODEL_GROUP* CModelInstance::GetGroup() const
{
    if (!m_pModelData || m_nGroup >= m_pModelData->GetGroupCount(0))
        return nullptr;
    return m_pModelData->GetGroup(0, m_nGroup);
}

void CModelInstance::Bind(bool rebuild)
{
    const S_MODEL_GROUP* group = GetGroup();
    const S_MODEL_SKELETON* skeleton = group ? m_pModelData->At<S_MODEL_SKELETON>(group->nSkeleton) : nullptr;
    if (rebuild) {
        m_pSkeleton = skeleton;
        m_pNodes = skeleton ? m_pModelData->At<S_MODEL_NODE>(group->nNodes) : nullptr;
        const bool records = skeleton && (m_pNodes || skeleton->anWord[2] == 0);
        m_nNodes = records ? uint32_t(skeleton->anWord[2]) : 0;
        // The reader keeps 0 <= w5 <= w2.
        m_nMatrixNodes = records ? uint32_t(skeleton->anWord[5]) : 0;
        // Ids map to nodes through the table's first part; the second holds chain lengths.
        m_nTable = records ? uint32_t(skeleton->anWord[3]) : 0;
        m_bScaled = records && (skeleton->anWord[0] & 1);
        m_Matrices.assign(m_nNodes, kIdentity);
        m_Pose.resize(m_nNodes);
        for (uint32_t k = 0; k < m_nNodes; ++k) {
            const S_MODEL_NODE& n = m_pNodes[k];
            S_POSE& p = m_Pose[k];
            for (int c = 0; c < 3; ++c)
                p.afScale[c] = n.afScale[c];
            p.nScaleWord = 1;
            for (int c = 0; c < 4; ++c)
                p.afRotation[c] = n.afRotation[c];
            for (int c = 0; c < 3; ++c)
                p.afTranslation[c] = n.afTranslation[c];
            p.afTranslation[3] = n.fExtra;
        }
    }
    // The world pass takes each node's parent matrix as already built: a parent at or after its
    // child, or a chain running past the matrix count, would index a node out of range, so the
    // skeleton is marked invalid and never posed.
    if (!m_pParent) {
        // Free part: every node after the root hangs from an earlier one.
        m_bValid = true;
        for (uint32_t k = 1; k < m_nMatrixNodes && m_bValid; ++k)
            m_bValid = m_pNodes[k].nParent >= 0 && uint32_t(m_pNodes[k].nParent) < k;
    } else {
        m_bValid = CheckAttached();
    }
}

bool CModelInstance::CheckAttached() const
{
    if (!m_pSkeleton)
        return true;
    const int16_t* table = m_pSkeleton->GetIndexTable();
    const uint32_t first = uint32_t(m_pSkeleton->anWord[3]);
    const uint32_t chains = uint32_t(m_pSkeleton->anWord[4]);
    uint32_t k = 0;
    for (uint32_t i = 0; i < chains; ++i) {
        const uint32_t length = table[first + i] > 0 ? uint32_t(table[first + i]) : 0;
        if (k >= m_nMatrixNodes || m_nMatrixNodes - k - 1 < length)
            return false;
        for (uint32_t j = k + 1; j <= k + length; ++j)
            if (m_pNodes[j].nParent < 0 || uint32_t(m_pNodes[j].nParent) >= j)
                return false;
        k += length + 1;
    }
    return true;
}

int32_t CModelInstance::MapIndex(uint32_t index) const
{
    if (index >= m_nTable)
        return -1;
    const int32_t node = m_pSkeleton->GetIndexTable()[index];
    return node >= 0 && uint32_t(node) < m_nNodes ? node : -1;
}

int32_t CModelInstance::ParentNodeOfWord(int32_t word) const
{
    if (word >= 0)
        return uint32_t(word) < m_pParent->m_nNodes ? word : -1;
    return m_pParent->MapIndex(uint32_t(word) & 0x7FFFFFFFu);
}

S_MATRIX44* CModelInstance::RecordMatrix(uint32_t node, S_MATRIX44* out) const
{
    const S_MODEL_NODE& n = m_pNodes[node];
    const S_VECTOR4 q = {n.afRotation[0], n.afRotation[1], n.afRotation[2], n.afRotation[3]};
    const S_VECTOR4 t = {n.afTranslation[0], n.afTranslation[1], n.afTranslation[2], 1.0f};
    if (m_bScaled) {
        const S_VECTOR4 s = {n.afScale[0], n.afScale[1], n.afScale[2], 1.0f};
        return MatrixFromScaleRotationTranslation(out, s, q, t);
    }
    return MatrixFromRotationTranslation(out, q, t);
}

void CModelInstance::BuildNodeMatrices()
{
    for (uint32_t k = 0; k < m_nMatrixNodes; ++k)
        RecordMatrix(k, &m_Matrices[k]);
}

void CModelInstance::BuildNodeMatricesFromPose(const S_POSE* pose)
{
    for (uint32_t k = 0; k < m_nMatrixNodes; ++k)
        ComposeNode(m_Matrices[k], m_bScaled ? pose[k].afScale : nullptr, pose[k].afRotation, pose[k].afTranslation);
}

const S_MATRIX44* CModelInstance::FindNodeMatrix(int32_t node)
{
    if (node < 0)
        return m_pParent ? m_pParent->FindNodeMatrix(node & 0x7FFFFFFF) : nullptr;
    const int32_t k = MapIndex(uint32_t(node));
    return k >= 0 ? &m_Matrices[k] : nullptr;
}

S_MATRIX44* CModelInstance::GetNodeMatrix(int32_t node, S_MATRIX44* out)
{
    const S_MATRIX44* m = FindNodeMatrix(node);
    if (!m)
        return nullptr;
    *out = *m;
    return out;
}

S_MATRIX44* CModelInstance::GetNodeInverseMatrix(int32_t node, S_MATRIX44* out)
{
    const S_MATRIX44* m = FindNodeMatrix(node);
    if (!m)
        return nullptr;
    MatrixInverseAffine(out, *m);
    return out;
}

S_MATRIX44* CModelInstance::TransformByNode(int32_t node, S_MATRIX44* out, const S_MATRIX44& local)
{
    const S_MATRIX44* m = FindNodeMatrix(node);
    if (!m)
        return nullptr;
    MatrixMultiply(out, *m, local);
    return out;
}

S_MATRIX44* CModelInstance::GetNodeRestMatrix(int32_t node, S_MATRIX44* out)
{
    if (node < 0)
        return m_pParent ? m_pParent->GetNodeRestMatrix(node & 0x7FFFFFFF, out) : nullptr;
    int32_t k = MapIndex(uint32_t(node));
    if (k < 0)
        return nullptr;
    S_MATRIX44 r, p;
    RecordMatrix(uint32_t(k), &r);
    // Up through the parent words, at most once per node.
    for (uint32_t steps = 0; steps < m_nNodes; ++steps) {
        const int32_t parent = m_pNodes[k].nParent;
        if (parent < 0 || uint32_t(parent) >= m_nNodes)
            break;
        MatrixMultiply(&r, *RecordMatrix(uint32_t(parent), &p), r);
        k = parent;
    }
    if (m_pParent && m_pNodes[k].nParent < 0) {
        // The part's root hangs from the parent's node: the bound parent node for node 0, else
        // the table entry its parent word names.
        const int32_t index = (k == 0 && m_nParentNode >= 0) ? m_nParentNode : (m_pNodes[k].nParent & 0x7FFFFFFF);
        if (m_pParent->GetNodeRestMatrix(index, &p))
            MatrixMultiply(&r, p, r);
    }
    *out = r;
    return out;
}

}  // namespace qel2
