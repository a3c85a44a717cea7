/*
 * Turns task messages into movement state for the own player and advances that state once per
 * frame. HandleMessage either stores input flags or calls the method that starts a movement;
 * UpdateState then passes the frame time to the stepping code, which works from what was stored.
 * Commands that start a movement or toggle walking are dropped while the controls are suspended,
 * but input flags, turns, target and party changes and the reset still get through. Reset returns
 * the task to no state and also lifts the suspension.
 */
#include "Client/Actor/PlayerController/PlayerController.h"

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/MobileActor/ActorMovements.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/GameClock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Replay/PacketRecorder.h"

CPlayerController g_PlayerController;

namespace {

int32_t Word(const S_TASK_MESSAGE& msg, int i)
{
    return static_cast<int32_t>(msg.anParam[i]);
}

float FloatWord(const S_TASK_MESSAGE& msg, int i)
{
    return PayloadToFloat(msg.anParam[i]);
}

} // namespace

CPlayerController::CPlayerController() : CStateTask(kTaskPlayerControl)
{
    SetFlags(TASK_FLAG_KEPT);
    SetPriority(1004);
}

// Gives null for id 0, for an id the world doesn't know and for an actor the cast rejects, so
// callers must check the result.
CMobileActor* CPlayerController::FindMobile(int32_t id) const
{
    if (id == 0)
        return nullptr;
    CActor* actor = GetActorWorld().FindWorldActor(id);
    return actor ? AsActorKinds1To17(actor) : nullptr;
}

// Looks the actor up by id on each call instead of keeping a pointer, so nothing here outlives the
// actor.
CMobileActor* CPlayerController::FindOwnActor() const
{
    return FindMobile(static_cast<int32_t>(GetActorWorld().OwnPlayerId()));
}

// The result tells whether the serial was positive, not whether it was filed: without a pending
// table a positive serial still gives true. The table gets only the low 16 bits.
bool CPlayerController::Register(int serial, uint32_t value)
{
    if (serial <= 0)
        return false;
    if (m_pPending)
        m_pPending->Add(static_cast<uint16_t>(serial), value);
    return true;
}

void CPlayerController::UpdateState()
{
    const float dt = g_afFrameDelta[0];
    UpdateActorMovements(dt);
    // A finished benchmark steps the own player by a fixed 1/15 second, twice kPlayerSubStep,
    // whatever the frame took; the other actors above still move by the real frame time.
    StepOwnPlayer(IsBenchmarkFinished() ? 0.06666667f : dt);
}

void CPlayerController::RefreshCurrentTargetPosition()
{
    if (m_pfnRefreshTarget)
        m_pfnRefreshTarget();
}

int CPlayerController::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_NONE) {
        // These events come back to this same task as data messages and are handled in the switch
        // below.
        g_EventBus.Subscribe(kEventTargetSet, S_TASK_MESSAGE(kTaskPlayerControl, TASK_KIND_DATA, PLAYER_CMD_TARGET_CHANGED), 1);
        g_EventBus.Subscribe(kEventPartyCountOn, S_TASK_MESSAGE(kTaskPlayerControl, TASK_KIND_DATA, PLAYER_CMD_PARTY_ON), 1);
        g_EventBus.Subscribe(kEventPartyCountOff, S_TASK_MESSAGE(kTaskPlayerControl, TASK_KIND_DATA, PLAYER_CMD_PARTY_OFF), 1);
        return 1;
    }
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    switch (msg.nSubId) {
    // The flags stay in force until the next input message or a reset, because no key-up is
    // derived here.
    case PLAYER_CMD_INPUT: m_nInputFlags = static_cast<uint8_t>(msg.anParam[0]); break;
    case PLAYER_CMD_CAMERA_INPUT: m_nCameraFlags = static_cast<uint8_t>(msg.anParam[0]); break;
    case PLAYER_CMD_GO_TO_POINT:
        if (!IsGuarded())
            GoToPoint(Word(msg, 0), Word(msg, 1), Word(msg, 2), FloatWord(msg, 3), FloatWord(msg, 4), FloatWord(msg, 5));
        break;
    case PLAYER_CMD_TURN_STEERED: TurnSteeredActor(FloatWord(msg, 0)); break;
    case PLAYER_CMD_TOGGLE_WALK:
        if (!IsGuarded())
            ToggleWalk();
        break;
    case PLAYER_CMD_FOLLOW:
        if (!IsGuarded())
            Follow(Word(msg, 0));
        break;
    case PLAYER_CMD_AUTORUN:
        if (!IsGuarded())
            ToggleAutorun();
        break;
    // An action, an engagement and an approach first bring the current target's position up to
    // date (the only times besides the action step that the position is refreshed).
    case PLAYER_CMD_ACTION:
        if (!IsGuarded()) {
            RefreshCurrentTargetPosition();
            // The range travels in word 4, behind the self and distance words, so the arguments
            // are not in message order.
            StartAction(Word(msg, 0), Word(msg, 1), FloatWord(msg, 4), Word(msg, 2), Word(msg, 3));
        }
        break;
    case PLAYER_CMD_RESET: Reset(); break;
    case PLAYER_CMD_ENGAGE:
        if (!IsGuarded()) {
            RefreshCurrentTargetPosition();
            EngageTarget();
        }
        break;
    case PLAYER_CMD_APPROACH_TARGET:
        if (!IsGuarded()) {
            RefreshCurrentTargetPosition();
            ApproachTarget(Word(msg, 0));
        }
        break;
    // The target id is read from the world when the message is handled; the message carries none.
    case PLAYER_CMD_TARGET_CHANGED: OnTargetChanged(GetActorWorld().GetTargetId(0)); break;
    case PLAYER_CMD_PARTY_ON: SetOwnPartyFlag(1); break;
    case PLAYER_CMD_PARTY_OFF: SetOwnPartyFlag(0); break;
    case PLAYER_CMD_FACE_POINT: FacePoint(Word(msg, 0), Word(msg, 1)); break;
    default: break;
    }
    return 1;
}

float CPlayerController::GetMoveSpeed(const CMobileActor& actor) const
{
    if (IsPacketPlaying())
        return 500.0f;
    const float speed = static_cast<float>(actor.m_nMoveSpeed);
    // Walking only caps the speed: with the toggle on, 400 becomes 249 while 180 stays 180. Packet
    // playback returns earlier and ignores the toggle.
    return (m_nWalkToggle && speed > 249.0f) ? 249.0f : speed;
}

void CPlayerController::SetOwnPartyFlag(int32_t value)
{
    // Stored before the lookup, so the controller keeps the value even when there is no own actor
    // to copy it to.
    m_nOwnPartyFlag = value;
    // The own player counts the party members near it only while its party word A is set.
    if (CMobileActor* own = FindOwnActor())
        if (CLocalPlayer* local = AsLocalPlayer(own))
            local->m_nPartyWordA = value;
}

// Ends every automatic, forced and action movement at once. The walk toggle, facing, party flag
// and last move serial are left as they are.
void CPlayerController::Reset()
{
    m_fRangeSquared = m_fRange = m_fInnerRangeSquared = m_fTimer = 0.0f;
    m_nInputFlags = 0;
    m_nCameraFlags = 0;
    m_nStateTargetId = 0;
    m_nState = PLAYER_STATE_NONE;
    m_nApproaching = 0;
    m_nEngaged = 0;
    m_nActionId = 0;
    m_nActionLevel = 0;
    m_nActionPending = 0;
    m_nActionTargetId = 0;
    m_nForcedActive = m_nForcedPaused = m_nForcedArrived = 0;
    m_nForcedDirection = 0;
    m_nControlsSuspended = 0;
    m_nResync = 1;
    // Has to run before the two fields below are cleared, since the flag tells whether the camera
    // must be handed back to the own player.
    if (m_nCameraFollowsSteered)
        GetActorCamera().FollowActor(static_cast<int32_t>(GetActorWorld().OwnPlayerId()));
    m_nSteeredId = 0;
    m_nCameraFollowsSteered = 0;
    EndResting();
}

// Does nothing when the own actor is absent or is not a character, so Reset can call it at any
// time.
void CPlayerController::EndResting()
{
    CMobileActor* actor = FindOwnActor();
    if (CCharacter* own = actor ? AsCharacter(actor) : nullptr)
        own->SetResting(0, 0);
}
