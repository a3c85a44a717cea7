#pragma once
// The sound operations the effect-command task uses: looping voices for its ambient channels,
// actor and positional sounds of the effect commands and the music changes. The program's
// implementation forwards to the sound manager; tests install fakes on the task.
#include <cstdint>

class IEffectSounds {
public:
    using Voice = void*; // a play handle of the sound manager, null for none

    virtual ~IEffectSounds() = default;
    // A non-positioned voice at volume 0 (the caller fades it in); null when nothing plays.
    virtual Voice PlayLoop(uint32_t soundId) = 0;
    // Whether the manager still knows the handle.
    virtual bool HasVoice(Voice voice) = 0;
    virtual void SetVolume(Voice voice, float volume) = 0;
    // Stops the voice at once.
    virtual void StopVoice(Voice voice) = 0;

    virtual void PlayActorSound(uint32_t soundId, uint32_t actorId) = 0;
    virtual void PlayActorMotionSound(uint32_t motionKey, uint32_t actorId) = 0;
    // Stops the actor's sound registered under the motion key.
    virtual void StopActorMotionSound(uint32_t motionKey, uint32_t actorId) = 0;
    virtual void StopActorSounds(uint32_t actorId) = 0;
    virtual void PlaySoundAt(uint32_t soundId, float x, float y, float z, float life) = 0;

    // Music player operations, each under the sound manager's lock (nothing without one).
    virtual void PlayJingle(uint32_t music) = 0;
    virtual void PlayEventMusic() = 0;
    virtual void StopEventMusic() = 0;
    virtual void PlaySlot3Music(uint32_t music) = 0;
    virtual void StopSlot3Music() = 0;
};

// The program's sound manager behind the interface.
IEffectSounds& GetGameEffectSounds();
