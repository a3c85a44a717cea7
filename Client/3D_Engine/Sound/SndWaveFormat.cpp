/*
 * Builds the wave format descriptions for PCM sound, either plain or extensible, and supplies the
 * channel masks for layouts with more than two channels. A mask of 0 tells the caller that a count
 * has no default layout.
 */
#include "Client/3D_Engine/Sound/SndWaveFormat.h"

#include <cstring>

namespace {
// KSDATAFORMAT_SUBTYPE_PCM {00000001-0000-0010-8000-00AA00389B71}
const GUID kSubtypePcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
} // namespace

uint32_t SndDefaultChannelMask(uint32_t nChannels)
{
    // Each mask has as many bits set as there are channels: 0x33 has four, 0x37 five and 0x3F six.
    switch (nChannels) {
    case 4: return 0x33;
    case 5: return 0x37;
    case 6: return 0x3F;
    default: return 0;
    }
}

void SndMakePcmFormat(WAVEFORMATEXTENSIBLE& out, uint32_t nChannels, uint32_t nRate, uint32_t nBits, bool bExtensible,
                      uint32_t nChannelMask)
{
    std::memset(&out, 0, sizeof(out));
    WAVEFORMATEX& f = out.Format;
    f.nChannels = static_cast<WORD>(nChannels);
    f.nSamplesPerSec = nRate;
    f.wBitsPerSample = static_cast<WORD>(nBits);
    // Stereo at 16 bits gives 2 * 2 = 4 bytes per frame, and at 44100 Hz 176400 bytes per second.
    f.nBlockAlign = static_cast<WORD>(nChannels * (nBits / 8));
    f.nAvgBytesPerSec = f.nBlockAlign * nRate;
    if (!bExtensible) {
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.cbSize = 0;
        return;
    }
    f.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    // The bytes that WAVEFORMATEXTENSIBLE adds after WAVEFORMATEX: 40 - 18.
    f.cbSize = 22;
    out.Samples.wValidBitsPerSample = static_cast<WORD>(nBits);
    out.dwChannelMask = nChannelMask;
    out.SubFormat = kSubtypePcm;
}
