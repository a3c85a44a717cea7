/*
 * Forwards the values of skill notices to the operations of the acting character or of the target
 * hit, adapting only argument types and filling in a 0 for plain actions.
 */
#include "Client/Net/Handlers/TargetsSkills/CharacterActions.h"

#include "Client/Actor/ActorClasses.h"

void BeginCast(CCharacter& character, const S_ACTION_COMMAND& command, float castTime, uint8_t mode)
{
    character.StartAction(command, castTime, mode);
}

// The fourth value is the duration in tenths of a second; the first three are kept with the
// result for area skills.
void PerformAction(CCharacter& character, const S_ACTION_COMMAND& command, int32_t value1, int32_t value2,
                   int32_t value3, int16_t value4)
{
    // The cast keeps the value from turning negative: 25 is 2.5 seconds, and -1 would arrive as
    // 65535.
    character.ApplyActionResult(command, value1, value2, value3, static_cast<uint16_t>(value4));
}

void PerformPlainAction(CCharacter& character, int32_t targetId, int32_t value)
{
    character.OnActionStart(0, targetId, value);
}

void EndAction(CCharacter& character, const S_ACTION_COMMAND& command, int32_t flag)
{
    character.EndAction(command, flag);
}

void ReceivePlainResult(CActiveActor& target, int32_t sourceId, int32_t value, int32_t value2)
{
    // Passes 0 first, and value2 is cut to 16 bits, so 70000 would arrive as 4464.
    target.OnActionHit(0, sourceId, value, static_cast<int16_t>(value2));
}

void ReceiveSkillResult(CActiveActor& target, int32_t skillId, int32_t sourceId, int32_t kind, int32_t value,
                        int32_t value2)
{
    target.OnSkillHit(skillId, sourceId, kind, value, static_cast<int16_t>(value2));
}
