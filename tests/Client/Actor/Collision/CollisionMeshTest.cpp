// The collision mesh loader and its ground query, over files from the collision mesh writer.
#include <gtest/gtest.h>

#include "Client/Actor/Collision/CollisionMesh.h"
#include "Support/CollisionQuads.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"

#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;
using tools::S_COLLISION_PIECE_DESC;
using tools::S_COLLISION_TRIANGLE_DESC;

// A horizontal quad of two triangles at height y, wound so that the point test accepts it.
void AddQuad(S_COLLISION_PIECE_DESC& p, float x0, float z0, float x1, float z1, float y, uint8_t kind, uint16_t id)
{
    testing_support::AddCollisionQuad(p, x0, z0, x1, z1, y, kind, id, false);
}

// A piece 100 units wide and deep. Depth d divides each side into 2 to the power d cells, so depth
// 2 gives cells of 25 units.
S_COLLISION_PIECE_DESC Square(int16_t index = 0, int16_t depth = 0)
{
    S_COLLISION_PIECE_DESC p;
    p.nIndex = index;
    p.nDepth = depth;
    p.extent = {100.0f, 50.0f, 100.0f};
    return p;
}

// The height starts at kCollisionNoHeight so that a miss can be told from ground at 0. The piece
// number matters when kHitAllPieces is left out of the flags.
S_COLLISION_HIT Hit(uint8_t mode, uint8_t flags = kHitAllPieces, uint8_t piece = 0)
{
    S_COLLISION_HIT hit = {};
    hit.fHeight = kCollisionNoHeight;
    hit.nMode = mode;
    hit.nFlags = flags;
    hit.nPiece = piece;
    return hit;
}

S_VECTOR4 At(float x, float y, float z)
{
    return {x, y, z, 1.0f};
}

// Overwrites four bytes in place, in the machine's byte order. memcpy is used because the offset
// need not be aligned; all four bytes must already exist in the vector.
void Put32(Bytes& b, size_t at, uint32_t v)
{
    std::memcpy(&b[at], &v, 4);
}

void PutFloat(Bytes& b, size_t at, float v)
{
    std::memcpy(&b[at], &v, 4);
}

// This counter is shared by the whole file, so a test must set it to 0 before the query it wants
// to measure.
int32_t s_nGateCalls = 0;
int32_t CountGate(const S_COLLISION_TRIANGLE*)
{
    ++s_nGateCalls;
    // A result of 0 leaves the outcome of the ground query alone, while the 1 from CloseGate
    // clears the rejected flag.
    return 0;
}
int32_t CloseGate(const S_COLLISION_TRIANGLE*)
{
    return 1;
}

} // namespace

// ---- loader ---------------------------------------------------------------------------------

TEST(CollisionMeshLoad, BrokenFieldsAreRefusedWithMinusOne)
{
    // Depth 1 gives a root node with leaves below it, so the cases have both a child group and
    // leaf lists to break.
    S_COLLISION_PIECE_DESC base = Square(0, 1);
    AddQuad(base, 0, 0, 100, 100, 0, 3, 1);
    base.edges.push_back({0, 0, 1, 0});
    const Bytes good = tools::BuildCollisionMesh({base});
    // The offset table starts at 0x18 and holds one four-byte entry for the single piece, which
    // puts the piece at 0x1C.
    constexpr size_t P = 0x1C; // the piece's start
    uint32_t nodeOffset, triEnd, edgeEnd;
    // Offsets inside a piece count from the piece's start, not from the file's, so P is added
    // whenever one is used as an index into the image.
    std::memcpy(&nodeOffset, &good[P + 0x20], 4);
    std::memcpy(&triEnd, &good[P + 0x14], 4);
    std::memcpy(&edgeEnd, &good[P + 0x1C], 4);
    uint32_t rootChildren;
    // The node's second four bytes hold the offset of its child group. In a leaf the same place
    // holds the offset of the triangle list, which is read below.
    std::memcpy(&rootChildren, &good[P + nodeOffset + 4], 4);
    const size_t firstLeaf = P + rootChildren; // the first child, a leaf
    uint32_t leafTris;
    std::memcpy(&leafTris, &good[firstLeaf + 4], 4);

    // Each case breaks one field of a good file (leaf: the first child of the root).
    const std::vector<std::pair<const char*, std::function<void(Bytes&)>>> cases = {
        {"version 0002", [](Bytes& b) { b[7] = '2'; }},
        {"container magic", [](Bytes& b) { b[0] = 'X'; }},
        {"no pieces", [](Bytes& b) { Put32(b, 0x0C, 0); }},
        {"piece offsets past the file", [](Bytes& b) { Put32(b, 0x0C, 0x40000000); }},
        {"piece past the file", [](Bytes& b) { Put32(b, 0x18, static_cast<uint32_t>(b.size()) - 8); }},
        {"piece offset unaligned", [](Bytes& b) { Put32(b, 0x18, 0x1D); }},
        {"piece magic", [](Bytes& b) { b[P + 3] = '3'; }},
        {"piece size past the file", [](Bytes& b) { Put32(b, P + 4, static_cast<uint32_t>(b.size())); }},
        {"piece index 16", [](Bytes& b) { b[P + 8] = 16; }},
        {"piece index -1", [](Bytes& b) { b[P + 8] = 0xFF; b[P + 9] = 0xFF; }},
        {"depth 16", [](Bytes& b) { b[P + 0x0A] = 16; }},
        {"depth -1", [](Bytes& b) { b[P + 0x0A] = 0xFF; b[P + 0x0B] = 0xFF; }},
        {"vertex offset past the piece", [](Bytes& b) { Put32(b, P + 0x0C, 0x10000); }},
        {"triangles before vertices", [](Bytes& b) { Put32(b, P + 0x0C, 0x50); }},
        {"triangle end before triangles", [](Bytes& b) { Put32(b, P + 0x14, 0x40); }},
        {"edge end past the piece", [](Bytes& b) { Put32(b, P + 0x1C, 0x100000); }},
        {"node offset past the piece", [](Bytes& b) { Put32(b, P + 0x20, 0x100000); }},
        {"triangle vertex index", [](Bytes& b) { uint32_t t; std::memcpy(&t, &b[P + 0x10], 4); b[P + t + 4] = 4; }},
        {"edge vertex index", [](Bytes& b) { uint32_t e; std::memcpy(&e, &b[P + 0x18], 4); b[P + e + 4] = 9; }},
        {"node number", [nodeOffset](Bytes& b) { b[P + nodeOffset + 2] = 200; }},
        {"node type 3", [nodeOffset](Bytes& b) { b[P + nodeOffset + 1] = 3; }},
        {"child group between nodes", [nodeOffset, rootChildren](Bytes& b) { Put32(b, P + nodeOffset + 4, rootChildren + 4); }},
        {"child group past the piece", [nodeOffset](Bytes& b) { uint32_t s; std::memcpy(&s, &b[P + 4], 4); Put32(b, P + nodeOffset + 4, s - 12); }},
        {"leaf list count past the piece", [leafTris](Bytes& b) { b[P + leafTris] = 0xFF; b[P + leafTris + 1] = 0x7F; }},
        {"leaf list index", [leafTris](Bytes& b) { b[P + leafTris + 2] = 2; }},
        {"leaf edge list past the piece", [firstLeaf](Bytes& b) { Put32(b, firstLeaf + 8, 0x100000); }},
        {"all-zero extent", [](Bytes& b) { for (int i = 0; i < 12; ++i) b[P + 0x30 + i] = 0; }},
        {"zero x extent", [](Bytes& b) { PutFloat(b, P + 0x30, 0.0f); }},
        {"zero z extent", [](Bytes& b) { PutFloat(b, P + 0x38, 0.0f); }},
        {"negative x extent", [](Bytes& b) { PutFloat(b, P + 0x30, -100.0f); }},
        {"infinite z extent", [](Bytes& b) { PutFloat(b, P + 0x38, std::numeric_limits<float>::infinity()); }},
        {"NaN x extent", [](Bytes& b) { PutFloat(b, P + 0x30, std::nanf("")); }},
        {"edges over the triangles", [](Bytes& b) { uint32_t t; std::memcpy(&t, &b[P + 0x10], 4); Put32(b, P + 0x18, t); }},
        {"leaf list inside the edges", [firstLeaf](Bytes& b) { uint32_t e; std::memcpy(&e, &b[P + 0x18], 4); Put32(b, firstLeaf + 4, e); }},
        {"piece inside the offset table", [](Bytes& b) { Put32(b, 0x18, 0x10); }},
        {"the same piece twice", [](Bytes& b) {
             // The second table entry is inserted at 0x1C and pushes the piece from 0x1C to 0x20.
             // Both entries then have to say 0x20 so that they name the same piece.
             Put32(b, 0x0C, 2);
             b.insert(b.begin() + 0x1C, {0x20, 0, 0, 0});
             Put32(b, 0x18, 0x20);
         }},
        {"truncated header", [](Bytes& b) { b.resize(0x14); }},
    };
    {
        Bytes image = good;
        CCollisionMesh mesh;
        // The good file has to load first; otherwise every case below could fail for a reason
        // other than the field it breaks. The 0 is a piece index, not an error code.
        ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1)) << "the unbroken file";
    }
    for (const auto& c : cases) {
        // Each case starts from a new copy, so that one broken field does not leak into the next
        // case.
        Bytes image = good;
        c.second(image);
        CCollisionMesh mesh;
        EXPECT_EQ(-1, mesh.Load(image.data(), image.size(), 1)) << c.first;
        EXPECT_EQ(-1, mesh.LastLoadResult()) << c.first;
        // A refused load leaves the mesh empty, with no image and no use counted, although the
        // load was called with 1 as its last argument.
        EXPECT_EQ(nullptr, mesh.Image()) << c.first;
        EXPECT_EQ(0, mesh.m_nUseCount) << c.first;
    }
}

TEST(CollisionMeshLoad, SameIndexTwiceEndsWithTheLaterPiece)
{
    S_COLLISION_PIECE_DESC first = Square(3);
    AddQuad(first, 0, 0, 100, 100, 0, 3, 1);
    S_COLLISION_PIECE_DESC second = Square(3);
    AddQuad(second, 0, 0, 100, 100, 20, 3, 2);
    // The second piece gets two quads, which makes four triangles against the first one's two, so
    // the count shows which piece was kept.
    AddQuad(second, 0, 0, 100, 100, 30, 3, 3);
    Bytes image = tools::BuildCollisionMesh({first, second});
    CCollisionMesh mesh;
    // On success Load returns a piece index, here 3. The piece at index 0 stays unused because no
    // piece in the file names it.
    EXPECT_EQ(3, mesh.Load(image.data(), image.size(), 1));
    EXPECT_EQ(4, mesh.Piece(3).TriangleCount());
    EXPECT_FALSE(mesh.Piece(0).InUse());
}

TEST(CollisionMeshLoad, LinkingMarksChainsAndKeepsTheLowFlags)
{
    S_COLLISION_PIECE_DESC p = Square();
    AddQuad(p, 0, 0, 100, 100, 0, 3, 1);
    // a-b, b-c, c-d, then an edge that shares nothing; the first carries bits the loader clears.
    p.edges = {{0, 0, 1, 0x0001 | 0x4000}, {0, 1, 2, 0x0002}, {0, 2, 3, 0x0004 | 0x8000}, {0, 0, 2, 0x1FFF}};
    Bytes image = tools::BuildCollisionMesh({p});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    const S_COLLISION_EDGE* e = mesh.Piece(0).Edges();
    // Edges are joined when one ends at the vertex where the next in the list starts. Edge 0 ends
    // at vertex 1 and edge 1 starts there, so edge 0 gets the next mark and edge 1 the previous
    // mark. The 0x4000 from the file is gone.
    EXPECT_EQ(0x0001 | kEdgeJoinedNext, e[0].nFlags);
    EXPECT_EQ(0x0002 | kEdgeJoinedPrev | kEdgeJoinedNext, e[1].nFlags);
    EXPECT_EQ(0x0004 | kEdgeJoinedPrev, e[2].nFlags);
    // Edge 2 ends at vertex 3 and this edge starts at 0, so neither is joined to the other. All
    // thirteen low bits survive the load.
    EXPECT_EQ(0x1FFF, e[3].nFlags);
}

TEST(CollisionMeshLoad, CellsCoverTheGridAndNothingBeyond)
{
    S_COLLISION_PIECE_DESC p = Square(0, 2);
    // An origin away from zero makes sure it is subtracted before dividing by the cell size of 25:
    // x = 49.9 gives 99.9 / 25, which is cell 3.
    p.origin = {-50.0f, 0.0f, 10.0f};
    AddQuad(p, -50, 10, 50, 110, 0, 3, 1);
    Bytes image = tools::BuildCollisionMesh({p});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    const CCollisionPiece& piece = mesh.Piece(0);
    // The division is cut towards zero. From x = -55 comes -5 / 25 = -0.2 and so cell 0, while x =
    // -80 gives -1.2 and so cell -1, which is outside. The far edge at x = 50 gives cell 4 and is
    // outside too.
    struct Case {
        float x, z;
        bool bInside;
        int32_t cx, cz;
    } cases[] = {
        {-50.0f, 10.0f, true, 0, 0},
        {-55.0f, 5.0f, true, 0, 0},     // within one cell before the origin
        {49.9f, 109.9f, true, 3, 3},
        {50.0f, 50.0f, false, 0, 0},    // origin.x + extent.x
        {0.0f, 110.0f, false, 0, 0},
        {-80.0f, 50.0f, false, 0, 0},
        {3e38f, 50.0f, false, 0, 0},    // far beyond any int
        {-3e38f, -3e38f, false, 0, 0},
        {std::nanf(""), 50.0f, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The cells start at -7, a value no case expects, so a cell that was never written cannot
        // pass as 0.
        int32_t cx = -7, cz = -7;
        EXPECT_EQ(c.bInside, piece.CellOf(At(c.x, 0, c.z), cx, cz)) << c.x << ", " << c.z;
        if (c.bInside) {
            EXPECT_EQ(c.cx, cx);
            EXPECT_EQ(c.cz, cz);
        }
    }
    S_COLLISION_HIT hit = Hit(4);
    // The point at x = 50 lies on the far edge, outside the grid. The query returns 0 and leaves
    // kHitAllPieces set, the sign that no ground was found.
    EXPECT_EQ(0, mesh.QueryGround(At(50.0f, 5.0f, 50.0f), hit));
    EXPECT_EQ(kHitAllPieces, hit.nFlags & (kHitAllPieces | kHitRejected));
}

// ---- ground -----------------------------------------------------------------------------------

TEST(CollisionMeshGround, PointTestAcceptsUpToTheTolerance)
{
    // In x and z this triangle has one side along z = 0 and a slanted side where x equals z.
    // Points at z = -0.004 still count as inside, points at z = -0.006 do not, and (0.25, 0.5)
    // lies beyond the slanted side.
    const S_COLLISION_VERTEX v[3] = {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}};
    const S_COLLISION_VERTEX* corners[3] = {&v[0], &v[1], &v[2]};
    struct Case {
        float x, z;
        int inside;
    } cases[] = {{0.5f, 0.25f, 1}, {0.5f, 0.0f, 1}, {0.5f, -0.004f, 1}, {0.5f, -0.006f, 0}, {0.25f, 0.5f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, PointInTriangleXZ(corners, At(c.x, 0, c.z))) << c.x << ", " << c.z;
}

TEST(CollisionMeshGround, ChoosesTheSurfaceUnderOrElseTheLastAbove)
{
    S_COLLISION_PIECE_DESC p = Square();
    AddQuad(p, 0, 0, 100, 100, 10, 3, 1);  // floor
    AddQuad(p, 0, 0, 100, 100, 20, 3, 2);  // roof
    Bytes image = tools::BuildCollisionMesh({p});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    // A point at 15 has the floor at 10 under it, and one at 25 gets the roof at 20. At 5 nothing
    // lies below, and the roof added last wins over the nearer floor. At exactly 10 the floor
    // still counts as under the point.
    struct Case {
        float y;
        float height;
        uint16_t id;
    } cases[] = {{15.0f, 10.5f, 1}, {25.0f, 20.5f, 2}, {5.0f, 20.5f, 2}, {10.0f, 10.5f, 1}};
    for (const Case& c : cases) {
        S_COLLISION_HIT hit = Hit(4);
        EXPECT_EQ(0, mesh.QueryGround(At(30.0f, c.y, 60.0f), hit)) << c.y;
        // The reported height is the surface's plus 0.5, so the table expects 10.5 and 20.5.
        EXPECT_FLOAT_EQ(c.height, hit.fHeight) << c.y;
        ASSERT_NE(nullptr, hit.pTriangle);
        EXPECT_EQ(c.id, hit.pTriangle->nSurfaceId) << c.y;
        EXPECT_EQ(0u, hit.nPiece);
    }
}

TEST(CollisionMeshGround, OnASharedSideTheLastAcceptedWinsElseTheFirst)
{
    S_COLLISION_PIECE_DESC p = Square();
    AddQuad(p, 0, 0, 100, 100, 0, 3, 1);
    // The two triangles of the quad get different ids so that the result shows which of them won.
    p.triangles[1].nSurfaceId = 2;
    Bytes image = tools::BuildCollisionMesh({p});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    S_COLLISION_HIT accepted = Hit(4);
    // The point (40, 40) lies on the diagonal that both triangles share, so both pass the point
    // test. In mode 4 they are accepted and the second replaces the first.
    mesh.QueryGround(At(40.0f, 5.0f, 40.0f), accepted);
    ASSERT_NE(nullptr, accepted.pTriangle);
    EXPECT_EQ(2, accepted.pTriangle->nSurfaceId);
    S_COLLISION_HIT rejected = Hit(0);
    // Mode 0 rejects both triangles. The query returns 1 and keeps the first one it met.
    EXPECT_EQ(1, mesh.QueryGround(At(40.0f, 5.0f, 40.0f), rejected));
    ASSERT_NE(nullptr, rejected.pTriangle);
    EXPECT_EQ(1, rejected.pTriangle->nSurfaceId);
}

TEST(CollisionMeshGround, ModeDecidesTheRejectedFlagPerKind)
{
    // Every query starts with kHitAllPieces set, and finding ground normally clears it. Kind 4 in
    // mode 1 is the exception in this table: the flag stays set together with kHitRejected.
    struct Case {
        uint8_t mode, kind;
        uint8_t flags; // flags 0 and 1 after the query
    } cases[] = {
        {1, 1, 0}, {1, 3, kHitRejected}, {1, 4, kHitAllPieces | kHitRejected}, {1, 0, 0},
        {0, 1, kHitRejected}, {2, 0, 0}, {2, 1, kHitRejected}, {3, 1, 0}, {4, 0, kHitRejected}, {4, 15, 0},
    };
    for (const Case& c : cases) {
        S_COLLISION_PIECE_DESC p = Square();
        AddQuad(p, 0, 0, 100, 100, 0, c.kind, 1);
        Bytes image = tools::BuildCollisionMesh({p});
        CCollisionMesh mesh;
        ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
        S_COLLISION_HIT hit = Hit(c.mode);
        // The point lies off the quad's diagonal, so a single triangle decides the flags.
        mesh.QueryGround(At(20.0f, 5.0f, 70.0f), hit);
        EXPECT_EQ(c.flags, hit.nFlags & (kHitAllPieces | kHitRejected)) << int(c.mode) << "/" << int(c.kind);
    }
}

TEST(CollisionMeshGround, GatesAreListedUpToEightAndAlwaysCalledBack)
{
    S_COLLISION_PIECE_DESC p = Square();
    AddQuad(p, 0, 0, 100, 100, 0, 3, 1);
    // Nine gates are one more than the touch list can hold. They lie at heights 1 to 9, all under
    // the query point at 50.
    for (uint16_t g = 0; g < 9; ++g) {
        AddQuad(p, 0, 0, 100, 100, 1.0f + g, 2, static_cast<uint16_t>(500 + g));
        p.triangles.pop_back(); // one gate triangle per id under the point
    }
    Bytes image = tools::BuildCollisionMesh({p});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    mesh.SetGateCallback(CountGate);
    s_nGateCalls = 0;
    S_COLLISION_HIT hit = Hit(4);
    mesh.QueryGround(At(60.0f, 50.0f, 20.0f), hit);
    // The callback runs for the ninth gate as well, although the list has no room left for it and
    // ends with id 507.
    EXPECT_EQ(9, s_nGateCalls);
    ASSERT_EQ(8, hit.touch.nCount);
    EXPECT_EQ(500, hit.touch.anSurfaceIds[0]);
    EXPECT_EQ(507, hit.touch.anSurfaceIds[7]);
    EXPECT_FLOAT_EQ(0.5f, hit.fHeight); // gates never count as ground
    EXPECT_EQ(1, hit.pTriangle->nSurfaceId);

    // A closed gate clears the rejected flag of a rejected floor.
    mesh.SetGateCallback(CloseGate);
    S_COLLISION_HIT closed = Hit(0);
    // Mode 0 alone would reject this floor and return 1. The closed gate over it turns the result
    // into 0.
    EXPECT_EQ(0, mesh.QueryGround(At(60.0f, 50.0f, 20.0f), closed));
}

TEST(CollisionMeshGround, VerticalTrianglesAreSkipped)
{
    S_COLLISION_PIECE_DESC p = Square();
    AddQuad(p, 0, 0, 100, 100, 0, 3, 1);
    S_COLLISION_TRIANGLE_DESC wall;
    wall.nSurfaceId = 9;
    // This triangle covers the query point in x and z, but its given normal has y = 0, and no
    // height can be worked out from such a plane. If it were not skipped, id 9 could replace the
    // floor.
    wall.vertices = {0, 2, 1};
    wall.bNormalGiven = true;
    wall.normal = {1.0f, 0.0f, 0.0f};
    p.triangles.push_back(wall);
    Bytes image = tools::BuildCollisionMesh({p});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    S_COLLISION_HIT hit = Hit(4);
    mesh.QueryGround(At(80.0f, 5.0f, 20.0f), hit);
    EXPECT_FLOAT_EQ(0.5f, hit.fHeight);
    EXPECT_EQ(1, hit.pTriangle->nSurfaceId);
}

TEST(CollisionMeshGround, MergeConsidersOnlyLaterPiecesWithTheRejectedFlag)
{
    // The pieces use indices 0 and 5 with unused ones between them, so the query over all pieces
    // has to pass over the gaps.
    S_COLLISION_PIECE_DESC low = Square(0);
    AddQuad(low, 0, 0, 100, 100, 0, 3, 1);
    S_COLLISION_PIECE_DESC high = Square(5);
    AddQuad(high, 0, 0, 100, 100, 5, 3, 2);
    Bytes image = tools::BuildCollisionMesh({low, high});
    CCollisionMesh mesh;
    ASSERT_EQ(5, mesh.Load(image.data(), image.size(), 1));
    // Accepted (flag 1 clear) on the later piece: the first piece's result stays.
    S_COLLISION_HIT accepted = Hit(4);
    mesh.QueryGround(At(50.0f, 10.0f, 50.0f), accepted);
    // The surface at 5 is higher and also below the point, but it was accepted rather than
    // rejected, so it does not replace the result of piece 0.
    EXPECT_FLOAT_EQ(0.5f, accepted.fHeight);
    EXPECT_EQ(0u, accepted.nPiece);
    // Rejected on both: the higher surface below the point is taken.
    S_COLLISION_HIT rejected = Hit(0);
    EXPECT_EQ(1, mesh.QueryGround(At(50.0f, 10.0f, 50.0f), rejected));
    EXPECT_FLOAT_EQ(5.5f, rejected.fHeight);
    EXPECT_EQ(5u, rejected.nPiece);
    // A named piece.
    S_COLLISION_HIT named = Hit(4, 0, 5);
    EXPECT_EQ(0, mesh.QueryGround(At(50.0f, 10.0f, 50.0f), named));
    EXPECT_FLOAT_EQ(5.5f, named.fHeight);
    S_COLLISION_HIT missing = Hit(4, 0, 2);
    // Piece 2 was never loaded. Naming an unused piece returns 1 and leaves no height, unlike a
    // miss inside a loaded piece, which returns 0.
    EXPECT_EQ(1, mesh.QueryGround(At(50.0f, 10.0f, 50.0f), missing));
    EXPECT_FLOAT_EQ(kCollisionNoHeight, missing.fHeight);
}

TEST(CollisionMeshGround, EmptyCellsOfADeepTreeHaveNoGround)
{
    S_COLLISION_PIECE_DESC p = Square(0, 2);
    // With cells of 25 units the quad from 60 to 90 reaches cells 2 and 3 on each axis. The point
    // (10, 10) falls in cell (0, 0), which has no triangles, and (80, 80) in cell (3, 3).
    AddQuad(p, 60, 60, 90, 90, 0, 3, 1);
    p.vertices.push_back({0, 0, 0}); // stretch nothing: the extent is given
    Bytes image = tools::BuildCollisionMesh({p});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    S_COLLISION_HIT empty = Hit(4);
    EXPECT_EQ(0, mesh.QueryGround(At(10.0f, 5.0f, 10.0f), empty));
    EXPECT_EQ(kHitAllPieces, empty.nFlags & (kHitAllPieces | kHitRejected));
    EXPECT_FLOAT_EQ(kCollisionNoHeight, empty.fHeight);
    S_COLLISION_HIT floor = Hit(4);
    EXPECT_EQ(0, mesh.QueryGround(At(80.0f, 5.0f, 80.0f), floor));
    EXPECT_FLOAT_EQ(0.5f, floor.fHeight);
}

TEST(CollisionMeshGround, TouchListRefusesDuplicatesAndOverflow)
{
    S_COLLISION_TOUCH_LIST list = {};
    EXPECT_EQ(1, list.Add(451, 0, 3));
    // The first two arguments together form the key. The same pair is refused even with another
    // third value, while 451 with 1 as the second argument is a new entry.
    EXPECT_EQ(0, list.Add(451, 0, 4));
    EXPECT_EQ(1, list.Add(451, 1, 4));
    for (uint16_t i = 0; i < 6; ++i)
        EXPECT_EQ(1, list.Add(static_cast<uint16_t>(i), 0, 0));
    // Two entries for 451 and the six from the loop make eight, so the list has no room for 99
    // although that id is new.
    EXPECT_EQ(0, list.Add(99, 0, 0));
    EXPECT_EQ(8, list.nCount);
    // The refused duplicate carried the value 4, but the first entry still holds its 3.
    EXPECT_EQ(3, list.anValues[0]);
}

}  // namespace CALYXO_TEST_FILE
