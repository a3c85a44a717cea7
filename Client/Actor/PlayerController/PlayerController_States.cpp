// The automatic movement states: follow, go to point, approach the target, attack-follow,
// autorun and the approach for an action, with the approach requests they send.
#include "Client/Actor/PlayerController/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/MobileActor/Heading.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Base/TaskNode.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/Formats/DataTable.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/UserOptions.h"
#include "Client/Net/GameClientSocket.h"

namespace {

// The UI manager's system message of an indexed text, and the texts that refuse an attack: the
// slot-0 item is not shown, or the match mode does not allow attacks.
constexpr int32_t kSystemMessageCommand = 0x1001D;
constexpr int32_t kTextSlot0Hidden = 412;
constexpr int32_t kTextAttackMode = 411;
// The mode of an approach to a dead non-player character (its corpse).
constexpr int32_t kCorpseApproachMode = 20;

// The grace time after a key during an approach, in seconds.
float GraceTime()
{
    // The option byte counts whole seconds. With 0 the first sub-step with a key held already ends
    // the approach.
    return static_cast<float>(g_UserOptions.OptionBytes[9]);
}

// Leaves an action outside mover state 8 running, so ending an approach does not cut it off.
void CancelMoving(CMobileActor& actor)
{
    if (actor.IsMoverInState8())
        actor.CancelAction();
}

// Dead is 0x100 without 0x200; both bits together mean resting. A null character does not count as
// dead.
bool IsDeadWord(const CCharacter* character)
{
    return character && (character->m_nStateWord & 0x300u) == 0x100u;
}

bool IsDeadCharacter(CActor* actor)
{
    return IsDeadWord(actor ? AsCharacter(actor) : nullptr);
}

// The approach step of an action or attack: 500 beyond 1000 units of range, 200 beyond 400,
// else 100.
int32_t ApproachMargin(float range)
{
    // The limits themselves belong to the lower step: a range of exactly 1000 gives 200 and one of
    // exactly 400 gives 100.
    return range > 1000.0f ? 500 : (range > 400.0f ? 200 : 100);
}

// The approach range of an action of range x: 200 below 200 units, else 80 percent of it.
int32_t ActionApproachRange(float x)
{
    // The result is not monotonic: a range of 199 gives 200, 200 gives 160, and 250 gives 200
    // again.
    return x < 200.0f ? 200 : static_cast<int32_t>(0.8f * x);
}

// A skill's target type (byte column 7 of its main row; 2 without a row) and whether its
// posture column (6) asks for resting.
int32_t SkillTargetType(const CSkillRecord& skill)
{
    const CTableRowRef& row = skill.GetMainRow();
    // In StartAction type 1 starts an engagement and type 2 ends one, so a skill without a row
    // counts as one that ends the attack.
    return row.IsValid() ? row.GetInt(7) : 2;
}

bool IsRestingAction(const CSkillRecord& skill)
{
    const CTableRowRef& row = skill.GetMainRow();
    return row.IsValid() && row.GetInt(6) == 3;
}

// The level entry's range flag (bit 0x20 of its flag byte).
bool HasLevelRangeFlag(const CSkillRecord& skill, int32_t level)
{
    return (skill.GetLevelEntry(static_cast<uint8_t>(level)).nWord5 & 0x20u) != 0;
}

// The approach's rest: with rest 1 the own character sits down, and one already resting (state
// bits 0x300) holds its place. Returns the hold flag.
int32_t RestForApproach(CMobileActor& own, int32_t rest)
{
    if (rest != 1)
        return 0;
    CCharacter* character = AsCharacter(&own);
    if (!character)
        return 0;
    // Has to come before the test below, which reads the state word for the resting bits that
    // decide whether the character holds its place.
    character->SetResting(1, 0);
    return (character->m_nStateWord & 0x300u) == 0x300u;
}

// Where the approach ends: the own position when it holds, else one approach step toward `point`.
void ApproachGoal(int32_t goal[3], CMobileActor& own, const int32_t point[3], int32_t range, int32_t margin,
                  int32_t hold)
{
    // The whole goal is filled with the own position first, so a holding character gets a complete
    // point and its approach ends where it stands.
    const int32_t from[3] = {own.m_Position.x, own.m_Position.y, own.m_Position.z};
    goal[0] = from[0];
    goal[1] = from[1];
    goal[2] = from[2];
    if (hold)
        return;
    int8_t heading = 0;
    int32_t step = 0;
    // The step is worked out between two distances, the range and the range less the margin: a
    // range of 400 with a margin of 200 passes 400 and 200.
    ComputeApproachStep(heading, own, point, range, range - margin, step);
    StepAlongHeading(goal, from, heading, step);
}

} // namespace

// Advances the current state by one sub-step. A result other than 0 means the state has used it; 0
// lets the keys or the camera steering act in the same sub-step.
int32_t CPlayerController::StepState(CMobileActor& actor, CActorModel& model, float h)
{
    switch (m_nState) {
    case PLAYER_STATE_FOLLOW: return StepFollow(actor, model, h);
    case PLAYER_STATE_GO_TO_POINT: return StepGoToPoint(actor, model, h);
    case PLAYER_STATE_APPROACH: return StepApproach(actor, model, h);
    case PLAYER_STATE_ATTACK_FOLLOW: return StepAttackFollow(actor, h);
    case PLAYER_STATE_ACTION: return StepActionApproach(actor, h);
    case PLAYER_STATE_AUTORUN:
        // Pressing forward or backward ends autorun unless camera input is present. The result is
        // 0 either way, because autorun itself is carried out by the key and camera steps.
        if ((m_nCameraFlags & 0x0F) == 0 && (m_nInputFlags & (kInputForward | kInputBackward)) != 0)
            m_nState = PLAYER_STATE_NONE;
        return 0;
    default: return 0;
    }
}

// One step toward a destination, shared by follow, approach and the forced move. The caller sets
// three distances beforehand: m_fRangeSquared starts a walk, m_fInnerRangeSquared ends it, and
// m_fRange is the stopping distance the last step aims for.
int32_t CPlayerController::ApproachStep(int32_t& interrupted, int32_t& arrived, CMobileActor& actor,
                                        CActorModel& model, float h, const S_VECTOR4& destination,
                                        int32_t ignoreInput, int32_t sendDirection)
{
    // While a key is held the approach waits and the result 0 lets the keys move the player. If
    // the input lasts longer than the grace time the state ends; if it stops sooner the approach
    // goes on and the timer is refilled.
    if (m_nInputFlags != 0 && !ignoreInput) {
        m_fTimer -= h;
        if (m_fTimer < 0.0f) {
            interrupted = 1;
            m_nState = PLAYER_STATE_NONE;
        }
        return 0;
    }
    m_fTimer = GraceTime();
    const float dx = destination.x - model.m_vPosition.x;
    const float dz = destination.z - model.m_vPosition.z;
    const float l = dx * dx + dz * dz;
    // At distance 0 there is no direction, so this case arrives at once and skips the heading and
    // the later division by the length.
    bool arrive = l == 0.0f;
    if (!arrive) {
        actor.SetHeadingFromDelta(std::trunc(10.0f * dx), std::trunc(10.0f * dz));
        const S_HEADING_ENTRY& e = HeadingEntry(actor.m_nHeading);
        model.m_vFacing = {static_cast<float>(e.x) * 0.001f, 0.0f, static_cast<float>(e.z) * 0.001f, 1.0f};
        m_nFacing = static_cast<uint8_t>(actor.m_nHeading);
        // Two ranges keep the player from starting and stopping at a single border. With an outer
        // range of 350 and an inner one of 250, a standing player waits until the target is 350
        // away, then walks until it is closer than 250.
        if (m_nApproaching == 0) {
            if (l < m_fRangeSquared)
                arrive = true;
            else
                m_nApproaching = 1;
        }
        if (!arrive && l < m_fInnerRangeSquared) {
            m_nApproaching = 0;
            arrive = true;
        }
    }
    if (arrive) {
        CancelMoving(actor);
        ReportOwnPosition(actor, sendDirection, 0);
        arrived = 1;
        return 1;
    }
    const float speed = GetMoveSpeed(actor);
    const float length = std::sqrt(l);
    const float ux = dx / length;
    const float uz = dz / length;
    const float t = length - m_fRange;
    const float w = speed * h;
    // The last step goes 5 units past the stopping distance, because the arrival test is a strict
    // less-than. With 60 units to go, a range of 50 and a full step of 12, t is 10 and the step
    // 15, which leaves 45.
    const float step = t < w ? t + 5.0f : w;
    const S_VECTOR4 target = {model.m_vPosition.x + ux * step, model.m_vPosition.y, model.m_vPosition.z + uz * step,
                              model.m_vPosition.w};
    S_VECTOR4 result = target;
    const int32_t stoppedBy = SlideMove(result, actor, model.m_vPosition, target, 1, m_nStateTargetId);
    model.m_vPosition = result;
    model.m_vFacing = {ux, 0.0f, uz, 1.0f};
    // The fixed-point position follows within the sub-step, before the reports below, cut to whole
    // thousandths.
    actor.m_Position = {static_cast<int32_t>(result.x * 1000.0f), static_cast<int32_t>(result.y * 1000.0f),
                        static_cast<int32_t>(result.z * 1000.0f)};
    // Bumping into the target counts as arrival even outside the inner range, or a bulky target
    // could never be reached. The test for 0 keeps a move without a target from matching a slide
    // that nothing stopped.
    if (m_nStateTargetId != 0 && stoppedBy == m_nStateTargetId) {
        CancelMoving(actor);
        ReportOwnPosition(actor, sendDirection, 0);
        arrived = 1;
        return 1;
    }
    // Code 2 with motion 59 or 69 is the forward row of the key movement's table: running above
    // 250, else walking.
    actor.StartMoveMotion(2, speed > 250.0f ? 59 : 69);
    const float ex = destination.x - result.x;
    const float ez = destination.z - result.z;
    // Measured again from the position actually reached, so arrival is known in the same sub-step.
    if (ex * ex + ez * ez < m_fInnerRangeSquared) {
        ReportOwnPosition(actor, sendDirection, 0);
        arrived = 1;
    } else {
        arrived = 0;
    }
    return 1;
}

// Checks the target anew on each sub-step before it steps toward it. A target that is gone or in
// another location ends the state, and `interrupted` tells the caller.
int32_t CPlayerController::StepApproachActor(int32_t& interrupted, int32_t& arrived, CMobileActor& actor,
                                             CActorModel& model, float h, int32_t sync)
{
    CActor* target = GetActorWorld().FindWorldActor(m_nStateTargetId);
    const CCharacter* character = target ? AsCharacter(target) : nullptr;
    bool ok = target != nullptr;
    // An actor without the listed flag is still accepted if it is a player character with a party
    // membership.
    if (ok && (target->m_nFlags & ACTOR_FLAG_LISTED) == 0) {
        const CPlayerCharacter* player = AsPlayerCharacter(target);
        ok = player && player->GetPartyMembership() != 0;
    }
    if (ok && character && character->m_nLocationCode != GetActorWorld().OwnLocation())
        ok = false;
    if (!ok) {
        interrupted = 1;
        m_nState = PLAYER_STATE_NONE;
        return 0;
    }
    S_VECTOR4 destination = target->m_vPosition;
    // For targets that are neither characters nor flagged as such, the position comes from the
    // current target record when there is one.
    if (!character && !(AsActorKinds1To17(target) && (target->m_nFlags & ACTOR_FLAG_CHARACTER))) {
        if (const S_TARGET* current = GetActorWorld().GetTargetRecord(0))
            destination = current->GetPositionVec4();
    }
    return ApproachStep(interrupted, arrived, actor, model, h, destination, 0, sync);
}

// Both results are dropped: arriving does not end a follow, so the distance is tested again on
// each sub-step and the walk resumes when the target moves away.
int32_t CPlayerController::StepFollow(CMobileActor& actor, CActorModel& model, float h)
{
    int32_t interrupted = 0;
    int32_t arrived = 0;
    return StepApproachActor(interrupted, arrived, actor, model, h, 0);
}

// Walks to m_vDestination without a target. A key ends it at once, with no grace time.
int32_t CPlayerController::StepGoToPoint(CMobileActor& actor, CActorModel& model, float h)
{
    if (m_nInputFlags != 0) {
        m_nState = PLAYER_STATE_NONE;
        return 0;
    }
    const float dx = m_vDestination.x - model.m_vPosition.x;
    const float dz = m_vDestination.z - model.m_vPosition.z;
    // Within 25 units the point counts as reached.
    if (dx * dx + dz * dz < 625.0f) {
        m_nState = PLAYER_STATE_NONE;
        CancelMoving(actor);
        return 1;
    }
    const float speed = GetMoveSpeed(actor);
    actor.StartMoveMotion(2, speed > 250.0f ? 59 : 69);
    const float length = std::sqrt(dx * dx + dz * dz);
    const S_VECTOR4 u = {dx / length, 0.0f, dz / length, 0.0f};
    // Cut to the remaining distance, so the player does not run past the point and turn back.
    const float step = std::min(speed * h, length);
    const S_VECTOR4 target = {model.m_vPosition.x + u.x * step, model.m_vPosition.y, model.m_vPosition.z + u.z * step,
                              model.m_vPosition.w};
    S_VECTOR4 result = target;
    SlideMove(result, actor, model.m_vPosition, target, 1, 0);
    const float mx = result.x - model.m_vPosition.x;
    const float mz = result.z - model.m_vPosition.z;
    // Less than 2 units of progress in a sub-step counts as being stuck. After 5 seconds of that
    // without a break the walk is given up; one larger move refills the timer.
    if (mx * mx + mz * mz < 4.0f) {
        m_fTimer -= h;
        if (m_fTimer < 0.0f) {
            m_nState = PLAYER_STATE_NONE;
            CancelMoving(actor);
            return 1;
        }
    } else {
        m_fTimer = 5.0f;
    }
    model.m_vPosition = result;
    model.m_vFacing = {u.x, 0.0f, u.z, 1.0f};
    const int32_t heading = HeadingOfVector(u);
    // HeadingOfVector can return more than 89, which is brought into the signed range: 100 becomes
    // -80.
    actor.m_nHeading = static_cast<int8_t>(heading > 89 ? heading - 180 : heading);
    m_nFacing = static_cast<uint8_t>(actor.m_nHeading);
    return 1;
}

// Walks up to the target once and then sends the request the approach was made for. A key ends it
// at once, so the grace time of ApproachStep does not come into play.
int32_t CPlayerController::StepApproach(CMobileActor& actor, CActorModel& model, float h)
{
    if (m_nInputFlags != 0) {
        m_nState = PLAYER_STATE_NONE;
        m_nStateTargetId = 0;
        return 0;
    }
    int32_t interrupted = 0;
    int32_t arrived = 0;
    const int32_t moved = StepApproachActor(interrupted, arrived, actor, model, h, 1);
    if (arrived) {
        ReportOwnPosition(actor, 1, 1);
        // The mode picks the request: a value other than 0 goes out as an attack start with that
        // value, 0 asks the request router for the interaction.
        if (m_nModeValue != 0) {
            SendAttackStart(m_nStateTargetId, static_cast<int16_t>(m_nModeValue));
        } else {
            S_TASK_MESSAGE interact(kTaskRequestRouter, TASK_KIND_DATA, 0x5802);
            SendTaskMessage(interact);
        }
        // Cleared only after sending, since the attack start still needs the target id.
        m_nState = PLAYER_STATE_NONE;
        m_nStateTargetId = 0;
    }
    return moved;
}

// The walking is done by UpdateMovement, which carries on the pull that RequestApproachActor
// started. A key, a missing target or a dead one ends the attack, and the result 0 gives the
// sub-step to the keys.
int32_t CPlayerController::StepAttackFollow(CMobileActor& actor, float h)
{
    CActor* target = GetActorWorld().FindWorldActor(m_nStateTargetId);
    if (m_nInputFlags == 0 && target && !IsDeadCharacter(target)) {
        actor.UpdateMovement(h);
        actor.SyncModel();
        if (CActorModel* model = actor.GetModel())
            model->m_vPosition = actor.m_vPosition;
        return 1;
    }
    EndAttackFollow();
    return 0;
}

// Keeps the actor turned to the target and moving until the action is in range, then stops and
// performs it. Afterwards the state waits for OnActionMoveEnded or OnActionOutOfRange.
int32_t CPlayerController::StepActionApproach(CMobileActor& actor, float h)
{
    if (m_nInputFlags != 0) {
        EndActionApproach();
        return 0;
    }
    CActor* target = m_nSelfTarget ? &actor : GetActorWorld().FindWorldActor(m_nStateTargetId);
    if (!target) {
        EndActionApproach();
        return 0;
    }
    S_VECTOR4 position = target->m_vPosition;
    // Ids from 0xC0000000 up take their position from the target record, refreshed just before it
    // is read.
    if (static_cast<uint32_t>(m_nStateTargetId) > 0xBFFFFFFFu) {
        RefreshCurrentTargetPosition();
        if (const S_TARGET* current = GetActorWorld().GetTargetRecord(0))
            position = current->GetPositionVec4();
    }
    if (!m_nSelfTarget) {
        actor.SetHeadingFromDelta(position.x - actor.m_vPosition.x, position.z - actor.m_vPosition.z);
        // A dead target ends the action only if the skill row's column 2 is 0; with another value
        // the action may go on against it.
        if (m_nActionTableValue == 0 && IsDeadCharacter(target)) {
            EndActionApproach();
            return 0;
        }
    }
    // A blocked or already performed action holds its place. Returning 1 keeps the keys from
    // acting, and the action is not sent a second time.
    if (m_nActionBlocked || m_nActionPending)
        return 1;
    actor.UpdateMovement(h);
    actor.SyncModel();
    if (CActorModel* model = actor.GetModel())
        model->m_vPosition = actor.m_vPosition;
    if (m_nUseDistance) {
        const float dx = position.x - actor.m_vPosition.x;
        const float dy = position.y - actor.m_vPosition.y;
        const float dz = position.z - actor.m_vPosition.z;
        // The range is compared squared and in three dimensions; a distance exactly equal to it is
        // still too far.
        if (m_fRangeSquared <= dx * dx + dy * dy + dz * dz)
            return 1;
    } else {
        const CSkillRecord* skill = GetActorWorld().FindSkill(m_nActionId);
        if (!skill)
            return 0;
        if (HasLevelRangeFlag(*skill, m_nActionLevel))
            return 1;
    }
    // The stop goes out before the action, so the approach has ended when PerformAction reports
    // the position.
    RequestStop();
    m_nApproaching = 0;
    PerformAction(actor);
    return 1;
}

// Sets up the action state and either performs at once or asks for an approach that
// StepActionApproach finishes. A running attack-follow is not cancelled but carried along in
// m_nEngaged, so that OnActionMoveEnded can resume it.
void CPlayerController::StartAction(int32_t actionId, int32_t level, float range, int32_t self, int32_t useDistance)
{
    CMobileActor* own = FindOwnActor();
    const CDataTable* table = g_DataTableRegistry.GetTable(kSkillTableId);
    const int32_t key = actionId;
    // The lookup passes a single number as the key, so a table with another count of key columns
    // is treated as having no row.
    const CTableRowRef row = (table && table->GetKeyColumnCount() == 1) ? table->FindRow(&key) : CTableRowRef();
    if (row.IsValid() && row.GetInt(0) == 1 && row.GetInt(1) == 0) {
        // An action on oneself is performed at once.
        if (m_pfnPerformAction)
            m_pfnPerformAction(actionId, level, static_cast<int32_t>(GetActorWorld().OwnPlayerId()));
        if (m_nState == PLAYER_STATE_ACTION)
            CancelState();
        return;
    }
    m_nActionTableValue = row.IsValid() ? row.GetInt(2) : 0;
    const int32_t target = GetActorWorld().GetTargetId(0);
    // Kept because m_nState is overwritten below, while the choices about engagement and stopping
    // depend on the state before.
    const int32_t previous = m_nState;
    // From an action or attack-follow the new action takes over without a stop; the other states
    // are ended and the position reported first.
    if (previous != PLAYER_STATE_ACTION && previous != PLAYER_STATE_ATTACK_FOLLOW) {
        CancelState();
        if (own) {
            ReportOwnPosition(*own, 0, 0);
            CancelMoving(*own);
        }
    }
    m_nSelfTarget = self;
    m_nEngaged = (previous == PLAYER_STATE_ATTACK_FOLLOW || (previous == PLAYER_STATE_ACTION && m_nEngaged)) ? 1 : 0;
    m_nActionLevel = level;
    // The action aims at 80 percent of its range, which leaves room for a target that moves: a
    // range of 500 gives 400, squared 160000.
    m_fRange = 0.8f * range;
    m_fRangeSquared = m_fRange * m_fRange;
    m_nActionPending = 0;
    m_nActionBlocked = 0;
    m_nActionId = actionId;
    // The two ids start out equal. Later handlers compare them to tell whether the performed
    // action still belongs to the current target.
    m_nStateTargetId = m_nActionTargetId = target;
    m_nState = PLAYER_STATE_ACTION;
    m_nUseDistance = useDistance;
    const CSkillRecord* skill = GetActorWorld().FindSkill(actionId);
    if (!skill)
        return;
    const int32_t targetType = SkillTargetType(*skill);
    // Such a skill does not go with an attack, so the engagement ends here and will not be resumed
    // after the action.
    if (targetType == 2 && m_nEngaged) {
        ClearAttackTarget();
        SendAttackStop();
        m_nEngaged = 0;
    }
    const bool resting = IsRestingAction(*skill);
    // An action on oneself needs no range. A stop is sent only if an approach from the earlier
    // action or attack is still running.
    if (self) {
        if (m_nApproaching && (m_nEngaged || previous == PLAYER_STATE_ACTION))
            RequestStop();
        m_nApproaching = 0;
        if (own)
            PerformAction(*own);
        return;
    }
    CActor* targetActor = GetActorWorld().FindWorldActor(target);
    if (!targetActor || !own || !own->GetModel()) {
        // The state is already ACTION here, so CancelState goes through EndActionApproach, which
        // also tells the action panel.
        CancelState();
        return;
    }
    // Turned toward the target as the approach step turns: the model faces it at once, so an
    // action performed in range does not start facing away.
    own->SetHeadingFromDelta(std::trunc(10.0f * (targetActor->m_vPosition.x - own->m_vPosition.x)),
                             std::trunc(10.0f * (targetActor->m_vPosition.z - own->m_vPosition.z)));
    own->GetModel()->m_vFacing = own->GetForwardVector();
    m_nFacing = static_cast<uint8_t>(own->m_nHeading);
    bool inRange = false;
    if (useDistance) {
        const float dx = targetActor->m_vPosition.x - own->m_vPosition.x;
        const float dy = targetActor->m_vPosition.y - own->m_vPosition.y;
        const float dz = targetActor->m_vPosition.z - own->m_vPosition.z;
        inRange = m_fRangeSquared > dx * dx + dy * dy + dz * dz;
    } else {
        inRange = !HasLevelRangeFlag(*skill, level);
    }
    if (inRange) {
        // Stops the earlier movement before the action is performed; a player who was neither
        // approaching nor engaged has nothing to stop.
        if (m_nApproaching || m_nEngaged)
            RequestStop();
        m_nApproaching = 0;
        if (resting)
            if (CCharacter* character = AsCharacter(own))
                character->SetResting(1, 0);
        if (targetType == 1)
            m_nEngaged = 1;
        PerformAction(*own);
        return;
    }
    // Out of range the server is asked for the approach. A range of 500 asks for 400 with a margin
    // of 200, the same 400 the distance test uses.
    RequestApproachActor(target, ActionApproachRange(range), ApproachMargin(range), resting ? 1 : 0);
    m_nApproaching = 1;
    if (targetType == 1)
        m_nEngaged = 1;
}

// The position goes out before the action, so the server judges it from where the player stands.
// The pending flag then holds StepActionApproach until the outcome is known.
void CPlayerController::PerformAction(CMobileActor& actor)
{
    ReportOwnPosition(actor, 1, 1);
    if (m_pfnPerformAction)
        m_pfnPerformAction(m_nActionId, m_nActionLevel, m_nStateTargetId);
    m_nActionPending = 1;
}

// Moves closer after a refused action. Clearing the pending flag lets StepActionApproach try
// again. A notice without a pending action, or one from before a change of target, is ignored.
void CPlayerController::OnActionOutOfRange()
{
    if (m_nState != PLAYER_STATE_ACTION || !m_nActionPending || m_nActionTargetId != m_nStateTargetId)
        return;
    // m_fRange already holds 80 percent of the range, so it is only raised to the minimum of 200
    // and not scaled again.
    RequestApproachActor(m_nStateTargetId, std::max(200, static_cast<int32_t>(m_fRange)), ApproachMargin(m_fRange), 1);
    m_nApproaching = 1;
    m_nActionPending = 0;
}

// Works as a switch: following the same target again ends the follow.
void CPlayerController::Follow(int32_t id)
{
    if (m_nCameraFollowsSteered)
        return;
    if (m_nState == PLAYER_STATE_FOLLOW && m_nStateTargetId == id) {
        m_nState = PLAYER_STATE_NONE;
        m_nStateTargetId = 0;
        m_nApproaching = 0;
        return;
    }
    // A follow of another target is not cancelled beforehand, so if StartFollow refuses the new
    // one, the old follow goes on.
    if (m_nState != PLAYER_STATE_FOLLOW)
        CancelState();
    StartFollow(id);
}

void CPlayerController::StartFollow(int32_t id)
{
    CActor* target = GetActorWorld().FindWorldActor(id);
    if (!target || static_cast<uint32_t>(id) == GetActorWorld().OwnPlayerId())
        return;
    if (const CPlayerCharacter* player = AsPlayerCharacter(target)) {
        if (player->m_nLocationCode != GetActorWorld().OwnLocation())
            return;
        const int32_t membership = player->GetPartyMembership();
        // Members with the values 1 and 2 can be followed without a model; other player characters
        // need one.
        if (membership != 1 && membership != 2 && target->GetModel() == nullptr)
            return;
    }
    m_nState = PLAYER_STATE_FOLLOW;
    m_nStateTargetId = id;
    // Starting at 0 means a player already inside the outer range does not walk until the target
    // moves off.
    m_nApproaching = 0;
    const float radius = static_cast<float>(target->GetRadius());
    // With a target radius of 50 the walk starts at 350 units and stops at 250.
    m_fRangeSquared = (radius + 300.0f) * (radius + 300.0f);
    m_fRange = radius + 200.0f;
    m_fInnerRangeSquared = m_fRange * m_fRange;
    m_fTimer = GraceTime();
    S_TASK_MESSAGE hud(kTaskHudTargetPanel, TASK_KIND_DATA, 0x50049);
    SendTaskMessage(hud);
}

// The coordinates are whole units, not thousandths. The earlier state is cancelled before the
// checks, so a call for a dead or missing own player still ends it.
void CPlayerController::GoToPoint(int32_t x, int32_t y, int32_t z, float a, float b, float c)
{
    if (m_nCameraFollowsSteered)
        return;
    CancelState();
    CMobileActor* own = FindOwnActor();
    if (!own || IsDeadCharacter(own))
        return;
    m_nState = PLAYER_STATE_GO_TO_POINT;
    m_vDestination = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f};
    m_vDestinationExtra = {a, b, c, 0.0f};
    // The time the walk may be stuck before StepGoToPoint gives up.
    m_fTimer = 5.0f;
}

// Autorun needs no target. Starting it first ends the running state with the requests that state
// requires.
void CPlayerController::ToggleAutorun()
{
    if (m_nState == PLAYER_STATE_AUTORUN) {
        m_nState = PLAYER_STATE_NONE;
        return;
    }
    CancelState();
    m_nState = PLAYER_STATE_AUTORUN;
}

// Sets up a single walk to the target; `mode` is kept for the request StepApproach sends on
// arrival.
void CPlayerController::StartApproach(int32_t id, int32_t distance, int32_t mode)
{
    CancelState();
    CActor* target = GetActorWorld().FindWorldActor(id);
    if (!target)
        return;
    m_nStateTargetId = id;
    m_nState = PLAYER_STATE_APPROACH;
    m_nModeValue = mode;
    // Set to 1, it skips the outer range, so the player walks to the inner range even from close
    // by.
    m_nApproaching = 1;
    // For these two id classes the caller's distance is replaced.
    const uint32_t idClass = GetActorIdClass(static_cast<uint32_t>(id));
    if (idClass == 330)
        distance = 101;
    else if (idClass == 333)
        distance = 200;
    // The stopping distance is 100 less than c: a radius of 50 and a distance of 400 give c = 450
    // and a stop at 350. The distance 101 leaves just 1 unit beyond the radius.
    const float c = static_cast<float>(target->GetRadius()) + static_cast<float>(distance);
    m_fRangeSquared = c * c;
    m_fRange = c - 100.0f;
    m_fInnerRangeSquared = (c - 100.0f) * (c - 100.0f);
    m_fTimer = GraceTime();
}

// Starts or redirects an attack-follow. Coming from an attack-follow or an action nothing is
// cancelled, so changing the target sends no attack stop in between.
void CPlayerController::StartAttackFollow(int32_t id, float attackRange, int32_t announce)
{
    if (m_nState != PLAYER_STATE_ATTACK_FOLLOW && m_nState != PLAYER_STATE_ACTION)
        CancelState();
    // No attack without the slot-0 item shown, nor in a match mode other than 0 and 2: the
    // player only reads why.
    IActorWorld& world = GetActorWorld();
    const int32_t mode = world.GetCategory30Kind();
    // The slot-0 item is checked first, so its text wins when both reasons apply; 0 means the
    // attack is allowed.
    const int32_t refusal = !world.IsOwnSlot0Shown() ? kTextSlot0Hidden
                                                     : (mode != 0 && mode != 2 ? kTextAttackMode : 0);
    if (refusal != 0) {
        S_TASK_MESSAGE message(kTaskUIManager, TASK_KIND_DATA, kSystemMessageCommand, refusal);
        SendTaskMessage(message);
        return;
    }
    CActor* target = world.FindWorldActor(id);
    if (!target)
        return;
    m_nState = PLAYER_STATE_ATTACK_FOLLOW;
    m_nStateTargetId = id;
    // At least 200 and else 80 percent of the attack range, measured from the target's edge: 300
    // gives 240, plus a radius of 50 makes 290. The margin goes by the full attack range.
    const int32_t range = std::max(200, static_cast<int32_t>(0.8f * attackRange)) + target->GetRadius();
    RequestApproachActor(id, range, ApproachMargin(attackRange), 1);
    m_nApproaching = 1;
    SetAttackTarget(id);
    if (announce)
        SendAttackStart(id, 1);
}

// Chooses by the current target: an attackable one is attacked, another with a negative id is
// approached, and the rest are left alone.
void CPlayerController::EngageTarget()
{
    CMobileActor* own = FindOwnActor();
    const CCharacter* character = own ? AsCharacter(own) : nullptr;
    // A dead own player, or one with a bit of this mask set, starts nothing. The mask differs from
    // the one that blocks movement: it has 0x40000 and lacks 0x200000.
    if (!own || (character && (IsDeadWord(character) || (character->m_nStateWord & 0x5F0000u) != 0)))
        return;
    const int32_t targetId = GetActorWorld().GetTargetId(0);
    if (targetId == 0 || m_nCameraFollowsSteered)
        return;
    int32_t attackable = 0;
    if (!GetAttackable(targetId, attackable))
        return;
    const CLocalPlayer* local = AsLocalPlayer(own);
    if (attackable) {
        StartAttackFollow(targetId, local ? static_cast<float>(local->m_nRangeBonus) : 0.0f, 1);
        return;
    }
    if (targetId >= 0)
        return;
    // A dead non-player character is approached as a corpse. (A player character, the one kind
    // that refuses here, never has a negative id.)
    int32_t mode = 0;
    const S_TARGET* current = GetActorWorld().GetTargetRecord(0);
    if (current && current->nType == TARGET_TYPE_CHARACTER) {
        CActor* actor = GetActorWorld().FindWorldActor(targetId);
        const CCharacter* target = actor ? AsCharacter(actor) : nullptr;
        if (!target)
            return;
        // A living character keeps mode 0, so arriving there asks for an interaction; a corpse
        // gets its own mode, sent as the value of an attack start.
        if (IsDeadWord(target)) {
            if (AsPlayerCharacter(actor))
                return;
            mode = kCorpseApproachMode;
        }
    }
    StartApproach(targetId, 400, mode);
}

// The caller picks the mode, so unlike EngageTarget this does not ask whether the target can be
// attacked.
void CPlayerController::ApproachTarget(int32_t mode)
{
    CMobileActor* own = FindOwnActor();
    const CCharacter* character = own ? AsCharacter(own) : nullptr;
    if (!own || (character && (IsDeadWord(character) || (character->m_nStateWord & 0x5F0000u) != 0)))
        return;
    const int32_t targetId = GetActorWorld().GetTargetId(0);
    if (targetId == 0 || m_nCameraFollowsSteered)
        return;
    const CLocalPlayer* local = AsLocalPlayer(own);
    if (mode == 1)
        StartAttackFollow(targetId, local ? static_cast<float>(local->m_nRangeBonus) : 0.0f, 1);
    else
        StartApproach(targetId, 400, mode);
}

// A follow goes on when another target is picked and ends only when the target is cleared. An
// approach or action belongs to its old target and ends; an attack-follow moves to the new one.
void CPlayerController::OnTargetChanged(int32_t id)
{
    switch (m_nState) {
    case PLAYER_STATE_FOLLOW:
        if (id == 0) {
            m_nState = PLAYER_STATE_NONE;
            m_nStateTargetId = 0;
            m_nApproaching = 0;
        }
        break;
    case PLAYER_STATE_APPROACH:
        m_nState = PLAYER_STATE_NONE;
        m_nStateTargetId = 0;
        break;
    case PLAYER_STATE_ATTACK_FOLLOW:
        RetargetAttackFollow(id);
        break;
    case PLAYER_STATE_ACTION: EndActionApproach(); break;
    default: break;
    }
}

// The result tells whether the question could be answered; on 0 `attackable` is left untouched.
// The target can be attacked if its menu offers command 1 and it is not dead.
int32_t CPlayerController::GetAttackable(int32_t id, int32_t& attackable) const
{
    CActor* target = GetActorWorld().FindWorldActor(id);
    if (!target || !target->m_pState)
        return 0;
    int32_t codes[16] = {};
    // Cut to the size of the array, so a larger count cannot read past its end.
    const int32_t count = std::min(target->GetMenuCommands(codes), 16);
    bool offersAttack = false;
    for (int32_t i = 0; i < count; ++i)
        offersAttack = offersAttack || codes[i] == 1;
    attackable = offersAttack && !target->m_pState->IsDead() ? 1 : 0;
    return 1;
}

void CPlayerController::RetargetAttackFollow(int32_t id)
{
    // The new target is followed with the own range bonus when it can be attacked; a friendly,
    // dead or missing one ends the attack-follow.
    int32_t attackable = 0;
    // A result of 0 from GetAttackable, as for a cleared target, leads to the same end as a target
    // that cannot be attacked.
    if (GetAttackable(id, attackable) && attackable) {
        CMobileActor* own = FindOwnActor();
        const CLocalPlayer* local = own ? AsLocalPlayer(own) : nullptr;
        StartAttackFollow(id, local ? static_cast<float>(local->m_nRangeBonus) : 0.0f, 1);
    } else {
        EndAttackFollow();
    }
}

// Ends the current state the way that state needs. The attack-follow and the action have requests
// to take back and use their own methods; the rest only reset fields. Without a state it does
// nothing.
void CPlayerController::CancelState()
{
    switch (m_nState) {
    case PLAYER_STATE_FOLLOW:
        m_nState = PLAYER_STATE_NONE;
        m_nStateTargetId = 0;
        m_nApproaching = 0;
        break;
    case PLAYER_STATE_GO_TO_POINT:
    case PLAYER_STATE_AUTORUN: m_nState = PLAYER_STATE_NONE; break;
    case PLAYER_STATE_APPROACH:
        m_nState = PLAYER_STATE_NONE;
        m_nStateTargetId = 0;
        break;
    case PLAYER_STATE_ATTACK_FOLLOW: EndAttackFollow(); break;
    case PLAYER_STATE_ACTION: EndActionApproach(); break;
    default: break;
    }
}

// With a flag other than 0 a follow survives the loss; the states aimed at a target for an action
// or attack do not. Autorun and the walk to a point have no target and go on.
void CPlayerController::OnTargetLost(int32_t flag)
{
    switch (m_nState) {
    case PLAYER_STATE_FOLLOW:
        if (flag != 0)
            break;
        m_nState = PLAYER_STATE_NONE;
        m_nStateTargetId = 0;
        m_nApproaching = 0;
        break;
    case PLAYER_STATE_APPROACH:
        m_nState = PLAYER_STATE_NONE;
        m_nStateTargetId = 0;
        break;
    case PLAYER_STATE_ATTACK_FOLLOW: EndAttackFollow(); break;
    case PLAYER_STATE_ACTION: EndActionApproach(); break;
    default: break;
    }
}

// Takes back what StartAttackFollow set up: the engaged target, the rest, the attack and the pull.
// Both stops are sent without looking at m_nEngaged or m_nApproaching.
void CPlayerController::EndAttackFollow()
{
    ClearAttackTarget();
    EndResting();
    m_nState = PLAYER_STATE_NONE;
    m_nStateTargetId = 0;
    SendAttackStop();
    RequestStop();
    m_nEngaged = 0;
    m_nApproaching = 0;
}

// Each request goes out only if its flag says there is something to end. m_nEngaged and
// m_nApproaching therefore have to be read before they are cleared.
void CPlayerController::EndActionApproach()
{
    S_TASK_MESSAGE panel(kTaskHudActionPanel, TASK_KIND_DATA, 0x50056, m_nActionId);
    SendTaskMessage(panel);
    m_nState = PLAYER_STATE_NONE;
    m_nActionPending = 0;
    m_nActionTargetId = 0;
    m_nStateTargetId = 0;
    EndResting();
    if (m_nEngaged) {
        ClearAttackTarget();
        SendAttackStop();
    }
    m_nEngaged = 0;
    if (m_nApproaching)
        RequestStop();
    m_nApproaching = 0;
}

// Decides what follows a performed action: nothing, or the attack it interrupted. It is called
// when mode 6 ends.
void CPlayerController::OnActionMoveEnded()
{
    if (m_nState != PLAYER_STATE_ACTION || !m_nActionPending) {
        m_nActionPending = 0;
        return;
    }
    CMobileActor* own = FindOwnActor();
    if (!m_nEngaged)
        EndResting();
    // The action still moves the player, so the pending flag stays set and StepOwnPlayer calls
    // again when the mode ends.
    if (own && own->m_nMovementMode == 6)
        return;
    m_nActionPending = 0;
    // The target changed after the action was performed, so the state now belongs to another
    // target and is left as it is.
    if (m_nActionTargetId != m_nStateTargetId)
        return;
    if (!m_nEngaged) {
        m_nState = PLAYER_STATE_NONE;
        EndResting();
        return;
    }
    // Without an own actor the value 4 stands in, which is none of the three modes tested next.
    const int32_t mode = own ? own->m_nMovementMode : 4;
    if (mode == 5 || mode == 6 || mode == 7) {
        // The engaged player is still being moved, so the attack cannot resume yet;
        // StepActionApproach holds its place while this flag is set.
        m_nActionBlocked = 1;
        return;
    }
    // The attack-follow resumes at the distance of the own slot-0 item.
    const CLocalPlayer* local = own ? AsLocalPlayer(own) : nullptr;
    m_nState = PLAYER_STATE_ATTACK_FOLLOW;
    StartAttackFollow(m_nStateTargetId, local ? static_cast<float>(local->m_nApproachDistance) : 0.0f, 1);
}

// Takes up the server's attack only if the player is still attacking. For an action the id must
// also match its target; otherwise the attack is refused with a stop.
void CPlayerController::OnAttackNotice(int32_t id)
{
    const bool attacking = m_nState == PLAYER_STATE_ATTACK_FOLLOW || m_nState == PLAYER_STATE_ACTION;
    if (!attacking || (m_nState == PLAYER_STATE_ACTION && id != m_nStateTargetId)) {
        ClearAttackTarget();
        SendAttackStop();
        // Once the stop is sent the target must not be set again below, or the client would keep
        // a target the server has been told to stop attacking.
        return;
    }
    if (m_nState == PLAYER_STATE_ACTION)
        m_nEngaged = 1;
    // In an attack-follow the id may name an earlier target; then the engaged target stays as it
    // is.
    if (id == m_nStateTargetId)
        SetAttackTarget(id);
}

// Only the target of an attack or action matters here; once it is no longer hostile the state ends
// with its stop requests.
void CPlayerController::OnActorRelationChanged(const CActor& actor)
{
    if ((m_nState == PLAYER_STATE_ATTACK_FOLLOW || m_nState == PLAYER_STATE_ACTION) &&
        actor.GetId() == m_nStateTargetId && !actor.IsHostile())
        CancelState();
}

// Only a local player keeps an engaged target; without one the call has no effect.
void CPlayerController::SetAttackTarget(int32_t id)
{
    CMobileActor* own = FindOwnActor();
    if (CLocalPlayer* local = own ? AsLocalPlayer(own) : nullptr)
        local->SetEngagedTarget(id);
}

void CPlayerController::ClearAttackTarget()
{
    CMobileActor* own = FindOwnActor();
    if (CLocalPlayer* local = own ? AsLocalPlayer(own) : nullptr)
        local->ClearEngagedTarget();
}

void CPlayerController::SendAttackStop()
{
    if (m_pSocket)
        Register(m_pSocket->Request_20_4());
}

void CPlayerController::SendAttackStart(int32_t id, int16_t value)
{
    if (m_pSocket)
        Register(m_pSocket->Request_20_38(id, value));
}

// Asks the server for an approach to a fixed point and starts the same pull locally without
// waiting for the answer.
void CPlayerController::RequestApproachPoint(const int32_t point[3], int32_t range, int32_t margin, int32_t rest)
{
    CMobileActor* own = FindOwnActor();
    // A pull already running with the same values is not requested again, so repeated calls do not
    // flood the server.
    if (!own || own->IsPulledTo(point, range, margin))
        return;
    // Has to come before the goal is worked out, since a character that holds its place gets its
    // own position as the goal.
    const int32_t hold = RestForApproach(*own, rest);
    int32_t target[3];
    ApproachGoal(target, *own, point, range, margin, hold);
    if (m_pSocket)
        KeepMoveSerial(m_pSocket->Request_6_41(point[0], point[1], point[2], static_cast<int16_t>(range),
                                               static_cast<int16_t>(margin), target[0], target[2],
                                               static_cast<uint8_t>(rest)));
    own->StartPullToPoint({point[0], point[1], point[2]}, static_cast<uint16_t>(range), static_cast<uint16_t>(margin),
                          {target[0], target[1], target[2]}, hold);
}

// Does for an actor what RequestApproachPoint does for a point. The request names the actor, and
// the goal is worked out from where it stands now.
void CPlayerController::RequestApproachActor(int32_t targetId, int32_t range, int32_t margin, int32_t rest)
{
    // The mask ignores bit 0x40000000 and the low 23 bits, so 0xA5000000 to 0xA57FFFFF and
    // 0xE5000000 to 0xE57FFFFF match. These targets are approached as fixed points taken from the
    // target record.
    if ((static_cast<uint32_t>(targetId) & 0xBF800000u) == 0xA5000000u) {
        const S_TARGET* current = GetActorWorld().GetTargetRecord(0);
        if (!current)
            return;
        const int32_t point[3] = {static_cast<int32_t>(current->afPosition[0] * 1000.0f),
                                  static_cast<int32_t>(current->afPosition[1] * 1000.0f),
                                  static_cast<int32_t>(current->afPosition[2] * 1000.0f)};
        RequestApproachPoint(point, range, margin, rest);
        return;
    }
    CMobileActor* own = FindOwnActor();
    CActor* target = GetActorWorld().FindWorldActor(targetId);
    if (!own || !target || own->IsPulledToward(targetId, range, margin))
        return;
    const int32_t hold = RestForApproach(*own, rest);
    const int32_t point[3] = {static_cast<int32_t>(target->m_vPosition.x * 1000.0f),
                              static_cast<int32_t>(target->m_vPosition.y * 1000.0f),
                              static_cast<int32_t>(target->m_vPosition.z * 1000.0f)};
    int32_t goal[3];
    ApproachGoal(goal, *own, point, range, margin, hold);
    if (m_pSocket)
        KeepMoveSerial(m_pSocket->Request_6_21(targetId, static_cast<int16_t>(range), static_cast<int16_t>(margin),
                                               goal[0], goal[2], static_cast<uint8_t>(rest)));
    own->StartPullToActor(targetId, static_cast<uint16_t>(range), static_cast<uint16_t>(margin),
                          {goal[0], goal[1], goal[2]}, hold);
}

void CPlayerController::KeepMoveSerial(int serial)
{
    // A request that could not be registered leaves the earlier serial in force, so corrections
    // for that one are still accepted.
    if (Register(serial))
        m_nLastMoveSerial = serial;
}

void CPlayerController::CorrectLocalPlayer(const int16_t offset[3], uint16_t serial, int32_t fast)
{
    // A correction names the move it belongs to. One for an older move is dropped, or it would
    // bend the present one toward an outdated goal.
    if (static_cast<int32_t>(serial) != m_nLastMoveSerial)
        return;
    CMobileActor* own = FindOwnActor();
    if (!own)
        return;
    const S_MILLI_POINT& base = own->m_ServerPosition;
    // The offsets are whole units from the last server position: an offset of 3 adds 3000
    // thousandths.
    own->Retarget({base.x + offset[0] * 1000, base.y + offset[1] * 1000, base.z + offset[2] * 1000}, fast);
}

// Tells the server where the player stops and stops it there.
void CPlayerController::RequestStop()
{
    CMobileActor* own = FindOwnActor();
    if (!own || !m_pSocket)
        return;
    // If the stop cannot be registered the local movement goes on, so the client does not stand
    // still while the server still moves the player.
    if (!Register(m_pSocket->Request_6_22(own->m_Position.x, own->m_Position.y, own->m_Position.z,
                                          static_cast<uint8_t>(own->m_nHeading))))
        return;
    own->StopMoving();
    // Sent out at once, before the position synchronisation restarts from the stopping place.
    m_pSocket->Flush();
    ResetPositionSync(static_cast<int8_t>(own->m_nGroundLayer), static_cast<int8_t>(own->m_nAllLayers),
                      own->m_nHeading);
}

// Reduces the held keys to one code and reports it when it changes. Forward and backward outrank
// turning, and a sideways key counts as a turn when no turn key is held.
void CPlayerController::SendMoveInputState()
{
    const uint8_t f = m_nInputFlags;
    int32_t a = f & 0xF0;
    if (a == 0)
        a = (f & kInputLeft) ? 16 : ((f & kInputRight) ? 32 : 0);
    int32_t m = f & 3;
    // Backward alone ends autorun and is reported in the same call; otherwise forward is added to
    // the keys.
    if (m_nState == PLAYER_STATE_AUTORUN) {
        if (m == 2)
            m_nState = PLAYER_STATE_NONE;
        else
            m |= 1;
    }
    int32_t code = 0;
    if (m == 1 || m == 2)
        code = m;
    else if (m == 3)
        return;
    else if (a == 16)
        code = 16;
    else if (a != 0)
        code = 32;
    // Without a socket the last code is not updated either, so the change is reported once there
    // is a connection.
    if (code == m_nLastInputReport || !m_pSocket)
        return;
    int serial = -1;
    switch (code) {
    case 0: serial = m_pSocket->Request_6_40(); break;
    case 1: serial = m_pSocket->Request_6_36(); break;
    case 2: serial = m_pSocket->Request_6_37(); break;
    case 16: serial = m_pSocket->Request_6_38(); break;
    default: serial = m_pSocket->Request_6_39(); break;
    }
    Register(serial);
    m_nLastInputReport = code;
}
