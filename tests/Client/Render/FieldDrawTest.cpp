// The field drawn by the scene render task on a real device with the sample shaders: a fixture
// field's terrain lands where the camera puts it and nothing else of the picture changes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Client/3D_Engine/Camera.h"
#include "Client/3D_Engine/DX9Buffers.h"
#include "Client/3D_Engine/DX9Texture.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceFactories.h"
#include "Client/Data/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/SceneRenderTask.h"
#include "Client/TaskMessage.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

namespace {

qel2::CCamera s_Camera;

// One terrain piece: a quad on the ground ahead of the camera, one red layer.
class GroundField : public IFieldScene {
public:
    bool IsVisible() const override { return true; }
    int32_t GetCameraSlot() const override { return 0; }
    uint32_t GetVisibleBlockCount() const override { return m_bPiece ? 1 : 0; }
    const S_FIELD_BLOCK_ENTRY* GetVisibleBlockPieces(uint32_t, uint32_t& count) const override
    {
        count = 1;
        return &m_Entry;
    }
    const S_TERRAIN_PIECE* ResolveTerrainPiece(const S_FIELD_BLOCK_ENTRY&) const override { return &m_Piece; }

    bool m_bPiece = true;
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
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_Root = std::filesystem::path(temp) / (L"calyxo_fielddraw_" + std::to_wstring(GetCurrentProcessId()));
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleShaders(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        ASSERT_TRUE(m_Resources.Init(&m_Files, kResourceTypeCount));
        g_GraphicsTask.SetResourceManager(&m_Resources);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 64, 48, 1}));

        s_Camera.Setup(S_VECTOR4{0.0f, 100.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 0.0f, -400.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f, 64.0f / 48.0f, 1.0f);
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        m_pPrevious = SetFieldScene(&m_Field);
        MakeGround();
        m_Task.SetCameraQuery([](int slot) { return slot == 0; });
        m_Task.SetCameraSlot(0);
    }
    void TearDown() override
    {
        m_Task.OnCommand(Command(10)); // the field module goes before the device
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
        g_UserOptions = m_Saved;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    static S_TASK_MESSAGE Command(int32_t subId)
    {
        S_TASK_MESSAGE msg = {};
        msg.nKind = TASK_KIND_DATA;
        msg.nSubId = subId;
        return msg;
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

    void DrawFrame()
    {
        ASSERT_TRUE(g_GraphicsTask.BeginScene());
        m_Task.Draw();
        g_GraphicsTask.EndScene();
    }

    // The back buffer's pixel (x, y) as 0xRRGGBB.
    uint32_t ReadBackBufferPixel(int x, int y)
    {
        IDirect3DDevice9* d = g_GraphicsTask.GetDevice()->GetD3DDevice();
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        uint32_t pixel = 0xDEADBEEF;
        D3DSURFACE_DESC desc = {};
        if (SUCCEEDED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && SUCCEEDED(back->GetDesc(&desc)) &&
            SUCCEEDED(d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                     nullptr)) &&
            SUCCEEDED(d->GetRenderTargetData(back, copy))) {
            D3DLOCKED_RECT lr;
            if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
                pixel = static_cast<const uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] & 0xFFFFFF;
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        if (back)
            back->Release();
        return pixel;
    }

    testing_support::TestWindow m_Window{64, 48, L"Calyxo field draw test"};
    S_USER_OPTIONS m_Saved;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    CResourceManager m_Resources;
    GroundField m_Field;
    IFieldScene* m_pPrevious = nullptr;
    CSceneRenderTask m_Task;
    qel2::CDX9VertexStream* m_pVertices = nullptr;
    qel2::CDX9IndexStream* m_pIndices = nullptr;
    qel2::CDX9Texture* m_pTexture = nullptr;
};

TEST_F(FieldDrawTest, TheTerrainLiesBelowTheHorizonWhereTheCameraPutsIt)
{
    m_Task.OnCommand(Command(0));
    DrawFrame();
    // The camera looks 14 degrees down with half a field of view of about 26 degrees: the
    // horizon crosses row 11 or 12 of 48.
    auto redRows = [this](int from, int to) {
        int rows = 0;
        for (int y = from; y < to; ++y) {
            const uint32_t p = ReadBackBufferPixel(32, y);
            rows += ((p >> 16) & 0xFF) > 0x80 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
        }
        return rows;
    };
    EXPECT_EQ(0, redRows(0, 11));
    EXPECT_GT(redRows(12, 48), 0);
    // The left and right edges see the ground as well (the quad is 6000 units wide).
    EXPECT_EQ(ReadBackBufferPixel(32, 20), ReadBackBufferPixel(1, 20));
    EXPECT_EQ(ReadBackBufferPixel(32, 20), ReadBackBufferPixel(62, 20));

    // Without the field's piece the same frame has no ground.
    m_Field.m_bPiece = false;
    DrawFrame();
    EXPECT_EQ(0, redRows(0, 48));
}

} // namespace
