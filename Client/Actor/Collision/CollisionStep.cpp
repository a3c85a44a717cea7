// The step query of collision meshes: does a straight horizontal move cross a wall, where does it
// stop and along which wall may it slide.
#include "Client/Actor/Collision/CollisionMesh.h"
#include "Client/Actor/Collision/CollisionMoveTest.h"
#include "Client/Actor/Collision/CollisionVisitBits.h"
#include "Client/Actor/Collision/CollisionSegment.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Traces a move from A to B through one mesh and fills a hit record. QueryMove queries the points
// B and A first, then hands the move to the piece recorded for B: StepSegment for a plain step,
// SweepDisc for a sweep. StepSegment clips the segment, walks the grid cells along it and tests
// each newly met node through StepLeaf and TestLeafWalls, keeping the smallest fraction.
// S_MOVE_TEST carries the segment, the side under test and the best fraction, so SetEdge or
// SetTriangle must run before CrossSide. The piece's visited sets are cleared per query, so two
// queries on one piece must not overlap.
S_VECTOR4 Vec(const S_COLLISION_VERTEX& v)
{
    return {v.x, v.y, v.z, 1.0f};
}

S_VECTOR4 Along(const S_VECTOR4& a, const S_VECTOR4& d, float t)
{
    return {a.x + t * d.x, a.y + t * d.y, a.z + t * d.z, a.w};
}

float Length(const S_VECTOR4& a, const S_VECTOR4& b)
{
    const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Turns the side a quarter turn in x-z and flips it to oppose the move. A side (0, 2) in x-z met
// by a move (10, 0) gives (2, 0), whose dot product 20 is positive, so the result is (-1, 0). A
// side with no x-z length yields the zero vector.
S_VECTOR4 SlideNormal(const S_VECTOR4& side, const S_VECTOR4& d)
{
    S_VECTOR4 n = {side.z, 0.0f, -side.x, 0.0f};
    if (n.x * d.x + n.z * d.z > 0.0f) {
        n.x = -n.x;
        n.z = -n.z;
    }
    const float len = std::sqrt(n.x * n.x + n.z * n.z);
    if (len > 0.0f) {
        n.x /= len;
        n.z /= len;
    }
    return n;
}

void SetClear(S_COLLISION_HIT& hit, bool bClear)
{
    hit.nFlags = static_cast<uint8_t>(bClear ? (hit.nFlags | kHitClear) : (hit.nFlags & ~kHitClear));
}

// Everything from the point onward.
void TakeQueryPart(S_COLLISION_HIT& to, const S_COLLISION_HIT& from)
{
    to.vPoint = from.vPoint;
    to.vDirection = from.vDirection;
    to.vSurfaceNormal = from.vSurfaceNormal;
    to.fT = from.fT;
    to.fHeight = from.fHeight;
    to.pTriangle = from.pTriangle;
    to.nSkipBlockId = from.nSkipBlockId;
    to.nPiece = from.nPiece;
    to.nMode = from.nMode;
    to.nFlags = from.nFlags;
}

} // namespace

// An edge fills corners 0 and 1 and side 0 only, so it must be tested as side 0; the other slots
// keep what an earlier triangle left there.
void S_MOVE_TEST::SetEdge(const S_COLLISION_EDGE& edge, const S_COLLISION_VERTEX* pVertices)
{
    avCorners[0] = Vec(pVertices[edge.nA]);
    avCorners[1] = Vec(pVertices[edge.nB]);
    avSides[0] = {avCorners[1].x - avCorners[0].x, avCorners[1].y - avCorners[0].y, avCorners[1].z - avCorners[0].z, 0.0f};
    nOneSided = (edge.nFlags & kEdgeOneSided) ? 1 : 0;
    nBit1 = (edge.nFlags & kEdgeStepPass) ? 1 : 0;
}

void S_MOVE_TEST::SetTriangle(const S_COLLISION_TRIANGLE& triangle, const S_COLLISION_VERTEX* pVertices)
{
    pTriangle = &triangle;
    for (int i = 0; i < 3; ++i)
        avCorners[i] = Vec(pVertices[triangle.anVertex[i]]);
    for (int i = 0; i < 3; ++i) {
        const S_VECTOR4& a = avCorners[i];
        const S_VECTOR4& b = avCorners[(i + 1) % 3];
        avSides[i] = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    }
    // Triangle sides carry no edge flags.
    nOneSided = 0;
    // The same work object has just been used for edges, whose flags would otherwise carry over
    // into CrossSide.
    nBit1 = 0;
}

// Solves A + s * D = C + u * E in x and z, ignoring height. With A (0, 0), D (10, 0), C (4, -1)
// and E (0, 2), den is 20, s = 8 / 20 = 0.4 and u = 10 / 20 = 0.5. For parallel lines it returns 0
// and leaves s and u unset.
int S_MOVE_TEST::IntersectSide(int side, float& s, float& u) const
{
    const S_VECTOR4& e = avSides[side];
    const S_VECTOR4& c = avCorners[side];
    const float den = e.z * vD.x - vD.z * e.x;
    if (den == 0.0f)
        return 0;
    s = (e.x * (vA.z - c.z) - e.z * (vA.x - c.x)) / den;
    u = (vD.x * (vA.z - c.z) - vD.z * (vA.x - c.x)) / den;
    return 1;
}

// The sign tells which side of the line A is on. For a side from (4, -1) along (0, 2), a start at
// x = 0 gives -8 and can be blocked, while a start at x = 8 gives +8 and passes.
int S_MOVE_TEST::IsBehindOneSided(int side) const
{
    const S_VECTOR4& e = avSides[side];
    const S_VECTOR4& c = avCorners[side];
    return nOneSided != 0 && e.z * (vA.x - c.x) - (vA.z - c.z) * e.x > 0.0f ? 1 : 0;
}

int S_MOVE_TEST::CrossSide(int side)
{
    const uint8_t mode = pHit->nMode;
    if (mode == 0 && nBit1 != 0)
        return 0;
    float s, u;
    if (!IntersectSide(side, s, u) || !(s >= 0.0f && s <= 1.0f && u >= 0.0f && u <= 1.0f))
        return 0;
    // The stop is pulled back by a fraction of the whole segment, not by a fixed distance: s = 0.4
    // stops at 0.395, which is half a unit on a segment of 100.
    fCandidate = s - 0.005f;
    if (mode != 0 && IsBehindOneSided(side)) {
        // Callers compare with a strict less-than, so a candidate equal to the best can never
        // replace it.
        fCandidate = fBest;
        return 0;
    }
    return 1;
}

// ---- piece ----------------------------------------------------------------------------------

int CCollisionPiece::TestTriangleSides(S_MOVE_TEST& work)
{
    const uint8_t mode = work.pHit->nMode;
    // Added to the pulled-back candidate, this lands just beyond the wall: s - 0.005 + 0.006 = s +
    // 0.001 in mode 0, and s + 0.01 in the other modes.
    const float ahead = mode != 0 ? 0.015f : 0.006f;
    int count = 0;
    for (int side = 0; side < 3; ++side) {
        // Bits 4, 5 and 6 mark sides 0, 1 and 2 as walls.
        if (!(work.pTriangle->nKindWalls & (0x10 << side)))
            continue;
        if (!work.CrossSide(side) || !(work.fCandidate < work.fBest))
            continue;
        const S_VECTOR4 p = Along(work.vA, work.vD, work.fCandidate);
        const S_VECTOR4 p2 = Along(work.vA, work.vD, work.fCandidate + ahead);
        S_COLLISION_HIT ground = {};
        ground.nMode = mode;
        QueryGround(p2, ground);
        bool bCounts = (ground.nFlags & (kHitAllPieces | kHitRejected)) == 0;
        if (!bCounts) {
            // The ground past the wall did not qualify, so the ground just before it gets a second
            // chance. The record is rebuilt first because flags from the first query would spoil
            // the test.
            ground = {};
            ground.nMode = mode;
            QueryGround(p, ground);
            bCounts = (ground.nFlags & (kHitAllPieces | kHitRejected)) == 0;
        }
        if (bCounts) {
            work.vStop = p;
            work.vSlideNormal = SlideNormal(work.avSides[side], work.vD);
            work.fBest = work.fCandidate;
            ++count;
        }
    }
    return count;
}

int CCollisionPiece::TestLeafWalls(S_MOVE_TEST& work, const uint8_t* pTriangles, const uint8_t* pEdges)
{
    work.vStop = work.vB;
    work.vD = {work.vB.x - work.vA.x, work.vB.y - work.vA.y, work.vB.z - work.vA.z, 0.0f};
    work.vSlideNormal = {0.0f, 0.0f, 0.0f, 0.0f};
    // Candidates stay below 1, so 2 means nothing found yet. It is reset for every leaf, which is
    // why StepSegment has to compare the leaves itself.
    work.fBest = 2.0f;
    int count = 0;
    const uint8_t mode = work.pHit->nMode;
    const uint16_t edges = CollisionReadU16(pEdges);
    for (uint16_t i = 0; i < edges; ++i) {
        // Both lists are a 16-bit count followed by 16-bit indices, hence the offset of 2 bytes
        // plus 2 per entry.
        const uint16_t e = CollisionReadU16(pEdges + 2 + 2 * i);
        if (!CollisionMarkVisited(m_EdgeSet, e))
            continue;
        work.SetEdge(m_pEdges[e], m_pVertices);
        if (mode == 0 && work.nBit1 != 0)
            continue;
        if (work.CrossSide(0) && work.fCandidate < work.fBest) {
            work.vStop = Along(work.vA, work.vD, work.fCandidate);
            work.vSlideNormal = SlideNormal(work.avSides[0], work.vD);
            work.fBest = work.fCandidate;
            ++count;
        }
    }
    const uint16_t triangles = CollisionReadU16(pTriangles);
    for (uint16_t i = 0; i < triangles; ++i) {
        const uint16_t t = CollisionReadU16(pTriangles + 2 + 2 * i);
        if (!CollisionMarkVisited(m_TriangleSet, t))
            continue;
        const int kind = m_pTriangles[t].Kind();
        // Only kinds 0 and 1 are filtered by mode; triangles of other kinds always have their wall
        // sides tested.
        if ((kind == 0 || kind == 1) && !CollisionModeAccepts(mode, kind))
            continue;
        work.SetTriangle(m_pTriangles[t], m_pVertices);
        count += TestTriangleSides(work);
    }
    // Written even when nothing was crossed: the point is then the segment's end and the fraction
    // 2.
    work.pHit->vPoint = work.vStop;
    work.pHit->vDirection = work.vSlideNormal;
    work.pHit->fT = work.fBest;
    return count != 0 ? 1 : 0;
}

// Node types other than empty and leaf count as blocked here, while SweepLeaf treats them as
// clear.
int CCollisionPiece::StepLeaf(S_MOVE_TEST& work, const S_COLLISION_NODE* pNode)
{
    S_COLLISION_HIT& hit = *work.pHit;
    if (pNode->nType == kNodeEmpty)
        SetClear(hit, true);
    else if (pNode->nType == kNodeLeaf)
        SetClear(hit, TestLeafWalls(work, m_pPiece + pNode->nOffsetA, m_pPiece + pNode->nOffsetB) == 0);
    else
        SetClear(hit, false);
    return (hit.nFlags & kHitClear) ? 1 : 0;
}

void CCollisionPiece::StepSegment(const S_VECTOR4& a, const S_VECTOR4& b, S_COLLISION_HIT& hit)
{
    SetClear(hit, false);
    S_VECTOR4 a1 = a, b1 = b, a2 = a, b2 = b;
    // The two clips use margins of opposite sign. The first pair chooses the grid cells, the
    // second is the segment tested against the walls.
    const int inside = ClipSegment(a1, b1, 0.0075f);
    ClipSegment(a2, b2, -0.0075f);
    int32_t sx, sz, ex, ez;
    // Far from the origin the margin can round away: a cell outside the grid counts as outside.
    if (!inside || !CellOf(a1, sx, sz) || !CellOf(b1, ex, ez)) {
        hit.vPoint = a1;
        SetClear(hit, true);
        hit.fT = 1.0f;
        return;
    }
    std::fill(m_NodeSet.begin(), m_NodeSet.end(), 0);
    std::fill(m_TriangleSet.begin(), m_TriangleSet.end(), 0);
    std::fill(m_EdgeSet.begin(), m_EdgeSet.end(), 0);
    S_MOVE_TEST work = {};
    work.vA = a2;
    work.vB = b2;
    work.vD = {b2.x - a2.x, b2.y - a2.y, b2.z - a2.z, 0.0f};
    if (sx == ex && sz == ez) {
        work.pHit = &hit;
        StepLeaf(work, WalkToCell(sx, sz));
    } else {
        // Leaves write to a local record because a later clear leaf overwrites its point and
        // fraction, which would destroy a nearer stop already kept in hit.
        S_COLLISION_HIT local = {};
        local.nMode = hit.nMode;
        work.pHit = &local;
        S_GRID_STEPPER stepper;
        const S_COLLISION_PIECE_HEADER& h = Header();
        stepper.Init(a1, b1, ex, ez, sx, sz, m_fCellWidth, m_fCellDepth, h.afOrigin[0], h.afOrigin[2]);
        bool bStopped = false;
        int32_t cx = sx, cz = sz;
        for (m_nSteps = 0; m_nSteps < m_nStepLimit;) {
            ++m_nSteps;
            if (cx < 0 || cx >= m_nCells || cz < 0 || cz >= m_nCells)
                break;
            const S_COLLISION_NODE* pNode = WalkToCell(cx, cz);
            // The walk goes on after a stop. Each leaf is tested against the whole segment, so a
            // wall listed in an early leaf may be crossed farther along than one in a later leaf.
            if (CollisionMarkVisited(m_NodeSet, pNode->nNumber) && StepLeaf(work, pNode) == 0) {
                bStopped = true;
                if (local.fT < hit.fT) {
                    hit.vPoint = local.vPoint;
                    hit.vDirection = local.vDirection;
                    hit.fT = local.fT;
                }
            }
            if (cx == ex && cz == ez)
                break;
            stepper.Step(cx, cz, ex, ez);
        }
        SetClear(hit, !bStopped);
    }
    if (hit.nFlags & kHitClear)
        return;
    QueryGround(hit.vPoint, hit);
    // Converts the fraction from the clipped segment back to A -> B, taking the midpoint of the
    // two clipped starts as the entry point. If that lies 1 from A, the length is 10 and the
    // clipped length 8, then 0.25 becomes 0.1 + 0.8 * 0.25 = 0.3.
    const S_VECTOR4 m = {(a1.x + a2.x) * 0.5f, (a1.y + a2.y) * 0.5f, (a1.z + a2.z) * 0.5f, 1.0f};
    const float length = Length(a, b);
    if (length > 0.0f)
        hit.fT = Length(a, m) / length + (Length(a2, b2) / length) * hit.fT;
}

// ---- mesh -----------------------------------------------------------------------------------

int CCollisionMesh::QueryStep(const S_VECTOR4& a, const S_VECTOR4& b, S_COLLISION_HIT& hit)
{
    return QueryMove(a, b, 0.0f, false, hit);
}

int CCollisionMesh::QuerySweep(const S_VECTOR4& a, const S_VECTOR4& b, float radius, S_COLLISION_HIT& hit)
{
    return QueryMove(a, b, radius, true, hit);
}

int CCollisionMesh::QueryMove(const S_VECTOR4& a, const S_VECTOR4& b, float radius, bool sweep, S_COLLISION_HIT& hit)
{
    m_Touch.nCount = 0;
    S_COLLISION_HIT w = hit;
    w.vPoint = b;
    // Also the upper bound for the cell walk, which accepts a stop only below this value.
    w.fT = 1.0f;
    QueryPoint(b, w);
    // Must stay between the two point queries, so that hit gets the touch list as it stands after
    // B and before the query at A.
    CopyTouchList(hit);
    S_COLLISION_HIT start = hit;
    const int atStart = QueryPoint(a, start);
    const bool bStandsOnSurface = atStart == 0 && !(start.nFlags & kHitAllPieces);
    const bool bPiece = w.nPiece < kCollisionPieceMax && m_aPieces[w.nPiece].InUse();
    // A plain step that starts on a surface is blocked at once, at A with fraction 0, without
    // testing any wall.
    if (bStandsOnSurface && !sweep) {
        SetClear(w, false);
        w.vPoint = a;
        w.fT = 0.0f;
    } else if (bStandsOnSurface || !bPiece) {
        // A sweep starting on an accepted surface is clear, as is a move with no piece at B.
        SetClear(w, true);
    } else if (sweep) {
        m_aPieces[w.nPiece].SweepDisc(a, b, radius, w);
    } else {
        m_aPieces[w.nPiece].StepSegment(a, b, w);
    }
    // A plain assignment of w would undo CopyTouchList, since w was copied from hit before that
    // call.
    TakeQueryPart(hit, w);
    return (hit.nFlags & kHitClear) ? 1 : 0;
}
