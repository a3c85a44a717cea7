/*
 * Tracks the carrier the own player sits on and links actors with carriers in both directions.
 * Enter stores the entry values and takes the phase from the carrier; the SetPhase methods change
 * it afterwards. The state keeps the carrier's id, not a pointer, and looks it up again for each
 * query, so a carrier that has left the world simply gives 0. A seating is recorded twice, in the
 * carrier's rider table and in the character's own fields, and the attach and detach functions
 * update both.
 */
#include "Client/GameState/Category33State.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"

CActorKind13_15* FindCarrier(int32_t id)
{
    // The world's lookup maps the replayed player's id to the own one.
    CActor* actor = GetActorWorld().FindWorldActor(id);
    return actor ? AsActorKind13_15(actor) : nullptr;
}

void CCategory33State::Clear()
{
    m_nActive = 0;
    m_nPhase = 0;
    m_nPhaseA = 0;
    m_nPhaseB = 0;
    m_nOccupantId = 0;
    m_nObjectId = 0;
    m_fTime1 = 0.0f;
    m_fTime2 = 0.0f;
    m_fValue4 = 0.0f;
}

void CCategory33State::SetPhase1()
{
    m_nPhase = 1;
    m_nPhaseA = 0;
    m_nPhaseB = 0;
}

void CCategory33State::SetPhase2(int32_t a, int32_t b)
{
    m_nPhase = 2;
    m_nPhaseA = a;
    m_nPhaseB = b;
}

void CCategory33State::SetPhase3()
{
    m_nPhase = 3;
    m_nPhaseA = 0;
    m_nPhaseB = 0;
}

void CCategory33State::SetPhase4(int32_t a, int32_t b)
{
    m_nPhase = 4;
    m_nPhaseA = a;
    m_nPhaseB = b;
}

void CCategory33State::SetOccupant(int32_t id)
{
    if (id != 0)
        m_nOccupantId = id;
}

int32_t CCategory33State::Enter(int32_t objectId, int32_t occupantId, int32_t value1, int32_t value2, float time1,
                                float time2, float value4)
{
    m_nObjectId = objectId;
    m_nOccupantId = occupantId;
    // The entry's two values are the phase values until the object's phase says otherwise.
    m_nPhaseA = value1;
    // Stored before the switch because the phases differ in what they keep. With values 5 and 7,
    // operating state 2 or 4 leaves 5 and 7 in place, while state 3 or the default clears both
    // through SetPhase3 or SetPhase1.
    m_nPhaseB = value2;
    m_fTime1 = time1;
    m_fTime2 = time2;
    m_fValue4 = value4;
    m_nActive = 1;
    const CActorKind13_15* object = FindCarrier(objectId);
    // Without the carrier the entry still counts as active; the phase keeps its earlier value and
    // no event fires.
    if (!object)
        return 1;
    switch (object->GetOperatingState()) {
    case 2:
        // Set directly, not through SetPhase2, so the values stored above stay.
        m_nPhase = 2;
        g_EventBus.Fire(kEventCarrierPhase2, 0);
        break;
    case 3:
        SetPhase3();
        g_EventBus.Fire(kEventCarrierPhase3, 0);
        break;
    case 4:
        m_nPhase = 4;
        g_EventBus.Fire(kEventCarrierPhase4, 0);
        break;
    default: SetPhase1(); break;
    }
    return 1;
}

CActorKind13_15* CCategory33State::FindObject() const
{
    return m_nObjectId != 0 ? FindCarrier(m_nObjectId) : nullptr;
}

int32_t CCategory33State::GetSeatOccupant(int32_t seat) const
{
    const CActorKind13_15* object = FindObject();
    // Just the low byte counts: 256 names seat 0, and -1 becomes 255, which the check below turns
    // away.
    const int32_t index = seat & 0xFF;
    // The table has ten seats; a larger number names none.
    if (!object || index >= kSeats)
        return 0;
    return object->m_anRiders[index];
}

int32_t CCategory33State::CountOccupants() const
{
    const CActorKind13_15* object = FindObject();
    if (!object)
        return 0;
    int32_t n = 0;
    for (int32_t rider : object->m_anRiders)
        n += rider != 0 ? 1 : 0;
    return n;
}

int32_t AttachActorToCarrier(int32_t actorId, int32_t objectId, uint8_t seat, CActor** actorOut,
                             CActorKind13_15** objectOut)
{
    // Cleared before any lookup, so a caller can test them after every return, the refused seat
    // included.
    if (actorOut)
        *actorOut = nullptr;
    if (objectOut)
        *objectOut = nullptr;
    IActorWorld& world = GetActorWorld();
    if (CActorKind13_15* object = FindCarrier(objectId)) {
        // The seat keeps the id as the object knows it: the own player's, not the replayed one.
        CActor* mapped = world.FindWorldActor(actorId);
        const int32_t seatedId = mapped ? mapped->GetId() : actorId;
        // A refused seat ends the call before the character is touched, so the character never
        // records a seat the carrier did not give.
        if (!object->SetRider(seatedId, seat))
            return 0;
        if (objectOut)
            *objectOut = object;
    }
    if (CActor* actor = world.FindWorldActor(actorId)) {
        if (CPlayerCharacter* character = AsPlayerCharacter(actor)) {
            CActor* object = world.FindWorldActor(objectId);
            // The carrier's own id is preferred, as with the rider above; the id passed in is kept
            // when the carrier is not in the world.
            character->m_nCarrierId = object ? object->GetId() : objectId;
            character->m_nSeat = seat;
        }
        if (actorOut)
            *actorOut = actor;
    }
    return 1;
}

CActor* DetachActorFromCarrier(int32_t actorId, int32_t objectId)
{
    IActorWorld& world = GetActorWorld();
    CActor* actor = world.FindWorldActor(actorId);
    // The rider table holds the mapped id, hence the actor's own id here. The seat is freed even
    // when the actor is gone, by the id passed in.
    if (CActorKind13_15* object = FindCarrier(objectId))
        object->RemoveRider(actor ? actor->GetId() : actorId);
    if (!actor)
        return nullptr;
    // Cleared whether or not the carrier was found, so a character does not stay tied to one that
    // has left the world.
    if (CPlayerCharacter* character = AsPlayerCharacter(actor)) {
        character->m_nCarrierId = 0;
        character->m_nSeat = -1;
    }
    return actor;
}
