#pragma once
// A collision mesh over a "QTP2" file image: up to 16 pieces, each a vertex, triangle and edge
// array with a quadtree over a square x-z grid, and the ground query over them. The mesh points
// into the image and writes the edge link bits into it, so the image must be a private writable
// copy that outlives the mesh.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Client/Actor/Collision/CollisionHit.h"
#include "Client/Actor/Collision/CollisionMeshFile.h"

class CCollisionBlock;
class CCollisionVisitor;
struct S_SEGMENT_CAST;
struct S_MOVE_TEST;

// Called with each gate triangle a query meets; non-zero closes the gate.
using CollisionGateCallback = int32_t (*)(const S_COLLISION_TRIANGLE* pTriangle);
int32_t DefaultCollisionGate(const S_COLLISION_TRIANGLE* pTriangle);

// The x-z point-in-triangle test (corners in winding order) and the plane height at the point.
int PointInTriangleXZ(const S_COLLISION_VERTEX* const corners[3], const S_VECTOR4& point);
float TriangleHeightAt(const S_COLLISION_TRIANGLE& triangle, const S_COLLISION_VERTEX& third, const S_VECTOR4& point);

class CCollisionPiece {
public:
    CCollisionPiece() = default;
    CCollisionPiece(const CCollisionPiece&) = delete;
    CCollisionPiece& operator=(const CCollisionPiece&) = delete;

    // Fills the slot from a checked piece; returns the piece index, or -1 when a visit set cannot
    // be allocated.
    int Init(uint8_t* pPiece, CollisionGateCallback callback, S_COLLISION_TOUCH_LIST* pTouch);
    void Reset();
    bool InUse() const { return m_pPiece != nullptr; }

    // The ground under a point of the mesh's space; returns flag 1 of the hit.
    int QueryGround(const S_VECTOR4& point, S_COLLISION_HIT& hit);
    void TestLeafTriangles(const S_VECTOR4& point, S_COLLISION_HIT& hit, const uint8_t* pList);
    // Hands the visitor the edges and triangles of the leaves near its centre, each once.
    void VisitArea(CCollisionVisitor& visitor, CCollisionBlock* pBlock);
    void VisitLeaf(CCollisionVisitor& visitor, const uint8_t* pTriangles, const uint8_t* pEdges, CCollisionBlock* pBlock);

    // Segment cast: clips A and B to the piece (0 when outside), walks the cells between them and
    // scans each leaf once; wall hits are checked against the ground beyond them.
    int ClipSegment(S_VECTOR4& a, S_VECTOR4& b, float margin = 0.0075f) const;
    // Step query within the piece: whether A to B crosses a wall, where it stops and the slide.
    void StepSegment(const S_VECTOR4& a, const S_VECTOR4& b, S_COLLISION_HIT& hit);
    int StepLeaf(S_MOVE_TEST& work, const S_COLLISION_NODE* pNode);
    int TestLeafWalls(S_MOVE_TEST& work, const uint8_t* pTriangles, const uint8_t* pEdges);
    int TestTriangleSides(S_MOVE_TEST& work);
    // Disc sweep within the piece: where a disc of radius r moved from A to B first touches a
    // wall; returns flag 2 of the hit (1: clear). A refused sweep (radius not positive, path too
    // long or needing too many discs) returns 0 with nothing else filled.
    int SweepDisc(const S_VECTOR4& a, const S_VECTOR4& b, float r, S_COLLISION_HIT& hit);
    int SweepLeaf(S_MOVE_TEST& work, const S_COLLISION_NODE* pNode);
    int SweepLeafContacts(S_MOVE_TEST& work, const uint8_t* pTriangles, const uint8_t* pEdges);
    void CastSegment(S_SEGMENT_CAST& cast);
    void ScanLeafSegment(S_SEGMENT_CAST& cast, const uint8_t* pList);
    void ValidateWallHit(const S_SEGMENT_CAST& cast, struct S_SEGMENT_HIT& hit);

    // The cell of a point; false outside the grid (tested in float, so far points never wrap).
    bool CellOf(const S_VECTOR4& point, int32_t& cx, int32_t& cz) const;
    // The node reached by walking the quadtree to a valid cell.
    const S_COLLISION_NODE* WalkToCell(int32_t cx, int32_t cz) const;

    const S_COLLISION_PIECE_HEADER& Header() const { return *reinterpret_cast<const S_COLLISION_PIECE_HEADER*>(m_pPiece); }
    const S_COLLISION_VERTEX* Vertices() const { return m_pVertices; }
    const S_COLLISION_TRIANGLE* Triangles() const { return m_pTriangles; }
    S_COLLISION_EDGE* Edges() const { return m_pEdges; }
    const S_COLLISION_NODE* Nodes() const { return m_pNodes; }
    const uint8_t* PieceBytes() const { return m_pPiece; }
    int32_t VertexCount() const { return m_nVertexCount; }
    int32_t TriangleCount() const { return m_nTriangleCount; }
    int32_t EdgeCount() const { return m_nEdgeCount; }
    int32_t Cells() const { return m_nCells; }
    float CellWidth() const { return m_fCellWidth; }
    float CellDepth() const { return m_fCellDepth; }
    void SetGateCallback(CollisionGateCallback callback) { m_pfnGate = callback; }
    CollisionGateCallback GateCallback() const { return m_pfnGate; }

    // Visit sets, one bit per element, cleared at the start of each query that uses them.
    std::vector<uint8_t>& NodeSet() { return m_NodeSet; }
    std::vector<uint8_t>& TriangleSet() { return m_TriangleSet; }
    std::vector<uint8_t>& EdgeSet() { return m_EdgeSet; }
    int32_t m_nSteps = 0;
    int32_t m_nStepLimit = 0;

private:
    uint8_t* m_pPiece = nullptr;
    const S_COLLISION_VERTEX* m_pVertices = nullptr;
    const S_COLLISION_TRIANGLE* m_pTriangles = nullptr;
    const uint8_t* m_pTriangleLists = nullptr;
    S_COLLISION_EDGE* m_pEdges = nullptr;
    const uint8_t* m_pEdgeLists = nullptr;
    const S_COLLISION_NODE* m_pNodes = nullptr;
    int32_t m_nVertexCount = 0;
    int32_t m_nTriangleCount = 0;
    int32_t m_nEdgeCount = 0;
    int32_t m_nCells = 0;
    float m_fCellWidth = 0.0f;
    float m_fCellDepth = 0.0f;
    S_COLLISION_TOUCH_LIST* m_pTouch = nullptr;
    std::vector<uint8_t> m_NodeSet;
    std::vector<uint8_t> m_TriangleSet;
    std::vector<uint8_t> m_EdgeSet;
    CollisionGateCallback m_pfnGate = DefaultCollisionGate;
};

class CCollisionMesh {
public:
    CCollisionMesh();
    CCollisionMesh(const CCollisionMesh&) = delete;
    CCollisionMesh& operator=(const CCollisionMesh&) = delete;

    // Builds the mesh over a file image of the given size; returns the last piece index loaded,
    // or -1 when the file or any piece is malformed.
    int Load(uint8_t* pImage, size_t size, int linkEdges);
    // Checks one piece of the image and fills the slot it names; the piece index, or -1.
    int LoadPiece(uint8_t* pImage, size_t size, uint32_t offset);
    void Clear();

    void SetGateCallback(CollisionGateCallback callback);
    void ResetGateCallback() { SetGateCallback(DefaultCollisionGate); }

    // The ground under a point; returns flag 1 of the hit.
    int QueryGround(const S_VECTOR4& point, S_COLLISION_HIT& hit);
    int QueryPoint(const S_VECTOR4& point, S_COLLISION_HIT& hit);
    void QueryAllPieces(const S_VECTOR4& point, S_COLLISION_HIT& hit);
    void CopyTouchList(S_COLLISION_HIT& hit) const;
    // Appends the valid hits of the segment over all pieces to out (never past its capacity);
    // returns how many it holds.
    uint32_t CastSegment(const S_VECTOR4& a, const S_VECTOR4& b, float unused, S_SEGMENT_CAST& out);
    // Whether a straight step from A to B crosses a wall; returns flag 2 (1: clear).
    int QueryStep(const S_VECTOR4& a, const S_VECTOR4& b, S_COLLISION_HIT& hit);
    // Whether a disc of the radius moved from A to B touches a wall; returns flag 2 (1: clear).
    // Unlike the step, a start standing on an accepted surface is not blocked.
    int QuerySweep(const S_VECTOR4& a, const S_VECTOR4& b, float radius, S_COLLISION_HIT& hit);
    // Runs the area visit of every piece in index order.
    void VisitArea(CCollisionVisitor& visitor, CCollisionBlock* pBlock);

    CCollisionPiece& Piece(int index) { return m_aPieces[index]; }
    S_COLLISION_TOUCH_LIST& TouchList() { return m_Touch; }
    const uint8_t* Image() const { return m_pImage; }
    int32_t m_nUseCount = 0;
    int32_t LastLoadResult() const { return m_nLastLoad; }

private:
    // The start both share: ground at B (its piece is the one tested) and at A.
    int QueryMove(const S_VECTOR4& a, const S_VECTOR4& b, float radius, bool sweep, S_COLLISION_HIT& hit);

    CCollisionPiece m_aPieces[kCollisionPieceMax];
    S_COLLISION_TOUCH_LIST m_Touch = {};
    CollisionGateCallback m_pfnGate = DefaultCollisionGate;
    uint8_t* m_pImage = nullptr;
    int32_t m_nLastLoad = 0;
};
