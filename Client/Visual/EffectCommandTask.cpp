/*
 * Handles data messages as steps of a chain and leaves the waiting to g_DelayedMessageTask:
 * command 11 leads to 12 through a delayed message addressed to this same task, while 13 arrives
 * through the subscription made in SubscribeEvents. The state update stays empty, so nothing
 * happens here between messages.
 */
#include "Client/Visual/EffectCommandTask.h"

#include "Client/DelayedMessageTask.h"
#include "Client/EventBus.h"
#include "Client/PacketRecorder.h"
#include "Shared/StandIn.h"

CEffectCommandTask g_EffectCommandTask;

CEffectCommandTask::CEffectCommandTask() : CStateTask(4, 5)
{
    SetFlags(TASK_FLAG_KEPT);
    SetPriority(1005);
}

void CEffectCommandTask::SubscribeEvents()
{
    g_EventBus.Subscribe(12, 3, S_TASK_MESSAGE(4, 5, TASK_KIND_DATA, 13), 0);
}

int CEffectCommandTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    switch (msg.nSubId) {
    case 11: {
        S_TASK_MESSAGE hide(11, 0, TASK_KIND_DISABLE, 0);
        SendTaskMessage(hide);
        g_DelayedMessageTask.Add(S_TASK_MESSAGE(4, 5, TASK_KIND_DATA, 12), kFadeInDelay);
        break;
    }
    case 12:
        // The preload call comes before the event, so it has already run when the world entry is
        // started.
        PreloadReplayFiles();
        g_EventBus.Fire(7, 27, 0);
        break;
    case 13:
        g_DelayedMessageTask.Add(S_TASK_MESSAGE(3, 0, TASK_KIND_STATE, 9), kFadeOutSeconds);
        LoadReplaySceneScript();
        break;
    default:
        CALYXO_STAND_IN("effect-command task: only the world-entry commands 11 to 13 are built (no effects, no fades drawn)");
        break;
    }
    return 1;
}
