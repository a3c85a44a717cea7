// CActorKind13_15: carriers. They take riders in ten seats, place them in their own frame every
// frame, and set them running with their leaps and turns.
#include "Client/Actor/ActorClasses.h"

#include <algorithm>
#include <cmath>

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Net/Messages/Category33.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Base/EffectCommandBuilders.h"

namespace {

constexpr int32_t kWreckEffect = 1017;
constexpr int32_t kDeadState = 8;

S_VECTOR4 Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// A zero-length input gives a zero direction instead of a division by zero. The caller picks w: 0
// for the axes PlaceRiders builds, 1 for the up vector it stores in a rider's model.
S_VECTOR4 Normalised(const S_VECTOR4& v, float w)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f, w};
    return {v.x / length, v.y / length, v.z / length, w};
}

} // namespace

// The state part is set again each frame from m_nOperatingState, so a model that appears after the
// state changed still gets the right one.
void CActorKind13_15::Update(float frameTime, CActor& reference)
{
    CObjectActor::Update(frameTime, reference);
    m_Controller.Update(frameTime);
    if (CActorModel* model = GetModel())
        model->GetAppearance()->SetStatePart(m_nOperatingState == 3 ? 1 : 0);
}

// The object state is written after the base call, so 8 stands whatever the base left there. The
// effect message goes out only if its builder succeeds.
void CActorKind13_15::Die(CActor* killer)
{
    CObjectActor::Die(killer);
    ClearRiders();
    m_nObjectState = kDeadState;
    S_TASK_MESSAGE msg;
    if (MakeEffectCommand63(GetId(), kWreckEffect, 30, msg))
        SendTaskMessage(msg);
}

// A state outside 1 to 4 changes nothing: the old state, its two values and the motion stay.
// States 1 and 3 take no values and reset both to 0.
void CActorKind13_15::SetOperatingState(int32_t state, int32_t a, int32_t b)
{
    switch (state) {
    case 1: SetOperatingState1(); break;
    case 2: SetOperatingState2(a, b); break;
    case 3: SetOperatingState3(); break;
    case 4: SetOperatingState4(a, b); break;
    default: break;
    }
}

namespace {

// The state and its values are stored even without an action controller; only the motion is then
// left out. States 1 and 4 play the same motion, as do 2 and 3, so the motion alone does not tell
// the state.
void EnterState(CActorKind13_15& carrier, int32_t state, int32_t a, int32_t b, int32_t group, int32_t id)
{
    carrier.m_nOperatingState = state;
    carrier.m_nOperatingA = a;
    carrier.m_nOperatingB = b;
    if (IActionController* controller = carrier.GetActionController())
        controller->Play(group, id, 1, 0);
}

} // namespace

void CActorKind13_15::SetOperatingState1()
{
    EnterState(*this, 1, 0, 0, 42, 6);
}

void CActorKind13_15::SetOperatingState2(int32_t a, int32_t b)
{
    EnterState(*this, 2, a, b, 24, 9);
}

void CActorKind13_15::SetOperatingState3()
{
    EnterState(*this, 3, 0, 0, 24, 9);
}

void CActorKind13_15::SetOperatingState4(int32_t a, int32_t b)
{
    EnterState(*this, 4, a, b, 42, 6);
}

// Overwrites whoever held the seat. An id of 0 marks a seat as empty, which is how RemoveRider
// frees one and FindRiders skips it.
bool CActorKind13_15::SetRider(int32_t id, uint8_t seat)
{
    if (seat >= kSeats)
        return false;
    m_anRiders[seat] = id;
    return true;
}

bool CActorKind13_15::RemoveRider(int32_t id)
{
    for (int32_t& rider : m_anRiders) {
        if (rider == id) {
            rider = 0;
            return true;
        }
    }
    return false;
}

// Fills riders from the last seat to the first without gaps, so an index in it is not a seat
// number: with seats 1 and 4 taken, riders[0] comes from seat 4 and riders[1] from seat 1. Ids
// with no world actor, actors that are not characters and characters without loaded details are
// left out. The array must have room for kSeats pointers.
int32_t CActorKind13_15::FindRiders(CCharacter** riders) const
{
    int32_t n = 0;
    for (int32_t seat = kSeats - 1; seat >= 0; --seat) {
        if (m_anRiders[seat] == 0)
            continue;
        CActor* actor = GetActorWorld().FindWorldActor(m_anRiders[seat]);
        CCharacter* character = actor ? AsCharacter(actor) : nullptr;
        if (character && character->AreDetailsLoaded())
            riders[n++] = character;
    }
    return n;
}

void CActorKind13_15::PlaceRiders(const S_VECTOR4& up, const S_VECTOR4& forward)
{
    CCharacter* riders[kSeats];
    const int32_t n = FindRiders(riders);
    if (n == 0)
        return;
    // Builds the deck frame from up, so ahead is square to up even when forward is not. With up
    // (0,1,0) and forward (0,0,1), side is (-1,0,0) and ahead (0,0,1); an offset of (1000, 2000,
    // 3000) then puts the rider at the carrier's position plus (-1, 2, 3). The sum below uses up
    // as passed, so it must have unit length for the height to keep its scale.
    const S_VECTOR4 side = Normalised(Cross(forward, up), 0.0f);
    const S_VECTOR4 ahead = Normalised(Cross(up, side), 0.0f);
    for (int32_t i = 0; i < n; ++i) {
        CCharacter& rider = *riders[i];
        // Runs before the offset and server position are read, so any change it makes to them
        // counts in this frame.
        rider.PlaceOnCarrier(*this);
        CActorModel* model = rider.GetModel();
        // Without a model there is nothing to tilt or turn, so the rider just takes its server
        // position, scaled from thousandths: 1500 becomes 1.5.
        if (!model) {
            rider.m_vPosition = {rider.m_ServerPosition.x * 0.001f, rider.m_ServerPosition.y * 0.001f,
                                 rider.m_ServerPosition.z * 0.001f, 1.0f};
            continue;
        }
        const float ox = rider.m_CarrierOffset.x * 0.001f;
        const float oy = rider.m_CarrierOffset.y * 0.001f;
        const float oz = rider.m_CarrierOffset.z * 0.001f;
        const S_VECTOR4 p = {up.x * oy + side.x * ox + ahead.x * oz + m_vPosition.x,
                             up.y * oy + side.y * ox + ahead.y * oz + m_vPosition.y,
                             up.z * oy + side.z * ox + ahead.z * oz + m_vPosition.z, 1.0f};
        // Placed by the carrier, not fitted to the ground, and tilted with its deck.
        model->m_nPlacementMode = 0;
        model->m_anTiltFlags[0] = model->m_anTiltFlags[1] = 1;
        model->m_vUp = Normalised(up, 1.0f);
        model->m_vPosition = p;
        model->m_vFacing = forward;
        rider.m_vPosition = p;
    }
}

void CActorKind13_15::RunRiders(int32_t forward)
{
    CCharacter* riders[kSeats];
    const int32_t n = FindRiders(riders);
    for (int32_t i = 0; i < n; ++i)
        riders[i]->StartMoveMotion(forward ? 2 : 3, forward ? 59 : 56);
}

// Riders on opposite sides get opposite motions. With flag 1, an offset x of 500 gives motion 59
// and one of -500 gives 56; flag 0 swaps them. An x of exactly 0 counts with the negative side.
void CActorKind13_15::RunRidersBySide(int32_t flag)
{
    CCharacter* riders[kSeats];
    const int32_t n = FindRiders(riders);
    for (int32_t i = 0; i < n; ++i) {
        const bool forward = riders[i]->m_CarrierOffset.x > 0 ? flag != 0 : flag == 0;
        riders[i]->StartMoveMotion(forward ? 2 : 3, forward ? 59 : 56);
    }
}

void CActorKind13_15::StopRiders()
{
    CCharacter* riders[kSeats];
    const int32_t n = FindRiders(riders);
    for (int32_t i = 0; i < n; ++i)
        riders[i]->CancelAction();
}

void CActorKind13_15::ApplyObjectDetails(const S_RES_33_19& reply, int32_t& changed)
{
    CObjectActor::ApplyObjectDetails(reply, changed);
    if (reply.status != 1)
        return;
    // Field 14 is handled before the object state is tested, so an operating state is applied even
    // when the riders below are skipped.
    if (reply.Has(14))
        SetOperatingState(reply.phase, reply.phaseA, reply.phaseB);
    if (m_nObjectState == 1 || !reply.Has(13))
        return;
    IActorWorld& world = GetActorWorld();
    // The count comes from the message, so it is held to 0 to kSeats before it limits the reads
    // from the occupant list.
    const int32_t count = std::max(0, std::min(reply.occupants.count, kSeats));
    int32_t next = 0;
    // The occupant list is packed in seat order, with one id for each set mask bit. Mask 0x12 with
    // two ids puts values[0] in seat 1 and values[1] in seat 4.
    for (int32_t seat = 0; seat < kSeats && next < count; ++seat) {
        if ((reply.seatMask & (1u << seat)) == 0)
            continue;
        const int32_t id = reply.occupants.values[next++];
        // The own player is not seated from here. Its id has already been consumed from the list,
        // so the ids after it still match their seats.
        if (static_cast<uint32_t>(id) == world.OwnPlayerId())
            continue;
        // The seat is recorded even if the rider is not in the world yet; FindRiders looks the id
        // up on each call and finds the actor once it is there.
        SetRider(id, static_cast<uint8_t>(seat));
        if (CActor* rider = world.FindWorldActor(id))
            if (CPlayerCharacter* character = AsPlayerCharacter(rider)) {
                character->m_nCarrierId = GetId();
                character->m_nSeat = seat;
            }
        world.RefreshWorldActor(static_cast<uint32_t>(id));
    }
}

// Returns 1 only if the terrain does not cut the line from the eye to the model's reference point
// and both collision queries return nonzero. The cheaper exits come first, and the hit record is
// rebuilt for the sweep because it takes other arguments.
int32_t CActorKind13_15::IsVisibleFromCamera()
{
    const IActorCamera& camera = GetActorCamera();
    CActorModel* model = m_ModelVisual.GetModel();
    if (!camera.HasCamera() || !model)
        return 0;
    S_VECTOR4 point;
    model->GetReferencePoint(point);
    const S_VECTOR4 eye = camera.GetEye();
    IMapCollision& collision = GetMapCollision();
    if (collision.IntersectTerrainGrid(eye, point, nullptr))
        return 0;
    S_COLLISION_HIT hit = MakeCollisionHit(GetId(), 0, 1, false);
    if (collision.QuerySegment(eye, point, 0.0f, hit) == 0)
        return 0;
    hit = MakeCollisionHit(GetId(), 0, 0, true);
    return collision.QuerySweep(eye, point, 20.0f, hit) != 0 ? 1 : 0;
}

// Looks from the own player's reference point, at half height, to the top of this model, its
// position raised by the full GetHeight(1). A nonzero query result counts as a free line; if
// either model is missing the answer is 0.
int32_t CActorKind13_15::IsInLineOfSight()
{
    CActorModel* own = g_ActorTask.FindPlayerModel();
    CActorModel* model = m_ModelVisual.GetModel();
    if (!own || !model)
        return 0;
    S_VECTOR4 eye;
    own->GetReferencePoint(eye);
    S_VECTOR4 point = model->m_vPosition;
    point.y += model->GetHeight(1);
    point.w = 1.0f;
    S_COLLISION_HIT hit = MakeCollisionHit(0, 0, 0, false);
    return GetMapCollision().QuerySegment(eye, point, 0.0f, hit) != 0 ? 1 : 0;
}
