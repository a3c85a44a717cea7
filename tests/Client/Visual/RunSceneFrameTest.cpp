// Each of the four runs' scenes drawn as the program draws it: the sample Data folder's run zone
// (the valley with its village, woods, lake and hills), culled by the field task and drawn by
// the scene render task in the shading of the run's time of day and weather, from the eye and
// point of the first camera key of the run's scene script. The frame is compared with a picture
// kept beside this file (Pictures/RunScene<n>.bmp); then other frames, the 2D batch, states set
// in Direct3D values, a state block and a device reset change what the device holds, and the
// same frame drawn again must still match the picture, and the first frame pixel for pixel. CALYXO_STORE_PICTURES=1 writes the
// pictures afresh instead (docs/wine.md).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Base/GameClock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Formats/ZoneTable.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Environment/EnvironmentServices.h"
#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/Field/FieldRenderState.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Render/Resources/ModelResource.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/Field/FieldTask.h"
#include "Client/Visual/Field/MapObjects.h"
#include "Support/FieldDrawSupport.h"
#include "Support/SampleDataFolder.h"
#include "Support/StoredPicture.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"
#include "tools/DataWriters/Models/BmpWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

using testing_support::DataCommand;

constexpr int kWidth = 256, kHeight = 192;
constexpr int32_t kSlot = 0;
// A pixel counts as different when a colour channel is more than this far from the picture's,
// and at most this many of the frame's 49,152 pixels may: Wine's software rasteriser draws the
// same frame the same way on one machine, but another build of it may round an edge differently.
constexpr int kChannelTolerance = 8;
constexpr size_t kMostDifferingPixels = kWidth * kHeight / 200;

class CSceneCamera : public CGameCamera {
public:
    void Rotate(float, float) override {}
    void Zoom(float, int32_t, int32_t) override {}
    int32_t SetTarget(int32_t, int32_t) override { return 0; }
};

CSceneCamera s_Camera;
std::vector<uint8_t> s_ZoneTable;

bool MapEntry(uint16_t key, S_ZONE_RECORD& entry)
{
    return FindZoneRecord(s_ZoneTable.data(), static_cast<uint32_t>(s_ZoneTable.size()), key, entry);
}

// The eye and the point looked at of the first camera key (SET) of a run's scene script.
struct S_POSE {
    S_VECTOR4 eye;
    S_VECTOR4 target;
};

bool FirstCameraKey(int run, S_POSE& pose)
{
    const std::string script = tools::SampleReplayScript(run);
    size_t at = script.find(",SET,");
    if (at == std::string::npos)
        return false;
    at += 5;
    float v[6];
    for (float& f : v) {
        const size_t end = script.find(',', at);
        if (end == std::string::npos)
            return false;
        f = std::strtof(script.substr(at, end - at).c_str(), nullptr);
        at = end + 1;
    }
    pose.eye = S_VECTOR4{v[0], v[1], v[2], 1.0f};
    pose.target = S_VECTOR4{v[3], v[4], v[5], 1.0f};
    return true;
}

void LookFrom(const S_POSE& pose)
{
    s_Camera.Setup(pose.eye, pose.target, S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 35.0f * 0.017453292f, 50.0f,
                   40000.0f, static_cast<float>(kWidth) / kHeight, 1.0f);
    s_Camera.UpdateMatrices(true, true);
    s_Camera.UpdateFrustum(1);
}

const char* const kRunNames[4] = {"village square", "forest path", "lakeside", "market"};

class RunSceneFrameTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        // One sample Data folder for the four runs: it takes a while to write.
        CFileDataManager files;
        std::string error;
        s_bDataWritten = testing_support::WriteSampleDataFolder(L"calyxo_runscene_", s_Root, files, error);
        if (!s_bDataWritten)
            s_Error = error;
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        std::filesystem::remove_all(s_Root, ec);
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_bDataWritten) << s_Error;
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        ASSERT_TRUE(m_Files.OpenIndexTables(s_Root.wstring()));
        ReadZoneTable();
        ASSERT_FALSE(s_ZoneTable.empty());
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.models.SetBuilder(BuildModelResource);
        m_Factories.RegisterAll(g_ResourceManager);
        SetBlobCacheFiles(&m_Files);
        SetPlacedObjectBuilder(&g_MapObjects);
        g_GraphicsTask.SetResourceManager(&g_ResourceManager);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, kWidth, kHeight, 1}));
        m_SavedShading = g_GraphicsTask.GetShading();
        g_FieldRenderState = S_FIELD_RENDER_STATE();

        ASSERT_TRUE(FirstCameraKey(GetParam(), m_Pose));
        LookFrom(m_Pose);
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == kSlot ? &s_Camera : nullptr; });
        g_FieldTask.SetCameraLookup([](int32_t slot) -> CGameCamera* { return slot == kSlot ? &s_Camera : nullptr; });
        g_FieldTask.SetMapEntryLookup(MapEntry);
        testing_support::OpenFieldTask(kSlot, static_cast<int32_t>(tools::kSampleRunZone));
        m_pPrevious = SetFieldScene(&g_FieldTask);
        m_Task.SetCameraLookup([](int slot) -> qel2::CCamera* { return slot == kSlot ? &s_Camera : nullptr; });
        m_Task.SetCameraSlot(kSlot);
        m_Task.OnCommand(DataCommand(0));
        UseShadingOfRun(GetParam());
    }
    void TearDown() override
    {
        if (m_pTexture)
            m_pTexture->Release();
        m_Task.OnCommand(DataCommand(10)); // the field module goes before the device
        SetFieldScene(m_pPrevious);
        testing_support::CloseFieldTask();
        SetPlacedObjectBuilder(nullptr);
        g_CurrentMapNumbers = {};
        SetFieldCameraLookup(nullptr);
        ClearBlobCaches();
        SetBlobCacheFiles(nullptr);
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_GraphicsTask.GetShading() = m_SavedShading;
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
        PostedQueueClear();
        g_UserOptions = m_Saved;
        s_ZoneTable.clear();
    }

    void ReadZoneTable()
    {
        s_ZoneTable.clear();
        CSizedInputStream* stream = m_Files.Open(kZoneTableFileId);
        ASSERT_NE(nullptr, stream);
        s_ZoneTable.resize(stream->GetSize());
        const auto size = static_cast<uint32_t>(s_ZoneTable.size());
        const bool read = size == 0 || stream->Read(s_ZoneTable.data(), 0, size) == size;
        m_Files.Close(stream);
        if (!read)
            s_ZoneTable.clear();
    }

    // The shading record the environment task writes for the runs' environment table (area 1)
    // at the run's clock time and weather, as its scene script sets them.
    void UseShadingOfRun(int run)
    {
        const tools::SampleRunSky sky = tools::SampleRunSkyOf(run);
        testing_support::UseEnvironmentShading(m_Files, s_Camera, sky.hour, sky.minute, sky.weather);
    }

    // One program frame: the field task culls in the draw walk, the scene render task draws.
    void DrawFrame()
    {
        g_FieldTask.Draw();
        testing_support::DrawSceneFrame(m_Task);
    }
    std::vector<uint32_t> Frame()
    {
        return testing_support::ReadBackBufferPixels(g_GraphicsTask.GetDevice()->GetD3DDevice()).pixels;
    }
    std::wstring PicturePath() const
    {
        return (std::filesystem::path(CALYXO_TEST_PICTURES) / ("RunScene" + std::to_string(GetParam() + 1) + ".bmp"))
            .wstring();
    }
    // Keeps a frame under artefacts/ for a person to look at.
    void SaveArtefact(const std::vector<uint32_t>& pixels, const char* when)
    {
        std::error_code ec;
        std::filesystem::create_directories("artefacts", ec);
        const std::string name = "artefacts/RunScene" + std::to_string(GetParam() + 1) + when + ".bmp";
        bmp::SaveBmp24(std::filesystem::absolute(name).wstring(), kWidth, kHeight, pixels);
    }
    void ExpectLikePicture(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& picture, const char* when)
    {
        const testing_support::S_PICTURE_DIFFERENCE d =
            testing_support::ComparePictures(frame, picture, kChannelTolerance);
        EXPECT_LE(d.nDiffering, kMostDifferingPixels)
            << kRunNames[GetParam()] << ", " << when << ": " << d.nDiffering
            << " pixels differ from the stored picture, by up to " << d.nLargest;
        if (d.nDiffering > kMostDifferingPixels)
            SaveArtefact(frame, when);
    }

    // Frames and state changes that leave other values on the device: the view from another
    // run's first key, the 2D batch with a pixel function of its own, states and constant
    // registers set in Direct3D values, and a state block of Direct3D's defaults applied behind
    // the caches (after which the device sends its states again, as every such path must).
    void OtherStates(IDirect3DStateBlock9* defaults)
    {
        qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
        S_POSE other;
        ASSERT_TRUE(FirstCameraKey((GetParam() + 2) % 4, other));
        LookFrom(other);
        DrawFrame();
        if (!m_pTexture) {
            m_pTexture = device->CreateTexture(4, 4, 1, qel2::FORMAT_A8R8G8B8, 0);
            ASSERT_NE(nullptr, m_pTexture);
        }
        ASSERT_TRUE(device->BeginScene(qel2::kClearColor, 0xFF000000u, 1.0f, 0));
        ASSERT_TRUE(device->Begin2D());
        device->SetPixelFunction(1, nullptr);
        device->SetTexContext(0, &m_pTexture->GetEntry());
        device->DrawRect2D({0.0f, 0.0f, 64.0f, 48.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, 0xFF00FF00u, 0.5f);
        device->End2D();
        qel2::CDX9SentStates& sent = device->GetSentStates();
        sent.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
        sent.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
        sent.SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678u);
        sent.SetRenderState(D3DRS_FOGENABLE, TRUE);
        sent.SetRenderState(D3DRS_FOGCOLOR, 0xFFFF00FFu);
        const float junk[4] = {7.0f, -7.0f, 0.5f, 3.0f};
        const int ints[4] = {3, 0, 1, 0};
        const BOOL bools[4] = {TRUE, TRUE, FALSE, TRUE};
        IDirect3DDevice9* helper = device->GetStateDevice();
        for (UINT r = 0; r < 32; ++r) {
            helper->SetVertexShaderConstantF(r, junk, 1);
            helper->SetPixelShaderConstantF(r, junk, 1);
        }
        helper->SetVertexShaderConstantI(0, ints, 1);
        helper->SetPixelShaderConstantI(0, ints, 1);
        helper->SetVertexShaderConstantB(0, bools, 4);
        helper->SetPixelShaderConstantB(0, bools, 4);
        device->EndScene();
        ASSERT_EQ(D3D_OK, defaults->Apply());
        device->ApplyAllStates();
        LookFrom(m_Pose);
    }

    testing_support::TestWindow m_Window{kWidth, kHeight, L"Calyxo run scene frame test"};
    S_USER_OPTIONS m_Saved;
    S_ENVIRONMENT_SHADING m_SavedShading = {};
    CFileDataManager m_Files;
    S_RESOURCE_FACTORIES m_Factories;
    IFieldScene* m_pPrevious = nullptr;
    CSceneRenderTask m_Task;
    S_POSE m_Pose = {};
    qel2::CDX9Texture* m_pTexture = nullptr;

    static std::filesystem::path s_Root;
    static bool s_bDataWritten;
    static std::string s_Error;
};

std::filesystem::path RunSceneFrameTest::s_Root;
bool RunSceneFrameTest::s_bDataWritten = false;
std::string RunSceneFrameTest::s_Error;

TEST_P(RunSceneFrameTest, TheRunsFrameMatchesItsPictureBeforeAndAfterMixedStateChangesAndADeviceReset)
{
    const int run = GetParam();
    SCOPED_TRACE(kRunNames[run]);
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    // Direct3D's defaults as a state block, taken before anything was drawn.
    IDirect3DStateBlock9* defaults = nullptr;
    ASSERT_EQ(D3D_OK, device->GetD3DDevice()->CreateStateBlock(D3DSBT_ALL, &defaults));

    // The first frame after start-up sets up what later frames keep; the second is the picture.
    DrawFrame();
    DrawFrame();
    const std::vector<uint32_t> first = Frame();
    ASSERT_EQ(static_cast<size_t>(kWidth * kHeight), first.size());
    SaveArtefact(first, "First");
    int lit = 0;
    for (uint32_t c : first)
        lit += c != 0;
    EXPECT_GT(lit, kWidth * kHeight * 3 / 4) << "the valley fills the frame";

    std::vector<uint32_t> picture;
    if (testing_support::StoringPictures()) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(PicturePath()).parent_path(), ec);
        ASSERT_TRUE(bmp::SaveBmp24(PicturePath(), kWidth, kHeight, first)) << std::filesystem::path(PicturePath());
        picture = first;
    } else {
        ASSERT_TRUE(testing_support::ReadBmp24(PicturePath(), kWidth, kHeight, picture))
            << "no stored picture; CALYXO_STORE_PICTURES=1 writes it";
        ExpectLikePicture(first, picture, "First");
    }

    OtherStates(defaults);
    ASSERT_TRUE(device->Reset(device->GetPresentDesc(), false));
    OtherStates(defaults);
    defaults->Release();
    DrawFrame();
    const std::vector<uint32_t> again = Frame();
    SaveArtefact(again, "Again");
    ExpectLikePicture(again, picture, "Again");
    // In one process the rasteriser draws the same frame the same way: no pixel may differ.
    const testing_support::S_PICTURE_DIFFERENCE same = testing_support::ComparePictures(again, first, 0);
    EXPECT_EQ(0u, same.nDiffering) << "pixels that differ from the first frame, by up to " << same.nLargest;
}

INSTANTIATE_TEST_SUITE_P(FourRuns, RunSceneFrameTest, ::testing::Values(0, 1, 2, 3));

} // namespace

}  // namespace CALYXO_TEST_FILE
