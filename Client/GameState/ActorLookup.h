#pragma once
// Actor lookups by id that the cameras use: the id tests are the game's own rules; the actor
// records come from the game state's actor map, which the game-state task serves and the game
// set-up installs (tests install their own records). With nothing installed there are no actors.
#include <cstdint>

#include "Client/Actor/ActorIds.h"
#include "Client/Base/VectorMath.h"

// What the follow camera reads of an actor record.
struct S_ACTOR_PLACEMENT {
    S_VECTOR4 vPosition;
    uint8_t nGroundLayer; // 8 by default
};


class IActorLookup {
public:
    virtual ~IActorLookup() = default;

    // The record of the actor with this id (the replayed player's id maps to the own player);
    // false when there is none.
    virtual bool FindActor(int32_t /*id*/, S_ACTOR_PLACEMENT& /*placement*/) const { return false; }
    // The effective sex code and 16-bit height percentage of the character (kinds 1 to 3) with
    // this id, the same id mapping; false when there is none.
    virtual bool FindCharacter(int32_t /*id*/, int32_t& /*sexCode*/, int32_t& /*heightPercent*/) const
    {
        return false;
    }
};

// The installed lookup; never null (a lookup without actors when none is installed).
IActorLookup& GetActorLookup();
// Installs the lookup (null restores the default); returns the previous one (null for the default).
IActorLookup* SetActorLookup(IActorLookup* pLookup);
