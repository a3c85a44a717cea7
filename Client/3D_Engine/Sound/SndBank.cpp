/*
 * Turns a sound number into checked layer data. SndResolveSound goes from the offset table to the
 * sound record and on to its layers, runs CheckLayer on each, and fills its output only when all
 * of them pass. SndReadLayer then decodes a single layer of that result again. Numbers are put
 * together byte by byte as little-endian, so records need no alignment. The results point into the
 * pair's payloads, which must stay loaded as long as they are used.
 */
#include "Client/3D_Engine/Sound/SndBank.h"

#include "Client/3D_Engine/Sound/SndAdpcm.h"

#include <cstring>

namespace {

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Largest PCM buffer a layer may need.
constexpr uint64_t kMaxBufferBytes = 0x0FFFFFFFu;

// Checks nothing itself: pSamples and nSampleBytes count only once CheckLayer has answered true. A
// format word of 0x9000AC44 reads as ADPCM, 2 channels, 44100 Hz and 16 bits.
void Decode(const SND_BANK_PAIR& pair, const uint8_t* layer, S_SND_LAYER_INFO* out)
{
    out->nFormat = U32(layer + 0);
    out->bAdpcm = (out->nFormat & kSndLayerAdpcm) != 0;
    out->nChannels = (out->nFormat >> 27) & 7u;
    out->nRate = out->nFormat & 0x07FFFFFFu;
    out->nBits = (out->nFormat & (kSndLayerAdpcm | kSndLayer16Bit)) ? 16 : 8;
    out->nBlockSize = U16(layer + 4);
    out->nSamplesPerBlock = U16(layer + 6);
    out->nChannelMask = U32(layer + 8);
    out->nFrames = U32(layer + 12);
    const uint32_t offset = U32(layer + 16);
    out->nLoopStart = U32(layer + 24);
    out->nFlags = layer[28];
    out->nVolumeOffset = static_cast<int16_t>(U16(layer + 30));
    out->nPanOffset = static_cast<int16_t>(U16(layer + 34));
    out->pSamples = static_cast<const uint8_t*>(pair.pData) + offset;
    out->nSampleBytes = 0;
}

// The layer's samples lie inside the data payload, ADPCM as whole blocks of the size the decoder
// steps by (so that no channel's last code group lies past its block), and its loop start lies
// within its frames.
bool CheckLayer(const SND_BANK_PAIR& pair, const uint8_t* layer, S_SND_LAYER_INFO* info)
{
    Decode(pair, layer, info);
    // A loop start equal to the frame count passes; CreateLayerBuffer then sets up no loop
    // streaming.
    if (info->nChannels == 0 || info->nRate == 0 || info->nFrames == 0 || info->nLoopStart > info->nFrames)
        return false;
    const uint64_t offset = U32(layer + 16);
    uint64_t stored = 0;
    if (info->bAdpcm) {
        const uint32_t spb = info->nSamplesPerBlock;
        if ((spb & 1u) == 0 || info->nBlockSize != ImaAdpcmBlockSize(info->nChannels, spb))
            return false;
        // Rounds up to whole blocks: 1000 frames at 505 per block take (1000 + 504) / 505 = 2.
        const uint64_t blocks = (static_cast<uint64_t>(info->nFrames) + spb - 1) / spb;
        stored = blocks * info->nBlockSize;
    } else {
        stored = static_cast<uint64_t>(info->nFrames) * info->nChannels * (info->nBits / 8);
    }
    const uint64_t pcm = static_cast<uint64_t>(info->nFrames) * info->nChannels * (info->nBits / 8);
    if (pcm > kMaxBufferBytes)
        return false;
    // The offset is compared first so that the subtraction after it cannot wrap around.
    if (offset > pair.nDataSize || stored > pair.nDataSize - offset)
        return false;
    info->nSampleBytes = static_cast<uint32_t>(stored);
    return true;
}

} // namespace

int SndResolveSound(const SND_BANK_PAIR& pair, uint32_t nSound, S_SND_SOUND_INFO* pOut)
{
    if (!pair.pHeader || !pair.pData || pair.nHeaderSize < kSndBankSoundTable)
        return SND_ERR_ARGUMENT;
    const uint8_t* header = static_cast<const uint8_t*>(pair.pHeader);
    const uint32_t count = U16(header + 2);
    if (nSound >= count)
        return SND_ERR_ARGUMENT;
    // Sound 3 has its entry at 8 + 4 * 3 = 20, so the header must hold at least 24 bytes.
    const uint64_t entry = kSndBankSoundTable + 4ull * nSound;
    if (entry + 4 > pair.nHeaderSize)
        return SND_ERR_ARGUMENT;
    const uint64_t record = U32(header + entry);
    if (record == 0 || record > pair.nHeaderSize || kSndSoundRecordHead > pair.nHeaderSize - record)
        return SND_ERR_ARGUMENT;
    const uint8_t* rec = header + record;
    const uint32_t layers = rec[3];
    if (layers == 0)
        return SND_ERR_ARGUMENT;
    // Two layers need 4 + 36 * 2 = 76 bytes from the record's start.
    if (kSndSoundRecordHead + static_cast<uint64_t>(kSndLayerSize) * layers > pair.nHeaderSize - record)
        return SND_ERR_ARGUMENT;
    for (uint32_t i = 0; i < layers; ++i) {
        S_SND_LAYER_INFO info;
        if (!CheckLayer(pair, rec + kSndSoundRecordHead + kSndLayerSize * i, &info))
            return SND_ERR_ARGUMENT;
    }
    pOut->nFlags = rec[0];
    pOut->nPriority = rec[2];
    pOut->nBankPriority = header[1];
    pOut->nLayers = layers;
    pOut->pLayers = rec + kSndSoundRecordHead;
    return SND_OK;
}

// The sound must come from SndResolveSound with the same pair, and nIndex must be below its
// nLayers. CheckLayer's answer is dropped because that call has already passed every layer.
void SndReadLayer(const SND_BANK_PAIR& pair, const S_SND_SOUND_INFO& sound, uint32_t nIndex, S_SND_LAYER_INFO* pOut)
{
    CheckLayer(pair, sound.pLayers + kSndLayerSize * nIndex, pOut);
}
