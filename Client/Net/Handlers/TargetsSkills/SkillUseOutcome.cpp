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

void EndRefusedSkillUse(bool outOfRange)
{
    if (outOfRange)
        g_PlayerController.OnActionOutOfRange();
    else if (g_PlayerController.GetState() == PLAYER_STATE_ACTION)
        g_PlayerController.CancelState();
}
