// The marker module on a real device with the sample data's marker models and motions: the
// target marker stands over the target's marker point in its own colour (with the shader-model-2
// and the fixed-function shader alike), the selection marker
// replaces it when the target is also selected, a head marker is drawn for one frame, and without
// the marker motions the module does not start; the ground-point marker bobs over the target
// selector's pending ground point. The game's host draws; only the target lookups are scripted.
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Actor/Actor.h"
#include "Client/Actor/Drawing/GameMarkerDrawHost.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Actor/PlayerController/TargetSelector.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/GameClock.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Render/Resources/ModelResource.h"
#include "Support/SampleDataFolder.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleData.h"

#include <filesystem>
#include <memory>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int32_t kTargetId = 4321;

qel2::CCamera s_Camera;

// The game's host with the target records, the actor and its marker point scripted.
class CScriptedTargetsHost : public CGameMarkerDrawHost {
public:
    explicit CScriptedTargetsHost(bool fixedFunction) : CGameMarkerDrawHost(fixedFunction), m_Actor(2, kTargetId)
    {
        m_Actor.m_nRelation = 2;
    }
    const S_TARGET* GetTarget(int which) override { return which == 0 ? &target : &selection; }
    CActor* FindActor(int32_t id) override { return id == kTargetId ? &m_Actor : nullptr; }
    bool GetCharacterMarkerPoint(int32_t id, S_VECTOR4& out) override
    {
        out = point;
        return id == kTargetId;
    }

    S_TARGET target;
    S_TARGET selection;
    S_VECTOR4 point = {0.0f, 80.0f, -300.0f, 1.0f};

private:
    CActor m_Actor;
};

// The colour sums of the lit pixels of a picture and where they lie.
struct S_LIT {
    int count = 0;
    long red = 0, green = 0, blue = 0;
    int top = kHeight, bottom = -1, left = kWidth, right = -1;
};

S_LIT Lit(const testing_support::S_TARGET_PIXELS& picture)
{
    S_LIT lit;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = picture.At(x, y);
            if (p == 0)
                continue;
            ++lit.count;
            lit.red += (p >> 16) & 0xFF;
            lit.green += (p >> 8) & 0xFF;
            lit.blue += p & 0xFF;
            lit.top = y < lit.top ? y : lit.top;
            lit.bottom = y > lit.bottom ? y : lit.bottom;
            lit.left = x < lit.left ? x : lit.left;
            lit.right = x > lit.right ? x : lit.right;
        }
    return lit;
}

// The picture column and row a world point lands on through the slot camera.
void ScreenPoint(const S_VECTOR4& p, float& column, float& row)
{
    const S_MATRIX44& m = s_Camera.mViewProjection;
    float clip[4];
    for (int c = 0; c < 4; ++c)
        clip[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + p.w * m.m[3][c];
    column = (1.0f + clip[0] / clip[3]) * 0.5f * kWidth;
    row = (1.0f - clip[1] / clip[3]) * 0.5f * kHeight;
}

class MarkerRenderDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        m_fSavedDelta = g_afFrameDelta[0];
        g_afFrameDelta[0] = 1.0f / 60.0f;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        std::string error;
        ASSERT_TRUE(testing_support::WriteSampleDataFolder(L"calyxo_markerdraw_", m_Root, m_Files, error)) << error;
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.models.SetBuilder(BuildModelResource);
        m_Factories.motions.SetBuilder(BuildMotionResource);
        m_Factories.RegisterAll(g_ResourceManager);
        g_GraphicsTask.SetResourceManager(&g_ResourceManager);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, kWidth, kHeight, 1}));
        s_Camera.Setup(S_VECTOR4{0.0f, 100.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 90.0f, -400.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f,
                       static_cast<float>(kWidth) / kHeight, 1.0f);
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
    }
    void TearDown() override
    {
        m_pModule.reset();
        m_pHost.reset();
        SetFieldCameraLookup(nullptr);
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
        g_UserOptions = m_Saved;
        g_afFrameDelta[0] = m_fSavedDelta;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    bool MakeModule(bool fixedFunction = false)
    {
        m_pModule.reset();
        m_pHost = std::make_unique<CScriptedTargetsHost>(fixedFunction);
        m_pModule = std::make_unique<CGameMarkerRenderModule>(*m_pHost);
        return m_pModule->Init();
    }

    S_LIT DrawFrame()
    {
        IDirect3DDevice9* d3d = g_GraphicsTask.GetDevice()->GetD3DDevice();
        EXPECT_TRUE(g_GraphicsTask.BeginScene());
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        m_pModule->DrawMarkers(0);
        g_GraphicsTask.EndScene();
        return Lit(testing_support::ReadBackBufferPixels(d3d));
    }

    testing_support::TestWindow m_Window{kWidth, kHeight, L"Calyxo marker draw test"};
    S_USER_OPTIONS m_Saved;
    float m_fSavedDelta = 0.0f;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    S_RESOURCE_FACTORIES m_Factories;
    std::unique_ptr<CScriptedTargetsHost> m_pHost;
    std::unique_ptr<CGameMarkerRenderModule> m_pModule;
};

TEST_F(MarkerRenderDrawTest, TargetMarkerStandsOverTheMarkerPointAndTheSelectionMarkerReplacesIt)
{
    for (bool fixedFunction : {false, true}) {
        SCOPED_TRACE(fixedFunction ? "fixed function" : "shader model 2");
        ASSERT_TRUE(MakeModule(fixedFunction));
        for (int i = 0; i < MARKER_INSTANCE_COUNT; ++i)
            EXPECT_TRUE(m_pHost->IsMarkerLoaded(i)) << i;
        EXPECT_EQ(0, DrawFrame().count) << "no target, no marker";

        m_pHost->target.Set(kTargetId);
        const S_LIT target = DrawFrame();
        EXPECT_EQ(1, m_pHost->GetDrawnCount());
        ASSERT_GT(target.count, 4);
        // The arrow's tip is at the marker point and the arrow rises above it.
        float column = 0.0f, row = 0.0f;
        ScreenPoint(m_pHost->point, column, row);
        EXPECT_NEAR(row, static_cast<float>(target.bottom), 1.5f);
        EXPECT_LE(target.left, column);
        EXPECT_GE(target.right + 1, column);
        // The hostile target's marker is red.
        EXPECT_GT(target.red, target.blue);

        m_pHost->selection.Set(kTargetId);
        const S_LIT selection = DrawFrame();
        EXPECT_EQ(2, m_pHost->GetDrawnCount()) << "one marker only";
        ASSERT_GT(selection.count, 4);
        EXPECT_GT(selection.blue, selection.red) << "the selection marker is blue";
    }
}

TEST_F(MarkerRenderDrawTest, HeadMarkerIsDrawnForOneFrame)
{
    ASSERT_TRUE(MakeModule());
    ASSERT_TRUE(m_pModule->AddHeadMarker(1, {0.0f, 90.0f, -200.0f, 1.0f}));
    const S_LIT first = DrawFrame();
    EXPECT_GT(first.count, 0);
    EXPECT_EQ(1, m_pHost->GetDrawnCount());
    EXPECT_EQ(0, DrawFrame().count);
    EXPECT_EQ(1, m_pHost->GetDrawnCount());
}

TEST_F(MarkerRenderDrawTest, WithoutTheMarkerMotionsTheModuleDoesNotStart)
{
    m_Factories.motions.SetBuilder(nullptr);
    EXPECT_FALSE(MakeModule());
    EXPECT_FALSE(m_pHost->IsMarkerLoaded(0));
    m_pHost->target.Set(kTargetId);
    EXPECT_EQ(0, DrawFrame().count);
}

TEST_F(MarkerRenderDrawTest, TheSceneRenderTaskKeepsTheGameMarkerModuleThatCouldNotStart)
{
    // The game's maker through the render-module table, as the game set-up installs it.
    m_Factories.motions.SetBuilder(nullptr);
    SetMarkerModuleCreator(CreateGameMarkerModule);
    CSceneRenderTask task;
    task.SetCameraLookup([](int) -> qel2::CCamera* { return &s_Camera; });
    constexpr int32_t kCreateMarkers = 5, kDestroyMarkers = 15; // the scene render task's commands
    task.OnCommand(S_TASK_MESSAGE(kTaskSceneRender, TASK_KIND_DATA, kCreateMarkers));
    CMarkerRenderModule* markers = task.GetMarkers();
    EXPECT_NE(nullptr, markers) << "the module went with its failed Init";
    // A frame draws it: without its models it draws nothing.
    if (markers != nullptr) {
        EXPECT_TRUE(g_GraphicsTask.BeginScene());
        markers->DrawMarkers(0);
        g_GraphicsTask.EndScene();
    }
    task.OnCommand(S_TASK_MESSAGE(kTaskSceneRender, TASK_KIND_DATA, kDestroyMarkers));
    EXPECT_EQ(nullptr, task.GetMarkers());
    SetMarkerModuleCreator(nullptr);
}

// The actor world of a game state: only the target selector's pending ground action is asked.
class CSelectorWorld : public IActorWorld {
public:
    CSelectorWorld() { m_pPrevious = SetActorWorld(this); }
    ~CSelectorWorld() override { SetActorWorld(m_pPrevious); }
    bool GetPendingGroundPoint(S_VECTOR4& point) const override { return selector.GetPendingGroundPoint(point); }

    S_TARGET current;
    S_TARGET second;
    CTargetSelector selector{current, second};

private:
    IActorWorld* m_pPrevious = nullptr;
};

TEST_F(MarkerRenderDrawTest, GroundPointMarkerBobsOverThePendingGroundPointUntilTheActionEnds)
{
    CSelectorWorld world;
    ASSERT_TRUE(MakeModule());
    EXPECT_EQ(0, DrawFrame().count) << "no pending ground action, no marker";

    const S_VECTOR4 point = {40.0f, 0.0f, -300.0f, 1.0f};
    world.selector.SetPendingGroundPoint(point);
    const S_LIT marked = DrawFrame();
    ASSERT_GT(marked.count, 4);
    // The marker stands 20 units and the bob above the point, so the picture of the point itself
    // is below the marker's lowest pixel, and the marker lies right of the middle like the point.
    float column = 0.0f, row = 0.0f;
    ScreenPoint(point, column, row);
    EXPECT_GT(row, static_cast<float>(marked.bottom));
    EXPECT_LE(marked.left, column + 2.0f);
    EXPECT_GE(marked.right + 3.0f, column);
    EXPECT_GT(static_cast<float>(marked.left), kWidth * 0.5f - 2.0f);

    // Cancelling the pending action (mode 0) ends the ground action too.
    world.selector.SetPendingAction(0, 0.0f);
    EXPECT_EQ(0, DrawFrame().count);
    world.selector.SetPendingGroundPoint(point);
    world.selector.Clear();
    EXPECT_EQ(0, DrawFrame().count);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
