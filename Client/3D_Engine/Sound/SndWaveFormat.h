#pragma once
// PCM wave formats for DirectSound buffers and stream sources.
#include <windows.h>

#include <mmsystem.h>
#include <mmreg.h>

#include <cstdint>

// Channel mask for 4, 5 or 6 channels when a source gives none; 0 for other counts.
uint32_t SndDefaultChannelMask(uint32_t nChannels);

// Fills a PCM format: WAVE_FORMAT_PCM (cbSize 0) unless `bExtensible`, then
// WAVE_FORMAT_EXTENSIBLE with cbSize 22, all bits valid, sub-format PCM and the mask.
void SndMakePcmFormat(WAVEFORMATEXTENSIBLE& out, uint32_t nChannels, uint32_t nRate, uint32_t nBits, bool bExtensible,
                      uint32_t nChannelMask);
