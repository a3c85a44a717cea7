#include "Client/Net/Handlers/TargetsSkills/SkillUseOutcome.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/PlayerController/PlayerController.h"

void ApplySkillUse(CLocalPlayer& player, int32_t skillId, uint8_t level, int32_t target, int32_t value1,
                   int32_t value2, int32_t mode)
{
    S_ACTION_COMMAND command;
    command.Clear();
    player.ApplyCastTime(command.SetType2(skillId, level, target), value1, value2, mode);
}

void CancelSkillUse(CLocalPlayer& player, int32_t skillId)
{
    S_ACTION_COMMAND command;
    command.Clear();
    player.EndAction(command.SetEnd(skillId), 0);
}

void RefuseSkillUse(CLocalPlayer& player, int32_t skillId, bool cancel, bool outOfRange)
{
    // The approach goes on before the action ends: the end's own step would otherwise drop the
    // pending action (and, unengaged, the approach state) that going on needs.
    if (outOfRange)
        g_PlayerController.OnActionOutOfRange();
    if (cancel)
        CancelSkillUse(player, skillId);
    if (!outOfRange && g_PlayerController.GetState() == PLAYER_STATE_ACTION)
        g_PlayerController.CancelState();
}
