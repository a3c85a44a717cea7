#pragma once
// What the environment task needs from areas above the world renderer: the cameras of the
// camera task, the game clock of the game state, the effect-command task's weather effects, the
// music's day and night switch and the post effects' tone setters. The game set-up installs the
// program's implementation; the defaults answer as if none of these existed (no camera, no clock,
// effects off, nothing done).
#include <cstdint>

namespace qel2 {
class CCamera;
}

class IEnvironmentServices {
public:
    virtual ~IEnvironmentServices() = default;
    // The camera of a camera-table slot 0..6, or null.
    virtual qel2::CCamera* GetCamera(int32_t /*slot*/) { return nullptr; }
    // The game clock (hour 0..23, minute 0..59) and the day of the year; false without a game state.
    virtual bool GetGameClock(int32_t& /*hour*/, int32_t& /*minute*/, int32_t& /*day*/) { return false; }
    // Effect-command task: whether its rain streaks and first snow field are on, its commands
    // (kind-3 messages to (4, 5)) and its ambient-effect stop.
    virtual bool IsStreakOn() { return false; }
    virtual bool IsFlake1On() { return false; }
    virtual void SendEffectCommand(int32_t /*command*/) {}
    virtual void StopAmbientEffects() {}
    // The sound manager hands the day (1) or night (0) to the background music.
    virtual void SetDaytime(int32_t /*flag*/) {}
    // The post effects' tone values.
    virtual void SetToneParameters(float /*a*/, float /*b*/, float /*c*/) {}
    virtual void SetHdrParameter12(float /*d*/) {}
};
