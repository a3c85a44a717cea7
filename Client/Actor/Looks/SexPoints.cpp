/*
 * Resolves an actor id to a player character and compares a point index with the entry that its
 * effective sex picks from a three-entry table. Both public tests share one helper and differ only
 * in the table they pass.
 */
#include "Client/Actor/Looks/SexPoints.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"

namespace {

bool MatchesSexPoint(int32_t actorId, int32_t pointIndex, const int32_t (&points)[3])
{
    // The world's lookup maps the replayed player's id onto the own player.
    CActor* actor = GetActorWorld().FindWorldActor(actorId);
    CPlayerCharacter* character = actor ? AsPlayerCharacter(actor) : nullptr;
    if (!character || character->GetEffectiveLookSource() != 0)
        return false;
    const int32_t sex = character->GetEffectiveSex();
    if (sex < 0 || sex > 2)
        return false;
    return pointIndex == points[sex];
}

} // namespace

bool MatchesSexPointA(int32_t actorId, int32_t pointIndex)
{
    // Point 38 goes with sex 2 here but with sex 1 in the other table.
    static const int32_t kPoints[3] = {0, 36, 38};
    return MatchesSexPoint(actorId, pointIndex, kPoints);
}

bool MatchesSexPointB(int32_t actorId, int32_t pointIndex)
{
    static const int32_t kPoints[3] = {0, 38, 40};
    return MatchesSexPoint(actorId, pointIndex, kPoints);
}
