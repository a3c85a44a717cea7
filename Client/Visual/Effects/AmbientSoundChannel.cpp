/*
 * Keeps one looping sound voice and moves its volume along a linear fade. Start, SetVolume and
 * Stop only set the wanted state and the fade's ends; Update, called with the elapsed time,
 * carries the volume to the voice, restarts a lost voice and drops one that has faded out. The
 * wanted flag m_nPlaying and the voice are separate, so a stopped channel can still hold a voice
 * while it fades.
 */
#include "Client/Visual/Effects/AmbientSoundChannel.h"

namespace {

// Volume differences below this are not worth a fade.
constexpr float kVolumeEpsilon = 0.0011920928955078125f;

} // namespace

CAmbientSoundChannel::CAmbientSoundChannel()
{
    m_Fade.Set(5.0f, 1.0f, 1.0f, false);
}

float CAmbientSoundChannel::GetCurrentVolume() const
{
    const float p = m_Fade.GetProgress();
    // From 0.2 to 0.8 at a progress of 0.25 this gives 0.15 + 0.2 = 0.35.
    return (1.0f - p) * m_fFromVolume + p * m_fToVolume;
}

void CAmbientSoundChannel::StartFade(float from, float to)
{
    m_fFromVolume = from;
    m_fToVolume = to;
    m_Fade.Restart();
}

int CAmbientSoundChannel::Start(IEffectSounds& sounds, int32_t soundId, float volume, float fadeTime)
{
    // The id and the wanted flag are stored before a voice is tried, so that Update can try again
    // after a failure.
    m_nSoundId = soundId;
    m_nPlaying = 1;
    if (m_pVoice)
        sounds.StopVoice(m_pVoice);
    m_pVoice = sounds.PlayLoop(static_cast<uint32_t>(soundId));
    if (!m_pVoice || !sounds.HasVoice(m_pVoice))
        return 0;
    sounds.SetVolume(m_pVoice, 0.0f);
    m_Fade.SetDuration(fadeTime);
    m_fTargetVolume = volume;
    StartFade(0.0f, volume);
    return 1;
}

void CAmbientSoundChannel::SetVolume(IEffectSounds& sounds, float volume, float fadeTime)
{
    m_fTargetVolume = volume;
    if (fadeTime <= 0.0f) {
        if (m_pVoice)
            sounds.SetVolume(m_pVoice, volume);
    } else {
        m_Fade.SetDuration(fadeTime);
        // The current volume depends on both ends of the fade, so it has to be read before
        // m_fToVolume changes; the new fade then begins at the volume reached so far.
        m_fFromVolume = GetCurrentVolume();
        m_fToVolume = volume;
    }
    if (m_nPlaying)
        m_Fade.Restart();
    else
        m_Fade.Complete();
}

void CAmbientSoundChannel::Stop(IEffectSounds& sounds, float fadeTime)
{
    if (fadeTime <= 0.0f) {
        if (m_pVoice)
            sounds.StopVoice(m_pVoice);
        m_pVoice = nullptr;
    } else {
        m_Fade.SetDuration(fadeTime);
        // The voice is kept here: Update plays the fade-out and then stops it.
        StartFade(GetCurrentVolume(), 0.0f);
    }
    m_nPlaying = 0;
}

void CAmbientSoundChannel::Reset(IEffectSounds& sounds)
{
    m_nEnabled = 0;
    m_nPlaying = 0;
    if (m_pVoice)
        sounds.StopVoice(m_pVoice);
    m_pVoice = nullptr;
    m_nSoundId = 0;
    m_Fade.Complete();
    m_fFromVolume = m_fToVolume = m_fTargetVolume = 0.0f;
}

void CAmbientSoundChannel::Update(IEffectSounds& sounds, float dt)
{
    const bool hasVoice = m_pVoice && sounds.HasVoice(m_pVoice);
    if (m_nPlaying) {
        if (!hasVoice) {
            // The retry reuses the stored target and the last fade length, so the sound comes back
            // from silence.
            if (m_nEnabled && m_nSoundId != 0)
                Start(sounds, m_nSoundId, m_fTargetVolume, m_Fade.GetDuration());
            return;
        }
        const float current = GetCurrentVolume();
        const float diff = m_fTargetVolume - current;
        // A finished fade that ended away from the target gets a new one; a running fade is left
        // to end first.
        if ((diff >= kVolumeEpsilon || diff <= -kVolumeEpsilon) && !m_Fade.IsActive())
            StartFade(current, m_fTargetVolume);
        if (m_Fade.Advance(dt))
            sounds.SetVolume(m_pVoice, GetCurrentVolume());
        return;
    }
    if (!hasVoice) {
        m_pVoice = nullptr;
        return;
    }
    const float current = GetCurrentVolume();
    if (current != 0.0f && !m_Fade.IsActive())
        StartFade(current, 0.0f);
    // The voice goes in the first update after the fade-out has ended.
    if (m_Fade.Advance(dt)) {
        sounds.SetVolume(m_pVoice, GetCurrentVolume());
        return;
    }
    sounds.StopVoice(m_pVoice);
    m_pVoice = nullptr;
}
