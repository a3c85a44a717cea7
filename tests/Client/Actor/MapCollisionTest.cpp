/*
 * Checks ground height, segment and point queries of the game's map collision against a small
 * field built in memory. The fixture writes a terrain file, hands it to the blob caches, makes its
 * number current and installs g_MapCollision, so queries reach the terrain through global state.
 * Block collision takes a separate path: a mesh file must be loaded through g_MapCollisionManager
 * before point queries find its surfaces. Because all of this is global, each test has to leave it
 * as it found it.
 */
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/GameMapCollision.h"

#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <gtest/gtest.h>

#include <map>

namespace CALYXO_TEST_FILE {

namespace {

// Serves files from a map of byte blocks. Only the stream path works: Load reports failure for any
// id, while Open returns a new stream, or null for an unknown id, that must go back through Close
// to be deleted.
class CFieldFiles : public IFileDataManager {
public:
    std::map<std::uint32_t, tools::Bytes> files;
    int Load(std::uint32_t id, IFileRequest* request) override
    {
        request->OnFailed(id, 1);
        return request->Finish(id);
    }
    CSizedInputStream* Open(std::uint32_t id) override
    {
        auto it = files.find(id);
        return it == files.end() ? nullptr
                                 : new CMemoryBlockInputStream(it->second.data(), static_cast<uint32_t>(it->second.size()));
    }
    void Close(CSizedInputStream* stream) override { delete stream; }
};

// The game's collision with the current field's terrain: a 4 x 4 grid of 4-unit cells, flat at
// 7 units, whose cell (1, 1) is a hole.
class MapCollisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tools::S_TCF_DESC d;
        d.nRows = d.nColumns = 4;
        // Heights belong to cell corners, so 4 x 4 cells need 5 x 5 = 25 of them, and 7000 in the
        // file reads back as 7 units. Flags are per cell, and index 5 is 1 * 4 + 1, cell (1, 1).
        d.heights.assign(25, 7000);
        d.flags.assign(16, 0);
        d.flags[5] = 2;
        m_Files.files[kTcfGroup + 2] = tools::BuildTcf(d);
        SetBlobCacheFiles(&m_Files);
        g_CurrentMapNumbers = {};
        g_CurrentMapNumbers.nTcfNumber = 2;
        SetMapCollision(&g_MapCollision);
    }
    void TearDown() override
    {
        // The globals outlive the fixture while m_Files dies with it, so the caches must be
        // emptied and their file pointer dropped here.
        SetMapCollision(nullptr);
        g_CurrentMapNumbers = {};
        ClearBlobCaches();
        SetBlobCacheFiles(nullptr);
    }
    CFieldFiles m_Files;
};

TEST_F(MapCollisionTest, GroundHeightComesFromTheTerrainGridOnLayerEightWithoutCollision)
{
    S_COLLISION_HIT hit = MakeCollisionHit(0, 0, 1, true);
    S_VECTOR4 normal = {};
    EXPECT_EQ(GetMapCollision().GetGroundHeight(S_VECTOR4{1.0f, 20.0f, 1.0f, 0.0f}, 0, 1, hit, &normal), 7.0f);
    EXPECT_EQ(hit.nPiece, 8);
    EXPECT_EQ(hit.nFlags & 1, 0);
    EXPECT_FLOAT_EQ(normal.y, 1.0f);

    // With 4-unit cells, x = z = 5 falls in cell (1, 1), the hole; the point at 1 above was in
    // cell (0, 0).
    hit = MakeCollisionHit(0, 0, 1, false);
    EXPECT_EQ(GetMapCollision().GetGroundHeight(S_VECTOR4{5.0f, 20.0f, 5.0f, 0.0f}, 0, 1, hit, &normal), 0.0f)
        << "over the hole, with no collision either, the ground is 0";
    EXPECT_EQ(hit.nPiece, 8);
}

TEST_F(MapCollisionTest, SegmentsHitTheTerrainGrid)
{
    S_VECTOR4 point = {};
    // At 9 the segment is over cell (2, 2), which is solid. Going from 20 down to 0 it crosses the
    // ground at 7; the next one stops at 10 and never reaches it.
    EXPECT_TRUE(GetMapCollision().IntersectTerrainGrid(S_VECTOR4{9, 20, 9, 0}, S_VECTOR4{9, 0, 9, 0}, &point));
    EXPECT_NEAR(point.y, 7.0f, 1e-3f);
    EXPECT_FALSE(GetMapCollision().IntersectTerrainGrid(S_VECTOR4{9, 20, 9, 0}, S_VECTOR4{9, 10, 9, 0}, &point));
    g_CurrentMapNumbers.nTcfNumber = 0;
    EXPECT_FALSE(GetMapCollision().IntersectTerrainGrid(S_VECTOR4{9, 20, 9, 0}, S_VECTOR4{9, 0, 9, 0}, &point))
        << "no terrain without a current terrain number";
}

TEST_F(MapCollisionTest, SurfacesAtAPointComeFromTheMainBlockSet)
{
    // A floor with a water gate (451) over its left half.
    tools::S_COLLISION_PIECE_DESC p;
    p.extent = {16.0f, 4.0f, 16.0f};
    // The last two vertices halve the floor at x = 8, so the gate triangles built from them cover
    // x from 0 to 8.
    p.vertices = {{0, 3, 0}, {16, 3, 0}, {16, 3, 16}, {0, 3, 16}, {8, 3, 0}, {8, 3, 16}};
    tools::S_COLLISION_TRIANGLE_DESC t;
    t.nSurfaceId = 1;
    // The vertex order makes the cross product of the first two edges point up; the triangles
    // below keep the same winding.
    t.vertices = {0, 2, 1};
    p.triangles.push_back(t);
    t.vertices = {0, 3, 2};
    p.triangles.push_back(t);
    t.nKind = 2;
    t.nSurfaceId = 451;
    t.vertices = {0, 3, 5};
    p.triangles.push_back(t);
    t.vertices = {0, 5, 4};
    p.triangles.push_back(t);
    m_Files.files[kMainCollisionFiles + 4] = tools::BuildCollisionMesh({p});

    S_COLLISION_HIT hit = MakeCollisionHit(0, 0, 1, true);
    // The mesh file already exists at this point, but a query does not load it by itself.
    GetMapCollision().QueryPoint(S_VECTOR4{4, 10, 4, 1}, hit);
    EXPECT_EQ(0, hit.touch.nCount) << "nothing loaded";

    ASSERT_EQ(1, g_MapCollisionManager.LoadMainCollision(4));
    struct Case {
        // x = 4 lies under the gate, 12 on the bare floor and 40 beyond the 16-unit floor. The
        // plain floor, surface 1, adds no touch.
        float x;
        int32_t count;
    } cases[] = {{4.0f, 1}, {12.0f, 0}, {40.0f, 0}};
    for (const Case& c : cases) {
        hit = MakeCollisionHit(0, 0, 1, true);
        GetMapCollision().QueryPoint(S_VECTOR4{c.x, 10, 4, 1}, hit);
        ASSERT_EQ(c.count, hit.touch.nCount) << c.x;
        if (c.count == 1) {
            EXPECT_EQ(451, hit.touch.anSurfaceIds[0]);
        }
    }
    hit = MakeCollisionHit(0, 0, 1, true);
    GetMapCollision().QueryPoint(S_VECTOR4{12, 10, 4, 1}, hit);
    EXPECT_FLOAT_EQ(3.5f, hit.fHeight);
    // TearDown does not empty the manager, so without this the loaded set would carry over into
    // later tests.
    g_MapCollisionManager.Clear();
    EXPECT_EQ(nullptr, g_MapCollisionManager.MainSet());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
