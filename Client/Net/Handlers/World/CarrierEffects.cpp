/*
 * Puts a seated object into a phase and sends the effect command that goes with it, or schedules
 * the timed commands of a set-off.
 */
#include "Client/Net/Handlers/World/CarrierEffects.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/SceneEvents/SceneEventTask.h"

void SendCarrierEffect(int32_t subId, int32_t objectId)
{
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, subId, objectId);
    SendTaskMessage(msg);
}

void EnterCarrierPhase2(CActorKind13_15& object, int32_t value)
{
    object.SetOperatingState2(value, value);
    SendCarrierEffect(kCarrierEffectPhase2, object.GetId());
}

void EnterCarrierPhase4(CActorKind13_15& object, int32_t value, bool kind14Effect)
{
    object.SetOperatingState4(value, value);
    // Setting the phase is unconditional; only the effect depends on the flag and on kind 14.
    if (kind14Effect && object.GetKind() == 14)
        SendCarrierEffect(kCarrierEffectPhase4, object.GetId());
}

void ScheduleCarrierSetOff(const CActorKind13_15& object, int32_t x, int32_t y, int32_t z, int32_t t)
{
    if (object.GetKind() != 13)
        return;
    // C++ integer division truncates toward zero, as the set-off wants.
    g_SceneEventTask.ScheduleEffectCommand53(object.GetId(), x / 1000, y / 1000, z / 1000, t);
    // Both commands get the same point and time; an x of -1999 gives -1, not -2.
    g_SceneEventTask.ScheduleEffectCommand55(object.GetId(), x / 1000, y / 1000, z / 1000, t);
}
