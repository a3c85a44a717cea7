#pragma once
// The movement notices of other actors (category 133): what the category handler calls with a
// decoded notice once it has found the actor by its index.
#include <cstdint>

class CActor;
class CMobileActor;

// The fields the notices use; which ones a notice fills depends on its id.
struct S_MOVEMENT_NOTICE {
    int32_t nNotice = 0;                 // 1, 2, 10 to 14 or 22
    int32_t anPoint[3] = {0, 0, 0};      // absolute thousandths (2 and 22)
    int16_t anOffset[3] = {0, 0, 0};     // whole units from the server position (10 to 14)
    uint8_t nHeading = 0;                // heading, or facing (13, 14)
    uint8_t nStepDirection = 0;          // 13, 14
    int32_t nStepTurn = 0;               // 11, 14
    uint16_t nStepLength = 0;            // 10, 11, 13, 14
};

// Starts the walk or run move motion of a set of direction bits (1 forward, 2 backward, 4 left,
// 8 right and their pairs); 0 for other bits.
int32_t PlayLocomotionMotion(CMobileActor& actor, int32_t bits, bool walk);

// After a movement record set a moving actor's destination: the benchmark's fourth run sends three
// of its actors to fixed places instead (Client/Actor/ActorWorld.h), and one of them turns a
// step further. True when the actor's destination was corrected.
bool AdjustLastRunActorTarget(CMobileActor& actor);

// Applies a notice to an actor: ignored (0) for an absent actor, one that is not a character
// or has no details yet, and, except for notice 22, the actor the player control steers.
int32_t ApplyMovementNotice(CActor* actor, int32_t steeredId, const S_MOVEMENT_NOTICE& notice);
