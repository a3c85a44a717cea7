/*
 * Takes the weather value from a reply or a notice through one shared helper, so both have the
 * same effect.
 */
#include "Client/Net/Handlers/World/WeatherHandlers.h"

#include "Client/GameState/GameStateTask.h"
#include "Client/Base/TaskMessage.h"

namespace {

// The weather goes to the game state and, at once, to the environment task.
void ApplyWeather(S_HANDLER_CONTEXT& context, int32_t weather)
{
    if (context.pGameState)
        context.pGameState->m_nWeather = weather;
    // Sent even without a game state.
    S_TASK_MESSAGE msg(kTaskEnvironment, TASK_KIND_DATA, 3, weather);
    SendTaskMessage(msg);
}

} // namespace

int CCategory34Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_34_1& reply)
{
    // Another status leaves the weather unchanged, but the request is still completed.
    if (received.status == 1)
        ApplyWeather(context, reply.weather);
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory151Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_151_1& notice)
{
    ApplyWeather(context, notice.weather);
    return 1;
}
