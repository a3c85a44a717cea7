#pragma once
// Placed collision meshes: a block puts one mesh at a position, turned about the vertical axis;
// a block set (the map's main or second collision) holds blocks in the order they were added and
// answers the map-level queries in world space.
#include <cstdint>
#include <list>

#include "Client/Actor/Collision/CollisionMesh.h"

class CCollisionVisitor;

class CCollisionBlock {
public:
    // Stores the angle with its sine and cosine; an exact quarter turn keeps exact 0 and 1.
    void SetAngle(float angle);
    // World to local (c = 1 for a point, 0 for a direction) and back.
    void ToLocal(S_VECTOR4& out, const S_VECTOR4& point, float c) const;
    void ToWorld(S_VECTOR4& out, const S_VECTOR4& point, float c) const;
    // A result of the block's mesh into world space: point, direction and height.
    void HitToWorld(S_COLLISION_HIT& hit) const;

    int32_t m_nActive = 1;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    float m_fReserved = 0.0f;
    float m_fAngle = 0.0f;
    float m_fSin = 0.0f;
    float m_fCos = 1.0f;
    int32_t m_nId = 0;
    CCollisionMesh* m_pMesh = nullptr;
    int32_t m_nDisabled = 0;
};

class CMapCollision {
public:
    CMapCollision() = default;
    CMapCollision(const CMapCollision&) = delete;
    CMapCollision& operator=(const CMapCollision&) = delete;

    // Appends a block for the mesh; the mesh's last load result, or -1 without a mesh.
    int AddBlock(CCollisionBlock** ppBlock, CCollisionMesh* pMesh);
    int AddBlockAt(CCollisionBlock** ppBlock, CCollisionMesh* pMesh, float angle, float x, float y, float z);
    // 0 when the block was in the set (its mesh's use count drops), else -1.
    int RemoveBlock(CCollisionBlock* pBlock);
    void ClearAll();
    int32_t BlockCount() const { return static_cast<int32_t>(m_Blocks.size()); }
    std::list<CCollisionBlock>& Blocks() { return m_Blocks; }

    // The surface under a world point over every usable block; returns flag 1.
    int QueryGround(const S_VECTOR4& point, S_COLLISION_HIT& hit);
    // Whether a straight step crosses a wall of any usable block; the nearest stop in world space;
    // returns flag 2 (1: clear).
    int QueryStep(const S_VECTOR4& from, const S_VECTOR4& to, S_COLLISION_HIT& hit);
    // The same for a disc of the radius moved along the path; returns flag 2 (1: clear).
    int QuerySweep(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_COLLISION_HIT& hit);
    // The nearest wall or face along the segment over every active block, disabled ones
    // included; returns flag 2 (1: nothing met). The radius has no effect.
    int QuerySegment(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_COLLISION_HIT& hit);

private:
    int QueryMove(const S_VECTOR4& from, const S_VECTOR4& to, float radius, bool sweep, S_COLLISION_HIT& hit);

    std::list<CCollisionBlock> m_Blocks;
};

// Visits the edges and triangles of a block's mesh near a point (QueryBlock).
class CCollisionVisitor {
public:
    virtual ~CCollisionVisitor() = default;
    virtual void VisitEdge(const S_COLLISION_EDGE* pEdge, const S_COLLISION_VERTEX* pVertices, CCollisionBlock* pBlock) = 0;
    virtual void VisitTriangle(const S_COLLISION_TRIANGLE* pTriangle, const S_COLLISION_VERTEX* pVertices, CCollisionBlock* pBlock) = 0;

    S_VECTOR4 m_vCentre = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_nUseArea = 0;   // 0 visits whole pieces
    float m_fHalfSize = 0.0f;
    int32_t m_nWhat = 3;      // 1 edges, 2 triangles, 3 both
    int32_t m_nFlaggedOnly = 0;
};
