#pragma once
// The ground under actors and the sliding move: the terrain grid and the map's main collision
// are both asked, the surface under the probe chosen, and moves are cut into 25-unit disc
// sweeps that are re-grounded after every step and slide once along the first wall met.
// Probes come from 49.5 units above the feet (the step height); every query uses mode 1.
#include <cstdint>

#include "Client/Actor/Collision/CollisionHit.h"

class CMobileActor;

// Height the ground is probed from above an actor's feet.
constexpr float kGroundProbeRise = 49.5f;
// The piece number that names the terrain.
constexpr uint8_t kTerrainPiece = 8;
// The surface of the gate the own player may be kept out of.
constexpr uint16_t kGate500Surface = 500;

// The chosen ground height under a probe point; the hit names the piece (8 for the terrain, bit
// 0 then clear); with neither terrain nor collision the height is 0.0. The normal, when asked
// for, becomes the chosen surface's.
float GetGroundHeight(const S_VECTOR4& probe, uint8_t piece, int allLayers, S_COLLISION_HIT& hit, S_VECTOR4* normal);
// The same choice without the normal, skipping one block id (0 skips nothing).
float ResolveGroundHeight(S_COLLISION_HIT& hit, const S_VECTOR4& probe, uint8_t piece, int allLayers, int32_t skipId);
// The ground layer under a position in thousandths.
void GetGroundLayerAt(const int32_t position[3], uint8_t& piece, int& allLayers);
// Puts the actor on the ground under its position in thousandths.
void SnapActorToGround(CMobileActor& actor);
// The actor takes the area bytes of the current terrain's cell under its position again; nothing
// without a terrain or a cell there.
void ReapplyTerrainCell(CMobileActor& actor);
// 1 when a walker of radius 50 cannot go straight from one point to the other.
int IsWalkPathBlocked(const S_VECTOR4& from, const S_VECTOR4& to, uint8_t piece, int allLayers);
// Moves the actor's point from one place toward another, sliding once along a wall when allowed;
// returns the id of the block that stopped the move (0 when none). A move stopped by the block
// whose id is stopAt ends at the contact.
int32_t SlideMove(S_VECTOR4& out, CMobileActor& actor, const S_VECTOR4& from, const S_VECTOR4& to, int slide,
                  int32_t stopAt);
// The stepping of a sliding move over a prepared hit record (piece, mode, bit 0); changed says
// whether the ground was probed anew. own marks the own player's move (the gate check behind
// walls runs for it).
int32_t SlideSteps(S_VECTOR4& out, S_COLLISION_HIT& hit, const S_VECTOR4& from, const S_VECTOR4& to, int& changed,
                   int slide, CMobileActor* pOwn, int32_t stopAt);
// A move whose end height is the start height plus a rise (positions in thousandths): the point
// is kept when the straight step is clear, else backed off the wall and slid along it.
int32_t MoveRaisedStep(int32_t point[3], CMobileActor& actor, const int32_t from[3], int32_t rise, int8_t direction);
// Divides x, y and z by their length; a zero vector stays zero.
void Vec3Normalize(S_VECTOR4& v);

// The own player's gate callback: surfaces of id 500 stop it while the gate flag is 0 (or when
// there is no own player).
int32_t OwnPlayerGateCallback(const S_COLLISION_TRIANGLE* pTriangle);
// After a wall stopped the own player: while the gate flag is 0, whether a gate 500 lies just
// behind the wall; if so the HUD is told once (command 0x50076 to panel (9, 0x30000)).
void CheckGateBehindWall(const S_COLLISION_HIT& hit, float distance, const CMobileActor& actor);

// The global gate flag: 1 (the start value) lets the own player through surfaces of id 500.
int CanPassGate500();
void AllowGate500();
void SetGate500Flag(int flag);
