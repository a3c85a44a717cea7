// The field drawn by the scene render task on a real device with the sample shaders and models:
// a fixture field's terrain lands where the camera puts it, a placed object is drawn near and
// not at 11000 units or beyond, a decal covers the surface it lies on, and the terrain and the
// placed objects take the lights and fog of the shading record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include <filesystem>
#include <memory>
#include <string>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/GameClock.h"
#include "Client/Render/Environment/EnvironmentServices.h"
#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/3D_Engine/Shaders/WavingAnimationShader.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Shaders/ScatteringShader.h"
#include "Client/Render/Shaders/ShaderTable.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/TaskMessage.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataBuilder/World/SampleSky.h"
#include "tools/DataWriters/Models/BmpWriter.h"
#include "tools/DataWriters/DataFolderWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

using testing_support::DataCommand;

qel2::CCamera s_Camera;

// The sample wall placed at a point, its one part of a chosen material kind and glow.
class WallObject : public IFieldModel {
public:
    // One group of a model (the first unless told) standing at (x, 0, z).
    WallObject(qel2::CModelData* data, qel2::CDX9TexContext* textures, float z, int32_t kind, float glow,
               float x = 0.0f, uint32_t groupIndex = 0)
        : m_fX(x), m_fZ(z), m_fGlow(glow)
    {
        S_MATRIX44 world = {};
        world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1.0f;
        world.m[3][0] = x;
        world.m[3][2] = z;
        m_Instance.SetModelData(data);
        m_Instance.SetGroupIndex(groupIndex);
        m_Instance.GetDrawInputs().pTextures = textures;
        m_Instance.UpdateWorldTransform(world);
        const qel2::S_MODEL_GROUP* group = data->GetGroup(0, groupIndex);
        m_Part.nMaterialKind = kind;
        m_Part.pInstance = &m_Instance;
        m_Part.nPrimitiveGroups = group ? group->nItems0 + group->nItems1 : 0;
    }
    S_FIELD_MODEL_STATE& GetState() override { return m_State; }
    uint32_t GetPartCount() const override { return 1; }
    S_FIELD_MODEL_PART* GetPart(uint32_t index) override { return index == 0 ? &m_Part : nullptr; }
    void GetBounds(S_VECTOR4& centre, float& radius, S_VECTOR4& boxMin, S_VECTOR4& boxMax) const override
    {
        centre = S_VECTOR4{m_fX, 40.0f, m_fZ, 1.0f};
        radius = 110.0f;
        boxMin = S_VECTOR4{m_fX - 100.0f, 0.0f, m_fZ - 10.0f, 1.0f};
        boxMax = S_VECTOR4{m_fX + 100.0f, 80.0f, m_fZ + 10.0f, 1.0f};
    }
    void Animate(float) override {}
    void UpdateDistance(const qel2::CCamera& camera) override
    {
        const float dx = m_fX - camera.vEye.x, dz = m_fZ - camera.vEye.z, dy = 40.0f - camera.vEye.y;
        m_State.fDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    void Update(float) override {}
    float GetGlowValue() const override { return m_fGlow; }

private:
    float m_fX;
    float m_fZ;
    float m_fGlow;
    qel2::CModelInstance m_Instance;
    S_FIELD_MODEL_PART m_Part;
    S_FIELD_MODEL_STATE m_State;
};

// One terrain piece: a quad on the ground ahead of the camera, one red layer; and the placed
// objects of a test.
class GroundField : public IFieldScene {
public:
    uint32_t GetObjectCount() const override { return static_cast<uint32_t>(m_Objects.size()); }
    IFieldModel* GetObjectModel(uint32_t index) override { return index < m_Objects.size() ? m_Objects[index] : nullptr; }

    bool IsVisible() const override { return true; }
    int32_t GetCameraSlot() const override { return 0; }
    uint32_t GetVisibleBlockCount() const override { return m_bPiece ? 1 : 0; }
    const S_FIELD_BLOCK_ENTRY* GetVisibleBlockPieces(uint32_t, uint32_t& count) const override
    {
        count = 1;
        return &m_Entry;
    }
    const S_TERRAIN_PIECE* ResolveTerrainPiece(const S_FIELD_BLOCK_ENTRY&) const override { return &m_Piece; }

    uint32_t GetSceneryCount() const override { return m_nScenery; }

    bool m_bPiece = true;
    uint32_t m_nScenery = 0; // the first objects are the far scenery
    std::vector<IFieldModel*> m_Objects;
    S_FIELD_BLOCK_ENTRY m_Entry = {1, 0};
    S_TERRAIN_LAYER m_Layer;
    S_TERRAIN_PIECE m_Piece;
};

struct S_GROUND_VERTEX {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(S_GROUND_VERTEX) == 36, "terrain vertices are 36 bytes");

class FieldDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        g_UserOptions.OptionBytes[173] = 2; // shadow maps asked for, but no shadow module draws one
        m_Root = testing_support::ProcessTempFolder(L"calyxo_fielddraw_");
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleShaders(writer);
        tools::AddSampleModels(writer);
        tools::AddSampleSky(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        ASSERT_TRUE(m_Resources.Init(&m_Files, kResourceTypeCount));
        g_GraphicsTask.SetResourceManager(&m_Resources);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 64, 48, 1}));
        // The start-up shading with a white ambient, so that every face of a placed object shows
        // whatever way it faces; the lighting tests put in the shading of a time of day.
        m_SavedShading = g_GraphicsTask.GetShading();
        SetEnvironmentShadingDefaults(g_GraphicsTask.GetShading());
        g_GraphicsTask.GetShading().vPointOffset0 = {1.0f, 1.0f, 1.0f, 1.0f};

        s_Camera.Setup(S_VECTOR4{0.0f, 100.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 0.0f, -400.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f, 64.0f / 48.0f, 1.0f);
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        m_pPrevious = SetFieldScene(&m_Field);
        MakeGround();
        m_Task.SetCameraLookup([](int slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        m_Task.SetCameraSlot(0);
    }
    void TearDown() override
    {
        m_Task.OnCommand(DataCommand(10)); // the field module goes before the device
        m_Field.m_Objects.clear();
        m_Walls.clear();
        if (m_pWall)
            g_GraphicsTask.GetScene()->DestroyModelData(m_pWall);
        for (qel2::CModelData* model : m_Models)
            g_GraphicsTask.GetScene()->DestroyModelData(model);
        if (m_pTextures)
            m_pTextures->Release();
        if (m_pVertices)
            m_pVertices->Release();
        if (m_pIndices)
            m_pIndices->Release();
        if (m_pTexture)
            m_pTexture->Release();
        SetFieldScene(m_pPrevious);
        SetFieldCameraLookup(nullptr);
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_GraphicsTask.GetShading() = m_SavedShading;
        g_UserOptions = m_Saved;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    void MakeGround()
    {
        qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
        ASSERT_NE(nullptr, device);
        const S_GROUND_VERTEX vertices[4] = {
            {-3000, 0, -6000, 0, 1, 0, 0xFFFFFFFF, 0, 0},
            {3000, 0, -6000, 0, 1, 0, 0xFFFFFFFF, 1, 0},
            {-3000, 0, 0, 0, 1, 0, 0xFFFFFFFF, 0, 1},
            {3000, 0, 0, 0, 1, 0, 0xFFFFFFFF, 1, 1},
        };
        const uint16_t indices[4] = {0, 1, 2, 3};
        m_pVertices = device->CreateVertexStream(vertices, sizeof(vertices), 0);
        m_pIndices = device->CreateIndexStream(indices, sizeof(indices), 1, 0);
        ASSERT_NE(nullptr, m_pVertices);
        ASSERT_NE(nullptr, m_pIndices);
        m_pTexture = device->CreateTexture(4, 4, 1, qel2::FORMAT_A8R8G8B8, 0);
        ASSERT_NE(nullptr, m_pTexture);
        void* bits = nullptr;
        const int pitch = m_pTexture->LockRect(&bits, 0, 2);
        ASSERT_NE(nullptr, bits);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                static_cast<uint32_t*>(bits)[y * (pitch / 4) + x] = 0xFFFF0000u;
        m_pTexture->GetTexture2D()->UnlockRect(0);

        m_Field.m_Layer = S_TERRAIN_LAYER{m_pTexture, 0, 8, 0, 4, 0, 4};
        m_Field.m_Piece.vCentre = S_VECTOR4{0.0f, 0.0f, -3000.0f, 1.0f};
        m_Field.m_Piece.fRadius = 4300.0f;
        m_Field.m_Piece.base = S_TERRAIN_STREAM{m_pVertices, m_pIndices, &m_Field.m_Layer, 1};
    }

    // The sample wall (200 x 80 units, 20 deep) with the red texture as its texture set.
    void LoadWall()
    {
        CSizedInputStream* stream = m_Files.Open(tools::kSampleWallModelId);
        ASSERT_NE(nullptr, stream);
        m_pWall = g_GraphicsTask.GetScene()->LoadModelData(stream, 1);
        m_Files.Close(stream);
        ASSERT_NE(nullptr, m_pWall);
        m_pTextures = g_GraphicsTask.GetDevice()->CreateTexContext(1, 1, 0);
        ASSERT_NE(nullptr, m_pTextures);
        // The set releases its entry's texture when it goes: it holds a reference of its own.
        *m_pTextures->GetEntry(0) = m_pTexture->GetEntry();
        m_pTexture->GetEntry().pTexture->AddRef();
    }
    // Another sample model, destroyed with the test.
    qel2::CModelData* LoadModel(uint32_t id)
    {
        CSizedInputStream* stream = m_Files.Open(id);
        if (!stream)
            return nullptr;
        qel2::CModelData* data = g_GraphicsTask.GetScene()->LoadModelData(stream, 1);
        m_Files.Close(stream);
        if (data)
            m_Models.push_back(data);
        return data;
    }
    WallObject& AddWall(float z, int32_t kind, float glow, qel2::CModelData* model = nullptr, float x = 0.0f,
                        uint32_t group = 0)
    {
        m_Walls.push_back(
            std::make_unique<WallObject>(model ? model : m_pWall, m_pTextures, z, kind, glow, x, group));
        m_Field.m_Objects.push_back(m_Walls.back().get());
        return *m_Walls.back();
    }
    // Looks level along -z from (0, 40, 0) with a narrow view, no ground.
    void LookAlongTheWalls()
    {
        m_Field.m_bPiece = false;
        s_Camera.Setup(S_VECTOR4{0.0f, 40.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 40.0f, -100.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.02f, 10.0f, 40000.0f, 64.0f / 48.0f, 1.0f);
    }

    struct S_PICTURE {
        int nLit;      // pixels not black
        int64_t nRed;  // their red summed
    };
    S_PICTURE Picture()
    {
        S_PICTURE p = {0, 0};
        for (uint32_t c : ReadBackBuffer()) {
            p.nLit += c != 0;
            p.nRed += (c >> 16) & 0xFF;
        }
        return p;
    }

    void DrawFrame() { testing_support::DrawSceneFrame(m_Task); }

    // The back buffer's pixels as 0xRRGGBB, row by row.
    std::vector<uint32_t> ReadBackBuffer()
    {
        return testing_support::ReadBackBufferPixels(g_GraphicsTask.GetDevice()->GetD3DDevice()).pixels;
    }
    // Keeps the frame under artefacts/ for a person to look at.
    void SaveFrame(const char* name)
    {
        std::error_code ec;
        std::filesystem::create_directories("artefacts", ec);
        const std::filesystem::path path = std::filesystem::absolute(std::string("artefacts/") + name + ".bmp");
        EXPECT_TRUE(bmp::SaveBmp24(path.wstring(), 64, 48, ReadBackBuffer())) << path.string();
    }
    // Rows of column x whose pixel is lit.
    int LitRows(int x)
    {
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        int rows = 0;
        for (size_t at = static_cast<size_t>(x); at < pixels.size(); at += 64)
            rows += pixels[at] != 0;
        return rows;
    }
    uint32_t ReadBackBufferPixel(int x, int y)
    {
        return testing_support::ReadBackBufferPixels(g_GraphicsTask.GetDevice()->GetD3DDevice()).At(x, y);
    }

    // The shading record the environment task writes for the runs' environment table (area 1)
    // at a clock time and weather, in place of the graphics task's.
    void UseShadingOf(int32_t hour, int32_t minute, int32_t weather)
    {
        testing_support::UseEnvironmentShading(m_Files, s_Camera, hour, minute, weather);
    }
    // The summed red, green and blue of every pixel of a range of rows.
    int64_t Brightness(int fromRow, int toRow)
    {
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        int64_t sum = 0;
        for (size_t at = static_cast<size_t>(fromRow) * 64; at < static_cast<size_t>(toRow) * 64 && at < pixels.size(); ++at)
            sum += ((pixels[at] >> 16) & 0xFF) + ((pixels[at] >> 8) & 0xFF) + (pixels[at] & 0xFF);
        return sum;
    }

    testing_support::TestWindow m_Window{64, 48, L"Calyxo field draw test"};
    S_USER_OPTIONS m_Saved;
    S_ENVIRONMENT_SHADING m_SavedShading = {};
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    CResourceManager m_Resources;
    GroundField m_Field;
    IFieldScene* m_pPrevious = nullptr;
    CSceneRenderTask m_Task;
    qel2::CDX9VertexStream* m_pVertices = nullptr;
    qel2::CDX9IndexStream* m_pIndices = nullptr;
    qel2::CDX9Texture* m_pTexture = nullptr;
    qel2::CModelData* m_pWall = nullptr;
    qel2::CDX9TexContext* m_pTextures = nullptr;
    std::vector<std::unique_ptr<WallObject>> m_Walls;
    std::vector<qel2::CModelData*> m_Models;
};

TEST_F(FieldDrawTest, TheTerrainLiesBelowTheHorizonWhereTheCameraPutsIt)
{
    m_Task.OnCommand(DataCommand(0));
    DrawFrame();
    SaveFrame("FieldTerrain");
    // The camera looks 14 degrees down with half a field of view of about 26 degrees: the far
    // edge of the ground (6000 units ahead) lands on row 12.5 of 48, and everything below it up
    // to the bottom row is ground.
    auto redRows = [this](int from, int to) {
        int rows = 0;
        for (int y = from; y < to; ++y) {
            const uint32_t p = ReadBackBufferPixel(32, y);
            rows += ((p >> 16) & 0xFF) > 0x80 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
        }
        return rows;
    };
    EXPECT_EQ(0, redRows(0, 12));
    EXPECT_EQ(35, redRows(13, 48));
    // The left and right edges see the ground as well (the quad is 6000 units wide).
    EXPECT_EQ(ReadBackBufferPixel(32, 20), ReadBackBufferPixel(1, 20));
    EXPECT_EQ(ReadBackBufferPixel(32, 20), ReadBackBufferPixel(62, 20));

    // Without the field's piece the same frame has no ground.
    m_Field.m_bPiece = false;
    DrawFrame();
    EXPECT_EQ(0, redRows(0, 48));
}

TEST_F(FieldDrawTest, AnObjectIsDrawnNearAndNotAt11000UnitsOrBeyond)
{
    LoadWall();
    LookAlongTheWalls();
    m_Task.OnCommand(DataCommand(0));
    const struct {
        float fDistance;
        bool bDrawn;
    } cases[] = {{3000.0f, true}, {9000.0f, true}, {10450.0f, true}, {11000.0f, false}, {11500.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fDistance);
        m_Walls.clear();
        m_Field.m_Objects.clear();
        AddWall(-c.fDistance, 0, 1.0f);
        DrawFrame();
        EXPECT_EQ(c.bDrawn, Picture().nLit > 0);
    }
}

TEST_F(FieldDrawTest, AWallThatFillsTheViewCoversEveryRowAndColumn)
{
    LoadWall();
    LookAlongTheWalls();
    m_Task.OnCommand(DataCommand(0));
    // At 3000 units the narrow view is 60 units high and 80 wide: the 200 x 80 wall fills it.
    AddWall(-3000.0f, 0, 1.0f);
    DrawFrame();
    SaveFrame("FieldWallFillsTheView");
    EXPECT_EQ(48, LitRows(32));
    EXPECT_EQ(48, LitRows(1));
    EXPECT_EQ(48, LitRows(62));
    EXPECT_EQ(64 * 48, Picture().nLit);
}

TEST_F(FieldDrawTest, ADecalOnItsBaseIsDrawnOverIt)
{
    LoadWall();
    LookAlongTheWalls();
    m_Task.OnCommand(DataCommand(0));
    AddWall(-3000.0f, 0, 1.0f);
    DrawFrame();
    const S_PICTURE base = Picture();
    ASSERT_GT(base.nLit, 0);
    // The same surface again as a decal of half the glow: the decal's colour covers the base.
    AddWall(-3000.0f, 6, 0.5f);
    DrawFrame();
    const S_PICTURE decal = Picture();
    EXPECT_EQ(base.nLit, decal.nLit);
    EXPECT_LT(decal.nRed, base.nRed * 3 / 4) << base.nRed << " " << decal.nRed;
    EXPECT_GT(decal.nRed, base.nRed / 4) << base.nRed << " " << decal.nRed;
}

TEST_F(FieldDrawTest, TheSampleMarkAndPaneDrawWithTheMaterialKindsTheirModelsGive)
{
    LoadWall();
    qel2::CModelData* mark = LoadModel(tools::kSampleDecalModelId);
    qel2::CModelData* pane = LoadModel(tools::kSampleGlassModelId);
    ASSERT_NE(nullptr, mark);
    ASSERT_NE(nullptr, pane);
    ASSERT_NE(nullptr, mark->GetGroup(0, 0));
    ASSERT_NE(nullptr, pane->GetGroup(0, 0));
    const int32_t markKind = static_cast<int32_t>(mark->GetGroup(0, 0)->nMaterialKind);
    EXPECT_EQ(6, markKind) << "a decal layer";
    EXPECT_EQ(36, static_cast<int32_t>(pane->GetGroup(0, 0)->nMaterialKind)) << "translucent";
    LookAlongTheWalls();
    m_Task.OnCommand(DataCommand(0));
    AddWall(-3000.0f, 0, 1.0f);
    DrawFrame();
    const uint32_t wallCentre = ReadBackBufferPixel(32, 24), wallCorner = ReadBackBufferPixel(2, 2);
    // The mark lies in the wall's front face, 60 x 40 units around the middle of the view: drawn
    // at half the glow with its model's kind it darkens the middle and leaves the corners.
    AddWall(-3000.0f, markKind, 0.5f, mark);
    DrawFrame();
    SaveFrame("FieldWallWithMark");
    const uint32_t markCentre = ReadBackBufferPixel(32, 24);
    EXPECT_EQ(wallCorner, ReadBackBufferPixel(2, 2));
    EXPECT_LT((markCentre >> 16) & 0xFF, ((wallCentre >> 16) & 0xFF) * 3 / 4) << std::hex << wallCentre << " " << markCentre;
    EXPECT_GT((markCentre >> 16) & 0xFF, ((wallCentre >> 16) & 0xFF) / 4) << std::hex << wallCentre << " " << markCentre;
}

TEST_F(FieldDrawTest, TheGroundAndAnObjectOnItAreBrighterAtNineInTheMorningThanAtTenAtNight)
{
    LoadWall();
    m_Task.OnCommand(DataCommand(0));
    // Looking straight down at the top of a wall standing on the ground: the wall's top face
    // fills the middle rows, the ground the rows above and below it.
    s_Camera.Setup(S_VECTOR4{0.0f, 1080.0f, -500.0f, 1.0f}, S_VECTOR4{0.0f, 80.0f, -500.0f, 1.0f},
                   S_VECTOR4{0.0f, 0.0f, -1.0f, 0.0f}, 0.0f, 0.06f, 10.0f, 40000.0f, 64.0f / 48.0f, 1.0f);
    AddWall(-500.0f, 0, 1.0f);
    struct Case {
        int32_t hour;
        int64_t wall = 0, ground = 0;
    } cases[] = {{9}, {22}};
    for (Case& c : cases) {
        UseShadingOf(c.hour, 0, 1); // clear
        DrawFrame();
        SaveFrame(c.hour == 9 ? "FieldLitAtNine" : "FieldLitAtTwentyTwo");
        c.wall = Brightness(20, 28);
        c.ground = Brightness(0, 6) + Brightness(42, 48);
    }
    EXPECT_GT(cases[1].wall, 0) << "the night's key light still shows the wall";
    EXPECT_GT(cases[0].wall, cases[1].wall * 3 / 2) << cases[0].wall << " " << cases[1].wall;
    EXPECT_GT(cases[0].ground, cases[1].ground * 3 / 2) << cases[0].ground << " " << cases[1].ground;
}

TEST_F(FieldDrawTest, TheFogColourOfTheShadingRecordShowsOnTheFarGround)
{
    m_Task.OnCommand(DataCommand(0));
    auto green = [](uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); };
    auto red = [](uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); };
    // Without fog the far ground (row 14, about 5000 units away) is as red as the near ground.
    g_GraphicsTask.GetShading().Fog.nMode = 0;
    DrawFrame();
    const uint32_t farClear = ReadBackBufferPixel(32, 14);
    EXPECT_GT(red(farClear), 0x80);
    EXPECT_LT(green(farClear), 0x40);
    // Green fog from 100 to 7000 units turns the far ground green and leaves the near ground
    // mostly red (the fog factor is taken per vertex of the large ground quad, whose nearest
    // corners lie 3000 units away, so it changes evenly across the quad).
    g_GraphicsTask.GetShading().Fog.nMode = 1;
    g_GraphicsTask.GetShading().Fog.fStart = 100.0f;
    g_GraphicsTask.GetShading().Fog.fEnd = 7000.0f;
    g_GraphicsTask.GetShading().Fog.vColour = {0.0f, 1.0f, 0.0f, 1.0f};
    DrawFrame();
    SaveFrame("FieldFog");
    const uint32_t farFogged = ReadBackBufferPixel(32, 14), nearGround = ReadBackBufferPixel(32, 47);
    EXPECT_GT(green(farFogged), red(farFogged)) << std::hex << farFogged;
    EXPECT_GT(green(farFogged), green(nearGround)) << std::hex << farFogged << " " << nearGround;
    EXPECT_GT(red(nearGround), green(nearGround)) << std::hex << nearGround;
}

TEST_F(FieldDrawTest, WithScatteringOnAFarWallFadesIntoTheScatterFogColourMoreThanANearOne)
{
    LoadWall();
    LookAlongTheWalls();
    m_Task.OnCommand(DataCommand(0));
    S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
    shading.Fog.nMode = 0; // the device fog off: the change is the scattering's alone
    shading.fFogDensity = 0.5f;
    shading.fInScatterStrength = 1.0f;
    shading.vInScatterColour = {0.0f, 1.0f, 0.0f, 1.0f};
    shading.vScatterFogColour = {0.0f, 0.0f, 1.0f, 1.0f};
    auto channel = [](uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    struct Case {
        float z;
        uint32_t off = 0, on = 0;
    } cases[] = {{-1000.0f}, {-6000.0f}};
    for (Case& c : cases) {
        m_Walls.clear();
        m_Field.m_Objects.clear();
        // At half the glow the lit wall stays below white, so a fade shows in its red.
        AddWall(c.z, 0, 0.5f);
        shading.nScattering = 0;
        DrawFrame();
        c.off = ReadBackBufferPixel(32, 24);
        shading.nScattering = 1;
        DrawFrame();
        c.on = ReadBackBufferPixel(32, 24);
    }
    SaveFrame("FieldScatteringFarWall");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        // Without scattering the red wall has no blue; with it the blue scatter fog covers part
        // of it, and the wall's own red fades.
        EXPECT_GT(channel(c.off, 16), 0x40) << std::hex << c.off;
        EXPECT_LT(channel(c.off, 0), 0x08) << std::hex << c.off;
        EXPECT_GT(channel(c.on, 0), 0x10) << std::hex << c.on;
        EXPECT_LT(channel(c.on, 16), channel(c.off, 16)) << std::hex << c.off << " " << c.on;
    }
    // The air between the eye and the far wall is six times as deep.
    EXPECT_GT(channel(cases[1].on, 0), channel(cases[0].on, 0) + 0x20) << std::hex << cases[0].on << " " << cases[1].on;
    EXPECT_LT(channel(cases[1].on, 16), channel(cases[0].on, 16)) << std::hex << cases[0].on << " " << cases[1].on;
}

TEST_F(FieldDrawTest, AWhiteObjectUnderGreyLightsDrawsGreyInThePlainObjectPass)
{
    LoadWall();
    void* bits = nullptr;
    const int pitch = m_pTexture->LockRect(&bits, 0, 0);
    ASSERT_NE(nullptr, bits);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<uint32_t*>(bits)[y * (pitch / 4) + x] = 0xFFFFFFFFu;
    m_pTexture->GetTexture2D()->UnlockRect(0);
    LookAlongTheWalls();
    m_Task.OnCommand(DataCommand(0));
    // Every colour of the shading record a quarter grey: the main, second and hemisphere lights
    // and the ambient add up to well below white, so a tint of any one of them would show.
    S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
    const S_VECTOR4 grey = {0.25f, 0.25f, 0.25f, 1.0f};
    for (S_SHADING_DIR_LIGHT& light : shading.aDirLights)
        light.vColour = grey;
    for (S_HEMI_LIGHT* hemi : {&shading.HemiLight0, &shading.HemiLight1}) {
        hemi->vDifference = grey;
        hemi->vSum = grey;
    }
    shading.vPointOffset0 = shading.vPointOffset1 = grey;
    shading.vAmbientColour0 = shading.vAmbientColour1 = grey;
    shading.Fog.nMode = 0;
    shading.nScattering = 0;
    AddWall(-3000.0f, 0, 1.0f);
    DrawFrame();
    SaveFrame("FieldWhiteWallUnderGreyLights");
    const uint32_t p = ReadBackBufferPixel(32, 24);
    const int red = static_cast<int>((p >> 16) & 0xFF), green = static_cast<int>((p >> 8) & 0xFF),
              blue = static_cast<int>(p & 0xFF);
    EXPECT_GT(green, 0x20) << std::hex << p;
    EXPECT_LT(green, 0xF0) << std::hex << p;
    EXPECT_NEAR(red, green, 4) << std::hex << p;
    EXPECT_NEAR(blue, green, 4) << std::hex << p;
}

TEST_F(FieldDrawTest, TheSampleTreeSwaysAlongTheWavingDirection)
{
    LoadWall();
    qel2::CModelData* tree = LoadModel(tools::kSampleTreeModelId);
    ASSERT_NE(nullptr, tree);
    ASSERT_GE(tree->GetGroupCount(0), 2u);
    m_Task.OnCommand(DataCommand(0));
    m_Field.m_bPiece = false;
    // The tree stands where its own phase shift is a quarter cycle: the sine table's largest
    // sample, with no gust (the gust table is 1 past the first tenth of the cycle).
    const float x = 250.0f, z = -1000.0f;
    for (uint32_t g = 0; g < tree->GetGroupCount(0); ++g)
        AddWall(z, 0, 1.0f, tree, x, g);
    s_Camera.Setup(S_VECTOR4{x, 110.0f, z + 300.0f, 1.0f}, S_VECTOR4{x, 110.0f, z, 1.0f},
                   S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f, 64.0f / 48.0f, 1.0f);
    CParamBlock* waving = nullptr;
    if (auto* trunk = dynamic_cast<qel2::CWavingAnimationShader*>(
            g_GraphicsTask.GetShaderTable().GetShader(SHADER_SLOT_TRUNK)))
        waving = trunk->GetWavingBlock();
    ASSERT_NE(nullptr, waving);
    // A period of 0 keeps the clock's phase out: the phase stays 0 beside the tree's own shift.
    waving->SetFloat(qel2::WBR_CYCLE, 0.0f);
    waving->SetFloat(qel2::WBR_PHASE, 0.0f);
    auto centre = [&](float direction) {
        const float wind[4] = {direction, 0.0f, 0.0f, 0.0f};
        waving->SetVector(qel2::WBR_WIND, wind);
        DrawFrame();
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        double sum = 0.0, count = 0.0;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] != 0) {
                sum += static_cast<double>(i % 64);
                count += 1.0;
            }
        return count > 0.0 ? sum / count : -1.0;
    };
    const double left = centre(-1.0f);
    SaveFrame("FieldTreeSwayedLeft");
    const double right = centre(1.0f);
    SaveFrame("FieldTreeSwayedRight");
    ASSERT_GT(left, 0.0) << "the tree is in view";
    EXPECT_GT(right, left + 1.0) << left << " " << right;
}

TEST_F(FieldDrawTest, TheSameFrameLooksTheSameAfterMixedStateChangesAndADeviceReset)
{
    // The ground, walls of two material kinds, the glass pane and the waving tree, seen from
    // above: drawn once, then other frames and the 2D batch change states in every cache, the
    // device is reset between them, and the first frame is drawn again.
    LoadWall();
    qel2::CModelData* mark = LoadModel(tools::kSampleDecalModelId);
    qel2::CModelData* pane = LoadModel(tools::kSampleGlassModelId);
    qel2::CModelData* tree = LoadModel(tools::kSampleTreeModelId);
    ASSERT_NE(nullptr, mark);
    ASSERT_NE(nullptr, pane);
    ASSERT_NE(nullptr, tree);
    m_Task.OnCommand(DataCommand(0));
    AddWall(-900.0f, 0, 1.0f, nullptr, -150.0f);
    AddWall(-900.0f, static_cast<int32_t>(mark->GetGroup(0, 0)->nMaterialKind), 0.5f, mark, -150.0f);
    AddWall(-700.0f, static_cast<int32_t>(pane->GetGroup(0, 0)->nMaterialKind), 1.0f, pane, 120.0f);
    for (uint32_t g = 0; g < tree->GetGroupCount(0); ++g)
        AddWall(-1200.0f, 0, 1.0f, tree, 250.0f, g);
    const qel2::CCamera camera = s_Camera;
    // The first frame after start-up sets up what later frames keep; the second is the picture.
    DrawFrame();
    DrawFrame();
    const std::vector<uint32_t> first = ReadBackBuffer();
    SaveFrame("FieldMixedStatesFirst");
    int lit = 0;
    for (uint32_t c : first)
        lit += c != 0;
    ASSERT_GT(lit, 64 * 48 / 4) << "the frame shows the field";

    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    auto otherStates = [&] {
        LookAlongTheWalls();
        DrawFrame();
        // The 2D batch with a pixel function of its own, and states set in Direct3D values.
        ASSERT_TRUE(device->BeginScene(qel2::kClearColor, 0xFF000000u, 1.0f, 0));
        ASSERT_TRUE(device->Begin2D());
        device->SetPixelFunction(1, nullptr);
        device->SetTexContext(0, &m_pTexture->GetEntry());
        device->DrawRect2D({0.0f, 0.0f, 32.0f, 24.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, 0xFF00FF00u, 0.5f);
        device->End2D();
        device->GetSentStates().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
        device->GetSentStates().SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
        device->GetSentStates().SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678u);
        const float junk[4] = {7.0f, -7.0f, 0.5f, 3.0f};
        for (UINT r = 0; r < 16; ++r)
            device->GetStateDevice()->SetVertexShaderConstantF(r, junk, 1);
        device->SetDefaultRenderStates();
        device->EndScene();
        s_Camera = camera;
        m_Field.m_bPiece = true;
    };
    otherStates();
    ASSERT_TRUE(device->Reset(device->GetPresentDesc(), false));
    otherStates();
    DrawFrame();
    SaveFrame("FieldMixedStatesAgain");
    EXPECT_EQ(first, ReadBackBuffer());
}

TEST_F(FieldDrawTest, TheLayersTilingRepeatsItsTextureAcrossTheGround)
{
    m_Task.OnCommand(DataCommand(0));
    // The left half of the texture red, the right half green: across the ground the colour
    // turns once per repeat of the texture.
    void* bits = nullptr;
    const int pitch = m_pTexture->LockRect(&bits, 0, 0);
    ASSERT_NE(nullptr, bits);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<uint32_t*>(bits)[y * (pitch / 4) + x] = x < 2 ? 0xFFFF0000u : 0xFF00FF00u;
    m_pTexture->GetTexture2D()->UnlockRect(0);
    m_pTexture->GetEntry().nAddressUV = 0x00; // wrap, as the sample ground textures do
    auto turns = [this](int32_t tiling) {
        m_Field.m_Layer.nTiling = tiling;
        DrawFrame();
        int count = 0, last = -1;
        for (int x = 0; x < 64; ++x) {
            const uint32_t p = ReadBackBufferPixel(x, 16);
            const int red = static_cast<int>((p >> 16) & 0xFF), green = static_cast<int>((p >> 8) & 0xFF);
            const int colour = red > green ? 0 : 1;
            count += last >= 0 && colour != last;
            last = colour;
        }
        return count;
    };
    // Tiling 8 lays the texture once over the piece, tiling 1 eight times (the layer's texture
    // matrix scales the coordinate by 8 / tiling).
    const int once = turns(8);
    SaveFrame("FieldLayerTilingEight");
    const int eight = turns(1);
    SaveFrame("FieldLayerTilingOne");
    EXPECT_GE(once, 1);
    EXPECT_GE(eight, once + 2) << once << " " << eight;
}


// The sample hill ring as the field's far scenery, seen from the field's middle along each axis
// with a camera whose own far plane (5000) ends long before the ring: the far pass draws it with
// a far plane of 40000 and its width and depth stretched by 20, so the ridge, modelled 1150 units
// from the modelled middle, stands 23000 units out, half way up the view, and the inner foot
// twenty times its modelled distance out, near the bottom. Afterwards the camera has its far
// plane and projection again.
TEST_F(FieldDrawTest, TheFarPassDrawsTheHillRingTwentyTimesItsWidthAndDepthAndRestoresTheFarPlane)
{
    LoadWall(); // the red texture set, which the ring's object draws with
    qel2::CModelData* ring = LoadModel(tools::kSampleHillRingModelId);
    ASSERT_NE(nullptr, ring);
    ASSERT_NE(nullptr, ring->GetGroup(0, 0));
    EXPECT_EQ(0u, ring->GetGroup(0, 0)->nItems0) << "its group lies in the alpha range";
    m_Field.m_bPiece = false;
    m_Task.OnCommand(DataCommand(0));
    AddWall(0.0f, 0, 1.0f, ring);
    m_Field.m_nScenery = 1;
    const float middleX = tools::kSampleHillRingCentreX * tools::kSampleSceneryScale;
    const float middleZ = tools::kSampleHillRingCentreZ * tools::kSampleSceneryScale;
    const float ridgeRun = tools::kSampleHillRingRidge * tools::kSampleSceneryScale;
    // A view 0.05 high per unit ahead (half way up), the eye so low that the ridge's top looks
    // 0.025 up.
    const float fov = 2.0f * std::atan(0.05f);
    const float eyeY = tools::kSampleHillRidgeHeight - 0.025f * ridgeRun;
    const float footRun = tools::kSampleHillRingInner * tools::kSampleSceneryScale;
    const float footRow = 24.0f + (eyeY - tools::kSampleHillFootHeight) / footRun / 0.05f * 24.0f;
    ASSERT_LT(footRow, 47.0f) << "the foot stays in the view";
    const struct {
        float dx, dz;
        const char* what;
    } cases[] = {{1, 0, "along +x"}, {-1, 0, "along -x"}, {0, 1, "along +z"}, {0, -1, "along -z"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s_Camera.Setup(S_VECTOR4{middleX, eyeY, middleZ, 1.0f}, S_VECTOR4{middleX + 100.0f * c.dx, eyeY, middleZ + 100.0f * c.dz, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, fov, 10.0f, 5000.0f, 64.0f / 48.0f, 1.0f);
        const S_MATRIX44 projection = s_Camera.mProjection;
        DrawFrame();
        SaveFrame((std::string("FieldHillRing_") + (c.dx > 0 ? "px" : c.dx < 0 ? "nx" : c.dz > 0 ? "pz" : "nz")).c_str());
        int first = -1, last = -1, lit = 0;
        for (int y = 0; y < 48; ++y)
            if (ReadBackBufferPixel(32, y) != 0) {
                first = first < 0 ? y : first;
                last = y;
                ++lit;
            }
        EXPECT_NEAR(12, first, 1) << "the ridge";
        EXPECT_NEAR(footRow - 0.5f, last, 1.0f) << "the inner foot";
        EXPECT_EQ(last - first + 1, lit) << "one unbroken slope";
        EXPECT_EQ(5000.0f, s_Camera.fFar);
        EXPECT_EQ(0, std::memcmp(&projection, &s_Camera.mProjection, sizeof(projection)));
    }

    // The far-scenery shader holds the stretched world, the camera's view and the projection to
    // 40000; its rows change only when a value does.
    auto* scenery = dynamic_cast<CScatteringTransformShader*>(g_GraphicsTask.GetShaderTable().GetShader(SHADER_SLOT_SCENERY));
    ASSERT_NE(nullptr, scenery);
    const S_MATRIX44& world = scenery->GetTransform(0);
    EXPECT_EQ(20.0f, world.m[0][0]);
    EXPECT_EQ(1.0f, world.m[1][1]);
    EXPECT_EQ(20.0f, world.m[2][2]);
    EXPECT_EQ(1.0f, world.m[3][3]);
    EXPECT_EQ(0.0f, world.m[3][0]);
    EXPECT_EQ(0, std::memcmp(&s_Camera.mView, &scenery->GetTransform(1), sizeof(S_MATRIX44)));
    EXPECT_NE(0, std::memcmp(&s_Camera.mProjection, &scenery->GetTransform(2), sizeof(S_MATRIX44)))
        << "the far pass's own far plane";
    CParamBlock* block = scenery->GetAccessoryBlock();
    ASSERT_NE(nullptr, block);
    const uint64_t rows = uint64_t(7) << 5;
    block->ClearDirty(rows);
    const S_MATRIX44 same = scenery->GetTransform(1);
    EXPECT_FALSE(scenery->SetTransform(1, same));
    EXPECT_EQ(0u, block->GetDirtyMask() & rows);
    S_MATRIX44 moved = same;
    moved.m[3][1] += 1.0f;
    EXPECT_TRUE(scenery->SetTransform(1, moved));
    EXPECT_EQ(uint64_t(1) << 6, block->GetDirtyMask() & rows);
    EXPECT_EQ(moved.m[3][1], scenery->GetTransform(1).m[3][1]);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
