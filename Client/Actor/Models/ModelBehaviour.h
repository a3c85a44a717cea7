#pragma once
// The behaviour component of an actor model: footstep effects at the key times of the current
// motion, and the marks a knock-back slide leaves every 100 units. Both go to the effect-command
// task; the footstep entries (part and the two codes of each foot) are the model's hand slots,
// which its kind fills from the ground-kind table.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

class CModelAttachment;
class IEffectCommandHost;
struct S_HAND_SLOTS;

// The world matrices of a model's parts, as the footsteps read them.
class IModelParts {
public:
    virtual ~IModelParts() = default;
    // Null for a part the model does not hold this frame.
    virtual const S_MATRIX44* FindPartMatrix(int32_t index) const = 0;
};

// What one frame of the component reads from its model.
struct S_BEHAVIOUR_FRAME {
    S_VECTOR4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    const S_VECTOR4* pOrientation = nullptr;
    int32_t nActorId = 0;
    int32_t nOwnPlayer = 0;          // marks go to category 2 for the own player, else 3
    float fWaterLevel = 0.0f;
    // The motion controller: player A alone playing (state 2), its start and current time of
    // this frame's step and the motion's length; the current motion's id.
    int32_t nPlayingA = 0;
    float fPreviousTime = 0.0f;
    float fCurrentTime = 0.0f;
    float fMotionLength = 0.0f;
    int32_t nMotionId = 0;
    const S_HAND_SLOTS* pEntries = nullptr;
    const IModelParts* pParts = nullptr;
    IEffectCommandHost* pEffects = nullptr;   // where marks are made; none places no mark
};

class CModelBehaviour {
public:
    static constexpr int kKeyTimes = 16;
    static constexpr float kMarkSpacing = 100.0f;
    static constexpr int32_t kTrailCode = 2221;
    static constexpr int32_t kTrailCodeOnWater = 2222;
    static constexpr int32_t kWaterStepEffect = 1060;

    // Up to 16 key times (seconds into the motion; 0 = no key); a negative count copies none.
    void SetKeyTimes(const float* times, int32_t count);
    // Kinds 5 and 13 are water.
    void SetGroundKind(int32_t kind) { m_nOnWater = (kind == 5 || kind == 13) ? 1 : 0; }
    // A knock-back of the given seconds starts (or restarts) a trail.
    void StartTrail(float duration);
    void SetFootstepsOn() { m_nFootstepsOn = 1; }

    void Update(const S_BEHAVIOUR_FRAME& frame, float dt);

    int32_t IsOnWater() const { return m_nOnWater; }
    int32_t IsTrailActive() const { return m_nTrailActive; }
    int32_t GetFootstepsOn() const { return m_nFootstepsOn; }
    const S_VECTOR4& GetTrailPoint() const { return m_vTrailPoint; }
    float GetStepTimer() const { return m_fStepTimer; }

private:
    void UpdateTrail(const S_BEHAVIOUR_FRAME& frame, float dt);
    void UpdateFootsteps(const S_BEHAVIOUR_FRAME& frame);

    float m_afKeyTimes[kKeyTimes] = {};
    int32_t m_nOnWater = 0;
    int32_t m_nTrailActive = 0;
    int32_t m_nTrailCode = 0;
    int32_t m_nTrailCodeOnWater = 0;
    S_VECTOR4 m_vTrailPoint = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fStepTimer = 0.0f;
    float m_fTrailRemaining = 0.0f;
    int32_t m_nFootstepsOn = 0;
    // Command 36 carries the address of the step position and is handled a frame later: the
    // position lives here, not on the stack.
    S_VECTOR4 m_vStepPosition = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The world matrix of a model part: an index with bit 31 set names a node of the part set's
// linked parent, any other a node of the set itself; null for a node the set does not hold this
// frame.
const S_MATRIX44* GetPartMatrix(const CModelAttachment& parts, int32_t index);
