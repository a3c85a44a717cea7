/*
 * Drives the camera task with messages and checks the cameras it makes, the view limits it sets
 * and the poses a scene script gives the follow camera. A message of kind TASK_KIND_NONE creates
 * the cameras and reads the settings file, so the file manager and the file must be in place
 * before it; TASK_KIND_DATA messages then choose a view mode. Settings come from memory, and the
 * aspect from a fake back buffer. Some tests use a task of their own and others the global one,
 * which outlives a test and is therefore emptied in TearDown.
 */
#include "Client/Visual/Cameras/CameraTask.h"

#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Replay/SceneScript.h"
#include "Client/Visual/Cameras/FollowCamera.h"
#include "Client/Visual/Cameras/SpecialCameras.h"
#include "tools/DataWriters/World/CameraSettingsWriter.h"
#include "tools/DataWriters/Messages/SceneScriptWriter.h"
#include "Support/WorldQueryFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Serves files from a map by id. An id that is not in the map gives a null stream, which is how a
// test runs without a settings file.
class CMemoryFiles : public IFileDataManager {
public:
    std::map<uint32_t, std::vector<uint8_t>> files;
    int Load(uint32_t, IFileRequest*) override { return 1; }
    CSizedInputStream* Open(uint32_t id) override
    {
        const auto it = files.find(id);
        if (it == files.end())
            return nullptr;
        return new CMemoryBlockInputStream(it->second.data(), static_cast<uint32_t>(it->second.size()));
    }
    // Open makes the stream with new, so whoever opened it has to hand it back here.
    void Close(CSizedInputStream* stream) override { delete stream; }
};

// A camera task whose creation can be watched and made to fail at a given slot.
class CWatchedCameraTask : public CCameraTask {
public:
    std::vector<int> order;
    // No slot is numbered -1, so by default no creation fails.
    int failAt = -1;

protected:
    CGameCamera* NewCamera(int slot) override
    {
        // The slot is noted before the failure is decided, so a slot that fails still appears in
        // the order.
        order.push_back(slot);
        return slot == failAt ? nullptr : CCameraTask::NewCamera(slot);
    }
};

// These limits are compared with EXPECT_EQ, so the literals must give exactly the floats the
// follow camera holds.
constexpr float kDeg60 = 1.0471976f;
constexpr float kDeg87_5 = 1.527163f;

struct CameraTaskFixture : ::testing::Test {
    CMemoryFiles files;
    CFakeGraphicsState backBuffer;
    CFakeActorModels models;

    void SetUp() override
    {
        // 1280 / 1024 is 1.25, which a float holds exactly, so the aspect can be compared without
        // a tolerance.
        backBuffer.width = 1280;
        backBuffer.height = 1024;
        g_CameraTask.SetFileDataManager(&files);
    }
    void TearDown() override
    {
        // Some tests have destroyed the cameras by now, so OnDestroy also runs on a task that has
        // none. The file manager pointer is cleared next because it points into this fixture,
        // which is about to go.
        g_CameraTask.OnDestroy();
        g_CameraTask.SetFileDataManager(nullptr);
    }
    static void Send(CTaskNode& task, int32_t kind, int32_t sub = 0)
    {
        task.HandleMessage(S_TASK_MESSAGE(kTaskCamera, kind, sub));
    }
    void AddSettings(float farClip, float minPitch, float maxPitch)
    {
        // Only the clip and pitch fields are changed; the others keep their default values. Id 0
        // is the record the tests look up and the default view uses. The whole file is replaced,
        // so it holds this one record.
        S_CAMERA_SETTING s = MakeDefaultCameraSetting();
        s.nId = 0;
        s.fFarClip = farClip;
        s.fMinPitch = minPitch;
        s.fMaxPitch = maxPitch;
        files.files[kCameraSettingsFileId] = tools::WriteCameraSettings({s});
    }
};

} // namespace

TEST_F(CameraTaskFixture, KindZeroCreatesTheSevenCamerasInSlotOrderWithTheBackBufferAspect)
{
    CWatchedCameraTask task;
    task.SetFileDataManager(&files);
    Send(task, TASK_KIND_NONE);
    // Creation does not follow the slot numbers: slot 2 comes after 4, and 6 before 5.
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 2, 6, 5}), task.order);
    EXPECT_NE(nullptr, dynamic_cast<CFollowCamera*>(task.GetCamera(0)));
    EXPECT_NE(nullptr, dynamic_cast<CDollyCamera*>(task.GetCamera(1)));
    // Slots 2 and 6 are both fixed cameras. A dynamic_cast also accepts derived classes, so these
    // checks do not pin the exact type.
    EXPECT_NE(nullptr, dynamic_cast<CFixedCamera*>(task.GetCamera(2)));
    EXPECT_NE(nullptr, dynamic_cast<CCharacterCamera*>(task.GetCamera(3)));
    EXPECT_NE(nullptr, dynamic_cast<CCharacterCloseCamera*>(task.GetCamera(4)));
    EXPECT_NE(nullptr, dynamic_cast<CFixedCameraNear*>(task.GetCamera(5)));
    EXPECT_NE(nullptr, dynamic_cast<CFixedCamera*>(task.GetCamera(6)));
    for (int slot = 0; slot < kCameraSlotCount; ++slot)
        EXPECT_EQ(1.25f, task.GetCamera(slot)->fAspect) << slot;
    // One past the last slot gives null instead of reading beyond the cameras.
    EXPECT_EQ(nullptr, task.GetCamera(7));
    // A new aspect reaches cameras that exist already, not just ones made later.
    task.SetAspect(2.0f);
    EXPECT_EQ(2.0f, task.GetCamera(5)->fAspect);
    // TearDown looks after the global task only, so a local one is destroyed by its own test.
    task.OnDestroy();
}

TEST_F(CameraTaskFixture, FailedCreationStopsAndLeavesTheLaterSlotsEmpty)
{
    CWatchedCameraTask task;
    task.SetFileDataManager(&files);
    // Slot 4 is the fourth to be made. Slot 2 stays empty in spite of its lower number, because
    // its turn comes after 4, while the cameras made before the failure are kept.
    task.failAt = 4;
    EXPECT_EQ(0, task.CreateCameras());
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4}), task.order);
    EXPECT_NE(nullptr, task.GetCamera(3));
    for (int slot : {2, 4, 5, 6})
        EXPECT_EQ(nullptr, task.GetCamera(slot)) << slot;
    task.OnDestroy();
}

TEST_F(CameraTaskFixture, DefaultViewTakesTheSettingsRecordOrTheBuiltInLimits)
{
    struct Case {
        bool withFile;
        float maxDistance, minPitch, maxPitch, farClip;
    };
    // The first row takes its far clip and pitch limits from the record. Its largest distance is
    // 10000 although AddSettings does not set it, against 16000 without a file.
    const Case cases[] = {{true, 10000.0f, -0.5f, 1.0f, 30000.0f}, {false, 16000.0f, -kDeg60, kDeg87_5, 40000.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withFile);
        files.files.clear();
        if (c.withFile)
            AddSettings(30000.0f, -0.5f, 1.0f);
        Send(g_CameraTask, TASK_KIND_NONE);
        CFollowCamera* follow = g_CameraTask.GetFollowCamera();
        ASSERT_NE(nullptr, follow);
        EXPECT_EQ(c.withFile, g_CameraTask.FindSettings(0) != nullptr);
        // Limits only apply once a view mode is chosen; the far clip always does.
        follow->ResetView();
        // Clip values that no mode uses, so the 50 and the far clip checked below can only come
        // from the command.
        follow->SetGameClipRange(1.0f, 2.0f);
        Send(g_CameraTask, TASK_KIND_DATA, 0);
        // Command 0 selects view mode 1, whereas 124 and 127 become the mode of the same number.
        EXPECT_EQ(1, follow->GetViewMode());
        EXPECT_EQ(1.0f, follow->GetMinDistance());
        EXPECT_EQ(c.maxDistance, follow->GetMaxDistance());
        EXPECT_EQ(c.minPitch, follow->GetMinPitch());
        EXPECT_EQ(c.maxPitch, follow->GetMaxPitch());
        EXPECT_EQ(50.0f, follow->GetGameNear());
        EXPECT_EQ(c.farClip, follow->GetGameFar());
        // Preset modes 122 to 125 take the record's far clip too.
        Send(g_CameraTask, TASK_KIND_DATA, 124);
        EXPECT_EQ(124, follow->GetViewMode());
        // The distance limit of a preset is its own, 1600 with or without a record.
        EXPECT_EQ(1600.0f, follow->GetMaxDistance());
        EXPECT_EQ(c.farClip, follow->GetGameFar());
        // Destroying also drops the settings, so the next round cannot find the record of this
        // one.
        g_CameraTask.OnDestroy();
        EXPECT_EQ(nullptr, g_CameraTask.FindSettings(0));
    }
}

TEST_F(CameraTaskFixture, Mode127SetsFar25000WhateverTheSettings)
{
    // The record's far clip of 30000 differs from the expected 25000, which shows that this mode
    // passes the record over.
    AddSettings(30000.0f, -0.5f, 1.0f);
    Send(g_CameraTask, TASK_KIND_NONE);
    CFollowCamera* follow = g_CameraTask.GetFollowCamera();
    ASSERT_NE(nullptr, follow);
    Send(g_CameraTask, TASK_KIND_DATA, 127);
    EXPECT_EQ(127, follow->GetViewMode());
    EXPECT_EQ(50.0f, follow->GetGameNear());
    EXPECT_EQ(25000.0f, follow->GetGameFar());
    EXPECT_EQ(1000.0f, follow->GetMaxDistance());
    // Unknown commands change nothing.
    Send(g_CameraTask, TASK_KIND_DATA, 126);
    // 126 lies between the presets 122 to 125 and mode 127 and has no mode of its own.
    EXPECT_EQ(127, follow->GetViewMode());
}

TEST_F(CameraTaskFixture, DestroyAndRecreateKeepTheFollowCameraDistanceAndPitch)
{
    Send(g_CameraTask, TASK_KIND_NONE);
    ASSERT_NE(nullptr, g_CameraTask.GetFollowCamera());
    EXPECT_EQ(8000.5f, g_CameraTask.GetFollowCamera()->GetDistance()); // first start: distance 0
    EXPECT_EQ(0.17453294f, g_CameraTask.GetFollowCamera()->GetPitch());
    // The arguments are yaw, pitch and distance. The last two survive the cameras, while yaw
    // starts again at 0.
    g_CameraTask.GetFollowCamera()->SetOrbit(0.7f, 0.3f, 1234.0f);
    g_CameraTask.OnDestroy();
    EXPECT_EQ(nullptr, g_CameraTask.GetCamera(0));
    // The distance is held by the task itself, so it can be read while no camera exists.
    EXPECT_EQ(1234.0f, g_CameraTask.GetKeptDistance());
    Send(g_CameraTask, TASK_KIND_NONE);
    CFollowCamera* follow = g_CameraTask.GetFollowCamera();
    ASSERT_NE(nullptr, follow);
    EXPECT_EQ(1234.0f, follow->GetDistance());
    EXPECT_EQ(0.3f, follow->GetPitch());
    EXPECT_EQ(0.0f, follow->GetYaw());
}

TEST_F(CameraTaskFixture, GraphicsTaskAttachesTheCameraTaskAndReleasesItOnDestroy)
{
    // The camera task is handed over first, since the graphics task attaches it while handling its
    // creation message.
    g_GraphicsTask.SetCameraTask(&g_CameraTask);
    CTaskNode& graphics = g_GraphicsTask;
    graphics.HandleMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_NONE, 0));
    EXPECT_EQ(&g_GraphicsTask, g_CameraTask.GetParent());
    EXPECT_EQ(1001, g_CameraTask.GetPriority());
    EXPECT_TRUE(g_CameraTask.HasFlags(TASK_FLAG_KEPT));
    ASSERT_NE(nullptr, g_CameraTask.GetCamera(0));
    graphics.HandleMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_ENABLE, 0));
    EXPECT_TRUE(g_CameraTask.HasFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW));
    // Destroying the parent is enough: the camera task is detached, loses its cameras and is no
    // longer updated.
    g_GraphicsTask.OnDestroy();
    EXPECT_EQ(nullptr, g_CameraTask.GetParent());
    EXPECT_EQ(nullptr, g_CameraTask.GetCamera(0));
    EXPECT_FALSE(g_CameraTask.HasFlags(TASK_FLAG_UPDATE));
}

namespace {

// Forwards the scene script's camera calls to the camera task, as the replay host does.
class CCameraSceneHost : public ISceneScriptHost {
public:
    std::string text;
    // The id is ignored, so any file the script asks for is the text of the test.
    bool ReadDataFile(uint32_t, std::vector<uint8_t>& bytes) override
    {
        bytes.assign(text.begin(), text.end());
        return true;
    }
    // The leading :: picks the free function; without it the method would call itself.
    bool HasSceneCamera() override { return ::HasSceneCamera(); }
    void GetCameraPose(S_VECTOR4& e, S_VECTOR4& t) override { GetSceneCameraPose(e, t); }
    void SetCameraPose(const S_VECTOR4& e, const S_VECTOR4& t) override { SetSceneCameraPose(e, t); }
    void FollowActor(int32_t id, float h, float p, float d) override { FollowSceneActor(id, h, p, d); }
    bool IsBenchmarkFinished() override { return false; }
    void NextReplayStream() override {}
    void FreezePacketStream() override {}
    void ActorMotion(int32_t, int32_t) override {}
    void SetSceneTime(int32_t, int32_t, int32_t) override {}
    void ShowChat(int32_t, const wchar_t*) override {}
    void RemoveActor(int32_t) override {}
    void PlayActorSound(int32_t, int32_t) override {}
};

void ExpectPose(const CGameCamera& c, float ex, float ey, float ez, float tx, float ty, float tz)
{
    EXPECT_NEAR(ex, c.vEye.x, 1e-3);
    EXPECT_NEAR(ey, c.vEye.y, 1e-3);
    EXPECT_NEAR(ez, c.vEye.z, 1e-3);
    EXPECT_NEAR(tx, c.vTarget.x, 1e-3);
    EXPECT_NEAR(ty, c.vTarget.y, 1e-3);
    EXPECT_NEAR(tz, c.vTarget.z, 1e-3);
    // The matrices were rebuilt for this pose: the view takes the eye to the origin.
    EXPECT_FALSE(c.IsViewDirty());
    S_VECTOR4 origin;
    // A view matrix moves the eye to the origin, so this fails if the pose was changed and the
    // matrix was not.
    Vec4Transform(&origin, c.mView, c.vEye);
    EXPECT_NEAR(0.0f, origin.x, 1e-2);
    EXPECT_NEAR(0.0f, origin.y, 1e-2);
    EXPECT_NEAR(0.0f, origin.z, 1e-2);
}

} // namespace

TEST_F(CameraTaskFixture, ScenePoseAlongAKeyAndASplinePathMatchesHandComputedValues)
{
    // The id is negative as an int32_t, so the script text holds -2130706427 and has to be read as
    // a signed number.
    constexpr int32_t kActor = 0x81000005;
    models.models[kActor] = S_ACTOR_MODEL_POSE{S_VECTOR4{1000.0f, 0.0f, 2000.0f, 1.0f}, S_VECTOR4{0.0f, 0.0f, 1.0f, 0.0f}};
    Send(g_CameraTask, TASK_KIND_NONE);
    CFollowCamera* follow = g_CameraTask.GetFollowCamera();
    ASSERT_NE(nullptr, follow);

    tools::CSceneScriptWriter w;
    // The eye heights of the four path rows are 0, 0, 100 and 100. The curve runs between the
    // middle two, and the outer two only shape its ends, as in a Catmull-Rom spline. The z values
    // 900 to 1200 are evenly spaced, which is why z grows linearly.
    w.Row(0, "ATTACH", {std::to_string(kActor), "0", "0", "400", "0", "0"})
        .Row(10, "SET", {"1000", "300", "1000", "1000", "100", "2000", "2.0", "3"})
        .Row(0, "SS", {"1000", "0", "900", "1000", "0", "2000"})
        .Row(0, "SC", {"1000", "0", "1000", "1000", "0", "2000", "4", "0"})
        .Row(0, "SC", {"1000", "100", "1100", "1000", "0", "2000", "4", "0"})
        .Row(40, "SC", {"1000", "100", "1200", "1000", "0", "2000", "4", "0"});
    CCameraSceneHost host;
    host.text = w.Text();
    CSceneScript& script = GetSceneScript();
    script.SetHost(&host);
    // The host and its text are set before this, because the script gets its rows from the host.
    script.Start(0x05020066);

    // ATTACH: yaw 0, pitch 0, distance 400 behind the model on -z.
    script.Run(0);
    EXPECT_EQ(kActor, follow->GetTargetId());
    // Running the script only sets the target and the orbit; the pose is worked out in the
    // camera's Update.
    follow->Update(0.1f);
    ExpectPose(*follow, 1000, 0, 1600, 1000, 0, 2000);

    // SET over 2 s, ease in and out, from that pose; the step of 1 s is taken off the clock.
    script.Run(10);
    follow->Update(1.5f); // clock 0.5 s: x = 0.25, t = 0.5 - cos(pi / 4) / 2 = 0.14644661
    const float t = 0.14644661f;
    // With this t the eye is at about y 43.9 and z 1512.1, and the target at y 14.6.
    ExpectPose(*follow, 1000, 300 * t, 1600 - 600 * t, 1000, 100 * t, 2000);
    follow->Update(0.5f); // clock 1 s: halfway
    ExpectPose(*follow, 1000, 150, 1300, 1000, 50, 2000);
    // The clock reaches 2.5 s of a 2 s move, and the pose stops at the key instead of running past
    // it.
    follow->Update(1.5f); // past the end: on the key
    ExpectPose(*follow, 1000, 300, 1000, 1000, 100, 2000);

    // The spline path from (1000, 0, 1000) to (1000, 100, 1100) over 4 s, linear; y follows
    // 0.5 (100 t + 300 t^2 - 200 t^3), z = 1000 + 100 t; the 4 s step is taken off the clock.
    script.Run(40);
    ASSERT_EQ(CSceneScript::CAMERA_PATH, script.GetCameraMode());
    follow->Update(5.0f); // clock 1 s: t = 0.25
    // At t = 0.25 the height is 0.5 (25 + 18.75 - 3.125) = 20.3125.
    ExpectPose(*follow, 1000, 20.3125f, 1025, 1000, 0, 2000);
    follow->Update(1.0f); // t = 0.5
    ExpectPose(*follow, 1000, 50, 1050, 1000, 0, 2000);
    follow->Update(2.0f); // t = 1: the path's end point
    ExpectPose(*follow, 1000, 100, 1100, 1000, 0, 2000);

    // The process's scene script keeps its camera mode after it stops; later tests of this
    // program follow actors with the follow camera, so it goes back to its starting state.
    script = CSceneScript();
}

}  // namespace CALYXO_TEST_FILE
