#pragma once
// The animated model: a scene model with a motion controller, a motion speed factor and a timed
// flag (a window that turns on at its start and clears itself at its end).
#include <cstdint>

#include "Client/Actor/Models/MotionController.h"
#include "Client/Actor/Models/SceneModel.h"

class CAnimatedModel : public CSceneModel {
public:
    static constexpr float kTimedFlagEpsilon = 0.000011920929f;

    // Start and length in seconds; elapsed 0, the active word unchanged.
    void SetTimedFlag(float start, float length);
    void UpdateTimedFlag(float dt);
    int32_t IsFlashActive() const { return m_nTimedActive; }
    CMotionController& GetMotionController() { return m_Motion; }
    const CMotionController& GetMotionController() const { return m_Motion; }

    float m_fMotionSpeed = 1.0f;
    float m_fTimedStart = 0.0f;
    float m_fTimedLength = 0.0f;
    float m_fTimedElapsed = 0.0f;
    int32_t m_nTimedActive = 0;

protected:
    CMotionController m_Motion;
};
