#pragma once
// A looping non-positional sound with a volume fade: the effect-command task keeps two for the
// sounds that go with its streak field. Playing means wanted: a channel that lost its voice
// starts it again by itself while it is enabled.
#include <cstdint>

#include "Client/Base/FadeTimer.h"
#include "Client/Visual/Effects/EffectSounds.h"

class CAmbientSoundChannel {
public:
    CAmbientSoundChannel();

    // 1 when the sound plays (at volume 0, fading to `volume` over fadeTime), else 0; the
    // channel is playing (wanted) in both cases.
    int Start(IEffectSounds& sounds, int32_t soundId, float volume, float fadeTime);
    void SetVolume(IEffectSounds& sounds, float volume, float fadeTime);
    // A fade of 0 or less stops the voice at once; otherwise it fades out and the voice goes
    // in the update after the fade ended.
    void Stop(IEffectSounds& sounds, float fadeTime);
    void Reset(IEffectSounds& sounds);
    void Update(IEffectSounds& sounds, float dt);

    bool IsPlaying() const { return m_nPlaying != 0; }
    void SetEnabled(int enabled) { m_nEnabled = enabled; }
    int GetEnabled() const { return m_nEnabled; }
    IEffectSounds::Voice GetVoice() const { return m_pVoice; }
    int32_t GetSoundId() const { return m_nSoundId; }
    float GetTargetVolume() const { return m_fTargetVolume; }
    float GetCurrentVolume() const;
    const CFadeTimer& GetFade() const { return m_Fade; }

private:
    void StartFade(float from, float to);

    int32_t m_nEnabled = 0;
    int32_t m_nPlaying = 0;
    IEffectSounds::Voice m_pVoice = nullptr;
    int32_t m_nSoundId = 0;
    CFadeTimer m_Fade;
    float m_fFromVolume = 0.0f;
    float m_fToVolume = 0.0f;
    float m_fTargetVolume = 0.0f;
};
