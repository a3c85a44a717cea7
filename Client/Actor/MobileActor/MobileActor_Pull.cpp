// The pull (mode 13): the approach the server approves for the own player, toward a point or
// an actor, and the step the approach request asks for.
#include <cmath>
#include <cstdlib>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/PlayerController/PlayerController.h"

namespace {

// The one pull point all pulling actors share: whoever starts or steps a pull writes it.
S_MILLI_POINT s_PullPoint;

constexpr int32_t kPullMotionRun = 59;
constexpr int32_t kPullMotionWalk = 69;

void FacePoint(CMobileActor& actor, const S_MILLI_POINT& point)
{
    const float dx = static_cast<float>(point.x - actor.m_Position.x);
    const float dz = static_cast<float>(point.z - actor.m_Position.z);
    // On the point itself there is no direction to take, so the old heading stays.
    if (dx != 0.0f || dz != 0.0f)
        actor.SetHeadingFromDelta(dx, dz);
}

} // namespace

// Common start of both pulls. The callers write s_PullPoint first because the facing below reads
// it; the target is where the actor goes, which need not be the point it faces.
void CMobileActor::StartPull(const S_MILLI_POINT& target, int32_t hold)
{
    FacePoint(*this, s_PullPoint);
    m_nMovementMode = 13;
    // Cleared so that UpdatePull follows this course; Retarget sets it to switch to the other one.
    m_nSecondaryFlag = 0;
    m_nPullHold = hold;
    // A held actor stays where it is: its destination is its own position, and UpdatePull only
    // keeps it facing the pull point.
    if (hold) {
        m_fRemainingMoveTime = 0.5f;
        m_Velocity = {};
        m_Destination = m_Position;
        CancelAction();
        return;
    }
    m_Destination = target;
    // Covers the distance in 1.5 seconds: 3000 thousandths give a velocity of 2000. The y part
    // stays 0 because AdvanceOnGround takes the height from the ground.
    m_Velocity = {static_cast<int32_t>((target.x - m_Position.x) / 1.5f), 0,
                  static_cast<int32_t>((target.z - m_Position.z) / 1.5f)};
    m_fRemainingMoveTime = 1.5f;
    m_nFirstStep = 0;
    if (target.x != m_Position.x || target.z != m_Position.z)
        StartMoveMotion(2, kPullMotionRun);
    else
        CancelAction();
}

void CMobileActor::StartPullToPoint(const S_MILLI_POINT& point, uint16_t range, uint16_t margin,
                                    const S_MILLI_POINT& target, int32_t hold)
{
    s_PullPoint = point;
    m_nTargetActorId = 0;
    m_nTargetKind = 1;
    m_nApproachRange = range;
    // The margin is kept as an inner range, 20 with margin 5 giving 15; IsPulledTo does the same
    // subtraction when it compares.
    m_nInnerRange = static_cast<uint16_t>(range - margin);
    StartPull(target, hold);
}

void CMobileActor::StartPullToActor(int32_t targetId, uint16_t range, uint16_t margin, const S_MILLI_POINT& target,
                                    int32_t hold)
{
    // Actor positions are in units and pull points in thousandths, hence the factor of 1000.
    if (const CActor* actor = GetActorWorld().FindWorldActor(targetId))
        s_PullPoint = {static_cast<int32_t>(actor->m_vPosition.x * 1000.0f),
                       static_cast<int32_t>(actor->m_vPosition.y * 1000.0f),
                       static_cast<int32_t>(actor->m_vPosition.z * 1000.0f)};
    m_nTargetActorId = targetId;
    m_nTargetKind = 0;
    m_nApproachRange = range;
    m_nInnerRange = static_cast<uint16_t>(range - margin);
    StartPull(target, hold);
}

// Gives a running move a new destination without changing its mode or the point it faces. In mode
// 4 the actor stands and the call is ignored.
void CMobileActor::Retarget(const S_MILLI_POINT& point, int32_t fast)
{
    if (m_nMovementMode == 4)
        return;
    m_nSecondaryFlag = 1;
    const float duration = fast ? 1.0f : 1.5f;
    m_fRemainingMoveTime = duration;
    m_Destination = point;
    const int32_t dx = point.x - m_Position.x;
    const int32_t dz = point.z - m_Position.z;
    // The same 30000 thousandths give a velocity of 30000 when fast and 20000 otherwise.
    m_Velocity.x = static_cast<int32_t>(static_cast<float>(dx) / duration);
    m_Velocity.z = static_cast<int32_t>(static_cast<float>(dz) / duration);
    // Drops a turn in progress; on this course UpdatePull faces the pull point itself every frame.
    m_nTurning = 0;
    // A course of 50 units or more is walked with the move motion; a shorter one ends it.
    if (std::abs(dx) > 49999 || std::abs(dz) > 49999)
        StartMoveMotion(2, m_nMoveSpeed > 250 ? kPullMotionRun : kPullMotionWalk);
    else
        CancelAction();
}

bool CMobileActor::IsPulledTo(const int32_t point[3], int32_t range, int32_t margin) const
{
    // Matches the point exactly in thousandths, together with both ranges, so a request that
    // differs in any of them counts as a different pull.
    return m_nMovementMode == 13 && m_nTargetKind == 1 && s_PullPoint.x == point[0] && s_PullPoint.y == point[1] &&
           s_PullPoint.z == point[2] && m_nApproachRange == range && m_nInnerRange == range - margin;
}

bool CMobileActor::IsPulledToward(int32_t targetId, int32_t range, int32_t margin) const
{
    // Compares the target's id and not its point, because UpdatePull moves the point along with
    // the target.
    return m_nMovementMode == 13 && m_nTargetKind == 0 && m_nTargetActorId == targetId && m_nApproachRange == range &&
           m_nInnerRange == range - margin;
}

// First brings the pull point up to date, then takes one of two courses: the straight one set by
// Retarget, or the one from StartPull that follows the ground. Both face the pull point, not the
// destination.
void CMobileActor::UpdatePull(float frameTime)
{
    if (m_nTargetKind == 0) {
        const CActor* actor = GetActorWorld().FindWorldActor(m_nTargetActorId);
        // While the target cannot be found the pull pauses: neither position nor remaining time
        // changes.
        if (!actor)
            return;
        s_PullPoint = {static_cast<int32_t>(actor->m_vPosition.x * 1000.0f),
                       static_cast<int32_t>(actor->m_vPosition.y * 1000.0f),
                       static_cast<int32_t>(actor->m_vPosition.z * 1000.0f)};
    }
    if (m_nSecondaryFlag) {
        S_MILLI_POINT next = m_Destination;
        // On the last frame next keeps its first value, the destination, so the course ends there
        // and not at a truncated step.
        const bool moving = m_fRemainingMoveTime > frameTime;
        if (moving) {
            m_fRemainingMoveTime -= frameTime;
            next = {m_Position.x + static_cast<int32_t>(m_Velocity.x * frameTime), m_Position.y,
                    m_Position.z + static_cast<int32_t>(m_Velocity.z * frameTime)};
        } else {
            m_fRemainingMoveTime = 0.0f;
        }
        // The motion is renewed, or ended on the last frame, just while the mover is in state 8;
        // otherwise the current motion is left alone.
        if (IsMoverInState8()) {
            if (moving)
                StartMoveMotion(2, m_nMoveSpeed > 250 ? kPullMotionRun : kPullMotionWalk);
            else
                CancelAction();
        }
        if (std::abs(next.x - m_Position.x) > 1000 || std::abs(next.z - m_Position.z) > 1000) {
            // SlideMove takes units as floats while positions are whole thousandths, so the step
            // is converted on the way in and out.
            const S_VECTOR4 from = {m_Position.x / 1000.0f, m_Position.y / 1000.0f, m_Position.z / 1000.0f, 1.0f};
            const S_VECTOR4 to = {next.x / 1000.0f, next.y / 1000.0f, next.z / 1000.0f, 1.0f};
            S_VECTOR4 out = to;
            SlideMove(out, *this, from, to, 1, 0);
            m_Position = {static_cast<int32_t>(out.x * 1000.0f), static_cast<int32_t>(out.y * 1000.0f),
                          static_cast<int32_t>(out.z * 1000.0f)};
        }
        FacePoint(*this, s_PullPoint);
        return;
    }
    if (!m_nPullHold) {
        if (m_fRemainingMoveTime > 0.0f) {
            // The step is cut to the time left so that it does not overshoot. With 0.1 left and a
            // frame of 0.3 the actor moves for 0.1, and the negative rest sends the next frame to
            // the branch below.
            const float t = std::fmin(frameTime, m_fRemainingMoveTime);
            m_fRemainingMoveTime -= frameTime;
            AdvanceOnGround(t);
        } else if (m_Position.x != m_Destination.x || m_Position.z != m_Destination.z) {
            // Truncated steps can leave the actor short. The gap itself, used as a velocity for
            // one time unit, closes it: 3 thousandths short is a step of 3, still with a ground
            // probe.
            m_Velocity = {m_Destination.x - m_Position.x, 0, m_Destination.z - m_Position.z};
            AdvanceOnGround(1.0f);
            m_Velocity = {};
            CancelAction();
        }
    }
    // A turn in progress is left to finish instead of being overwritten by the direct facing.
    if (!m_nTurning)
        FacePoint(*this, s_PullPoint);
}

// Gives the heading to the point and the whole units to go along it; a step of 0 means stay. The
// heading is set on every path, including the early returns.
void ComputeApproachStep(int8_t& heading, CMobileActor& actor, const int32_t point[3], int32_t range,
                         int32_t stopDistance, int32_t& step)
{
    const float dx = static_cast<float>(point[0] - actor.m_Position.x);
    const float dz = static_cast<float>(point[2] - actor.m_Position.z);
    heading = static_cast<int8_t>(HeadingFromDelta(dx, dz));
    // The longest step is half a second's way: a move speed of 250 gives 125 units.
    const int32_t e = static_cast<int32_t>(static_cast<float>(actor.m_nMoveSpeed) * 0.5f);
    const float d = std::sqrt(dx * dx + dz * dz) / 1000.0f;
    step = 0;
    // The two limits keep an actor from starting and stopping at the edge. With range 30 and
    // stopDistance 20, at distance 25 a mover in state 8 goes on, while one in another state
    // stays.
    if (!actor.IsMoverInState8() && d < static_cast<float>(range)) {
        actor.CancelAction();
        return;
    }
    if (d <= static_cast<float>(stopDistance)) {
        actor.CancelAction();
        return;
    }
    int32_t s = e;
    // Shortens the step so that it does not pass stopDistance: at 60.7 units with a stopDistance
    // of 20 and e of 125, s is 60 - 20 = 40.
    if (d < static_cast<float>(stopDistance + e))
        s = static_cast<int32_t>(d) - stopDistance;
    int32_t end[3] = {};
    const int32_t from[3] = {actor.m_Position.x, actor.m_Position.y, actor.m_Position.z};
    StepAlongHeading(end, from, heading, s);
    // Both ends are raised by the same amount, so the query runs above the heights of the actor's
    // own level.
    const S_VECTOR4 a = {from[0] / 1000.0f, from[1] / 1000.0f + kGroundProbeRise, from[2] / 1000.0f, 1.0f};
    const S_VECTOR4 b = {end[0] / 1000.0f, end[1] / 1000.0f + kGroundProbeRise, end[2] / 1000.0f, 1.0f};
    S_COLLISION_HIT hit = MakeCollisionHit(0, actor.m_nGroundLayer, 1, actor.m_nAllLayers != 0);
    // The step counts just when the ground query succeeds; otherwise it is 0 while the heading
    // stays valid.
    step = GetMapCollision().QueryGround(a, b, hit) != 0 ? s : 0;
}
