// CMobileActor: the details replies' positions and movement block, carriers, the server's
// corrections and the two timers that ask the server where an actor is.
#include <cmath>
#include <cstdint>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/MobileActor/MovementNotices.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/Category33.h"
#include "Client/Replay/PacketRecorder.h"

namespace {

// Steps below this length are walked, longer ones run.
constexpr int32_t kRunStepLength = 126;
constexpr float kTimerRestart = 4.0f;
constexpr uint8_t kPathQuery = 128;

int32_t AddMilli(int32_t base, int16_t units)
{
    const int64_t v = static_cast<int64_t>(base) + static_cast<int64_t>(units) * 1000;
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// Asks the server where an actor is (query 26 relative, 48 absolute) unless a recorded stream
// answers instead, and notes the question in a recording (kind 3 or 4) so that a replay asks
// it again at the same time.
void AskPosition(const CMobileActor& actor, uint8_t query)
{
    CPacketRecorder& recorder = CPacketRecorder::Instance();
    const uint32_t id = static_cast<uint32_t>(actor.GetId());
    if (!recorder.IsPlaying()) {
        IActorWorld& world = GetActorWorld();
        const uint16_t serial = world.SendPositionQuery(query, id);
        if ((serial & 0x8000u) == 0)
            world.FileDetailRequest(serial, id);
    }
    recorder.RecordValueKind3or4(query == 48 ? 1 : 0, id);
}

// The carrier an actor rides on, when it can carry and its details are loaded.
CMobileActor* FindLoadedCarrier(int32_t carrierId)
{
    CActor* actor = GetActorWorld().FindWorldActor(carrierId);
    CMobileActor* carrier = actor ? AsActorKinds1To17(actor) : nullptr;
    if (!carrier || !(carrier->m_nFlags & ACTOR_FLAG_CHARACTER) || !carrier->AreDetailsLoaded())
        return nullptr;
    return carrier;
}

// Asks the server for the path an actor walks (query 128); its reply builds the actor's spline
// walk. The question is filed under the actor so that the reply finds it.
void RequestSplinePath(uint32_t id)
{
    IActorWorld& world = GetActorWorld();
    const uint16_t serial = world.SendPositionQuery(kPathQuery, id);
    if (serial != 0 && (serial & 0x8000u) == 0)
        world.FileDetailRequest(serial, id);
}

} // namespace

void CMobileActor::ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed)
{
    CActiveActor::ApplyObjectDetails(reply, changed);
    if (reply.status != 1)
        return;
    if (reply.Has(0)) {
        m_Position = {reply.x, reply.y, reply.z};
        m_ServerPosition = m_Position;
        m_StartPosition = m_Position;
        m_nMovementMode = 4;
        m_nTurning = 0;
        m_nFaceTargetId = 0;
    }
    // The spline byte: the object walks a server path; until the path arrives it stands.
    if (reply.q10 != 0 && !m_pSplinePath) {
        m_nMovementMode = 17;
        RequestSplinePath(static_cast<uint32_t>(GetId()));
    }
}

void CMobileActor::ApplyCharacterDetails(const S_RES_2_75& reply, int32_t& changed)
{
    CActiveActor::ApplyCharacterDetails(reply, changed);
    if (reply.status != 1 || !reply.Has(20))
        return;
    int32_t server[3] = {reply.x, reply.y, reply.z};
    // A replay may put a few fixed actors elsewhere; the offsets stay relative to where it puts them.
    GetActorWorld().AdjustReplayActorPosition(static_cast<uint32_t>(GetId()), server);
    m_ServerPosition = {server[0], server[1], server[2]};
    m_Position = {AddMilli(server[0], reply.dx), AddMilli(server[1], reply.dy), AddMilli(server[2], reply.dz)};
    m_StartPosition = m_Position;
    SyncModel();
    m_vPosition.w = 1.0f;
    m_nMoveSpeed = static_cast<uint32_t>(static_cast<uint16_t>(reply.value20));
    const int8_t heading = static_cast<int8_t>(reply.direction);
    m_nHeading = heading;
    m_fHeadingFraction = 0.0f;
    m_nMovementMode = 4;
    m_nTurning = 0;
    m_nFaceTargetId = 0;

    const int8_t stepDirection = static_cast<int8_t>(reply.moveByte);
    const uint16_t stepLength = static_cast<uint16_t>(reply.moveValue);
    switch (reply.moveKind) {
    case 0:
        StartMoveTo(m_Position, heading);
        Arrive();
        break;
    case 1:
        PlayLocomotionMotion(*this, LocomotionCodeFromHeadings(heading, stepDirection), stepLength < kRunStepLength);
        StartStepAhead(m_Position, heading, stepDirection, stepLength);
        break;
    case 2:
        PlayLocomotionMotion(*this, LocomotionCodeFromHeadings(heading, stepDirection), stepLength < kRunStepLength);
        StartStepCurve(m_Position, heading, stepDirection, static_cast<int8_t>(reply.kind2Byte), stepLength);
        break;
    case 3: {
        const uint16_t range = static_cast<uint16_t>(reply.kind3A);
        const uint16_t nearRange = static_cast<uint16_t>(reply.kind3B);
        StartEngageActor(reply.kind3Value, range, static_cast<uint16_t>(range - nearRange), 0);
        break;
    }
    case 4:
    case 5: StartChase({reply.x2, reply.y2, reply.z2}); break;
    default: break;
    }

    m_nCarrierId = reply.pathValue;
    if (m_nCarrierId != 0)
        AttachTo(m_nCarrierId, {reply.px * 1000, reply.py * 1000, reply.pz * 1000}, reply.pathByte1,
                 reply.pathByte2);
}

void CMobileActor::PlaceAt(const S_MILLI_POINT& point, int8_t heading)
{
    m_nCarrierId = 0;
    PlaceAtQuiet(point, heading);
    SyncModel();
    // Off any carrier: the model and its body no longer hang on a carrier's model.
    if (CActorModel* model = GetModel()) {
        model->m_nParentLink = 0;
        model->GetBody().SetParentLink(nullptr, -1);
    }
}

void CMobileActor::AttachTo(int32_t carrierId, const S_MILLI_POINT& offset, uint8_t headingOffset, int32_t value)
{
    m_nCarrierId = carrierId;
    m_CarrierOffset = offset;
    m_StartPosition = offset;
    m_nCarrierHeadingOffset = static_cast<int8_t>(headingOffset);
    m_nCarrierValue = value;
    m_nMovementMode = 4;
    if (!m_pState || !m_pState->IsDead())
        CancelAction();
    if (const CMobileActor* carrier = FindLoadedCarrier(carrierId)) {
        PlaceOnCarrier(*carrier);
        m_fStaleTimer = kTimerRestart;
        m_nGroundLayer = kTerrainPiece;
        m_nAllLayers = 1;
        SyncModel();
    }
}

void CMobileActor::OnPositionUpdate(const S_MILLI_POINT& point, int8_t heading)
{
    m_fStaleTimer = kTimerRestart;
    if (!(m_nFlags & ACTOR_FLAG_LISTED)) {
        m_Position = point;
        m_nHeading = heading;
        SyncModel();
        return;
    }
    m_SecondaryPoint = point;
    const double dx = (static_cast<double>(point.x) - m_Position.x) / 1000.0;
    const double dy = (static_cast<double>(point.y) - m_Position.y) / 1000.0;
    const double dz = (static_cast<double>(point.z) - m_Position.z) / 1000.0;
    if (dx * dx + dy * dy + dz * dz < 1000000.0) {
        m_nSecondaryFlag = 1;
        return;
    }
    if (m_nCarrierId != 0 && !FindLoadedCarrier(m_nCarrierId)) {
        m_Position = point;
        SyncModel();
    } else {
        switch (m_nMovementMode) {
        case 8:
            m_Destination = point;
            StepAhead();
            break;
        case 9: {
            m_Destination = point;
            int32_t direction = heading - m_nStepTurn / 2;
            if (direction <= -90)
                direction += 180;
            else if (direction > 90)
                direction -= 180;
            m_nStepDirection = static_cast<int8_t>(direction);
            StepCurve();
            break;
        }
        case 11:
            m_Position = point;
            m_nHeading = heading;
            SyncModel();
            break;
        case 14: {
            const S_MILLI_POINT destination = m_Destination;
            m_Position = point;
            StartChase(destination);
            break;
        }
        default: break;
        }
    }
    m_nSecondaryFlag = 0;
}

void CMobileActor::UpdateStaleTimer(float frameTime)
{
    if (!IsCharacterId(GetId()))
        return;
    if (m_nCarrierId != 0) {
        if (FindLoadedCarrier(m_nCarrierId))
            return;
    } else if (m_nMovementMode == 4 || m_nMovementMode == 10 || m_nMovementMode == 13) {
        return;
    }
    // Already asked: the timer waits for the next position the server gives.
    if (!(m_fStaleTimer > 0.0f))
        return;
    m_fStaleTimer -= frameTime;
    if (m_fStaleTimer > 0.0f)
        return;
    m_nSecondaryFlag = 0;
    AskPosition(*this, 26);
}

void CMobileActor::TickRefreshTimer(float frameTime)
{
    if ((m_nFlags & ACTOR_FLAG_LISTED) || !(m_fRefreshTimer > 0.0f))
        return;
    m_fRefreshTimer -= frameTime;
    if (m_fRefreshTimer <= 0.0f)
        AskPosition(*this, 48);
}
