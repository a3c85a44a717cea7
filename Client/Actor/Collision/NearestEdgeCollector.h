#pragma once
// Collects, per edge key, the point of the map block's keyed edges nearest (in x and z) to a
// query point. The own player's model runs it each frame over the current block and places one
// ambient emitter per key at the collected point, so that a line's sound follows the player.
#include "Client/Actor/Collision/CollisionBlocks.h"

#include <cstdint>
#include <map>

struct S_NEAREST_EDGE_POINT {
    float fDistanceSq;   // squared x-z distance to the query point
    S_VECTOR4 vPoint;    // world coordinates
};

class CNearestEdgeCollector : public CCollisionVisitor {
public:
    CNearestEdgeCollector();
    // An empty map; the query visits the edges within radius of the query point.
    void Setup(float radius, const S_VECTOR4& queryPoint);
    void VisitEdge(const S_COLLISION_EDGE* pEdge, const S_COLLISION_VERTEX* pVertices, CCollisionBlock* pBlock) override;
    void VisitTriangle(const S_COLLISION_TRIANGLE*, const S_COLLISION_VERTEX*, CCollisionBlock*) override {}

    const std::map<uint16_t, S_NEAREST_EDGE_POINT>& GetPoints() const { return m_Points; }
    void Clear() { m_Points.clear(); }

private:
    std::map<uint16_t, S_NEAREST_EDGE_POINT> m_Points;
};
