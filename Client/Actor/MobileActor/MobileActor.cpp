// CMobileActor: heading, turning and the move motions.
#include <cmath>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/MobileActor/Heading.h"
#include "Client/Actor/Models/ActorModel.h"

namespace {

bool CanMoveNow(const CActor& actor)
{
    // An actor without a state object counts as free to move.
    return !actor.m_pState || actor.m_pState->CanMove();
}

} // namespace

void CMobileActor::SetHeadingFromDelta(float dx, float dz)
{
    const float h = DirectionFromDeltaF(dx, dz);
    // Truncation goes toward zero, so the fraction carries the heading's sign: -12.5 is stored as
    // -12 and -0.5. Readers must add both parts.
    m_nHeading = static_cast<int8_t>(std::trunc(h));
    m_fHeadingFraction = h - m_nHeading;
}

void CMobileActor::TurnBy(float delta)
{
    // The stored fraction takes part in the sum; without it, turns of less than one unit per frame
    // would be lost.
    const float h = WrapHeading(m_nHeading + m_fHeadingFraction + delta);
    m_nHeading = static_cast<int8_t>(std::trunc(h));
    m_fHeadingFraction = h - m_nHeading;
}

void CMobileActor::StartTurn(int8_t heading, float seconds)
{
    // Avoids dividing by zero below; a turn already running goes on.
    if (seconds == 0.0f)
        return;
    // d lies within -90 to 90, where the conversion to an integer truncates as trunc would.
    const float d = WrapHeading(heading - (m_nHeading + m_fHeadingFraction));
    // Less than one unit to go counts as already facing there: a running turn is dropped and the
    // heading is not adjusted.
    if (static_cast<int32_t>(d) == 0) {
        m_nTurning = 0;
        return;
    }
    m_nTargetHeading = heading;
    m_nTurning = 1;
    // The rate is signed and takes the shorter way: from -80 to 80 the wrapped difference is -20,
    // not 160.
    m_fTurnRate = d / seconds;
    m_fRemainingTurnTime = seconds;
    // The turning motion starts only when no other move motion is active, so turning does not
    // interrupt a walk.
    if (m_nMoveMotionCode == 0 && AsCharacter(this))
        StartMoveMotion(1, m_fTurnRate < 0.0f ? 64 : 65);
}

void CMobileActor::UpdateFacing(float frameTime)
{
    if (m_nFaceTargetId != 0) {
        // While the target is found, facing it takes precedence and a timed turn does not run
        // down. If it is not found, the timed turn continues.
        if (CActor* target = GetActorWorld().FindWorldActor(m_nFaceTargetId)) {
            const float dx = (target->m_vPosition.x - m_vPosition.x) * 10.0f;
            const float dz = (target->m_vPosition.z - m_vPosition.z) * 10.0f;
            // A zero delta has no direction, and the conversion would turn it into heading -45.
            if (dx != 0.0f || dz != 0.0f)
                SetHeadingFromDelta(dx, dz);
            return;
        }
    }
    if (!m_nTurning)
        return;
    if (frameTime < m_fRemainingTurnTime) {
        m_fRemainingTurnTime -= frameTime;
        TurnBy(frameTime * m_fTurnRate);
        return;
    }
    // The last frame sets the target heading exactly, so rounding from the frame steps does not
    // remain.
    m_nHeading = m_nTargetHeading;
    m_fHeadingFraction = 0.0f;
    m_nTurning = 0;
    // Code 1 is the one StartTurn uses; a motion with another code begun meanwhile plays on.
    if (m_nMoveMotionCode == 1 && AsCharacter(this))
        CancelAction();
}

void CMobileActor::SetFaceTarget(int32_t id)
{
    m_nFaceTargetId = id;
    // Giving up the face target finishes a pending turn at once instead of leaving it to run.
    if (id == 0 && m_nTurning) {
        m_nHeading = m_nTargetHeading;
        m_nTurning = 0;
    }
}

int32_t CMobileActor::StartMoveMotion(int32_t code, int32_t motion)
{
    // A refusal changes nothing and returns 0. An actor without a controller also returns 0, but
    // its direction and code are set by then.
    if (!CanMoveNow(*this))
        return 0;
    SetMoveDirection(code);
    m_nMoveMotionCode = static_cast<uint8_t>(code);
    if (CCharacter* character = AsCharacter(this))
        character->m_nStateWord |= 0x4000u;
    // The move motion itself plays through the action controller, which plain mobile actors
    // do not have.
    IActionController* controller = GetActionController();
    return controller ? controller->PlayMove(motion) : 0;
}

void CMobileActor::CancelAction()
{
    if (!CanMoveNow(*this))
        return;
    SetMoveDirection(0);
    m_nMoveMotionCode = 0;
    // Clears the state bit that StartMoveMotion sets.
    if (CCharacter* character = AsCharacter(this))
        character->m_nStateWord &= ~0x4000u;
    PlayIdleAction();
}

void CMobileActor::SyncModel()
{
    // The thousandths are the source and the float position follows from them, so code that writes
    // m_Position has to call this for the model to follow.
    m_vPosition.x = static_cast<float>(m_Position.x) / 1000.0f;
    m_vPosition.y = static_cast<float>(m_Position.y) / 1000.0f;
    m_vPosition.z = static_cast<float>(m_Position.z) / 1000.0f;
    // The drawn model (a character's, or a carrier's object model) stands where the actor is and
    // faces its heading.
    CActorModel* model = GetModel();
    if (!model)
        return;
    model->m_vPosition = {m_vPosition.x, m_vPosition.y, m_vPosition.z, 1.0f};
    // One heading unit is 2 degrees, hence the division by 90. Heading -45 gives a quarter turn
    // and faces +x; heading 0 faces +z.
    const float angle = -(static_cast<float>(m_nHeading) + m_fHeadingFraction) * 3.14159265f / 90.0f;
    model->m_vFacing = {std::sin(angle), 0.0f, std::cos(angle), 1.0f};
}

void CMobileActor::SetServerPosition(const S_MILLI_POINT& point, int8_t heading)
{
    // Restarted even for listed actors, whose position is then left alone. TickRefreshTimer counts
    // it down and asks the server again when it runs out.
    m_fRefreshTimer = 4.0f;
    if (m_nFlags & ACTOR_FLAG_LISTED)
        return;
    m_Position = point;
    m_nHeading = heading;
    SyncModel();
}

void CMobileActor::SetPositions(const S_MILLI_POINT& serverPoint, const S_MILLI_POINT& point, int8_t heading)
{
    m_fHeadingFraction = 0.0f;
    m_nTurning = 0;
    m_nMovementMode = 4;
    // The server's point and the shown point may differ here. The model is not synced, so it stays
    // where it was until SyncModel runs.
    m_ServerPosition = serverPoint;
    m_Position = point;
    m_StartPosition = point;
    m_nHeading = heading;
}

void CMobileActor::PlaceAtQuiet(const S_MILLI_POINT& point, int8_t heading)
{
    m_Position = point;
    m_ServerPosition = point;
    m_StartPosition = point;
    m_nHeading = heading;
    // Piece 8 is the terrain, and with the all-pieces flag at 1 the next probe is not tied to the
    // layer of the old place.
    m_nGroundLayer = 8;
    m_nAllLayers = 1;
    m_nMovementMode = 4;
    m_nCarrierValue = 0;
    // CancelAction ends by playing the idle action, which a dead actor must not take up.
    if (!m_pState || !m_pState->IsDead())
        CancelAction();
}

void CMobileActor::StopMoving()
{
    m_nMovementMode = 4;
    // The start point is moved to where the actor stands, so it no longer refers to the ended
    // move.
    m_StartPosition = m_Position;
    m_nTurning = 0;
    if (!m_pState || !m_pState->IsDead())
        CancelAction();
}
