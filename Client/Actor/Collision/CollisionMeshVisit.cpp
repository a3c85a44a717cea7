// The area visit of a collision mesh: the edges and triangles of the leaves near a point.
#include "Client/Actor/Collision/CollisionBlocks.h"
#include "Client/Actor/Collision/CollisionMesh.h"
#include "Client/Actor/Collision/CollisionVisitBits.h"

#include <algorithm>
#include <cstring>

namespace {

// The cell index along one axis, clamped into the grid (the range is clipped, never wrapped).
int32_t ClampedCell(float offset, float size, int32_t cells)
{
    // Tested in float before the cast, so a negative or not-a-number offset gives cell 0 and a far
    // one the last cell. With size 10 and 4 cells, offset 25 gives cell 2, while 45 gives 4.5 and
    // is held at 3.
    const float f = offset / size;
    if (!(f > 0.0f))
        return 0;
    if (f >= static_cast<float>(cells))
        return cells - 1;
    return static_cast<int32_t>(f);
}

} // namespace

void CCollisionMesh::VisitArea(CCollisionVisitor& visitor, CCollisionBlock* pBlock)
{
    for (CCollisionPiece& piece : m_aPieces) {
        if (piece.InUse())
            piece.VisitArea(visitor, pBlock);
    }
}

void CCollisionPiece::VisitArea(CCollisionVisitor& visitor, CCollisionBlock* pBlock)
{
    std::fill(m_NodeSet.begin(), m_NodeSet.end(), 0);
    std::fill(m_TriangleSet.begin(), m_TriangleSet.end(), 0);
    std::fill(m_EdgeSet.begin(), m_EdgeSet.end(), 0);
    // Without an area the ranges stay at the whole grid, so every cell is walked.
    int32_t x0 = 0, z0 = 0, x1 = m_nCells - 1, z1 = m_nCells - 1;
    if (visitor.m_nUseArea != 0) {
        const S_COLLISION_PIECE_HEADER& h = Header();
        const float lx = visitor.m_vCentre.x - visitor.m_fHalfSize - h.afOrigin[0];
        const float hx = visitor.m_vCentre.x + visitor.m_fHalfSize - h.afOrigin[0];
        const float lz = visitor.m_vCentre.z - visitor.m_fHalfSize - h.afOrigin[2];
        const float hz = visitor.m_vCentre.z + visitor.m_fHalfSize - h.afOrigin[2];
        const float size = static_cast<float>(m_nCells);
        // An area wholly outside the grid (or not a number) visits nothing.
        if (!(hx / m_fCellWidth > -1.0f && lx / m_fCellWidth < size && hz / m_fCellDepth > -1.0f &&
              lz / m_fCellDepth < size))
            return;
        // The test above lets in an area that ends less than one cell below the grid. Its upper
        // bound then clamps to 0, so the border cells are visited.
        x0 = ClampedCell(lx, m_fCellWidth, m_nCells);
        x1 = ClampedCell(hx, m_fCellWidth, m_nCells);
        z0 = ClampedCell(lz, m_fCellDepth, m_nCells);
        z1 = ClampedCell(hz, m_fCellDepth, m_nCells);
    }
    for (int32_t cz = z0; cz <= z1; ++cz) {
        for (int32_t cx = x0; cx <= x1; ++cx) {
            const S_COLLISION_NODE* pNode = WalkToCell(cx, cz);
            // A leaf above the lowest level covers several cells and is reached once from each, so
            // its number is marked to handle it a single time.
            if (!CollisionMarkVisited(m_NodeSet, pNode->nNumber))
                continue;
            if (pNode->nType == kNodeLeaf)
                VisitLeaf(visitor, m_pPiece + pNode->nOffsetA, m_pPiece + pNode->nOffsetB, pBlock);
        }
    }
}

void CCollisionPiece::VisitLeaf(CCollisionVisitor& visitor, const uint8_t* pTriangles, const uint8_t* pEdges,
                                CCollisionBlock* pBlock)
{
    // m_nWhat picks edges (1), triangles (2) or both (3, edges first). Each list is a 16-bit count
    // followed by that many 16-bit indices, hence the 2 + 2 * i offset.
    if (visitor.m_nWhat == 1 || visitor.m_nWhat == 3) {
        const uint16_t count = CollisionReadU16(pEdges);
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t e = CollisionReadU16(pEdges + 2 + 2 * i);
            // Neighbouring leaves can list the same edge. The set lasts for the whole piece visit,
            // so the visitor receives it at most once per piece.
            if (!CollisionMarkVisited(m_EdgeSet, e))
                continue;
            if (visitor.m_nFlaggedOnly != 0 && !(m_pEdges[e].nFlags & kEdgeSweepPass))
                continue;
            visitor.VisitEdge(&m_pEdges[e], m_pVertices, pBlock);
        }
    }
    if (visitor.m_nWhat == 2 || visitor.m_nWhat == 3) {
        const uint16_t count = CollisionReadU16(pTriangles);
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t t = CollisionReadU16(pTriangles + 2 + 2 * i);
            if (CollisionMarkVisited(m_TriangleSet, t))
                visitor.VisitTriangle(&m_pTriangles[t], m_pVertices, pBlock);
        }
    }
}
