#pragma once
// Actor lookups by id that the cameras use. The id tests are the game's own rules; the actor
// record lookup is a STAND-IN for CGameStateTask::FindActor: the game state keeps no actor map
// yet, so a small registry (filled by tests, owned by the game-state code once it has actors)
// answers with the two things the follow camera reads of an actor.
#include <cstdint>

#include "Client/VectorMath.h"

// What the follow camera reads of an actor record.
struct S_ACTOR_PLACEMENT {
    S_VECTOR4 vPosition;
    uint8_t nGroundLayer; // 8 by default
};

// Character ids: not negative, or (id & 0xB0000000) == 0x80000000.
bool IsCharacterId(int32_t id);
// Ids of the classes 324 to 326 (actor kinds 13 to 15): class = (id >> 23) & 0x17F.
bool IsActorKind13_15Id(int32_t id);

// The actor record of an id, or null (always null until actors exist).
const S_ACTOR_PLACEMENT* FindActorPlacement(int32_t id);
void SetActorPlacement(int32_t id, const S_ACTOR_PLACEMENT& placement);
void ClearActorPlacements();
