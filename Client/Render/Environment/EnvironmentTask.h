#pragma once
// The environment task (4, 2): keeps the time of day, the day of the year and the weather,
// changes the weather at once or over a transition, and every frame places the sun and moon,
// moves the clouds and stars and evaluates the area's environment table into the graphics task's
// shading record. It draws nothing itself: the sky module draws what it prepares.
#include <cstdint>
#include <vector>

#include "Client/Render/Sky/CelestialBodies.h"
#include "Client/Render/Environment/EnvironmentServices.h"
#include "Client/Render/Environment/EnvironmentTable.h"
#include "Client/Render/Sky/SkyLayers.h"
#include "Client/Render/Sky/SkyMeshes.h"
#include "Client/Base/FadeTimer.h"
#include "Client/Base/StateTask.h"

class IFileDataManager;
struct S_ENVIRONMENT_SHADING;

namespace qel2 {
class CCamera;
class CDX9Texture;
} // namespace qel2

// 0 at 06:00, 0.5 at 18:00; false (out untouched) for hour >= 24, minute >= 60 or a value
// outside [0, 1).
bool DayFractionFromClock(float& out, uint32_t hour, uint32_t minute);

class CEnvironmentTask : public CStateTask {
public:
    CEnvironmentTask();
    ~CEnvironmentTask() override;
    CEnvironmentTask(const CEnvironmentTask&) = delete;
    CEnvironmentTask& operator=(const CEnvironmentTask&) = delete;

    void OnDestroy() override;
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    // The services above the renderer (null: the defaults), the files the tables come from (null:
    // the graphics task's resource manager's) and the shading record written each frame (null:
    // the graphics task's).
    void SetServices(IEnvironmentServices* services) { m_pServices = services; }
    void SetFiles(IFileDataManager* files) { m_pFiles = files; }
    void SetShadingTarget(S_ENVIRONMENT_SHADING* shading) { m_pShading = shading; }

    int Initialize();
    void EnterArea(uint32_t tableIndex);
    void SetDate(int32_t day, int32_t hour, int32_t minute);
    void SetWeather(int32_t kind);
    void SetTimeOfDay(int32_t freeRunning, int32_t hour, int32_t minute);
    void SetSkyRadius(float radius);
    void BuildLightPaths(int32_t useConstantAzimuth, float azimuth);
    void BeginWeatherTransition(int32_t kind, float duration);
    // 1 when the table was parsed; 0 when it could not be read whole or parsed, which changes nothing.
    int LoadEnvironmentTable(uint32_t index);
    void SelectWeatherKeys();
    bool BuildSkyGradient(bool intoDrawn);

    // The camera of a camera-table slot (null outside 0..6 or without one).
    qel2::CCamera* GetCamera(int32_t slot);

    // Read by the sky module, the star field and other world code.
    int32_t GetCameraSlot() const { return m_nCameraSlot; }
    void SetCameraSlot(int32_t slot) { m_nCameraSlot = slot; }
    int32_t GetWeatherKind() const { return m_nWeatherKind; }
    float GetDayFraction() const { return m_fDayFraction; }
    int32_t GetDayOfYear() const { return m_nDayOfYear; }
    float GetClockSpeed() const { return m_fClockSpeed; }
    float GetClockRate() const { return m_fClockRate; }
    bool IsFreeRunning() const { return m_nFreeRunning != 0; }
    bool IsWeatherLocked() const { return m_nWeatherLocked != 0; }
    bool IsDay() const { return m_nIsDay != 0; }
    int32_t IsSkySuppressed() const { return m_nSkySuppressed; }
    void SetSkySuppressed(int32_t on) { m_nSkySuppressed = on; }
    bool IsTransitionActive() const { return m_nTransitionActive != 0; }
    float GetTransitionProgress() const { return m_TransitionTimer.GetProgress(); }
    qel2::CDX9Texture* GetGradientTexture() const { return m_pGradientTexture; }
    qel2::CDX9Texture* GetNextGradientTexture() const { return m_pNextGradientTexture; }
    float GetSkyTime() const { return m_fSkyTime; }
    float GetSkyRadius() const { return m_fSkyRadius; }
    float GetSkyBrightness() const { return m_fSkyBrightness; }
    float GetSecondaryBrightness() const { return m_fSecondaryBrightness; }
    const S_SKY_MESH& GetDomeMesh() const { return m_Dome; }
    const CSunBody& GetSun() const { return m_Sun; }
    CSunBody& GetSun() { return m_Sun; }
    const CMoonBody& GetMoon() const { return m_Moon; }
    S_CLOUD_LAYER& GetCloudLayer() { return m_CloudLayer; }
    S_STAR_FIELD& GetStarField() { return m_StarField; }
    const S_ENVIRONMENT_TABLE& GetTable() const { return m_Table; }
    // The last evaluation's tone values (A, B, C, D).
    const float* GetToneValues() const { return m_afTone; }

private:
    IEnvironmentServices& Services();
    IFileDataManager* Files() const;
    S_ENVIRONMENT_SHADING* Shading() const;
    void ReleaseGradientTextures();
    void AdvanceClock(float dt);
    void AdvanceDay();
    void ApplyCloudValues(float cover, float density, float wind, float scroll);

    int32_t m_nCameraSlot = 7;
    int32_t m_nWeatherKind = 1;
    float m_fClockSpeed = 0.0f;
    float m_fClockRate = 24.0f;
    int32_t m_nLastGameMinute = 999;
    int32_t m_nDayOfYear = 0;
    float m_fDayFraction = -1.0f;
    int32_t m_nFreeRunning = 0;
    int32_t m_nWeatherLocked = 0;
    int32_t m_nSkySuppressed = 0;
    int32_t m_nTransitionActive = 0;
    CFadeTimer m_TransitionTimer;
    float m_fCoverFrom = 0.0f, m_fCoverTo = 0.0f;
    float m_fDensityFrom = 0.0f, m_fDensityTo = 0.0f;
    float m_fWindFrom = 0.0f, m_fWindTo = 0.0f;
    float m_fScrollFrom = 0.0f, m_fScrollTo = 0.0f;
    qel2::CDX9Texture* m_pGradientTexture = nullptr;
    qel2::CDX9Texture* m_pNextGradientTexture = nullptr;
    float m_fSkyTime = 90.0f;
    float m_fSkyRadius = 40000.0f;
    int32_t m_nDomeSegments = 12;
    int32_t m_nDomeRings = 12;
    float m_fDomeSpan = 3.1415927f;
    float m_fSkyBrightness = 1.0f;
    float m_fSecondaryBrightness = 1.0f;
    int32_t m_nIsDay = 0;
    S_ENVIRONMENT_TABLE m_Table;
    S_SKY_MESH m_Dome;
    CSunBody m_Sun;
    CMoonBody m_Moon;
    S_CLOUD_LAYER m_CloudLayer;
    S_STAR_FIELD m_StarField;
    float m_afConstantAzimuth[24] = {};
    float m_afTone[4] = {0.7f, 0.15f, 0.15f, 3.0f};
    IEnvironmentServices* m_pServices = nullptr;
    IFileDataManager* m_pFiles = nullptr;
    S_ENVIRONMENT_SHADING* m_pShading = nullptr;
};

extern CEnvironmentTask g_EnvironmentTask;
