// The collision queries of one block placed on the room fixture (a floor and a roof, walled
// footprints of kinds 0 and 1, a kind-4 face, two gates, walls of every edge flag, a chain of
// edges and a piece stacked above), and the limits the queries keep: the eight touch entries,
// the 256 segment hits and a step over one named piece.
#include <gtest/gtest.h>

#include "Client/Actor/Collision/CollisionBlocks.h"
#include "Client/Actor/Collision/CollisionSegment.h"
#include "Support/CollisionRoom.h"

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace testing_support;

constexpr int32_t kBlock = 7;

S_VECTOR4 At(float x, float y, float z)
{
    return {x, y, z, 1.0f};
}

// The record goes in with t at 1.0 and the height at its no-height value, and with flag 0 set so
// the query is not tied to one named piece. Each case needs a fresh one because the queries write
// their answer back into it.
S_COLLISION_HIT Hit(uint8_t mode)
{
    S_COLLISION_HIT hit = {};
    hit.nMode = mode;
    hit.nFlags = kHitAllPieces;
    hit.fT = 1.0f;
    hit.fHeight = kCollisionNoHeight;
    return hit;
}

// The gate callback receives only the triangle, so the count has to live outside the test body.
int s_nGateCalls = 0;
int32_t CountGate(const S_COLLISION_TRIANGLE*)
{
    ++s_nGateCalls;
    return 0;
}

// The members are destroyed in reverse order: the set goes before the mesh its block was given,
// and the mesh before the buffer it was loaded from. Keep the declarations in this order.
class CollisionRoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Image = tools::BuildCollisionMesh(CollisionRoom());
        // Load returns the index of the last piece, so the two pieces of the room give 1, where
        // the single-piece meshes below give 0. A fatal failure here keeps googletest from running
        // the test body, though TearDown still runs.
        ASSERT_EQ(1, m_Mesh.Load(m_Image.data(), m_Image.size(), 1)) << "the last piece loaded";
        CCollisionBlock* block = nullptr;
        m_Set.AddBlock(&block, &m_Mesh);
        ASSERT_NE(nullptr, block);
        // A non-zero id lets the tests tell a hit on this block from the 0 reported for a shared
        // surface.
        block->m_nId = kBlock;
    }
    void TearDown() override { m_Set.ClearAll(); }

    std::vector<uint8_t> m_Image;
    CCollisionMesh m_Mesh;
    CMapCollision m_Set;
};

} // namespace

TEST_F(CollisionRoomTest, TheChainIsLinkedAndTheWallFlagsAreKept)
{
    const S_COLLISION_EDGE* e = m_Mesh.Piece(0).Edges();
    // The first four edges carry the plain wall flags. The last three form an open chain, so its
    // ends are joined on one side only and just the middle edge has both bits.
    const uint16_t expected[] = {0, 1, 2, 4, kEdgeJoinedNext, kEdgeJoinedPrev | kEdgeJoinedNext, kEdgeJoinedPrev};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(expected[i], e[i].nFlags) << "edge " << i;
    EXPECT_TRUE(m_Mesh.Piece(1).InUse());
}

// The row pair at (50, 150, 90) fixes how pieces combine: in mode 3 piece 0's roof at 40 wins
// although piece 1's floor at 110 is nearer below the point, while mode 1 answers with piece 1 and
// marks the result rejected. Simply taking the highest surface over both pieces would break the
// mode 3 row.
TEST_F(CollisionRoomTest, GroundTakesTheSurfaceUnderThePointPerModeAndListsTheGates)
{
    struct Case {
        const char* what;
        uint8_t mode;
        S_VECTOR4 point;
        uint16_t surface;
        // The reported height lies 0.5 above the face: the roof that segments meet at y = 40 gives
        // 40.5, and the stacked floor at 110 gives 110.5.
        float height;
        // The record enters with bit 0 set, so an expected 0 also proves that the query cleared
        // it. Only the kind-4 row comes back with that bit still on. A rejected result still names
        // its triangle and height, as the floor in mode 1 shows.
        uint8_t flags; // bits 0 and 1
        uint8_t piece;
        // Zero means that no gate is expected. A gate is listed beside the surface and does not
        // replace it: both gate rows still report the floor at 0.5.
        uint16_t gate;
    } cases[] = {
        {"floor under the roof", 3, At(50, 25, 90), ROOM_FLOOR, 0.5f, 0, 0, 0},
        {"roof under the point", 3, At(50, 60, 90), ROOM_ROOF, 40.5f, 0, 0, 0},
        {"the stacked piece's floor, mode 1", 1, At(50, 150, 90), ROOM_UPPER_FLOOR, 110.5f, kHitRejected, 1, 0},
        {"a later piece's accepted floor is not merged", 3, At(50, 150, 90), ROOM_ROOF, 40.5f, 0, 0, 0},
        {"kind-0 footprint, mode 0", 0, At(15, 25, 15), ROOM_FOOTPRINT0, 5.5f, 0, 0, 0},
        {"kind-1 footprint, mode 0", 0, At(35, 25, 15), ROOM_FOOTPRINT1, 5.5f, kHitRejected, 0, 0},
        {"kind-1 footprint, mode 1", 1, At(35, 25, 15), ROOM_FOOTPRINT1, 5.5f, 0, 0, 0},
        {"floor, mode 1", 1, At(50, 25, 90), ROOM_FLOOR, 0.5f, kHitRejected, 0, 0},
        {"kind-4 face, mode 1", 1, At(70, 25, 70), ROOM_FACE4, 10.5f, kHitAllPieces | kHitRejected, 0, 0},
        {"gate 500 over the floor", 3, At(45, 25, 45), ROOM_FLOOR, 0.5f, 0, 0, ROOM_GATE},
        {"water 451 over the floor", 3, At(55, 25, 45), ROOM_FLOOR, 0.5f, 0, 0, ROOM_WATER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S_COLLISION_HIT hit = Hit(c.mode);
        m_Set.QueryGround(c.point, hit);
        // This must be fatal because the triangle is read on the next line. It ends the whole
        // test, so later rows are not run.
        ASSERT_NE(nullptr, hit.pTriangle);
        EXPECT_EQ(c.surface, hit.pTriangle->nSurfaceId);
        EXPECT_FLOAT_EQ(c.height, hit.fHeight);
        EXPECT_EQ(c.flags, hit.nFlags & (kHitAllPieces | kHitRejected));
        EXPECT_EQ(c.piece, hit.nPiece);
        EXPECT_EQ(kBlock, hit.nHitBlockId);
        if (c.gate) {
            ASSERT_EQ(1, hit.touch.nCount);
            EXPECT_EQ(c.gate, hit.touch.anSurfaceIds[0]);
            EXPECT_EQ(kBlock, hit.touch.anValues[0]);
        } else {
            EXPECT_EQ(0, hit.touch.nCount);
        }
    }
}

// A blocked step stops 0.005 of its length short of the wall. From x = 55 to 65 the wall at 60 is
// met at 0.5 and reported as 0.495; from z = 30 to 0 the footprint side at 20 gives 10/30 - 0.005.
// The direction points from the wall back towards the start, and it stays zero when the step
// already begins over a footprint, where t is 0.
TEST_F(CollisionRoomTest, StepsStopAtTheWallsEachModeSees)
{
    struct Case {
        const char* what;
        uint8_t mode;
        S_VECTOR4 a, b;
        int clear;
        float t;
        float nx, nz;
    } cases[] = {
        {"kind-0 footprint side, mode 0", 0, At(15, 25, 30), At(15, 25, 0), 0, 10.0f / 30.0f - 0.005f, 0, 1},
        {"kind-1 footprint side, mode 0", 0, At(35, 25, 30), At(35, 25, 0), 1, 1.0f, 0, 0},
        {"kind-1 footprint side, mode 1", 1, At(35, 25, 30), At(35, 25, 0), 0, 10.0f / 30.0f - 0.005f, 0, 1},
        {"start above a footprint", 1, At(15, 25, 15), At(15, 25, 30), 0, 0.0f, 0, 0},
        {"two-sided wall from the front", 1, At(55, 25, 10), At(65, 25, 10), 0, 0.495f, -1, 0},
        {"two-sided wall from behind", 1, At(65, 25, 10), At(55, 25, 10), 0, 0.495f, 1, 0},
        {"one-sided wall from behind, mode 1", 1, At(75, 25, 10), At(65, 25, 10), 1, 1.0f, 0, 0},
        {"one-sided wall from behind, mode 0", 0, At(75, 25, 10), At(65, 25, 10), 0, 0.495f, 1, 0},
        {"flag-2 wall in mode 0", 0, At(77, 25, 10), At(83, 25, 10), 1, 2.0f, 0, 0},
        {"flag-2 wall in mode 1", 1, At(77, 25, 10), At(83, 25, 10), 0, 0.495f, -1, 0},
        {"clear within one cell", 1, At(2, 25, 52), At(8, 25, 58), 1, 2.0f, 0, 0},
        {"clear across cells", 1, At(5, 25, 30), At(5, 25, 90), 1, 1.0f, 0, 0},
        {"into the chain", 1, At(15, 25, 50), At(15, 25, 65), 0, 10.0f / 15.0f - 0.005f, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S_COLLISION_HIT hit = Hit(c.mode);
        EXPECT_EQ(c.clear, m_Set.QueryStep(c.a, c.b, hit));
        // The value is checked on clear steps too, because it differs: 2.0 when the step stays
        // within one cell, 1.0 when it crosses cells. The tolerance is far below 0.005, so a lost
        // set-back would fail here.
        EXPECT_NEAR(c.t, hit.fT, 1e-4f);
        if (!c.clear) {
            EXPECT_FLOAT_EQ(c.nx, hit.vDirection.x);
            EXPECT_FLOAT_EQ(c.nz, hit.vDirection.z);
            EXPECT_EQ(kBlock, hit.nHitBlockId);
        }
    }
}

// Each t is the distance to the face over the segment length: from y = 150 to -10 the stacked
// floor at 110 lies 40 of 160 along, which is 0.25. Downward at (72, 66) the answer is the floor
// at 25/30, although the face at y = 10 is crossed earlier, because a downward cast stops at the
// first face in the leaf.
TEST_F(CollisionRoomTest, SegmentsMeetTheNearestFaceAndNameTheBlockUnlessTheSurfaceIsShared)
{
    struct Case {
        const char* what;
        S_VECTOR4 a, b;
        int clear;
        float t;
        float y;
        // A hit on the shared face reports block 0 instead of the block that holds it.
        int32_t block;
    } cases[] = {
        {"down onto the stacked floor", At(50, 150, 90), At(50, -10, 90), 0, 0.25f, 110.0f, kBlock},
        {"up to the roof", At(50, 25, 90), At(50, 150, 90), 0, 15.0f / 125.0f, 40.0f, kBlock},
        {"down through the face: the floor is first in the leaf", At(72, 25, 66), At(72, -5, 66), 0, 25.0f / 30.0f,
         0.0f, kBlock},
        {"up onto the shared face", At(72, 5, 66), At(72, 30, 66), 0, 0.2f, 10.0f, 0},
        {"between floor and roof", At(5, 20, 90), At(95, 20, 90), 1, 1.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S_COLLISION_HIT hit = Hit(3);
        EXPECT_EQ(c.clear, m_Set.QuerySegment(c.a, c.b, 0.0f, hit));
        EXPECT_NEAR(c.t, hit.fT, 1e-5f);
        if (!c.clear) {
            EXPECT_NEAR(c.y, hit.vPoint.y, 1e-3f);
            EXPECT_EQ(c.block, hit.nHitBlockId);
        }
    }
}

// A ninth gate under the point reaches the callback through the map-level query, but the touch
// list keeps eight entries, each naming the block.
TEST(CollisionRoomLimits, TheMapGroundQueryCallsBackANinthGateAndListsEight)
{
    tools::S_COLLISION_PIECE_DESC p;
    p.nDepth = 0;
    p.extent = {100.0f, 20.0f, 100.0f};
    AddCollisionQuad(p, 0, 0, 100, 100, 0.0f, 3, 1, false);
    for (uint16_t g = 0; g < 9; ++g) {
        AddCollisionQuad(p, 0, 0, 100, 100, 1.0f + g, 2, static_cast<uint16_t>(500 + g), false);
        // Dropping the quad's second triangle leaves one triangle per gate. The probe at x = 60, z
        // = 20 has to lie over the half that remains, or the callback would not run.
        p.triangles.pop_back();
    }
    std::vector<uint8_t> image = tools::BuildCollisionMesh({p});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    mesh.SetGateCallback(CountGate);
    CMapCollision set;
    CCollisionBlock* block = nullptr;
    set.AddBlock(&block, &mesh);
    block->m_nId = 3;
    // The counter outlives a test run, so it is zeroed right before the query it measures.
    s_nGateCalls = 0;
    S_COLLISION_HIT hit = Hit(3);
    set.QueryGround(At(60, 50, 20), hit);
    EXPECT_EQ(9, s_nGateCalls);
    // Gates 500 to 507 fill the list and 508 is dropped, although its callback ran. The count is
    // fatal because the loop below reads that many entries.
    ASSERT_EQ(8, hit.touch.nCount);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(500 + i, hit.touch.anSurfaceIds[i]);
        EXPECT_EQ(3, hit.touch.anValues[i]);
    }
    // The gates at heights 1 to 9 lie above the floor but do not raise the ground, which stays at
    // 0 + 0.5.
    EXPECT_FLOAT_EQ(0.5f, hit.fHeight);
    set.ClearAll();
}

// 300 faces stacked along a vertical segment: the cast keeps the first 256 it meets and the
// segment query still answers the nearest.
TEST(CollisionRoomLimits, ASegmentThroughThreeHundredFacesKeeps256Hits)
{
    tools::S_COLLISION_PIECE_DESC p;
    p.nDepth = 0;
    p.extent = {100.0f, 400.0f, 100.0f};
    for (int i = 0; i < 300; ++i)
        AddCollisionQuad(p, 0, 0, 100, 100, 1.0f + i, 3, static_cast<uint16_t>(i + 1), false);
    std::vector<uint8_t> image = tools::BuildCollisionMesh({p});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    S_SEGMENT_CAST cast;
    // The segment runs upward on purpose: a downward one would stop at the first face in the leaf
    // and never fill the list.
    cast.Setup(At(50, 0.5f, 50), At(50, 350.5f, 50));
    EXPECT_EQ(kSegmentHitMax, mesh.CastSegment(cast.vA, cast.vB, 0.0f, cast));
    EXPECT_EQ(kSegmentHitMax, cast.nCount);
    CMapCollision set;
    CCollisionBlock* block = nullptr;
    set.AddBlock(&block, &mesh);
    S_COLLISION_HIT hit = Hit(3);
    EXPECT_EQ(0, set.QuerySegment(At(50, 0.5f, 50), At(50, 350.5f, 50), 0.0f, hit));
    // The nearest face is at y = 1, half a unit into a segment 350 long. It is also the first one
    // added, so it is among the 256 kept.
    EXPECT_NEAR(0.5f / 350.0f, hit.fT, 1e-5f);
    EXPECT_NEAR(1.0f, hit.vPoint.y, 1e-3f);
    set.ClearAll();
}

// Without flag 0 a step asks the named piece only and names it in the record.
TEST_F(CollisionRoomTest, AStepOverANamedPieceReturnsThatPiece)
{
    struct Case {
        uint8_t piece;
        int clear;
    } cases[] = {{0, 0}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        S_COLLISION_HIT hit = Hit(1);
        // This clears the all-pieces flag that Hit sets, which turns nPiece from a result into an
        // input. Piece 0 holds the wall at x = 60 and stops the step; piece 1 has nothing in the
        // way.
        hit.nFlags = 0;
        hit.nPiece = c.piece;
        EXPECT_EQ(c.clear, m_Set.QueryStep(At(55, 25, 10), At(65, 25, 10), hit));
        EXPECT_EQ(c.piece, hit.nPiece);
    }
}

}  // namespace CALYXO_TEST_FILE
