#pragma once
// Finds the nearest point, in the x-z plane, of a block's flagged (bit 2) edges to a centre.
#include "Client/Actor/Collision/CollisionBlocks.h"

class CNearestEdgeVisitor : public CCollisionVisitor {
public:
    CNearestEdgeVisitor();
    void VisitEdge(const S_COLLISION_EDGE* pEdge, const S_COLLISION_VERTEX* pVertices, CCollisionBlock* pBlock) override;
    void VisitTriangle(const S_COLLISION_TRIANGLE*, const S_COLLISION_VERTEX*, CCollisionBlock*) override {}

    float m_fBestDistance = -1.0f;              // squared, in x-z; -1 when none yet
    S_VECTOR4 m_vBestPoint = {0.0f, 0.0f, 0.0f, 0.0f}; // world coordinates
};
