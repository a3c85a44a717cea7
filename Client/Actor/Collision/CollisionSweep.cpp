// The disc sweep of collision meshes: the path is covered by overlapping sub-step discs, each
// leaf under them is tested once, with exact disc contacts against edges, wall sides and corners.
#include "Client/Actor/Collision/CollisionSweep.h"

#include "Client/Actor/Collision/CollisionMesh.h"
#include "Client/Actor/Collision/CollisionMoveTest.h"
#include "Client/Actor/Collision/CollisionVisitBits.h"

#include <algorithm>
#include <cmath>

namespace {

// Finds the first contact of a moving disc by solving it for the whole path at once. SweepDisc
// sets up the shared s_Sweep, places sub-step discs only to choose grid cells, and passes each new
// node to SweepLeaf. SweepLeafContacts then runs the S_SWEEP_STATE primitives on the leaf's edges
// and triangle wall sides, and keeps the smallest fraction in the S_MOVE_TEST. That fraction lives
// across all leaves of a sweep, so later leaves report only nearer contacts. Init must run before
// any primitive, and nothing called during a sweep may start another one.
float DotXZ(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return a.x * b.x + a.z * b.z;
}

// (x, 0, z) normalised; false for a zero (or non-finite) length, which has no direction.
bool UnitXZ(float x, float z, S_VECTOR4& out)
{
    const float len = std::sqrt(x * x + z * z);
    if (!(len > 0.0f) || !std::isfinite(len))
        return false;
    out = {x / len, 0.0f, z / len, 0.0f};
    return true;
}

// Keeps the second contact only when it comes first.
int TakeSmaller(int found, S_VECTOR4& normal, float& t, int found2, const S_VECTOR4& normal2, float t2)
{
    // normal2 and t2 are unset when found2 is 0, so found2 has to be tested first. On a tie the
    // first contact stays.
    if (found2 && (!found || t2 < t)) {
        normal = normal2;
        t = t2;
        return 1;
    }
    return found;
}

S_VECTOR4 Vec(const S_COLLISION_VERTEX& v)
{
    return {v.x, v.y, v.z, 1.0f};
}

void SetClear(S_COLLISION_HIT& hit, bool bClear)
{
    hit.nFlags = static_cast<uint8_t>(bClear ? (hit.nFlags | kHitClear) : (hit.nFlags & ~kHitClear));
}

// The sweep every piece sweep overwrites; sweeps are not re-entrant.
S_SWEEP_STATE s_Sweep;

} // namespace

int SweepDiscCount(float length, float radius)
{
    // A radius of 0 would give 0 / 0 here, and converting that NaN to int is undefined.
    if (!(radius > 0.0f) || !std::isfinite(radius) || !(length >= 0.0f) || length > kSweepLengthMax)
        return -1;
    // Discs are 1.5 radii apart, so neighbours overlap by a quarter of their diameter. A length of
    // 10 with radius 1 gives ceil(6.67) = 7 steps, and a length of 0 gives 0.
    const float n = std::ceil(length / (radius * 2.0f * 0.75f));
    if (!(n <= kSweepDiscMax))
        return -1;
    return static_cast<int>(n);
}

void S_SWEEP_STATE::Init(const S_VECTOR4& a, const S_VECTOR4& b, float r)
{
    vA = a;
    vB = b;
    vD = {b.x - a.x, b.y - a.y, b.z - a.z, b.w};
    vK = {-vD.z, 0.0f, vD.x, 0.0f};
    fRadius = r;
    fRadius2 = r * r;
    fL2 = vD.x * vD.x + vD.z * vD.z;
    // Every point of the path has this same dot product with K, so comparing another point's value
    // with it tells on which side of the path that point lies.
    fC0 = a.x * vK.x + a.z * vK.z;
}

// Needs a unit n and p0, p1 ordered to match it; a swapped pair fails the end test. For a path
// from x = 0 to 10, radius 1 and a wall at x = 6 with n = (-1, 0), h is -5, l is 5 and b is -5. So
// t = 5 / 10 = 0.5, with the centre at x = 5. A start already past the moved line gives no
// contact.
int S_SWEEP_STATE::DiscVsLine(const S_VECTOR4& p0, const S_VECTOR4& p1, const S_VECTOR4& n, S_VECTOR4& normal,
                              float& t) const
{
    // The line moved toward the start by r: the disc's centre touches it where it crosses.
    const float h = n.x * (p0.x + fRadius * n.x) + n.z * (p0.z + fRadius * n.z);
    const float l = DotXZ(n, vA) - h;
    if (l < 0.0f)
        return 0;
    const float b = DotXZ(n, vB) - h;
    if (b >= 0.0f)
        return 0;
    // Shifts the end points by r along n and requires them to straddle the path. One comparison is
    // strict and the other is not, so a vertex shared by two sides in one line counts for one of
    // them.
    const float e = fRadius * DotXZ(n, vK) - fC0;
    if (!(DotXZ(vK, p0) + e < 0.0f && DotXZ(vK, p1) + e >= 0.0f))
        return 0;
    normal = {n.x, 0.0f, n.z, 0.0f};
    t = l / (l - b);
    return 1;
}

int S_SWEEP_STATE::DiscVsLineTwoSided(const S_VECTOR4& p0, const S_VECTOR4& p1, const S_VECTOR4& n, S_VECTOR4& normal,
                                      float& t) const
{
    if (DiscVsLine(p0, p1, n, normal, t))
        return 1;
    // The points are swapped together with the normal, because DiscVsLine accepts just one order
    // per normal.
    const S_VECTOR4 back = {-n.x, 0.0f, -n.z, 0.0f};
    return DiscVsLine(p1, p0, back, normal, t);
}

// Solves |A + t * D - q| = r in x and z for the earlier root. With A (0, 0), D (10, 0), q (6, 0)
// and r = 1, b is -60 and disc is 3600 - 3500 = 100, so t = (60 - 10) / 100 = 0.5. A start inside
// the circle has a negative earlier root and gives no contact.
int S_SWEEP_STATE::DiscVsPoint(const S_VECTOR4& q, S_VECTOR4& normal, float& t) const
{
    const float dx = vA.x - q.x;
    const float dz = vA.z - q.z;
    const float b = vD.z * dz + dx * vD.x;
    const float disc = b * b - (dx * dx + dz * dz - fRadius2) * fL2;
    // Also stops a move without x-z length, where disc is 0 and the division by fL2 below would
    // fail.
    if (!(disc > 0.0f))
        return 0;
    const float tt = (-b - std::sqrt(disc)) / fL2;
    if (!(tt >= 0.0f && tt < 1.0f))
        return 0;
    // Unlike the line contacts, this normal keeps a height component, so callers needing a
    // horizontal direction must normalise x and z again.
    S_VECTOR4 n = {vA.x + tt * vD.x - q.x, vA.y + tt * vD.y - q.y, vA.z + tt * vD.z - q.z, 0.0f};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(len > 0.0f))
        return 0;
    normal = {n.x / len, n.y / len, n.z / len, 0.0f};
    t = tt;
    return 1;
}

// Both tests are dot products in x and z: the normal is refused if it leans from p toward q or
// from p toward r. In those directions the disc would be meeting a side rather than the corner.
int S_SWEEP_STATE::DiscVsCornerWedge(const S_VECTOR4& q, const S_VECTOR4& p, const S_VECTOR4& r, S_VECTOR4& normal,
                                     float& t) const
{
    S_VECTOR4 n;
    float tt;
    if (!DiscVsPoint(p, n, tt))
        return 0;
    // The corner counts only when the contact normal lies in the wedge outside both sides.
    if (n.z * (q.z - p.z) - n.x * (p.x - q.x) > 0.0f || n.z * (p.z - r.z) - n.x * (r.x - p.x) < 0.0f)
        return 0;
    normal = n;
    t = tt;
    return 1;
}

// Accepts contact normals in the angle that runs from n2 round to n1, using the signs of two cross
// products. Swapping n1 and n2 would select a different range.
int S_SWEEP_STATE::DiscVsCornerNormals(const S_VECTOR4& p, const S_VECTOR4& n1, const S_VECTOR4& n2, S_VECTOR4& normal,
                                       float& t) const
{
    S_VECTOR4 n;
    float tt;
    if (!DiscVsPoint(p, n, tt))
        return 0;
    if (n1.x * n.z - n1.z * n.x > 0.0f || n.z * n2.x - n.x * n2.z < 0.0f)
        return 0;
    normal = n;
    t = tt;
    return 1;
}

// Accepts the quarter turn between nPlane and the direction a quarter turn clockwise from it, with
// x right and z up. Only signs are used, so nPlane need not be a unit vector.
int S_SWEEP_STATE::DiscVsCornerHalfPlane(const S_VECTOR4& p, const S_VECTOR4& nPlane, S_VECTOR4& normal, float& t) const
{
    S_VECTOR4 n;
    float tt;
    if (!DiscVsPoint(p, n, tt))
        return 0;
    if (nPlane.x * n.z - n.x * nPlane.z > 0.0f || n.z * nPlane.z + n.x * nPlane.x < 0.0f)
        return 0;
    normal = n;
    t = tt;
    return 1;
}

int S_SWEEP_STATE::DiscVsSide(const S_VECTOR4& p0, const S_VECTOR4& p1, S_VECTOR4& normal, float& t) const
{
    S_VECTOR4 n;
    if (!UnitXZ(-(p1.z - p0.z), p1.x - p0.x, n))
        return 0;
    return DiscVsLine(p0, p1, n, normal, t);
}

// Covers the corner p and the side p -> r, facing the way that order gives. The far corner r is
// left to the caller.
int S_SWEEP_STATE::DiscVsCornerOrSide(const S_VECTOR4& q, const S_VECTOR4& p, const S_VECTOR4& r, S_VECTOR4& normal,
                                      float& t) const
{
    int found = DiscVsCornerWedge(q, p, r, normal, t);
    S_VECTOR4 n2;
    float t2;
    const int found2 = DiscVsSide(p, r, n2, t2);
    return TakeSmaller(found, normal, t, found2, n2, t2);
}

int S_SWEEP_STATE::DiscVsCornerOrLine(const S_VECTOR4& p0, const S_VECTOR4& p1, const S_VECTOR4& m, const S_VECTOR4& n,
                                      S_VECTOR4& normal, float& t) const
{
    int found = DiscVsCornerNormals(p0, m, n, normal, t);
    S_VECTOR4 n2;
    float t2;
    const int found2 = DiscVsLine(p0, p1, n, n2, t2);
    return TakeSmaller(found, normal, t, found2, n2, t2);
}

int S_SWEEP_STATE::DiscVsPointOrLine(const S_VECTOR4& p0, const S_VECTOR4& p1, const S_VECTOR4& n, S_VECTOR4& normal,
                                     float& t) const
{
    int found = DiscVsPoint(p0, normal, t);
    S_VECTOR4 n2;
    float t2;
    const int found2 = DiscVsLineTwoSided(p0, p1, n, n2, t2);
    return TakeSmaller(found, normal, t, found2, n2, t2);
}

// The normal matches the front of a -> b, so the accepted quarter lies in front of the edge and
// beyond b. It mirrors what DiscVsOneSidedEdge does at a.
int S_SWEEP_STATE::DiscVsEndCorner(const S_VECTOR4& a, const S_VECTOR4& b, S_VECTOR4& normal, float& t) const
{
    const S_VECTOR4 n = {a.z - b.z, 0.0f, b.x - a.x, 0.0f};
    return DiscVsCornerHalfPlane(b, n, normal, t);
}

int S_SWEEP_STATE::DiscVsOneSidedEdge(const S_VECTOR4& a, const S_VECTOR4& b, S_VECTOR4& normal, float& t) const
{
    S_VECTOR4 n;
    if (!UnitXZ(a.z - b.z, b.x - a.x, n))
        return 0;
    // n turned a quarter turn, which points from b toward a. Together with n it limits the corner
    // at a to the quarter in front of the edge and beyond that end.
    const S_VECTOR4 m = {-n.z, 0.0f, n.x, 0.0f};
    return DiscVsCornerOrLine(a, b, m, n, normal, t);
}

int S_SWEEP_STATE::DiscVsEdge(const S_VECTOR4& a, const S_VECTOR4& b, S_VECTOR4& normal, float& t) const
{
    S_VECTOR4 n;
    if (!UnitXZ(-(b.z - a.z), b.x - a.x, n))
        return 0;
    return DiscVsPointOrLine(a, b, n, normal, t);
}

// ---- piece ----------------------------------------------------------------------------------

int CCollisionPiece::SweepLeafContacts(S_MOVE_TEST& work, const uint8_t* pTriangles, const uint8_t* pEdges)
{
    const S_SWEEP_STATE& s = s_Sweep;
    const uint8_t mode = work.pHit->nMode;
    // Reset per leaf while fBest is not, so the result says whether this leaf improved on the
    // earlier ones.
    work.nFound = 0;
    S_VECTOR4 normal;
    float t;

    const uint16_t edges = CollisionReadU16(pEdges);
    for (uint16_t i = 0; i < edges; ++i) {
        const uint16_t e = CollisionReadU16(pEdges + 2 + 2 * i);
        if (!CollisionMarkVisited(m_EdgeSet, e))
            continue;
        const S_COLLISION_EDGE& edge = m_pEdges[e];
        work.SetEdge(edge, m_pVertices);
        // Sweeps in mode 0 ignore edges with either flag; the step test ignores only those with
        // kEdgeStepPass.
        if (mode == 0 && (edge.nFlags & (kEdgeStepPass | kEdgeSweepPass)))
            continue;
        // Joined edges share a vertex with their neighbour in the edge array.
        const bool bJoinedNext = e + 1 < m_nEdgeCount && m_pEdges[e + 1].nA == edge.nB;
        const bool bJoinedPrev = e > 0 && m_pEdges[e - 1].nB == edge.nA;
        const S_VECTOR4& a = work.avCorners[0];
        const S_VECTOR4& b = work.avCorners[1];
        int found;
        // With a neighbour, its far vertex bounds the corner, so the disc gets no contact from the
        // inside of the joint. A free end uses the quarter-turn tests instead. The far end is
        // tried only if the start corner and the line gave nothing.
        if (mode != 0 && work.nOneSided) {
            found = bJoinedPrev ? s.DiscVsCornerOrSide(Vec(m_pVertices[m_pEdges[e - 1].nA]), a, b, normal, t)
                                : s.DiscVsOneSidedEdge(a, b, normal, t);
            if (!found)
                found = bJoinedNext ? s.DiscVsCornerOrSide(a, b, Vec(m_pVertices[m_pEdges[e + 1].nB]), normal, t)
                                    : s.DiscVsEndCorner(a, b, normal, t);
        } else {
            found = s.DiscVsEdge(a, b, normal, t);
            // DiscVsEdge covers a and both faces but not b. A joined next edge tests that vertex
            // as its own start, so b is needed here only at the end of a chain.
            if (!found && !bJoinedNext)
                found = s.DiscVsPoint(b, normal, t);
        }
        if (found && t < work.fBest) {
            work.fBest = t;
            work.vSlideNormal = normal;
            work.nFound = 1;
        }
    }

    const uint16_t triangles = CollisionReadU16(pTriangles);
    for (uint16_t i = 0; i < triangles; ++i) {
        const uint16_t ti = CollisionReadU16(pTriangles + 2 + 2 * i);
        if (!CollisionMarkVisited(m_TriangleSet, ti))
            continue;
        const S_COLLISION_TRIANGLE& tri = m_pTriangles[ti];
        const int kind = tri.Kind();
        // The callback is asked for kind 2 only. A nonzero answer makes the surface solid whatever
        // the mode accepts, and lets its contacts count without a ground probe.
        const bool bGate = kind == 2 && m_pfnGate(&tri) != 0;
        const bool bAccepted = CollisionModeAccepts(mode, kind) || bGate;
        if (!bAccepted && kind < 2)
            continue;
        work.SetTriangle(tri, m_pVertices);
        for (int k = 0; k < 3; ++k) {
            const int side = (k + 1) % 3; // sides 1, 2, 0
            if (!(tri.nKindWalls & (0x10 << side)))
                continue;
            // q is the corner opposite the side, and p and r are its ends.
            const S_VECTOR4& q = work.avCorners[(side + 2) % 3];
            const S_VECTOR4& p = work.avCorners[side];
            const S_VECTOR4& r = work.avCorners[(side + 1) % 3];
            int found = s.DiscVsCornerOrSide(q, p, r, normal, t);
            // The same side in reverse order, which covers the corner r and the side's other face.
            if (!found)
                found = s.DiscVsCornerOrSide(q, r, p, normal, t);
            if (!found)
                continue;
            S_VECTOR4 nh;
            if (!UnitXZ(normal.x, normal.z, nh))
                continue;
            // An offset from A, not a position: A is added back in each query below.
            const S_VECTOR4 c = {t * s.vD.x, t * s.vD.y, t * s.vD.z, 0.0f};
            if (!bAccepted) {
                // A surface the move passes over: the query only records the gates under it.
                S_COLLISION_HIT probe = {};
                probe.nMode = mode;
                QueryGround({s.vA.x + c.x - 0.05f * nh.x, s.vA.y + c.y, s.vA.z + c.z - 0.05f * nh.z, 1.0f}, probe);
                continue;
            }
            bool bCounts = bGate;
            if (!bCounts) {
                // The touching point on the wall, one radius from the centre against the normal. A
                // centre offset of x = 5 with radius 1 and normal (-1, 0) gives x = 6.
                const S_VECTOR4 p1 = {c.x - s.fRadius * nh.x, c.y, c.z - s.fRadius * nh.z, 0.0f};
                const float gx = (work.avCorners[0].x + work.avCorners[1].x + work.avCorners[2].x) / 3.0f - s.vA.x;
                const float gz = (work.avCorners[0].z + work.avCorners[1].z + work.avCorners[2].z) / 3.0f - s.vA.z;
                S_VECTOR4 inward = {0.0f, 0.0f, 0.0f, 0.0f};
                // Points from the touching point to the triangle's centroid, so the first probe
                // lands one unit in that direction. If the two coincide, inward stays zero and the
                // probe falls on the touching point itself.
                UnitXZ(gx - p1.x, gz - p1.z, inward);
                S_COLLISION_HIT probe = {};
                probe.nMode = mode;
                QueryGround({s.vA.x + p1.x + inward.x, s.vA.y + p1.y, s.vA.z + p1.z + inward.z, 1.0f}, probe);
                bCounts = (probe.nFlags & (kHitAllPieces | kHitRejected)) == 0;
                if (!bCounts) {
                    // The second probe goes straight through the wall by 0.1, at x = 6.1 in the
                    // example above. The contact counts if either probe finds accepted ground.
                    probe = {};
                    probe.nMode = mode;
                    QueryGround({s.vA.x + p1.x - 0.1f * nh.x, s.vA.y + p1.y, s.vA.z + p1.z - 0.1f * nh.z, 1.0f}, probe);
                    bCounts = (probe.nFlags & (kHitAllPieces | kHitRejected)) == 0;
                }
            }
            if (bCounts && t < work.fBest) {
                work.fBest = t;
                work.vSlideNormal = normal;
                work.nFound = 1;
            }
        }
    }

    // Modes 2 and up have no wall contacts: no caller sweeps in them.
    if (mode <= 1 && work.nFound) {
        S_VECTOR4 n = work.vSlideNormal;
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len > 0.0f)
            n = {n.x / len, n.y / len, n.z / len, 0.0f};
        work.vSlideNormal = n;
        work.pHit->vDirection = n;
        return 1;
    }
    return 0;
}

int CCollisionPiece::SweepLeaf(S_MOVE_TEST& work, const S_COLLISION_NODE* pNode)
{
    S_COLLISION_HIT& hit = *work.pHit;
    if (pNode->nType == kNodeLeaf)
        SetClear(hit, SweepLeafContacts(work, m_pPiece + pNode->nOffsetA, m_pPiece + pNode->nOffsetB) == 0);
    else
        SetClear(hit, true);
    return (hit.nFlags & kHitClear) ? 1 : 0;
}

// Returns 1 when the path is clear and 0 when blocked. A refused sweep also returns 0, but leaves
// the caller's point, fraction and direction in hit.
int CCollisionPiece::SweepDisc(const S_VECTOR4& a, const S_VECTOR4& b, float r, S_COLLISION_HIT& hit)
{
    s_Sweep.Init(a, b, r);
    SetClear(hit, false);
    std::fill(m_NodeSet.begin(), m_NodeSet.end(), 0);
    std::fill(m_TriangleSet.begin(), m_TriangleSet.end(), 0);
    std::fill(m_EdgeSet.begin(), m_EdgeSet.end(), 0);
    S_MOVE_TEST work = {};
    work.vA = a;
    work.vB = b;
    work.vD = s_Sweep.vD;
    // Set once per sweep and above any contact fraction, which stays below 1.
    work.fBest = 2.0f;
    work.pHit = &hit;
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    work.fRadius = r;
    work.fRadiusFraction = length > 0.0f ? r / length : 0.0f;
    // A refused sweep leaves the path blocked.
    const int n = SweepDiscCount(length, r);
    if (n < 0)
        return 0;

    const S_COLLISION_PIECE_HEADER& h = Header();
    const float cells = static_cast<float>(m_nCells);
    int contacts = 0;
    for (int j = 0; j <= n; ++j) {
        // The last disc is set to exactly 1 so that it sits on B. This also avoids 0 / 0 when n is
        // 0, where the single disc is the one at B.
        const float u = j == n ? 1.0f : static_cast<float>(j) / static_cast<float>(n);
        const float cx = a.x + u * s_Sweep.vD.x;
        const float cz = a.z + u * s_Sweep.vD.z;
        // The cells under the disc's square, clamped to the grid in float before conversion.
        const float x0 = std::floor((cx - r - h.afOrigin[0]) / m_fCellWidth);
        const float x1 = std::floor((cx + r - h.afOrigin[0]) / m_fCellWidth);
        const float z0 = std::floor((cz - r - h.afOrigin[2]) / m_fCellDepth);
        const float z1 = std::floor((cz + r - h.afOrigin[2]) / m_fCellDepth);
        // Negated so that NaN bounds are skipped too. With origin 0, cell width 4, centre 7 and
        // radius 1, the columns are floor(1.5) = 1 to floor(2) = 2.
        if (!(x1 >= 0.0f && z1 >= 0.0f && x0 < cells && z0 < cells))
            continue;
        const int32_t ix0 = static_cast<int32_t>(std::max(x0, 0.0f));
        const int32_t ix1 = static_cast<int32_t>(std::min(x1, cells - 1.0f));
        const int32_t iz0 = static_cast<int32_t>(std::max(z0, 0.0f));
        const int32_t iz1 = static_cast<int32_t>(std::min(z1, cells - 1.0f));
        for (int32_t iz = iz0; iz <= iz1; ++iz) {
            for (int32_t ix = ix0; ix <= ix1; ++ix) {
                const S_COLLISION_NODE* pNode = WalkToCell(ix, iz);
                // Neighbouring discs overlap and cover the same cells again. Testing a node once
                // is enough, because its contacts are solved for the full path and not for one
                // disc.
                if (!CollisionMarkVisited(m_NodeSet, pNode->nNumber))
                    continue;
                if (SweepLeaf(work, pNode) == 0)
                    ++contacts;
            }
        }
    }
    if (contacts == 0) {
        SetClear(hit, true);
        return 1;
    }
    if (hit.nMode <= 1) {
        S_VECTOR4 nrm = work.vSlideNormal;
        const float len = std::sqrt(nrm.x * nrm.x + nrm.y * nrm.y + nrm.z * nrm.z);
        if (len > 0.0f)
            nrm = {nrm.x / len, nrm.y / len, nrm.z / len, 0.0f};
        hit.vDirection = nrm;
        hit.fT = work.fBest;
        // The disc's centre at first contact, not the point where it touches the wall.
        hit.vPoint = {a.x + work.fBest * s_Sweep.vD.x, a.y + work.fBest * s_Sweep.vD.y, a.z + work.fBest * s_Sweep.vD.z,
                      1.0f};
    }
    SetClear(hit, false);
    return 0;
}
