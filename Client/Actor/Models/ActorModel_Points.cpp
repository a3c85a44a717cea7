// The actor model's points, heights, bounds and scale.
#include "Client/Actor/Models/ActorModel.h"

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Models/ActorModelMath.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Replay/PacketRecorder.h"

#include <algorithm>
#include <cmath>

namespace {
// Row 3 holds the translation because points multiply from the left as rows; w is set to 1 so the
// result is a point whatever the matrix holds there.
S_VECTOR4 Translation(const S_MATRIX44& m)
{
    return {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
}
} // namespace

// Null when the body has no such node, so each caller here tests the result and has its own
// fallback.
const S_MATRIX44* CActorModel::GetBoneMatrix(int32_t node) const
{
    return m_Body.FindNodeMatrix(node);
}

void CActorModel::GetReferencePoint(S_VECTOR4& out) const
{
    out = {m_vPosition.x, m_vPosition.y + 150.0f, m_vPosition.z, 1.0f};
}

// Mode 0 measures the head node from the model's position: a head at y 180 on a model at y 20
// gives 160. Without a row or node it falls through to mode 1, the top of the model box, used as
// it is without subtracting the position. Other modes give 0.
float CActorModel::GetHeight(int32_t which) const
{
    if (which == 0) {
        const S_BODY_METRICS* row = GetBodyRow();
        if (const S_MATRIX44* head = row ? GetBoneMatrix(row->nHeadNode) : nullptr)
            return head->m[3][1] - m_vPosition.y;
        which = 1;
    }
    if (which == 1) {
        S_VECTOR4 lo, hi;
        return m_Body.GetModelBox(lo, hi) ? hi.y : 0.0f;
    }
    return 0.0f;
}

// The longest edge of the model box, so 40 x 180 x 30 gives 180; 0 without a box.
float CActorModel::GetFirstPartExtent() const
{
    S_VECTOR4 lo, hi;
    if (!m_Body.GetModelBox(lo, hi))
        return 0.0f;
    return std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
}

// On false the output is left untouched.
bool CActorModel::GetNode1Position(S_VECTOR4& out) const
{
    const S_MATRIX44* node = GetBoneMatrix(1);
    if (!node)
        return false;
    out = Translation(*node);
    return true;
}

void CActorModel::GetTopPoint(S_VECTOR4& out) const
{
    const S_BODY_METRICS* row = GetBodyRow();
    // Node 0 does not count as a head here, unlike in GetHeight, which hands the row's node on
    // unchecked.
    const int32_t head = row && row->nHeadNode > 0 ? row->nHeadNode : -1;
    if (const S_MATRIX44* node = GetBoneMatrix(head)) {
        out = Translation(*node);
        return;
    }
    out = m_vPosition;
    // The box top serves as a height above the position; until the body has node matrices a fixed
    // 150 takes its place.
    out.y += m_Body.HasNodeMatrices() ? GetHeight(1) : 150.0f;
    out.w = 1.0f;
}

void CActorModel::GetHeadPoint(S_VECTOR4& out) const
{
    // The lift grows with camera distance: 50 at distance 0 and 50 x 1.225 = 61.25 at distance
    // 1000.
    const float f50 = 50.0f * (1.0f + 9.0f * 0.000025f * m_fCameraDistance);
    if (!GetActorCamera().HasCamera() || !m_pLook) {
        GetTopPoint(out);
        out.y += 50.0f;
        return;
    }
    // Model type 3 takes its own node and height from the body row instead of the top point used
    // by the other types.
    if (m_pLook->GetModelType() == 3) {
        const S_BODY_METRICS* row = GetBodyRow();
        const S_MATRIX44* node = row ? GetBoneMatrix(row->nHeadPointNode) : nullptr;
        if (node) {
            out = Translation(*node);
            out.y += row->fHeadPointHeight + f50;
        } else {
            // Without its head-point node (or base row) the point stands where the others fall
            // back to.
            out = {m_vPosition.x, m_vPosition.y + 150.0f, m_vPosition.z, 1.0f};
        }
        return;
    }
    GetTopPoint(out);
    out.y += f50;
}

// The offset is added along the world axes, so it does not turn with the model.
void CActorModel::GetMarkerPoint(S_VECTOR4& out) const
{
    GetHeadPoint(out);
    out.x += m_vMarkerOffset.x;
    out.y += m_vMarkerOffset.y;
    out.z += m_vMarkerOffset.z;
}

// Writes a point on every path. The result is 1 only for an actor of kind 2 placed from its top
// point, and 0 otherwise, fallbacks included.
int32_t CActorModel::GetLabelPoint(S_VECTOR4& out) const
{
    // The recorded player of a replay stands for the own player.
    int32_t id = m_nActorId;
    const uint32_t recorded = GetReplayPlayerId();
    if (recorded != 0 && static_cast<uint32_t>(id) == recorded)
        id = static_cast<int32_t>(GetActorWorld().OwnPlayerId());
    const CActor* actor = GetActorWorld().FindWorldActor(id);
    // This kind test is what permits the cast to CCharacter below; the two must change together.
    const bool character = actor && actor->GetKind() >= 1 && actor->GetKind() <= 3;
    if (!GetActorCamera().HasCamera() || !character || !m_pLook) {
        out = {m_vPosition.x, m_vPosition.y + 150.0f, m_vPosition.z, 1.0f};
        return 0;
    }
    const CCharacter& who = static_cast<const CCharacter&>(*actor);
    const int32_t type = m_pLook->GetModelType();
    // These types hang the label on a bone. The raised height is applied before the label height
    // is added: bone at 120, raised height 160 and label height 20 give 180.
    if (type == 2 || type == 3) {
        const S_MATRIX44* bone = GetBoneMatrix(m_nLabelBone);
        if (!bone) {
            out = {m_vPosition.x, m_vPosition.y + 150.0f, m_vPosition.z, 1.0f};
            return 0;
        }
        out = Translation(*bone);
        float y = out.y;
        if (who.m_nRaisedLabel)
            y = std::max(y, who.m_fRaisedLabelHeight);
        out.y = m_fLabelHeight + y;
        return 0;
    }
    GetTopPoint(out);
    // The raised height can only lift the label, never pull it below the top point.
    if (who.m_nRaisedLabel && who.m_fRaisedLabelHeight > out.y)
        out.y = who.m_fRaisedLabelHeight;
    if (actor->GetKind() == 2) {
        out.y += 25.0f;
        return 1;
    }
    // Grows with distance as in GetHeadPoint, from 30 at distance 0 to 36.75 at 1000; the kind 2
    // lift above stays at 25.
    out.y += 30.0f * (1.0f + 9.0f * 0.000025f * m_fCameraDistance);
    return 0;
}

// Halfway between node 1 and the midpoint of a node pair chosen by gender index. With node 1 at y
// 100 and the pair at 140 and 144, the pair's middle is 142 and the result 121. If one of the
// three nodes is absent, the label point is used.
void CActorModel::GetBodyCenter(S_VECTOR4& out) const
{
    const bool second = GetGenderIndex() == 1;
    const S_MATRIX44* hips = GetBoneMatrix(1);
    const S_MATRIX44* a = GetBoneMatrix(second ? 14 : 12);
    const S_MATRIX44* b = GetBoneMatrix(second ? 15 : 13);
    if (hips && a && b) {
        const S_VECTOR4 pa = Translation(*a), pb = Translation(*b), ph = Translation(*hips);
        const S_VECTOR4 pair = {(pa.x + pb.x) * 0.5f, (pa.y + pb.y) * 0.5f, (pa.z + pb.z) * 0.5f, 1.0f};
        out = {(ph.x + pair.x) * 0.5f, (ph.y + pair.y) * 0.5f, (ph.z + pair.z) * 0.5f, 1.0f};
        return;
    }
    GetLabelPoint(out);
}

// Boxes node positions, not the surface around them. Without a node list the count is ignored and
// the current level's nodes are walked. On false the corners are unchanged.
bool CActorModel::GetNodeBox(S_VECTOR4& minimum, S_VECTOR4& maximum, const int32_t* nodes, int32_t count) const
{
    if (!m_Body.HasModel())
        return false;
    const int32_t n = nodes ? count : static_cast<int32_t>(m_Body.GetLevelNodeCount(m_Body.GetLevel()));
    bool any = false;
    for (int32_t i = 0; i < n; ++i) {
        const S_MATRIX44* node = GetBoneMatrix(nodes ? nodes[i] : i);
        if (!node)
            continue;
        const S_VECTOR4 p = Translation(*node);
        // The first node found seeds both corners, so no artificial starting value can widen the
        // box; absent nodes are skipped.
        if (!any) {
            minimum = maximum = p;
            any = true;
            continue;
        }
        minimum = {std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z), 1.0f};
        maximum = {std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z), 1.0f};
    }
    return any;
}

void CActorModel::GetCenterPoint(S_VECTOR4& out) const
{
    const S_BODY_METRICS* row = GetBodyRow();
    const S_MATRIX44* root = GetBoneMatrix(0);
    if (row && root) {
        // The row's centre is in the space of node 0, so it moves and turns with that node.
        Vec4Transform(&out, *root, {row->afCentre[0], row->afCentre[1], row->afCentre[2], 1.0f});
        out.w = 1.0f;
        return;
    }
    out = m_vPosition;
}

// The same centre left untransformed and with its height dropped: a horizontal offset only.
void CActorModel::GetCenterOffset(S_VECTOR4& out) const
{
    const S_BODY_METRICS* row = GetBodyRow();
    out = row ? S_VECTOR4{row->afCentre[0], 0.0f, row->afCentre[2], 1.0f} : S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f};
}

// x and z share one factor, y has its own; the model scale multiplies both.
S_VECTOR4 CActorModel::GetScaleVector() const
{
    const S_BODY_METRICS* row = GetBodyRow();
    if (!row)
        return {m_fModelScale, m_fModelScale, m_fModelScale, 1.0f};
    return {m_fModelScale * row->fScaleXZ, m_fModelScale * row->fScaleY, m_fModelScale * row->fScaleXZ, 1.0f};
}

// A box from the largest extent r, centred on the row's x and z but running from -0.1 r to 2.1 r
// in height. With r 50 and centre x 10, x runs from -40 to 60 and y from -5 to 105. Without a row
// both corners fall on the origin.
void CActorModel::UpdateBounds()
{
    const S_BODY_METRICS* row = GetBodyRow();
    float r = 0.0f;
    float cx = 0.0f, cz = 0.0f;
    if (row) {
        r = std::max({row->afExtents[0], row->afExtents[1], row->afExtents[2]});
        cx = row->afCentre[0];
        cz = row->afCentre[2];
    }
    m_aBounds[0] = {cx - r, -0.1f * r, cz - r, 1.0f};
    m_aBounds[1] = {cx + r, 2.1f * r, cz + r, 1.0f};
    m_mWorld = m_Body.GetWorldMatrix();
}

void CActorModel::UpdateBoneBounds()
{
    // Clearing first matters when no node is found: the corners stay equal, which HasBoneBounds
    // reads as no box.
    ClearBoneBounds();
    const uint32_t n = m_Body.GetLevelNodeCount(m_Body.GetLevel());
    bool first = true;
    for (uint32_t i = 0; i < n; ++i) {
        const S_MATRIX44* node = GetBoneMatrix(static_cast<int32_t>(i));
        // Stops at the first absent node, where GetNodeBox would skip it and go on.
        if (!node)
            break;
        const S_VECTOR4 p = Translation(*node);
        if (first) {
            m_aBoneBounds[0] = m_aBoneBounds[1] = p;
            first = false;
            continue;
        }
        m_aBoneBounds[0] = {std::min(m_aBoneBounds[0].x, p.x), std::min(m_aBoneBounds[0].y, p.y),
                             std::min(m_aBoneBounds[0].z, p.z), 1.0f};
        m_aBoneBounds[1] = {std::max(m_aBoneBounds[1].x, p.x), std::max(m_aBoneBounds[1].y, p.y),
                             std::max(m_aBoneBounds[1].z, p.z), 1.0f};
    }
}

// Equal corners mean no box, so a model with a single node has none either. One edge of kEpsilon
// or more is enough, which lets a flat box count.
bool CActorModel::HasBoneBounds() const
{
    const S_VECTOR4& a = m_aBoneBounds[0];
    const S_VECTOR4& b = m_aBoneBounds[1];
    return !(std::fabs(a.x - b.x) < kEpsilon && std::fabs(a.y - b.y) < kEpsilon && std::fabs(a.z - b.z) < kEpsilon);
}

void CActorModel::ClearBoneBounds()
{
    m_aBoneBounds[0] = m_aBoneBounds[1] = {0.0f, 0.0f, 0.0f, 1.0f};
}
