/*
 * Connects the effect task's sound interface to the global sound manager. The object has no state
 * of its own: music, actor and positional calls are passed straight on, while calls on a kept
 * voice go through Known first, so a stale handle turns the call into nothing.
 */
#include "Client/Visual/Effects/EffectSounds.h"

#include "Client/Sound/SoundManager.h"

namespace {

class CGameEffectSounds : public IEffectSounds {
public:
    // The voice is silent until the caller raises it through SetVolume.
    Voice PlayLoop(uint32_t soundId) override { return g_SoundManager.PlaySound(soundId, 0.0f, 0, 30.0f); }
    bool HasVoice(Voice voice) override { return Known(voice) != nullptr; }
    // A kept handle is looked up first: once its sound ended or everything was stopped the
    // manager has freed the record it points at.
    void SetVolume(Voice voice, float volume) override
    {
        if (S_SOUND_PLAY* play = Known(voice))
            g_SoundManager.SetVolumeLocked(play, volume);
    }
    void StopVoice(Voice voice) override
    {
        if (S_SOUND_PLAY* play = Known(voice))
            g_SoundManager.StopVoice(play);
    }
    void PlayActorSound(uint32_t soundId, uint32_t actorId) override { g_SoundManager.PlayActorSound(soundId, actorId); }
    void PlayActorMotionSound(uint32_t motionKey, uint32_t actorId) override
    {
        g_SoundManager.PlayActorMotionSound(motionKey, actorId);
    }
    void StopActorMotionSound(uint32_t motionKey, uint32_t actorId) override
    {
        g_SoundManager.StopActorMotionSound(motionKey, actorId);
    }
    void StopActorSounds(uint32_t actorId) override { g_SoundManager.StopActorSounds(actorId); }
    void PlaySoundAt(uint32_t soundId, float x, float y, float z, float life) override
    {
        // The fourth component 1 makes the coordinates a point.
        g_SoundManager.PlaySoundAt(soundId, S_VECTOR4{x, y, z, 1.0f}, 1, life);
    }
    void PlayJingle(uint32_t music) override { g_SoundManager.PlayJingle(music); }
    void PlayEventMusic() override { g_SoundManager.PlayEventMusic(); }
    void StopEventMusic() override { g_SoundManager.StopEventMusic(); }
    void PlaySlot3Music(uint32_t music) override { g_SoundManager.PlaySlot3Music(music); }
    void StopSlot3Music() override { g_SoundManager.StopSlot3Music(); }

private:
    // Turns an opaque handle back into a play record only if the manager still finds it. Null is
    // answered without asking the manager.
    static S_SOUND_PLAY* Known(Voice voice)
    {
        return voice ? g_SoundManager.FindVoice(static_cast<S_SOUND_PLAY*>(voice), 0) : nullptr;
    }
};

} // namespace

IEffectSounds& GetGameEffectSounds()
{
    // Built on the first call and shared by all callers.
    static CGameEffectSounds s_Sounds;
    return s_Sounds;
}
