/*
 * Checks a collision image in memory, points the pieces of a mesh at it and finds the ground under
 * a point. Load takes each piece through LoadPiece and PieceValid before Init keeps pointers into
 * the image, so queries follow offsets and indexes without testing them again. A ground query goes
 * from the mesh to one piece or all of them, then from the grid cell down the node tree to a leaf
 * and its triangles. Pieces append the gates they meet to the mesh's one touch list, which is
 * emptied before the query and copied to the hit afterwards.
 */
#include "Client/Actor/Collision/CollisionMesh.h"
#include "Client/Actor/Collision/CollisionVisitBits.h"

#include <cmath>
#include <cstring>

namespace {

// A uint16 count followed by count indexes, all lying in the piece, clear of the edge array (whose
// flags the loader rewrites), and below the element count.
bool ListValid(const uint8_t* pPiece, uint64_t pieceSize, uint64_t offset, int32_t elementCount)
{
    // Offsets count from the start of the piece. The sums are 64-bit and can't wrap, and the count
    // is read only once its two bytes are known to fit.
    if (offset % 2 != 0 || offset + 2 > pieceSize)
        return false;
    const uint64_t count = CollisionReadU16(pPiece + offset);
    const uint64_t end = offset + 2 + 2 * count;
    if (end > pieceSize)
        return false;
    uint32_t edgeOffset, edgeEnd;
    std::memcpy(&edgeOffset, pPiece + 0x18, 4);
    std::memcpy(&edgeEnd, pPiece + 0x1C, 4);
    // Both ranges exclude their end: with edges from 200 to 240, a list at 190 with four indexes
    // ends at 200 and passes, while five indexes end at 202 and fail.
    if (offset < edgeEnd && end > edgeOffset)
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        if (CollisionReadU16(pPiece + offset + 2 + 2 * i) >= static_cast<uint64_t>(elementCount))
            return false;
    }
    return true;
}

// Every range ordered, aligned and inside the piece; every index below its count; every node's
// type, number, child group and lists sound; both horizontal extents positive and finite.
bool PieceValid(const uint8_t* pPiece, uint64_t pieceSize)
{
    S_COLLISION_PIECE_HEADER h;
    std::memcpy(&h, pPiece, sizeof(h));
    // The index picks a slot in the mesh's piece array, and the depth sets shift widths and a grid
    // of 2^depth cells per side, so both are bounded first.
    if (h.nPieceIndex < 0 || h.nPieceIndex >= kCollisionPieceMax || h.nDepth < 0 || h.nDepth > kCollisionDepthMax)
        return false;
    const uint64_t header = sizeof(S_COLLISION_PIECE_HEADER);
    const uint64_t offsets[] = {h.nVertexOffset, h.nTriangleOffset, h.nEdgeOffset, h.nNodeOffset};
    // The two end fields are not in this list because the order check below holds them between
    // these offsets.
    for (uint64_t o : offsets) {
        if (o % 4 != 0 || o < header || o > pieceSize)
            return false;
    }
    // In order: vertices, triangles, their lists, edges, their lists, nodes; so the edge flags the
    // loader rewrites never overlap what was checked.
    if (h.nTriangleOffset < h.nVertexOffset || h.nTriangleEnd < h.nTriangleOffset || h.nEdgeOffset < h.nTriangleEnd ||
        h.nEdgeEnd < h.nEdgeOffset || h.nNodeOffset < h.nEdgeEnd)
        return false;
    // The extents become cell sizes, which CellOf divides by. The test is written so that NaN
    // fails as well.
    if (!(std::isfinite(h.afExtent[0]) && h.afExtent[0] > 0.0f && std::isfinite(h.afExtent[2]) && h.afExtent[2] > 0.0f))
        return false;
    if (!std::isfinite(h.afOrigin[0]) || !std::isfinite(h.afOrigin[2]))
        return false;
    // Counts follow from the gaps between offsets: 96 bytes of vertices make 8, and a remainder
    // shorter than one element is not counted.
    const uint64_t vertices = (uint64_t(h.nTriangleOffset) - h.nVertexOffset) / 12;
    const uint64_t triangles = (uint64_t(h.nTriangleEnd) - h.nTriangleOffset) / 24;
    const uint64_t edges = (uint64_t(h.nEdgeEnd) - h.nEdgeOffset) / 8;
    const uint64_t nodes = (pieceSize - h.nNodeOffset) / 12;
    // Triangles, edges and lists use 16-bit indexes, which reach 65536 elements at most. One node
    // is the minimum because WalkToCell reads the root without asking.
    if (vertices > 0xFFFF + 1ull || triangles > 0xFFFF + 1ull || edges > 0xFFFF + 1ull || nodes < 1 || nodes > 0x10000)
        return false;
    for (uint64_t i = 0; i < triangles; ++i) {
        S_COLLISION_TRIANGLE t;
        std::memcpy(&t, pPiece + h.nTriangleOffset + 24 * i, sizeof(t));
        for (uint16_t v : t.anVertex) {
            if (v >= vertices)
                return false;
        }
    }
    for (uint64_t i = 0; i < edges; ++i) {
        S_COLLISION_EDGE e;
        std::memcpy(&e, pPiece + h.nEdgeOffset + 8 * i, sizeof(e));
        if (e.nA >= vertices || e.nB >= vertices)
            return false;
    }
    for (uint64_t i = 0; i < nodes; ++i) {
        S_COLLISION_NODE n;
        std::memcpy(&n, pPiece + h.nNodeOffset + 12 * i, sizeof(n));
        if (n.nType > kNodeInner || n.nNumber >= nodes)
            return false;
        if (n.nType == kNodeInner) {
            // Children are four nodes side by side, so the group must start on a node boundary and
            // fit in full. It may even lie before its parent, as WalkToCell is bounded by depth
            // and not by node order.
            const uint64_t o = n.nOffsetA;
            if (o < h.nNodeOffset || (o - h.nNodeOffset) % 12 != 0 || o + 4 * 12 > pieceSize)
                return false;
        } else if (n.nType == kNodeLeaf) {
            if (!ListValid(pPiece, pieceSize, n.nOffsetA, static_cast<int32_t>(triangles)) ||
                !ListValid(pPiece, pieceSize, n.nOffsetB, static_cast<int32_t>(edges)))
                return false;
        }
    }
    return true;
}

} // namespace

// TestLeafTriangles reacts only to a nonzero answer, so 0 leaves the ground result as it is.
int32_t DefaultCollisionGate(const S_COLLISION_TRIANGLE*)
{
    return 0;
}

// Kind 2, the gates, is handled by the caller. Modes 0 and 1 take the kinds up to their own
// number. From mode 2 on, kinds 3 and above pass; mode 2 adds kind 0, mode 3 adds kinds 0 and 1,
// and higher modes add none.
bool CollisionModeAccepts(uint8_t mode, int kind)
{
    if (kind == 2)
        return false;
    if (mode <= 1)
        return kind <= mode;
    if (kind >= 3)
        return true;
    return mode <= 3 && kind <= mode - 2;
}

int S_COLLISION_TOUCH_LIST::Add(uint16_t surfaceId, uint16_t surfaceValue, int32_t value)
{
    if (nCount >= kCollisionTouchMax)
        return 0;
    // Only id and surface value are compared, so the third argument of a repeated entry is
    // dropped.
    for (int32_t i = 0; i < nCount; ++i) {
        if (anSurfaceIds[i] == surfaceId && anSurfaceValues[i] == surfaceValue)
            return 0;
    }
    anSurfaceIds[nCount] = surfaceId;
    anSurfaceValues[nCount] = surfaceValue;
    anValues[nCount] = value;
    ++nCount;
    return 1;
}

// Takes cross products of the corner offsets from the point; none is negative when the point is
// inside. Corners (0,0), (0,4), (4,0) in x and z with the point (1,1) give 4, 8 and 4. The
// opposite corner order turns the signs round, so such a triangle is missed. Height plays no part.
int PointInTriangleXZ(const S_COLLISION_VERTEX* const corners[3], const S_VECTOR4& point)
{
    const float a0 = corners[0]->x - point.x, b0 = corners[0]->z - point.z;
    const float a1 = corners[1]->x - point.x, b1 = corners[1]->z - point.z;
    const float a2 = corners[2]->x - point.x, b2 = corners[2]->z - point.z;
    // Each product rounded to float32 before the difference.
    const volatile float p10 = a1 * b0, p01 = a0 * b1, p21 = a2 * b1, p12 = a1 * b2, p02 = a0 * b2, p20 = a2 * b0;
    const float c1 = p10 - p01;
    const float c2 = p21 - p12;
    const float c3 = p02 - p20;
    // The slack lets a point on a shared edge count for both neighbours. It applies to the
    // product, not to a distance: along an edge 10 long it reaches 0.0005.
    constexpr float kTolerance = -0.005f;
    return c1 >= kTolerance && c2 >= kTolerance && c3 >= kTolerance ? 1 : 0;
}

// Solves the triangle's plane for y at the point, starting from the third corner. With normal
// (0.6, 0.8, 0), corner (4, 2, 0) and point x 0, the sum is 2.4, dividing by 0.8 gives 3, and the
// height is 5. The normal's y must not be 0; TestLeafTriangles skips such triangles first.
float TriangleHeightAt(const S_COLLISION_TRIANGLE& triangle, const S_COLLISION_VERTEX& third, const S_VECTOR4& point)
{
    const volatile float pz = triangle.afNormal[2] * (third.z - point.z);
    const volatile float px = triangle.afNormal[0] * (third.x - point.x);
    const float sum = pz + px;
    return sum / triangle.afNormal[1] + third.y;
}

// ---- piece ----------------------------------------------------------------------------------

int CCollisionPiece::Init(uint8_t* pPiece, CollisionGateCallback callback, S_COLLISION_TOUCH_LIST* pTouch)
{
    // Nothing is checked here, so PieceValid must have passed the piece. The pointers set below
    // lead into the image itself.
    S_COLLISION_PIECE_HEADER h;
    std::memcpy(&h, pPiece, sizeof(h));
    uint32_t pieceSize;
    std::memcpy(&pieceSize, pPiece + 4, 4);
    m_pPiece = pPiece;
    m_pVertices = reinterpret_cast<const S_COLLISION_VERTEX*>(pPiece + h.nVertexOffset);
    m_pTriangles = reinterpret_cast<const S_COLLISION_TRIANGLE*>(pPiece + h.nTriangleOffset);
    m_pTriangleLists = pPiece + h.nTriangleEnd;
    m_pEdges = reinterpret_cast<S_COLLISION_EDGE*>(pPiece + h.nEdgeOffset);
    m_pEdgeLists = pPiece + h.nEdgeEnd;
    m_pNodes = reinterpret_cast<const S_COLLISION_NODE*>(pPiece + h.nNodeOffset);
    m_nVertexCount = static_cast<int32_t>((h.nTriangleOffset - h.nVertexOffset) / 12);
    m_nTriangleCount = static_cast<int32_t>((h.nTriangleEnd - h.nTriangleOffset) / 24);
    m_nEdgeCount = static_cast<int32_t>((h.nEdgeEnd - h.nEdgeOffset) / 8);
    // Depth 3 gives 8 cells per side; an extent of 800 then makes cells 100 wide, and the step
    // limit is 22.
    m_nCells = static_cast<int32_t>(std::pow(2.0, h.nDepth));
    m_fCellWidth = h.afExtent[0] / static_cast<float>(m_nCells);
    m_fCellDepth = h.afExtent[2] / static_cast<float>(m_nCells);
    m_nStepLimit = 2 * m_nCells + 6;
    const size_t nodes = (pieceSize - h.nNodeOffset) / 12;
    try {
        // Room for at least one bit per element: 17 nodes take 3 bytes.
        m_NodeSet.assign(nodes / 8 + 1, 0);
        m_TriangleSet.assign(static_cast<size_t>(m_nTriangleCount) / 8 + 1, 0);
        m_EdgeSet.assign(static_cast<size_t>(m_nEdgeCount) / 8 + 1, 0);
    } catch (...) {
        Reset();
        return -1;
    }
    m_pTouch = pTouch;
    m_pfnGate = callback;
    // The index doubles as the success value, since PieceValid has ruled out negative ones.
    return h.nPieceIndex;
}

void CCollisionPiece::Reset()
{
    m_pPiece = nullptr;
    m_pVertices = nullptr;
    m_pTriangles = nullptr;
    m_pTriangleLists = nullptr;
    m_pEdges = nullptr;
    m_pEdgeLists = nullptr;
    m_pNodes = nullptr;
    m_nVertexCount = m_nTriangleCount = m_nEdgeCount = m_nCells = 0;
    m_fCellWidth = m_fCellDepth = 0.0f;
    m_nSteps = m_nStepLimit = 0;
    m_pTouch = nullptr;
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<uint8_t>().swap(m_NodeSet);
    std::vector<uint8_t>().swap(m_TriangleSet);
    std::vector<uint8_t>().swap(m_EdgeSet);
    m_pfnGate = DefaultCollisionGate;
}

// With origin -400 and cells 100 wide, x -250 lies at 1.5 and falls in cell 1. The range test
// comes before the conversion, because converting a float that does not fit the integer is
// undefined.
bool CCollisionPiece::CellOf(const S_VECTOR4& point, int32_t& cx, int32_t& cz) const
{
    const S_COLLISION_PIECE_HEADER& h = Header();
    const float fx = (point.x - h.afOrigin[0]) / m_fCellWidth;
    const float fz = (point.z - h.afOrigin[2]) / m_fCellDepth;
    const float cells = static_cast<float>(m_nCells);
    // Truncation toward zero puts (-1, 0) in cell 0; NaN fails both tests.
    if (!(fx > -1.0f && fx < cells && fz > -1.0f && fz < cells))
        return false;
    cx = static_cast<int32_t>(fx);
    cz = static_cast<int32_t>(fz);
    return cx >= 0 && cx < m_nCells && cz >= 0 && cz < m_nCells;
}

// Goes down the quadtree by the bits of the cell numbers, highest first; the x bit adds 1 and the
// z bit adds 2. At depth 3, cell x 5 and z 2 lead from the root to children 1, 2 and 1. A leaf or
// empty node higher up ends the walk early and stands for all the cells below it.
const S_COLLISION_NODE* CCollisionPiece::WalkToCell(int32_t cx, int32_t cz) const
{
    const int depth = Header().nDepth;
    const S_COLLISION_NODE* pGroup = m_pNodes;
    const S_COLLISION_NODE* pNode = m_pNodes;
    for (int k = 0; k <= depth; ++k) {
        const int shift = depth - k;
        const int child = k == 0 ? 0 : 2 * ((cz >> shift) & 1) + ((cx >> shift) & 1);
        pNode = pGroup + child;
        if (pNode->nType != kNodeInner)
            return pNode;
        pGroup = reinterpret_cast<const S_COLLISION_NODE*>(m_pPiece + pNode->nOffsetA);
    }
    // Still an inner node at full depth: QueryGround handles neither case and leaves height and
    // flags as they came.
    return pNode;
}

int CCollisionPiece::QueryGround(const S_VECTOR4& point, S_COLLISION_HIT& hit)
{
    int32_t cx, cz;
    if (!CellOf(point, cx, cz)) {
        hit.nFlags = static_cast<uint8_t>((hit.nFlags & ~kHitRejected) | kHitAllPieces);
        return 0;
    }
    // Set even when the cell turns out empty, as the grid alone decides which piece holds the
    // point.
    hit.nPiece = static_cast<uint8_t>(Header().nPieceIndex);
    const S_COLLISION_NODE* pNode = WalkToCell(cx, cz);
    if (pNode->nType == kNodeEmpty) {
        hit.nFlags = static_cast<uint8_t>((hit.nFlags & ~kHitRejected) | kHitAllPieces);
        return 0;
    }
    if (pNode->nType == kNodeLeaf)
        TestLeafTriangles(point, hit, m_pPiece + pNode->nOffsetA);
    return (hit.nFlags & kHitRejected) ? 1 : 0;
}

// pBest is the highest triangle at or below the point; pLast is the latest one tested and serves
// when all lie above. With the point at 10 and heights 3, 7 and 12 in list order, the result is 7
// plus the final 0.5.
void CCollisionPiece::TestLeafTriangles(const S_VECTOR4& point, S_COLLISION_HIT& hit, const uint8_t* pList)
{
    const uint16_t count = CollisionReadU16(pList);
    const S_COLLISION_TRIANGLE* pBest = nullptr;
    const S_COLLISION_TRIANGLE* pLast = nullptr;
    float fBestHeight = 0.0f;
    bool bBestRejected = false;
    bool bGateRefused = false;
    for (uint16_t i = 0; i < count; ++i) {
        const S_COLLISION_TRIANGLE& t = m_pTriangles[CollisionReadU16(pList + 2 + 2 * i)];
        const S_COLLISION_VERTEX* corners[3] = {&m_pVertices[t.anVertex[0]], &m_pVertices[t.anVertex[1]],
                                                &m_pVertices[t.anVertex[2]]};
        if (!PointInTriangleXZ(corners, point))
            continue;
        const int kind = t.Kind();
        // A gate is never ground, so it ends in the touch list and the loop moves on. Duplicates
        // are not checked here; CopyTouchList drops them.
        if (kind == 2) {
            if (m_pfnGate(&t) != 0)
                bGateRefused = true;
            if (m_pTouch->nCount < kCollisionTouchMax) {
                m_pTouch->anSurfaceIds[m_pTouch->nCount] = t.nSurfaceId;
                m_pTouch->anSurfaceValues[m_pTouch->nCount] = t.nSurfaceValue;
                m_pTouch->anValues[m_pTouch->nCount] = 0;
                ++m_pTouch->nCount;
            }
            continue;
        }
        // A vertical triangle has no height over the point.
        if (t.afNormal[1] == 0.0f)
            continue;
        pLast = &t;
        const bool bRejected = !CollisionModeAccepts(hit.nMode, kind);
        // The hit is overwritten for each candidate, so after the loop its height and this flag
        // belong to pLast.
        hit.nFlags = static_cast<uint8_t>(bRejected ? (hit.nFlags | kHitRejected) : (hit.nFlags & ~kHitRejected));
        const float h = TriangleHeightAt(t, *corners[2], point);
        hit.fHeight = h;
        if (h > point.y)
            continue;
        // At equal heights an accepted triangle wins over a rejected one, in either list order.
        if (pBest == nullptr || h > fBestHeight || (h == fBestHeight && !bRejected)) {
            pBest = &t;
            fBestHeight = h;
            bBestRejected = bRejected;
        }
    }
    // No candidate was left, only gates, vertical triangles or misses; height and triangle stay as
    // they came in.
    if (pLast == nullptr) {
        hit.nFlags = static_cast<uint8_t>((hit.nFlags & ~kHitRejected) | kHitAllPieces);
        return;
    }
    const S_COLLISION_TRIANGLE* pChosen = pLast;
    if (pBest != nullptr && pBest != pLast) {
        pChosen = pBest;
        hit.fHeight = fBestHeight;
        hit.nFlags = static_cast<uint8_t>(bBestRejected ? (hit.nFlags | kHitRejected) : (hit.nFlags & ~kHitRejected));
    }
    if (bGateRefused)
        hit.nFlags = static_cast<uint8_t>(hit.nFlags & ~kHitRejected);
    hit.pTriangle = pChosen;
    hit.nFlags = static_cast<uint8_t>(pChosen->Kind() == 4 ? (hit.nFlags | kHitAllPieces) : (hit.nFlags & ~kHitAllPieces));
    // Added once, after the choice, so the comparisons above use the plain surface height.
    hit.fHeight += 0.5f;
    hit.vSurfaceNormal.x = pChosen->afNormal[0];
    hit.vSurfaceNormal.y = pChosen->afNormal[1];
    hit.vSurfaceNormal.z = pChosen->afNormal[2];
}

// ---- mesh -----------------------------------------------------------------------------------

CCollisionMesh::CCollisionMesh()
{
    Clear();
    ResetGateCallback();
}

// The mesh's gate callback is left alone, so Load, which starts here, can hand it to the new
// pieces. The image is not freed.
void CCollisionMesh::Clear()
{
    for (CCollisionPiece& piece : m_aPieces)
        piece.Reset();
    m_pImage = nullptr;
    m_nUseCount = 0;
    m_nLastLoad = 0;
}

// The stored copy serves pieces loaded later, the loop those already in place.
void CCollisionMesh::SetGateCallback(CollisionGateCallback callback)
{
    m_pfnGate = callback;
    for (CCollisionPiece& piece : m_aPieces) {
        if (piece.InUse())
            piece.SetGateCallback(callback);
    }
}

int CCollisionMesh::LoadPiece(uint8_t* pImage, size_t size, uint32_t offset)
{
    const uint64_t header = sizeof(S_COLLISION_PIECE_HEADER);
    // The header must fit before magic and size can be read, and alignment matters because Init
    // casts pointers into the image.
    if (pImage == nullptr || offset % 4 != 0 || uint64_t(offset) + header > size)
        return -1;
    uint8_t* pPiece = pImage + offset;
    if (std::memcmp(pPiece, "QTC2", 4) != 0)
        return -1;
    uint32_t pieceSize;
    std::memcpy(&pieceSize, pPiece + 4, 4);
    if (pieceSize < header || uint64_t(offset) + pieceSize > size || !PieceValid(pPiece, pieceSize))
        return -1;
    int16_t index;
    std::memcpy(&index, pPiece + 8, 2);
    // The slot is the piece's own index, not its place in the offset table.
    return m_aPieces[index].Init(pPiece, m_pfnGate, &m_Touch);
}

int CCollisionMesh::Load(uint8_t* pImage, size_t size, int linkEdges)
{
    Clear();
    int result = -1;
    int32_t count = 0;
    if (pImage != nullptr && size >= sizeof(S_COLLISION_FILE_HEADER) && std::memcmp(pImage, "QTP2", 4) == 0 &&
        std::memcmp(pImage + 4, "0001", 4) == 0) {
        std::memcpy(&count, pImage + 0x0C, 4);
        const uint64_t tableEnd = sizeof(S_COLLISION_FILE_HEADER) + 4 * uint64_t(count);
        if (count >= 1 && tableEnd <= size) {
            // Pieces lie after the offset table and apart from each other: the edge linking
            // writes into each piece and must not change another one after its check.
            std::vector<std::pair<uint64_t, uint64_t>> ranges;
            for (int32_t i = 0; i < count; ++i) {
                uint32_t offset;
                std::memcpy(&offset, pImage + sizeof(S_COLLISION_FILE_HEADER) + 4 * size_t(i), 4);
                result = offset < tableEnd ? -1 : LoadPiece(pImage, size, offset);
                if (result >= 0) {
                    uint32_t pieceSize;
                    std::memcpy(&pieceSize, pImage + offset + 4, 4);
                    for (const auto& r : ranges) {
                        // Ends are exclusive, so 0x100 to 0x300 followed by 0x300 to 0x500 is
                        // accepted.
                        if (offset < r.second && offset + uint64_t(pieceSize) > r.first)
                            result = -1;
                    }
                    ranges.emplace_back(offset, offset + uint64_t(pieceSize));
                }
                // One bad piece fails the whole load. Pieces set up before it stay until Clear,
                // which GetMesh calls on failure.
                if (result < 0)
                    break;
            }
        }
    }
    // The result is the index of the last piece loaded, so 0 is a success too.
    if (result >= 0) {
        m_pImage = pImage;
        m_nUseCount = 1;
        if (linkEdges != 0) {
            for (CCollisionPiece& piece : m_aPieces) {
                if (!piece.InUse())
                    continue;
                S_COLLISION_EDGE* pEdges = piece.Edges();
                const int32_t n = piece.EdgeCount();
                for (int32_t j = 0; j < n; ++j) {
                    // Both bits are worked out afresh, so linking an image twice gives the same
                    // flags. Only neighbours in the array are compared: of edges 1-2, 2-3 and 7-8,
                    // the first gets the next bit, the second the previous bit and the third
                    // neither.
                    uint16_t flags = static_cast<uint16_t>(pEdges[j].nFlags & ~(kEdgeJoinedPrev | kEdgeJoinedNext));
                    if (j > 0 && pEdges[j - 1].nB == pEdges[j].nA)
                        flags |= kEdgeJoinedPrev;
                    if (j + 1 < n && pEdges[j].nB == pEdges[j + 1].nA)
                        flags |= kEdgeJoinedNext;
                    pEdges[j].nFlags = flags;
                }
            }
        }
    }
    m_nLastLoad = result;
    return result;
}

// ---- ground ---------------------------------------------------------------------------------

int CCollisionMesh::QueryGround(const S_VECTOR4& point, S_COLLISION_HIT& hit)
{
    // Pieces only append to this list, so without the reset the gates of an earlier query would
    // show up again.
    m_Touch.nCount = 0;
    QueryPoint(point, hit);
    CopyTouchList(hit);
    return (hit.nFlags & kHitRejected) ? 1 : 0;
}

int CCollisionMesh::QueryPoint(const S_VECTOR4& point, S_COLLISION_HIT& hit)
{
    // Without the flag only the piece in nPiece is asked, even if the point lies over another one.
    if (hit.nFlags & kHitAllPieces) {
        QueryAllPieces(point, hit);
    } else if (hit.nPiece >= kCollisionPieceMax || !m_aPieces[hit.nPiece].InUse()) {
        hit.fHeight = kCollisionNoHeight;
        hit.nFlags |= kHitRejected;
        return 1;
    } else {
        m_aPieces[hit.nPiece].QueryGround(point, hit);
    }
    return (hit.nFlags & kHitRejected) ? 1 : 0;
}

void CCollisionMesh::QueryAllPieces(const S_VECTOR4& point, S_COLLISION_HIT& hit)
{
    // Queries run on copies, so a piece whose result is dropped leaves nothing in the hit; only
    // the shared touch list keeps its gates.
    S_COLLISION_HIT work = hit;
    work.fHeight = kCollisionNoHeight;
    bool bFirst = true;
    for (CCollisionPiece& piece : m_aPieces) {
        if (!piece.InUse())
            continue;
        if (bFirst) {
            piece.QueryGround(point, work);
            bFirst = false;
            continue;
        }
        S_COLLISION_HIT other = work;
        if (piece.QueryGround(point, other) == 0)
            continue;
        const float a = work.fHeight;
        const float c = other.fHeight;
        // A height at or below the point gives way only to a higher one that is still not above
        // it, and a height above the point to any lower one. With the point at 10, 4.5 is replaced
        // by 8.5 but not by 12.5, and 12.5 is replaced by 11.
        if (a <= point.y ? (c <= point.y && c > a) : (c < a))
            work = other;
    }
    hit = work;
}

void CCollisionMesh::CopyTouchList(S_COLLISION_HIT& hit) const
{
    hit.touch.nCount = 0;
    hit.nHitBlockId = 0;
    // Add drops repeated pairs, so two gate triangles with the same id and value appear once.
    for (int32_t i = 0; i < m_Touch.nCount; ++i)
        hit.touch.Add(m_Touch.anSurfaceIds[i], m_Touch.anSurfaceValues[i], 0);
}
