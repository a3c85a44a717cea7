#pragma once
// The two attachment-point tests of the actor models: whether a point index is the point that
// belongs to a player character's sex. Only characters built from body data (look source 0) have
// such a point.
#include <cstdint>

// True when the actor (the replayed player's id means the own player) is a player character
// built from body data and the index is entry s of {0, 36, 38} (A) or {0, 38, 40} (B), s being
// its effective sex code. A sex code outside 0..2 matches no point.
bool MatchesSexPointA(int32_t actorId, int32_t pointIndex);
bool MatchesSexPointB(int32_t actorId, int32_t pointIndex);
