// The sample water surface drawn by the scene render task on a real device: a field with the
// water surface (and, in one of two frames, the sample wall standing behind it above the water),
// a sky and actors that draw nothing, the factory's field and water modules. The surface shows
// its colour rows over the cleared reflection, and the wall's mirror image brightens it.
#include "Client/Render/GraphicsTask.h"
#include "Support/SceneDrawFixture.h"
#include "tools/DataBuilder/Characters/SampleModels.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using testing_support::CPlacedModel;

class CSurfaceField : public IFieldScene {
public:
    bool IsVisible() const override { return true; }
    int32_t GetCameraSlot() const override { return 0; }
    uint32_t GetObjectCount() const override { return static_cast<uint32_t>(m_Models.size()); }
    IFieldModel* GetObjectModel(uint32_t index) override { return index < m_Models.size() ? m_Models[index] : nullptr; }
    std::vector<IFieldModel*> m_Models;
};

constexpr float kLevel = 20.0f;

class WaterSurfaceDrawTest : public testing_support::SceneDrawTest {
protected:
    WaterSurfaceDrawTest() : SceneDrawTest(64, 48, L"Calyxo water surface", L"calyxo_watersurface_") {}

    void SetUp() override
    {
        StartGraphics();
        if (HasFatalFailure() || IsSkipped())
            return;
        qel2::CModelData* water = LoadSampleModel(tools::kSampleWaterModelId);
        ASSERT_NE(water, nullptr);
        qel2::CModelData* wall = LoadSampleModel(tools::kSampleWallModelId);
        ASSERT_NE(wall, nullptr);
        // One-colour textures: a dark blue surface and a red wall.
        qel2::CDX9TexContext* blue = MakeColourTextureSet(0xFF000040u);
        ASSERT_NE(blue, nullptr);
        qel2::CDX9TexContext* red = MakeColourTextureSet(0xFFFF0000u);
        ASSERT_NE(red, nullptr);
        for (auto* model : {&m_pWater, &m_pWall}) {
            const bool isWater = model == &m_pWater;
            const S_VECTOR4 at = {0.0f, kLevel, isWater ? 0.0f : -60.0f, 1.0f};
            *model = std::make_unique<CPlacedModel>(isWater ? water : wall, at, isWater ? blue : red);
            (*model)->SetBox({-100.0f, 0.0f, -100.0f, 1.0f}, {100.0f, 220.0f, 100.0f, 1.0f});
            (*model)->SetSphere({0.0f, 60.0f, 0.0f, 1.0f}, 150.0f);
            (*model)->TrackDistance();
        }
        m_pWater->MakeWater();
        // Low over the water, looking at the far half of the surface.
        SetCamera(S_VECTOR4{0.0f, kLevel + 25.0f, 120.0f, 1.0f}, S_VECTOR4{0.0f, kLevel, -20.0f, 1.0f}, 0.9f, 5.0f,
                  5000.0f);
        m_Task.SetWaterQuality(1);
        StartTask(m_Field, m_Source, {0, 1, 2, 7});
        g_GraphicsTask.GetShading().fWaterLevel = kLevel;
        // The objects take their light from the shading record: a white ambient lights every face
        // of the wall, whichever way it looks.
        g_GraphicsTask.GetShading().vPointOffset0 = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    void TearDown() override
    {
        StopTask({17, 10, 11, 12});
        m_Task.SetWaterQuality(0);
        m_pWater.reset();
        m_pWall.reset();
        StopGraphics();
    }

    // Sum of the colour channels over the bottom rows (the near water, below the wall).
    static long Brightness(const testing_support::S_TARGET_PIXELS& image, int fromRow)
    {
        long sum = 0;
        for (int y = fromRow; y < static_cast<int>(image.nHeight); ++y)
            for (uint32_t x = 0; x < image.nWidth; ++x) {
                const uint32_t p = image.At(static_cast<int>(x), y);
                sum += static_cast<long>((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            }
        return sum;
    }

    std::unique_ptr<CPlacedModel> m_pWater, m_pWall;
    CSurfaceField m_Field;
    testing_support::CQuietModuleSource m_Source;
};

} // namespace

TEST_F(WaterSurfaceDrawTest, TheSurfaceIsDrawnAndMirrorsTheWallStandingAboveIt)
{
    m_Field.m_Models = {m_pWater.get()};
    const testing_support::S_TARGET_PIXELS alone = Frame();
    ASSERT_EQ(alone.nWidth, 64u);
    const int bottom = 36;
    const long water = Brightness(alone, bottom);
    EXPECT_GT(water, 0) << "the water surface covers the bottom rows";
    // The world's lights tint the water body; they must not wash it out to white, or nothing
    // mirrored in it could show.
    EXPECT_LT(water, 64L * 12 * 255) << "the lit water alone stays well below white";
    m_Field.m_Models = {m_pWater.get(), m_pWall.get()};
    const testing_support::S_TARGET_PIXELS mirrored = Frame();
    // The wall stands behind the looked-at point: its mirror image lies in the near water.
    EXPECT_GT(Brightness(mirrored, bottom), water + 64 * 12 * 20) << water;
}

TEST_F(WaterSurfaceDrawTest, LightsBrighterThanWhiteDoNotLiftTheWaterBodyAboveItsTexture)
{
    // A midday sky of several strong lights: their sum passes 1 in every channel, and the water
    // colour rows with it. The body may darken the surface texture but never brighten it, or the
    // pond burns out to white under the tone mapping.
    S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
    const S_ENVIRONMENT_SHADING saved = shading;
    for (auto& light : shading.aDirLights) {
        light.vDirection = {0.0f, -1.0f, 0.0f, 0.0f};
        light.vColour = {3.0f, 3.0f, 3.0f, 1.0f};
    }
    shading.vPointOffset0 = {3.0f, 3.0f, 3.0f, 1.0f};
    m_Field.m_Models = {m_pWater.get()};
    const testing_support::S_TARGET_PIXELS image = Frame();
    shading = saved;
    ASSERT_EQ(image.nWidth, 64u);
    long blue = 0, pixels = 0;
    for (int y = 36; y < static_cast<int>(image.nHeight); ++y)
        for (uint32_t x = 0; x < image.nWidth; ++x, ++pixels)
            blue += static_cast<long>(image.At(static_cast<int>(x), y) & 0xFF);
    // The surface texture is 0x40 blue; nothing is mirrored (the reflection is cleared).
    EXPECT_GT(blue, 0) << "the water surface covers the bottom rows";
    EXPECT_LE(blue, pixels * 0x40) << "mean blue " << blue / pixels;
}

}  // namespace CALYXO_TEST_FILE
