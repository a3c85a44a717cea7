#include "Client/Net/Handlers/CharacterActions.h"

#include "Shared/StandIn/StandIn.h"

namespace {

// The characters' casts, actions and results come with the character actions; until then a
// character takes them without showing anything.
void NotPlayed()
{
    CALYXO_STAND_IN("character actions: casts, actions and their results are not played on the characters");
}

} // namespace

void BeginCast(CCharacter&, const S_ACTION_COMMAND&, float, uint8_t) { NotPlayed(); }
void PerformAction(CCharacter&, const S_ACTION_COMMAND&, int32_t, int32_t, int32_t, int16_t) { NotPlayed(); }
void PerformPlainAction(CCharacter&, int32_t, int32_t) { NotPlayed(); }
void EndAction(CCharacter&, const S_ACTION_COMMAND&, int32_t) { NotPlayed(); }
void ReceivePlainResult(CActiveActor&, int32_t, int32_t, int32_t) { NotPlayed(); }
void ReceiveSkillResult(CActiveActor&, int32_t, int32_t, int32_t, int32_t, int32_t) { NotPlayed(); }
