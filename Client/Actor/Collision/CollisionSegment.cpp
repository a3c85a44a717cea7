// The segment cast of collision meshes: clipping, grid stepping, leaf scans and wall validation.
#include "Client/Actor/Collision/CollisionSegment.h"

#include "Client/Actor/Collision/CollisionMesh.h"
#include "Client/Actor/Collision/CollisionVisitBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kClipMargin = 0.0075f;

S_VECTOR4 Sub(const S_COLLISION_VERTEX& a, const S_COLLISION_VERTEX& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

S_VECTOR4 Along(const S_VECTOR4& a, const S_VECTOR4& d, float t)
{
    return {a.x + t * d.x, a.y + t * d.y, a.z + t * d.z, a.w};
}

bool NearZero(const S_VECTOR4& v)
{
    return std::fabs(v.x) <= kCollisionEpsilon && std::fabs(v.y) <= kCollisionEpsilon && std::fabs(v.z) <= kCollisionEpsilon;
}

} // namespace

// vD keeps its full length so that a hit's t runs from 0 at A to 1 at B, while vUnit serves
// offsets in world units. For a step of (3, 4, 0), vUnit is (0.6, 0.8, 0) and vHorizontal (1, 0,
// 0). A near-vertical segment leaves vHorizontal unnormalised and near zero, which ValidateWallHit
// tests for. The hit count restarts here, so this must run before any AddHit.
void S_SEGMENT_CAST::Setup(const S_VECTOR4& a, const S_VECTOR4& b)
{
    vA = a;
    vB = b;
    vD = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    const float len = std::sqrt(vD.x * vD.x + vD.y * vD.y + vD.z * vD.z);
    vUnit = len > 0.0f ? S_VECTOR4{vD.x / len, vD.y / len, vD.z / len, 0.0f} : S_VECTOR4{0.0f, 0.0f, 0.0f, 0.0f};
    vHorizontal = {vD.x, 0.0f, vD.z, 0.0f};
    if (!NearZero(vHorizontal)) {
        const float h = std::sqrt(vD.x * vD.x + vD.z * vD.z);
        vHorizontal.x /= h;
        vHorizontal.z /= h;
    }
    nCount = 0;
}

int S_SEGMENT_CAST::AddHit(int32_t type, float t, const S_COLLISION_TRIANGLE* pTriangle, float height,
                           const S_VECTOR4& point, const S_VECTOR4& normal)
{
    // A full list drops the hit and returns 0; earlier hits are kept.
    if (nCount >= kSegmentHitMax)
        return 0;
    S_SEGMENT_HIT& hit = aHits[nCount++];
    hit = {};
    hit.nType = type;
    hit.fT = t;
    hit.pTriangle = pTriangle;
    hit.fHeight = height;
    hit.vPoint = point;
    hit.vNormal = normal;
    // State 1 marks a valid hit. ValidateWallHit may turn it to 2, and the mesh hands out only
    // hits still at 1.
    hit.nState = 1;
    return 1;
}

void S_GRID_STEPPER::Init(const S_VECTOR4& a, const S_VECTOR4& b, int32_t ex, int32_t ez, int32_t sx, int32_t sz,
                          float w, float h, float originX, float originZ)
{
    fSpacingX = fSpacingZ = fNextX = fNextZ = 0.0f;
    // A segment parallel to an axis would divide by zero here. It needs no distances, since its
    // start and end share a row or column and Step then moves along the other axis alone.
    if (a.x != b.x && a.z != b.z) {
        const float k = (b.z - a.z) / (b.x - a.x);
        const float perX = std::sqrt(1.0f + k * k);          // length per unit of x
        const float perZ = std::sqrt(1.0f + 1.0f / (k * k)); // length per unit of z
        // Moving up, the first line met is the far side of the start cell (sx + 1); moving down,
        // it is the near side (sx).
        const float firstX = ex >= sx ? originX + w * static_cast<float>(sx + 1) : originX + w * static_cast<float>(sx);
        const float firstZ = ez >= sz ? originZ + h * static_cast<float>(sz + 1) : originZ + h * static_cast<float>(sz);
        fSpacingX = w * perX;
        fSpacingZ = h * perZ;
        fNextX = std::fabs(firstX - a.x) * perX;
        fNextZ = std::fabs(firstZ - a.z) * perZ;
    }
    nStepX = a.x < b.x ? 1 : -1;
    nStepZ = a.z < b.z ? 1 : -1;
}

void S_GRID_STEPPER::Step(int32_t& cx, int32_t& cz, int32_t ex, int32_t ez)
{
    // Once one axis has reached its end cell only the other moves, so rounding in the distances
    // cannot carry the walk past the end on the finished axis. The caller stops at the end cell
    // before calling again.
    if (cx == ex) {
        cz += nStepZ;
    } else if (cz == ez) {
        cx += nStepX;
    } else if (fNextZ < fNextX) {
        cz += nStepZ;
        fNextZ += fSpacingZ;
    } else if (fNextZ == fNextX) {
        if (nStepZ == 1)
            cz += nStepZ;
        else
            cx += nStepX;
    } else {
        cx += nStepX;
        fNextX += fSpacingX;
    }
}

// Möller-Trumbore test. t is in units of dir and is not limited here, so the caller checks its
// range; u and v are the weights of v1 and v2. A ray from (0.25, 2, 0.25) along (0, -4, 0) against
// (0,0,0), (0,0,1), (1,0,0) has det 4 and gives t 0.5, u 0.25, v 0.25.
int RayTriangleIntersect(const S_VECTOR4& origin, const S_VECTOR4& dir, const S_COLLISION_VERTEX& v0,
                         const S_COLLISION_VERTEX& v1, const S_COLLISION_VERTEX& v2, int cull, float& t, float& u,
                         float& v)
{
    const S_VECTOR4 e1 = Sub(v1, v0), e2 = Sub(v2, v0);
    const S_VECTOR4 p = {dir.y * e2.z - dir.z * e2.y, dir.z * e2.x - dir.x * e2.z, dir.x * e2.y - dir.y * e2.x, 0.0f};
    const float det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
    const S_VECTOR4 q = {origin.x - v0.x, origin.y - v0.y, origin.z - v0.z, 0.0f};
    const S_VECTOR4 r = {q.y * e1.z - q.z * e1.y, q.z * e1.x - q.x * e1.z, q.x * e1.y - q.y * e1.x, 0.0f};
    // With cull set, only a triangle whose winding normal (e1 x e2) points against the ray can
    // pass, since det must be positive. u and v are compared with det first, which delays the
    // division until a hit is certain.
    if (cull) {
        if (det < kCollisionEpsilon)
            return 0;
        u = q.x * p.x + q.y * p.y + q.z * p.z;
        if (u < 0.0f || u > det)
            return 0;
        v = dir.x * r.x + dir.y * r.y + dir.z * r.z;
        if (v < 0.0f || u + v > det)
            return 0;
        t = (e2.x * r.x + e2.y * r.y + e2.z * r.z) / det;
        u /= det;
        v /= det;
        return 1;
    }
    if (std::fabs(det) < kCollisionEpsilon)
        return 0;
    u = (q.x * p.x + q.y * p.y + q.z * p.z) / det;
    if (u < 0.0f || u > 1.0f)
        return 0;
    v = (dir.x * r.x + dir.y * r.y + dir.z * r.z) / det;
    if (v < 0.0f || u + v > 1.0f)
        return 0;
    t = (e2.x * r.x + e2.y * r.y + e2.z * r.z) / det;
    return 1;
}

// ---- piece ----------------------------------------------------------------------------------

int CCollisionPiece::ClipSegment(S_VECTOR4& a, S_VECTOR4& b, float kClipMargin) const
{
    const S_COLLISION_PIECE_HEADER& h = Header();
    const float xmin = h.afOrigin[0], xmax = h.afOrigin[0] + h.afExtent[0];
    const float zmin = h.afOrigin[2], zmax = h.afOrigin[2] + h.afExtent[2];
    const S_VECTOR4 d = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    auto code = [&](const S_VECTOR4& p) {
        return (p.x < xmin ? 1 : 0) | (p.x >= xmax ? 2 : 0) | (p.z < zmin ? 4 : 0) | (p.z >= zmax ? 8 : 0);
    };
    int ca = code(a), cb = code(b);
    if ((ca | cb) == 0)
        return 1;
    // A shared bit means both ends lie beyond the same border, so nothing between them can be
    // inside.
    if (ca & cb)
        return 0;
    auto moveX = [&](S_VECTOR4& p) {
        const float x = p.x < xmin ? xmin + kClipMargin : (p.x >= xmax ? xmax - kClipMargin : p.x);
        if (x != p.x && d.x != 0.0f)
            p = Along(p, d, (x - p.x) / d.x);
    };
    moveX(a);
    moveX(b);
    // Moving along x also changes z, so the codes are taken again; a segment that passes a corner
    // of the piece is rejected here.
    ca = code(a);
    cb = code(b);
    if ((ca | cb) == 0)
        return 1;
    if (ca & cb)
        return 0;
    auto moveZ = [&](S_VECTOR4& p) {
        const float z = p.z < zmin ? zmin + kClipMargin : (p.z >= zmax ? zmax - kClipMargin : p.z);
        if (z != p.z && d.z != 0.0f)
            p = Along(p, d, (z - p.z) / d.z);
    };
    moveZ(a);
    moveZ(b);
    return 1;
}

void CCollisionPiece::CastSegment(S_SEGMENT_CAST& cast)
{
    // Only the copies are clipped, and they only choose the cells. The leaf scan uses the whole
    // segment from the cast, so t means the same in every piece.
    S_VECTOR4 a = cast.vA, b = cast.vB;
    if (!ClipSegment(a, b))
        return;
    int32_t sx, sz, ex, ez;
    // Far from the origin the clip margin can round away: cells outside the grid end the cast.
    if (!CellOf(a, sx, sz) || !CellOf(b, ex, ez))
        return;
    std::fill(m_NodeSet.begin(), m_NodeSet.end(), 0);
    std::fill(m_TriangleSet.begin(), m_TriangleSet.end(), 0);
    std::fill(m_EdgeSet.begin(), m_EdgeSet.end(), 0);
    S_GRID_STEPPER stepper;
    const S_COLLISION_PIECE_HEADER& h = Header();
    stepper.Init(a, b, ex, ez, sx, sz, m_fCellWidth, m_fCellDepth, h.afOrigin[0], h.afOrigin[2]);
    int32_t cx = sx, cz = sz;
    // The step limit bounds the walk even if the end cell is never met.
    for (m_nSteps = 0; m_nSteps < m_nStepLimit;) {
        ++m_nSteps;
        if (cx < 0 || cx >= m_nCells || cz < 0 || cz >= m_nCells)
            break;
        const S_COLLISION_NODE* pNode = WalkToCell(cx, cz);
        if (CollisionMarkVisited(m_NodeSet, pNode->nNumber) && pNode->nType == kNodeLeaf) {
            // Remembers where this leaf's hits begin, so only the new wall hits (type 0) are
            // checked against the ground.
            const uint32_t first = cast.nCount;
            ScanLeafSegment(cast, m_pPiece + pNode->nOffsetA);
            for (uint32_t i = first; i < cast.nCount; ++i) {
                if (cast.aHits[i].nState == 1 && cast.aHits[i].nType == 0)
                    ValidateWallHit(cast, cast.aHits[i]);
            }
        }
        if (cx == ex && cz == ez)
            break;
        stepper.Step(cx, cz, ex, ez);
    }
}

void CCollisionPiece::ScanLeafSegment(S_SEGMENT_CAST& cast, const uint8_t* pList)
{
    const uint16_t count = CollisionReadU16(pList);
    const S_VECTOR4& A = cast.vA;
    const S_VECTOR4& D = cast.vD;
    // A descending segment tests faces from one side only; a level or rising one accepts both.
    const int cull = D.y < 0.0f ? 1 : 0;
    bool bFaceDone = false;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t index = CollisionReadU16(pList + 2 + 2 * i);
        const S_COLLISION_TRIANGLE& tri = m_pTriangles[index];
        const int kind = tri.Kind();
        if (kind == 3 || kind == 4) {
            // After a descending segment has hit a face, the remaining faces of this leaf are not
            // tested, so it records at most one face per leaf, the first in list order.
            if (!CollisionMarkVisited(m_TriangleSet, index) || bFaceDone)
                continue;
            float t, u, v;
            if (RayTriangleIntersect(A, D, m_pVertices[tri.anVertex[0]], m_pVertices[tri.anVertex[1]],
                                     m_pVertices[tri.anVertex[2]], cull, t, u, v) &&
                t >= 0.0f && t <= 1.0f) {
                const S_VECTOR4 p = Along(A, D, t);
                cast.AddHit(1, t, &tri, p.y, p, {0.0f, 1.0f, 0.0f, 0.0f});
                bFaceDone = cull != 0;
            }
        } else if (kind == 0) {
            if (!CollisionMarkVisited(m_TriangleSet, index))
                continue;
            for (int side = 0; side < 3; ++side) {
                if (!(tri.nKindWalls & (0x10 << side)))
                    continue;
                const S_COLLISION_VERTEX& pi = m_pVertices[tri.anVertex[side]];
                const S_COLLISION_VERTEX& pj = m_pVertices[tri.anVertex[(side + 1) % 3]];
                const S_VECTOR4 e = Sub(pj, pi);
                // Solves A + s * D = pi + u * e in the x-z plane. With A at (0, 0), D (10, 0), pi
                // (4, -1) and e (0, 2), den is 20, s 0.4 and u 0.5. A den near zero means the side
                // is parallel or the segment has almost no horizontal length.
                const float den = e.z * D.x - e.x * D.z;
                if (std::fabs(den) < kCollisionEpsilon)
                    continue;
                const float s = (e.x * (A.z - pi.z) - e.z * (A.x - pi.x)) / den;
                const float u = (D.x * (A.z - pi.z) - D.z * (A.x - pi.x)) / den;
                if (!(s >= 0.0f && s <= 1.0f && u >= 0.0f && u <= 1.0f))
                    continue;
                float t;
                // den is not zero, so D.x and D.z cannot both be zero and the else branch can
                // divide by D.z.
                if (D.x != 0.0f) {
                    const float X = A.x + s * D.x;
                    t = (X - A.x) / D.x;
                } else {
                    const float Z = A.z + s * D.z;
                    t = (Z - A.z) / D.z;
                }
                if (!(t >= 0.0f && t <= 1.0f))
                    continue;
                const S_VECTOR4 p = Along(A, D, t);
                // A wall side (normal y 0) has no height at a point: the height would divide by zero.
                if (tri.afNormal[1] == 0.0f)
                    continue;
                const float height = TriangleHeightAt(tri, m_pVertices[tri.anVertex[2]], p);
                // The side counts only where the segment passes at or above the triangle's
                // surface.
                if (height > p.y)
                    continue;
                const float len = std::sqrt(e.z * e.z + e.x * e.x);
                // The side turned a quarter in the x-z plane; its facing follows the corner order,
                // not the segment. len cannot be zero, since den would have been zero too.
                const S_VECTOR4 n = {-e.z / len, 0.0f, e.x / len, 0.0f};
                cast.AddHit(0, t, &tri, height, p, n);
            }
        }
    }
}

// Probes the ground 0.1 along the segment from the hit, on the side the wall normal points away
// from: forward when the segment runs against the normal, otherwise back. With normal (-1, 0, 0)
// and a segment along +x, a hit at x = 4 is probed at 4.1.
void CCollisionPiece::ValidateWallHit(const S_SEGMENT_CAST& cast, S_SEGMENT_HIT& hit)
{
    S_VECTOR4 probe = hit.vPoint;
    if (!NearZero(cast.vHorizontal)) {
        const float m = hit.vNormal.z * cast.vHorizontal.z + hit.vNormal.x * cast.vHorizontal.x;
        probe = Along(hit.vPoint, cast.vUnit, m < 0.0f ? 0.1f : -0.1f);
    }
    S_COLLISION_HIT ground = {};
    // Set beforehand so the height comparison below has a defined value if the query finds no
    // ground.
    ground.fHeight = kCollisionNoHeight;
    QueryGround(probe, ground);
    const bool bRejected = (ground.nFlags & kHitRejected) != 0;
    if ((bRejected && probe.y > ground.fHeight) || (!bRejected && (ground.nFlags & kHitAllPieces)))
        hit.nState = 2;
}

// ---- mesh -----------------------------------------------------------------------------------

uint32_t CCollisionMesh::CastSegment(const S_VECTOR4& a, const S_VECTOR4& b, float, S_SEGMENT_CAST& out)
{
    m_Touch.nCount = 0;
    S_SEGMENT_CAST firstCast, laterCast;
    S_SEGMENT_CAST* const first = &firstCast;
    S_SEGMENT_CAST* const later = &laterCast;
    first->Setup(a, b);
    bool bFirst = true;
    for (CCollisionPiece& piece : m_aPieces) {
        if (!piece.InUse())
            continue;
        if (bFirst) {
            piece.CastSegment(*first);
            bFirst = false;
            continue;
        }
        later->Setup(a, b);
        piece.CastSegment(*later);
        // Ground in this piece can also rule out wall hits gathered from earlier pieces, so those
        // still valid are checked again before the new ones join them.
        for (uint32_t i = 0; i < first->nCount; ++i) {
            if (first->aHits[i].nState == 1 && first->aHits[i].nType == 0)
                piece.ValidateWallHit(*first, first->aHits[i]);
        }
        // A piece's hits are appended together or not at all, which keeps the copy inside the
        // array.
        if (first->nCount + later->nCount <= kSegmentHitMax) {
            std::copy(later->aHits, later->aHits + later->nCount, first->aHits + first->nCount);
            first->nCount += later->nCount;
        }
    }
    // Hits are added after those already in out, so the caller must have set its count. They come
    // in piece and cell order, not sorted by t.
    for (uint32_t i = 0; i < first->nCount && out.nCount < kSegmentHitMax; ++i) {
        if (first->aHits[i].nState == 1)
            out.aHits[out.nCount++] = first->aHits[i];
    }
    return out.nCount;
}
