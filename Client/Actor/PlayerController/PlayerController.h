#pragma once
// The player control task (11, 0): the one task that moves the own player's actor (or the actor
// the player steers) from the input flags the user interface hands it and from the camera, runs
// the automatic movement states (follow, go to point, approach, attack-follow, autorun, approach
// for an action), applies the server's own-player movement notices and reports where the player
// went (position synchronisation). Aspect files: _Keys (key, camera and forced moves), _States,
// _Notices, _Carrier and _Sync.
#include <cstdint>

#include "Client/Actor/PlayerController/PositionSync.h"
#include "Client/Base/StateTask.h"
#include "Client/Base/VectorMath.h"

class CActor;
class CActorModel;
class CCharacter;
class CGameClientSocket;
class CMobileActor;
class CPendingRequests;

// Automatic movement states.
enum EPlayerState : int32_t {
    PLAYER_STATE_NONE = 0,
    PLAYER_STATE_FOLLOW = 1,
    PLAYER_STATE_GO_TO_POINT = 2,
    PLAYER_STATE_APPROACH = 3,
    PLAYER_STATE_ATTACK_FOLLOW = 4,
    PLAYER_STATE_AUTORUN = 5,
    PLAYER_STATE_ACTION = 6,
};

// Input flag bits (sub-id 0) and camera move flags (sub-id 1, low nibble).
constexpr uint8_t kInputForward = 0x01;
constexpr uint8_t kInputBackward = 0x02;
constexpr uint8_t kInputLeft = 0x04;
constexpr uint8_t kInputRight = 0x08;
constexpr uint8_t kInputTurnLeft = 0x10;
constexpr uint8_t kInputTurnRight = 0x20;

// Commands (kind-3 sub-ids) of the task.
enum EPlayerCommand : int32_t {
    PLAYER_CMD_INPUT = 0,
    PLAYER_CMD_CAMERA_INPUT = 1,
    PLAYER_CMD_GO_TO_POINT = 2,
    PLAYER_CMD_TURN_STEERED = 3,
    PLAYER_CMD_TOGGLE_WALK = 5,
    PLAYER_CMD_FOLLOW = 6,
    PLAYER_CMD_AUTORUN = 7,
    PLAYER_CMD_ACTION = 8,
    PLAYER_CMD_RESET = 9,
    PLAYER_CMD_ENGAGE = 10,
    PLAYER_CMD_APPROACH_TARGET = 11,
    PLAYER_CMD_TARGET_CHANGED = 12,
    PLAYER_CMD_PARTY_ON = 13,
    PLAYER_CMD_PARTY_OFF = 14,
    PLAYER_CMD_FACE_POINT = 15,
};

// The sub-step of the movement loop and the longest frame it steps.
constexpr float kPlayerSubStep = 0.033333335f;
constexpr float kPlayerFrameCap = 0.5f;

class CPlayerController : public CStateTask {
public:
    CPlayerController();

    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    // Where the requests go (the game set-up installs the program's socket and pending table;
    // null sends nothing).
    void SetConnection(CGameClientSocket* socket, CPendingRequests* pending)
    {
        m_pSocket = socket;
        m_pPending = pending;
    }

    // Movement (PlayerController_Keys.cpp).
    void StepOwnPlayer(float dt);
    float GetMoveSpeed(const CMobileActor& actor) const;
    // The input-relative movement of a heading byte and flags; returns the heading byte of the
    // resulting vector (d itself without flags).
    int32_t ComputeMoveVector(S_VECTOR4& out, float& strength, int32_t direction, uint8_t flags) const;
    void PlayLocomotionMotion(CMobileActor& actor, uint8_t bits, bool walking);
    void MoveByKeys(CMobileActor& actor, CActorModel& model, float h);
    void MoveCameraRelative(CMobileActor& actor, CActorModel& model, float h);
    void StepForcedMove(CMobileActor& actor, CActorModel& model, float h);
    void StepSteeredActor(CMobileActor& own, float dt);
    void TurnSteeredActor(float v);
    void FacePoint(int32_t x, int32_t z);
    void ToggleWalk() { m_nWalkToggle = !m_nWalkToggle; }
    void Reset();

    // States (PlayerController_States.cpp).
    int32_t StepState(CMobileActor& actor, CActorModel& model, float h);
    int32_t ApproachStep(int32_t& interrupted, int32_t& arrived, CMobileActor& actor, CActorModel& model, float h,
                         const S_VECTOR4& destination, int32_t ignoreInput, int32_t sendDirection);
    void Follow(int32_t id);
    void StartFollow(int32_t id);
    void GoToPoint(int32_t x, int32_t y, int32_t z, float a, float b, float c);
    void ToggleAutorun();
    void StartApproach(int32_t id, int32_t distance, int32_t mode);
    void StartAttackFollow(int32_t id, float attackRange, int32_t announce);
    void EngageTarget();
    void ApproachTarget(int32_t mode);
    void OnTargetChanged(int32_t id);
    void RetargetAttackFollow(int32_t id);
    int32_t GetAttackable(int32_t id, int32_t& attackable) const;
    void CancelState();
    // The current target is gone: follow (unless flag is set) and approach end, the attack and
    // the action approach run their end steps.
    void OnTargetLost(int32_t flag);
    void EndAttackFollow();
    void EndActionApproach();
    void OnActionMoveEnded();
    void OnAttackNotice(int32_t id);
    void OnActorRelationChanged(const CActor& actor);
    // Sub-id 8: walks into range of the current target (or acts at once on oneself) and then
    // performs the action.
    void StartAction(int32_t actionId, int32_t level, float range, int32_t self, int32_t useDistance);
    void PerformAction(CMobileActor& actor);
    void OnActionOutOfRange();
    // Who performs an action once the player is in range (the skill-slot controller installs
    // it); null: nobody.
    using PerformActionFn = void (*)(int32_t actionId, int32_t level, int32_t targetId);
    void SetActionPerformer(PerformActionFn pfn) { m_pfnPerformAction = pfn; }
    // Re-reports a moving target's position before an action, an engagement or an approach and
    // in the action step (the message handling installs it; null: nobody).
    using RefreshTargetFn = void (*)();
    void SetTargetRefresher(RefreshTargetFn pfn) { m_pfnRefreshTarget = pfn; }
    // Runs the target refresher: the current target's position is updated and, when a moving
    // target went far enough, reported to the server.
    void RefreshCurrentTargetPosition();
    // The approach request toward a point or an actor (the own actor's pull, mode 13), the stop
    // request, and the movement input report while riding.
    void RequestApproachPoint(const int32_t point[3], int32_t range, int32_t margin, int32_t rest);
    void RequestApproachActor(int32_t targetId, int32_t range, int32_t margin, int32_t rest);
    void RequestStop();
    void SendMoveInputState();
    // The server's course for the own player's last approach request (the one of that serial;
    // answers to older requests change nothing): offsets in whole units from its server
    // position, walked in 1.5 seconds, or 1.0 when fast.
    void CorrectLocalPlayer(const int16_t offset[3], uint16_t serial, int32_t fast);
    int32_t GetLastMoveSerial() const { return m_nLastMoveSerial; }

    // Own-player notices (PlayerController_Notices.cpp). Each takes the actor a record names.
    void OnPlaceNotice(CActor* actor, const int32_t point[3], int8_t heading);
    void OnForcedMoveNotice(int32_t x, int32_t z, uint8_t heading);
    void OnForcedMovePause();
    void OnForcedMoveEnd();
    void OnKnockBackNotice(CActor* actor, const int32_t point[3], int32_t quiet);
    void OnDashNotice(CActor* actor, const int32_t point[3]);
    void OnSlideNotice(CActor* actor, const int32_t point[3], int8_t heading, bool flag);
    void OnControlsSuspended();
    void OnControlsRestored(const int32_t point[3]);
    void SetOwnPositions(int32_t x, int32_t y, int32_t z);
    void SetOwnPositionsAndFacing(int32_t x, int32_t y, int32_t z, int8_t heading);
    void SetOwnPartyFlag(int32_t value);
    // Carriers and relocation (PlayerController_Carrier.cpp). The board offset and the points
    // are in thousandths.
    void OnBoardNotice(CActor* actor, int32_t carrierId, const int32_t offset[3], uint8_t heading, uint8_t mode);
    void OnLeaveCarrierNotice(CActor* actor, const int32_t point[3], uint8_t heading);
    void OnRelocateNotice(int32_t carrierId, const int32_t serverPoint[3], const int32_t point[3], uint8_t heading,
                          uint8_t mode);
    void OnLeapNotice(CActor* actor, int32_t forward, int32_t distance, int32_t height);
    void OnVehicleTurnNotice(CActor* actor, int32_t flag, int8_t heading);
    // The server asks where the own player stands: an attack-follow or an action approach ends
    // instead of answering; otherwise the own actor stops where it stands (RequestStop).
    void OnPositionQuery();

    // Position synchronisation (PlayerController_Sync.cpp).
    int32_t AppendTrailPoint(const float point[3]);
    void ResetPositionSync(int8_t piece, int8_t allLayers, int8_t direction);
    void RequestPositionSync() { m_Sync.nPending = 1; }
    void ReportOwnPosition(CMobileActor& actor, int32_t sendDirection, int32_t force);
    void UpdatePositionSync(CMobileActor& actor, const CActorModel& model, float dt);
    void SendPositionPrediction(CMobileActor& actor);
    void ContinuePositionPrediction(CMobileActor& actor);
    int32_t CompressRoute(const int32_t from[3], int32_t to[3], int8_t& direction, int32_t& distance, int32_t exact);
    int32_t AppendRouteRemainder(int32_t n, const int32_t to[3], const int32_t from[3]);
    int8_t GetPredictedTurn(float horizon) const;
    int32_t GetPredictedDistance(float horizon) const;
    int8_t PredictMovement(const int32_t position[3], int8_t facing, uint16_t distance);

    // What the rest of the game reads.
    int32_t GetState() const { return m_nState; }
    uint8_t GetInputFlags() const { return m_nInputFlags; }
    uint8_t GetFacing() const { return m_nFacing; }
    int32_t GetStateTargetId() const { return m_nStateTargetId; }
    bool IsForcedMoveActive() const { return m_nForcedActive != 0; }
    bool AreControlsSuspended() const { return m_nControlsSuspended != 0; }
    int32_t GetOwnPartyFlag() const { return m_nOwnPartyFlag; }
    const S_POSITION_SYNC& GetSync() const { return m_Sync; }
    S_POSITION_SYNC& GetSync() { return m_Sync; }
    const S_VECTOR4& GetDestination() const { return m_vDestination; }
    // The surface normal at the point being walked to, as the go-to-point command gave it.
    const S_VECTOR4& GetDestinationNormal() const { return m_vDestinationExtra; }
    // The carrier the own player rides on (0 for none), and whether the camera follows it.
    int32_t GetSteeredId() const { return m_nSteeredId; }
    bool DoesCameraFollowSteered() const { return m_nCameraFollowsSteered != 0; }

private:
    friend class CPlayerControllerAccess;

    CMobileActor* FindOwnActor() const;
    CMobileActor* FindMobile(int32_t id) const;
    // Registers a positive serial with the pending requests; answers whether one was sent.
    bool Register(int serial, uint32_t value = 0);
    // Registers an approach request's serial and keeps it as the last move serial.
    void KeepMoveSerial(int serial);
    bool IsGuarded() const { return m_nControlsSuspended != 0; }
    void StepSubFrames(CMobileActor& actor, CActorModel& model, float c);
    int32_t StepApproachActor(int32_t& interrupted, int32_t& arrived, CMobileActor& actor, CActorModel& model,
                              float h, int32_t sync);
    int32_t StepFollow(CMobileActor& actor, CActorModel& model, float h);
    int32_t StepGoToPoint(CMobileActor& actor, CActorModel& model, float h);
    int32_t StepApproach(CMobileActor& actor, CActorModel& model, float h);
    int32_t StepAttackFollow(CMobileActor& actor, float h);
    int32_t StepActionApproach(CMobileActor& actor, float h);
    void EndStateForServerMove();
    void BoardOwnPlayer(CMobileActor& own, int32_t carrierId, uint8_t mode, uint8_t heading);
    // Restarts the position synchronisation on the ground layer under a point.
    void RestartSyncAt(const CMobileActor& actor, const int32_t point[3]);
    void EndResting();
    // The own player's attack target (the local player's engaged target and the current
    // target's engaged word).
    void SetAttackTarget(int32_t id);
    void ClearAttackTarget();
    void SendAttackStop();
    void SendAttackStart(int32_t id, int16_t value);
    void SendRouteReport(int32_t n, int8_t direction, int32_t distance, int8_t actorDirection, int16_t dy, int32_t facing,
                         int8_t turn, int32_t predicted, int32_t kind);

    CGameClientSocket* m_pSocket = nullptr;
    CPendingRequests* m_pPending = nullptr;
    PerformActionFn m_pfnPerformAction = nullptr;
    RefreshTargetFn m_pfnRefreshTarget = nullptr;
    uint8_t m_nInputFlags = 0;
    uint8_t m_nCameraFlags = 0;
    int32_t m_nMovedByKeys = 0;
    int32_t m_nStateTargetId = 0;
    S_VECTOR4 m_vDestination = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 m_vDestinationExtra = {0.0f, 1.0f, 0.0f, 0.0f};
    int32_t m_nState = PLAYER_STATE_NONE;
    int32_t m_nWalkToggle = 0;
    int32_t m_nApproaching = 0;
    float m_fRangeSquared = 0.0f;
    float m_fRange = 0.0f;
    float m_fInnerRangeSquared = 0.0f;
    float m_fTimer = 0.0f;
    int32_t m_nModeValue = 0;
    int32_t m_nEngaged = 0;
    int32_t m_nUseDistance = 0;
    int32_t m_nSelfTarget = 0;
    int32_t m_nActionId = 0;
    int32_t m_nActionLevel = 0;
    int32_t m_nActionPending = 0;
    int32_t m_nActionBlocked = 0;
    int32_t m_nActionTargetId = 0;
    int32_t m_nActionTableValue = 0;
    int32_t m_nCameraFollowsSteered = 0;
    int32_t m_nSteeredId = 0;
    int32_t m_nForcedActive = 0;
    int32_t m_nForcedPaused = 0;
    int32_t m_nForcedArrived = 0;
    uint8_t m_nForcedDirection = 0;
    int32_t m_nResync = 1;
    uint8_t m_nFacing = 0;
    int32_t m_nControlsSuspended = 0;
    int32_t m_nLastInputReport = 0;
    // The serial of the last approach request sent (-1 before the first).
    int32_t m_nLastMoveSerial = -1;
    // The own player counts the nearby party members only while this is non-zero.
    int32_t m_nOwnPartyFlag = 0;
    S_POSITION_SYNC m_Sync;
};

extern CPlayerController g_PlayerController;

// The step of an approach request: the heading toward the point and the whole units to walk
// this half second (0 when in range, at the stop distance, or when the map blocks the step).
void ComputeApproachStep(int8_t& heading, CMobileActor& actor, const int32_t point[3], int32_t range,
                         int32_t stopDistance, int32_t& step);
