/*
 * Keeps, for each nonzero edge key, the nearest point in x and z among the edges a collision block
 * query hands to VisitEdge. Setup has to run before a query, as it empties the map and sets the
 * centre and half size; the points then stay until the next Setup or Clear.
 */
#include "Client/Actor/Collision/NearestEdgeCollector.h"

#include "Client/Actor/Collision/CollisionMeshFile.h"

CNearestEdgeCollector::CNearestEdgeCollector()
{
    m_nUseArea = 1;
    m_nWhat = 1;
    m_nFlaggedOnly = 0;
}

void CNearestEdgeCollector::Setup(float radius, const S_VECTOR4& queryPoint)
{
    m_Points.clear();
    m_fHalfSize = radius;
    m_vCentre = queryPoint;
}

void CNearestEdgeCollector::VisitEdge(const S_COLLISION_EDGE* pEdge, const S_COLLISION_VERTEX* pVertices,
                                      CCollisionBlock* pBlock)
{
    if (!pEdge || !pVertices || pEdge->nKey == 0)
        return;
    const S_COLLISION_VERTEX& a = pVertices[pEdge->nA];
    const S_COLLISION_VERTEX& b = pVertices[pEdge->nB];
    // The block query hands the query point over in the block's own space, as its vertices.
    const S_VECTOR4& q = m_vCentre;
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float lengthSq = dx * dx + dz * dz;
    S_VECTOR4 p = {a.x, a.y, a.z, 1.0f};
    if (lengthSq > 0.0f) {
        // With the edge running from x 0 to x 10 and the query point at x 4, t is 40 / 100 = 0.4.
        // A negative t keeps the start point set above.
        const float t = (dx * (q.x - a.x) + dz * (q.z - a.z)) / lengthSq;
        if (t > 1.0f)
            p = {b.x, b.y, b.z, 1.0f};
        else if (t >= 0.0f)
            p = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), 1.0f};
    }
    const float d = (p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z);
    S_VECTOR4 world = p;
    if (pBlock)
        pBlock->ToWorld(world, p, 1.0f);
    auto it = m_Points.find(pEdge->nKey);
    if (it == m_Points.end())
        m_Points.emplace(pEdge->nKey, S_NEAREST_EDGE_POINT{d, world});
    else if (d < it->second.fDistanceSq)
        it->second = S_NEAREST_EDGE_POINT{d, world};
}
