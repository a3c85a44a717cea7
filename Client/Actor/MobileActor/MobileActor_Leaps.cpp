// CMobileActor: the carriers' leaps (mode 15) and turns in place (mode 16), and the facing
// helpers they share with the models.
#include "Client/Actor/ActorClasses.h"

#include <cmath>

#include "Client/Actor/ActorIds.h"
#include "Client/Base/TaskMessage.h"

namespace {

constexpr float kPi = 3.14159265f;

// While a carrier leaps or turns the effect-command task keeps its motion effects running.
void SendMotionEffect(int32_t actorId, int32_t on)
{
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, 57, actorId, on);
    SendTaskMessage(msg);
}

void StopCarrierRiders(CMobileActor& actor)
{
    // For an actor that is no such carrier the cast gives null and nothing is stopped.
    if (CActorKind13_15* carrier = AsActorKind13_15(&actor))
        carrier->StopRiders();
}

} // namespace

S_VECTOR4 CMobileActor::GetForwardVector() const
{
    // A heading unit is two degrees, so pi / 90 turns it into radians. Heading 0 looks along +z;
    // heading 45 gives -pi/2 and looks along -x.
    const float angle = -(static_cast<float>(m_nHeading) + m_fHeadingFraction) * kPi / 90.0f;
    return {std::sin(angle), 0.0f, std::cos(angle), 0.0f};
}

int32_t CMobileActor::SwapMoveDirection(int32_t code)
{
    const int32_t previous = m_nMoveMotionCode;
    SetMoveDirection(code);
    m_nMoveMotionCode = static_cast<uint8_t>(code);
    return previous & 0xFF;
}

// Sets up a leap of one time unit, measured from m_StartPosition and not from where the actor is
// drawn.
void CMobileActor::StartLeap(int32_t forward, int32_t distance, int32_t height)
{
    // A turn in place still running is completed at once, so that the leap goes by the final
    // heading.
    if (m_nMovementMode == 16) {
        m_nHeading = m_nTargetHeading;
        m_nTurning = 0;
    }
    // Half a circle is 90 units, so a leap that is not forward goes the opposite way. The sign
    // test keeps the result in range: 30 becomes -60, -20 becomes 70 and 0 becomes 90.
    const int32_t heading = forward ? m_nHeading : (m_nHeading < 1 ? m_nHeading + 90 : m_nHeading - 90);
    StartMoveMotion(forward ? 2 : 3, forward ? 69 : 66);
    int32_t dx = 0, dz = 0;
    HeadingDirection(heading, dx, dz);
    // The 64-bit products keep distance and height from overflowing before the sum is narrowed.
    m_Destination.x = static_cast<int32_t>(m_StartPosition.x + static_cast<int64_t>(distance) * dx);
    m_Destination.y = static_cast<int32_t>(m_StartPosition.y + static_cast<int64_t>(height) * 1000);
    m_Destination.z = static_cast<int32_t>(m_StartPosition.z + static_cast<int64_t>(distance) * dz);
    // The planned landing point becomes the base of the next leap, so a leap started before this
    // one lands still adds up exactly.
    m_StartPosition = m_Destination;
    // The leap lasts 1.0, so the whole offset from the current position is also the velocity.
    m_Velocity.x = m_Destination.x - m_Position.x;
    m_Velocity.y = m_Destination.y - m_Position.y;
    m_Velocity.z = m_Destination.z - m_Position.z;
    m_fRemainingMoveTime = 1.0f;
    m_nMovementMode = 15;
}

void CMobileActor::UpdateLeap(float frameTime)
{
    if (frameTime < m_fRemainingMoveTime) {
        m_fRemainingMoveTime -= frameTime;
        m_Position.x += static_cast<int32_t>(m_Velocity.x * frameTime);
        m_Position.y += static_cast<int32_t>(m_Velocity.y * frameTime);
        m_Position.z += static_cast<int32_t>(m_Velocity.z * frameTime);
        SendMotionEffect(GetId(), 1);
        return;
    }
    // Landing copies the destination, which removes what the truncated frame steps left over.
    m_Position = m_Destination;
    m_fRemainingMoveTime = 0.0f;
    m_nMovementMode = 4;
    CancelAction();
    StopCarrierRiders(*this);
    SendMotionEffect(GetId(), 0);
}

void CMobileActor::StartTurnInPlace(int32_t flag, int8_t heading)
{
    // A leap still in the air is put on its landing point first, since mode 16 no longer moves the
    // actor.
    if (m_nMovementMode == 15)
        m_Position = m_Destination;
    StartTurn(heading, 1.0f);
    m_nMovementMode = 16;
    StartMoveMotion(1, flag ? 64 : 65);
}

// Mode 16 after the facing step: the effect runs while the turn does.
void CMobileActor::UpdateTurnInPlace()
{
    // No time is counted here: the end is seen from m_nTurning, which UpdateMovement's
    // UpdateFacing call handles earlier in the same frame.
    if (m_nTurning) {
        SendMotionEffect(GetId(), 1);
        return;
    }
    m_nMovementMode = 4;
    CancelAction();
    StopCarrierRiders(*this);
    SendMotionEffect(GetId(), 0);
}
