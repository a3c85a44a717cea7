/*
 * Turns linear volume and pan into hundredths of a decibel and pitch into a 4096-based factor, and
 * runs linear fades on a replaceable millisecond tick. A fade is started without a tick:
 * SndFadeStart leaves its start pending, SndFadeTakeStart stamps it, and only then does
 * SndFadeStep move the value. Pausing puts a running fade back into the pending state with the
 * time it has left.
 */
#include "Client/3D_Engine/Sound/SndUnits.h"

#include <windows.h>

#include <cmath>

namespace {

uint32_t SystemTick()
{
    return GetTickCount();
}

PFN_SND_TICK g_pfnTick = SystemTick;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

int32_t SndVolumeToHundredths(float fVolume)
{
    // The negated comparison sends NaN to silence as well, and log10 never sees zero. A volume of
    // 0.5 gives 2000 * log10(0.5), cut to -602.
    if (!(fVolume > 0.00001f))
        return -10000;
    return Clamp(static_cast<int32_t>(2000.0 * std::log10(static_cast<double>(fVolume))), -10000, 0);
}

int32_t SndPanToDirectSound(float fPan)
{
    if (fPan < 0.0f) {
        const float c = 1.0f + fPan;
        return c > 0.00001f ? Clamp(static_cast<int32_t>(2000.0 * std::log10(static_cast<double>(c))), -10000, 0) : -10000;
    }
    // Mirrors the left side with the sign turned: a pan of 0.5 gives 602, where -0.5 gives -602.
    const float c = 1.0f - fPan;
    return c > 0.00001f ? Clamp(-static_cast<int32_t>(2000.0 * std::log10(static_cast<double>(c))), 0, 10000) : 10000;
}

uint32_t SndPitchToFactor(float fPitch)
{
    if (fPitch == 0.0f)
        return 4096;
    // One octave up doubles the factor to 8192; the floor of two octaves down gives 1024.
    const float p = fPitch < -2.0f ? -2.0f : (fPitch > 1.0f ? 1.0f : fPitch);
    return static_cast<uint32_t>(std::pow(2.0, static_cast<double>(p)) * 4096.0);
}

void SndFadeStart(SND_FADE& fade, float fTo, uint32_t nMs)
{
    fade.fFrom = fade.fCurrent;
    fade.fTo = fTo;
    fade.nDuration = nMs;
    fade.bStartPending = 1;
    if (nMs == 0) {
        fade.fCurrent = fTo;
        fade.bStartPending = 0;
    }
}

bool SndFadeStep(SND_FADE& fade, uint32_t nTick)
{
    if (fade.nDuration == 0 || fade.bStartPending)
        return false;
    const float before = fade.fCurrent;
    // Unsigned subtraction stays right when the tick counter wraps: 5 - 0xFFFFFFFB is 10.
    const uint32_t elapsed = nTick - fade.nStart;
    if (elapsed < fade.nDuration) {
        fade.fCurrent = fade.fFrom + (fade.fTo - fade.fFrom) * static_cast<float>(elapsed) /
                                         static_cast<float>(fade.nDuration);
    } else {
        fade.fCurrent = fade.fTo;
        fade.nDuration = 0;
    }
    return fade.fCurrent != before;
}

void SndFadeReset(SND_FADE& fade, float fValue)
{
    fade = SND_FADE{};
    fade.fFrom = fade.fTo = fade.fCurrent = fValue;
}

void SndFadeJump(SND_FADE& fade)
{
    fade.fCurrent = fade.fTo;
    fade.nDuration = 0;
    fade.bStartPending = 0;
}

void SndFadeTakeStart(SND_FADE& fade, uint32_t nTick)
{
    if (fade.bStartPending) {
        fade.nStart = nTick;
        fade.bStartPending = 0;
    }
}

void SndFadePause(SND_FADE& fade, uint32_t nTick)
{
    if (fade.nDuration == 0 || fade.bStartPending)
        return;
    const uint32_t elapsed = nTick - fade.nStart;
    if (elapsed >= fade.nDuration) {
        SndFadeJump(fade);
        return;
    }
    // Step while nDuration is still the full length and the start is not pending. A 0 to 1 fade of
    // 1000 ms paused after 400 ms keeps 0.4 and 600 ms.
    SndFadeStep(fade, nTick);
    fade.fFrom = fade.fCurrent;
    fade.nDuration -= elapsed;
    fade.bStartPending = 1;
}

uint32_t SndGetTick()
{
    return g_pfnTick();
}

void SndSetTickSource(PFN_SND_TICK pfnTick)
{
    g_pfnTick = pfnTick ? pfnTick : SystemTick;
}
