/*
 * Holds a table of extra matrices, each tied to a model part. The rotation and translation setters
 * build a matrix and hand it to Set, which fills the entry for a part of 0 or more and frees it
 * for a negative one. The any-set flag follows these changes, so it can be read without a scan.
 */
#include "Client/Actor/Models/PartTransformTable.h"

#include "Client/Actor/Models/ModelGeometry.h"

namespace {

S_MATRIX44 Identity()
{
    S_MATRIX44 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

} // namespace

CPartTransformTable::CPartTransformTable()
{
    for (S_PART_TRANSFORM& entry : m_aEntries)
        entry.mMatrix = Identity();
}

void CPartTransformTable::Set(int32_t index, const S_MATRIX44& matrix, int32_t part)
{
    if (index < 0 || index >= kEntries)
        return;
    S_PART_TRANSFORM& entry = m_aEntries[index];
    if (part >= 0) {
        m_nAnySet = 1;
        entry.nPart = part;
        entry.mMatrix = matrix;
        return;
    }
    entry.nPart = -1;
    entry.mMatrix = Identity();
    // The freed entry may have been the last one in use, so the table is scanned again to bring
    // the flag down to 0. Filling an entry can only raise the flag and needs no scan.
    FindLastUsed();
}

void CPartTransformTable::SetRotationX(int32_t index, float angle, int32_t part)
{
    S_MATRIX44 m;
    MatrixRotationX(m, angle);
    Set(index, m, part);
}

void CPartTransformTable::SetRotationY(int32_t index, float angle, int32_t part)
{
    S_MATRIX44 m;
    MatrixRotationY(m, angle);
    Set(index, m, part);
}

void CPartTransformTable::SetRotationZ(int32_t index, float angle, int32_t part)
{
    S_MATRIX44 m;
    MatrixRotationZ(m, angle);
    Set(index, m, part);
}

void CPartTransformTable::SetTranslation(int32_t index, float x, float y, float z, int32_t part)
{
    S_MATRIX44 m = Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    Set(index, m, part);
}

int32_t CPartTransformTable::FindLastUsed()
{
    for (int32_t i = kEntries - 1; i >= 0; --i) {
        if (m_aEntries[i].nPart >= 0) {
            m_nAnySet = 1;
            return i;
        }
    }
    m_nAnySet = 0;
    return -1;
}
