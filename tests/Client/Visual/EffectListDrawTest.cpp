// The drawing half of the effect lists on a real device: the effect shaders made from the texture
// set in the data files and the built-in programs (or not, on a device below shader model 2.0),
// the pools' records prepared by their kinds' initialisers, and the active records of types 1 to 6
// drawn kind by kind.
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/DeviceFixture.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Render/Shaders/BuiltinPrograms.h"
#include "Client/Visual/Effects/EffectList.h"
#include "EffectTaskSupport.h"
#include "tools/DataBuilder/Effects/SamplePrimitiveTextures.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Checks pooled effect records and counts the draw calls they cause on a counting device. SetUp
// readies the resource manager and camera but leaves CreateEffectShaders to the tests, since some
// must first change the device caps or the data files. A test then takes records, draws a frame
// and compares the count. The resource manager is global, so TearDown empties and shuts it down
// for the next test.
class EffectListDrawTest : public test3d::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this one has to
        // stop itself.
        if (HasFatalFailure())
            return;
        m_Files.files[tools::kPrimitiveTextureSetId] = tools::BuildPrimitiveTextureFile();
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.RegisterAll(g_ResourceManager);
        m_Camera.Setup({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, 0.785f, 0.1f, 100.0f, 1.0f, 1.0f);
        m_Camera.Update(true, true);
    }
    void TearDown() override
    {
        // The list goes first, while the resource manager and device are still up; left to the
        // member's destructor, it would outlive both.
        m_pList.reset();
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
        DeviceTest::TearDown();
    }
    // Draws the lists in a frame and counts the device's draw calls.
    int DrawFrame()
    {
        // Clearing the counts first limits the result to this frame.
        m_pCounting->ResetCounts();
        EXPECT_TRUE(m_pDevice->BeginScene(8 | 16, 0xFF000000u, 1.0f, 0));
        m_pList->DrawEffectLists(m_pDevice, m_Camera);
        m_pDevice->EndScene();
        // Both call kinds are summed, so the tests don't depend on which one a record kind uses.
        return m_pCounting->Calls("DrawIndexedPrimitive") + m_pCounting->Calls("DrawPrimitive");
    }
    S_EFFECT_SPRITE* ActiveSprite()
    {
        // A null result is passed on for the caller to assert on.
        auto* sprite = static_cast<S_EFFECT_SPRITE*>(m_pList->GetEffectObj(5));
        if (sprite) {
            sprite->vTexRect = {0.0f, 0.0f, 1.0f, 1.0f};
            sprite->afSize[0] = sprite->afSize[1] = 0.5f;
        }
        return sprite;
    }

    effect_test::CMemoryFiles m_Files;
    S_RESOURCE_FACTORIES m_Factories;
    qel2::CCamera m_Camera;
    std::unique_ptr<CEffectList> m_pList = std::make_unique<CEffectList>();
};

TEST_F(EffectListDrawTest, EveryPoolHoldsRecordsOfItsKindReadyWithTheirDefaults)
{
    for (int type = 0; type < kEffectObjTypeCount; ++type) {
        const auto* first = reinterpret_cast<const uint8_t*>(m_pList->GetPoolRecord(type, 0));
        const auto* second = reinterpret_cast<const uint8_t*>(m_pList->GetPoolRecord(type, 1));
        // The distance in bytes between neighbouring records must equal the reported size, or
        // indexing would land inside another record.
        EXPECT_EQ(CEffectList::GetRecordSize(type), size_t(second - first)) << type;
    }
    EXPECT_EQ(sizeof(S_EFFECT_BAND), CEffectList::GetRecordSize(6));
    auto* billboard = static_cast<S_EFFECT_BILLBOARD*>(m_pList->GetEffectObj(2));
    ASSERT_NE(nullptr, billboard);
    EXPECT_EQ(4, billboard->nQuadCount);
    EXPECT_EQ(11, billboard->nTexture);
    // Overwrites the default 4 so that the reset has something to restore. Index 99 below must be
    // the record handed out here, or the check would read a value the test never changed.
    billboard->nQuadCount = 1;
    m_pList->ResetEffectLists();
    EXPECT_EQ(4, static_cast<S_EFFECT_BILLBOARD*>(m_pList->GetPoolRecord(2, 99))->nQuadCount);
    EXPECT_EQ(5, static_cast<S_EFFECT_SPRITE*>(m_pList->GetEffectObj(5))->nOrientationMode);
}

TEST_F(EffectListDrawTest, OnAShaderModelTwoDeviceTheActiveRecordsAreDrawn)
{
    ASSERT_TRUE(m_pList->CreateEffectShaders(m_pDevice));
    ASSERT_TRUE(m_pList->AreEffectShadersAvailable());
    EXPECT_EQ(0, DrawFrame()) << "no active record";
    S_EFFECT_SPRITE* sprite = ActiveSprite();
    ASSERT_NE(nullptr, sprite);
    ASSERT_NE(nullptr, ActiveSprite());
    // Two active sprites give two calls, one each; releasing one leaves 1.
    EXPECT_EQ(2, DrawFrame());
    m_pList->ReleaseEffectObj(sprite, 5);
    EXPECT_EQ(1, DrawFrame());
    // A second start-up lets the first one's geometry go: the three quad kinds hold it once each.
    ASSERT_TRUE(m_pList->CreateEffectShaders(m_pDevice));
    EXPECT_EQ(3u, m_pList->GetPrimitives().GetQuadGeometry().GetHolders());
    m_pList->ReleaseEffectShaders();
    // The repeated release checks that releasing an already released list does no harm.
    m_pList->ReleaseEffectShaders();
    EXPECT_FALSE(m_pList->AreEffectShadersAvailable());
    EXPECT_EQ(nullptr, GetBuiltinProgram(BUILTIN_SPRITE));
    EXPECT_FALSE(m_pList->GetPrimitives().GetQuadGeometry().IsCreated());
}

TEST_F(EffectListDrawTest, WithPixelShaderOneFourTheShadersAreNotMadeAndNothingIsDrawn)
{
    m_pCounting->m_bFakeShaderCaps = true;
    // The vertex version stays at 2.0, so the pixel version alone rules the shaders out.
    m_pCounting->m_nFakeVertexShaderVersion = D3DVS_VERSION(2, 0);
    m_pCounting->m_nFakePixelShaderVersion = D3DPS_VERSION(1, 4);
    // An unsupported device still returns true, so callers must ask AreEffectShadersAvailable
    // before relying on the shaders.
    EXPECT_TRUE(m_pList->CreateEffectShaders(m_pDevice));
    EXPECT_FALSE(m_pList->AreEffectShadersAvailable());
    // With a sprite active, the count of 0 comes from the absent shaders and not from an empty
    // list.
    ASSERT_NE(nullptr, ActiveSprite());
    EXPECT_EQ(0, DrawFrame());
    m_pList->ReleaseEffectShaders();
}

TEST_F(EffectListDrawTest, WithoutTheEffectTextureSetTheShadersFail)
{
    // Erasing after SetUp is early enough because the set is only needed once CreateEffectShaders
    // runs. Unlike low shader caps, a lacking file makes it return false.
    m_Files.files.erase(tools::kPrimitiveTextureSetId);
    EXPECT_FALSE(m_pList->CreateEffectShaders(m_pDevice));
    EXPECT_FALSE(m_pList->AreEffectShadersAvailable());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
