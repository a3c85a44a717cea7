#pragma once
// The follow camera (camera slot 0): orbits the followed actor's model at a distance, pitch and
// yaw set by player control, the scene script and the view modes; keeps the eye out of walls
// and above ground and water; scales its far clip by the view-distance option; can turn itself
// behind the model. Every update that follows a model ends in the scene script's camera hook.
#include <cstdint>

#include "Client/Visual/Cameras/GameCamera.h"

class CFollowCamera : public CGameCamera {
public:
    // The view modes with preset limits (the camera task's commands 122 to 128).
    enum : int32_t { VIEW_NONE = 0, VIEW_EXPLICIT = 1 };

    CFollowCamera(float pitch, float distance);
    ~CFollowCamera() override;

    using CGameCamera::Update;

    // Slot 6: one frame; returns the moved flag.
    int32_t Update(float dt) override;
    void Rotate(float pitchDelta, float yawDelta) override;
    void Zoom(float delta, int32_t unused1, int32_t unused2) override;
    // Follows the actor; flag 0 snaps at once (one update with dt 0 and follow factor 1).
    int32_t SetTarget(int32_t id, int32_t flag) override;
    void SetUserPair(int32_t a, int32_t b) override;
    int32_t GetUserPairFirst() override;
    // Slots 12 to 15.
    virtual int32_t GetUserPairSecond();
    virtual void SetAutoRotate(int32_t on);
    virtual int32_t StartAutoRotate(float speed);
    virtual int32_t IsAutoRotating();

    void Reset(float pitch, float distance);
    void SetViewMode(int32_t mode);
    void SetLimits(float minDistance, float maxDistance, float minPitch, float maxPitch);
    void LockView();
    void ResetView();

    // The scene script's ATTACH: yaw, pitch and distance written as requested and as used.
    void SetOrbit(float yaw, float pitch, float distance);

    void SetStopTurnOnMove(int32_t on) { m_nStopTurnOnMove = on; }
    void SetFollowFactor(float factor) { m_fFollowFactor = factor; }

    int32_t GetTargetId() const { return m_nTargetId; }
    float GetDistance() const { return m_fDistance; }
    float GetDistanceUsed() const { return m_fDistanceUsed; }
    float GetSavedDistance() const { return m_fSavedDistance; }
    float GetPitch() const { return m_fPitch; }
    float GetPitchUsed() const { return m_fPitchUsed; }
    float GetYaw() const { return m_fYaw; }
    float GetYawUsed() const { return m_fYawUsed; }
    float GetMinDistance() const { return m_fMinDistance; }
    float GetMaxDistance() const { return m_fMaxDistance; }
    float GetMinPitch() const { return m_fMinPitch; }
    float GetMaxPitch() const { return m_fMaxPitch; }
    int32_t GetViewMode() const { return m_nViewMode; }
    int32_t IsLocked() const { return m_nLocked; }

    // The distance factor of a view-distance option byte: (0.3 v + 70) / 100 (0.85 for 50).
    static float DistanceFactorOf(uint8_t viewDistance);

private:
    // The eye correction of the update: keeps the eye out of the ground, the water and the walls.
    void CorrectEye(const S_VECTOR4& view, int32_t layer, float actorY);

    int32_t m_nTargetId = 0;
    float m_fFollowFactor = 1.0f;
    float m_fMinDistance = 1.0f;
    float m_fMaxDistance = 16000.0f;
    float m_fDistanceUsed = 0.0f;
    float m_fDistance = 0.0f;
    float m_fSavedDistance = 0.0f;
    float m_fMinPitch = -1.0471976f; // -60 degrees
    float m_fMaxPitch = 1.527163f;   // 87.5 degrees
    float m_fPitch = 0.0f;
    float m_fPitchUsed = 0.0f;
    float m_fYaw = 0.0f;
    float m_fYawUsed = 0.0f;
    float m_fAutoRotateSpeed = 0.0f;
    int32_t m_nAutoRotateOn = 0;
    int32_t m_anUserPair[2] = {0, 0};
    int32_t m_nStopTurnOnMove = 0;
    int32_t m_nLocked = 0;
    int32_t m_nViewMode = VIEW_NONE;

    // The automatic turn's first-step flag, direction value and goal yaw are shared by every
    // follow camera (one exists at a time).
    static int32_t s_nTurnFirstStep;
    static float s_fTurnDirection;
    static float s_fTurnGoalYaw;
};
