// The disc sweep of collision meshes and block sets over a writer fixture: a floor with wall
// edges (one-sided, step-pass, sweep-pass), a convex corner of two joined one-sided edges, a
// walled footprint and a walled gate.
#include <gtest/gtest.h>

#include "Client/Actor/Collision/CollisionBlocks.h"
#include "Client/Actor/Collision/CollisionSweep.h"
#include "Support/CollisionQuads.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"

#include <cmath>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using tools::S_COLLISION_PIECE_DESC;

constexpr float kProbeY = 5.0f;

S_VECTOR4 At(float x, float z)
{
    return {x, kProbeY, z, 1.0f};
}

// Returning the index lets two edges name the same vertex, which the corner in Field relies on.
uint16_t AddVertex(S_COLLISION_PIECE_DESC& p, float x, float z)
{
    p.vertices.push_back({x, kProbeY, z});
    return static_cast<uint16_t>(p.vertices.size() - 1);
}

void AddEdge(S_COLLISION_PIECE_DESC& p, uint16_t a, uint16_t b, uint16_t flags)
{
    p.edges.push_back({0, a, b, flags});
}

// Floor (kind 3) over 0..200; a one-sided edge along x = 20 facing -x, a step-pass edge along
// x = 40, a sweep-pass edge along x = 60; one-sided edges (150, 50) -> (100, 50) -> (100, 100)
// around a block at x > 100, z > 50 (fronts -z and -x); a walled footprint (kind 0) over
// 150..190 x 150..190 and a walled gate (kind 2, surface 500) over 150..190 x 10..40.
// Edge vertices lie at the probe height, so contact normals are horizontal.
S_COLLISION_PIECE_DESC Field()
{
    S_COLLISION_PIECE_DESC p;
    p.nDepth = 2;
    p.extent = {200.0f, 20.0f, 200.0f};
    testing_support::AddCollisionQuad(p, 150, 150, 190, 190, 0, 0, 0, true);
    testing_support::AddCollisionQuad(p, 150, 10, 190, 40, 0, 2, 500, true);
    testing_support::AddCollisionQuad(p, 0, 0, 200, 200, 0, 3, 3, false);
    // The order in which the two AddVertex arguments run is unspecified in C++. That is harmless,
    // because each call returns the index of its own vertex; only the numbering may differ, so do
    // not rely on fixed vertex numbers here.
    AddEdge(p, AddVertex(p, 20, 0), AddVertex(p, 20, 100), kEdgeOneSided);
    AddEdge(p, AddVertex(p, 40, 0), AddVertex(p, 40, 100), kEdgeStepPass);
    AddEdge(p, AddVertex(p, 60, 0), AddVertex(p, 60, 100), kEdgeSweepPass);
    // Both edges use the one vertex c, which makes this a joined corner and not two edges that
    // merely touch. The direction of an edge sets its front: c to r runs towards +z and faces -x,
    // like the edge at x = 20, and q to c runs towards -x and faces -z.
    const uint16_t q = AddVertex(p, 150, 50), c = AddVertex(p, 100, 50), r = AddVertex(p, 100, 100);
    AddEdge(p, q, c, kEdgeOneSided);
    AddEdge(p, c, r, kEdgeOneSided);
    return p;
}

// A non-zero answer makes the walls of the gate stop the disc.
int32_t GateClosed(const S_COLLISION_TRIANGLE*)
{
    return 1;
}

S_COLLISION_HIT SweepHit(uint8_t mode)
{
    S_COLLISION_HIT hit = {};
    hit.nMode = mode;
    hit.nFlags = kHitAllPieces;
    return hit;
}

// The disc's centre travels from (80, 30) to the corner at (100, 50), a path of sqrt(800), about
// 28.28. It touches when the centre is one radius of 5 away, at 23.28 / 28.28, about 0.823, and
// the normal points back along the diagonal.
const float kCornerT = (std::sqrt(800.0f) - 5.0f) / std::sqrt(800.0f);
const float kDiagonal = -std::sqrt(0.5f);

} // namespace

// Unlike a step, a sweep has no set-back: from x = 10 to 20 with radius 5, the edge at 20 is
// touched with the centre at 15, exactly t = 0.5. From 130 to 150 the footprint side gives 15/20 =
// 0.75. A disc that already overlaps an edge at the start, or starts inside a footprint, is let
// go, so it can move out again. A step that starts in a footprint is stopped instead.
TEST(CollisionSweep, StopsTheDiscAtWallsEdgesAndCornersPerMode)
{
    std::vector<uint8_t> image = tools::BuildCollisionMesh({Field()});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    struct Case {
        const char* what;
        uint8_t mode;
        S_VECTOR4 a, b;
        float radius;
        bool closedGate;
        int clear;
        float t, nx, nz;
    } cases[] = {
        {"one-sided edge from the front", 1, At(10, 50), At(20, 50), 5, false, 0, 0.5f, -1, 0},
        {"one-sided edge from behind, mode 1", 1, At(30, 50), At(20, 50), 5, false, 1, 1.0f, 0, 0},
        {"one-sided edge from behind, mode 0", 0, At(30, 50), At(20, 50), 5, false, 0, 0.5f, 1, 0},
        {"disc starting across a line", 1, At(17, 50), At(27, 50), 5, false, 1, 1.0f, 0, 0},
        {"step-pass edge in mode 0", 0, At(30, 50), At(40, 50), 5, false, 1, 1.0f, 0, 0},
        {"step-pass edge in mode 1", 1, At(30, 50), At(40, 50), 5, false, 0, 0.5f, -1, 0},
        {"sweep-pass edge in mode 0", 0, At(50, 50), At(60, 50), 5, false, 1, 1.0f, 0, 0},
        {"sweep-pass edge in mode 1", 1, At(50, 50), At(60, 50), 5, false, 0, 0.5f, -1, 0},
        {"corner of joined edges", 1, At(80, 30), At(100, 50), 5, false, 0, kCornerT, kDiagonal, kDiagonal},
        {"footprint wall from outside", 1, At(130, 170), At(150, 170), 5, false, 0, 0.75f, -1, 0},
        {"start inside a footprint", 1, At(170, 170), At(175, 170), 5, false, 1, 1.0f, 0, 0},
        {"open gate", 1, At(130, 25), At(150, 25), 5, false, 1, 1.0f, 0, 0},
        {"closed gate", 1, At(130, 25), At(150, 25), 5, true, 0, 0.75f, -1, 0},
        {"zero length", 1, At(10, 50), At(10, 50), 5, false, 1, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mesh is shared by the rows, so the callback is set on each pass; otherwise the
        // closed gate would stay closed for the rows after it.
        mesh.SetGateCallback(c.closedGate ? GateClosed : DefaultCollisionGate);
        S_COLLISION_HIT hit = SweepHit(c.mode);
        EXPECT_EQ(c.clear, mesh.QuerySweep(c.a, c.b, c.radius, hit));
        EXPECT_EQ(c.clear != 0, (hit.nFlags & kHitClear) != 0);
        EXPECT_NEAR(c.t, hit.fT, 1e-5f);
        if (c.clear == 0) {
            EXPECT_NEAR(c.nx, hit.vDirection.x, 1e-5f);
            EXPECT_NEAR(0.0f, hit.vDirection.y, 1e-5f);
            EXPECT_NEAR(c.nz, hit.vDirection.z, 1e-5f);
            // The reported point is the centre of the disc at contact, not the spot on the wall
            // that it touches.
            EXPECT_NEAR(c.a.x + c.t * (c.b.x - c.a.x), hit.vPoint.x, 1e-4f);
            EXPECT_NEAR(c.a.z + c.t * (c.b.z - c.a.z), hit.vPoint.z, 1e-4f);
        }
    }
    mesh.ResetGateCallback();
}

// The discs are spaced 1.5 radii apart, so 2000 units at radius 1 would need 1334 of them, which
// is refused, while 1500 units need 1000 and are accepted. The last row needs only about 400
// discs, so it is the length of the path that refuses it. Every refusal answers blocked, so a
// caller never takes an unchecked path for a clear one.
TEST(CollisionSweep, RefusesRadiiAndPathsItCannotCoverAsBlocked)
{
    std::vector<uint8_t> image = tools::BuildCollisionMesh({Field()});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    struct Case {
        const char* what;
        S_VECTOR4 b;
        float radius;
    } cases[] = {
        {"radius 1 over 2000 units (1334 discs)", At(2010, 50), 1.0f},
        {"radius 0", At(12, 50), 0.0f},
        {"negative radius", At(12, 50), -5.0f},
        {"NaN radius", At(12, 50), std::nanf("")},
        {"path over 500000 units", At(600000, 50), 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S_COLLISION_HIT hit = SweepHit(1);
        EXPECT_EQ(0, mesh.QuerySweep(At(10, 50), c.b, c.radius, hit));
        EXPECT_EQ(0, hit.nFlags & kHitClear);
    }
    EXPECT_EQ(1334, static_cast<int>(std::ceil(2000.0f / 1.5f)));
    EXPECT_EQ(-1, SweepDiscCount(2000.0f, 1.0f));
    EXPECT_EQ(1000, SweepDiscCount(1500.0f, 1.0f));
    EXPECT_EQ(0, SweepDiscCount(0.0f, 5.0f));
    // The radius is checked even when there is no distance to cover: a zero path gives 0 discs
    // with a valid radius but -1 with a zero one.
    EXPECT_EQ(-1, SweepDiscCount(0.0f, 0.0f));
}

// The path passes 3 units beside the corner, so at radius 5 the contact comes with the centre 4
// units before it in x: at x = 96 from outside and x = 104 from inside, both 16/20 = 0.8 along.
TEST(CollisionSweep, CornerCountsOnlyWhenItsNormalLiesInTheWedge)
{
    // The corner (100, 50) between sides facing -z and -x: a disc from outside touches it with a
    // normal (-0.8, -0.6) inside the outward wedge and counts; one from inside the block touches
    // it with (0.8, 0.6) and does not.
    const S_VECTOR4 p = At(100, 50), q = At(150, 50), r = At(100, 100);
    struct Case {
        const char* what;
        S_VECTOR4 a, b;
        int kept;
        float nx, nz;
    } cases[] = {
        {"from outside", At(80, 47), At(100, 47), 1, -0.8f, -0.6f},
        {"from inside", At(120, 53), At(100, 53), 0, 0.8f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S_SWEEP_STATE s;
        s.Init(c.a, c.b, 5.0f);
        S_VECTOR4 n;
        float t;
        // The point test alone reports a touch in both rows. Only the wedge test that follows,
        // given the corner between its previous and next vertex, tells the two sides apart.
        ASSERT_EQ(1, s.DiscVsPoint(p, n, t));
        EXPECT_NEAR(c.nx, n.x, 1e-5f);
        EXPECT_NEAR(c.nz, n.z, 1e-5f);
        EXPECT_NEAR(0.8f, t, 1e-5f);
        EXPECT_EQ(c.kept, s.DiscVsCornerWedge(q, p, r, n, t));
    }
}

TEST(CollisionSweep, BlockSetSweepsInWorldSpaceAndNamesTheBlock)
{
    std::vector<uint8_t> image = tools::BuildCollisionMesh({Field()});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    CMapCollision set;
    CCollisionBlock* pBlock = nullptr;
    // Shifted by 1000 in x, the one-sided edge stands at 1020, so the disc stops with its centre
    // at 1015 and t = 0.5, as in the mesh's own space.
    ASSERT_EQ(0, set.AddBlockAt(&pBlock, &mesh, 0.0f, 1000.0f, 0.0f, 0.0f));
    pBlock->m_nId = 77;
    S_COLLISION_HIT hit = SweepHit(1);
    EXPECT_EQ(0, set.QuerySweep({1010, kProbeY, 50, 1}, {1020, kProbeY, 50, 1}, 5.0f, hit));
    EXPECT_EQ(77, hit.nHitBlockId);
    EXPECT_NEAR(0.5f, hit.fT, 1e-5f);
    EXPECT_NEAR(1015.0f, hit.vPoint.x, 1e-3f);
    EXPECT_NEAR(-1.0f, hit.vDirection.x, 1e-5f);
    // The first query has written its stop into the record, so the second one, which approaches
    // the edge from behind, starts from a new one.
    hit = SweepHit(1);
    EXPECT_EQ(1, set.QuerySweep({1030, kProbeY, 50, 1}, {1020, kProbeY, 50, 1}, 5.0f, hit));
    set.ClearAll();
}

}  // namespace CALYXO_TEST_FILE
