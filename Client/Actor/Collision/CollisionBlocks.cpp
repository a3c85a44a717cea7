/*
 * Places collision meshes in the world as blocks, each with a position and a turn about the y
 * axis, and answers ground, segment and movement queries over the whole set. A query moves its
 * points into each block's own space, asks the block's mesh there, and brings the chosen answer
 * back to world space. The hit record is both input and output: its flags, piece and skip id steer
 * the search before the answer is written. With no blocks at all a query returns 1 and leaves the
 * record untouched.
 */
#include "Client/Actor/Collision/CollisionBlocks.h"

#include "Client/Actor/Collision/CollisionSegment.h"

#include <algorithm>
#include <cmath>

// ---- block ----------------------------------------------------------------------------------

void CCollisionBlock::SetAngle(float angle)
{
    m_fAngle = angle;
    m_fSin = std::sin(angle);
    m_fCos = std::cos(angle);
    // In float, a quarter turn gives a sine of exactly 1 but a cosine of about -4.4e-8. Snapping
    // the small one to 0 keeps blocks turned by quarter turns exactly aligned with the axes.
    if (m_fSin == 1.0f || m_fSin == -1.0f)
        m_fCos = 0.0f;
    if (m_fCos == 1.0f || m_fCos == -1.0f)
        m_fSin = 0.0f;
}

// Subtracts the position, then rotates. Pass c = 1 for points and 0 for directions, which must not
// be shifted. With sine 1, cosine 0 and the block at (10, 0, 0), the point (10, 0, 5) becomes (-5,
// 0, 0), and ToWorld takes it back. The volatile locals force each intermediate value to be stored
// as a float, so it is not carried on in higher precision.
void CCollisionBlock::ToLocal(S_VECTOR4& out, const S_VECTOR4& point, float c) const
{
    const volatile float dx = point.x - c * m_fX;
    const volatile float dy = point.y - c * m_fY;
    const volatile float dz = point.z - c * m_fZ;
    const volatile float xc = dx * m_fCos, zs = dz * m_fSin, xs = dx * m_fSin, zc = dz * m_fCos;
    out.x = xc - zs;
    out.y = dy;
    out.z = xs + zc;
    out.w = point.w;
}

// The inputs are read into locals before out.x and out.z are written, so out may be the same
// vector as point; HitToWorld and the queries rely on this.
void CCollisionBlock::ToWorld(S_VECTOR4& out, const S_VECTOR4& point, float c) const
{
    const volatile float xc = point.x * m_fCos, zs = point.z * m_fSin, zc = point.z * m_fCos, xs = point.x * m_fSin;
    const volatile float px = c * m_fX, py = c * m_fY, pz = c * m_fZ;
    const volatile float sx = xc + zs, sz = zc - xs;
    out.x = sx + px;
    out.y = point.y + py;
    out.z = sz + pz;
    out.w = point.w;
}

void CCollisionBlock::HitToWorld(S_COLLISION_HIT& hit) const
{
    ToWorld(hit.vPoint, hit.vPoint, 1.0f);
    ToWorld(hit.vDirection, hit.vDirection, 0.0f);
    // A turn about y leaves heights alone, so only the block's y is added.
    hit.fHeight += m_fY;
}

// ---- block set ------------------------------------------------------------------------------

int CMapCollision::AddBlock(CCollisionBlock** ppBlock, CCollisionMesh* pMesh)
{
    *ppBlock = nullptr;
    if (pMesh == nullptr)
        return -1;
    m_Blocks.emplace_back();
    CCollisionBlock& block = m_Blocks.back();
    block.m_pMesh = pMesh;
    *ppBlock = &block;
    // The block refers to the mesh without owning it; RemoveBlock takes this count back.
    ++pMesh->m_nUseCount;
    return pMesh->LastLoadResult();
}

int CMapCollision::AddBlockAt(CCollisionBlock** ppBlock, CCollisionMesh* pMesh, float angle, float x, float y, float z)
{
    const int result = AddBlock(ppBlock, pMesh);
    if (result < 0)
        return result;
    (*ppBlock)->m_fX = x;
    (*ppBlock)->m_fY = y;
    (*ppBlock)->m_fZ = z;
    (*ppBlock)->SetAngle(angle);
    return result;
}

// Finds the block by address, so only a pointer got from this set matches; any other gives -1. The
// pointer is dead after a successful call.
int CMapCollision::RemoveBlock(CCollisionBlock* pBlock)
{
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it) {
        if (&*it == pBlock) {
            if (it->m_pMesh != nullptr)
                --it->m_pMesh->m_nUseCount;
            m_Blocks.erase(it);
            return 0;
        }
    }
    return -1;
}

void CMapCollision::ClearAll()
{
    m_Blocks.clear();
}

namespace {

// Everything from the point onward: the part of a record a query answers.
void TakeQueryPart(S_COLLISION_HIT& to, const S_COLLISION_HIT& from)
{
    // The touch list and nHitBlockId are left out on purpose: touches gather from several blocks,
    // and the caller sets the id of the block that won.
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

void MergeTouches(S_COLLISION_HIT& to, const S_COLLISION_HIT& from, int32_t blockId)
{
    for (int32_t i = 0; i < from.touch.nCount; ++i)
        to.touch.Add(from.touch.anSurfaceIds[i], from.touch.anSurfaceValues[i], blockId);
}

} // namespace

// Keeps one best answer while collecting the touches of each block it asks. The return value is 1
// when the chosen answer carries kHitRejected; if no block had anything, the record keeps only
// kHitAllPieces and the result is 0.
int CMapCollision::QueryGround(const S_VECTOR4& point, S_COLLISION_HIT& hit)
{
    if (m_Blocks.empty())
        return 1;
    S_COLLISION_HIT result = {};
    result.nMode = 1;
    result.nFlags = kHitAllPieces;
    bool bFound = false;
    for (CCollisionBlock& block : m_Blocks) {
        if (block.m_nActive == 0 || (hit.nSkipBlockId != 0 && block.m_nId == hit.nSkipBlockId) || block.m_nDisabled != 0)
            continue;
        // Without kHitAllPieces the caller wants one piece, so blocks whose mesh does not use that
        // piece are passed over.
        if (!(hit.nFlags & kHitAllPieces) &&
            (hit.nPiece >= kCollisionPieceMax || !block.m_pMesh->Piece(hit.nPiece).InUse()))
            continue;
        S_VECTOR4 local;
        block.ToLocal(local, point, 1.0f);
        // Each block works on a fresh copy of the caller's record, so one block's answer cannot
        // steer the next.
        S_COLLISION_HIT q = hit;
        const int r = block.m_pMesh->QueryGround(local, q);
        S_VECTOR4 normal;
        block.ToWorld(normal, q.vSurfaceNormal, 0.0f);
        q.vDirection = normal;
        q.vSurfaceNormal = normal;
        block.ToWorld(q.vPoint, q.vPoint, 1.0f);
        q.fHeight += block.m_fY;
        // A result of 0 with kHitAllPieces still set means that this block had no answer.
        const bool bNothing = r == 0 && (q.nFlags & kHitAllPieces);
        if (!bFound) {
            if (!bNothing) {
                TakeQueryPart(result, q);
                result.nHitBlockId = block.m_nId;
                bFound = true;
            }
            MergeTouches(result, q, block.m_nId);
            continue;
        }
        if (r == 1) {
            // The higher ground wins as long as it is not above the point: with point.y at 10 and
            // 4 held, a height of 7 replaces it and 12 does not.
            if (q.fHeight > result.fHeight && q.fHeight <= point.y) {
                TakeQueryPart(result, q);
                result.nHitBlockId = block.m_nId;
            }
        } else if (!bNothing) {
            // A later block's answer of this sort is taken whatever its height and ends the
            // search.
            TakeQueryPart(result, q);
            result.nHitBlockId = block.m_nId;
            MergeTouches(result, q, block.m_nId);
            break;
        }
        MergeTouches(result, q, block.m_nId);
    }
    hit = result;
    return (result.nFlags & kHitRejected) ? 1 : 0;
}

// Gathers the hits of all blocks in one list and answers with the nearest. Returns 1 when the
// segment is clear and 0 when something is in the way.
int CMapCollision::QuerySegment(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_COLLISION_HIT& hit)
{
    if (m_Blocks.empty())
        return 1;
    S_SEGMENT_CAST hits;
    hits.Setup(from, to);
    for (CCollisionBlock& block : m_Blocks) {
        // Unlike the ground and movement queries, this one does not look at m_nDisabled.
        if (block.m_nActive == 0 || (hit.nSkipBlockId != 0 && block.m_nId == hit.nSkipBlockId))
            continue;
        S_VECTOR4 a, b;
        block.ToLocal(a, from, 1.0f);
        block.ToLocal(b, to, 1.0f);
        // Marks where this block's hits begin, so that only they are given its address and id. The
        // sort below must come after this, as it mixes the hits of different blocks.
        const uint32_t before = hits.nCount;
        block.m_pMesh->CastSegment(a, b, radius, hits);
        for (uint32_t i = before; i < hits.nCount; ++i) {
            hits.aHits[i].pBlock = &block;
            hits.aHits[i].nBlockId = hits.aHits[i].pTriangle->nShared == 0 ? block.m_nId : 0;
        }
        if (hits.nCount != 0)
            std::stable_sort(hits.aHits, hits.aHits + hits.nCount,
                             [](const S_SEGMENT_HIT& x, const S_SEGMENT_HIT& y) { return x.fT < y.fT; });
    }
    hit.nFlags |= kHitClear;
    if (hits.nCount != 0) {
        const S_SEGMENT_HIT& first = hits.aHits[0];
        hit.nFlags = static_cast<uint8_t>(hit.nFlags & ~kHitClear);
        hit.fT = first.fT;
        hit.fHeight = first.fHeight;
        hit.pTriangle = first.pTriangle;
        hit.vPoint = first.vPoint;
        hit.vDirection = first.vNormal;
        hit.nHitBlockId = first.nBlockId;
        // The hit is still in the space of the block it came from, so that block has to convert
        // it.
        first.pBlock->ToWorld(hit.vPoint, hit.vPoint, 1.0f);
        first.pBlock->ToWorld(hit.vDirection, hit.vDirection, 0.0f);
        hit.fHeight += first.pBlock->m_fY;
    }
    return (hit.nFlags & kHitClear) ? 1 : 0;
}

int CMapCollision::QueryStep(const S_VECTOR4& from, const S_VECTOR4& to, S_COLLISION_HIT& hit)
{
    // The radius is not read when sweep is false.
    return QueryMove(from, to, 0.0f, false, hit);
}

int CMapCollision::QuerySweep(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_COLLISION_HIT& hit)
{
    return QueryMove(from, to, radius, true, hit);
}

// Shared body of QueryStep and QuerySweep: of the blocks asked, the one stopped earliest along the
// move (smallest fT) gives the answer, while the touches of all those blocks are kept.
int CMapCollision::QueryMove(const S_VECTOR4& from, const S_VECTOR4& to, float radius, bool sweep, S_COLLISION_HIT& hit)
{
    if (m_Blocks.empty())
        return 1;
    S_COLLISION_HIT caller = hit;
    S_COLLISION_HIT result = hit;
    S_COLLISION_TOUCH_LIST touches = {};
    const CCollisionBlock* pResultBlock = nullptr;
    for (CCollisionBlock& block : m_Blocks) {
        if (block.m_nActive == 0 || (caller.nSkipBlockId != 0 && block.m_nId == caller.nSkipBlockId) ||
            block.m_nDisabled != 0)
            continue;
        if (pResultBlock == nullptr && !(caller.nFlags & kHitAllPieces) &&
            (caller.nPiece >= kCollisionPieceMax || !block.m_pMesh->Piece(caller.nPiece).InUse()))
            continue;
        S_VECTOR4 a, b;
        block.ToLocal(a, from, 1.0f);
        block.ToLocal(b, to, 1.0f);
        S_COLLISION_HIT w = caller;
        const int clear = sweep ? block.m_pMesh->QuerySweep(a, b, radius, w) : block.m_pMesh->QueryStep(a, b, w);
        // The first block asked fills the result even when it is clear, which gives later blocks
        // an fT to beat: with 0.8 held, a hit at 0.3 replaces it and one at 0.9 does not.
        if (pResultBlock == nullptr) {
            result = w;
            result.nHitBlockId = block.m_nId;
            pResultBlock = &block;
            if (caller.nFlags & kHitAllPieces)
                caller.nPiece = w.nPiece;
        } else if (clear == 0 && w.fT < result.fT) {
            // A nearer hit that settled on no piece takes over the piece and the two piece flags
            // already held, so the caller does not lose them.
            if ((w.nFlags & kHitAllPieces) && !(w.nFlags & kHitRejected)) {
                w.nPiece = result.nPiece;
                w.nFlags = static_cast<uint8_t>((w.nFlags & ~(kHitAllPieces | kHitRejected)) |
                                                (result.nFlags & (kHitAllPieces | kHitRejected)));
            }
            result = w;
            result.nHitBlockId = block.m_nId;
            pResultBlock = &block;
        }
        for (int32_t i = 0; i < w.touch.nCount; ++i)
            touches.Add(w.touch.anSurfaceIds[i], w.touch.anSurfaceValues[i], block.m_nId);
    }
    if (pResultBlock == nullptr) {
        // Every block skipped: nothing stops the step.
        hit.nFlags |= kHitClear;
        hit.fT = 1.0f;
        return 1;
    }
    // Replaces the winning block's own list with the one gathered from each block asked.
    result.touch = touches;
    hit = result;
    pResultBlock->ToWorld(hit.vPoint, hit.vPoint, 1.0f);
    pResultBlock->ToWorld(hit.vDirection, hit.vDirection, 0.0f);
    hit.fHeight += pResultBlock->m_fY;
    return (hit.nFlags & kHitClear) ? 1 : 0;
}
