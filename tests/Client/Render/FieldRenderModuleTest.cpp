// The field module's pass dispatch and box tables, and the terrain layers: which pieces are
// drawn, in which order, and the texture matrix of each rotation type and tiling count.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FieldFixtures.h"
#include "Client/Render/Field/FieldRenderModule.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Render/Field/TerrainLayerRenderer.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace field_fixtures;

bool Logged(const FakeHost& host, const std::string& line)
{
    return std::find(host.m_Log.begin(), host.m_Log.end(), line) != host.m_Log.end();
}

// A terrain piece 100 units across centred at (0, 0, z), with two base layers (the second from
// index 5) and one blend layer; the streams are handles the fixture host only carries.
S_TERRAIN_PIECE TerrainPiece(float z)
{
    static int s_Stream;
    static const S_TERRAIN_LAYER base[2] = {{nullptr, 0, 4, 100, 30, 0, 16}, {nullptr, 5, 8, 200, 30, 0, 16}};
    static const S_TERRAIN_LAYER blend[1] = {{nullptr, 0, 8, 300, 30, 0, 16}};
    auto* handle = reinterpret_cast<qel2::CDX9VertexStream*>(&s_Stream);
    auto* indices = reinterpret_cast<qel2::CDX9IndexStream*>(&s_Stream);
    S_TERRAIN_PIECE piece;
    piece.vCentre = S_VECTOR4{0.0f, 0.0f, z, 1.0f};
    piece.fRadius = 100.0f;
    piece.base = {handle, indices, base, 2};
    piece.blend = {handle, indices, blend, 1};
    return piece;
}

TEST(FieldRenderModule, EachPassGoesToTheRenderersThatDrawIt)
{
    const struct {
        EFieldVariant eVariant;
        int32_t nPass;
        int32_t nResult;
        bool bTerrain;
        bool bObjects;
    } cases[] = {
        {FIELD_VARIANT_SM2, 1, 1, true, true},   {FIELD_VARIANT_SM2, 3, 1, false, true},
        {FIELD_VARIANT_SM2, 5, 1, false, true},  {FIELD_VARIANT_SM2, 7, 1, false, true},
        {FIELD_VARIANT_SM2, 9, 1, true, false},  {FIELD_VARIANT_SM2, 4, 0, false, false},
        {FIELD_VARIANT_SM2, 8, 0, false, false}, {FIELD_VARIANT_FIXED, 9, 1, false, true},
        {FIELD_VARIANT_FIXED, 1, 1, true, true}, {FIELD_VARIANT_SM3, 9, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.eVariant << " pass " << c.nPass);
        FakeHost host;
        CFieldRenderModule module(c.eVariant, host);
        ASSERT_TRUE(module.Create());
        host.m_nRestores = 0;
        host.m_Log.clear();
        EXPECT_EQ(c.nResult, module.Draw(c.nPass, 0, false, 0.016f));
        const int32_t terrainSlot = c.eVariant == FIELD_VARIANT_FIXED ? 11 : c.eVariant == FIELD_VARIANT_SM3 ? 9 : 10;
        EXPECT_EQ(c.bTerrain, Logged(host, "terrain pass " + std::to_string(c.nPass) + " slot " + std::to_string(terrainSlot)));
        EXPECT_EQ(c.bObjects, host.m_nRestores > 0); // the map-object pass restores states per queue
        EXPECT_EQ(c.eVariant != FIELD_VARIANT_FIXED && c.nPass == 7, Logged(host, "water textures released"));
    }
}

// The world pass draws the terrain, whose blend layers end with depth writes off, and then the
// objects: their opaque ranges still write depth, so that what is drawn after them (the people,
// the trees behind a house) stays hidden behind them.
TEST(FieldRenderModule, TheObjectsAfterTheTerrainsBlendLayersWriteDepth)
{
    FakeHost host;
    FakeScene& scene = host.m_Scene;
    scene.m_Pieces = {TerrainPiece(-500.0f)};
    scene.m_BlockPieces = {{{1, 0}}};
    FakeModel house(300.0f, {0, 18}); // a two-sided and a single-sided opaque part
    scene.m_Objects = {&house};

    for (EFieldVariant variant : {FIELD_VARIANT_SM2, FIELD_VARIANT_SM3, FIELD_VARIANT_FIXED}) {
        SCOPED_TRACE(testing::Message() << "variant " << variant);
        host.m_Draws.clear();
        host.m_Layers.clear();
        host.m_bDepthWrite = true;
        CFieldRenderModule module(variant, host);
        ASSERT_TRUE(module.Create());
        ASSERT_EQ(1, module.Draw(1, 0, true, 0.016f));
        ASSERT_EQ((std::vector<uint32_t>{200, 100, 300}), host.m_Layers) << "the terrain drew its base and blend layers";
        int opaque = 0;
        for (const S_DRAW_RECORD& draw : host.m_Draws) {
            if (draw.bAlpha)
                continue;
            ++opaque;
            EXPECT_TRUE(draw.bDepthWrite) << "queue " << draw.nQueue << " drew its opaque range without depth writes";
        }
        EXPECT_EQ(2, opaque) << "queues 0 and 1 drew the house";
    }
}

TEST(FieldRenderModule, OnlyTheShaderModel2VariantKeepsBoxTablesAndTheyGrowWithTheField)
{
    FakeHost host;
    CFieldRenderModule module(FIELD_VARIANT_SM2, host);
    ASSERT_TRUE(module.Create());
    EXPECT_EQ(150u, module.GetBoxTable(0).GetCount());
    EXPECT_EQ(150u, module.GetBoxTable(1).GetCount());
    // Each record's matrix is its own.
    EXPECT_NE(module.GetBoxTable(0).GetRecords()[0].pMatrix, module.GetBoxTable(0).GetRecords()[1].pMatrix);

    host.m_Scene.m_anLive[0] = 150;
    host.m_Scene.m_anLive[1] = 149;
    EXPECT_TRUE(module.EnsureBoxTables());
    EXPECT_EQ(200u, module.GetBoxTable(0).GetCount());
    EXPECT_EQ(150u, module.GetBoxTable(1).GetCount());

    FakeHost fixedHost;
    CFieldRenderModule fixed(FIELD_VARIANT_FIXED, fixedHost);
    ASSERT_TRUE(fixed.Create());
    EXPECT_EQ(0u, fixed.GetBoxTable(0).GetCount());
}

TEST(FieldRenderModule, CreateFailsWithoutTheSceneContextAndReleaseLeavesNothing)
{
    FakeHost host;
    host.m_bContext = false;
    CFieldRenderModule module(FIELD_VARIANT_SM2, host);
    EXPECT_FALSE(module.Create());
    module.Release();
    EXPECT_EQ(nullptr, module.GetMapObjectRenderer());
    // Without renderers the passes of the map objects answer 0.
    EXPECT_EQ(0, module.Draw(3, 0, false, 0.0f));
}

TEST(TerrainLayerRenderer, TextureMatrixScalesByTilingAndTurnsByRotationType)
{
    const struct {
        int32_t nRotation;
        int32_t nTiling;
        float m00, m01, m10, m11, m30, m31;
    } cases[] = {
        {0, 8, 1, 0, 0, 1, 0, 0},
        {0, 4, 2, 0, 0, 2, 0, 0},
        {0, 1, 8, 0, 0, 8, 0, 0},
        {0, 9, 8, 0, 0, 8, 0, 0},    // above 8: the largest scale
        {0, 0, 8, 0, 0, 8, 0, 0},    // 0 would divide by zero: the largest scale
        {0, -3, 8, 0, 0, 8, 0, 0},
        {1, 8, 0, 1, -1, 0, 0, 0},
        {2, 8, -1, 0, 0, -1, 0, 0},
        {3, 8, 0, -1, -1, 0, 0, 0},
        {4, 8, -1, 0, 0, 1, 0.25f, 0}, // mirrored in u, a quarter along
        {5, 4, 0, -2, -2, 0, 0, 0.5f},
        {13, 4, 0, -2, -2, 0, 0, 0.5f}, // only the low three bits count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.nRotation << " tiling " << c.nTiling);
        const S_MATRIX44 m = TerrainLayerTextureMatrix(c.nRotation, c.nTiling);
        EXPECT_FLOAT_EQ(c.m00, m.m[0][0]);
        EXPECT_FLOAT_EQ(c.m01, m.m[0][1]);
        EXPECT_FLOAT_EQ(c.m10, m.m[1][0]);
        EXPECT_FLOAT_EQ(c.m11, m.m[1][1]);
        EXPECT_FLOAT_EQ(c.m30, m.m[3][0]);
        EXPECT_FLOAT_EQ(c.m31, m.m[3][1]);
        EXPECT_FLOAT_EQ(1.0f, m.m[2][2]);
        EXPECT_FLOAT_EQ(1.0f, m.m[3][3]);
    }
}

TEST(TerrainLayerRenderer, AFieldMeshSubMeshGivesItsLayerTheRotationAndTilingOfItsWords)
{
    // A field mesh written with two layers, loaded without a device: the loader keeps the
    // words, and the layers built from them turn and scale their textures accordingly.
    tools::S_TDF_MESH_DESC mesh;
    mesh.verticesA.assign(4, {0, 0, 0, 0, 1, 0, 0, 0, 1});
    mesh.subMeshes.push_back({1, {0, 1, 2, 3}, 0, 4});
    mesh.subMeshes.push_back({2, {0, 1, 2}, 5, 8});
    tools::Bytes image = tools::BuildTdf({mesh});
    S_RESOURCE_BLOB blob = {1, static_cast<uint32_t>(image.size()), image.data(), nullptr, nullptr};
    ASSERT_TRUE(OnLoadTdf(blob));
    const auto* objects = static_cast<const S_TDF_DEVICE_OBJECTS*>(blob.pAttached);
    ASSERT_NE(nullptr, objects);
    ASSERT_EQ(1u, objects->meshes.size());
    ASSERT_EQ(2u, objects->meshes[0].subMeshes.size());
    const struct {
        int32_t nRotation, nTiling;
        uint32_t nIndices;
        float m00, m01;
    } expected[] = {{0, 4, 4, 2, 0}, {5, 8, 3, 0, -1}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const S_TERRAIN_LAYER layer = TerrainLayerOfSubMesh(objects->meshes[0].subMeshes[i], nullptr, 4);
        EXPECT_EQ(expected[i].nRotation, layer.nRotationType);
        EXPECT_EQ(expected[i].nTiling, layer.nTiling);
        EXPECT_EQ(expected[i].nIndices, layer.nIndexCount);
        EXPECT_EQ(4u, layer.nVertexCount);
        const S_MATRIX44 m = TerrainLayerTextureMatrix(layer.nRotationType, layer.nTiling);
        EXPECT_FLOAT_EQ(expected[i].m00, m.m[0][0]);
        EXPECT_FLOAT_EQ(expected[i].m01, m.m[0][1]);
    }
    OnReleaseTdf(blob);
}

TEST(TerrainLayerRenderer, PiecesInViewDrawTheirLayersLastToFirstAndBlendLayersOnlyInTheWorldPass)
{
    FakeHost host;
    FakeScene& scene = host.m_Scene;
    scene.m_Pieces = {TerrainPiece(-500.0f), TerrainPiece(500.0f)};
    scene.m_BlockPieces = {{{1, 0}, {1, 1}}};

    CTerrainLayerRenderer renderer(FIELD_VARIANT_SM2, host);
    ASSERT_TRUE(renderer.Init());
    ASSERT_TRUE(renderer.Draw(1, scene, 0));
    EXPECT_EQ(1u, renderer.GetDrawnPieces());
    EXPECT_EQ((std::vector<uint32_t>{200, 100, 300}), host.m_Layers);

    host.m_Layers.clear();
    ASSERT_TRUE(renderer.Draw(9, scene, 0));
    EXPECT_EQ((std::vector<uint32_t>{200, 100}), host.m_Layers);

    // An unresolved piece fails the pass; other passes draw nothing.
    scene.m_BlockPieces = {{{1, 7}}};
    EXPECT_FALSE(renderer.Draw(1, scene, 0));
    host.m_Layers.clear();
    EXPECT_TRUE(renderer.Draw(4, scene, 0));
    EXPECT_TRUE(host.m_Layers.empty());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
