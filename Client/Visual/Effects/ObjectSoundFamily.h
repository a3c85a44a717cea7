#pragma once
// The sounds and shots of the special object actors (kinds 13 to 15): a shot that flies from a
// kind-13 object to a point with its sound, the other sounds of kinds 13 and 14, the hit sound
// and effect of command 54, and a looping sound that stands where its actor was when it was last
// switched on (commands 53, 54, 56 and 57).
#include <cstdint>
#include <map>

#include "Client/Base/TaskMessage.h"
#include "Client/Base/VectorMath.h"

class CEffectCommandTask;
class IEffectActors;

// What the family asks of the sound manager: a sound at a position, positional (timed 1) or
// not, and the looping voices it keeps.
class IObjectSounds {
public:
    using Voice = void*; // a play handle of the sound manager, null for none

    virtual ~IObjectSounds() = default;
    virtual Voice PlaySoundAt(uint32_t soundId, const S_VECTOR4& position, int32_t timed, float life) = 0;
    virtual void SetVoicePosition(Voice voice, const S_VECTOR4& position) = 0;
    // Stops the voice when the manager still knows it.
    virtual void StopVoice(Voice voice) = 0;
};

// The projectiles' launch at a point, as the family uses it.
class IObjectShotLauncher {
public:
    virtual ~IObjectShotLauncher() = default;
    virtual void LaunchProjectileAtPoint(int32_t shooterId, const S_VECTOR4& point, uint32_t headDefinition,
                                         int32_t bodyNumber, int32_t shooterPointSet, float flightSeconds,
                                         float arcFactor) = 0;
};

IObjectSounds& GetGameObjectSounds();

class CObjectSoundFamily {
public:
    static constexpr uint32_t kLoopSound = 1016;
    static constexpr uint32_t kHitSound = 1021;
    static constexpr uint32_t kHitDefinition = 2081;
    static constexpr uint32_t kShotDefinition = 4004;
    static constexpr float kSoundLife = 30.0f;

    CObjectSoundFamily() = default;
    CObjectSoundFamily(const CObjectSoundFamily&) = delete;
    CObjectSoundFamily& operator=(const CObjectSoundFamily&) = delete;

    // Where the family reaches its neighbours (the program's by default).
    void SetTask(CEffectCommandTask* task) { m_pTask = task; }
    void SetActors(IEffectActors* actors) { m_pActors = actors; }
    void SetSounds(IObjectSounds* sounds) { m_pSounds = sounds; }
    void SetLauncher(IObjectShotLauncher* launcher) { m_pLauncher = launcher; }

    // Commands 53, 54, 56 and 57; false for any other.
    bool OnCommand(const S_TASK_MESSAGE& msg);
    void PlayObjectShot(int32_t actorId, int32_t x, int32_t y, int32_t z, uint32_t milliseconds);
    void PlayObjectHit(uint32_t id, int32_t actorId);
    void PlayObjectSound(int32_t actorId);
    void SetObjectLoopSound(int32_t actorId, bool on);
    // Every loop sound whose actor is gone stops.
    void UpdateObjectLoopSounds();

    const std::map<int32_t, IObjectSounds::Voice>& GetLoopSounds() const { return m_LoopSounds; }

private:
    CEffectCommandTask& Task() const;
    IEffectActors& Actors() const;
    IObjectSounds& Sounds() const;

    std::map<int32_t, IObjectSounds::Voice> m_LoopSounds;
    CEffectCommandTask* m_pTask = nullptr;
    IEffectActors* m_pActors = nullptr;
    IObjectSounds* m_pSounds = nullptr;
    IObjectShotLauncher* m_pLauncher = nullptr;
};
