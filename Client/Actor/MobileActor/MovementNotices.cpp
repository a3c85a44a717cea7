/*
 * Turns a decoded movement notice into a turn, a step, a move or a chase on one character. Offsets
 * in the notices count from the actor's server position, so a notice 2 that replaces that position
 * also moves the base for later steps. Stepping notices choose a walk or run motion by step length
 * as well, and whatever sets a destination passes through the last-run correction at the end.
 */
#include "Client/Actor/MobileActor/MovementNotices.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/MobileActor/Heading.h"

namespace {

// Steps below this length are walked, longer ones run.
constexpr uint16_t kRunStepLength = 126;

// Offsets are whole units and the server position is in thousandths: at x 12500 an offset of 3
// gives 15500.
S_MILLI_POINT Relative(const CMobileActor& actor, const int16_t offset[3])
{
    return {static_cast<int32_t>(actor.m_ServerPosition.x + offset[0] * 1000),
            static_cast<int32_t>(actor.m_ServerPosition.y + offset[1] * 1000),
            static_cast<int32_t>(actor.m_ServerPosition.z + offset[2] * 1000)};
}

} // namespace

// The bits must equal a row's first column exactly. Bits 5 (forward and left) with walk set start
// move code 6 with motion 70, without it motion 60.
int32_t PlayLocomotionMotion(CMobileActor& actor, int32_t bits, bool walk)
{
    // Direction bits -> (move-motion code, walk motion, run motion).
    static const int32_t s_aRows[8][4] = {
        {1, 2, 69, 59}, {2, 3, 66, 56}, {4, 4, 72, 62}, {8, 5, 73, 63},
        {5, 6, 70, 60}, {9, 7, 71, 61}, {6, 8, 67, 57}, {10, 9, 68, 58},
    };
    for (const auto& row : s_aRows) {
        if (row[0] == bits)
            return actor.StartMoveMotion(row[1], walk ? row[2] : row[3]);
    }
    // Opposed pairs such as 3 or 12, and no bits at all, match no row and leave the current motion
    // alone.
    return 0;
}

bool AdjustLastRunActorTarget(CMobileActor& actor)
{
    // The world corrects copies, so the actor keeps its own destination and heading when the call
    // answers false.
    int32_t destination[3] = {actor.m_Destination.x, actor.m_Destination.y, actor.m_Destination.z};
    int8_t heading = actor.m_nHeading;
    if (!GetActorWorld().AdjustLastRunActorTarget(static_cast<uint32_t>(actor.GetId()), destination, heading))
        return false;
    actor.m_Destination = {destination[0], destination[1], destination[2]};
    // Headings run from -90 to 89: a step past the end comes round to the other.
    actor.m_nHeading = static_cast<int8_t>(heading > 89 ? heading - 180 : heading < -90 ? heading + 180 : heading);
    return true;
}

int32_t ApplyMovementNotice(CActor* actor, int32_t steeredId, const S_MOVEMENT_NOTICE& n)
{
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    if (!character || !character->AreDetailsLoaded())
        return 0;
    // The steered actor ignores other actors' style of notices, but a chase (22) still reaches it.
    if (n.nNotice != 22 && character->GetId() == steeredId)
        return 0;
    // The byte carries a signed heading: 166 is read as -90.
    const int8_t heading = static_cast<int8_t>(n.nHeading);
    const S_MILLI_POINT point = Relative(*character, n.anOffset);
    // The walk and run motions of the table's forward row: a length of 125 walks, 126 already
    // runs.
    const int32_t forward = n.nStepLength < kRunStepLength ? 69 : 59;
    switch (n.nNotice) {
    case 1: character->StartTurn(heading, 0.5f); break;
    case 2: character->m_ServerPosition = {n.anPoint[0], n.anPoint[1], n.anPoint[2]}; break;
    case 10:
        character->StartStepAhead(point, heading, heading, n.nStepLength);
        character->StartMoveMotion(2, forward);
        break;
    case 11:
        character->StartStepCurve(point, heading, heading, static_cast<int8_t>(n.nStepTurn), n.nStepLength);
        character->StartMoveMotion(2, forward);
        break;
    case 12: character->StartMoveTo(point, heading); break;
    // Here the heading is where the actor faces and the step direction where it goes, so the
    // motion comes from the two together. The step starts even if no motion matched.
    case 13:
        PlayLocomotionMotion(*character, LocomotionCodeFromHeadings(heading, static_cast<int8_t>(n.nStepDirection)),
                             n.nStepLength < kRunStepLength);
        character->StartStepAhead(point, heading, static_cast<int8_t>(n.nStepDirection), n.nStepLength);
        break;
    case 14:
        PlayLocomotionMotion(*character, LocomotionCodeFromHeadings(heading, static_cast<int8_t>(n.nStepDirection)),
                             n.nStepLength < kRunStepLength);
        character->StartStepCurve(point, heading, static_cast<int8_t>(n.nStepDirection),
                                  static_cast<int8_t>(n.nStepTurn), n.nStepLength);
        break;
    case 22: character->StartChase({n.anPoint[0], n.anPoint[1], n.anPoint[2]}); break;
    // An unknown notice leaves before the correction below, so it changes nothing.
    default: return 0;
    }
    // Every notice but the turn (1) and the server position (2) gave the actor a destination.
    if (n.nNotice != 1 && n.nNotice != 2)
        AdjustLastRunActorTarget(*character);
    // The answer says that the notice was applied, not whether the destination was corrected.
    return 1;
}
