#pragma once
// The category-33 state: the seated object (a carrier of kind 13, 14 or 15) the own player
// occupies, its phase as last seen with the two phase values, the occupant the player follows and
// the entry notice's values. Inactive until the own player takes a seat. Main thread only.
#include "Client/GameState/FeatureState.h"

#include <cstdint>

class CActor;
class CActorKind13_15;

class CCategory33State : public CFeatureState {
public:
    static constexpr int32_t kSeats = 10;

    explicit CCategory33State(CFeatureStates& owner) : CFeatureState(owner) {}

    // Every field 0.
    void Clear() override;
    // Phase 1 or 3 with both values 0; phase 2 or 4 with the values. None looks at active: the
    // callers do.
    void SetPhase1();
    void SetPhase2(int32_t a, int32_t b);
    void SetPhase3();
    void SetPhase4(int32_t a, int32_t b);
    // The occupant id, when id is not 0.
    void SetOccupant(int32_t id);
    // The own player sat down: every value is stored and the state becomes active; the phase
    // follows the object's (phases 2 to 4 with their events), or phase 1 with values 0 when the
    // object has another phase; it stays as it was when the object is missing. Always 1.
    int32_t Enter(int32_t objectId, int32_t occupantId, int32_t value1, int32_t value2, float time1, float time2,
                  float value4);
    // The actor id in seat (seat & 0xFF) of the occupied object; 0 without an object, for a seat
    // above 9 or when the object is missing.
    int32_t GetSeatOccupant(int32_t seat) const;
    // The number of taken seats of the occupied object; 0 without one.
    int32_t CountOccupants() const;

    int32_t m_nActive = 0;   // 1 while the own player occupies an object
    int32_t m_nPhase = 0;    // 1..4
    int32_t m_nPhaseA = 0;
    int32_t m_nPhaseB = 0;
    int32_t m_nOccupantId = 0;
    int32_t m_nObjectId = 0;
    float m_fTime1 = 0.0f;
    float m_fTime2 = 0.0f;
    float m_fValue4 = 0.0f;

private:
    CActorKind13_15* FindObject() const;
};

// The carrier of kind 13 to 15 with the id (the replayed player's id maps to the own one); null
// for none.
CActorKind13_15* FindCarrier(int32_t id);

// Seats the actor on the object: the object's seat takes the actor id (0 at once for a seat above
// 9), then a player character keeps the object id and the seat. The outs are cleared first and
// get the object and the actor found. 1 otherwise, also when either is missing.
int32_t AttachActorToCarrier(int32_t actorId, int32_t objectId, uint8_t seat, CActor** actorOut,
                             CActorKind13_15** objectOut);
// Frees the first seat of the object that holds the actor; a character of kind 1 or 2 forgets its
// object and seat (-1). The actor, or null.
CActor* DetachActorFromCarrier(int32_t actorId, int32_t objectId);
