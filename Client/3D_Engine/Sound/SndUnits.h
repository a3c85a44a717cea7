#pragma once
// Unit conversions shared by voices and streams, and the linear fade they ramp volumes with.
#include <cstdint>

// Linear volume 0..1 to hundredths of a decibel (-10000..0).
int32_t SndVolumeToHundredths(float fVolume);
// Pan -1..1 to DirectSound pan (-10000..10000).
int32_t SndPanToDirectSound(float fPan);
// Pitch in octaves to a frequency factor with 4096 = unchanged.
uint32_t SndPitchToFactor(float fPitch);
// A buffer's frequency for the factor and the layer's rate (unsigned 32-bit arithmetic).
inline uint32_t SndFrequency(uint32_t nFactor, uint32_t nRate)
{
    return (nFactor * nRate) >> 12;
}

// Linear ramp; duration 0 means not running.
struct SND_FADE {
    uint32_t nDuration;
    uint32_t nStart;
    float fFrom;
    float fTo;
    float fCurrent;
    uint8_t bStartPending;
};

// A ramp from the current value to `fTo` over `nMs`; with 0 ms the value jumps at once.
void SndFadeStart(SND_FADE& fade, float fTo, uint32_t nMs);
// Advances the ramp to tick `nTick`; true when the current value changed.
bool SndFadeStep(SND_FADE& fade, uint32_t nTick);

// A fade back at rest on `fValue`.
void SndFadeReset(SND_FADE& fade, float fValue);
// The value jumps to the target and the fade stops.
void SndFadeJump(SND_FADE& fade);
// A fade whose start is pending starts at `nTick`.
void SndFadeTakeStart(SND_FADE& fade, uint32_t nTick);
// Pausing: a running fade keeps what it has reached as its new start and the rest of its time,
// with its start pending; one already past its end takes its target.
void SndFadePause(SND_FADE& fade, uint32_t nTick);

// Millisecond ticks for fades: GetTickCount unless a test installs its own source.
using PFN_SND_TICK = uint32_t (*)();
uint32_t SndGetTick();
void SndSetTickSource(PFN_SND_TICK pfnTick);
