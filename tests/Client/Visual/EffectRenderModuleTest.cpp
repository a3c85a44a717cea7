// The effect render module in the program's loop: the sample Data folder on a real device through
// the graphics task, an effect-command task that loads the sample effect tables, and the module
// that the scene render task would make, drawing into a cleared frame that is read back. Effects
// the task starts (the spark burst and the looping aura) and effect-list records show in the
// picture; the optional effects option decides only for the pooled ones. An effect that follows a
// model that is gone or still loading is not drawn. Heavy rain lights the frame until it is
// switched off and has faded out.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/ModelAttachment.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/GameClock.h"
#include "Client/Render/Resources/EffectDataResource.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "Client/Visual/Effects/EffectRenderModule.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "EffectTaskSupport.h"
#include "Support/SampleDataFolder.h"
#include "Support/DevicePixels.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/Effects/SampleEffectTables.h"
#include "tools/DataBuilder/Effects/SampleEffects.h"
#include "tools/DataBuilder/Effects/SamplePrimitiveTextures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int kWidth = 64, kHeight = 64;
constexpr float kPi = 3.14159265f;
constexpr uint32_t kSparks = tools::kSampleEffectDefinitionFirst;    // file 1, draw list 0
constexpr uint32_t kAura = tools::kSampleEffectDefinitionFirst + 3;  // file 4, draw list 3
// The view's lengths: the camera and the sprites stand as far off as the sample effects are large.
constexpr float kViewScale = tools::kSampleEffectScale;

// The model of one actor that effects follow: it stands where an effect's own matrix puts the
// effect; tests take it away or mark it as loading between frames.
class CFollowedModel : public IEffectAttachments, public qel2::IModelAttachment {
public:
    bool FindActorModel(int32_t actorId, S_EFFECT_ATTACH_TARGET& out) override
    {
        if (!bPresent)
            return false;
        out.pSource = this;
        out.nBoneCount = 1;
        out.nActorId = actorId;
        out.bReady = bReady;
        return true;
    }
    bool FindEffectModel(int32_t, S_EFFECT_ATTACH_TARGET&) override { return false; }
    S_MATRIX44* GetNodeMatrix(int32_t, S_MATRIX44* out) override
    {
        MakeScaleMatrix(*out, 1.0f, 1.0f, 1.0f);
        return out;
    }
    S_MATRIX44* GetNodeInverseMatrix(int32_t node, S_MATRIX44* out) override { return GetNodeMatrix(node, out); }
    S_MATRIX44* TransformByNode(int32_t, S_MATRIX44* out, const S_MATRIX44& local) override
    {
        *out = local;
        return out;
    }
    S_MATRIX44* GetNodeRestMatrix(int32_t node, S_MATRIX44* out) override { return GetNodeMatrix(node, out); }
    const S_MATRIX44* FindNodeMatrix(int32_t) override { return nullptr; }

    bool bPresent = true;
    bool bReady = true;
};

class EffectRenderModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        g_UserOptions.OptionBytes[kEffectsOptionByte] = 1;
        std::string error;
        ASSERT_TRUE(testing_support::WriteSampleDataFolder(L"calyxo_effectmodule_", m_Root, m_Files, error)) << error;
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.effects.SetBuilder(BuildEffectDataResource);
        m_Factories.RegisterAll(g_ResourceManager);
        g_GraphicsTask.SetResourceManager(&g_ResourceManager);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, kWidth, kHeight, 1}));
        ASSERT_NE(nullptr, g_GraphicsTask.GetEffectSystem());

        m_Cameras.SetFileDataManager(&m_Files);
        static_cast<CTaskNode&>(m_Cameras).HandleMessage(S_TASK_MESSAGE(kTaskCamera, TASK_KIND_NONE, 0));
        CGameCamera* camera = m_Cameras.GetCamera(0);
        ASSERT_NE(nullptr, camera);
        // The sample effects are world-sized: the camera stands off by their scale.
        const float k = kViewScale;
        camera->Setup({0, 1.0f * k, 7.0f * k, 1}, {0, 0.5f * k, 0, 1}, {0, 1, 0, 0}, 0.0f, kPi / 4, 1.0f, 1024.0f * k,
                      1.0f, 1.0f);
        camera->Update(true, true);

        m_pTask = std::make_unique<CEffectCommandTask>();
        m_pTask->SetFileDataManager(&m_Files);
        m_pTask->SetSounds(&m_Sounds);
        m_pTask->SetFamilies(&m_Families);
        m_pTask->SetCameraTask(&m_Cameras);
        m_pTask->SetCameraSlot(0);
        ASSERT_EQ(1, m_pTask->Reset());
        PostedQueueClear();

        m_pModule = std::make_unique<CGameEffectRenderModule>(true);
        m_pModule->SetTask(m_pTask.get());
        m_pModule->SetCameraTask(&m_Cameras);
        ASSERT_TRUE(m_pModule->Init());
        ASSERT_TRUE(m_pTask->GetEffectList().AreEffectShadersAvailable());
    }

    void TearDown() override
    {
        if (m_pModule)
            m_pModule->Release();
        m_pModule.reset();
        if (m_pTask)
            m_pTask->OnDestroy();
        m_pTask.reset();
        m_Cameras.OnDestroy();
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
        PostedQueueClear();
        g_UserOptions = m_Saved;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    // The module's draw of the effects as they stand into a frame cleared to black, read back.
    testing_support::S_TARGET_PIXELS DrawnFrame()
    {
        qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
        EXPECT_TRUE(device->BeginScene(8 | 16, 0xFF000000u, 1.0f, 0));
        device->SetDefaultRenderStates();
        m_bLastDraw = m_pModule->DrawEffects(0);
        device->EndScene();
        return testing_support::ReadBackBufferPixels(device->GetD3DDevice());
    }

    // The task's update and the module's draw; returns the lit pixels of the frame.
    int Frame(float dt = 1.0f / 30.0f)
    {
        g_afFrameDelta[0] = dt;
        g_afFrameDelta[1] = dt * 60.0f;
        m_pTask->UpdateState();
        return DrawnFrame().LitInRows(0, kHeight);
    }

    // The module's draw without an update: the sum of every channel of the frame.
    uint64_t DrawnBrightness()
    {
        uint64_t sum = 0;
        for (uint32_t p : DrawnFrame().pixels)
            sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
        return sum;
    }

    // The most pixels lit over a number of frames.
    int MostLit(int frames)
    {
        int most = 0;
        for (int i = 0; i < frames; ++i)
            most = std::max(most, Frame());
        return most;
    }

    static void PlaceAtOrigin(CEffectInstance* instance)
    {
        S_MATRIX44 m = {};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
        instance->SetWorldMatrix(m);
    }

    testing_support::TestWindow m_Window{kWidth, kHeight, L"effect module"};
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    S_RESOURCE_FACTORIES m_Factories;
    CCameraTask m_Cameras;
    effect_test::CFakeSounds m_Sounds;
    effect_test::CNoFamilies m_Families;
    std::unique_ptr<CEffectCommandTask> m_pTask;
    std::unique_ptr<CGameEffectRenderModule> m_pModule;
    S_USER_OPTIONS m_Saved;
    bool m_bLastDraw = false;
};

TEST_F(EffectRenderModuleTest, TheSampleEffectsStartedByTheTaskDrawInTheWorld)
{
    ASSERT_EQ(0, Frame()) << "nothing is drawn before an effect starts";
    EXPECT_TRUE(m_bLastDraw);
    for (uint32_t definition : {kSparks, kAura}) {
        CEffectInstance* instance = m_pTask->CreateEffectById(definition);
        ASSERT_NE(nullptr, instance) << definition;
        PlaceAtOrigin(instance);
        EXPECT_GT(MostLit(20), 5) << "effect definition " << definition;
        m_pTask->DestroyUnpooledEffect(instance);
        // Let the last particles of the gone effect leave the frame.
        Frame();
    }
}

TEST_F(EffectRenderModuleTest, WithOptionalEffectsOffOnlyTheUnpooledEffectsAreDrawn)
{
    const uint32_t handle = m_pTask->CreateEffect(kAura, 1);
    ASSERT_NE(0u, handle);
    PlaceAtOrigin(m_pTask->FindEffect(handle));
    EXPECT_GT(MostLit(10), 5) << "the pooled aura with the optional effects on";
    g_UserOptions.OptionBytes[kEffectsOptionByte] = 0;
    EXPECT_EQ(0, Frame()) << "the pooled aura with the optional effects off";
    CEffectInstance* unpooled = m_pTask->CreateEffectById(kAura);
    ASSERT_NE(nullptr, unpooled);
    PlaceAtOrigin(unpooled);
    EXPECT_GT(MostLit(10), 5) << "the unpooled aura with the optional effects off";
}

TEST_F(EffectRenderModuleTest, AnEffectListRecordIsDrawnAfterTheEngineEffects)
{
    auto* record = static_cast<S_EFFECT_SPRITE*>(m_pTask->GetEffectList().GetEffectObj(5));
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(tools::kPrimitiveTextureGlow, record->nTexture);
    record->vPosition = {0.0f, 0.5f * kViewScale, 0.0f, 1.0f};
    record->vTexRect = {0.0f, 0.0f, 1.0f, 1.0f};
    record->afSize[0] = record->afSize[1] = 0.5f * kViewScale;
    EXPECT_GT(Frame(), 20);
    m_pTask->GetEffectList().ReleaseEffectObj(record, 5);
    EXPECT_EQ(0, Frame());
}

// A live, a fading and an unpooled aura that follow an actor's model: drawn while the model
// stands, not drawn in a frame in which it is missing or still loading (its particles would
// stand frozen), drawn again once it is back.
TEST_F(EffectRenderModuleTest, AnEffectWhoseFollowedModelIsMissingOrLoadingIsNotDrawn)
{
    constexpr int32_t kActor = 0x200;
    CFollowedModel model;
    m_pTask->SetAttachments(&model);
    enum { LIVE, FADING, UNPOOLED };
    const struct {
        const char* what;
        int kind;
        bool present; // present but still loading, or missing
    } cases[] = {
        {"live, model missing", LIVE, false},         {"live, model loading", LIVE, true},
        {"fading, model missing", FADING, false},     {"fading, model loading", FADING, true},
        {"unpooled, model missing", UNPOOLED, false}, {"unpooled, model loading", UNPOOLED, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model.bPresent = model.bReady = true;
        uint32_t handle = 0;
        CEffectInstance* instance = nullptr;
        if (c.kind == UNPOOLED) {
            instance = m_pTask->CreateEffectById(kAura);
        } else {
            handle = m_pTask->CreateEffect(kAura, 1);
            instance = m_pTask->FindEffect(handle);
        }
        ASSERT_NE(nullptr, instance);
        PlaceAtOrigin(instance);
        S_EFFECT_ATTACH_TARGET target;
        model.FindActorModel(kActor, target);
        instance->AttachToModel(target, 0);
        ASSERT_GT(MostLit(10), 5) << "drawn while its model stands";
        if (c.kind == FADING) {
            m_pTask->ReleaseEffect(handle);
            ASSERT_EQ(1u, m_pTask->GetFadingCount());
        }
        model.bPresent = c.present;
        model.bReady = false;
        EXPECT_EQ(0, Frame());
        model.bPresent = model.bReady = true;
        EXPECT_GT(Frame(), 0) << "drawn again once its model is back";

        if (c.kind == UNPOOLED)
            m_pTask->DestroyUnpooledEffect(instance);
        else if (c.kind == LIVE)
            m_pTask->DestroyEffect(handle);
        for (int i = 0; i < 4; ++i)
            Frame(1.0f);
        ASSERT_EQ(0u, m_pTask->GetFadingCount() + m_pTask->GetLiveCount() + m_pTask->GetUnpooledCount());
    }
    m_pTask->SetAttachments(nullptr);
}

TEST_F(EffectRenderModuleTest, HeavyRainLightsTheFrameAndNothingOnceOffAndFadedOut)
{
    ASSERT_EQ(0, Frame()) << "nothing is drawn before the rain starts";
    S_TASK_MESSAGE heavy(kTaskEffectCommands, TASK_KIND_DATA, 3);
    m_pTask->HandleMessage(heavy);
    // Past the five-second fade in.
    for (int i = 0; i < 6; ++i)
        Frame(1.0f);
    ASSERT_FLOAT_EQ(1.0f, m_pTask->GetField(0).GetIntensity());
    EXPECT_GT(MostLit(3), 20) << "heavy rain at full intensity";
    EXPECT_TRUE(m_bLastDraw);
    S_TASK_MESSAGE off(kTaskEffectCommands, TASK_KIND_DATA, 4);
    m_pTask->HandleMessage(off);
    EXPECT_GT(Frame(1.0f), 0) << "the rain fades out over five seconds";
    for (int i = 0; i < 5; ++i)
        Frame(1.0f);
    EXPECT_FALSE(m_pTask->IsFieldDrawn(0));
    EXPECT_EQ(0, Frame()) << "the rain is off and faded out";
}

TEST_F(EffectRenderModuleTest, ALitEffectIsDarkerAtNightThanAtNoon)
{
    // The aura's quads are lit by their corners: by the lights of the effects' scene context,
    // which the sample environment's time of day fills.
    CEffectInstance* aura = m_pTask->CreateEffectById(kAura);
    ASSERT_NE(nullptr, aura);
    PlaceAtOrigin(aura);
    ASSERT_GT(MostLit(10), 5);
    const S_ENVIRONMENT_SHADING saved = g_GraphicsTask.GetShading();
    CGameCamera* camera = m_Cameras.GetCamera(0);
    // The same particles, under noon's and then under midnight's shading of a clear day.
    testing_support::UseEnvironmentShading(m_Files, *camera, 12, 0, 0);
    const uint64_t noon = DrawnBrightness();
    EXPECT_TRUE(m_bLastDraw);
    testing_support::UseEnvironmentShading(m_Files, *camera, 0, 0, 0);
    const uint64_t night = DrawnBrightness();
    g_GraphicsTask.GetShading() = saved;
    EXPECT_GT(noon, 0u);
    EXPECT_LT(night * 4, noon * 3) << "noon " << noon << ", midnight " << night;
}

TEST_F(EffectRenderModuleTest, ASlotWithoutACameraDrawsNothingAndReportsIt)
{
    EXPECT_FALSE(m_pModule->DrawEffects(7));
    EXPECT_FALSE(m_pModule->DrawEffects(-1));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
