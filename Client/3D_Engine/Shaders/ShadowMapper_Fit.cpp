// The shadow mapper's fit: the light view, boxes and frustums clipped against each other, the
// casters' and receivers' bounds in light space, and the projection that covers where both meet.
#include "Client/3D_Engine/Shaders/ShadowMapper.h"

#include "Client/3D_Engine/Scene/EngineMath.h"

#include <algorithm>
#include <cmath>

namespace qel2 {

namespace {

// A box or a frustum: eight corners numbered by bits (bit 2: x or right from the far side, bit
// 1: y or up, bit 0: z or near/far) and six planes (n, d) holding a point q inside when
// n.q + d >= 0.
struct S_HULL {
    S_VECTOR4 aCorner[8];
    float aPlane[6][4];
};

// Each pair differs in exactly one corner bit, so it is a real edge: 0 and 4 differ only in x or
// right. Changing the corner numbering in BoxHull or FrustumHull would turn these pairs into
// diagonals and spoil CutEdges.
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Eight corners of either hull can be taken before any edge is cut, 16 in all, so at least eight
// places remain for cut points. CutEdges stops when the array is full.
constexpr int kMaxClipPoints = 24;
// The band around 1 in which a direction's |y| counts as vertical, roughly 2.8 degrees from the
// axis. It only works for directions of unit length.
constexpr float kUpSwitchLow = 0.9988079f;
constexpr float kUpSwitchHigh = 1.0011921f;
// Keeps the near distance above zero: the perspective projection divides by light-space z, and box
// corners may lie at or behind the light.
constexpr float kNearestZ = 0.00001f;
constexpr float kZeroDepthRange = 0.01f;

S_VECTOR4 Point(float x, float y, float z)
{
    return S_VECTOR4{x, y, z, 1.0f};
}

S_VECTOR4 Sub(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return S_VECTOR4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

float Dot3(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length3(const S_VECTOR4& v)
{
    return std::sqrt(Dot3(v, v));
}

S_VECTOR4 Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return S_VECTOR4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

S_VECTOR4 Normalize3(const S_VECTOR4& v)
{
    const float len = Length3(v);
    // Written as a negated comparison so that a NaN length gives the zero vector too, just like a
    // zero length. Callers get no division by zero, but they may get a direction of length 0.
    if (!(len > 0.0f))
        return S_VECTOR4{0.0f, 0.0f, 0.0f, 0.0f};
    return S_VECTOR4{v.x / len, v.y / len, v.z / len, 0.0f};
}

// A point (w taken as 1) through a matrix, row vector.
S_VECTOR4 TransformPoint(const S_VECTOR4& p, const S_MATRIX44& m)
{
    S_VECTOR4 out;
    out.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    out.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    out.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    out.w = 1.0f;
    return out;
}

float PlaneValue(const float plane[4], const S_VECTOR4& q)
{
    return plane[0] * q.x + plane[1] * q.y + plane[2] * q.z + plane[3];
}

// Inside with a little room for the rounding of large world coordinates.
bool InsidePlane(const float plane[4], const S_VECTOR4& q)
{
    // The room grows with the plane's offset: at d = 1000 it is 0.0001 + 0.01 = 0.0101 units, at d
    // = 0 just 0.0001. This is a distance only because the plane normals have unit length.
    return PlaneValue(plane, q) >= -(1e-4f + 1e-5f * std::fabs(plane[3]));
}

// A cut point lies on the plane that made it, but rounding may leave it slightly outside. CutEdges
// passes that plane as skip, so only the other five decide.
bool InsideAll(const S_HULL& hull, const S_VECTOR4& q, int skip = -1)
{
    for (int p = 0; p < 6; ++p)
        if (p != skip && !InsidePlane(hull.aPlane[p], q))
            return false;
    return true;
}

void SetPlane(float plane[4], const S_VECTOR4& normal, const S_VECTOR4& through)
{
    plane[0] = normal.x;
    plane[1] = normal.y;
    plane[2] = normal.z;
    // The offset gives the point passed in the value 0. With normal (0, 0, 1) through z = 3, d is
    // -3, so a point at z = 5 has the value 2 and one at z = 1 has -2, outside.
    plane[3] = -Dot3(normal, through);
}

S_HULL BoxHull(const S_SHADOW_BOX& box)
{
    S_HULL hull;
    const S_VECTOR4& lo = box.vMin;
    const S_VECTOR4& hi = box.vMax;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the sides: i = 5 (binary 101) gives hi.x, lo.y, hi.z. kEdges and
        // the far corners below rely on this numbering.
        const S_VECTOR4 c = Point((i & 4) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 1) ? hi.z : lo.z);
        hull.aCorner[i] = box.pWorld ? TransformPoint(c, *box.pWorld) : c;
    }
    if (box.pWorld) {
        const S_MATRIX44& w = *box.pWorld;
        for (int axis = 0; axis < 3; ++axis) {
            // The world rows serve as face normals once scale is divided out, which expects them
            // to be perpendicular to each other. A mirrored axis still works, because the corners
            // were moved by the same row and the far corner stays on the positive side of n.
            const S_VECTOR4 n = Normalize3(S_VECTOR4{w.m[axis][0], w.m[axis][1], w.m[axis][2], 0.0f});
            // The corner that differs from corner 0 only along this axis: 4 for x, 2 for y, 1 for
            // z. The opposite face passes through it.
            const int farCorner = axis == 0 ? 4 : axis == 1 ? 2 : 1;
            SetPlane(hull.aPlane[2 * axis], n, hull.aCorner[0]);
            SetPlane(hull.aPlane[2 * axis + 1], S_VECTOR4{-n.x, -n.y, -n.z, 0.0f}, hull.aCorner[farCorner]);
        }
    } else {
        const float planes[6][4] = {{1, 0, 0, -lo.x}, {-1, 0, 0, hi.x}, {0, 1, 0, -lo.y},
                                    {0, -1, 0, hi.y}, {0, 0, 1, -lo.z}, {0, 0, -1, hi.z}};
        for (int p = 0; p < 6; ++p)
            for (int k = 0; k < 4; ++k)
                hull.aPlane[p][k] = planes[p][k];
    }
    return hull;
}

// A frustum from its apex, its unit direction, up and right axes, near and far distances and
// the tangents of its half-angles (t vertically, s horizontally). Side planes face inwards.
S_HULL FrustumHull(const S_VECTOR4& eye, const S_VECTOR4& dir, const S_VECTOR4& up, const S_VECTOR4& right,
                   float zn, float zf, float t, float s)
{
    S_HULL hull;
    for (int i = 0; i < 8; ++i) {
        // The cross-section grows with distance: with zf = 10, t = 0.5 and s = 1, the far corners
        // lie 5 up or down and 10 left or right of the axis, while the near ones use zn in the
        // same way.
        const float k = (i & 1) ? zf : zn;
        const float su = (i & 2) ? 1.0f : -1.0f;
        const float sr = (i & 4) ? 1.0f : -1.0f;
        hull.aCorner[i] = Point(eye.x + k * dir.x + su * k * t * up.x + sr * k * s * right.x,
                                eye.y + k * dir.y + su * k * t * up.y + sr * k * s * right.y,
                                eye.z + k * dir.z + su * k * t * up.z + sr * k * s * right.z);
    }
    SetPlane(hull.aPlane[0], dir, hull.aCorner[0]);
    SetPlane(hull.aPlane[1], S_VECTOR4{-dir.x, -dir.y, -dir.z, 0.0f}, hull.aCorner[1]);
    // Sides through the eye and the far edges: right (x far), left, top, bottom.
    const int sides[4][2] = {{5, 7}, {1, 3}, {3, 7}, {1, 5}};
    const float mid = (zn + zf) * 0.5f;
    const S_VECTOR4 centre = Point(eye.x + mid * dir.x, eye.y + mid * dir.y, eye.z + mid * dir.z);
    for (int p = 0; p < 4; ++p) {
        S_VECTOR4 n = Normalize3(Cross(Sub(hull.aCorner[sides[p][0]], eye), Sub(hull.aCorner[sides[p][1]], eye)));
        // The sign of the cross product depends on the corner order and on which way right points,
        // and the two callers build right in opposite senses. Comparing with a point on the axis
        // turns each side plane inwards whatever the handedness.
        if (Dot3(n, Sub(centre, eye)) < 0.0f)
            n = S_VECTOR4{-n.x, -n.y, -n.z, 0.0f};
        SetPlane(hull.aPlane[2 + p], n, eye);
    }
    return hull;
}

// Cuts the edges of one hull by the planes of the other; points inside the other's remaining
// planes are taken.
void CutEdges(const S_HULL& edges, const S_HULL& planes, S_VECTOR4* out, int& count)
{
    for (const auto& e : kEdges) {
        const S_VECTOR4& a = edges.aCorner[e[0]];
        const S_VECTOR4& b = edges.aCorner[e[1]];
        for (int p = 0; p < 6 && count < kMaxClipPoints; ++p) {
            const float va = PlaneValue(planes.aPlane[p], a);
            const float vb = PlaneValue(planes.aPlane[p], b);
            // Only an edge whose ends lie on different sides is cut, which also means va - vb
            // cannot be zero below.
            if ((va < 0.0f) == (vb < 0.0f))
                continue;
            // The share of the way from a to b where the value reaches 0: va = 3 and vb = -1 give
            // t = 0.75. At t = 0 the cut is corner a itself, which ClipBoxByFrustum has already
            // tested as a corner, so it is passed over.
            const float t = va / (va - vb);
            if (!(t > 0.0f && t <= 1.0f))
                continue;
            const S_VECTOR4 q = Point(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
            if (InsideAll(planes, q, p))
                out[count++] = q;
        }
    }
}

// Up to 24 points of the intersection of a box and a frustum.
int ClipBoxByFrustum(const S_HULL& box, const S_HULL& frustum, S_VECTOR4 out[kMaxClipPoints])
{
    // First the corners of each hull that lie in the other, then the cuts of each hull's edges by
    // the other's planes; both directions are needed because a frustum edge may pierce a box face
    // without any box edge being cut. Points may repeat, which does no harm to callers that only
    // grow bounds. The result is 0 when nothing meets.
    int count = 0;
    int boxInside = 0;
    for (const S_VECTOR4& c : box.aCorner)
        if (InsideAll(frustum, c)) {
            ++boxInside;
            out[count++] = c;
        }
    int frustumInside = 0;
    for (const S_VECTOR4& c : frustum.aCorner)
        if (InsideAll(box, c)) {
            ++frustumInside;
            if (count < kMaxClipPoints)
                out[count++] = c;
        }
    // When one hull lies wholly inside the other, the intersection is that inner hull and its
    // corners already describe it, so no edge needs cutting.
    if (boxInside == 8 || frustumInside == 8)
        return count;
    CutEdges(box, frustum, out, count);
    CutEdges(frustum, box, out, count);
    return count;
}

void GrowBounds(S_VECTOR4 bounds[2], const S_VECTOR4& q)
{
    bounds[0].x = std::min(bounds[0].x, q.x);
    bounds[0].y = std::min(bounds[0].y, q.y);
    bounds[0].z = std::min(bounds[0].z, q.z);
    bounds[1].x = std::max(bounds[1].x, q.x);
    bounds[1].y = std::max(bounds[1].y, q.y);
    bounds[1].z = std::max(bounds[1].z, q.z);
    bounds[0].w = bounds[1].w = 1.0f;
}

void ResetPair(S_VECTOR4 bounds[2])
{
    // Minimum above maximum marks the pair as empty: the first point grown into it replaces both
    // ends, and IsValidBox is false until then.
    bounds[0] = S_VECTOR4{kShadowBoundsFar, kShadowBoundsFar, kShadowBoundsFar, 1.0f};
    bounds[1] = S_VECTOR4{-kShadowBoundsFar, -kShadowBoundsFar, -kShadowBoundsFar, 1.0f};
}

S_SHADOW_EXTENT FreshExtent()
{
    // The tangents start at 0 because they are maxima of absolute values; near and far start
    // crossed, so the first point sets both.
    return S_SHADOW_EXTENT{0.0f, 0.0f, kShadowBoundsFar, -kShadowBoundsFar};
}

void GrowExtent(S_SHADOW_EXTENT& a, const S_VECTOR4& q)
{
    // A point at z = 0 has no finite tangent and only affects near and far. The point (2, 1, 4)
    // gives tangents 0.5 and 0.25. Points behind the light count by absolute tangent and can pull
    // fNear below zero, so the users of an extent clamp it to kNearestZ.
    if (q.z != 0.0f) {
        a.fTanX = std::max(a.fTanX, std::fabs(q.x / q.z));
        a.fTanY = std::max(a.fTanY, std::fabs(q.y / q.z));
    }
    a.fNear = std::min(a.fNear, q.z);
    a.fFar = std::max(a.fFar, q.z);
}

S_SHADOW_EXTENT Combine(const S_SHADOW_EXTENT& a, const S_SHADOW_EXTENT& b)
{
    // An intersection: the narrower tangents, the later near and the earlier far. Extents that
    // don't meet come out with fNear above fFar, which callers have to check.
    return S_SHADOW_EXTENT{std::min(a.fTanX, b.fTanX), std::min(a.fTanY, b.fTanY), std::max(a.fNear, b.fNear),
                           std::min(a.fFar, b.fFar)};
}

// The union of world-space boxes (each box's corners through its world matrix).
void GrowCommonBox(S_VECTOR4 common[2], const S_SHADOW_BOX& box)
{
    const S_HULL hull = BoxHull(box);
    for (const S_VECTOR4& c : hull.aCorner)
        GrowBounds(common, c);
}

bool IsValidBox(const S_VECTOR4 box[2])
{
    return box[0].x <= box[1].x && box[0].y <= box[1].y && box[0].z <= box[1].z;
}

} // namespace

// ---- light view

S_VECTOR4 CShadowMapper::UpVectorFor(const S_VECTOR4& direction)
{
    const float y = std::fabs(direction.y);
    // Near the vertical, crossing (0, 1, 0) with the direction would give almost nothing and
    // BasisMatrix would lose its right axis, so z takes over as up.
    if (y > kUpSwitchLow && y < kUpSwitchHigh)
        return S_VECTOR4{0.0f, 0.0f, 1.0f, 0.0f};
    return S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f};
}

S_MATRIX44 CShadowMapper::BasisMatrix(const S_VECTOR4& direction, const S_VECTOR4& up, const S_VECTOR4& position)
{
    const S_VECTOR4 d = Normalize3(direction);
    // up only needs to be roughly upright: right is built perpendicular to up and d, then the true
    // up from d and right. If up is parallel to d, both rows become zero and the matrix can't be
    // inverted.
    const S_VECTOR4 right = Normalize3(Cross(up, d));
    const S_VECTOR4 up2 = Normalize3(Cross(d, right));
    S_MATRIX44 m = {};
    const S_VECTOR4 rows[3] = {right, up2, d};
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
        m.m[r][3] = 0.0f;
    }
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    m.m[3][3] = 1.0f;
    return m;
}

void CShadowMapper::ResetBounds()
{
    ResetCasterBounds();
    ResetReceiverBounds();
}

void CShadowMapper::ResetCasterBounds()
{
    ResetPair(m_aCasterBounds);
    m_CasterExtent = FreshExtent();
}

void CShadowMapper::ResetReceiverBounds()
{
    ResetPair(m_aReceiverBounds);
    m_ReceiverExtent = FreshExtent();
}

void CShadowMapper::LightSpaceCorners(const S_SHADOW_BOX& box, S_VECTOR4 out[8]) const
{
    const S_HULL hull = BoxHull(box);
    // Depends on the light view that CollectCasters built, so receivers can be tested only after
    // the casters of the frame are taken.
    for (int i = 0; i < 8; ++i)
        out[i] = TransformPoint(hull.aCorner[i], m_mLightView);
}

float CShadowMapper::LightRange() const
{
    // The light record holds the range squared, in a different row for a spot light. Zero or less
    // yields range 0, which avoids the root of a negative number.
    const float squared = m_nTechnique == SHADOW_TECHNIQUE_SPOT ? m_aLight[4].w : m_aLight[3].w;
    return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

bool CShadowMapper::InReach(const S_VECTOR4& q, float farthest) const
{
    const float len = Length3(q);
    if (m_nTechnique == SHADOW_TECHNIQUE_POINT)
        return len <= farthest;
    // A corner at the light itself has no direction to compare with the cone.
    if (!(len > 0.0f))
        return false;
    // z / len is the cosine of the angle to the light axis, so larger means closer to the axis.
    // For q = (0, 3, 4) it is 4 / 5 = 0.8, which a cone cosine of 0.866 refuses. The distance
    // limit here is on z, not on the length as for a point light.
    return q.z / len >= m_fConeCosine && q.z <= farthest;
}

// ---- casters

void CShadowMapper::CollectCasters()
{
    if (m_nTechnique == SHADOW_TECHNIQUE_DIRECTIONAL)
        CollectDirectional();
    else if (m_nTechnique == SHADOW_TECHNIQUE_POINT || m_nTechnique == SHADOW_TECHNIQUE_SPOT)
        CollectPerspective();
    // The array belongs to the owner, so the pointer is dropped after use, also for an unknown
    // technique. SetCasters has to run again before the next collection.
    m_pCasters = nullptr;
    m_nCasterCount = 0;
}

void CShadowMapper::CollectDirectional()
{
    // Without casters the light view and bounds stay as they were, so the bounds must have been
    // reset for the receivers to be refused.
    if (!m_pCasters || m_nCasterCount == 0)
        return;
    const S_VECTOR4 d = m_aLight[0];
    // A directional light has no position, so its view is placed at the camera's eye. The basis
    // maps light space to world space, and its inverse is the view.
    const S_MATRIX44 basis = BasisMatrix(d, UpVectorFor(d), m_Camera.vEye);
    MatrixInverseRigid(&m_mLightView, basis);

    const S_VECTOR4 eye = m_Camera.vEye;
    const S_VECTOR4 dir = Normalize3(Sub(m_Camera.vTarget, eye));
    const S_VECTOR4 right = Normalize3(Cross(dir, m_Camera.vUp));
    const S_VECTOR4 up = Normalize3(Cross(right, dir));
    const float t = std::tan(m_Camera.fFov * 0.5f);
    // The field of view is vertical: t is the tangent of its half, and the aspect ratio widens it
    // horizontally. At an aspect of 1.5 and t = 0.4 the horizontal tangent is 0.6.
    const S_HULL frustum = FrustumHull(eye, dir, up, right, m_Camera.fNear, m_Camera.fFar, t, m_Camera.fAspect * t);

    S_VECTOR4 points[kMaxClipPoints];
    for (uint32_t i = 0; i < m_nCasterCount; ++i) {
        const int n = ClipBoxByFrustum(BoxHull(m_pCasters[i]), frustum, points);
        // Only the part of each caster inside the camera frustum grows the bounds. They add to
        // what is already there, so ResetCasterBounds has to come before each new frame.
        for (int k = 0; k < n; ++k)
            GrowBounds(m_aCasterBounds, TransformPoint(points[k], m_mLightView));
    }
    S_VECTOR4& lo = m_aCasterBounds[0];
    S_VECTOR4& hi = m_aCasterBounds[1];
    // If no point was found, the maximum is lifted to the minimum, leaving an empty box at 3.3e33
    // that no ordinary receiver overlaps. A later collection could not bring that maximum down
    // again without a reset.
    hi.x = std::max(hi.x, lo.x);
    hi.y = std::max(hi.y, lo.y);
    hi.z = std::max(hi.z, lo.z);
}

void CShadowMapper::CollectPerspective()
{
    const bool spot = m_nTechnique == SHADOW_TECHNIQUE_SPOT;
    const float range = LightRange();
    const float half = m_aLight[5].z;
    m_CasterExtent = FreshExtent();

    S_VECTOR4 common[2];
    ResetPair(common);
    S_VECTOR4 d;
    if (spot) {
        d = m_aLight[1];
    } else {
        // A point light has no axis of its own, so it is aimed at the middle of the box around all
        // casters, including those out of range.
        for (uint32_t i = 0; i < m_nCasterCount; ++i)
            GrowCommonBox(common, m_pCasters[i]);
        const S_VECTOR4 m = Point((common[0].x + common[1].x) * 0.5f, (common[0].y + common[1].y) * 0.5f,
                                  (common[0].z + common[1].z) * 0.5f);
        d = Sub(m, m_aLight[0]);
    }
    d = Normalize3(d);
    const S_MATRIX44 basis = BasisMatrix(d, UpVectorFor(d), m_aLight[0]);
    MatrixInverseRigid(&m_mLightView, basis);
    if (spot) {
        // The loop below tests corners through InReach, which reads this cosine, so it must be set
        // first. The common box then gathers only the casters that are in reach of the spot light.
        m_fConeCosine = std::cos(half);
        ResetPair(common);
    }

    S_VECTOR4 corners[8];
    for (uint32_t i = 0; i < m_nCasterCount; ++i) {
        LightSpaceCorners(m_pCasters[i], corners);
        bool counts = false;
        // One corner in reach is enough to take the caster, and then all eight corners grow the
        // extent. The clamps after the loop cut back whatever that adds beyond the range or the
        // cone.
        for (const S_VECTOR4& q : corners)
            if (InReach(q, range)) {
                counts = true;
                break;
            }
        if (!counts)
            continue;
        for (const S_VECTOR4& q : corners)
            GrowExtent(m_CasterExtent, q);
        if (spot)
            GrowCommonBox(common, m_pCasters[i]);
    }

    S_SHADOW_EXTENT& c = m_CasterExtent;
    c.fNear = std::max(c.fNear, kNearestZ);
    c.fFar = std::min(c.fFar, range);
    if (spot) {
        const float tanHalf = std::tan(half);
        c.fTanX = std::min(c.fTanX, tanHalf);
        c.fTanY = std::min(c.fTanY, tanHalf);
    }
    // With no caster taken, near and far both end at the far value, so the extent is empty, the
    // clip below is skipped and no receiver is accepted.
    c.fNear = std::min(c.fNear, c.fFar);

    // The common box clipped by the light's frustum narrows the extent to what lies in both;
    // nothing to clip (no box, an empty frustum, no point inside) leaves it as it is.
    if (IsValidBox(common) && c.fFar > c.fNear) {
        const S_VECTOR4 right = {basis.m[0][0], basis.m[0][1], basis.m[0][2], 0.0f};
        const S_VECTOR4 up = {basis.m[1][0], basis.m[1][1], basis.m[1][2], 0.0f};
        const S_HULL frustum = FrustumHull(m_aLight[0], d, up, right, c.fNear, c.fFar, c.fTanY, c.fTanX);
        const S_SHADOW_BOX box = {common[0], common[1], nullptr};
        S_VECTOR4 points[kMaxClipPoints];
        const int n = ClipBoxByFrustum(BoxHull(box), frustum, points);
        if (n > 0) {
            S_SHADOW_EXTENT clipped = FreshExtent();
            for (int k = 0; k < n; ++k)
                GrowExtent(clipped, TransformPoint(points[k], m_mLightView));
            c = Combine(c, clipped);
        }
    }
    if (spot)
        m_fConeCosine = std::cos(std::min(2.0f * std::atan(c.fTanX), half));
}

// ---- receivers

int CShadowMapper::TestReceiver(const S_SHADOW_BOX& receiver)
{
    if (m_nTechnique == SHADOW_TECHNIQUE_DIRECTIONAL)
        return TestDirectionalReceiver(receiver);
    if (m_nTechnique == SHADOW_TECHNIQUE_POINT || m_nTechnique == SHADOW_TECHNIQUE_SPOT)
        return TestPerspectiveReceiver(receiver);
    return 0;
}

int CShadowMapper::TestDirectionalReceiver(const S_SHADOW_BOX& receiver)
{
    S_VECTOR4 corners[8];
    LightSpaceCorners(receiver, corners);
    S_VECTOR4 bounds[2];
    ResetPair(bounds);
    for (const S_VECTOR4& q : corners)
        GrowBounds(bounds, q);
    const S_VECTOR4& cmin = m_aCasterBounds[0];
    const S_VECTOR4& cmax = m_aCasterBounds[1];
    // z runs along the direction in the light record; a receiver that begins at or beyond the
    // casters' largest z is refused.
    if (!(bounds[0].z < cmax.z))
        return 0;
    // The overlap must have width: a receiver spanning x 0 to 4 and casters spanning 4 to 6 only
    // touch, 4 > 4 fails, and the receiver is refused. The y test works alike.
    if (!(std::min(bounds[1].x, cmax.x) > std::max(bounds[0].x, cmin.x)))
        return 0;
    if (!(std::min(bounds[1].y, cmax.y) > std::max(bounds[0].y, cmin.y)))
        return 0;
    GrowBounds(m_aReceiverBounds, bounds[0]);
    GrowBounds(m_aReceiverBounds, bounds[1]);
    return 1;
}

int CShadowMapper::TestPerspectiveReceiver(const S_SHADOW_BOX& receiver)
{
    S_VECTOR4 corners[8];
    LightSpaceCorners(receiver, corners);
    const float farthest = m_CasterExtent.fFar;
    bool accepted = false;
    for (const S_VECTOR4& q : corners) {
        // The limit is the casters' farthest z rather than the light's range. A point light
        // compares z alone, so corners behind the light pass; a spot light also applies the
        // narrowed cone.
        if (m_nTechnique == SHADOW_TECHNIQUE_POINT ? q.z <= farthest : InReach(q, farthest)) {
            accepted = true;
            break;
        }
    }
    if (!accepted)
        return 0;
    for (const S_VECTOR4& q : corners)
        GrowExtent(m_ReceiverExtent, q);
    return 1;
}

// ---- projection

void CShadowMapper::FitProjection()
{
    if (m_nTechnique == SHADOW_TECHNIQUE_DIRECTIONAL)
        FitDirectional();
    else if (m_nTechnique == SHADOW_TECHNIQUE_POINT || m_nTechnique == SHADOW_TECHNIQUE_SPOT)
        FitPerspective();
}

void CShadowMapper::FitDirectional()
{
    const S_VECTOR4* c = m_aCasterBounds;
    const S_VECTOR4* r = m_aReceiverBounds;
    // Sideways the map covers only where casters and receivers overlap, while the smallest z comes
    // from the receivers alone. If either side is empty, the clamps below leave zero width and the
    // fit is given up.
    S_VECTOR4 lo = Point(std::max(c[0].x, r[0].x), std::max(c[0].y, r[0].y), r[0].z);
    S_VECTOR4 hi = Point(std::min(c[1].x, r[1].x), std::min(c[1].y, r[1].y), std::min(c[1].z, r[1].z));
    hi.x = std::max(hi.x, lo.x);
    hi.y = std::max(hi.y, lo.y);
    hi.z = std::max(hi.z, lo.z);
    const float cx = (lo.x + hi.x) * 0.5f;
    const float cy = (lo.y + hi.y) * 0.5f;
    // This moves the stored light view itself, while the bounds stay in the old space. Receivers
    // must therefore be tested before the fit, and the fit run once per collection.
    MatrixMultiplyTranslation(&m_mLightView, m_mLightView, S_VECTOR4{-cx, -cy, 0.0f, 0.0f});
    const float hx = (hi.x - lo.x) * 0.5f;
    const float hy = (hi.y - lo.y) * 0.5f;
    const float zn = lo.z;
    const float zf = hi.z;
    if (!(hx > 0.0f && hy > 0.0f && zn < zf))
        return;
    float depth = zf - zn;
    if (depth == 0.0f)
        depth = kZeroDepthRange;
    S_MATRIX44 projection = {};
    // Scales the centred box to -1..1 and depth to 0..1. For x from 2 to 10 the centre is 6 and hx
    // is 4, so 10 maps to 1. For zn = 5 and zf = 25, z becomes z * 0.05 - 0.25, which is 0 at 5
    // and 1 at 25.
    projection.m[0][0] = 1.0f / hx;
    projection.m[1][1] = 1.0f / hy;
    projection.m[2][2] = 1.0f / depth;
    projection.m[3][2] = -zn / depth;
    projection.m[3][3] = 1.0f;
    MatrixMultiply(&m_mShadow, projection, m_mLightView);
}

void CShadowMapper::FitPerspective()
{
    const float zn = std::max(m_CasterExtent.fNear, kNearestZ);
    S_SHADOW_EXTENT receivers = m_ReceiverExtent;
    // The near distance comes from the casters only, since a receiver's own nearest point must not
    // cut off casters in front of it.
    receivers.fNear = zn;
    S_SHADOW_EXTENT e = Combine(m_CasterExtent, receivers);
    e.fNear = zn;
    // Zero extents would divide by zero: the previous matrix stays, as for a degenerate
    // directional fit.
    if (!(e.fTanX > 0.0f && e.fTanY > 0.0f && e.fFar > e.fNear))
        return;
    const float zf = e.fFar;
    S_MATRIX44 projection = {};
    projection.m[0][0] = 1.0f / e.fTanX;
    projection.m[1][1] = 1.0f / e.fTanY;
    // The extra division by zf makes depth linear before the divide by w: with zn = 1 and zf = 5,
    // clip z is 0.25 * z - 0.25, so 0 at 1 and 1 at 5. w is the light-space z, so after the divide
    // the far end gives 0.2 rather than 1.
    projection.m[2][2] = zf / (zf - zn) / zf;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = zn * zf / (zn - zf) / zf;
    MatrixMultiply(&m_mShadow, projection, m_mLightView);
}

} // namespace qel2
