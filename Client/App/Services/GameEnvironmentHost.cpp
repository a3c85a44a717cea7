/*
 * Gives the environment code one interface to the camera task, game clock, weather effects, sound
 * manager and post effects, so it need not know those globals. The calls forward directly, except
 * effect commands, which are sent as task messages. The host has no data of its own, so one static
 * object serves every caller.
 */
#include "Client/App/Services/GameEnvironmentHost.h"

#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Render/Passes/WorldPostEffects.h"
#include "Client/Sound/ISoundManager.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "Client/Visual/Cameras/GameCamera.h"

namespace {

class CGameEnvironmentHost : public IEnvironmentServices {
public:
    qel2::CCamera* GetCamera(int32_t slot) override
    {
        return g_CameraTask.GetCamera(slot);
    }
    // The clock is read from the game state task in three separate calls, and the answer is true
    // in every case, so the caller gets no sign of a clock that is not yet set.
    bool GetGameClock(int32_t& hour, int32_t& minute, int32_t& day) override
    {
        hour = g_GameStateTask.GetGameHour();
        minute = g_GameStateTask.GetGameMinute();
        day = g_GameStateTask.GetClockDay();
        return true;
    }
    bool IsStreakOn() override { return g_EffectCommandTask.IsStreakOn() != 0; }
    bool IsFlake1On() override { return g_EffectCommandTask.IsFlake1On() != 0; }
    void SendEffectCommand(int32_t command) override
    {
        // The command number is the message's data value, addressed to the effect-command task.
        S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, command);
        SendTaskMessage(msg);
    }
    void StopAmbientEffects() override { g_EffectCommandTask.StopAmbientEffects(); }
    void SetDaytime(int32_t flag) override { GetSoundManager().SetDaytime(flag); }
    void SetToneParameters(float a, float b, float c) override { g_WorldPostEffects.SetToneParameters(a, b, c); }
    void SetHdrParameter12(float x) override { g_WorldPostEffects.SetHdrParameter12(x); }
};

CGameEnvironmentHost s_Host;

} // namespace

IEnvironmentServices& GetGameEnvironmentHost()
{
    return s_Host;
}
