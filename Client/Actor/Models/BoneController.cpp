/*
 * Keeps a fixed list of override matrices, each tied to a node. The rotation and offset setters
 * build a whole matrix and store it through Set, so a slot holds only the last one written, not a
 * product of several. Each store also refreshes the list's active word.
 */
#include "Client/Actor/Models/BoneController.h"

#include "Client/Actor/Models/ActorModelMath.h"

#include <cmath>

CBoneController::CBoneController()
{
    Clear();
}

void CBoneController::Clear()
{
    m_List.nActive = 0;
    for (S_NODE_TRANSFORM_ENTRY& e : m_List.aEntries) {
        e.nNode = -1;
        e.mMatrix = IdentityMatrix();
    }
}

void CBoneController::UpdateActive()
{
    // Counted afresh over the slots, since freeing one may leave others in use.
    m_List.nActive = 0;
    for (const S_NODE_TRANSFORM_ENTRY& e : m_List.aEntries)
        if (e.nNode >= 0)
            m_List.nActive = 1;
}

void CBoneController::Set(int32_t slot, const S_MATRIX44& m, int32_t node)
{
    // A slot out of range is ignored without a report.
    if (slot < 0 || slot >= S_NODE_TRANSFORM_LIST::kEntries)
        return;
    S_NODE_TRANSFORM_ENTRY& e = m_List.aEntries[slot];
    // Any negative node is stored as -1 with an identity matrix, so a freed slot keeps no old
    // transform.
    e.nNode = node < 0 ? -1 : node;
    e.mMatrix = node < 0 ? IdentityMatrix() : m;
    UpdateActive();
}

void CBoneController::SetSlotRotation1(int32_t slot, float radians, int32_t node)
{
    S_MATRIX44 m = IdentityMatrix();
    const float s = std::sin(radians), c = std::cos(radians);
    // With row vectors, a positive quarter turn takes y to z.
    m.m[1][1] = c;
    m.m[1][2] = s;
    m.m[2][1] = -s;
    m.m[2][2] = c;
    Set(slot, m, node);
}

void CBoneController::SetSlotRotation2(int32_t slot, float radians, int32_t node)
{
    S_MATRIX44 m = IdentityMatrix();
    const float s = std::sin(radians), c = std::cos(radians);
    // A positive quarter turn takes x to y.
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    Set(slot, m, node);
}

void CBoneController::SetSlotRotation3(int32_t slot, float radians, int32_t node)
{
    S_MATRIX44 m = IdentityMatrix();
    const float s = std::sin(radians), c = std::cos(radians);
    // A positive quarter turn takes z to x.
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    Set(slot, m, node);
}

void CBoneController::SetSlotOffset(int32_t slot, float x, float y, float z, int32_t node)
{
    S_MATRIX44 m;
    Mat44FromTranslation(&m, {x, y, z, 1.0f});
    Set(slot, m, node);
}

int32_t CBoneController::GetSlotNode(int32_t slot) const
{
    return slot >= 0 && slot < S_NODE_TRANSFORM_LIST::kEntries ? m_List.aEntries[slot].nNode : -1;
}

const S_MATRIX44* CBoneController::GetSlotMatrix(int32_t slot) const
{
    return slot >= 0 && slot < S_NODE_TRANSFORM_LIST::kEntries ? &m_List.aEntries[slot].mMatrix : nullptr;
}
