// The segment cast of collision meshes and the map-level segment query, over writer fixtures.
#include <gtest/gtest.h>

#include "Client/Actor/Collision/CollisionBlocks.h"
#include "Client/Actor/Collision/CollisionSegment.h"
#include "Support/CollisionQuads.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using tools::S_COLLISION_PIECE_DESC;
using tools::S_COLLISION_TRIANGLE_DESC;

// Two triangles over a rectangle at height y; walls marks the outer sides as wall sides.
void AddQuad(S_COLLISION_PIECE_DESC& p, float x0, float z0, float x1, float z1, float y, uint8_t kind, bool walls)
{
    testing_support::AddCollisionQuad(p, x0, z0, x1, z1, y, kind, kind, walls);
}

// Depth 0 keeps the piece in a single leaf, where the order of adding decides the order of
// testing. Depth 2 divides it into cells, so a cast can cross several.
S_COLLISION_PIECE_DESC Piece(int16_t depth)
{
    S_COLLISION_PIECE_DESC p;
    p.nDepth = depth;
    p.extent = {100.0f, 20.0f, 100.0f};
    return p;
}

S_VECTOR4 At(float x, float y, float z)
{
    return {x, y, z, 1.0f};
}

// The image is declared before the mesh, so it is built before the constructor body loads it and
// destroyed after the mesh. The check is non-fatal because googletest's fatal assertions cannot be
// used in a constructor; it accepts any index from 0 up, whatever the number of pieces.
struct S_MESH_FILE {
    std::vector<uint8_t> image;
    CCollisionMesh mesh;
    explicit S_MESH_FILE(const std::vector<S_COLLISION_PIECE_DESC>& pieces) : image(tools::BuildCollisionMesh(pieces))
    {
        EXPECT_GE(mesh.Load(image.data(), image.size(), 1), 0);
    }
};

} // namespace

// Going down from y = 20 to -5, the roof at 10 is met at 10/25 = 0.4 and the cast ends there,
// because the roof is first in the leaf. Going up, both faces count and are stored in leaf order,
// not by distance: the roof at 15/25 = 0.6 comes before the floor at 5/25 = 0.2. Code that wants
// the nearest hit must search the list.
TEST(CollisionSegment, FacesDownwardStopAtTheFirstInTheLeafUpwardSeeBoth)
{
    S_COLLISION_PIECE_DESC p = Piece(0);
    AddQuad(p, 0, 0, 100, 100, 10, 3, false); // roof first in the leaf
    AddQuad(p, 0, 0, 100, 100, 0, 3, false);
    S_MESH_FILE file({p});
    S_SEGMENT_CAST down;
    down.Setup(At(50, 20, 30), At(50, -5, 30));
    ASSERT_EQ(1u, file.mesh.CastSegment(down.vA, down.vB, 0.0f, down));
    EXPECT_FLOAT_EQ(0.4f, down.aHits[0].fT);
    EXPECT_FLOAT_EQ(10.0f, down.aHits[0].vPoint.y);
    // Faces are recorded as type 1, and the wall sides in the next test as type 0.
    EXPECT_EQ(1, down.aHits[0].nType);
    EXPECT_FLOAT_EQ(1.0f, down.aHits[0].vNormal.y);
    S_SEGMENT_CAST up;
    up.Setup(At(50, -5, 30), At(50, 20, 30));
    ASSERT_EQ(2u, file.mesh.CastSegment(up.vA, up.vB, 0.0f, up));
    EXPECT_FLOAT_EQ(0.6f, up.aHits[0].fT);
    EXPECT_FLOAT_EQ(0.2f, up.aHits[1].fT);
}

TEST(CollisionSegment, WallSidesStandAboveTheirPlaneAndNeedGroundBeyond)
{
    S_COLLISION_PIECE_DESC p = Piece(2);
    AddQuad(p, 40, 40, 60, 60, 0, 0, true);     // a footprint 40..60 with walls all round
    AddQuad(p, 40, 70, 60, 90, 10, 0, true);    // a footprint whose plane is at 10
    // A lone wall side at x = 30 whose far side has no ground.
    const uint16_t g = static_cast<uint16_t>(p.vertices.size());
    p.vertices.push_back({30, 0, 40});
    p.vertices.push_back({30, 0, 60});
    p.vertices.push_back({35, 0, 50});
    S_COLLISION_TRIANGLE_DESC ghost;
    ghost.nKind = 0;
    ghost.nSurfaceId = 9;
    ghost.vertices = {g, static_cast<uint16_t>(g + 2), static_cast<uint16_t>(g + 1)};
    // The walls are a bit mask over the sides, so side 2 is bit value 4.
    ghost.nWalls = 4; // side 2: (30, 60) -> (30, 40)
    p.triangles.push_back(ghost);
    S_MESH_FILE file({p});
    struct Case {
        const char* what;
        S_VECTOR4 a, b;
        // A footprint crossed from side to side gives two hits, one on entry and one on exit. In
        // the first row a third hit, at t = 1/6, would mean that the lone wall at x = 30 was kept.
        // Segments that run along a side or straight down meet no wall.
        uint32_t count;
        // The t of the nearest hit: from x = 20 to 80 the side at 40 is 20/60 along. The slanted
        // row reaches x = 40 at 30/80 = 0.375, where z is 42.5 and so still within the side.
        float t;
        float normalX;
    } cases[] = {
        {"across the footprint, the lone wall dropped", At(20, 5, 50), At(80, 5, 50), 2, 1.0f / 3.0f, -1.0f},
        {"backward", At(80, 5, 50), At(20, 5, 50), 2, 1.0f / 3.0f, 1.0f},
        {"below the plane at 10", At(20, 5, 80), At(80, 5, 80), 0, 0.0f, 0.0f},
        {"above the plane at 10", At(20, 15, 80), At(80, 15, 80), 2, 1.0f / 3.0f, -1.0f},
        {"along a side", At(40, 5, 45), At(40, 5, 55), 0, 0.0f, 0.0f},
        {"vertical through the footprint", At(50, 20, 50), At(50, -20, 50), 0, 0.0f, 0.0f},
        {"slanted across cells", At(10, 5, 20), At(90, 5, 80), 2, 0.375f, -1.0f},
    };
    for (const Case& c : cases) {
        S_SEGMENT_CAST cast;
        cast.Setup(c.a, c.b);
        ASSERT_EQ(c.count, file.mesh.CastSegment(c.a, c.b, 0.0f, cast)) << c.what;
        if (c.count == 0)
            continue;
        // The hits are not sorted, so the nearest is searched for. Starting at 2.0, beyond the end
        // of the segment, lets any hit replace it.
        float best = 2.0f;
        const S_SEGMENT_HIT* pFirst = nullptr;
        for (uint32_t i = 0; i < cast.nCount; ++i) {
            EXPECT_EQ(0, cast.aHits[i].nType) << c.what;
            if (cast.aHits[i].fT < best) {
                best = cast.aHits[i].fT;
                pFirst = &cast.aHits[i];
            }
        }
        EXPECT_NEAR(c.t, pFirst->fT, 1e-5f) << c.what;
        if (c.normalX != 0.0f) {
            EXPECT_FLOAT_EQ(c.normalX, pFirst->vNormal.x) << c.what;
        }
    }
}

TEST(CollisionSegment, RayTriangleTestCullsBackFacesOnlyWhenAsked)
{
    // In this winding the front of the triangle faces +y, and it covers the half of the unit
    // square where z is at most x. So (0.6, 0.2) lies inside and (0.2, 0.6) outside. The argument
    // after the vertices asks for culling: with 1 a ray from below misses, with 0 it hits.
    const S_COLLISION_VERTEX v0 = {0, 0, 0}, v1 = {1, 0, 1}, v2 = {1, 0, 0};
    float t = 0, u = 0, v = 0;
    EXPECT_EQ(1, RayTriangleIntersect(At(0.6f, 1, 0.2f), {0, -1, 0, 0}, v0, v1, v2, 1, t, u, v));
    EXPECT_FLOAT_EQ(1.0f, t);
    EXPECT_EQ(0, RayTriangleIntersect(At(0.6f, -1, 0.2f), {0, 1, 0, 0}, v0, v1, v2, 1, t, u, v));
    EXPECT_EQ(1, RayTriangleIntersect(At(0.6f, -1, 0.2f), {0, 1, 0, 0}, v0, v1, v2, 0, t, u, v));
    EXPECT_EQ(0, RayTriangleIntersect(At(0.2f, 1, 0.6f), {0, -1, 0, 0}, v0, v1, v2, 0, t, u, v));
    EXPECT_EQ(0, RayTriangleIntersect(At(0.6f, 1, 0.2f), {1, 0, 0, 0}, v0, v1, v2, 0, t, u, v)) << "parallel";
}

// Both blocks use one mesh, so the answer must be moved back to world space. The object's side at
// x = 10 is met at 0.1 of the 100 units; with the object skipped, the base side at x = 40 is met
// at 0.4. The height follows the block too: 2 for the raised object, 0 for the base.
TEST(CollisionSegment, MapQueryTakesTheNearestBlockInWorldSpace)
{
    S_COLLISION_PIECE_DESC p = Piece(2);
    AddQuad(p, 40, 40, 60, 60, 0, 0, true);
    S_MESH_FILE file({p});
    CMapCollision set;
    CCollisionBlock* pBase = nullptr;
    CCollisionBlock* pObject = nullptr;
    set.AddBlock(&pBase, &file.mesh);
    set.AddBlockAt(&pObject, &file.mesh, 0.0f, -30.0f, 2.0f, 0.0f); // footprint at x 10..30, y 2
    pObject->m_nId = 100;
    pObject->m_nDisabled = 1; // segments still see disabled blocks
    struct Case {
        int32_t skip;
        int32_t clear;
        float t;
        float x;
        int32_t block;
        float height;
    } cases[] = {{0, 0, 0.1f, 10.0f, 100, 2.0f}, {100, 0, 0.4f, 40.0f, 0, 0.0f}};
    for (const Case& c : cases) {
        S_COLLISION_HIT hit = {};
        hit.nSkipBlockId = c.skip;
        EXPECT_EQ(c.clear, set.QuerySegment(At(0, 5, 50), At(100, 5, 50), 0.0f, hit));
        EXPECT_NEAR(c.t, hit.fT, 1e-5f);
        EXPECT_NEAR(c.x, hit.vPoint.x, 1e-3f);
        EXPECT_FLOAT_EQ(-1.0f, hit.vDirection.x);
        EXPECT_EQ(c.block, hit.nHitBlockId);
        EXPECT_FLOAT_EQ(c.height, hit.fHeight);
        EXPECT_EQ(0, hit.nFlags & kHitClear);
    }
    S_COLLISION_HIT clear = {};
    EXPECT_EQ(1, set.QuerySegment(At(0, 5, 95), At(100, 5, 95), 0.0f, clear));
    EXPECT_EQ(kHitClear, clear.nFlags & kHitClear);
    // The count is one more than the two blocks that share the mesh.
    EXPECT_EQ(3, file.mesh.m_nUseCount);
}

}  // namespace CALYXO_TEST_FILE
