#pragma once
// The character operations the skill notices call: begin a cast, perform an action, end it, and
// show an action's result on its target. Each hands the notice's values to the character's own
// operation (Client/Actor/Characters/Character_Actions.cpp).
#include <cstdint>

#include "Client/Actor/MobileActor/ActionCommand.h"

class CActiveActor;
class CCharacter;

void BeginCast(CCharacter& character, const S_ACTION_COMMAND& command, float castTime, uint8_t mode);
void PerformAction(CCharacter& character, const S_ACTION_COMMAND& command, int32_t value1, int32_t value2,
                   int32_t value3, int16_t value4);
void PerformPlainAction(CCharacter& character, int32_t targetId, int32_t value);
void EndAction(CCharacter& character, const S_ACTION_COMMAND& command, int32_t flag);
void ReceivePlainResult(CActiveActor& target, int32_t sourceId, int32_t value, int32_t value2);
void ReceiveSkillResult(CActiveActor& target, int32_t skillId, int32_t sourceId, int32_t kind, int32_t value,
                        int32_t value2);
