/*
 * Takes the calls that begin, perform and end casts and actions and that deliver their results.
 * The parameters are unnamed, so no argument is read and the character, actor or command passed in
 * stays as it was. The functions share no state and call none of one another, so they need no
 * order among themselves.
 */
#include "Client/GameState/CharacterActions.h"

#include "Shared/StandIn.h"

// The characters' casts, actions and results come with the character actions; until then a
// character takes them without showing anything.
void BeginCast(CCharacter&, const S_ACTION_COMMAND&, float, uint8_t)
{
    CALYXO_STAND_IN("character actions: casts, actions and their results are not played on the characters");
}

void PerformAction(CCharacter&, const S_ACTION_COMMAND&, int32_t, int32_t, int32_t, int16_t)
{
    CALYXO_STAND_IN("character actions: casts, actions and their results are not played on the characters");
}

void PerformPlainAction(CCharacter&, int32_t, int32_t)
{
    CALYXO_STAND_IN("character actions: casts, actions and their results are not played on the characters");
}

void EndAction(CCharacter&, const S_ACTION_COMMAND&, int32_t)
{
    CALYXO_STAND_IN("character actions: casts, actions and their results are not played on the characters");
}

void ReceivePlainResult(CActiveActor&, int32_t, int32_t, int32_t)
{
    CALYXO_STAND_IN("character actions: casts, actions and their results are not played on the characters");
}

void ReceiveSkillResult(CActiveActor&, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    CALYXO_STAND_IN("character actions: casts, actions and their results are not played on the characters");
}
