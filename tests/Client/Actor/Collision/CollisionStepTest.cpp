// The step query of collision meshes and of block sets, over a writer fixture: a depth-2 room
// with a floor, a walled footprint and wall edges.
#include <gtest/gtest.h>

#include "Client/Actor/Collision/CollisionBlocks.h"
#include "Support/CollisionQuads.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using tools::S_COLLISION_PIECE_DESC;
using tools::S_COLLISION_TRIANGLE_DESC;

void AddQuad(S_COLLISION_PIECE_DESC& p, float x0, float z0, float x1, float z1, float y, uint8_t kind, bool walls)
{
    testing_support::AddCollisionQuad(p, x0, z0, x1, z1, y, kind, kind, walls);
}

// The two vertices are pushed together, so the second index is the first plus one. The order of
// the ends matters for a one-sided edge: running from z = 0 to 100 at x = 20, it stops steps that
// come from lower x.
uint16_t AddEdge(S_COLLISION_PIECE_DESC& p, float x0, float z0, float x1, float z1, uint16_t flags)
{
    const uint16_t v = static_cast<uint16_t>(p.vertices.size());
    p.vertices.push_back({x0, 0, z0});
    p.vertices.push_back({x1, 0, z1});
    p.edges.push_back({0, v, static_cast<uint16_t>(v + 1), flags});
    return v;
}

S_VECTOR4 At(float x, float y, float z)
{
    return {x, y, z, 1.0f};
}

// Floor (kind 3) over 0..100, a walled footprint (kind 0) over 40..60, a one-sided edge along
// x = 20, a bit-1 edge along x = 80 and a short edge from (70, 10) to (70, 20).
S_COLLISION_PIECE_DESC Room()
{
    S_COLLISION_PIECE_DESC p;
    p.nDepth = 2;
    p.extent = {100.0f, 20.0f, 100.0f};
    AddQuad(p, 40, 40, 60, 60, 0, 0, true);
    AddQuad(p, 0, 0, 100, 100, 0, 3, false);
    AddEdge(p, 20, 0, 20, 100, kEdgeOneSided);
    AddEdge(p, 80, 0, 80, 100, kEdgeStepPass);
    AddEdge(p, 70, 10, 70, 20, 0);
    return p;
}

// The t starts at 0 here, so the 1.0 and 2.0 expected of clear steps can only come from the query.
S_COLLISION_HIT StepHit(uint8_t mode)
{
    S_COLLISION_HIT hit = {};
    hit.nMode = mode;
    hit.nFlags = kHitAllPieces;
    return hit;
}

} // namespace

// The stop lies 0.005 of the step before the wall: from x = 18 to 22 the edge at 20 gives 0.5 -
// 0.005 = 0.495, and from 28 to 55 the footprint side at 40 gives 12/27 - 0.005. Both ends of an
// edge belong to it, so steps at z = 10 and z = 20 are stopped by the short edge while one at z =
// 20.5 passes.
TEST(CollisionStep, StopsAtWallsPerModeAndReportsTheSlide)
{
    std::vector<uint8_t> image = tools::BuildCollisionMesh({Room()});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    struct Case {
        const char* what;
        uint8_t mode;
        S_VECTOR4 a, b;
        int clear;
        // A clear step reports 2.0 when it stays in one cell and 1.0 when it crosses cells, so
        // callers must not take t as a plain fraction of the path without looking at the result
        // first.
        float t;
        float normalX;
    } cases[] = {
        {"start inside a footprint", 1, At(50, 5, 50), At(55, 5, 50), 0, 0.0f, 0.0f},
        {"clear in one cell", 1, At(2, 5, 2), At(10, 5, 10), 1, 2.0f, 0.0f},
        {"clear across cells", 1, At(30, 5, 5), At(30, 5, 30), 1, 1.0f, 0.0f},
        {"one-sided edge from the front", 1, At(18, 5, 50), At(22, 5, 50), 0, 0.495f, -1.0f},
        {"one-sided edge from behind, mode 1", 1, At(22, 5, 50), At(18, 5, 50), 1, 2.0f, 0.0f},
        {"one-sided edge from behind, mode 0", 0, At(22, 5, 50), At(18, 5, 50), 0, 0.495f, 1.0f},
        {"bit-1 edge in mode 0", 0, At(78, 5, 50), At(82, 5, 50), 1, 2.0f, 0.0f},
        {"bit-1 edge in mode 1", 1, At(78, 5, 50), At(82, 5, 50), 0, 0.495f, -1.0f},
        {"edge end u = 0", 1, At(68, 5, 10), At(72, 5, 10), 0, 0.495f, -1.0f},
        {"edge end u = 1", 1, At(68, 5, 20), At(72, 5, 20), 0, 0.495f, -1.0f},
        {"past the edge end", 1, At(68, 5, 20.5f), At(72, 5, 20.5f), 1, 2.0f, 0.0f},
        {"footprint wall across cells", 1, At(28, 5, 50), At(55, 5, 50), 0, 12.0f / 27.0f - 0.005f, -1.0f},
    };
    for (const Case& c : cases) {
        S_COLLISION_HIT hit = StepHit(c.mode);
        EXPECT_EQ(c.clear, mesh.QueryStep(c.a, c.b, hit)) << c.what;
        // The return value and the clear flag carry the same answer and must agree.
        EXPECT_EQ(c.clear != 0, (hit.nFlags & kHitClear) != 0) << c.what;
        EXPECT_NEAR(c.t, hit.fT, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(c.normalX, hit.vDirection.x) << c.what;
        // A stopped step reports the point it may reach, set-back included: 18 + 0.495 * 4 =
        // 19.98, just short of the edge at 20. At t = 0 that point is the start itself.
        if (c.clear == 0 && c.t > 0.0f) {
            EXPECT_NEAR(c.a.x + c.t * (c.b.x - c.a.x), hit.vPoint.x, 1e-3f) << c.what;
        } else if (c.clear == 0) {
            EXPECT_FLOAT_EQ(c.a.x, hit.vPoint.x) << c.what;
        }
    }
}

TEST(CollisionStep, BlockSetTakesTheNearestStopInWorldSpace)
{
    std::vector<uint8_t> image = tools::BuildCollisionMesh({Room()});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    CMapCollision set;
    CCollisionBlock* pBase = nullptr;
    CCollisionBlock* pObject = nullptr;
    set.AddBlock(&pBase, &mesh);
    // The shift of -30 in x brings the object's footprint side from 40 to 10, halfway along the
    // step from 5 to 15. The expected stop is then 5 + 0.495 * 10 = 9.95 in world space. The base
    // block has nothing on this stretch, so every stop here comes from the object.
    set.AddBlockAt(&pObject, &mesh, 0.0f, -30.0f, 0.0f, 0.0f); // its footprint at world x 10..30
    pObject->m_nId = 100;
    S_COLLISION_HIT hit = StepHit(1);
    EXPECT_EQ(0, set.QueryStep(At(5, 5, 50), At(15, 5, 50), hit));
    EXPECT_NEAR(0.495f, hit.fT, 1e-5f);
    EXPECT_NEAR(9.95f, hit.vPoint.x, 1e-3f);
    EXPECT_EQ(100, hit.nHitBlockId);
    // Skipped or disabled, the object no longer stops the step.
    S_COLLISION_HIT skipped = StepHit(1);
    skipped.nSkipBlockId = 100;
    EXPECT_EQ(1, set.QueryStep(At(5, 5, 50), At(15, 5, 50), skipped));
    // Steps respect this switch, whereas segment queries still see a disabled block.
    pObject->m_nDisabled = 1;
    S_COLLISION_HIT disabled = StepHit(1);
    EXPECT_EQ(1, set.QueryStep(At(5, 5, 50), At(15, 5, 50), disabled));
    // Every block skipped: the caller's record, clear, t 1.0.
    pBase->m_nActive = 0;
    S_COLLISION_HIT none = StepHit(1);
    // A value other than 1.0 goes in, so the check below shows that the query writes t even when
    // it asks no block.
    none.fT = 0.25f;
    EXPECT_EQ(1, set.QueryStep(At(5, 5, 50), At(15, 5, 50), none));
    EXPECT_FLOAT_EQ(1.0f, none.fT);
}

}  // namespace CALYXO_TEST_FILE
