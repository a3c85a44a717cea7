// The effect player's DirectSound side: chains of layer buffers, their filling and loop
// streaming, priorities, row limits and stealing, fades and the per-tick work.
#include "Client/3D_Engine/Sound/SndEffectPlayer.h"

#include "Client/3D_Engine/Sound/SndAdpcm.h"
#include "Client/3D_Engine/Sound/SndDevicePlatform.h"
#include "Client/3D_Engine/Sound/SndWaveFormat.h"

#include <cstring>

namespace {

// DirectSound wants a null 3D algorithm for a buffer created without DSBCAPS_CTRL3D.
const GUID kNullGuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// These match DirectSound's own limits on the size of a secondary buffer, DSBSIZE_MIN and
// DSBSIZE_MAX.
constexpr uint32_t kMinBufferBytes = 4;
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFFu;

// Takes 64 bits so that callers can add several 32-bit volumes or pans without overflow before the
// range is applied.
int32_t Clamp(int64_t v, int32_t lo, int32_t hi)
{
    return static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

} // namespace

// ---- Starting a voice

int CSndEffectPlayer::StartVoice(CSndVoice* pVoice)
{
    const SND_VOICE_PARAMS& p = pVoice->params;
    if (p.nRow >= m_nRowCount)
        return SND_ERR_ARGUMENT;
    CSndBankRow& row = m_pRows[p.nRow];
    if (p.nColumn >= row.nColumns)
        return SND_ERR_ARGUMENT;
    const SND_BANK_PAIR& pair = row.pPairs[p.nColumn];
    S_SND_SOUND_INFO sound;
    if (SndResolveSound(pair, p.nSound, &sound) != SND_OK)
        return SND_ERR_ARGUMENT;
    // The three priorities add up: a bank bias of 10, a sound at 50 and a row at 5 give 65. This
    // sum decides the stealing below and is later passed to Play.
    const uint16_t priority = static_cast<uint16_t>(sound.nBankPriority + sound.nPriority + row.nPriority);

    // Row limit: make room by ending the row's lowest chain, unless even that one outranks us.
    while (row.nVoiceLimit != 0 && row.nSounding >= row.nVoiceLimit) {
        CSndBufferSlot* lowest = nullptr;
        for (CSndBufferSlot* c = m_ActiveChains.pHead; c; c = c->pNext)
            if (c->nRow == p.nRow && (!lowest || c->nPriority < lowest->nPriority))
                lowest = c;
        if (!lowest)
            break;
        // An equal priority does not protect the older chain: at 65 against 65 the newcomer wins.
        // A row that stands above its limit, as after the limit was lowered, gives up its lowest
        // chain without this comparison.
        if (row.nSounding == row.nVoiceLimit && lowest->nPriority > priority)
            return SND_OK; // refused: the voice never sounds
        FreeChain(lowest);
        --row.nSounding;
    }

    const uint32_t layers = sound.nLayers;
    // The pool is shared by all rows, so victims may come from other rows, whose counts are
    // lowered here. They are taken in list order, not lowest first, until enough slots are free;
    // each must have a priority no higher than the new voice's.
    if (m_FreeSlots.nCount < layers) {
        for (CSndBufferSlot* c = m_ActiveChains.pHead; c && m_FreeSlots.nCount < layers;) {
            // Read before FreeChain, which clears the slot and moves it to the free list.
            CSndBufferSlot* next = c->pNext;
            if (c->nState != CSndBufferSlot::STATE_IDLE && c->nPriority <= priority) {
                CSndBankRow& victimRow = m_pRows[c->nRow];
                if (victimRow.nSounding > 0)
                    --victimRow.nSounding;
                FreeChain(c);
            }
            c = next;
        }
        if (m_FreeSlots.nCount < layers)
            return SND_ERR_DEVICE;
    }

    CSndBufferSlot* chain = nullptr;
    CSndBufferSlot* last = nullptr;
    for (uint32_t i = 0; i < layers; ++i) {
        CSndBufferSlot* s = m_FreeSlots.PopFront();
        std::memset(s, 0, sizeof(*s));
        // The memset leaves the fade at level 0, which WriteChainVolume would add in as silence;
        // this puts its levels at full.
        s->fade = SND_FADE{0, 0, 1.0f, 1.0f, 1.0f, 1};
        if (last)
            last->pChainNext = s;
        else
            chain = s;
        last = s;
    }
    // Only the first slot goes into the active list. The other layers hang on pChainNext, and
    // state, priority, fade and pending bits are read from the first slot for the whole chain.
    chain->nChainLength = layers;
    // Linked before PrepareChain because the failure path calls FreeChain, which removes the chain
    // from this list.
    m_ActiveChains.PushBack(chain);

    if (FAILED(PrepareChain(chain, *pVoice, pair, sound, priority))) {
        FreeChain(chain);
        return SND_ERR_DEVICE;
    }
    ++row.nSounding;
    return SND_OK;
}

// Works in two passes: the first creates and fills a buffer for every layer, the second sets
// volume, frequency and pan or 3D parameters. On failure it returns at once and leaves the cleanup
// to StartVoice; slots not reached yet still hold null buffers, which FreeChain skips. The chain
// counts as prepared only after both passes.
int CSndEffectPlayer::PrepareChain(CSndBufferSlot* pChain, const CSndVoice& voice, const SND_BANK_PAIR& pair,
                                   const S_SND_SOUND_INFO& sound, uint16_t nPriority)
{
    const SND_VOICE_PARAMS& p = voice.params;
    const CSndBankRow& row = m_pRows[p.nRow];
    const bool is3D = (voice.nFlags & CSndVoice::FLAG_3D) != 0;
    const int32_t base = row.nVolume + row.nMaster;
    const int32_t voiceVolume = SndVolumeToHundredths(p.fVolume);
    const int32_t pan = is3D ? 0 : SndPanToDirectSound(p.fPan);
    const uint32_t factor = SndPitchToFactor(p.fPitch);
    // DSBCAPS_LOCDEFER puts off the choice of hardware or software mixing until Play. DirectSound
    // accepts a nonzero priority in Play, as PlayChain passes it, only for such buffers.
    uint32_t flags = m_nCreateFlagsBase | DSBCAPS_LOCDEFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY;
    // Pan and 3D control exclude each other, so a 3D voice gets no pan control, and the pan
    // computed above is 0 for it.
    flags |= is3D ? (DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE) : DSBCAPS_CTRLPAN;
    const uint32_t terminate = is3D ? (DSBPLAY_TERMINATEBY_DISTANCE | DSBPLAY_TERMINATEBY_PRIORITY)
                                    : (DSBPLAY_TERMINATEBY_TIME | DSBPLAY_TERMINATEBY_PRIORITY);
    pChain->nPriority = nPriority;

    uint32_t i = 0;
    for (CSndBufferSlot* s = pChain; s; s = s->pChainNext, ++i) {
        s->nBaseVolume = base;
        s->nVoice = p.nVoice;
        s->nVoiceVolume = voiceVolume;
        s->nPan = pan;
        s->nPitchFactor = factor;
        s->nRow = p.nRow;
        s->nColumn = p.nColumn;
        s->nSound = p.nSound;
        s->nTag = p.nTag;
        s->nState = CSndBufferSlot::STATE_IDLE;
        s->nCreateFlags = flags;
        SndReadLayer(pair, sound, i, &s->layer);
        s->nPlayFlags = ((s->layer.nFlags & 1u) ? DSBPLAY_LOOPING : 0) | terminate;
        s->nVolumeOffset = s->layer.nVolumeOffset;
        s->nPanOffset = s->layer.nPanOffset;
        s->nRate = s->layer.nRate;
        const HRESULT hr = CreateLayerBuffer(s, is3D);
        if (FAILED(hr))
            return hr;
    }

    DS3DBUFFER params;
    std::memset(&params, 0, sizeof(params));
    params.dwSize = sizeof(params);
    // The z axis is mirrored for position and velocity alike; flipping only one would make the
    // Doppler shift disagree with the movement.
    params.vPosition = D3DVECTOR{p.vPosition.x, p.vPosition.y, -p.vPosition.z};
    params.vVelocity = D3DVECTOR{p.vVelocity.x, p.vVelocity.y, -p.vVelocity.z};
    // Both cone angles at 360 degrees make the source sound equally in all directions, so the
    // orientation has no audible effect.
    params.dwInsideConeAngle = 360;
    params.dwOutsideConeAngle = 360;
    params.vConeOrientation = D3DVECTOR{0.0f, 0.0f, -1.0f};
    params.lConeOutsideVolume = 0;
    params.flMinDistance = p.fMinDistance;
    params.flMaxDistance = p.fMaxDistance;
    params.dwMode = DS3DMODE_NORMAL;
    for (CSndBufferSlot* s = pChain; s; s = s->pChainNext) {
        // All terms are hundredths of a decibel, so adding them multiplies the gains: -600, -1200
        // and -300 give -2100. A sum above 0 is cut to 0 because DirectSound only attenuates.
        HRESULT hr = s->pBuffer->SetVolume(Clamp(static_cast<int64_t>(base) + voiceVolume + s->nVolumeOffset, -10000, 0));
        if (SUCCEEDED(hr))
            hr = s->pBuffer->SetFrequency(SndFrequency(factor, s->nRate));
        // Deferred 3D parameters take effect when the listener's deferred settings are committed,
        // not here.
        if (SUCCEEDED(hr))
            hr = is3D ? s->p3DBuffer->SetAllParameters(&params, DS3D_DEFERRED)
                      : s->pBuffer->SetPan(Clamp(static_cast<int64_t>(pan) + s->nPanOffset, -10000, 10000));
        if (FAILED(hr))
            return hr;
    }
    pChain->nState = CSndBufferSlot::STATE_PREPARED;
    return S_OK;
}

// Computes the sizes, creates the DirectSound buffer and fills it. A PCM layer whose loop starts
// after its first frame gets a lead-in and streaming state; any other layer gets a buffer of
// exactly its PCM size. On failure no interface stays in the slot.
HRESULT CSndEffectPlayer::CreateLayerBuffer(CSndBufferSlot* pSlot, bool b3D)
{
    const S_SND_LAYER_INFO& layer = pSlot->layer;
    uint32_t mask = layer.nChannelMask;
    if (mask == 0 && (layer.nChannels == 4 || layer.nChannels == 6))
        mask = SndDefaultChannelMask(layer.nChannels);
    WAVEFORMATEXTENSIBLE format;
    SndMakePcmFormat(format, layer.nChannels, layer.nRate, layer.nBits, mask != 0, mask);
    const uint64_t dataSize = static_cast<uint64_t>(format.Format.nBlockAlign) * layer.nFrames;
    if (dataSize < kMinBufferBytes || dataSize > kMaxBufferBytes)
        return E_INVALIDARG;
    pSlot->nDataSize = static_cast<uint32_t>(dataSize);

    uint32_t flags = pSlot->nCreateFlags;
    uint64_t bufferSize = dataSize;
    const uint64_t loopStartBytes = static_cast<uint64_t>(layer.nLoopStart) * format.Format.nBlockAlign;
    pSlot->pLoopSource = nullptr;
    pSlot->nLoopLength = pSlot->nToStream = pSlot->nLoopRead = pSlot->nWritePos = pSlot->nLeadIn = 0;
    // DirectSound repeats only a whole buffer, so a sound with an intro has to shed that intro
    // while it plays. TopUp overwrites it with loop material until the buffer holds nothing but
    // whole loops.
    if (!layer.bAdpcm && loopStartBytes > 0 && loopStartBytes < dataSize) {
        flags |= DSBCAPS_GETCURRENTPOSITION2;
        pSlot->pLoopSource = layer.pSamples + loopStartBytes;
        pSlot->nLoopLength = static_cast<uint32_t>(dataSize - loopStartBytes);
        const uint32_t r = static_cast<uint32_t>(dataSize % pSlot->nLoopLength);
        // The lead-in rounds the buffer up to a multiple of the loop. With 1000 bytes of data and
        // the loop at 300, the loop is 700 long, 1000 % 700 = 300, the lead-in is 400 and the
        // buffer 1400, two loops. To be streamed are 400 + 300 = 700 bytes: the lead-in, then the
        // intro's place.
        pSlot->nLeadIn = r ? pSlot->nLoopLength - r : 0;
        bufferSize = dataSize + pSlot->nLeadIn;
        pSlot->nToStream = pSlot->nLeadIn + static_cast<uint32_t>(loopStartBytes);
        if (bufferSize > kMaxBufferBytes)
            return E_INVALIDARG;
    }
    pSlot->nBufferSize = static_cast<uint32_t>(bufferSize);
    pSlot->nCreateFlags = flags;

    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = flags;
    desc.dwBufferBytes = pSlot->nBufferSize;
    desc.lpwfxFormat = &format.Format;
    desc.guid3DAlgorithm = (flags & DSBCAPS_CTRL3D) ? m_3DAlgorithm : kNullGuid;
    IDirectSoundBuffer* buffer = nullptr;
    HRESULT hr = m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr);
    // Hardware placement is only a preference: a refused request is tried once more without it.
    if (FAILED(hr) && (desc.dwFlags & DSBCAPS_LOCHARDWARE)) {
        desc.dwFlags &= ~DSBCAPS_LOCHARDWARE;
        hr = m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr);
    }
    if (FAILED(hr))
        return hr;
    hr = buffer->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&pSlot->pBuffer));
    if (SUCCEEDED(hr) && b3D)
        hr = buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&pSlot->p3DBuffer));
    // Each QueryInterface took a reference of its own, so the first interface is dropped whether
    // or not they succeeded.
    buffer->Release();
    if (SUCCEEDED(hr))
        hr = FillBuffer(pSlot, false);
    if (FAILED(hr)) {
        if (pSlot->p3DBuffer)
            pSlot->p3DBuffer->Release();
        if (pSlot->pBuffer)
            pSlot->pBuffer->Release();
        // Cleared so that the FreeChain which follows a failed start does not release the
        // interfaces a second time.
        pSlot->p3DBuffer = nullptr;
        pSlot->pBuffer = nullptr;
    }
    return hr;
}

// Copies the loop's next bytes, wrapping at its end, and moves nLoopRead and nToStream along. It
// writes no more than nToStream, so once that reaches 0 the buffer repeats without further work.
void CSndEffectPlayer::WriteLoopMaterial(CSndBufferSlot* pSlot, uint8_t* pDest, uint32_t nBytes)
{
    if (nBytes > pSlot->nToStream)
        nBytes = pSlot->nToStream;
    while (nBytes > 0) {
        const uint32_t run = pSlot->nLoopLength - pSlot->nLoopRead;
        const uint32_t n = nBytes < run ? nBytes : run;
        std::memcpy(pDest, pSlot->pLoopSource + pSlot->nLoopRead, n);
        pDest += n;
        nBytes -= n;
        pSlot->nToStream -= n;
        pSlot->nLoopRead += n;
        if (pSlot->nLoopRead == pSlot->nLoopLength)
            pSlot->nLoopRead = 0;
    }
}

// Writes the whole buffer, either for the first time or after its memory was lost. A first fill
// puts loop bytes into the lead-in and the complete sound after it; a streamed layer refilled
// after a loss gets loop material only. The layer's samples are read again, so the bank data must
// still be loaded.
HRESULT CSndEffectPlayer::FillBuffer(CSndBufferSlot* pSlot, bool bAfterLoss)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    HRESULT hr = pSlot->pBuffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
    if (hr == DSERR_BUFFERLOST) {
        // Restore brings back the memory but not its contents, which is why the caller's fill goes
        // on from here as usual.
        pSlot->pBuffer->Restore();
        hr = pSlot->pBuffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
    }
    if (FAILED(hr))
        return hr;
    uint8_t* dest = static_cast<uint8_t*>(p1);
    // The copies below treat the buffer as one piece of nBufferSize bytes, so any other lock
    // result is refused. It is still unlocked before returning.
    if (!dest || n1 != pSlot->nBufferSize) {
        if (dest)
            std::memset(dest, 0, n1);
        pSlot->pBuffer->Unlock(p1, n1, p2, n2);
        return E_UNEXPECTED;
    }
    if (bAfterLoss && pSlot->pLoopSource) {
        // The intro is gone with the loss: the loop goes on from its start.
        pSlot->nToStream = pSlot->nBufferSize;
        pSlot->nLoopRead = 0;
        pSlot->nWritePos = 0;
        WriteLoopMaterial(pSlot, dest, pSlot->nBufferSize);
    } else {
        if (pSlot->pLoopSource) {
            pSlot->nLoopRead = 0;
            // In the 1400-byte example the lead-in takes loop bytes 0 to 399. That leaves
            // nLoopRead at 400 and 300 bytes to stream, with the write position at the intro's
            // first byte.
            WriteLoopMaterial(pSlot, dest, pSlot->nLeadIn);
            pSlot->nWritePos = pSlot->nLeadIn;
        } else {
            std::memset(dest, 0, pSlot->nLeadIn);
        }
        uint8_t* data = dest + pSlot->nLeadIn;
        const S_SND_LAYER_INFO& layer = pSlot->layer;
        // ADPCM is decoded here once, so the buffer holds plain 16-bit PCM while playing, and
        // nDataSize already counts the decoded bytes.
        if (layer.bAdpcm)
            DecodeImaAdpcm(layer.nChannels, layer.nFrames, layer.nSamplesPerBlock, layer.pSamples, data);
        else
            std::memcpy(data, layer.pSamples, pSlot->nDataSize);
    }
    return pSlot->pBuffer->Unlock(p1, n1, p2, n2);
}

// Replaces intro bytes that have already been played with loop material. It moves only when the
// write position lies outside the stretch the device has committed; a failed query or lock changes
// nothing, and the next tick tries again.
void CSndEffectPlayer::TopUp(CSndBufferSlot* pSlot)
{
    DWORD play = 0, write = 0;
    if (FAILED(SndDevicePlatform().GetVoiceBufferPosition(pSlot->pBuffer, &play, &write)))
        return;
    const uint32_t size = pSlot->nBufferSize;
    const uint32_t pos = pSlot->nWritePos;
    if (size == 0 || play >= size || write >= size)
        return;
    // The bytes from the play cursor up to the write cursor, wrapping at the buffer's end, are
    // already committed to the device: while the write position lies among them, wait.
    if ((pos + size - play) % size < (write + size - play) % size)
        return;
    // Up to the play cursor, or to the buffer's end when the play cursor has wrapped behind us
    // (the rest waits for the next tick).
    uint32_t span = pos <= play ? play - pos : size - pos;
    // With size 1400, position 400, play cursor 500 and 300 bytes left, the span is 100. When the
    // cursor is next seen at 900, the position is 500, and the span of 400 is cut to the remaining
    // 200.
    if (span > pSlot->nToStream)
        span = pSlot->nToStream;
    if (span == 0)
        return;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (FAILED(pSlot->pBuffer->Lock(pos, span, &p1, &n1, &p2, &n2, 0)))
        return;
    if (p1)
        WriteLoopMaterial(pSlot, static_cast<uint8_t*>(p1), n1);
    if (p2)
        WriteLoopMaterial(pSlot, static_cast<uint8_t*>(p2), n2);
    pSlot->pBuffer->Unlock(p1, n1, p2, n2);
    // Wraps to 0 when the write ended exactly at the buffer's end.
    pSlot->nWritePos = (pos + n1 + n2) % pSlot->nBufferSize;
}

// ---- Playing, stopping and freeing chains

uint32_t CSndEffectPlayer::ChainPlayFlags(const CSndBufferSlot* pChain) const
{
    // The first slot can answer for all layers, since PrepareChain gives them the same choice
    // between 3D and pan control.
    const bool is3D = (pChain->nCreateFlags & DSBCAPS_CTRL3D) != 0;
    uint32_t flags = is3D ? m_nPlayFlags3D : m_nPlayFlags2D;
    if (!(flags & DSBPLAY_LOCSOFTWARE))
        flags |= DSBPLAY_TERMINATEBY_PRIORITY | (is3D ? DSBPLAY_TERMINATEBY_DISTANCE : 0);
    return flags;
}

// Starts every layer, refilling first any buffer whose memory was lost. One layer that fails marks
// the chain idle although others may have started; the next TickChains then stops and frees the
// whole chain.
void CSndEffectPlayer::PlayChain(CSndBufferSlot* pChain)
{
    const uint32_t flags = ChainPlayFlags(pChain);
    bool failed = false;
    for (CSndBufferSlot* s = pChain; s; s = s->pChainNext) {
        DWORD status = 0;
        if (SUCCEEDED(SndDevicePlatform().GetVoiceBufferStatus(s->pBuffer, &status)) && (status & DSBSTATUS_BUFFERLOST))
            FillBuffer(s, true);
        s->pBuffer->SetCurrentPosition(pChain->nLeadIn);
        const DWORD playFlags = s->nPlayFlags | flags;
        HRESULT hr = s->pBuffer->Play(0, pChain->nPriority, playFlags);
        // A failed hardware play is repeated without that flag, so a lack of hardware voices need
        // not silence the layer.
        if (FAILED(hr) && (playFlags & DSBPLAY_LOCHARDWARE))
            hr = s->pBuffer->Play(0, pChain->nPriority, playFlags & ~DSBPLAY_LOCHARDWARE);
        if (FAILED(hr))
            failed = true;
    }
    pChain->nState = failed ? CSndBufferSlot::STATE_IDLE : CSndBufferSlot::STATE_PLAYING;
}

// Without a fade the buffers stop at once. With one, only a request is recorded: TickChains
// supplies the start time, steps the ramp and stops the chain at its end. In both cases the slots
// stay in use until TickChains frees them.
void CSndEffectPlayer::StopChain(CSndBufferSlot* pChain, uint32_t nFadeMs)
{
    if (nFadeMs > 0) {
        pChain->nState = CSndBufferSlot::STATE_FADE_REQUESTED;
        SndFadeStart(pChain->fade, 0.0f, nFadeMs < kSndMaxFadeMs ? nFadeMs : kSndMaxFadeMs);
        return;
    }
    StopChainNow(pChain);
}

void CSndEffectPlayer::StopChainNow(CSndBufferSlot* pChain)
{
    pChain->nState = CSndBufferSlot::STATE_IDLE;
    for (CSndBufferSlot* s = pChain; s; s = s->pChainNext)
        if (s->pBuffer)
            s->pBuffer->Stop();
}

// Stops the buffers while their pointers are still valid, then returns every layer's slot to the
// pool. The row's nSounding is left alone, so the caller must lower it or call RecountRows.
// Clearing the slot also wipes its links, so a loop over the active list must have read pNext
// beforehand.
void CSndEffectPlayer::FreeChain(CSndBufferSlot* pChain)
{
    StopChainNow(pChain);
    m_ActiveChains.Remove(pChain);
    for (CSndBufferSlot* s = pChain; s;) {
        CSndBufferSlot* next = s->pChainNext;
        if (s->p3DBuffer)
            s->p3DBuffer->Release();
        if (s->pBuffer)
            s->pBuffer->Release();
        std::memset(s, 0, sizeof(*s));
        m_FreeSlots.PushBack(s);
        s = next;
    }
}

// Rebuilds the counts from the list instead of adjusting them, which covers the chains TickChains
// frees. Idle chains do not count.
void CSndEffectPlayer::RecountRows()
{
    for (uint32_t r = 0; r < m_nRowCount; ++r)
        m_pRows[r].nSounding = 0;
    for (CSndBufferSlot* c = m_ActiveChains.pHead; c; c = c->pNext)
        if (c->nState != CSndBufferSlot::STATE_IDLE && c->nRow < m_nRowCount)
            ++m_pRows[c->nRow].nSounding;
}

// ---- Volumes, the master and the tick

void CSndEffectPlayer::WriteChainVolume(CSndBufferSlot* pChain, bool bWithFade)
{
    const CSndBankRow& row = m_pRows[pChain->nRow];
    // The chain's own fade counts too, so that a voice fading out stays on its ramp.
    const int32_t fade = bWithFade ? SndVolumeToHundredths(pChain->fade.fCurrent) : 0;
    // Voice volume and fade are the chain's, while each layer adds its own offset. The base is
    // read from the row again, so changes to the row or the master reach voices that are already
    // sounding.
    for (CSndBufferSlot* s = pChain; s; s = s->pChainNext) {
        s->nBaseVolume = row.nVolume + row.nMaster;
        if (s->pBuffer)
            s->pBuffer->SetVolume(Clamp(static_cast<int64_t>(fade) + s->nBaseVolume + pChain->nVoiceVolume +
                                            s->nVolumeOffset,
                                        -10000, 0));
    }
}

void CSndEffectPlayer::ApplyMaster()
{
    const int32_t value = MasterHundredths();
    for (uint32_t r = 0; r < m_nRowCount; ++r)
        m_pRows[r].nMaster = value;
    for (CSndBufferSlot* c = m_ActiveChains.pHead; c; c = c->pNext)
        WriteChainVolume(c, true);
    // Every chain has just been written with the current values, so EngineStep need not do it
    // again.
    for (uint32_t r = 0; r < m_nRowCount; ++r)
        m_pRows[r].nDirty = 0;
}

// Steps the master fade, then carries out the changes noted in each chain's pending bits. Chains
// in a dirty row get their volume rewritten even if nothing was pending for them.
void CSndEffectPlayer::EngineStep(uint32_t nTick)
{
    if (m_MasterFade.bStartPending) {
        // The fade is timed from the first tick that sees it, not from the moment it was
        // requested.
        m_MasterFade.nStart = nTick;
        m_MasterFade.bStartPending = 0;
    }
    if (SndFadeStep(m_MasterFade, nTick)) {
        const int32_t value = MasterHundredths();
        for (uint32_t r = 0; r < m_nRowCount; ++r) {
            if (m_pRows[r].nMaster != value) {
                m_pRows[r].nMaster = value;
                m_pRows[r].nDirty |= 1;
            }
        }
    }
    for (CSndBufferSlot* c = m_ActiveChains.pHead; c; c = c->pNext) {
        uint8_t pending = c->nPending;
        if (m_pRows[c->nRow].nDirty)
            pending |= CSndBufferSlot::PEND_VOLUME;
        // Cleared before the writes: a DirectSound call that fails here is not repeated on the
        // next tick.
        c->nPending = 0;
        if (pending & CSndBufferSlot::PEND_VOLUME)
            WriteChainVolume(c, true);
        for (CSndBufferSlot* s = c; s; s = s->pChainNext) {
            if (!s->pBuffer)
                continue;
            if (pending & CSndBufferSlot::PEND_FREQUENCY)
                s->pBuffer->SetFrequency(SndFrequency(c->nPitchFactor, s->nRate));
            // 3D buffers were created without pan control, and SetPan would fail on them.
            if ((pending & CSndBufferSlot::PEND_PAN) && (s->nCreateFlags & DSBCAPS_CTRLPAN))
                s->pBuffer->SetPan(Clamp(static_cast<int64_t>(c->nPan) + s->nPanOffset, -10000, 10000));
        }
    }
}

// Advances fades, repairs lost buffers, tops up streamed loops and marks finished chains idle. A
// second pass frees the idle ones, and only then are the rows counted, because FreeChain leaves
// the counts as they were.
void CSndEffectPlayer::TickChains(uint32_t nTick)
{
    for (CSndBufferSlot* c = m_ActiveChains.pHead; c; c = c->pNext) {
        if (c->nState == CSndBufferSlot::STATE_FADE_REQUESTED) {
            c->fade.nStart = nTick;
            c->fade.bStartPending = 0;
            c->nState = CSndBufferSlot::STATE_FADING;
        } else if (c->nState == CSndBufferSlot::STATE_FADING) {
            // The volume is written before the end is tested, so the ramp's last level reaches the
            // buffers before they stop.
            if (SndFadeStep(c->fade, nTick))
                WriteChainVolume(c, true);
            if (c->fade.nDuration == 0)
                StopChainNow(c);
        }
        bool anyPlaying = false;
        for (CSndBufferSlot* s = c; s; s = s->pChainNext) {
            DWORD status = 0;
            if (!s->pBuffer || FAILED(SndDevicePlatform().GetVoiceBufferStatus(s->pBuffer, &status)))
                continue;
            if (status & DSBSTATUS_BUFFERLOST) {
                // A lost buffer has stopped: refill it and, when it loops, play it again (from the
                // loop start), so that a looping chain does not end as if its sound had.
                if (SUCCEEDED(FillBuffer(s, true)) && (s->nPlayFlags & DSBPLAY_LOOPING) &&
                    c->nState != CSndBufferSlot::STATE_IDLE &&
                    SUCCEEDED(s->pBuffer->SetCurrentPosition(0)) &&
                    SUCCEEDED(s->pBuffer->Play(0, c->nPriority, s->nPlayFlags | ChainPlayFlags(c))))
                    anyPlaying = true;
            } else if (status & DSBSTATUS_PLAYING) {
                anyPlaying = true;
                if (s->nToStream > 0)
                    TopUp(s);
            }
        }
        // Only a playing chain can end this way. A prepared one has not been started yet, and a
        // fading one runs to the end of its ramp even if its buffers have fallen silent.
        if (c->nState == CSndBufferSlot::STATE_PLAYING && !anyPlaying)
            c->nState = CSndBufferSlot::STATE_IDLE;
    }
    for (CSndBufferSlot* c = m_ActiveChains.pHead; c;) {
        // FreeChain clears the slot's links, so the next chain must be known before the call.
        CSndBufferSlot* next = c->pNext;
        if (c->nState == CSndBufferSlot::STATE_IDLE)
            FreeChain(c);
        c = next;
    }
    RecountRows();
}
