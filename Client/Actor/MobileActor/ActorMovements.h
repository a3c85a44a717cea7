#pragma once
// The per-frame movement of the other actors in the world, run by the player control before
// the own player moves.
#include <cstdint>
#include <vector>

class CActor;
class CActorModel;
class CMobileActor;
class IActorWorld;

// Moves every actor of the list that is not the own player (ownId) and is listed in the area or
// has an id with bits 31 and 30 set: characters with loaded details step their movement mode
// and, unless they ride a carrier, bring the float position along; carriers of kinds 13 to 15
// step theirs likewise.
void UpdateActorMovements(const std::vector<CActor*>& actors, uint32_t ownId, float dt);
// The party or raid members the world names that stand under the own location code and are not
// listed in the area tick their refresh timers, so that the client asks where they are.
void TickPartyRefreshTimers(const IActorWorld& world, float dt);
// Stands a carrier on the ground under its footprint: the model faces the heading, its height is
// the mean of the four corners' ground and its up vector the footprint's normal.
void AlignObjectToGround(CMobileActor& actor, CActorModel& model);
// The same over the installed actor world's active actors, then its party members' timers.
void UpdateActorMovements(float dt);
