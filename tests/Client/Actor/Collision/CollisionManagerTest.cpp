// The map collision manager, its block sets and blocks, over files from the collision mesh writer.
#include <gtest/gtest.h>

#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/Collision/NearestEdgeVisitor.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Data/ResourceCache.h"
#include "Support/CollisionQuads.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"

#include <cmath>
#include <map>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using tools::S_COLLISION_PIECE_DESC;
// The float nearest to a quarter turn is not exactly pi / 2, so its plain cosine is about -4.4e-8.
// The block test needs exactly 0 there.
constexpr float kQuarterTurn = 1.57079632679489662f;

// Serves collision files from memory. A test puts an image into the map under a base constant plus
// a file number, and Open wraps those bytes in a stream.
class CCollisionFiles : public IFileDataManager {
public:
    std::map<std::uint32_t, std::vector<uint8_t>> files;
    int Load(std::uint32_t id, IFileRequest* request) override
    {
        // The request path reports failure for any id, even one in the map, so the files in these
        // tests are reached through Open.
        request->OnFailed(id, 1);
        return request->Finish(id);
    }
    CSizedInputStream* Open(std::uint32_t id) override
    {
        // An id without an entry gives nullptr. The tests use this for missing files, such as main
        // collision 8 and object file 77.
        auto it = files.find(id);
        return it == files.end() ? nullptr
                                 : new CMemoryBlockInputStream(it->second.data(), static_cast<uint32_t>(it->second.size()));
    }
    // Open allocates each stream with new, so the stream is deleted here and the caller must not
    // use it afterwards.
    void Close(CSizedInputStream* stream) override { delete stream; }
};

// A horizontal quad of two triangles at height y.
void AddQuad(S_COLLISION_PIECE_DESC& p, float x0, float z0, float x1, float z1, float y, uint8_t kind, uint16_t id)
{
    testing_support::AddCollisionQuad(p, x0, z0, x1, z1, y, kind, id, false);
}

S_VECTOR4 At(float x, float y, float z)
{
    return {x, y, z, 1.0f};
}

// Prepares a query over all pieces in mode 1. The height starts at 0, unlike in the mesh tests,
// which start from kCollisionNoHeight. A skip id of 0 skips no block, since the main floor still
// answers as block 0.
S_COLLISION_HIT GroundHit(int32_t skip = 0)
{
    S_COLLISION_HIT hit = {};
    hit.nMode = 1;
    hit.nFlags = kHitAllPieces;
    hit.nSkipBlockId = skip;
    return hit;
}

// Main collision 7: a 100 x 100 floor (kind 3) at 0 with a gate 451 in one corner, depth 2 with
// edges along its border. Second collision 3: a floor at 50. Object file 5 and placed file 6: a
// 10 x 10 box top (kind 3) at local height 5 around the block's origin.
class CollisionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        S_COLLISION_PIECE_DESC main;
        // Depth 2 splits the piece into 4 x 4 cells of 25 units each, so the floor's triangles are
        // listed in many cells.
        main.nDepth = 2;
        main.extent = {100.0f, 10.0f, 100.0f};
        AddQuad(main, 0, 0, 100, 100, 0, 3, 1);
        AddQuad(main, 0, 0, 20, 20, 0.5f, 2, 451);
        // The middle two numbers are vertex indices and the last one is the flags. Indices 0 to 3
        // are the floor's corners because its quad is added first; adding the gate before it would
        // move the border edges.
        main.edges = {{0, 0, 1, 0}, {0, 1, 2, 4}, {0, 2, 3, 0}, {0, 3, 0, 4}};
        m_Files.files[kMainCollisionFiles + 7] = tools::BuildCollisionMesh({main});
        S_COLLISION_PIECE_DESC second;
        second.extent = {100.0f, 10.0f, 100.0f};
        second.origin = {0.0f, 50.0f, 0.0f};
        AddQuad(second, 0, 0, 100, 100, 50, 3, 2);
        m_Files.files[kSecondCollisionFiles + 3] = tools::BuildCollisionMesh({second});
        S_COLLISION_PIECE_DESC box;
        // The box reaches from -5 to 5 around its own origin, so a block placed at (30, 30) covers
        // 25 to 35 in x and z.
        box.origin = {-5.0f, 0.0f, -5.0f};
        box.extent = {10.0f, 5.0f, 10.0f};
        AddQuad(box, -5, -5, 5, 5, 5, 3, 3);
        m_Files.files[kObjectCollisionFiles + 5] = tools::BuildCollisionMesh({box});
        m_Files.files[kPlacedCollisionFiles + 6] = tools::BuildCollisionMesh({box});
        m_Cache.SetFileDataManager(&m_Files);
    }
    void TearDown() override
    {
        // The manager lets go of its sets while the cache still has its file source; the source is
        // detached after that, before the fixture's members are destroyed.
        m_Manager.Clear();
        m_Cache.SetFileDataManager(nullptr);
    }
    CCollisionFiles m_Files;
    CResourceCache m_Cache;
    // The manager is built from the cache, so it has to be declared after it. Members are
    // destroyed in reverse order, which makes the manager go first.
    CMapCollisionManager m_Manager{m_Cache};
};

// Writes down what a query visits, in order. A repeated visit shows up as an extra entry, so the
// vector sizes prove that each element came once.
class CCountingVisitor : public CCollisionVisitor {
public:
    void VisitEdge(const S_COLLISION_EDGE* pEdge, const S_COLLISION_VERTEX*, CCollisionBlock*) override
    {
        // The start vertex is enough to name an edge here, because the four border edges start at
        // vertices 0, 1, 2 and 3.
        edges.push_back(pEdge->nA);
    }
    void VisitTriangle(const S_COLLISION_TRIANGLE* pTriangle, const S_COLLISION_VERTEX*, CCollisionBlock*) override
    {
        triangles.push_back(pTriangle->nSurfaceId);
    }
    std::vector<uint16_t> edges;
    std::vector<uint16_t> triangles;
};

} // namespace

// The first checks use EXPECT_EQ rather than a float tolerance, since a quarter turn has to give
// sine 1 and cosine 0 without any rounding rest.
TEST(CollisionBlock, QuarterTurnsKeepExactSinesAndCosines)
{
    CCollisionBlock block;
    block.SetAngle(kQuarterTurn);
    EXPECT_EQ(1.0f, block.m_fSin);
    EXPECT_EQ(0.0f, block.m_fCos);
    block.SetAngle(0.0f);
    EXPECT_EQ(0.0f, block.m_fSin);
    EXPECT_EQ(1.0f, block.m_fCos);
    // A point and a direction through a turned, moved block and back.
    block.SetAngle(kQuarterTurn);
    block.m_fX = 10.0f;
    block.m_fY = 2.0f;
    block.m_fZ = -4.0f;
    S_VECTOR4 local, world;
    // The last argument 1 applies the block's position. (13, 5, -4) minus (10, 2, -4) is (3, 3,
    // 0), and the quarter turn moves the 3 from x to z, giving (0, 3, 3).
    block.ToLocal(local, At(13.0f, 5.0f, -4.0f), 1.0f);
    EXPECT_FLOAT_EQ(0.0f, local.x);
    EXPECT_FLOAT_EQ(3.0f, local.y);
    EXPECT_FLOAT_EQ(3.0f, local.z);
    block.ToWorld(world, local, 1.0f);
    EXPECT_FLOAT_EQ(13.0f, world.x);
    EXPECT_FLOAT_EQ(5.0f, world.y);
    EXPECT_FLOAT_EQ(-4.0f, world.z);
    // With 0 as the last argument the vector is turned but not moved, as a direction needs: (0, 3,
    // 3) becomes (3, 3, 0) without the block's position.
    block.ToWorld(world, local, 0.0f);
    EXPECT_FLOAT_EQ(3.0f, world.x);
    EXPECT_FLOAT_EQ(3.0f, world.y);
    EXPECT_FLOAT_EQ(0.0f, world.z);
}

TEST_F(CollisionManagerTest, ZoneEntryLoadsBothSetsAndTheSecondNeedsTheFirst)
{
    // The file for second collision 3 exists, but without a main set the load is refused. The same
    // call succeeds below once main collision 7 is loaded.
    EXPECT_EQ(0, m_Manager.LoadSecondCollision(3));
    EXPECT_EQ(1, m_Manager.LoadMainCollision(7));
    // Number 0 has no file in the fixture and returns 0. It does not stop the following load of
    // number 3.
    EXPECT_EQ(0, m_Manager.LoadSecondCollision(0));
    EXPECT_EQ(1, m_Manager.LoadSecondCollision(3));
    ASSERT_NE(nullptr, m_Manager.MainSet());
    ASSERT_NE(nullptr, m_Manager.SecondSet());
    S_COLLISION_HIT hit = GroundHit();
    // Mode 1 accepts footprints only: a floor answers with flag 1 set.
    EXPECT_EQ(1, m_Manager.MainSet()->QueryGround(At(50.0f, 3.0f, 50.0f), hit));
    // Ground heights come back 0.5 above the surface, so the floor at 0 gives 0.5 and the one at
    // 50 gives 50.5.
    EXPECT_FLOAT_EQ(0.5f, hit.fHeight);
    S_COLLISION_HIT upper = GroundHit();
    EXPECT_EQ(1, m_Manager.SecondSet()->QueryGround(At(50.0f, 60.0f, 50.0f), upper));
    EXPECT_FLOAT_EQ(50.5f, upper.fHeight);
    // A missing or broken main file leaves no set.
    EXPECT_EQ(0, m_Manager.LoadMainCollision(8));
    // The failed load of file 8 has also dropped the set made from file 7; the old map does not
    // stay in place.
    EXPECT_EQ(nullptr, m_Manager.MainSet());
    m_Files.files[kMainCollisionFiles + 9] = {'Q', 'T', 'P', '2', '0', '0', '0', '2'};
    EXPECT_EQ(0, m_Manager.LoadMainCollision(9));
    // No mesh is left at all, so the mesh of the second set loaded earlier was released along with
    // the main one.
    EXPECT_EQ(0u, m_Manager.MeshCount());
}

TEST_F(CollisionManagerTest, MapBlockGroundHeightIsTheGroundFromAboveOrZero)
{
    EXPECT_EQ(0.0f, m_Manager.GetMapBlockGroundHeight(At(50.0f, 30.0f, 50.0f))) << "nothing loaded";
    ASSERT_EQ(1, m_Manager.LoadMainCollision(7));
    // The object's block stands at x 30, z 30, which raises the ground there to the box top at 5
    // plus 0.5.
    ASSERT_EQ(1, m_Manager.AddObject({100, 5, 0.0f, 30.0f, 0.0f, 30.0f}));
    const struct {
        const char* what;
        S_VECTOR4 point;
        float height;
    } cases[] = {
        {"floor", At(50.0f, 30.0f, 50.0f), 0.5f},
        {"box top", At(30.0f, 30.0f, 30.0f), 5.5f},
        {"hole beside the floor", At(150.0f, 30.0f, 50.0f), 0.0f},
        {"hole before the floor", At(-20.0f, 30.0f, -20.0f), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.height, m_Manager.GetMapBlockGroundHeight(c.point)) << c.what;
    // A floor below zero reports 0.
    S_COLLISION_PIECE_DESC low;
    low.nDepth = 1;
    low.origin = {0.0f, -30.0f, 0.0f};
    low.extent = {100.0f, 10.0f, 100.0f};
    // The surface at -25 would give -24.5 with the usual 0.5 added, yet the expected answer is 0.
    // The query point at y = 0 lies above this floor, so it is not a miss.
    AddQuad(low, 0, 0, 100, 100, -25.0f, 3, 1);
    m_Files.files[kMainCollisionFiles + 11] = tools::BuildCollisionMesh({low});
    ASSERT_EQ(1, m_Manager.LoadMainCollision(11));
    EXPECT_EQ(0.0f, m_Manager.GetMapBlockGroundHeight(At(50.0f, 0.0f, 50.0f)));
}

TEST_F(CollisionManagerTest, BlocksOfOneFileShareOneMesh)
{
    ASSERT_EQ(1, m_Manager.LoadMainCollision(7));
    ASSERT_EQ(1, m_Manager.AddObject({100, 5, 0.0f, 30.0f, 0.0f, 30.0f}));
    ASSERT_EQ(1, m_Manager.AddObject({101, 5, 0.0f, 60.0f, 0.0f, 60.0f}));
    // Two meshes serve three blocks: the map's own mesh and one box mesh for objects 100 and 101.
    EXPECT_EQ(2u, m_Manager.MeshCount());
    EXPECT_EQ(m_Manager.ObjectBlock(100)->m_pMesh, m_Manager.ObjectBlock(101)->m_pMesh);
    // The use count is one higher than the number of blocks using the mesh: 3 with two blocks, and
    // 2 after object 101 is removed.
    EXPECT_EQ(3, m_Manager.ObjectBlock(100)->m_pMesh->m_nUseCount);
    EXPECT_EQ(1, m_Manager.RemoveObject(101));
    EXPECT_EQ(2, m_Manager.ObjectBlock(100)->m_pMesh->m_nUseCount);
    EXPECT_EQ(0, m_Manager.RemoveObject(101));
    EXPECT_EQ(0, m_Manager.AddObject({102, 77, 0.0f, 0.0f, 0.0f, 0.0f})) << "no such file";
}

TEST_F(CollisionManagerTest, ReaddingAnObjectLeavesOneBlock)
{
    ASSERT_EQ(1, m_Manager.LoadMainCollision(7));
    ASSERT_EQ(1, m_Manager.AddObject({100, 5, 0.0f, 30.0f, 0.0f, 30.0f}));
    // Adding id 100 again succeeds and replaces the first block. The count of 2 is the map's own
    // block plus this one.
    ASSERT_EQ(1, m_Manager.AddObject({100, 5, 0.0f, 60.0f, 0.0f, 60.0f}));
    EXPECT_EQ(2, m_Manager.MainSet()->BlockCount());
    EXPECT_EQ(1, m_Manager.RemoveObject(100));
    EXPECT_EQ(1, m_Manager.MainSet()->BlockCount());
    // File 6 exists only under kPlacedCollisionFiles, so this success shows which range
    // AddObjectOnce reads. Unlike AddObject, it answers 0 for an id already present and adds no
    // block.
    EXPECT_EQ(1, m_Manager.AddObjectOnce(200, 6, 0.0f, 30.0f, 0.0f, 30.0f));
    EXPECT_EQ(0, m_Manager.AddObjectOnce(200, 6, 0.0f, 60.0f, 0.0f, 60.0f));
    EXPECT_EQ(2, m_Manager.MainSet()->BlockCount());
}

TEST_F(CollisionManagerTest, GroundTakesObjectsSkipsTheSkippedAndTheDisabled)
{
    ASSERT_EQ(1, m_Manager.LoadMainCollision(7));
    ASSERT_EQ(1, m_Manager.AddObject({100, 5, 0.0f, 30.0f, 0.0f, 30.0f}));
    CMapCollision& set = *m_Manager.MainSet();
    struct Case {
        const char* what;
        S_VECTOR4 point;
        int32_t skip;
        bool bDisable;
        float height;
        int32_t block;
    } cases[] = {
        {"on the box", At(32.0f, 9.0f, 28.0f), 0, false, 5.5f, 100},
        {"below the box top", At(32.0f, 3.0f, 28.0f), 0, false, 0.5f, 0},
        {"box skipped", At(32.0f, 9.0f, 28.0f), 100, false, 0.5f, 0},
        {"beside the box", At(50.0f, 9.0f, 50.0f), 0, false, 0.5f, 0},
        {"box disabled", At(32.0f, 9.0f, 28.0f), 0, true, 0.5f, 0},
    };
    for (const Case& c : cases) {
        // The block is not enabled again, so the disabling case has to remain last in the table.
        if (c.bDisable)
            m_Manager.DisableObject(100);
        S_COLLISION_HIT hit = GroundHit(c.skip);
        // The return value is not checked here: a floor of kind 3 in mode 1 counts as rejected and
        // returns 1, but its height and block are still filled in.
        set.QueryGround(c.point, hit);
        EXPECT_FLOAT_EQ(c.height, hit.fHeight) << c.what;
        EXPECT_EQ(c.block, hit.nHitBlockId) << c.what;
    }
    S_COLLISION_HIT outside = GroundHit();
    EXPECT_EQ(0, set.QueryGround(At(500.0f, 9.0f, 500.0f), outside));
    // A point off every block finds no ground. The query returns 0, kHitAllPieces stays set and
    // kHitRejected stays clear, which tells a miss from a rejected floor.
    EXPECT_EQ(kHitAllPieces, outside.nFlags & (kHitAllPieces | kHitRejected));
    EXPECT_EQ(0.0f, outside.fHeight);
}

TEST_F(CollisionManagerTest, GatesAreListedWithTheirBlock)
{
    ASSERT_EQ(1, m_Manager.LoadMainCollision(7));
    S_COLLISION_HIT hit = GroundHit();
    m_Manager.MainSet()->QueryGround(At(15.0f, 3.0f, 5.0f), hit);
    ASSERT_EQ(1, hit.touch.nCount);
    EXPECT_EQ(451, hit.touch.anSurfaceIds[0]);
    EXPECT_EQ(0, hit.touch.anValues[0]);
    // The gate lies at 0.5 and would give 1.0 if it counted as ground. The result 0.5 comes from
    // the floor at 0.
    EXPECT_FLOAT_EQ(0.5f, hit.fHeight);
}

TEST_F(CollisionManagerTest, QueryBlockVisitsEachElementOnceAndOnlyTheAskedBlock)
{
    ASSERT_EQ(1, m_Manager.LoadMainCollision(7));
    ASSERT_EQ(1, m_Manager.LoadSecondCollision(3));
    ASSERT_EQ(1, m_Manager.AddObject({100, 5, 0.0f, 30.0f, 0.0f, 30.0f}));
    CCountingVisitor none;
    // Block id 0 together with a second-set argument of 0 asks for nothing, so no triangle is
    // visited although three blocks are loaded.
    m_Manager.QueryBlock(none, 0, 0);
    EXPECT_TRUE(none.triangles.empty());
    CCountingVisitor object;
    // The area is given in world space, here 10 to 50 in x and z, and has to be matched against a
    // box whose own coordinates run from -5 to 5.
    object.m_vCentre = At(30.0f, 0.0f, 30.0f);
    object.m_nUseArea = 1;
    object.m_fHalfSize = 20.0f;
    m_Manager.QueryBlock(object, 100, 0);
    EXPECT_EQ(2u, object.triangles.size());
    EXPECT_FLOAT_EQ(30.0f, object.m_vCentre.x) << "the centre is restored";
    CCountingVisitor second;
    m_Manager.QueryBlock(second, 0, 1);
    // The second floor has two triangles. The main mesh would add four more for its floor and
    // gate, so it was not visited.
    EXPECT_EQ(2u, second.triangles.size());
    CCountingVisitor distant;
    distant.m_vCentre = At(500.0f, 0.0f, 500.0f);
    distant.m_nUseArea = 1;
    distant.m_fHalfSize = 5.0f;
    m_Manager.QueryBlock(distant, 0, 1);
    EXPECT_TRUE(distant.triangles.empty());
}

TEST(CollisionMeshVisit, AreaVisitsEveryLeafOnceAndFlaggedOnlyEdges)
{
    S_COLLISION_PIECE_DESC p;
    p.nDepth = 2;
    p.extent = {100.0f, 10.0f, 100.0f};
    AddQuad(p, 0, 0, 100, 100, 0, 3, 1);
    p.edges = {{0, 0, 1, 0}, {0, 1, 2, 4}, {0, 2, 3, 0}, {0, 3, 0, 4}};
    std::vector<uint8_t> image = tools::BuildCollisionMesh({p});
    CCollisionMesh mesh;
    ASSERT_EQ(0, mesh.Load(image.data(), image.size(), 1));
    CCountingVisitor all;
    mesh.VisitArea(all, nullptr);
    // Both triangles cross several of the 16 cells and are listed in each of them, yet every one
    // is reported once.
    EXPECT_EQ(2u, all.triangles.size());
    EXPECT_EQ(4u, all.edges.size());
    CCountingVisitor flagged;
    flagged.m_nWhat = 1;
    flagged.m_nFlaggedOnly = 1;
    mesh.VisitArea(flagged, nullptr);
    // Edge 3 runs along x = 0 and is met in the first cell of the first row; edge 1 runs along x =
    // 100 and is met in the last cell of that row.
    EXPECT_EQ((std::vector<uint16_t>{3, 1}), flagged.edges); // in cell order, z outer
    EXPECT_TRUE(flagged.triangles.empty());
    CCountingVisitor corner;
    corner.m_nUseArea = 1;
    // The area spans -8 to 2 in x and z and so touches just the first 25-unit cell. Edges 0 and 3
    // both pass through it, and flags are not asked for here.
    corner.m_vCentre = At(-3.0f, 0.0f, -3.0f);
    corner.m_fHalfSize = 5.0f;
    corner.m_nWhat = 1;
    mesh.VisitArea(corner, nullptr);
    EXPECT_EQ((std::vector<uint16_t>{0, 3}), corner.edges); // the edges through the corner cell
}

TEST_F(CollisionManagerTest, NearestEdgeVisitorFindsTheNearestFlaggedPointInWorldSpace)
{
    // Flagged edges (bit 2): (100, 0) -> (100, 100) and (0, 100) -> (0, 0); a degenerate one too.
    S_COLLISION_PIECE_DESC p;
    p.extent = {100.0f, 10.0f, 100.0f};
    AddQuad(p, 0, 0, 100, 100, 0, 3, 1);
    // This becomes vertex 4, after the quad's four corners. Edge 4 to 4 therefore has no length,
    // which a projection onto the edge must survive.
    p.vertices.push_back({50, 0, 50});
    p.edges = {{0, 0, 1, 0}, {0, 1, 2, 4}, {0, 2, 3, 0}, {0, 3, 0, 4}, {0, 4, 4, 4}};
    m_Files.files[kObjectCollisionFiles + 8] = tools::BuildCollisionMesh({p});
    ASSERT_EQ(1, m_Manager.LoadMainCollision(7));
    // The block is moved by 1000 in x, so the expected points at x 1100 and 1050 show that results
    // are turned back into world space.
    ASSERT_EQ(1, m_Manager.AddObject({300, 8, 0.0f, 1000.0f, 0.0f, 0.0f}));
    struct Case {
        S_VECTOR4 centre;
        float x, z;
        float distance;
    } cases[] = {
        {At(1090.0f, 0.0f, 30.0f), 1100.0f, 30.0f, 100.0f},   // onto the side at x = 100
        {At(1095.0f, 0.0f, 150.0f), 1100.0f, 100.0f, 2525.0f}, // past an edge end: the end point
        {At(1050.0f, 0.0f, 52.0f), 1050.0f, 50.0f, 4.0f},      // the degenerate edge: its start
    };
    for (const Case& c : cases) {
        // The best distance and point are kept in the visitor, so each case needs a new one.
        CNearestEdgeVisitor visitor;
        visitor.m_vCentre = c.centre;
        m_Manager.QueryBlock(visitor, 300, 0);
        // Distances are squared. For (1095, 150) the end point (1100, 100) gives 25 + 2500 = 2525.
        // The unflagged side at z = 100 would be nearer with 2500, so this case also proves that
        // it is left out.
        EXPECT_FLOAT_EQ(c.distance, visitor.m_fBestDistance);
        EXPECT_FLOAT_EQ(c.x, visitor.m_vBestPoint.x);
        EXPECT_FLOAT_EQ(c.z, visitor.m_vBestPoint.z);
    }
    CNearestEdgeVisitor none;
    m_Manager.QueryBlock(none, 0, 0);
    // A distance of -1 means that no edge was found; a squared distance can never be negative.
    EXPECT_EQ(-1.0f, none.m_fBestDistance);
}

}  // namespace CALYXO_TEST_FILE
