#pragma once
// What a reply to one of the own player's skill uses (a skill of a slot, or the skill of an item
// used on a target) does with the player: a use the server took starts the skill's timing; a
// refused one undoes the cast, a target out of range is approached again, and any other refusal
// ends the approach for the action.
#include <cstdint>

class CLocalPlayer;

// The status of a use whose target was out of range.
constexpr int32_t kSkillUseOutOfRange = 2813;

// How the server's answer applies to the level: modes 1 and 2 set its wait time, mode 3 takes the
// skill's own cast time instead of the server's.
enum EApplyMode : int32_t
{
    APPLY_OWN_REQUEST = 1,
    APPLY_BY_SERVER = 2,
    APPLY_OWN_CAST_TIME = 3,
};

// A type-2 command (skill, level, target) takes the server's values with the mode.
void ApplySkillUse(CLocalPlayer& player, int32_t skillId, uint8_t level, int32_t target, int32_t value1,
                   int32_t value2, int32_t mode);
// A type-3 command with the skill ends the player's action.
void CancelSkillUse(CLocalPlayer& player, int32_t skillId);
// A refused use: the action is cancelled (with cancel set) as CancelSkillUse does; out of range
// the player control approaches the action's target again, any other refusal ends its approach
// for an action.
void RefuseSkillUse(CLocalPlayer& player, int32_t skillId, bool cancel, bool outOfRange);
