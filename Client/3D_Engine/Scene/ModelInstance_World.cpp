// Model instances: local node matrices to world matrices, free and attached, with and without
// per-node scale.
#include "Client/3D_Engine/Scene/ModelInstance.h"

namespace qel2 {

namespace {

// out = a x b for row vectors, where both are affine (column 3 = 0, 0, 0, 1). out may be a.
inline void MultiplyAffine(S_MATRIX44& out, const S_MATRIX44& a, const S_MATRIX44& b)
{
    float r[4][3];
    for (int i = 0; i < 4; ++i) {
        const float x = a.m[i][0], y = a.m[i][1], z = a.m[i][2];
        for (int j = 0; j < 3; ++j)
            r[i][j] = x * b.m[0][j] + y * b.m[1][j] + z * b.m[2][j];
    }
    for (int j = 0; j < 3; ++j)
        r[3][j] += b.m[3][j];
    for (int i = 0; i < 4; ++i) {
        out.m[i][0] = r[i][0];
        out.m[i][1] = r[i][1];
        out.m[i][2] = r[i][2];
    }
}

inline void ScaleOffset(S_MATRIX44& m, const S_VECTOR4& s)
{
    m.m[3][0] *= s.x;
    m.m[3][1] *= s.y;
    m.m[3][2] *= s.z;
}

// A node's own scale sizes its axes after every product is done.
void ScaleAxes(S_MATRIX44* m, const S_VECTOR4* scales, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k) {
        for (int c = 0; c < 3; ++c) {
            m[k].m[0][c] *= scales[k].x;
            m[k].m[1][c] *= scales[k].y;
            m[k].m[2][c] *= scales[k].z;
        }
    }
}

}  // namespace

void CModelInstance::UpdateWorldTransform(const S_MATRIX44& world)
{
    UpdateWorld(m_pPlacement ? m_pPlacement : &world, nullptr);
}

void CModelInstance::UpdateWorldTransformPlaced()
{
    UpdateWorld(m_pPlacement, nullptr);
}

void CModelInstance::UpdateWorldTransformScaled(const S_MATRIX44& world, const S_VECTOR4* scales)
{
    UpdateWorld(m_pPlacement ? m_pPlacement : &world, scales);
}

void CModelInstance::UpdateWorldTransformScaledPlaced(const S_VECTOR4* scales)
{
    UpdateWorld(m_pPlacement, scales);
}

void CModelInstance::UpdateWorld(const S_MATRIX44* root, const S_VECTOR4* scales)
{
    if (!m_bValid || m_nMatrixNodes == 0)
        return;
    if (m_pParent) {
        UpdateAttached(scales);
        return;
    }
    S_MATRIX44* node = m_Matrices.data();
    // Local matrices are affine; a root that is not takes the full product below it too.
    const bool affine = !root || (root->m[0][3] == 0.0f && root->m[1][3] == 0.0f &&
                                  root->m[2][3] == 0.0f && root->m[3][3] == 1.0f);
    if (root)
        MatrixMultiply(&node[0], *root, node[0]);
    for (uint32_t k = 1; k < m_nMatrixNodes; ++k) {
        const uint32_t parent = uint32_t(m_pNodes[k].nParent);
        if (scales)
            ScaleOffset(node[k], scales[parent]);
        if (affine)
            MultiplyAffine(node[k], node[k], node[parent]);
        else
            MatrixMultiply(&node[k], node[parent], node[k]);
    }
    if (scales)
        ScaleAxes(node, scales, m_nMatrixNodes);
}

void CModelInstance::UpdateAttached(const S_VECTOR4* scales)
{
    S_MATRIX44* node = m_Matrices.data();
    const int16_t* table = m_pSkeleton->GetIndexTable();
    const uint32_t first = uint32_t(m_pSkeleton->anWord[3]);
    const uint32_t chains = uint32_t(m_pSkeleton->anWord[4]);
    const S_MATRIX44* parentNodes = m_pParent->m_Matrices.data();
    uint32_t k = 0;
    for (uint32_t i = 0; i < chains; ++i) {
        // The binding checks keep every chain inside the matrix count.
        int32_t hang;
        if (i == 0 && m_nParentNode >= 0)
            hang = m_pParent->MapIndex(uint32_t(m_nParentNode));
        else
            hang = ParentNodeOfWord(m_pNodes[k].nParent);
        if (hang >= 0)
            MatrixMultiply(&node[k], parentNodes[hang], node[k]);
        const uint32_t length = table[first + i] > 0 ? uint32_t(table[first + i]) : 0;
        for (uint32_t j = k + 1; j <= k + length; ++j) {
            const uint32_t parent = uint32_t(m_pNodes[j].nParent);
            if (scales)
                ScaleOffset(node[j], scales[parent]);
            MatrixMultiply(&node[j], node[parent], node[j]);
        }
        k += length + 1;
    }
    if (scales)
        ScaleAxes(node, scales, m_nMatrixNodes);
}

}  // namespace qel2
