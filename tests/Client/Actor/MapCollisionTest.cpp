#include "Client/Actor/MapCollision.h"

#include "Client/Data/IFileDataManager.h"
#include "Client/Data/MemoryBlockInputStream.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/TypedResources.h"
#include "tools/DataWriters/FieldDataWriters.h"

#include <gtest/gtest.h>

#include <map>

namespace {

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
        d.heights.assign(25, 7000);
        d.flags.assign(16, 0);
        d.flags[5] = 2;
        m_files.files[kTcfGroup + 2] = tools::BuildTcf(d);
        SetBlobCacheFiles(&m_files);
        g_CurrentMapNumbers = {};
        g_CurrentMapNumbers.nTcfNumber = 2;
        SetMapCollision(&g_MapCollision);
    }
    void TearDown() override
    {
        SetMapCollision(nullptr);
        g_CurrentMapNumbers = {};
        ClearBlobCaches();
        SetBlobCacheFiles(nullptr);
    }
    CFieldFiles m_files;
};

TEST_F(MapCollisionTest, GroundHeightComesFromTheTerrainGridOnLayerEight)
{
    S_MAP_COLLISION_HIT hit = MakeCollisionHit(0, 0, 1, true);
    S_VECTOR4 normal = {};
    EXPECT_EQ(GetMapCollision().GetGroundHeight(S_VECTOR4{1.0f, 20.0f, 1.0f, 0.0f}, 0, 1, hit, &normal), 7.0f);
    EXPECT_EQ(hit.nLayer, 8);
    EXPECT_EQ(hit.nFlags & 1, 0);
    EXPECT_FLOAT_EQ(normal.y, 1.0f);

    hit = MakeCollisionHit(0, 0, 1, false);
    EXPECT_EQ(GetMapCollision().GetGroundHeight(S_VECTOR4{5.0f, 20.0f, 5.0f, 0.0f}, 0, 1, hit, &normal),
              kNoGroundHeight)
        << "over the hole";
    EXPECT_EQ(hit.nLayer, 8);
}

TEST_F(MapCollisionTest, SegmentsHitTheTerrainGrid)
{
    S_VECTOR4 point = {};
    EXPECT_TRUE(GetMapCollision().IntersectTerrainGrid(S_VECTOR4{9, 20, 9, 0}, S_VECTOR4{9, 0, 9, 0}, &point));
    EXPECT_NEAR(point.y, 7.0f, 1e-3f);
    EXPECT_FALSE(GetMapCollision().IntersectTerrainGrid(S_VECTOR4{9, 20, 9, 0}, S_VECTOR4{9, 10, 9, 0}, &point));
    g_CurrentMapNumbers.nTcfNumber = 0;
    EXPECT_FALSE(GetMapCollision().IntersectTerrainGrid(S_VECTOR4{9, 20, 9, 0}, S_VECTOR4{9, 0, 9, 0}, &point))
        << "no terrain without a current terrain number";
}

} // namespace
