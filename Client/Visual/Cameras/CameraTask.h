#pragma once
// The camera task (4, 1): owns the seven game cameras, one per player slot (slot 0 the follow
// camera the scene script drives, slots 1 to 6 the special cameras), and the camera settings.
// A child of the graphics task; its kind-0 message creates the cameras, its destroy hook
// releases them and keeps the follow camera's pitch and distance for the next set.
#include <cstdint>

#include "Client/Data/Formats/CameraSettingSet.h"
#include "Client/Base/StateTask.h"
#include "Client/Base/VectorMath.h"

class CGameCamera;
class CFollowCamera;
class IFileDataManager;

constexpr int kCameraSlotCount = 7;

class CCameraTask : public CStateTask {
public:
    CCameraTask();
    ~CCameraTask() override;

    void OnDestroy() override;
    void UpdateState() override;
    // Kind 0 creates the cameras, kind 3 runs a camera command; answers 1.
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    // 1 when all seven cameras exist; 0 at the first one that could not be made.
    virtual int32_t CreateCameras();

    // Camera command (kind 3) by sub-id, on the follow camera: 0 the default view with the
    // settings record's limits, 122 to 125 and 127, 128 the preset view modes.
    void OnCommand(const S_TASK_MESSAGE& msg);
    // Gives every existing camera the aspect (width / height).
    void SetAspect(float aspect);
    const S_CAMERA_SETTING* FindSettings(int32_t key) const;
    // Reads file 0x04040009 into the settings; 0 when it is missing or cannot be read whole.
    int32_t LoadSettings();

    CGameCamera* GetCamera(int slot) const;
    CFollowCamera* GetFollowCamera() const;
    float GetKeptPitch() const { return m_fKeptPitch; }
    float GetKeptDistance() const { return m_fKeptDistance; }
    const CCameraSettingSet& GetSettings() const { return m_Settings; }

    // Where the settings file is read from (the game set-up installs the application's data
    // files); without one, LoadSettings reads nothing.
    void SetFileDataManager(IFileDataManager* files) { m_pFiles = files; }

protected:
    // Makes the camera kind of a slot (null when it cannot be allocated).
    virtual CGameCamera* NewCamera(int slot);

private:
    void ReleaseCameras();

    CGameCamera* m_apCameras[kCameraSlotCount] = {};
    CCameraSettingSet m_Settings;
    int32_t m_nSettingsKey = 0;
    float m_fKeptPitch = 0.17453294f; // 10 degrees
    float m_fKeptDistance = 0.0f;
    IFileDataManager* m_pFiles = nullptr;
};

extern CCameraTask g_CameraTask;

// What the scene script reaches of the follow camera of slot 0 (the benchmark's replay host
// and tests forward to these).
bool HasSceneCamera();
void GetSceneCameraPose(S_VECTOR4& eye, S_VECTOR4& target);
void SetSceneCameraPose(const S_VECTOR4& eye, const S_VECTOR4& target);
// Follows the actor at once and takes heading, pitch and distance as requested and as used.
void FollowSceneActor(int32_t actorId, float heading, float pitch, float distance);
