// The actor model's pick shape: the box of its bones, the ellipsoid of its body metrics, or the
// ellipsoid around its nodes.
#include "Client/Actor/Models/ActorModel.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/ActorTask.h"

#include <algorithm>
#include <cmath>

namespace {

S_VECTOR4 Translation(const S_MATRIX44& m)
{
    return {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
}

// The first three rows of a node matrix, each normalised (w = 0); false when a row is zero (or
// NaN), which would be divided by its zero length and give NaN axes.
bool NodeAxes(const S_MATRIX44& m, S_VECTOR4 axes[3])
{
    for (int r = 0; r < 3; ++r) {
        const float x = m.m[r][0], y = m.m[r][1], z = m.m[r][2];
        const float length = std::sqrt(x * x + y * y + z * z);
        if (!(length > 0.0f))
            return false;
        axes[r] = {x / length, y / length, z / length, 0.0f};
    }
    return true;
}

} // namespace

bool CActorModel::BuildPickShape(S_PICK_SHAPE& shape)
{
    if (!m_nVisible)
        return false;
    CActor* actor = FindActorForModel(m_nActorId);
    const CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    if (!character)
        return false;
    ClearBoneBounds();
    const uint32_t pickMode = (character->m_nStateWord >> 8) & 3u;
    if (pickMode == 1) {
        UpdateBoneBounds();
        if (!HasBoneBounds())
            return false;
        shape.nKind = 0;
        shape.vMin = m_aBoneBounds[0];
        shape.vMax = m_aBoneBounds[1];
        return true;
    }
    const S_BODY_METRICS* row = GetBodyRow();
    if (!row)
        return false;
    const S_VECTOR4 scale = GetScaleVector();
    const S_MATRIX44* node0 = GetBoneMatrix(0);

    // The shape the body metrics give: an ellipsoid around the pick node.
    const S_MATRIX44* pickNode = row->nPickNode >= 0 ? GetBoneMatrix(row->nPickNode) : nullptr;
    const float* half = row->afPickHalfSize;
    S_VECTOR4 axes[3];
    if (node0 && pickNode && half[0] != 0.0f && half[1] != 0.0f && half[2] != 0.0f && NodeAxes(*node0, axes)) {
        shape.nKind = 1;
        shape.vHalfSizes = {scale.x * half[0], scale.y * half[1], scale.z * half[2], 0.0f};
        shape.vOffset = {scale.x * row->afPickOffset[0], scale.y * row->afPickOffset[1],
                         scale.z * row->afPickOffset[2], 1.0f};
        std::copy(axes, axes + 3, shape.avAxes);
        shape.vCentre = Translation(*pickNode);
        return true;
    }

    // The shape around the nodes, by the look's model type.
    const S_MATRIX44* node1 = GetBoneMatrix(1);
    const int32_t type = m_pLook ? m_pLook->GetModelType() : -1;
    if (!node0 || !node1 || type < 0 || type > 3 || !NodeAxes(*node0, axes))
        return false;
    const S_VECTOR4 centre = Translation(*node1);
    const float* extent = row->afExtents;
    if (type == 3) {
        shape.vCentre = centre;
        shape.vHalfSizes = {scale.x * extent[0] * 1.2f, scale.y * extent[1] * 1.2f, scale.z * extent[2] * 1.2f, 0.0f};
    } else {
        // From the feet up to where the name plate stands, so the top of the head is inside.
        S_VECTOR4 label;
        GetLabelPoint(label);
        shape.vCentre = {centre.x, (m_vPosition.y + label.y) * 0.5f, centre.z, 1.0f};
        shape.vHalfSizes = {scale.x * extent[0], (label.y - m_vPosition.y) * 0.5f,
                            scale.z * std::max(extent[0], 3.0f * extent[2]), 0.0f};
    }
    std::copy(axes, axes + 3, shape.avAxes);
    shape.vOffset = {0.0f, 0.0f, 0.0f, 1.0f};
    shape.nKind = 1;
    return true;
}
