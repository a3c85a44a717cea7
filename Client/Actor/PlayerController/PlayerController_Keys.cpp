// The own player's per-frame step: key movement, camera-relative steering, the forced move and
// the steered actor.
#include "Client/Actor/PlayerController/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Base/TaskNode.h"
#include "Client/Data/UserOptions.h"
#include "Client/Net/GameClientSocket.h"

namespace {

// Less than this is left of a frame by the rounding of its sub-steps.
constexpr float kSubStepRest = 1.0e-6f;

// Turning in place: 60 heading units (120 degrees) per second at full strength.
constexpr float kTurnRate = 60.0f;

// One row pairs a combination of input bits with the arguments PlayLocomotionMotion hands to
// StartMoveMotion: nCode first, then nWalk or nRun.
struct S_LOCOMOTION_ROW {
    uint8_t nBits;
    int32_t nCode;
    int32_t nWalk;
    int32_t nRun;
};

// Bits 1 to 10 are movement keys and their diagonals, 0x10 and 0x20 the turns in place, whose two
// motion columns are equal. Bits 5 at a run, for example, give code 6 and motion 60. Opposed keys
// such as 1|2 or 4|8 have no row.
constexpr S_LOCOMOTION_ROW kLocomotion[] = {
    {1, 2, 69, 59}, {2, 3, 66, 56},  {4, 4, 72, 62},  {5, 6, 70, 60}, {6, 8, 67, 57},
    {8, 5, 73, 63}, {9, 7, 71, 61}, {10, 9, 68, 58}, {0x10, 1, 64, 64}, {0x20, 1, 65, 65},
};

// The analog strength of a key action: the keyboard reports no analog values, so every held
// action is at full strength.
constexpr float kKeyStrength = 1.0f;

// Takes the facing from the heading table, which holds thousandths, so a heading fraction is lost.
// MoveCameraRelative zeroes the fraction before it calls this.
void SetModelFacing(CActorModel& model, int32_t heading)
{
    const S_HEADING_ENTRY& e = HeadingEntry(heading);
    model.m_vFacing = {static_cast<float>(e.x) * 0.001f, 0.0f, static_cast<float>(e.z) * 0.001f, 1.0f};
}

// The facing of the model from the actor's heading and fraction.
void RefreshModelFacing(CMobileActor& actor, CActorModel& model)
{
    // A full circle is 180 heading units of 2 degrees, and a growing heading turns toward negative
    // x: heading 0 faces (0, 0, 1), heading 45 gives an angle of -pi/2 and faces (-1, 0, 0).
    const float angle = -(static_cast<float>(actor.m_nHeading) + actor.m_fHeadingFraction) * 3.14159265f / 90.0f;
    model.m_vFacing = {std::sin(angle), 0.0f, std::cos(angle), 1.0f};
}

// Acts only in mover state 8, so the idle paths can call it on each sub-step without cutting off
// an action of another kind.
void CancelMoving(CMobileActor& actor)
{
    if (actor.IsMoverInState8())
        actor.CancelAction();
}

bool BlocksMovement(const CMobileActor& actor)
{
    const CCharacter* character = AsCharacter(const_cast<CMobileActor*>(&actor));
    if (!character)
        return false;
    const uint32_t w = character->m_nStateWord;
    // The first test wants 0x100 without 0x200; with both bits set the character rests and may
    // still move. The second mask includes 0x80000 and 0x10000, which StepOwnPlayer handles one by
    // one in its blocked branch, and leaves out 0x40000.
    return (w & 0x300u) == 0x100u || (w & 0x7B0000u) != 0;
}

} // namespace

// Looks for an exact match, so bits without a row leave the running motion as it is. Callers pass
// either the movement bits or a single turn bit, not both together.
void CPlayerController::PlayLocomotionMotion(CMobileActor& actor, uint8_t bits, bool walking)
{
    for (const S_LOCOMOTION_ROW& row : kLocomotion) {
        if (row.nBits == bits) {
            actor.StartMoveMotion(row.nCode, walking ? row.nWalk : row.nRun);
            return;
        }
    }
}

// Adds the table vector of `direction` and the one at right angles to it according to the keys. It
// writes a unit vector to `out` and returns the heading of travel, which differs from `direction`
// when the player strafes or backs up. Backward wins over forward, and left over right.
int32_t CPlayerController::ComputeMoveVector(S_VECTOR4& out, float& strength, int32_t direction, uint8_t flags) const
{
    const S_HEADING_ENTRY& d = HeadingEntry(direction);
    flags &= 0x0F;
    // Without a movement key the direction comes back unchanged with strength 0, so a caller that
    // multiplies speed by strength stands still.
    if (flags == 0) {
        out = {static_cast<float>(d.x) * 0.001f, 0.0f, static_cast<float>(d.z) * 0.001f, 0.0f};
        strength = 0.0f;
        return direction;
    }
    float x = 0.0f;
    float z = 0.0f;
    float s = 0.0f;
    if (flags & kInputBackward) {
        s = kKeyStrength;
        x = -std::trunc(static_cast<float>(d.x) * s);
        z = -std::trunc(static_cast<float>(d.z) * s);
    } else if (flags & kInputForward) {
        s = kKeyStrength;
        x = std::trunc(static_cast<float>(d.x) * s);
        z = std::trunc(static_cast<float>(d.z) * s);
    }
    // 45 units are 90 degrees, which makes this the sideways axis: right adds it and left
    // subtracts it.
    const S_HEADING_ENTRY& p = HeadingEntry(WrapHeadingByte(direction + 45));
    if (flags & kInputLeft) {
        const float t = kKeyStrength;
        x -= std::trunc(static_cast<float>(p.x) * t);
        z -= std::trunc(static_cast<float>(p.z) * t);
        s += t;
    } else if (flags & kInputRight) {
        const float t = kKeyStrength;
        x += std::trunc(static_cast<float>(p.x) * t);
        z += std::trunc(static_cast<float>(p.z) * t);
        s += t;
    }
    // Two keys add up to 2 and are cut to 1, so a diagonal is no faster than a straight line. With
    // d = (0, 1000) and p = (-1000, 0), forward and right sum to (-1000, 1000), which normalises
    // to (-0.707, 0.707).
    strength = std::min(s, 1.0f);
    const int32_t result = HeadingIndexFromDeltaF(x, z) - 90;
    if (x == 0.0f && z == 0.0f) {
        out = {0.0f, 0.0f, 0.0f, 0.0f};
    } else {
        const float length = std::sqrt(x * x + z * z);
        out = {x / length, 0.0f, z / length, 0.0f};
    }
    return result;
}

// Picks one way of moving for the frame: input reports, a steered actor, a movement mode already
// running, a blocked state, or sub-steps of states and keys. Each branch that moves the own player
// leaves the new position in the model, and the end of the method copies it back to the actor.
void CPlayerController::StepOwnPlayer(float dt)
{
    CMobileActor* actor = FindOwnActor();
    CActorModel* model = actor ? actor->GetModel() : nullptr;
    if (!model)
        return;
    // Comes before the suspended check, so a requested snap to the ground is carried out even
    // while the controls are off.
    if (m_nResync) {
        SnapActorToGround(*actor);
        actor->SyncModel();
        model->m_vPosition = actor->m_vPosition;
        m_nResync = 0;
    }
    if (m_nControlsSuspended)
        return;
    // With this carrier value nothing moves locally; the keys are only reported, and
    // SendMoveInputState sends a report when the code changes.
    if (actor->m_nCarrierValue == 2) {
        SendMoveInputState();
        return;
    }
    if (actor->m_nCarrierValue == 3) {
        StepSteeredActor(*actor, dt);
        return;
    }
    // The cap holds for modes 5 and 7 and for the sub-steps. The blocked branch and mode 6 advance
    // by the full dt.
    const float c = std::min(dt, kPlayerFrameCap);
    const int32_t mode = actor->m_nMovementMode;
    CCharacter* character = AsCharacter(actor);
    if (mode == 7 || mode == 5) {
        actor->UpdateMovement(c);
        actor->SyncModel();
        model->m_vPosition = actor->m_vPosition;
        // UpdateMovement can end the mode, which shows only against the value saved before the
        // call. The end of mode 5 also cancels the state and asks for a ground snap on the next
        // frame.
        if (actor->m_nMovementMode != mode) {
            if (mode == 5) {
                CancelState();
                m_nResync = 1;
            }
            m_nFacing = static_cast<uint8_t>(actor->m_nHeading);
            CancelMoving(*actor);
        }
    } else if (BlocksMovement(*actor)) {
        // Bit 0x80000 works once: it is answered with a request and cleared here, so the following
        // frames do not answer again.
        if (character && (character->m_nStateWord & 0x80000u)) {
            if (m_pSocket)
                Register(m_pSocket->Request_6_12());
            character->m_nStateWord &= ~0x80000u;
        }
        CancelMoving(*actor);
        // Among the blocking bits only 0x10000 lets a movement in progress run on; under the
        // others the character stays in place.
        if (character && (character->m_nStateWord & 0x10000u)) {
            actor->UpdateMovement(dt);
            actor->SyncModel();
            model->m_vPosition = actor->m_vPosition;
        }
    } else if (mode == 6) {
        actor->UpdateMovement(dt);
        // An attack-follow keeps the player facing the actor it follows: the state's target,
        // which is also the attack target.
        if (m_nState == PLAYER_STATE_ATTACK_FOLLOW) {
            if (CActor* target = FindMobile(m_nStateTargetId))
                actor->SetHeadingFromDelta(target->m_vPosition.x - model->m_vPosition.x,
                                           target->m_vPosition.z - model->m_vPosition.z);
        }
        actor->SyncModel();
        model->m_vPosition = actor->m_vPosition;
        // When mode 6 ends, OnActionMoveEnded decides whether the action is over or the
        // attack-follow resumes. It must run after the update, because it returns early while the
        // mode is still 6.
        if (actor->m_nMovementMode != 6) {
            m_nFacing = static_cast<uint8_t>(actor->m_nHeading);
            m_nResync = 1;
            OnActionMoveEnded();
        }
    } else {
        StepSubFrames(*actor, *model, c);
    }
    // Camera flags last one frame, so held camera input has to be set again before the next one.
    m_nCameraFlags = 0;
    // The key and state steps write the result of SlideMove to the model alone. Without this copy
    // the actor would stay behind at its old position.
    actor->m_vPosition.x = model->m_vPosition.x;
    actor->m_vPosition.y = model->m_vPosition.y;
    actor->m_vPosition.z = model->m_vPosition.z;
    actor->m_vPosition.w = model->m_vPosition.w;
    const float point[3] = {model->m_vPosition.x, model->m_vPosition.y, model->m_vPosition.z};
    AppendTrailPoint(point);
}

// A frame is cut into short steps so that state changes and collisions are handled at a fine
// grain. In each one a forced move comes first, then the state, and the keys act only if StepState
// returns 0. The loop runs at least once, even for a frame of length 0.
void CPlayerController::StepSubFrames(CMobileActor& actor, CActorModel& model, float c)
{
    float r = c;
    do {
        const float h = std::min(r, kPlayerSubStep);
        // A paused forced move still uses up the sub-step, which keeps both states and keys from
        // moving the player.
        if (m_nForcedActive) {
            if (!m_nForcedPaused)
                StepForcedMove(actor, model, h);
        } else if (StepState(actor, model, h) == 0) {
            // Option byte 0 alone picks camera-relative steering: the interface's steering word
            // is non-zero only while the pointer drives the camera, and nothing here does.
            if (g_UserOptions.OptionBytes[0] == 1)
                MoveCameraRelative(actor, model, h);
            else
                MoveByKeys(actor, model, h);
        }
        r -= h;
        // What rounding leaves of a frame after its last whole sub-step is no step of its own.
    } while (r > kSubStepRest);
}

// Without movement bits the actor turns in place or idles; with them it moves straight or along an
// arc. Autorun counts as a held forward key.
void CPlayerController::MoveByKeys(CMobileActor& actor, CActorModel& model, float h)
{
    uint8_t bits = m_nInputFlags & 0x0F;
    const uint8_t turn = m_nInputFlags & 0xF0;
    if (m_nState == PLAYER_STATE_AUTORUN)
        bits |= kInputForward;
    if (bits == 0) {
        // The comparison is exact: with both turn bits held neither matches, the actor does not
        // turn, and CancelMoving is skipped because `turn` is not 0.
        if (turn == kInputTurnLeft || turn == kInputTurnRight) {
            actor.TurnBy((turn == kInputTurnLeft ? -kTurnRate : kTurnRate) * h * kKeyStrength);
            const CCharacter* character = AsCharacter(&actor);
            if (character && (character->m_nStateWord & 0x20000000u)) {
                S_TASK_MESSAGE slot(kTaskSkillSlots, TASK_KIND_DATA, 0x6000C);
                SendTaskMessage(slot);
            }
        } else {
            actor.UpdateMovement(h);
            if (turn == 0)
                CancelMoving(actor);
        }
        RefreshModelFacing(actor, model);
        ReportOwnPosition(actor, 0, 0);
        if (turn == kInputTurnLeft || turn == kInputTurnRight)
            PlayLocomotionMotion(actor, turn, false);
        m_nFacing = static_cast<uint8_t>(actor.m_nHeading);
        return;
    }
    float speed = GetMoveSpeed(actor);
    S_VECTOR4 v;
    float s = 0.0f;
    // m_nFacing takes the direction of travel while the actor keeps its own heading, so a strafing
    // player looks ahead and moves sideways.
    m_nFacing = static_cast<uint8_t>(ComputeMoveVector(v, s, actor.m_nHeading, bits));
    if (m_nState == PLAYER_STATE_AUTORUN)
        s = 1.0f;
    if (bits & kInputBackward)
        speed *= 0.5f;
    speed = s * speed;
    S_VECTOR4 target = model.m_vPosition;
    float turnAmount = 0.0f;
    if (turn == kInputTurnLeft || turn == kInputTurnRight) {
        turnAmount = (turn == kInputTurnLeft ? -kTurnRate : kTurnRate) * h * kKeyStrength;
        // q is at right angles to v, toward the side of the turn: for v = (0, 1), left gives (1,
        // 0) and right gives (-1, 0).
        S_VECTOR4 q = turn == kInputTurnLeft ? S_VECTOR4{v.z, 0.0f, -v.x, 0.0f} : S_VECTOR4{-v.z, 0.0f, v.x, 0.0f};
        // Going backward reverses v and with it q. The flip makes a left turn bend toward the same
        // side of the world as it does going forward.
        if (bits & kInputBackward) {
            q.x = -q.x;
            q.z = -q.z;
        }
        const float a = speed != 0.0f ? h : 0.0f;
        // The path is an arc: sin gives the advance along v, 1 - cos the drift along q. At speed
        // 300 and h = 0.02 that is about 6 units ahead and 0.06 to the side.
        const float dx = speed * std::sin(a) * v.x + speed * (1.0f - std::cos(a)) * q.x;
        const float dz = speed * std::sin(a) * v.z + speed * (1.0f - std::cos(a)) * q.z;
        m_nFacing = static_cast<uint8_t>(HeadingIndexFromDeltaF(dx, dz) - 90);
        target.x += dx;
        target.z += dz;
    } else {
        target.x += v.x * (speed * h);
        target.z += v.z * (speed * h);
    }
    // Turned only after the move vector was taken, so this sub-step travels by the heading it
    // started with and the next one uses the new heading.
    actor.TurnBy(turnAmount);
    RefreshModelFacing(actor, model);
    // The speed is tested after the backward halving: a player with speed 300 backs up at 150 and
    // gets the walking motion.
    PlayLocomotionMotion(actor, bits, speed < 250.0f);
    S_VECTOR4 result = target;
    SlideMove(result, actor, model.m_vPosition, target, 1, 0);
    model.m_vPosition = result;
    m_nMovedByKeys = 1;
}

// Turns the actor toward the direction the camera flags ask for and moves it along its new facing.
// There is no strafing here, so the forward motion fits each direction.
void CPlayerController::MoveCameraRelative(CMobileActor& actor, CActorModel& model, float h)
{
    if (m_nState != PLAYER_STATE_AUTORUN && (m_nCameraFlags & 0x0F) == 0) {
        actor.UpdateMovement(h);
        RefreshModelFacing(actor, model);
        CancelMoving(actor);
        ReportOwnPosition(actor, 0, 0);
        return;
    }
    S_MATRIX44 view;
    if (!GetActorCamera().GetViewMatrix(view))
        return;
    // The view axis is the view matrix's third column; the player moves away from the eye.
    const S_VECTOR4 axis = {-view.m[0][2], 0.0f, -view.m[2][2], 0.0f};
    const int32_t g = HeadingOfVector(axis);
    const int32_t e = actor.m_nHeading;
    int32_t t = e;
    // The flags are read relative to the view heading g. Without them, which happens only in
    // autorun, the target heading stays the actor's own.
    if (m_nCameraFlags & 0x0F) {
        S_VECTOR4 unused;
        float s = 0.0f;
        t = ComputeMoveVector(unused, s, g, m_nCameraFlags);
    }
    // Autorun eases in by going half the way: from heading 10 toward 50 it aims at 30.
    if (m_nState == PLAYER_STATE_AUTORUN)
        t = WrapHeadingByte(e + WrapHeadingByte(t - e) / 2);
    int32_t k = WrapHeadingByte(t - e);
    // A turn faster than 120 units per second is cut to a third. At h = 0.02 the limit is 2.4
    // units, so a difference of 20 becomes 6 while one of 2 is taken whole. The test of h also
    // prevents a division by zero.
    if (h > 0.0f && static_cast<float>(std::abs(k)) / h > 120.0f)
        k = k / 3;
    const int32_t n = WrapHeadingByte(e + k);
    m_nFacing = static_cast<uint8_t>(n);
    // The heading is stored as a signed byte, so values above 89 move down one circle: 100 becomes
    // -80.
    actor.m_nHeading = static_cast<int8_t>(n > 89 ? n - 180 : n);
    actor.m_fHeadingFraction = 0.0f;
    SetModelFacing(model, n);
    const float speed = GetMoveSpeed(actor) * 1.0f;
    S_VECTOR4 target = model.m_vPosition;
    target.x += model.m_vFacing.x * (speed * h);
    target.z += model.m_vFacing.z * (speed * h);
    S_VECTOR4 result = target;
    SlideMove(result, actor, model.m_vPosition, target, 1, 0);
    model.m_vPosition = result;
    m_nMovedByKeys = 0;
    PlayLocomotionMotion(actor, kInputForward, speed < 250.0f);
}

// Walks to the destination of the notice with input ignored. On arrival it answers the server once
// and turns to the ordered heading. Later sub-steps only advance that turn, and the keys stay
// locked until OnForcedMoveEnd.
void CPlayerController::StepForcedMove(CMobileActor& actor, CActorModel& model, float h)
{
    if (m_nForcedArrived) {
        actor.UpdateMovement(h);
        RefreshModelFacing(actor, model);
        return;
    }
    int32_t interrupted = 0;
    int32_t arrived = 0;
    ApproachStep(interrupted, arrived, actor, model, h, m_vDestination, 1, 0);
    m_nForcedArrived = arrived;
    if (!arrived)
        return;
    CancelMoving(actor);
    if (m_pSocket)
        Register(m_pSocket->Request_6_10());
    actor.StartTurn(static_cast<int8_t>(m_nForcedDirection), 0.5f);
    RefreshModelFacing(actor, model);
}

// Moves the steered actor with the own player's states and keys, in one step of the capped frame,
// and then sets the own player on it.
void CPlayerController::StepSteeredActor(CMobileActor& own, float dt)
{
    CMobileActor* steered = FindMobile(m_nSteeredId);
    if (!steered || (steered->m_nFlags & ACTOR_FLAG_CHARACTER) == 0)
        return;
    CActorModel* model = steered->GetModel();
    if (!model)
        return;
    const float c = std::min(dt, kPlayerFrameCap);
    if (StepState(*steered, *model, c) == 0) {
        // As for the own actor, option byte 0 alone picks camera-relative steering (the pointer
        // never drives the camera here, so the interface's steering word stays 0).
        if (g_UserOptions.OptionBytes[0] == 1)
            MoveCameraRelative(*steered, *model, c);
        else
            MoveByKeys(*steered, *model, c);
    }
    // The attack-follow and the action approach move through approach requests of their own, so
    // the regular position synchronisation is left out for them.
    if (m_nState != PLAYER_STATE_ATTACK_FOLLOW && m_nState != PLAYER_STATE_ACTION)
        UpdatePositionSync(*steered, *model, dt);
    own.PlaceOnCarrier(*steered);
    own.SyncModel();
    if (CActorModel* ownModel = own.GetModel())
        ownModel->m_vPosition = own.m_vPosition;
    m_nCameraFlags = 0;
    steered->m_vPosition = model->m_vPosition;
}

// Turns the steered actor, or the own one if none is found, and only with no state or in autorun,
// since the other states set the heading themselves.
void CPlayerController::TurnSteeredActor(float v)
{
    if (m_nCameraFollowsSteered || (m_nState != PLAYER_STATE_NONE && m_nState != PLAYER_STATE_AUTORUN))
        return;
    CMobileActor* actor = FindMobile(m_nSteeredId);
    if (!actor) {
        actor = FindOwnActor();
        if (!actor || BlocksMovement(*actor))
            return;
        if (IActionController* controller = actor->GetActionController()) {
            const int32_t group = controller->GetGroup(0);
            // In these groups the call only plays the rest motion; the turn needs another call
            // once the group has changed.
            if (group >= 2 && group <= 5) {
                controller->PlayRest(2, 0);
                return;
            }
        }
    }
    if ((actor->m_nFlags & ACTOR_FLAG_CHARACTER) == 0)
        return;
    // An input of 0.1 turns by 5 units, which is 10 degrees.
    actor->TurnBy(v * 50.0f);
    if (CActorModel* model = actor->GetModel())
        RefreshModelFacing(*actor, *model);
}

void CPlayerController::FacePoint(int32_t x, int32_t z)
{
    CMobileActor* own = FindOwnActor();
    if (!own)
        return;
    // The arguments are whole units while m_Position holds thousandths, hence the division.
    const int32_t dx = x - own->m_Position.x / 1000;
    const int32_t dz = z - own->m_Position.z / 1000;
    // A point the player already stands on gives no direction to turn to.
    if (dx == 0 && dz == 0)
        return;
    own->StartTurn(static_cast<int8_t>(HeadingIndexFromDelta(dx, dz) - 90), 0.5f);
}
