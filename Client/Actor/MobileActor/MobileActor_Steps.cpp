// CMobileActor: the step modes (slide, straight steps, move to) on the ground.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/MobileActor/Heading.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/MobileActor/MovementNotices.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/MobileActor/SplinePath.h"

namespace {

// A step direction wrapped into -89 to 90.
int8_t WrapStepDirection(int32_t direction)
{
    // One correction is enough for inputs from -269 to 270: 100 becomes -80 and -90 becomes 90,
    // the same direction in the allowed range.
    if (direction <= -90)
        direction += 180;
    else if (direction > 90)
        direction -= 180;
    return static_cast<int8_t>(direction);
}

// Thousandths covered at a move speed (units per second) in t seconds, kept within 32 bits.
int32_t StepLength(uint32_t speed, float t)
{
    // Computed in double and clamped before the cast, which would be undefined for a value too
    // large for 32 bits. Speed 250 for 0.02 seconds gives about 5000.
    const double step = static_cast<double>(speed) * 1000.0 * t;
    return static_cast<int32_t>(std::max(0.0, std::min(step, 2147483647.0)));
}

int32_t Velocity2(int32_t to, int32_t from)
{
    // Velocity for a move of half a second: 3000 thousandths apart gives 6000. The difference is
    // taken in 64 bits so that far points do not overflow it.
    return static_cast<int32_t>(2 * (static_cast<int64_t>(to) - from));
}

// Starts the trail of the actor's model: the actor task's sub-id 21 with the trail's time in
// seconds as the float bits of its second word.
void SendTrailCommand(int32_t actorId, float seconds)
{
    int32_t bits = 0;
    // The bits travel unchanged and are not converted to a whole number: 1.5 seconds is sent as
    // 0x3FC00000.
    std::memcpy(&bits, &seconds, sizeof(bits));
    SendActorTaskCommand(21, actorId, bits);
}

} // namespace

void CMobileActor::SnapToGround()
{
    SnapActorToGround(*this);
}

CMobileActor::CMobileActor(int32_t kind, int32_t id) : CActiveActor(kind, id) {}

// Defined here, where SplinePath.h is included, because a unique_ptr needs the complete type to
// delete its object.
CMobileActor::~CMobileActor() = default;

void CMobileActor::SetSplinePath(std::unique_ptr<CSplinePath> path)
{
    // The actor owns the path; the one it replaces is destroyed. Null is allowed, and mode 17 then
    // leaves the actor where it is.
    m_pSplinePath = std::move(path);
}

// Runs once per frame and hands the frame to the one handler of the current mode. A mode without a
// case, such as the standing mode 4, gets the stale timer and the facing step alone.
void CMobileActor::UpdateMovement(float frameTime)
{
    if (m_nMovementMode == 17) {
        // The spline walker places and turns the actor itself; the server times the walk, so
        // no stale-position query either.
        if (m_pSplinePath)
            m_pSplinePath->Update(frameTime);
        return;
    }
    UpdateStaleTimer(frameTime);
    // The facing step comes before the handlers because the pull and the turn in place read
    // m_nTurning in the same frame.
    UpdateFacing(frameTime);
    switch (m_nMovementMode) {
    case 5: UpdateKnockBack(frameTime); break;
    case 6: UpdateDash(frameTime); break;
    case 7:
    case 8:
    case 9:
    case 10: UpdateStepMove(frameTime); break;
    case 11: UpdateEngage(frameTime); break;
    case 12: UpdateShortSlide(frameTime); break;
    case 13: UpdatePull(frameTime); break;
    case 14: UpdateChase(frameTime); break;
    case 15: UpdateLeap(frameTime); break;
    case 16: UpdateTurnInPlace(); break;
    default: break;
    }
}

void CMobileActor::StartKnockBack(const S_MILLI_POINT& point, float delay, float duration, int32_t quiet)
{
    CancelAction();
    m_nMovementMode = 5;
    m_nKnockQuiet = quiet;
    m_Destination = point;
    m_fKnockDuration = duration;
    // The window holds the delay and the slide. With delay 0.2 and duration 0.5 it starts at 0.7,
    // and UpdateKnockBack keeps the actor still until less than 0.5 is left.
    m_fRemainingMoveTime = delay + duration;
    // Facing from the destination toward the actor: it slides backwards.
    SetHeadingFromDelta(static_cast<float>(m_Position.x - point.x), static_cast<float>(m_Position.z - point.z));
    m_fHeadingFraction = 0.0f;
    // A duration of 0 would divide by zero: the whole distance is then one time unit's velocity.
    const float d = duration > 0.0f ? duration : 1.0f;
    m_Velocity.x = static_cast<int32_t>((static_cast<int64_t>(point.x) - m_Position.x) / d);
    m_Velocity.z = static_cast<int32_t>((static_cast<int64_t>(point.z) - m_Position.z) / d);
    if (!quiet)
        SendTrailCommand(GetId(), delay + duration);
}

// Lands where a forced move ends and stands.
void CMobileActor::EndForcedMove()
{
    // The position has to be set before the snap, which looks for the ground at the actor's
    // current place.
    m_Position = m_Destination;
    SnapToGround();
    m_nMovementMode = 4;
    m_Velocity = S_MILLI_POINT();
    CancelAction();
    m_fRemainingMoveTime = 0.0f;
}

void CMobileActor::UpdateKnockBack(float frameTime)
{
    const float before = m_fRemainingMoveTime;
    m_fRemainingMoveTime -= frameTime;
    if (m_fRemainingMoveTime <= 0.0f) {
        // The end of a knock-back also clears this state bit on characters. EndForcedMove does not
        // do it, since a dash ends there too.
        if (CCharacter* character = AsCharacter(this))
            character->m_nStateWord &= ~0x80000u;
        EndForcedMove();
    } else if (m_fRemainingMoveTime < m_fKnockDuration) {
        // The actor moves only inside the last `duration` seconds of the window.
        AdvanceOnGround(before > m_fKnockDuration ? m_fKnockDuration - m_fRemainingMoveTime : frameTime);
    }
    SyncModel();
}

// A dash takes 0.75 seconds whatever its length, so 1500 thousandths give a velocity of 2000. The
// trail has its own time and may outlast the move or end before it.
void CMobileActor::StartDash(const S_MILLI_POINT& point, float trailTime)
{
    m_nMovementMode = 6;
    m_fRemainingMoveTime = 0.75f;
    m_Destination = point;
    m_nFirstStep = 1;
    m_Velocity.x = static_cast<int32_t>((static_cast<int64_t>(point.x) - m_Position.x) / 0.75);
    m_Velocity.z = static_cast<int32_t>((static_cast<int64_t>(point.z) - m_Position.z) / 0.75);
    StartMoveMotion(2, 59);
    SendTrailCommand(GetId(), trailTime);
}

void CMobileActor::UpdateDash(float frameTime)
{
    m_fRemainingMoveTime -= frameTime;
    // The last frame skips the partial step, since EndForcedMove goes to the exact destination.
    if (m_fRemainingMoveTime <= 0.0f)
        EndForcedMove();
    else
        AdvanceOnGround(frameTime);
    SyncModel();
}

void CMobileActor::StartShortSlide(const S_MILLI_POINT& point, int8_t heading)
{
    m_nMovementMode = 12;
    m_fRemainingMoveTime = 0.5f;
    m_Destination = point;
    // Leaps are measured from m_StartPosition, so one that follows this slide begins at the
    // slide's end point.
    m_StartPosition = point;
    m_Velocity.x = Velocity2(point.x, m_Position.x);
    m_Velocity.z = Velocity2(point.z, m_Position.z);
    StartTurn(heading, 0.5f);
    // A character is taken out of resting before it slides; for other actors the cast gives null.
    if (CCharacter* character = AsCharacter(this))
        character->SetResting(0, 0);
}

void CMobileActor::UpdateShortSlide(float frameTime)
{
    if (frameTime < m_fRemainingMoveTime) {
        m_fRemainingMoveTime -= frameTime;
        // The slide does not probe the ground on its way: the height stays as it was until the
        // snap at the end.
        m_Position.x += static_cast<int32_t>(m_Velocity.x * frameTime);
        m_Position.z += static_cast<int32_t>(m_Velocity.z * frameTime);
    } else {
        m_Position = m_Destination;
        SnapToGround();
        m_nMovementMode = 4;
        m_fRemainingMoveTime = 0.0f;
        CancelAction();
    }
    SyncModel();
}

// Starts the first of a run of half-second steps. This one goes to the given point; after that
// StepAhead works out each next destination from the stored direction and length, until another
// move replaces the mode.
void CMobileActor::StartStepAhead(const S_MILLI_POINT& point, int8_t heading, int8_t stepDirection,
                                  uint16_t stepLength)
{
    m_nMovementMode = 8;
    m_nStepDirection = stepDirection;
    m_nStepLength = stepLength;
    m_fRemainingMoveTime = 0.5f;
    m_Destination = point;
    m_Velocity.x = Velocity2(point.x, m_Position.x);
    m_Velocity.z = Velocity2(point.z, m_Position.z);
    StartTurn(heading, 0.5f);
    m_fStaleTimer = 4.0f;
    m_nSecondaryFlag = 0;
    // Makes the first landing take the given point whole, its height included; see
    // LandOnDestination.
    m_nFirstStep = 1;
    SyncModel();
}

void CMobileActor::StartStepCurve(const S_MILLI_POINT& point, int8_t heading, int8_t centreHeading,
                                  int8_t turnPerStep, uint16_t stepLength)
{
    // Half the turn is taken off so that the directions lie around the centre. With centre 10 and
    // turn 6 the stored direction is 7, and StepCurve makes it 13 before the next step.
    StartStepAhead(point, heading, WrapStepDirection(centreHeading - turnPerStep / 2), stepLength);
    m_nStepTurn = turnPerStep;
    // Has to follow StartStepAhead, which sets mode 8; left there, the steps would go straight on.
    m_nMovementMode = 9;
}

// A single move of the given time to the point. UpdateStepMove ends it through Arrive, with no
// further step.
void CMobileActor::StartSlide(const S_MILLI_POINT& point, int8_t heading, float seconds)
{
    m_nMovementMode = 7;
    StartTurn(heading, seconds);
    m_ServerPosition = point;
    m_Destination = point;
    m_fRemainingMoveTime = seconds;
    m_nFirstStep = 1;
    // A slide of no time lands at once on the next update instead of dividing by zero.
    const float rate = seconds > 0.0f ? 1.0f / seconds : 0.0f;
    m_Velocity.x = static_cast<int32_t>((static_cast<int64_t>(point.x) - m_Position.x) * rate);
    m_Velocity.z = static_cast<int32_t>((static_cast<int64_t>(point.z) - m_Position.z) * rate);
    // A dead actor keeps the motion it has; an actor without a state object is treated as alive.
    if (!m_pState || !m_pState->IsDead())
        CancelAction();
}

void CMobileActor::StartMoveTo(const S_MILLI_POINT& point, int8_t heading)
{
    m_nMovementMode = 10;
    m_Destination = point;
    m_Velocity.x = Velocity2(point.x, m_Position.x);
    m_Velocity.z = Velocity2(point.z, m_Position.z);
    m_fRemainingMoveTime = 0.5f;
    StartTurn(heading, 0.5f);
    m_nSecondaryFlag = 0;
    m_nFirstStep = 1;
    // A chase started meanwhile keeps its own motion.
    if (m_nMovementMode == 14)
        return;
    // The motion is picked from the way the move goes as seen from the new heading; a move of at
    // most 125 whole units is walked, a longer one run.
    const int64_t dx = static_cast<int64_t>(point.x) - m_Position.x;
    const int64_t dz = static_cast<int64_t>(point.z) - m_Position.z;
    // A move of no length has no direction, so the heading stands in and the motion is the one for
    // going straight ahead.
    const int32_t direction = dx == 0 && dz == 0 ? heading
                                                 : HeadingFromDelta(static_cast<float>(dx), static_cast<float>(dz));
    const int64_t ux = dx / 1000;
    const int64_t uz = dz / 1000;
    // The squared limit lets 125 units through: 100 by 75 gives 10000 + 5625 = 15625 and is
    // walked. The thousandths were dropped before, so 125.9 along one axis is walked as well.
    PlayLocomotionMotion(*this, LocomotionCodeFromHeadings(heading, direction), ux * ux + uz * uz < 15626);
}

// Shared by modes 7 to 10. Time is spent up to the end of the current step, the boundary then
// lands the actor, and what is left of the frame goes into the next step if there is one.
void CMobileActor::UpdateStepMove(float frameTime)
{
    float t = frameTime;
    // Ends the current step. Modes 8 and 9 set out again with half a second on the clock, while 7
    // and 10 arrive and leave the step modes. The mode is read at every call because an earlier
    // call may have changed it.
    const auto boundary = [this] {
        if (m_nMovementMode == 8)
            StepAhead();
        else if (m_nMovementMode == 9)
            StepCurve();
        else
            Arrive();
    };
    // A long frame is worked off in half-second pieces: in mode 8 a frame of 1.2 seconds lands two
    // steps and leaves about 0.2. Arriving sets mode 4, which ends the loop.
    while (t > 0.5f && m_nMovementMode >= 7 && m_nMovementMode <= 10) {
        boundary();
        t -= 0.5f;
    }
    if (m_nMovementMode < 7 || m_nMovementMode > 10)
        return;
    // Time past the end of a step is carried over: with 0.2 to spend and 0.15 left, the step lands
    // and the next one starts 0.05 in.
    if (t >= m_fRemainingMoveTime) {
        t -= m_fRemainingMoveTime;
        boundary();
    }
    // After an arrival there is no step left to advance, so the rest of the frame is dropped.
    if (m_nMovementMode < 7 || m_nMovementMode > 10 || !(t < m_fRemainingMoveTime))
        return;
    m_fRemainingMoveTime -= t;
    AdvanceOnGround(t);
    SyncModel();
}

// Moves by velocity times t in x and z, then takes the height, the ground layer and the touched
// surfaces from one probe. A step that truncates to 0 on both axes does not probe, so it raises no
// touch events.
void CMobileActor::AdvanceOnGround(float t)
{
    const int32_t dx = static_cast<int32_t>(m_Velocity.x * t);
    const int32_t dz = static_cast<int32_t>(m_Velocity.z * t);
    m_Position.x += dx;
    m_Position.z += dz;
    // The ground under the step, probed from above by the step's length.
    if (dx != 0 || dz != 0) {
        // Raising the probe by the distance covered keeps it above ground that climbs as much as
        // the step is long: after 3 units it starts 3 units higher, plus the fixed rise.
        const float d = std::sqrt((dx / 1000.0f) * (dx / 1000.0f) + (dz / 1000.0f) * (dz / 1000.0f));
        const S_VECTOR4 probe{m_Position.x / 1000.0f, m_Position.y / 1000.0f + d + kGroundProbeRise,
                              m_Position.z / 1000.0f, 1.0f};
        S_COLLISION_HIT hit;
        const float height = ResolveGroundHeight(hit, probe, m_nGroundLayer, m_nAllLayers, 0);
        m_Position.y = static_cast<int32_t>(std::trunc(height * 1000.0f));
        // The piece that was hit and its all-pieces flag are the layer arguments of the next
        // probe, so they are stored after this one has used the old values.
        m_nGroundLayer = hit.nPiece;
        m_nAllLayers = hit.nFlags & kHitAllPieces;
        ApplyTouchList(hit, 1);
    }
}

// Lands on the destination: the first step snaps to it; later ones keep the height raised by
// the distance covered, so that the ground probe comes from above.
void CMobileActor::LandOnDestination()
{
    if (m_nFirstStep) {
        m_Position = m_Destination;
        m_nFirstStep = 0;
    } else {
        const double dx = (static_cast<double>(m_Destination.x) - m_Position.x) / 1000.0;
        const double dz = (static_cast<double>(m_Destination.z) - m_Position.z) / 1000.0;
        m_Position.x = m_Destination.x;
        m_Position.z = m_Destination.z;
        // A landing 3 by 4 units away raises the actor by 5000. The added height is temporary:
        // both callers run SnapToGround right after.
        m_Position.y += static_cast<int32_t>(std::sqrt(dx * dx + dz * dz) * 1000.0);
    }
}

// Lands and sets out on the next step along the step direction.
void CMobileActor::StepAhead()
{
    // The landing and the snap come first because the next step is measured from the final ground
    // position.
    LandOnDestination();
    SnapToGround();
    int32_t ux = 0;
    int32_t uz = 0;
    HeadingDirection(m_nStepDirection, ux, uz);
    const int64_t length = static_cast<int64_t>(m_nStepLength) * 1000;
    // One step length along the step direction, kept off the walls.
    int32_t next[3] = {static_cast<int32_t>(m_Position.x + ux * length / 1000), m_Position.y,
                       static_cast<int32_t>(m_Position.z + uz * length / 1000)};
    const int32_t from[3] = {m_Position.x, m_Position.y, m_Position.z};
    MoveRaisedStep(next, *this, from, m_nStepLength, m_nStepDirection);
    m_Destination.x = next[0];
    m_Destination.y = next[1];
    m_Destination.z = next[2];
    // Taken from the destination after the wall check, so a shortened step still lasts half a
    // second and just goes slower.
    m_Velocity.x = Velocity2(m_Destination.x, m_Position.x);
    m_Velocity.z = Velocity2(m_Destination.z, m_Position.z);
    m_fRemainingMoveTime = 0.5f;
    SyncModel();
}

void CMobileActor::StepCurve()
{
    // The direction is turned before StepAhead, which reads it for the next destination. A
    // direction of 88 with a turn of 6 gives 94, wrapped to -86.
    m_nStepDirection = WrapStepDirection(m_nStepDirection + m_nStepTurn);
    // The new facing builds on the target heading and not the current one, so a turn that was not
    // quite finished does not make the curve drift.
    StartTurn(WrapStepDirection(m_nTargetHeading + m_nStepTurn), 0.5f);
    StepAhead();
}

// Ends a slide or a move to a point: the actor lands, settles on the ground and stands in mode 4.
void CMobileActor::Arrive()
{
    LandOnDestination();
    SnapToGround();
    m_nMovementMode = 4;
    m_Velocity = S_MILLI_POINT();
    if (!m_pState || !m_pState->IsDead())
        CancelAction();
    m_fRemainingMoveTime = 0.0f;
    SyncModel();
}

// Follows a point at the actor's move speed, without a fixed arrival time. The remaining time is
// here a wait before the first step, shorter for the own player than for others.
void CMobileActor::StartChase(const S_MILLI_POINT& point)
{
    m_nMovementMode = 14;
    m_Destination = point;
    m_fRemainingMoveTime = static_cast<uint32_t>(GetId()) == GetActorWorld().OwnPlayerId() ? 0.1f : 0.5f;
    if (point.x != m_Position.x || point.z != m_Position.z)
        StartTurn(static_cast<int8_t>(HeadingFromDelta(static_cast<float>(point.x - m_Position.x),
                                                       static_cast<float>(point.z - m_Position.z))),
                  0.5f);
    m_fStaleTimer = 4.0f;
    m_nSecondaryFlag = 0;
    SyncModel();
}

void CMobileActor::UpdateChase(float frameTime)
{
    m_fRemainingMoveTime -= frameTime;
    if (m_fRemainingMoveTime > 0.0f)
        return;
    // The wait stays at 0 from now on, so each later frame falls below zero at once and takes a
    // step.
    m_fRemainingMoveTime = 0.0f;
    const int32_t step = StepLength(m_nMoveSpeed, frameTime);
    S_MILLI_POINT next;
    int32_t arrived = MoveTowardLimited(m_Destination, m_Position, next, step);
    // A second track runs to the same destination at the same speed and pulls the actor over by a
    // hundredth: next.x 10000 and secondary.x 20000 give about 10100. The chase then ends when
    // both tracks have arrived.
    if (m_nSecondaryFlag) {
        S_MILLI_POINT secondary;
        const int32_t secondaryArrived = MoveTowardLimited(m_Destination, m_SecondaryPoint, secondary, step);
        m_SecondaryPoint = secondary;
        next.x = static_cast<int32_t>(0.01 * secondary.x + 0.99 * next.x);
        next.z = static_cast<int32_t>(0.01 * secondary.z + 0.99 * next.z);
        arrived = arrived && secondaryArrived;
    }
    if (arrived) {
        m_nMovementMode = 4;
        CancelAction();
    } else if (m_nMoveSpeed > 250) {
        StartMoveMotion(2, 59);
    } else if (m_nMoveSpeed != 0) {
        StartMoveMotion(2, 69);
    } else {
        CancelAction();
    }
    const S_VECTOR4 from{m_Position.x / 1000.0f, m_Position.y / 1000.0f, m_Position.z / 1000.0f, 1.0f};
    const S_VECTOR4 to{next.x / 1000.0f, next.y / 1000.0f, next.z / 1000.0f, 1.0f};
    S_VECTOR4 out = to;
    SlideMove(out, *this, from, to, 1, 0);
    if (out.x == to.x && out.y == to.y && out.z == to.z) {
        // Unhindered: the exact thousandths, without the round trip through floats.
        m_Position = next;
    } else {
        m_Position.x = static_cast<int32_t>(std::lround(out.x * 1000.0f));
        m_Position.y = static_cast<int32_t>(std::lround(out.y * 1000.0f));
        m_Position.z = static_cast<int32_t>(std::lround(out.z * 1000.0f));
    }
    SyncModel();
}

namespace {

// Common start of both engages: a wait of 1.0 for kind 2 and 1.5 otherwise, then the approach. It
// clears m_nTurning, so the callers start their turn after it.
void StartEngage(CMobileActor& actor, uint16_t range, uint16_t nearRange, int32_t kind)
{
    actor.m_nMovementMode = 11;
    actor.m_fRemainingMoveTime = kind == 2 ? 1.0f : 1.5f;
    actor.m_fStaleTimer = 4.0f;
    actor.m_nApproachRange = range;
    actor.m_nInnerRange = static_cast<uint16_t>(range - nearRange);
    actor.m_nSecondaryFlag = 0;
    actor.m_nTurning = 0;
}

void TurnToward(CMobileActor& actor, const S_MILLI_POINT& point)
{
    // On the point itself the heading is left alone, as a zero offset has no direction.
    if (point.x != actor.m_Position.x || point.z != actor.m_Position.z)
        actor.StartTurn(static_cast<int8_t>(HeadingFromDelta(static_cast<float>(point.x - actor.m_Position.x),
                                                             static_cast<float>(point.z - actor.m_Position.z))),
                        0.5f);
}

// The engage target's point: the destination for a point, the loaded target actor's position
// for an actor; false when the actor is gone or not loaded.
bool FindEngageTarget(const CMobileActor& actor, S_MILLI_POINT& target)
{
    if (actor.m_nTargetKind == 1) {
        target = actor.m_Destination;
        return true;
    }
    const CActor* other = GetActorWorld().FindWorldActor(actor.m_nTargetActorId);
    if (!other || !other->AreDetailsLoaded())
        return false;
    target = {static_cast<int32_t>(other->m_vPosition.x * 1000.0f), static_cast<int32_t>(other->m_vPosition.y * 1000.0f),
              static_cast<int32_t>(other->m_vPosition.z * 1000.0f)};
    return true;
}

} // namespace

void CMobileActor::StartEngagePoint(const S_MILLI_POINT& point, uint16_t range, uint16_t nearRange, int32_t kind)
{
    // Runs before the target fields are set and before TurnToward, whose turn it would otherwise
    // cancel.
    StartEngage(*this, range, nearRange, kind);
    m_nTargetKind = 1;
    m_Destination = point;
    TurnToward(*this, point);
    if (kind == 1)
        if (CCharacter* character = AsCharacter(this))
            character->SetResting(1, 0);
}

void CMobileActor::StartEngageActor(int32_t targetId, uint16_t range, uint16_t nearRange, int32_t kind)
{
    StartEngage(*this, range, nearRange, kind);
    m_nTargetKind = 0;
    m_nTargetActorId = targetId;
    S_MILLI_POINT target;
    // A target that is not there yet just means no turn now; UpdateEngage looks for it again every
    // frame.
    if (FindEngageTarget(*this, target))
        TurnToward(*this, target);
    if (kind == 1)
        if (CCharacter* character = AsCharacter(this))
            character->SetResting(1, 0);
}

// Works in two phases: while the wait runs the actor just turns toward its target, then it
// approaches each frame by its move speed. Having arrived it stays in mode 11, so it sets out
// again when the target moves away.
void CMobileActor::UpdateEngage(float frameTime)
{
    S_MILLI_POINT target;
    const bool hasTarget = FindEngageTarget(*this, target);
    if (m_fRemainingMoveTime > 0.0f) {
        m_fRemainingMoveTime -= frameTime;
        if (hasTarget)
            TurnToward(*this, target);
        return;
    }
    const int32_t step = StepLength(m_nMoveSpeed, frameTime);
    // Inside the range the approach point is the position itself, so the actor stands.
    S_MILLI_POINT next = m_Position;
    int32_t arrived = 0;
    if (!hasTarget) {
        // Without a target the secondary point is the fallback goal; if there is none either, the
        // actor stays as it is.
        if (!m_nSecondaryFlag)
            return;
        arrived = MoveTowardLimited(m_SecondaryPoint, m_Position, next, step);
    } else {
        const IActionController* controller = GetActionController();
        // Tells ComputeApproachPoint whether the actor is in state 8; an actor without a
        // controller counts as not moving.
        const int32_t moving = controller && controller->GetId(4) == 8 ? 1 : 0;
        arrived = ComputeApproachPoint(next, m_Position, target, step, m_nApproachRange, m_nInnerRange, moving);
        if (m_nSecondaryFlag) {
            S_MILLI_POINT secondary;
            const int32_t secondaryArrived =
                ComputeApproachPoint(secondary, m_SecondaryPoint, target, step, m_nApproachRange, m_nInnerRange, moving);
            arrived = arrived && secondaryArrived;
            m_SecondaryPoint = secondary;
            // The same blend as in the chase, one hundredth of the second track, which is advanced
            // from its own position toward the same target.
            next.x = static_cast<int32_t>(0.99 * next.x + 0.01 * secondary.x);
            next.z = static_cast<int32_t>(0.99 * next.z + 0.01 * secondary.z);
        }
    }
    if (std::llabs(static_cast<int64_t>(next.x) - m_Position.x) > 1000 ||
        std::llabs(static_cast<int64_t>(next.z) - m_Position.z) > 1000) {
        const S_VECTOR4 from{m_Position.x / 1000.0f, m_Position.y / 1000.0f, m_Position.z / 1000.0f, 1.0f};
        // The goal is given at the actor's own height, so the move is asked for level and the new
        // height comes from SlideMove's result.
        const S_VECTOR4 to{next.x / 1000.0f, m_Position.y / 1000.0f, next.z / 1000.0f, 1.0f};
        S_VECTOR4 out = to;
        const bool targetIsActor = hasTarget && m_nTargetKind == 0;
        // Passing the target's id lets the result be compared with it below; for a point or a
        // missing target 0 is passed.
        const int32_t stoppedBy = SlideMove(out, *this, from, to, 1, targetIsActor ? m_nTargetActorId : 0);
        if (out.x == to.x && out.z == to.z) {
            m_Position.x = next.x;
            m_Position.z = next.z;
        } else {
            m_Position.x = static_cast<int32_t>(out.x * 1000.0f);
            m_Position.z = static_cast<int32_t>(out.z * 1000.0f);
        }
        m_Position.y = static_cast<int32_t>(out.y * 1000.0f);
        // Being stopped by the target itself counts as arrival, so the actor does not keep running
        // against it when the approach point lies closer than it can get.
        if (targetIsActor && stoppedBy != 0 && stoppedBy == m_nTargetActorId)
            arrived = 1;
    }
    // Done after the move so that the facing fits the new position. It is set directly, without a
    // timed turn, and kept if the actor stands on the target.
    if (hasTarget && (target.x != m_Position.x || target.z != m_Position.z))
        m_nHeading = static_cast<int8_t>(HeadingFromDelta(static_cast<float>(target.x - m_Position.x),
                                                          static_cast<float>(target.z - m_Position.z)));
    if (arrived || m_nMoveSpeed == 0)
        CancelAction();
    else
        StartMoveMotion(2, m_nMoveSpeed > 250 ? 59 : 69);
    SyncModel();
}

void CMobileActor::PlaceOnCarrier(const CMobileActor& carrier)
{
    // The offset is stored relative to the carrier, so x and z are rotated by its heading, while
    // the height is simply added.
    RotateOffset(m_Position.x, m_Position.z, m_CarrierOffset, carrier.m_Position, carrier.m_nHeading);
    m_Position.y = static_cast<int32_t>(static_cast<int64_t>(carrier.m_Position.y) + m_CarrierOffset.y);
    // The rider keeps its angle to the carrier, wrapped into -89 to 90: a carrier at 80 with an
    // offset of 20 gives 100, which becomes -80.
    int32_t heading = carrier.m_nHeading + m_nCarrierHeadingOffset;
    if (heading <= -90)
        heading += 180;
    else if (heading >= 91)
        heading -= 180;
    m_nHeading = static_cast<int8_t>(heading);
}
