// Golden image of a collision mesh: a 1000 x 1000 floor of one piece, depth 0, whose root is a
// leaf holding two kind-3 triangles and one edge.
#include "GoldenImage.h"

#include "Client/Actor/Collision/CollisionMesh.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

const Bytes kFloorFile = {
    'Q', 'T', 'P', '2',           // 0x00 magic
    '0', '0', '0', '1',           // 0x04 version
    0x00, 0x00, 0x00, 0x00,       // 0x08 reserved
    0x01, 0x00, 0x00, 0x00,       // 0x0C one piece
    0, 0, 0, 0, 0, 0, 0, 0,       // 0x10 reserved
    0x1C, 0x00, 0x00, 0x00,       // 0x18 piece at 0x1C
    // piece
    'Q', 'T', 'C', '2',           // 0x00 magic
    0xBC, 0x00, 0x00, 0x00,       // 0x04 size 188
    0x00, 0x00,                   // 0x08 piece index 0
    0x00, 0x00,                   // 0x0A depth 0
    0x3C, 0x00, 0x00, 0x00,       // 0x0C vertices at 60
    0x6C, 0x00, 0x00, 0x00,       // 0x10 triangles at 108
    0x9C, 0x00, 0x00, 0x00,       // 0x14 triangles end at 156
    0xA4, 0x00, 0x00, 0x00,       // 0x18 edges at 164
    0xAC, 0x00, 0x00, 0x00,       // 0x1C edges end at 172
    0xB0, 0x00, 0x00, 0x00,       // 0x20 nodes at 176
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                     // 0x24 origin 0, 0, 0
    0x00, 0x00, 0x7A, 0x44, 0, 0, 0, 0, 0x00, 0x00, 0x7A, 0x44, // 0x30 extent 1000, 0, 1000
    // 0x3C vertices
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                 // 0: 0, 0, 0
    0x00, 0x00, 0x7A, 0x44, 0, 0, 0, 0, 0, 0, 0, 0,                     // 1: 1000, 0, 0
    0x00, 0x00, 0x7A, 0x44, 0, 0, 0, 0, 0x00, 0x00, 0x7A, 0x44,         // 2: 1000, 0, 1000
    0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x7A, 0x44,                     // 3: 0, 0, 1000
    // 0x6C triangle 0
    0x64, 0x00,                   // 0  surface id 100
    0x03,                         // 2  kind 3, no wall sides
    0x00,                         // 3  shared-surface flag 0
    0x00, 0x00, 0x02, 0x00, 0x01, 0x00, // 4 vertices 0, 2, 1
    0x07, 0x00,                   // 10 surface value 7
    0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, // 12 normal 0, 1, 0
    // 0x84 triangle 1
    0x65, 0x00,                   // 0  surface id 101
    0x03,                         // 2  kind 3
    0x00,                         // 3  shared-surface flag 0
    0x00, 0x00, 0x03, 0x00, 0x02, 0x00, // 4 vertices 0, 3, 2
    0x00, 0x00,                   // 10 surface value 0
    0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, // 12 normal 0, 1, 0
    // 0x9C triangle list of the root
    0x02, 0x00, 0x00, 0x00, 0x01, 0x00, // two: 0, 1
    0x00, 0x00,                   // padding
    // 0xA4 edge 0
    0x34, 0x12,                   // 0 key (not read)
    0x00, 0x00,                   // 2 a = vertex 0
    0x01, 0x00,                   // 4 b = vertex 1
    0x01, 0x00,                   // 6 flags: one-sided
    // 0xAC edge list of the root
    0x01, 0x00, 0x00, 0x00,       // one: 0
    // 0xB0 root node
    0x00,                         // 0 not read
    0x01,                         // 1 leaf
    0x00, 0x00,                   // 2 node number 0
    0x9C, 0x00, 0x00, 0x00,       // 4 triangle list
    0xAC, 0x00, 0x00, 0x00,       // 8 edge list
};

tools::S_COLLISION_PIECE_DESC FloorPiece()
{
    tools::S_COLLISION_PIECE_DESC p;
    p.extent = {1000.0f, 0.0f, 1000.0f};
    p.vertices = {{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}, {0, 0, 1000}};
    tools::S_COLLISION_TRIANGLE_DESC t;
    t.nSurfaceId = 100;
    t.vertices = {0, 2, 1};
    t.nSurfaceValue = 7;
    p.triangles.push_back(t);
    t.nSurfaceId = 101;
    t.vertices = {0, 3, 2};
    t.nSurfaceValue = 0;
    p.triangles.push_back(t);
    p.edges.push_back({0x1234, 0, 1, 1});
    return p;
}

} // namespace

TEST(CollisionMeshGolden, WriterLaysOutTheFloorByteForByte)
{
    EXPECT_TRUE(SameBytes(kFloorFile, tools::BuildCollisionMesh({FloorPiece()})));
}

TEST(CollisionMeshGolden, ReaderLoadsTheFloorAndFindsItsGround)
{
    Bytes image = kFloorFile;
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    EXPECT_EQ(1, mesh.m_nUseCount);
    CCollisionPiece& piece = mesh.Piece(0);
    ASSERT_TRUE(piece.InUse());
    EXPECT_EQ(4, piece.VertexCount());
    EXPECT_EQ(2, piece.TriangleCount());
    EXPECT_EQ(1, piece.EdgeCount());
    EXPECT_EQ(1, piece.Cells());
    EXPECT_FLOAT_EQ(1000.0f, piece.CellWidth());
    EXPECT_EQ(0x1234, piece.Edges()[0].nKey);
    EXPECT_EQ(kEdgeOneSided, piece.Edges()[0].nFlags);
    EXPECT_EQ(100, piece.Triangles()[0].nSurfaceId);
    EXPECT_EQ(7, piece.Triangles()[0].nSurfaceValue);

    S_COLLISION_HIT hit = {};
    hit.nMode = 4;
    hit.nFlags = kHitAllPieces;
    EXPECT_EQ(0, mesh.QueryGround({250.0f, 10.0f, 750.0f, 1.0f}, hit));
    EXPECT_FLOAT_EQ(0.5f, hit.fHeight);
    ASSERT_NE(nullptr, hit.pTriangle);
    EXPECT_EQ(101, hit.pTriangle->nSurfaceId);
    EXPECT_FLOAT_EQ(1.0f, hit.vSurfaceNormal.y);
    EXPECT_EQ(0, hit.nFlags & (kHitAllPieces | kHitRejected));
}

}  // namespace CALYXO_TEST_FILE
