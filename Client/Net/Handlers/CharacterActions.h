#pragma once
// The action command the skill notices hand to characters, and the character operations they
// call: begin a cast, perform an action, end it, and show an action's result on its target.
#include <cstdint>

class CActiveActor;
class CCharacter;

struct S_ACTION_COMMAND {
    uint8_t nType = 0;      // 2 begin a cast, 3 end or cancel, 4 perform
    uint8_t nSubId = 0;
    int32_t nSkillId = 0;
    int32_t nValue = 0;     // target id
};

void BeginCast(CCharacter& character, const S_ACTION_COMMAND& command, float castTime, uint8_t mode);
void PerformAction(CCharacter& character, const S_ACTION_COMMAND& command, int32_t value1, int32_t value2,
                   int32_t value3, int16_t value4);
void PerformPlainAction(CCharacter& character, int32_t targetId, int32_t value);
void EndAction(CCharacter& character, const S_ACTION_COMMAND& command, int32_t flag);
void ReceivePlainResult(CActiveActor& target, int32_t sourceId, int32_t value, int32_t value2);
void ReceiveSkillResult(CActiveActor& target, int32_t skillId, int32_t sourceId, int32_t kind, int32_t value,
                        int32_t value2);
