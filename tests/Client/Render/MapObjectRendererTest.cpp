// The map-object renderer on fixture fields: distance fade, second-shader blend, queue choice by
// material kind, the three sweeps with their depth pushes, the mid-pass flush and the far
// scenery.
#include <gtest/gtest.h>

#include <algorithm>

#include "FieldFixtures.h"
#include "Client/Render/Field/MapObjectRenderer.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace field_fixtures;

class MapObjectRendererTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Renderer.Init()); }

    bool DrawMode(int32_t mode) { return m_Renderer.Draw(mode, m_Host.m_Scene, 0, true, 1.0f / 60.0f); }
    // Which queue drew the part (-1 when none did).
    int QueueOf(const S_FIELD_MODEL_PART& part) const
    {
        for (int q = 0; q < kMapQueueSlots; ++q) {
            const auto& drawn = m_Host.m_apQueues[q]->m_Drawn;
            if (std::find(drawn.begin(), drawn.end(), &part) != drawn.end())
                return q;
        }
        return -1;
    }
    size_t DrawnParts() const
    {
        size_t n = 0;
        for (int q = 0; q < kMapQueueSlots; ++q)
            n += m_Host.m_apQueues[q]->m_Drawn.size();
        return n;
    }

    FakeHost m_Host;
    CMapObjectRenderer m_Renderer{FIELD_VARIANT_SM2, m_Host};
};

TEST_F(MapObjectRendererTest, ObjectsFadeOutBetween9900And11000UnitsAndKeepTheirQueueBeforeThat)
{
    const struct {
        float fDistance;
        int32_t nSizeClass;
        bool bAlternate;
        float fFade;   // expected fade alpha
        int nQueue;    // queue that draws its base part after the world and deferred passes
    } cases[] = {
        {5000.0f, FIELD_SIZE_FADES, false, 1.0f, 0},
        {9950.0f, FIELD_SIZE_FADES, false, 0.9566f, 8},  // translucent: the faded queue
        {10450.0f, FIELD_SIZE_FADES, false, 0.5131f, 8},
        {11000.0f, FIELD_SIZE_FADES, false, 1.0f, -1},   // gone
        {12000.0f, FIELD_SIZE_FADES, false, 1.0f, -1},
        {10450.0f, FIELD_SIZE_KEEPS, false, 1.0f, 2},    // far: the second shader's queue
        {10450.0f, FIELD_SIZE_KEEPS, true, 1.0f, 3},     // its alternate set
    };
    std::vector<std::unique_ptr<FakeModel>> models;
    for (const auto& c : cases) {
        models.push_back(std::make_unique<FakeModel>(c.fDistance, std::vector<int32_t>{2}));
        models.back()->m_State.nSizeClass = c.nSizeClass;
        models.back()->m_State.bAlternateSet = c.bAlternate;
        m_Host.m_Scene.m_Objects.push_back(models.back().get());
    }
    ASSERT_TRUE(DrawMode(MAP_MODE_WORLD));
    ASSERT_TRUE(DrawMode(MAP_MODE_DEFERRED));
    for (size_t i = 0; i < models.size(); ++i) {
        SCOPED_TRACE(cases[i].fDistance);
        EXPECT_EQ(cases[i].nQueue, QueueOf(models[i]->m_Parts[0]));
        if (cases[i].nQueue >= 0) {
            EXPECT_NEAR(cases[i].fFade, models[i]->m_State.fFadeAlpha, 1e-3f);
        }
    }
    // A faded part carries the fade as its alpha and the glow as its colour.
    EXPECT_NEAR(0.5131f, models[2]->m_Parts[0].fAlpha, 1e-3f);
    EXPECT_FLOAT_EQ(0.75f, models[2]->m_Parts[0].vColour.x);
}

TEST_F(MapObjectRendererTest, NearTheSecondShaderDistanceTheShaderBlendFallsAndBeyondItTheSecondShaderDraws)
{
    const struct {
        float fDistance;
        float fBlend;
        int nQueue;
    } cases[] = {
        {8000.0f, 1.0f, 0},
        {9000.0f, 1.0f, 0},
        {9500.0f, 0.5132f, 0},
        {9899.0f, 0.1058f, 0},
    };
    std::vector<std::unique_ptr<FakeModel>> models;
    for (const auto& c : cases) {
        models.push_back(std::make_unique<FakeModel>(c.fDistance, std::vector<int32_t>{0}));
        m_Host.m_Scene.m_Objects.push_back(models.back().get());
    }
    ASSERT_TRUE(DrawMode(MAP_MODE_WORLD));
    for (size_t i = 0; i < models.size(); ++i) {
        SCOPED_TRACE(cases[i].fDistance);
        EXPECT_NEAR(cases[i].fBlend, models[i]->m_State.fShaderBlend, 1e-3f);
        EXPECT_EQ(cases[i].nQueue, QueueOf(models[i]->m_Parts[0]));
    }
    // With the switch off there is no blend and no second shader even far away.
    m_Renderer.Settings().bSecondShader = false;
    FakeModel distant(10500.0f, {0});
    distant.m_State.nSizeClass = FIELD_SIZE_KEEPS;
    m_Host.m_Scene.m_Objects = {&distant};
    ASSERT_TRUE(DrawMode(MAP_MODE_WORLD));
    EXPECT_EQ(0, QueueOf(distant.m_Parts[0]));
    EXPECT_FLOAT_EQ(1.0f, distant.m_State.fShaderBlend);
}

TEST_F(MapObjectRendererTest, MaterialKindsPickTheirQueueAndKindsOutside0To44AreSkipped)
{
    const struct {
        int32_t nKind;
        int nQueue;
        int32_t nItemKind;
    } cases[] = {
        {0, 0, MAP_ITEM_OPAQUE}, {4, 0, MAP_ITEM_SPLIT}, {18, 1, MAP_ITEM_OPAQUE}, {23, 1, MAP_ITEM_SPLIT},
        {6, 4, MAP_ITEM_SPLIT},  {7, 4, MAP_ITEM_OPAQUE}, {12, 6, MAP_ITEM_SPLIT}, {25, 5, MAP_ITEM_OPAQUE},
        {33, 7, MAP_ITEM_OPAQUE}, {36, 8, MAP_ITEM_SPLIT}, {37, 9, MAP_ITEM_SPLIT}, {38, 10, MAP_ITEM_SPLIT},
        {39, 2, MAP_ITEM_SPLIT}, {42, 3, MAP_ITEM_SPLIT}, {44, 7, MAP_ITEM_SPLIT},
    };
    ASSERT_TRUE(m_Renderer.BeginMapQueues());
    FakeModel model(100.0f, {});
    for (const auto& c : cases) {
        S_FIELD_MODEL_PART part;
        part.nMaterialKind = c.nKind;
        part.pInstance = reinterpret_cast<qel2::CModelInstance*>(&model);
        part.nPrimitiveGroups = 1;
        const size_t before = m_Host.m_apQueues[c.nQueue]->m_Kinds.size();
        ASSERT_TRUE(m_Renderer.SubmitByKind(c.nKind, part, 0));
        ASSERT_EQ(before + 1, m_Host.m_apQueues[c.nQueue]->m_Kinds.size()) << "kind " << c.nKind;
        EXPECT_EQ(c.nItemKind, m_Host.m_apQueues[c.nQueue]->m_Kinds.back()) << "kind " << c.nKind;
    }

    ASSERT_TRUE(m_Renderer.FlushMapQueues(0));

    // A model whose parts have kinds 45 and -1 queues nothing and counts both.
    FakeModel odd(100.0f, {45, -1});
    m_Host.m_Scene.m_Objects = {&odd};
    const uint32_t skipped = m_Renderer.GetSkippedKinds();
    ASSERT_TRUE(DrawMode(MAP_MODE_WORLD));
    ASSERT_TRUE(DrawMode(MAP_MODE_DEFERRED));
    EXPECT_EQ(-1, QueueOf(odd.m_Parts[0]));
    EXPECT_EQ(-1, QueueOf(odd.m_Parts[1]));
    EXPECT_EQ(skipped + 2, m_Renderer.GetSkippedKinds());
}

TEST_F(MapObjectRendererTest, DecalsWaitForTheDeferredPassAndTranslucentModelsDeferTheirDecals)
{
    FakeModel solid(500.0f, {0, 6, 12});
    FakeModel seeThrough(600.0f, {0, 7, 13});
    seeThrough.m_State.fAlpha = 0.5f;
    m_Host.m_Scene.m_Objects = {&solid, &seeThrough};
    ASSERT_TRUE(DrawMode(MAP_MODE_WORLD));
    // The world pass draws only the base parts.
    EXPECT_EQ(0, QueueOf(solid.m_Parts[0]));
    EXPECT_EQ(-1, QueueOf(solid.m_Parts[1]));
    EXPECT_EQ(4u, m_Renderer.GetDeferredCount());
    ASSERT_TRUE(DrawMode(MAP_MODE_DEFERRED));
    EXPECT_EQ(4, QueueOf(solid.m_Parts[1]));
    EXPECT_EQ(6, QueueOf(solid.m_Parts[2]));
    EXPECT_EQ(9, QueueOf(seeThrough.m_Parts[1]));
    EXPECT_EQ(10, QueueOf(seeThrough.m_Parts[2]));
    EXPECT_FLOAT_EQ(0.5f, seeThrough.m_Parts[1].fAlpha);
}

TEST_F(MapObjectRendererTest, QueuesAreDrawnInThreeSweepsWithDecalsOnAPushedDepthRange)
{
    ASSERT_TRUE(m_Renderer.BeginMapQueues());
    FakeModel model(100.0f, {});
    std::vector<S_FIELD_MODEL_PART> parts(11);
    const int32_t kinds[11] = {0, 18, 39, 42, 6, 24, 12, 30, 36, 37, 38}; // queues 0..10
    for (int i = 0; i < 11; ++i) {
        parts[i].nMaterialKind = kinds[i];
        parts[i].pInstance = reinterpret_cast<qel2::CModelInstance*>(&model);
        parts[i].nPrimitiveGroups = 1;
        ASSERT_TRUE(m_Renderer.SubmitByKind(kinds[i], parts[i], 0));
    }
    ASSERT_TRUE(m_Renderer.FlushMapQueues(0));

    const float n = m_Host.m_Camera.fNear;
    const float f = m_Host.m_Camera.fFar;
    const float d = (f - n) * 1e-6f;
    const S_DRAW_RECORD expected[] = {
        // Opaque sweep: queues 0-3 opaque only, the decal queues whole.
        {0, false, n, f}, {1, false, n, f}, {2, false, n, f}, {3, false, n, f},
        {4, false, n + d, f + d}, {4, true, n + d, f + d}, {5, false, n + d, f + d}, {5, true, n + d, f + d},
        {6, false, n + 2 * d, f + 2 * d}, {6, true, n + 2 * d, f + 2 * d},
        {7, false, n + 2 * d, f + 2 * d}, {7, true, n + 2 * d, f + 2 * d},
        // Translucent sweep backwards: each alpha range twice (solid texels, then soft edges), the
        // second-shader queues once.
        {3, true, n, f}, {2, true, n, f}, {1, true, n, f}, {1, true, n, f}, {0, true, n, f}, {0, true, n, f},
        // Faded queues: depth-only opaque and alpha, then colour.
        {8, false, n, f}, {8, true, n, f}, {8, false, n, f}, {8, true, n, f},
        {9, false, n + d, f + d}, {9, true, n + d, f + d}, {9, false, n + d, f + d}, {9, true, n + d, f + d},
        {10, false, n + 2 * d, f + 2 * d}, {10, true, n + 2 * d, f + 2 * d},
        {10, false, n + 2 * d, f + 2 * d}, {10, true, n + 2 * d, f + 2 * d},
    };
    ASSERT_EQ(std::size(expected), m_Host.m_Draws.size());
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].nQueue, m_Host.m_Draws[i].nQueue);
        EXPECT_EQ(expected[i].bAlpha, m_Host.m_Draws[i].bAlpha);
        EXPECT_FLOAT_EQ(expected[i].fNear, m_Host.m_Draws[i].fNear);
        EXPECT_FLOAT_EQ(expected[i].fFar, m_Host.m_Draws[i].fFar);
    }
    // The slot camera keeps its planes.
    EXPECT_FLOAT_EQ(n, m_Host.m_Camera.fNear);
    EXPECT_FLOAT_EQ(f, m_Host.m_Camera.fFar);
}

TEST_F(MapObjectRendererTest, AQueueRunningOutOfEntriesMidPassIsDrawnAndEveryObjectStillAppears)
{
    // 3000 primitive groups per part: a queue of 8192 entries holds two.
    std::vector<std::unique_ptr<FakeModel>> models;
    for (int i = 0; i < 7; ++i) {
        models.push_back(std::make_unique<FakeModel>(200.0f + 10.0f * i, std::vector<int32_t>{0}, 3000));
        m_Host.m_Scene.m_Objects.push_back(models.back().get());
    }
    ASSERT_TRUE(DrawMode(MAP_MODE_WORLD));
    for (const auto& model : models)
        EXPECT_EQ(0, QueueOf(model->m_Parts[0]));
    EXPECT_EQ(7u, m_Host.m_apQueues[0]->m_Drawn.size());
    // Three full frames were drawn mid-pass and one at the end.
    const auto opaqueDraws = std::count_if(m_Host.m_Draws.begin(), m_Host.m_Draws.end(),
                                           [](const S_DRAW_RECORD& r) { return r.nQueue == 0 && !r.bAlpha; });
    EXPECT_EQ(4, opaqueDraws);
}

TEST_F(MapObjectRendererTest, FarSceneryDrawsOnlyTheFirstObjectsAndAtMostTenParts)
{
    std::vector<std::unique_ptr<FakeModel>> models;
    for (int i = 0; i < 5; ++i) {
        models.push_back(std::make_unique<FakeModel>(300.0f + i, std::vector<int32_t>{0, 1, 2, 3}));
        m_Host.m_Scene.m_Objects.push_back(models.back().get());
    }
    m_Host.m_Scene.m_nScenery = 3; // 12 parts of scenery

    ASSERT_TRUE(DrawMode(MAP_MODE_SCENERY));
    const auto& scenery = m_Host.m_apQueues[kMapExtraQueue]->m_Drawn;
    ASSERT_EQ(10u, scenery.size());
    for (const S_FIELD_MODEL_PART* part : scenery) {
        const bool ofScenery = std::any_of(models.begin(), models.begin() + 3, [part](const auto& m) {
            return part >= m->m_Parts.data() && part < m->m_Parts.data() + m->m_Parts.size();
        });
        EXPECT_TRUE(ofScenery);
    }
    // Parts are taken last to first, and the camera's far plane is 40000 while they are drawn.
    EXPECT_EQ(&models[0]->m_Parts[3], scenery.front());
    EXPECT_FLOAT_EQ(40000.0f, m_Host.m_fSceneryFar);
    EXPECT_NE(m_Host.m_Log.end(), std::find(m_Host.m_Log.begin(), m_Host.m_Log.end(), "depth writes off"));

    // The world pass never draws the scenery objects (their last parts were drawn above).
    ASSERT_TRUE(DrawMode(MAP_MODE_WORLD));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i < 3 ? kMapExtraQueue : 0, QueueOf(models[i]->m_Parts[3])) << "object " << i;
}

TEST_F(MapObjectRendererTest, PassesBindTheVariantsShadersAndFailWithoutThem)
{
    ASSERT_TRUE(DrawMode(MAP_MODE_WORLD));
    EXPECT_EQ((std::vector<int32_t>{13, 24, 26, 15}), m_Host.m_TableSlots);

    FakeHost fixedHost;
    CMapObjectRenderer fixed(FIELD_VARIANT_FIXED, fixedHost);
    ASSERT_TRUE(fixed.Init());
    ASSERT_TRUE(fixed.Draw(MAP_MODE_WATER, fixedHost.m_Scene, 0, true, 0.01f));
    EXPECT_EQ((std::vector<int32_t>{23, 23}), fixedHost.m_TableSlots);
    EXPECT_FLOAT_EQ(0.0f, fixedHost.m_fWaterTime); // the fixed variant keeps no water clocks

    // The time step is clamped to 1/120 .. 0.05 s.
    EXPECT_NEAR(1.0f / 60.0f, m_Host.m_fShaderTime, 1e-6f);
    ASSERT_TRUE(m_Renderer.Draw(MAP_MODE_WORLD, m_Host.m_Scene, 0, true, 2.0f));
    EXPECT_NEAR(1.0f / 60.0f + 0.05f, m_Host.m_fShaderTime, 1e-6f);

    m_Host.m_bShaders = false;
    EXPECT_FALSE(DrawMode(MAP_MODE_WORLD));
    EXPECT_FALSE(DrawMode(MAP_MODE_SCENERY));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
