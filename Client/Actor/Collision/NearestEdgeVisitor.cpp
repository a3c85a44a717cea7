/*
 * Reduces the flagged edges a collision block query visits to one nearest point, measured in x and
 * z only. The best distance and point carry over from one VisitEdge call to the next and the class
 * does not reset them, so another search needs a fresh visitor or m_fBestDistance set back to -1.
 */
#include "Client/Actor/Collision/NearestEdgeVisitor.h"

CNearestEdgeVisitor::CNearestEdgeVisitor()
{
    m_nUseArea = 0;
    m_fHalfSize = 0.0f;
    m_nWhat = 1;
    m_nFlaggedOnly = 1;
}

void CNearestEdgeVisitor::VisitEdge(const S_COLLISION_EDGE* pEdge, const S_COLLISION_VERTEX* pVertices,
                                    CCollisionBlock* pBlock)
{
    if (!(pEdge->nFlags & kEdgeSweepPass))
        return;
    const S_COLLISION_VERTEX& a = pVertices[pEdge->nA];
    const S_COLLISION_VERTEX& b = pVertices[pEdge->nB];
    const S_VECTOR4& c = m_vCentre;
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float lengthSq = dx * dx + dz * dz;
    S_VECTOR4 p = {a.x, a.y, a.z, 1.0f};
    // Ends equal in x and z: no projection, the start stands for the edge.
    if (lengthSq > 0.0f) {
        const float t = ((c.z - a.z) * dz + (c.x - a.x) * dx) / lengthSq;
        if (t > 1.0f)
            p = {b.x, b.y, b.z, 1.0f};
        else if (t >= 0.0f)
            p = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), 1.0f};
    }
    const float dist = (p.x - c.x) * (p.x - c.x) + (p.z - c.z) * (p.z - c.z);
    // A squared distance cannot be -1, so that value lets the first edge in. On a tie the earlier
    // edge stays.
    if (m_fBestDistance == -1.0f || m_fBestDistance > dist) {
        m_fBestDistance = dist;
        if (pBlock != nullptr)
            pBlock->ToWorld(m_vBestPoint, p, 1.0f);
        else
            m_vBestPoint = p;
    }
}
