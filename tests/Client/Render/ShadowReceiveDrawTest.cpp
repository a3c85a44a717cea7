// The shadow map received on a real device, the way a frame of the scene render task draws it:
// a lit ground plane (one terrain piece) with the sample wall standing on it, a sun low in the
// sky, shadow option 2. With the shadow-map module the wall's shadow darkens the ground on the
// side away from the sun, and nowhere on the sun's side; without it nothing is darkened. The
// picture is drawn twice, on a device that takes D24S8 textures and on one that refuses them
// (the counting Direct3D wrapper's refusal): both draw the shadow through the colour map.
// The frames are kept as bitmaps under artefacts/ beside the test program.
#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9Format.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Actor/Drawing/ShadowMapModule.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Support/SceneDrawFixture.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataWriters/Models/BmpWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int kWidth = 96, kHeight = 72;
constexpr int32_t kShadowModeCommand = 6;
constexpr int kShadowOptionByte = 173;

struct S_GROUND_VERTEX {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(S_GROUND_VERTEX) == 36, "terrain vertices are 36 bytes");

// One terrain piece of 1200 x 1200 units around the wall, and the wall in the object map.
class CGroundField : public IFieldScene {
public:
    bool IsVisible() const override { return true; }
    int32_t GetCameraSlot() const override { return 0; }
    uint32_t GetObjectCount() const override { return m_pWall ? 1u : 0u; }
    IFieldModel* GetObjectModel(uint32_t index) override { return index == 0 ? m_pWall : nullptr; }
    uint32_t GetVisibleBlockCount() const override { return 1; }
    const S_FIELD_BLOCK_ENTRY* GetVisibleBlockPieces(uint32_t, uint32_t& count) const override
    {
        count = 1;
        return &m_Entry;
    }
    const S_TERRAIN_PIECE* ResolveTerrainPiece(const S_FIELD_BLOCK_ENTRY& entry) const override
    {
        return entry.nOffset == 0 ? &m_Piece : nullptr;
    }

    IFieldModel* m_pWall = nullptr;
    S_FIELD_BLOCK_ENTRY m_Entry = {1, 0};
    S_TERRAIN_PIECE m_Piece;
    S_TERRAIN_LAYER m_Layer;
};

// The quiet modules with the game's shadow-map module.
class CReceiveModuleSource : public testing_support::CQuietModuleSource {
public:
    CRenderModule* CreateModule(int32_t type) override
    {
        if (type == RENDER_MODULE_SHADOW_MAP)
            return CreateGameShadowMapModule();
        return CQuietModuleSource::CreateModule(type);
    }
};

class ShadowReceiveDrawTest : public testing_support::SceneDrawTest {
protected:
    // By default D24S8 textures are refused.
    explicit ShadowReceiveDrawTest(bool refuseDepthTextures = true)
        : SceneDrawTest(kWidth, kHeight, L"Calyxo shadow receive", L"calyxo_shadowreceive_"),
          m_bRefuseDepthTextures(refuseDepthTextures)
    {
    }

    void SetUp() override
    {
        if (m_bRefuseDepthTextures)
            StartGraphics({D3DFMT_D24S8});
        else
            StartGraphics();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Shadow option 2 (the user options come back with the graphics task's tear-down).
        g_UserOptions.OptionBytes[kShadowOptionByte] = 2;
        qel2::CModelData* data = LoadSampleModel(tools::kSampleWallModelId);
        ASSERT_NE(nullptr, data);
        // A white texture for the ground and the wall.
        qel2::CDX9TexContext* white = MakeColourTextureSet(0xFFFFFFFFu);
        ASSERT_NE(nullptr, white);
        m_pWall = std::make_unique<testing_support::CPlacedModel>(data, S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f}, white);
        m_pWall->SetBox({-100.0f, 0.0f, -10.0f, 1.0f}, {100.0f, 80.0f, 10.0f, 1.0f});
        m_pWall->SetSphere({0.0f, 40.0f, 0.0f, 1.0f}, 110.0f);
        m_pWall->TrackDistance();

        // The ground: one quad strip, white, facing up.
        qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
        const float h = 600.0f;
        const S_GROUND_VERTEX v[4] = {{-h, 0, -h, 0, 1, 0, 0xFFFFFFFFu, 0, 0},
                                      {h, 0, -h, 0, 1, 0, 0xFFFFFFFFu, 1, 0},
                                      {-h, 0, h, 0, 1, 0, 0xFFFFFFFFu, 0, 1},
                                      {h, 0, h, 0, 1, 0, 0xFFFFFFFFu, 1, 1}};
        const uint16_t indices[4] = {0, 1, 2, 3};
        m_pVertices = device->CreateVertexStream(v, sizeof(v), 0);
        m_pIndices = device->CreateIndexStream(indices, sizeof(indices), 1, 0);
        ASSERT_NE(nullptr, m_pVertices);
        ASSERT_NE(nullptr, m_pIndices);
        m_Field.m_Layer = S_TERRAIN_LAYER{m_Textures.back(), 0, 8, 0, 4, 0, 4};
        m_Field.m_Piece.vCentre = {0.0f, 0.0f, 0.0f, 1.0f};
        m_Field.m_Piece.fRadius = 900.0f;
        m_Field.m_Piece.base = S_TERRAIN_STREAM{m_pVertices, m_pIndices, &m_Field.m_Layer, 1};
        m_Field.m_pWall = m_pWall.get();

        // The sun low behind the wall (from -z, a little from above): the shadow falls towards +z,
        // to the camera's side of the wall. Some ambient keeps the shade above black.
        S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
        shading.aDirLights[0].vDirection = {0.0f, -0.5f, 0.866f, 0.0f};
        shading.aDirLights[0].vColour = {1.0f, 1.0f, 1.0f, 1.0f};
        shading.vPointOffset0 = {0.3f, 0.3f, 0.3f, 1.0f};
        // The camera in front of the wall, looking down at its foot.
        SetCamera(S_VECTOR4{0.0f, 500.0f, 450.0f, 1.0f}, S_VECTOR4{0.0f, 0.0f, 80.0f, 1.0f}, 1.1f, 10.0f, 5000.0f);
        StartTask(m_Field, m_Source, {0, 1, 2});
    }
    void TearDown() override
    {
        StopTask({16, 10, 11, 12});
        m_pWall.reset();
        if (m_pVertices)
            m_pVertices->Release();
        if (m_pIndices)
            m_pIndices->Release();
        StopGraphics();
    }

    // Keeps a frame under artefacts/ for a person to look at.
    static void SaveFrame(const testing_support::S_TARGET_PIXELS& image, const std::string& name)
    {
        std::error_code ec;
        std::filesystem::create_directories("artefacts", ec);
        const std::filesystem::path path = std::filesystem::absolute("artefacts/" + name + ".bmp");
        EXPECT_TRUE(bmp::SaveBmp24(path.wstring(), image.nWidth, image.nHeight, image.pixels)) << path.string();
    }
    // The picture row of a world point seen by the slot camera.
    static float RowOf(const S_VECTOR4& p)
    {
        const S_MATRIX44& m = s_Camera.mViewProjection;
        const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
        const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
        return (1.0f - y / w) * 0.5f * static_cast<float>(kHeight);
    }
    static int Luma(uint32_t p) { return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)); }

    // A frame without shadows, then the shadow-map module made and two frames with it: the
    // wall's shadow lies on the ground in front of it and nowhere behind it. Both frames are kept
    // as <name>_plain and <name>_shaded. Returns the module.
    CShadowMapModule* DrawAndCheckTheWallsShadow(const std::string& name)
    {
        const testing_support::S_TARGET_PIXELS plain = Frame();
        EXPECT_EQ(static_cast<uint32_t>(kWidth), plain.nWidth);
        if (plain.nWidth != static_cast<uint32_t>(kWidth))
            return nullptr;
        m_Task.OnCommand(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, kShadowModeCommand, SHADOW_MODE_MAP));
        auto* map = dynamic_cast<CShadowMapModule*>(m_Task.GetShadowModule());
        EXPECT_NE(nullptr, map) << "the shadow-map module was not made";
        if (!map)
            return nullptr;
        Frame();
        const testing_support::S_TARGET_PIXELS shaded = Frame();
        EXPECT_EQ(1u, map->GetModelCasterCount());
        EXPECT_EQ(1u, map->GetSubmittedCasterCount());
        SaveFrame(plain, name + "_plain");
        SaveFrame(shaded, name + "_shaded");

        // The wall's foot in the picture: the rows below it lie on the camera's side of the wall,
        // where its shadow falls; the rows above it lie behind the wall, in the sun.
        const int footRow = static_cast<int>(RowOf({0.0f, 0.0f, 10.0f, 1.0f}));
        EXPECT_GT(footRow, 0);
        EXPECT_LT(footRow, kHeight);
        int darkenedNear = 0, darkenedFar = 0, fullShade = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int lit = Luma(plain.At(x, y));
                const int shade = Luma(shaded.At(x, y));
                if (shade + 60 >= lit)
                    continue;
                if (y > footRow + 1) {
                    ++darkenedNear;
                    // The receiving shader keeps 45 percent of the light where the map answers
                    // "covered" (0); a map texel read as anything between would leave more.
                    fullShade += shade * 100 >= lit * 42 && shade * 100 <= lit * 50;
                } else if (y < footRow - 12) {
                    ++darkenedFar;
                }
            }
        EXPECT_GT(darkenedNear, kWidth) << "the shadow lies on the ground in front of the wall";
        EXPECT_EQ(0, darkenedFar) << "nothing behind the wall is shaded";
        EXPECT_EQ(fullShade, darkenedNear) << "inside the shadow the map answers fully covered";
        return map;
    }
    // The format of the map the module borrows now (it gives its loan back every frame).
    static int BorrowedMapFormat(CShadowMapModule& map)
    {
        if (!map.CreateTarget())
            return -1;
        qel2::CDX9Texture* texture = map.GetTarget().texture.As<qel2::CDX9Texture>();
        const int format = texture ? texture->GetEntry().GetFormat() : -1;
        map.ReleaseTarget();
        return format;
    }

    const bool m_bRefuseDepthTextures;
    qel2::CDX9VertexStream* m_pVertices = nullptr;
    qel2::CDX9IndexStream* m_pIndices = nullptr;
    std::unique_ptr<testing_support::CPlacedModel> m_pWall;
    CGroundField m_Field;
    CReceiveModuleSource m_Source;
};

// The same scene with the device's own answer for D24S8 textures.
class ShadowReceiveDepthTexturesDrawTest : public ShadowReceiveDrawTest {
protected:
    ShadowReceiveDepthTexturesDrawTest() : ShadowReceiveDrawTest(false) {}
};

} // namespace

TEST_F(ShadowReceiveDrawTest, TheWallsShadowDarkensTheGroundOnItsSideAwayFromTheSunOnly)
{
    // The refusal reaches the device's own check.
    EXPECT_EQ(qel2::kFormatNotInTable, g_GraphicsTask.GetDevice()->SelectRenderTargetFormat(qel2::FORMAT_D24S8));
    CShadowMapModule* map = DrawAndCheckTheWallsShadow("shadow_receive");
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(qel2::FORMAT_A8R8G8B8, BorrowedMapFormat(*map));
}

TEST_F(ShadowReceiveDepthTexturesDrawTest, WhereTheDeviceTakesDepthTexturesTheWallsShadowIsDrawnThroughTheColourMap)
{
    ASSERT_EQ(qel2::FORMAT_D24S8, g_GraphicsTask.GetDevice()->SelectRenderTargetFormat(qel2::FORMAT_D24S8))
        << "this Direct3D refuses D24S8 textures, so the device this test is about is not here";
    CShadowMapModule* map = DrawAndCheckTheWallsShadow("shadow_receive_depth_textures");
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(qel2::FORMAT_A8R8G8B8, BorrowedMapFormat(*map));
}

}  // namespace CALYXO_TEST_FILE
