// The scene render task: which frames it draws and counts, the order in which it calls its
// modules per option set, its commands and its option appliers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/TaskMessage.h"
#include "FieldFixtures.h"
#include "Support/TestWindow.h"

namespace CALYXO_TEST_FILE {

namespace {

// Drives the scene render task with modules that log their calls, so the order of a frame can be
// compared as a list of strings. The module source hands them out when the task asks, a lookup
// supplies one shared camera, and a switchable field scene sets visibility and map kind. A typical
// test makes modules by command, sets options, draws a frame between BeginScene and EndScene and
// reads the log. Log, camera and camera switch are shared by the whole file, so SetUp puts them
// back to a known state.
std::vector<std::string> s_vLog;
// The camera lookup is a lambda without captures, so the switch and the camera it reads have to
// live outside the fixture.
bool s_bCamera = true;
qel2::CCamera s_Camera;

void Log(const std::string& line) { s_vLog.push_back(line); }

// Create succeeds without making any renderers, so a test that needs the real terrain and map
// object renderers must ask the source for the plain field module.
class RecordingField : public CFieldRenderModule {
public:
    explicit RecordingField(IFieldDrawHost& host) : CFieldRenderModule(FIELD_VARIANT_SM2, host) {}
    bool Create() override { return true; }
    void Release() override { Log("field release"); }
    int32_t Draw(int32_t pass, int32_t, bool, float) override
    {
        Log("field " + std::to_string(pass));
        return 1;
    }
};

class RecordingSky : public CSkyModule {
public:
    bool Create() override { return true; }
    void Draw(int32_t) override { Log("sky"); }
    void DrawMoon(int32_t) override { Log("moon"); }
};

class RecordingActors : public CActorRenderModule {
public:
    bool Init() override { return true; }
    void DrawPass(int32_t pass, int32_t) override
    {
        Log("actors " + std::to_string(pass));
        // The flag is sampled during the call, because it is down again once the frame is over.
        // Entries pile up over all frames drawn with this module.
        m_Transparent.push_back(m_pTask && m_pTask->IsDrawingTransparent());
    }
    int DrawActorInSlot(int32_t actorId, int32_t slot) override
    {
        Log("actor " + std::to_string(actorId) + " in slot " + std::to_string(slot));
        return 1;
    }
    void Release() override { Log("actors release"); }

    CSceneRenderTask* m_pTask = nullptr;
    std::vector<bool> m_Transparent;
};

class RecordingEffects : public CEffectRenderModule {
public:
    bool Init() override { return true; }
    void Draw(int32_t) override { Log("effects"); }
};

class RecordingMarkers : public CMarkerRenderModule {
public:
    bool Init() override { return true; }
    void DrawMarkers(int32_t) override { Log("markers"); }
    void Release() override {}
};

// One class serves both shadow kinds; the mode given at construction decides which line Draw logs.
class RecordingShadow : public CShadowModule {
public:
    explicit RecordingShadow(int32_t mode) : CShadowModule(mode) {}
    bool Draw(int32_t, CActorRenderModule*, CFieldRenderModule*) override
    {
        Log(GetMode() == SHADOW_MODE_MAP ? "shadow casters" : "blob shadows");
        return true;
    }
    void FillEmptyTexels(int32_t) override { Log("shadow fill"); }
    void ReleaseTarget() override { Log("shadow release target"); }
};

class RecordingWater : public CWaterReflectionModule {
public:
    void RenderReflection(int32_t, CSkyModule*, CActorRenderModule* actors, CFieldRenderModule*) override
    {
        // A null actor module means the reflection is drawn without actors, and the log has to
        // tell the two apart.
        Log(actors ? "reflection" : "reflection without actors");
    }
    void RenderRefraction(int32_t, CSkyModule*, CActorRenderModule*, CFieldRenderModule*) override { Log("refraction"); }
    void FillFlatReflection(uint32_t argb) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), "flat %08X", argb);
        Log(text);
    }
    void ReleaseTargets() override { Log("water release"); }
};

class RecordingOverlay : public CWorldOverlay {
public:
    void Draw(int32_t) override { Log("overlay"); }
};

// Every module kind, recording its calls.
class RecordingSource : public IRenderModuleSource {
public:
    // Gives out a new module on each call and keeps no owning pointer. The settings it reads, such
    // as m_bPlainField, must therefore be in place before the command that makes the module.
    CRenderModule* CreateModule(int32_t type) override
    {
        // The mask keeps the index inside the eight counters for whatever type is asked for.
        ++m_anMade[type & 7];
        switch (type) {
        case RENDER_MODULE_SKY: return new RecordingSky;
        case RENDER_MODULE_FIELD:
            if (m_bPlainField)
                return new CFieldRenderModule(FIELD_VARIANT_SM2, m_Host);
            return new RecordingField(m_Host);
        case RENDER_MODULE_ACTOR: {
            auto* actors = new RecordingActors;
            actors->m_pTask = m_pTask;
            // This points at the latest actor module only; making another one replaces it.
            m_pActors = actors;
            return actors;
        }
        case RENDER_MODULE_EFFECT: return new RecordingEffects;
        case RENDER_MODULE_SHADOW_MAP: return new RecordingShadow(SHADOW_MODE_MAP);
        case RENDER_MODULE_MARKER: return new RecordingMarkers;
        case RENDER_MODULE_WATER: return new RecordingWater;
        default: return nullptr;
        }
    }
    CShadowModule* CreateBlobShadow() override { return new RecordingShadow(SHADOW_MODE_BLOB); }
    CWorldOverlay* CreateOverlay() override { return new RecordingOverlay; }

    field_fixtures::FakeHost m_Host;
    bool m_bPlainField = false; // the field module itself over the fixture host, not a recording one
    CSceneRenderTask* m_pTask = nullptr;
    RecordingActors* m_pActors = nullptr;
    int m_anMade[8] = {};
};

class SwitchableField : public IFieldScene {
public:
    bool IsVisible() const override { return m_bVisible; }
    int32_t GetMapKind() const override { return m_nMapKind; }
    bool m_bVisible = true;
    int32_t m_nMapKind = 1;
};

// The sub id picks the command and p0 is its argument, such as the shadow mode for command 6.
S_TASK_MESSAGE Command(int32_t subId, int32_t p0 = 0)
{
    return S_TASK_MESSAGE(kTaskSceneRender, TASK_KIND_DATA, subId, p0);
}

class SceneRenderTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the first change, so TearDown can undo the display format here and the
        // option bytes that tests write.
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 64, 48, 1}));
        s_Camera.Setup(S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 0.0f, -1.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.8f, 10.0f, 40000.0f, 1.0f, 1.0f);
        // The slot number is ignored: every slot yields the same camera, or none while the switch
        // is off.
        m_Task.SetCameraLookup([](int) -> qel2::CCamera* { return s_bCamera ? &s_Camera : nullptr; });
        s_bCamera = true;
        m_Source.m_pTask = &m_Task;
        m_Task.SetModuleSource(&m_Source);
        m_pPrevious = SetFieldScene(&m_Field);
        s_vLog.clear();
        // The frame counter and its switch are global, so an earlier test could have left them
        // changed.
        ResetBenchmarkFrameCount();
        SetBenchmarkFrameCounting(false);
    }
    void TearDown() override
    {
        // Command 10 removes the field module while the host it was built on still exists. Members
        // are destroyed in reverse order, so m_Source, which holds that host, goes before m_Task.
        // These commands also run after tests that made few modules or already destroyed them, so
        // they must cope with nothing being there.
        for (int32_t subId : {10, 11, 12, 13, 14, 15, 16, 17, 18})
            m_Task.OnCommand(Command(subId));
        SetFieldScene(m_pPrevious);
        SetBenchmarkFrameCounting(false);
        ResetBenchmarkFrameCount();
        g_GraphicsTask.Shutdown();
        g_UserOptions = m_Saved;
    }
    void DrawFrame()
    {
        // A failed assertion leaves only this function; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(g_GraphicsTask.BeginScene());
        m_Task.Draw();
        g_GraphicsTask.EndScene();
    }
    // Every module kind, made through the task's own commands.
    void MakeAllModules()
    {
        // Command 6 is left out because it takes a shadow mode; the pass order test sends it for
        // each case.
        for (int32_t subId : {0, 1, 2, 3, 4, 5, 7})
            m_Task.OnCommand(Command(subId));
    }

    testing_support::TestWindow m_Window{64, 48, L"Calyxo scene render test"};
    CSceneRenderTask m_Task;
    RecordingSource m_Source;
    SwitchableField m_Field;
    IFieldScene* m_pPrevious = nullptr;
    S_USER_OPTIONS m_Saved;
};

TEST_F(SceneRenderTaskTest, FramesCountOnlyWhileCountingRunsAndTheSlotHoldsACamera)
{
    MakeAllModules();
    // Each of the first three rows breaks one condition: the slot, the camera, the counting
    // switch. The third still draws, so its log has lines while its count stays 0. The last row
    // shows that slot 6 is not special.
    const struct {
        int nSlot;
        bool bCamera;
        bool bCounting;
        int nCounted;
    } cases[] = {{7, true, true, 0}, {6, false, true, 0}, {6, true, false, 0}, {6, true, true, 1}, {0, true, true, 1}};
    for (const auto& c : cases) {
        ResetBenchmarkFrameCount();
        s_vLog.clear();
        m_Task.SetCameraSlot(c.nSlot);
        s_bCamera = c.bCamera;
        SetBenchmarkFrameCounting(c.bCounting);
        DrawFrame();
        EXPECT_EQ(static_cast<uint32_t>(c.nCounted), GetBenchmarkFrameCount()) << "slot " << c.nSlot << " camera " << c.bCamera;
        // A slot without a camera draws nothing at all.
        EXPECT_EQ(c.nSlot == 7 || !c.bCamera, s_vLog.empty()) << "slot " << c.nSlot;
    }
    // No case draws more than one frame after its reset, so the maximum cannot pass 1.
    EXPECT_EQ(1u, GetBenchmarkFrameCountMax());
}

TEST_F(SceneRenderTaskTest, ModulesAreCalledInTheFixedPassOrderPerOptionSet)
{
    g_GraphicsTask.AttachRenderTasks();
    ASSERT_TRUE(ActivateEnvironmentTask());
    // The expected lists below contain the sky, so a visible environment is a precondition of this
    // test.
    ASSERT_TRUE(g_GraphicsTask.IsEnvironmentVisible());
    MakeAllModules();
    m_Task.SetCameraSlot(0);
    const std::vector<std::string> head = {"actors 0"};
    // These passes are the same for every option set. Field pass 6 appears twice on purpose, once
    // after the sky and once at the end.
    const std::vector<std::string> world = {"sky", "field 6", "moon", "field 5", "field 1", "actors 1", "actors 8",
                                            "markers", "field 3", "field 6"};
    const std::vector<std::string> tail = {"field 7", "water release"};
    const std::vector<std::string> last = {"effects", "actors 3", "actors 4", "overlay"};
    // The three lists are the only parts that vary. Shadow map work comes before the sky, while
    // blob shadows come after the water is released and before the effects. Water quality 2 adds
    // the refraction to the reflection, and 1 draws the reflection alone. Quality 0 fills a flat
    // colour on map kind 3 and elsewhere reflects without actors.
    const struct {
        const char* pszWhat;
        int nShadowMode;
        int nWaterQuality;
        int32_t nMapKind;
        std::vector<std::string> vShadowFirst;
        std::vector<std::string> vWater;
        std::vector<std::string> vShadowAfter;
    } cases[] = {
        {"shadow map, water 2", SHADOW_MODE_MAP, 2, 1, {"shadow casters", "shadow fill"}, {"reflection", "refraction"},
         {}},
        {"blobs, water 1 on map kind 3", SHADOW_MODE_BLOB, 1, 3, {}, {"reflection"}, {"blob shadows"}},
        {"blobs, water 0 on map kind 3", SHADOW_MODE_BLOB, 0, 3, {}, {"flat FF7F0000"}, {"blob shadows"}},
        {"shadow map, water 0 elsewhere", SHADOW_MODE_MAP, 0, 1, {"shadow casters", "shadow fill"},
         {"reflection without actors"}, {}},
    };
    for (const auto& c : cases) {
        // The modules made above are reused; only the shadow mode, water quality and map kind
        // change from case to case.
        m_Task.OnCommand(Command(6, c.nShadowMode));
        m_Task.SetWaterQuality(c.nWaterQuality);
        m_Field.m_nMapKind = c.nMapKind;
        s_vLog.clear();
        DrawFrame();
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.vShadowFirst.begin(), c.vShadowFirst.end());
        expected.insert(expected.end(), world.begin(), world.end());
        expected.insert(expected.end(), c.vWater.begin(), c.vWater.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        expected.insert(expected.end(), c.vShadowAfter.begin(), c.vShadowAfter.end());
        expected.insert(expected.end(), last.begin(), last.end());
        // The shadow target is released last in every case, with blobs as well as with a shadow
        // map.
        expected.push_back("shadow release target");
        EXPECT_EQ(expected, s_vLog) << c.pszWhat;
    }
    // Only the actors' pass 4 sees the transparent flag.
    ASSERT_NE(nullptr, m_Source.m_pActors);
    // The entries follow the call order of the actor passes, 0, 1, 8, 3, 4, so the true one
    // belongs to the last call. Four frames leave twenty entries, of which the final five are
    // compared.
    const std::vector<bool> transparent = {false, false, false, false, true};
    const std::vector<bool> lastFrame(m_Source.m_pActors->m_Transparent.end() - 5,
                                      m_Source.m_pActors->m_Transparent.end());
    EXPECT_EQ(transparent, lastFrame);
    EXPECT_FALSE(m_Task.IsDrawingTransparent());
}

TEST_F(SceneRenderTaskTest, HiddenFieldAndEnvironmentSkipTheirPasses)
{
    MakeAllModules();
    m_Task.SetCameraSlot(0);
    m_Field.m_bVisible = false;
    DrawFrame();
    for (const std::string& line : s_vLog)
        EXPECT_EQ(std::string::npos, line.find("field")) << line;
    // The moon proves that a frame was really drawn; an empty log would pass the loop above as
    // well.
    EXPECT_NE(s_vLog.end(), std::find(s_vLog.begin(), s_vLog.end(), "moon"));
}

TEST_F(SceneRenderTaskTest, AFieldRendererWhoseCreateFailsStaysInPlace)
{
    // The field module itself, over a host that gives its map objects no scene context: the
    // module's Create, which the task runs once the engine is there, fails.
    m_Source.m_bPlainField = true;
    // Both settings must come before command 0, since the task makes and creates the module while
    // handling it.
    m_Source.m_Host.m_bContext = false;
    m_Task.OnCommand(Command(0));
    CFieldRenderModule* field = m_Task.GetFieldRenderer();
    ASSERT_NE(nullptr, field) << "the module went with its failed Create";
    EXPECT_NE(nullptr, field->GetTerrainRenderer()) << "the task did not create the module's renderers";
    EXPECT_NE(nullptr, field->GetMapObjectRenderer()) << "the task did not create the module's renderers";
    // Calling Create again confirms that this host really makes it fail, so the module above did
    // stay in place despite a failure.
    EXPECT_FALSE(field->Create()) << "the module's Create succeeds: the test shows nothing";
    // A frame draws with it in place.
    m_Task.SetCameraSlot(0);
    DrawFrame();
    EXPECT_EQ(field, m_Task.GetFieldRenderer());
    m_Task.OnCommand(Command(10));
    EXPECT_EQ(nullptr, m_Task.GetFieldRenderer());
}

TEST_F(SceneRenderTaskTest, NextCameraCommandWrapsFromSixToZero)
{
    // Starting at 5 covers both the plain step to 6 and the wrap from 6 to 0.
    m_Task.SetCameraSlot(5);
    S_TASK_MESSAGE next(kTaskSceneRender, TASK_KIND_DATA, 21);
    static_cast<CTaskNode&>(m_Task).HandleMessage(next);
    EXPECT_EQ(6, m_Task.GetCameraSlot());
    static_cast<CTaskNode&>(m_Task).HandleMessage(next);
    EXPECT_EQ(0, m_Task.GetCameraSlot());
}

TEST_F(SceneRenderTaskTest, ShadowOptionKeepsAModuleOfTheSameModeAndRebuildsTheWorldRenderers)
{
    // Byte 173 selects the shadows: 0 none, 1 blobs, 2 and 3 the shadow map. A 4 is refused with
    // result 0.
    g_UserOptions.OptionBytes[173] = 1;
    EXPECT_EQ(1, m_Task.ApplyShadowOption());
    CShadowModule* blobs = m_Task.GetShadowModule();
    ASSERT_NE(nullptr, blobs);
    EXPECT_EQ(SHADOW_MODE_BLOB, blobs->GetMode());
    EXPECT_EQ(1, m_Task.ApplyShadowOption());
    EXPECT_EQ(blobs, m_Task.GetShadowModule());
    // Each application made the field and actor renderers again.
    EXPECT_EQ(2, m_Source.m_anMade[RENDER_MODULE_FIELD]);
    EXPECT_EQ(2, m_Source.m_anMade[RENDER_MODULE_ACTOR]);

    const struct {
        uint8_t nOption;
        int nResult;
        int nMode; // 0: no module
    } cases[] = {{2, 1, SHADOW_MODE_MAP}, {3, 1, SHADOW_MODE_MAP}, {0, 1, 0}, {4, 0, 0}};
    for (const auto& c : cases) {
        g_UserOptions.OptionBytes[173] = c.nOption;
        EXPECT_EQ(c.nResult, m_Task.ApplyShadowOption()) << int(c.nOption);
        CShadowModule* shadow = m_Task.GetShadowModule();
        EXPECT_EQ(c.nMode, shadow ? shadow->GetMode() : 0) << int(c.nOption);
    }
}

TEST_F(SceneRenderTaskTest, InitMakesOverlayMarkersAndWaterUnlessWaterIsSwitchedOff)
{
    g_UserOptions.OptionBytes[173] = 1;
    g_UserOptions.OptionBytes[171] = 1;
    // Set to a non-zero value so that the reset to 0 during init can be seen.
    m_Task.SetTintOverlay(1);
    // A message of kind TASK_KIND_NONE runs the init, unlike the data messages that carry
    // commands.
    EXPECT_EQ(1, static_cast<CTaskNode&>(m_Task).HandleMessage(S_TASK_MESSAGE(kTaskSceneRender, TASK_KIND_NONE, 0)));
    EXPECT_NE(nullptr, m_Task.GetOverlay());
    EXPECT_NE(nullptr, m_Task.GetMarkers());
    CWaterReflectionModule* water = m_Task.GetWaterModule();
    EXPECT_NE(nullptr, water);
    EXPECT_EQ(0, m_Task.GetTintOverlay());
    // A second water command keeps the first module.
    m_Task.OnCommand(Command(7));
    EXPECT_EQ(water, m_Task.GetWaterModule());
    // Command 22 toggles the overlay's visibility.
    m_Task.OnCommand(Command(22));
    EXPECT_FALSE(m_Task.GetOverlay()->IsVisible());
    m_Task.OnDestroy();
    EXPECT_EQ(nullptr, m_Task.GetOverlay());
    EXPECT_EQ(nullptr, m_Task.GetWaterModule());

    m_Task.SetNoWater(true);
    // OnDestroy has removed the earlier module, so a non-null result here could only come from
    // this command.
    m_Task.OnCommand(Command(7));
    EXPECT_EQ(nullptr, m_Task.GetWaterModule());
    m_Task.SetNoWater(false);
}

TEST_F(SceneRenderTaskTest, OptionAppliersSetTheirSwitches)
{
    // The detail mode follows byte 174 (default 1 gives mode 0); the effects switch, byte 171,
    // leaves it.
    ResetUserOptions();
    EXPECT_EQ(1, m_Task.ApplyDetailOption());
    EXPECT_EQ(0, m_Task.GetDetailMode());
    // Indexed by the option byte: 0 gives mode 2, 1 gives mode 0 and 2 gives mode 1.
    const int expected[] = {2, 0, 1};
    for (int option = 0; option < 3; ++option) {
        g_UserOptions.OptionBytes[174] = static_cast<uint8_t>(option);
        // Both values of byte 171 are tried for each detail option and must lead to the same mode.
        for (uint8_t effects : {uint8_t(0), uint8_t(1)}) {
            g_UserOptions.OptionBytes[171] = effects;
            EXPECT_EQ(1, m_Task.ApplyDetailOption());
            EXPECT_EQ(expected[option], m_Task.GetDetailMode()) << option << " " << int(effects);
        }
    }
    g_UserOptions.OptionBytes[174] = 3;
    EXPECT_EQ(0, m_Task.ApplyDetailOption());

    // One value is written to all three bytes, and the rows show how differently it is read. The
    // post effect accepts 1 and 2 and falls back to 0 for 7, glare is on for any non-zero value
    // here, and scattering is on for 1 alone. Even 7 returns 1, unlike an out-of-range shadow or
    // detail option.
    const struct {
        uint8_t nOption;
        int nPostEffect;
        bool bGlare;
        int32_t nScattering;
    } cases[] = {{0, 0, false, 0}, {1, 1, true, 1}, {2, 2, true, 0}, {7, 0, true, 0}};
    for (const auto& c : cases) {
        g_UserOptions.OptionBytes[167] = c.nOption;
        g_UserOptions.OptionBytes[168] = c.nOption;
        g_UserOptions.OptionBytes[175] = c.nOption;
        EXPECT_EQ(1, m_Task.ApplyPostEffectOption());
        EXPECT_EQ(1, m_Task.ApplyGlareOption());
        EXPECT_EQ(1, m_Task.ApplyScatteringOption());
        EXPECT_EQ(c.nPostEffect, m_Task.GetPostEffectMode()) << int(c.nOption);
        EXPECT_EQ(c.bGlare, m_Task.GetGlare()) << int(c.nOption);
        // The scattering switch ends up in the graphics task's shading record, not in the scene
        // task.
        EXPECT_EQ(c.nScattering, g_GraphicsTask.GetShading().nScattering) << int(c.nOption);
    }
}

TEST_F(SceneRenderTaskTest, DrawActorInSlotFitsTheSlotCameraToTheViewportBeforeDrawing)
{
    m_Task.OnCommand(Command(2));
    // The camera starts from a square aspect that differs from the 64 by 48 window, so the fit to
    // 1.3333 is visible.
    s_Camera.SetAspect(1.0f);
    s_Camera.Update(false, false);
    EXPECT_EQ(1, m_Task.DrawActorInSlot(5, 3));
    EXPECT_FLOAT_EQ(64.0f / 48.0f, s_Camera.fAspect);
    // A clean projection shows that the camera was updated after its aspect changed, not merely
    // given the new value.
    EXPECT_FALSE(s_Camera.IsProjectionDirty());
    // A negative actor id only fits the camera.
    EXPECT_EQ(0, m_Task.DrawActorInSlot(-1, 3));
    // Two calls leave one line, so the negative id never reached the actor module.
    EXPECT_EQ(std::vector<std::string>{"actor 5 in slot 3"}, s_vLog);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
