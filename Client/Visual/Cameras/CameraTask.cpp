/*
 * Creates, updates and frees a fixed array of cameras, driven by the task's messages and hooks.
 * Creation reads the settings and fills the slots; view commands then combine those settings with
 * built-in defaults and apply them to slot 0. A slot can be null, before creation or after a
 * failed allocation, so code that walks the array tests each pointer. The free functions at the
 * end reach slot 0 through the global task and change nothing without a camera.
 */
#include "Client/Visual/Cameras/CameraTask.h"

#include <new>
#include <vector>

#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/WholeFileRead.h"
#include "Client/Base/GameClock.h"
#include "Client/Render/GraphicsState.h"
#include "Client/Visual/Cameras/FollowCamera.h"
#include "Client/Visual/Cameras/SpecialCameras.h"

CCameraTask g_CameraTask;

namespace {

constexpr float kDefaultMinPitch = -1.0471976f; // -60 degrees
constexpr float kDefaultMaxPitch = 1.527163f;   // 87.5 degrees

} // namespace

CCameraTask::CCameraTask() : CStateTask(kTaskCamera) {}

CCameraTask::~CCameraTask()
{
    // The task tree detaches this static task at exit without its destroy hook, so the
    // cameras are freed here.
    ReleaseCameras();
}

void CCameraTask::ReleaseCameras()
{
    // Saved before the deletes and only when a follow camera exists, so a second release, as in a
    // destroy followed by a create, keeps the values from the first.
    if (const CFollowCamera* follow = GetFollowCamera()) {
        m_fKeptDistance = follow->GetDistanceUsed();
        m_fKeptPitch = follow->GetPitchUsed();
    }
    for (CGameCamera*& camera : m_apCameras) {
        delete camera;
        camera = nullptr;
    }
}

void CCameraTask::OnDestroy()
{
    CStateTask::OnDestroy();
    ReleaseCameras();
    m_Settings.Clear();
}

void CCameraTask::UpdateState()
{
    const float dt = g_afFrameDelta[0];
    for (int slot = kCameraSlotCount - 1; slot >= 0; --slot) {
        if (m_apCameras[slot])
            m_apCameras[slot]->Update(dt);
    }
}

int CCameraTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_NONE)
        CreateCameras();
    else if (msg.nKind == TASK_KIND_DATA)
        OnCommand(msg);
    return 1;
}

int32_t CCameraTask::CreateCameras()
{
    // A second creation without a destroy in between replaces the cameras instead of
    // leaking them; the follow camera's pitch and distance carry over as after a destroy.
    ReleaseCameras();

    uint32_t width = 0;
    uint32_t height = 0;
    GetGraphicsState().GetBackBufferSize(width, height);
    // A zero height would divide by zero, so the aspect falls back to 1; 1280 by 720 gives about
    // 1.78.
    const float aspect = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;

    // A failed load does not stop creation: OnCommand uses its default limits when no record is
    // found.
    LoadSettings();

    // Slot order of creation: 0, 1, 3, 4, 2, 6, 5.
    static const int kOrder[kCameraSlotCount] = {0, 1, 3, 4, 2, 6, 5};
    for (const int slot : kOrder) {
        CGameCamera* camera = NewCamera(slot);
        // Cameras made so far stay in place: a failure at slot 4 leaves 0, 1 and 3 filled and the
        // rest null.
        if (!camera)
            return 0;
        m_apCameras[slot] = camera;
        camera->SetAspect(aspect);
    }
    return 1;
}

CGameCamera* CCameraTask::NewCamera(int slot)
{
    switch (slot) {
    // A kept distance outside the new camera's limits is replaced by their midpoint: with limits 1
    // and 16000, 0 becomes 8000.5.
    case 0: return new (std::nothrow) CFollowCamera(m_fKeptPitch, m_fKeptDistance);
    case 1: return new (std::nothrow) CDollyCamera();
    case 2: return new (std::nothrow) CFixedCamera(CFixedCamera::VIEWPOINT_A);
    case 3: return new (std::nothrow) CCharacterCamera();
    case 4: return new (std::nothrow) CCharacterCloseCamera();
    case 5: return new (std::nothrow) CFixedCameraNear();
    case 6: return new (std::nothrow) CFixedCamera(CFixedCamera::VIEWPOINT_B);
    default: return nullptr;
    }
}

void CCameraTask::OnCommand(const S_TASK_MESSAGE& msg)
{
    CFollowCamera* follow = GetFollowCamera();
    if (!follow)
        return;
    const S_CAMERA_SETTING* setting = FindSettings(m_nSettingsKey);
    switch (msg.nSubId) {
    case 0:
        if (setting) {
            // SetLimits changes nothing while the view is locked or in VIEW_NONE, but the clip
            // range is set either way.
            follow->SetLimits(1.0f, 10000.0f, setting->fMinPitch, setting->fMaxPitch);
            follow->SetGameClipRange(50.0f, setting->fFarClip);
        } else {
            follow->SetLimits(1.0f, 16000.0f, kDefaultMinPitch, kDefaultMaxPitch);
            follow->SetGameClipRange(50.0f, 40000.0f);
        }
        break;
    case 122:
    case 123:
    case 124:
    case 125:
        // The distance and pitch limits come from the follow camera's own mode table; only the far
        // clip is taken from the settings.
        follow->SetViewMode(msg.nSubId);
        follow->SetGameClipRange(50.0f, setting ? setting->fFarClip : 40000.0f);
        break;
    case 127:
    case 128:
        follow->SetViewMode(msg.nSubId);
        follow->SetGameClipRange(50.0f, 25000.0f);
        break;
    default:
        break;
    }
}

void CCameraTask::SetAspect(float aspect)
{
    for (CGameCamera* camera : m_apCameras) {
        if (camera)
            camera->SetAspect(aspect);
    }
}

const S_CAMERA_SETTING* CCameraTask::FindSettings(int32_t key) const
{
    return m_Settings.Find(key);
}

int32_t CCameraTask::LoadSettings()
{
    // The game set-up installs the application's data files; without them there is nothing
    // to read.
    IFileDataManager* files = m_pFiles;
    if (!files)
        return 0;
    // The reader takes a 32-bit size; a larger file is not a settings file.
    std::vector<uint8_t> bytes;
    if (!ReadWholeDataFile(*files, kCameraSettingsFileId, bytes, 0x7FFFFFFFu))
        return 0;
    return m_Settings.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
}

CGameCamera* CCameraTask::GetCamera(int slot) const
{
    if (slot < 0 || slot >= kCameraSlotCount)
        return nullptr;
    return m_apCameras[slot];
}

CFollowCamera* CCameraTask::GetFollowCamera() const
{
    // The cast holds only while slot 0 is a CFollowCamera, so an override of NewCamera must keep
    // that kind there.
    return static_cast<CFollowCamera*>(m_apCameras[0]);
}

bool HasSceneCamera()
{
    return g_CameraTask.GetCamera(0) != nullptr;
}

void GetSceneCameraPose(S_VECTOR4& eye, S_VECTOR4& target)
{
    if (const CGameCamera* camera = g_CameraTask.GetCamera(0)) {
        eye = camera->vEye;
        target = camera->vTarget;
    }
}

void SetSceneCameraPose(const S_VECTOR4& eye, const S_VECTOR4& target)
{
    // The matrices are not rebuilt here, and while a model is followed the next update places eye
    // and target again.
    if (CGameCamera* camera = g_CameraTask.GetCamera(0)) {
        camera->vEye = eye;
        camera->vTarget = target;
    }
}

void FollowSceneActor(int32_t actorId, float heading, float pitch, float distance)
{
    if (CFollowCamera* follow = g_CameraTask.GetFollowCamera()) {
        follow->SetTarget(actorId, 0);
        // SetOrbit only stores the values, unclamped; the eye takes them up at the next update.
        follow->SetOrbit(heading, pitch, distance);
    }
}
