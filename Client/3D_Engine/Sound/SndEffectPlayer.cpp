// The effect player's entry points, its voices and their handles.
#include "Client/3D_Engine/Sound/SndEffectPlayer.h"

#include "Client/3D_Engine/Sound/SndLock.h"
#include "Client/3D_Engine/Sound/SndSystem.h"

#include <cstring>
#include <new>

namespace {

// One serial counter for every handle the library hands out.
uint32_t g_nHandleSerial = 1;

// Upper limits checked by DescIsValid. They also keep later narrowing casts lossless: row indexes
// and column counts are stored in uint8_t, and so is a row's voice limit, which may not exceed the
// slot count.
constexpr uint32_t kMaxRows = 64;
constexpr uint32_t kMaxColumns = 16;
constexpr uint32_t kMaxSlots = 128;
constexpr uint32_t kMaxVoices = 240;

// Rounds up to the next multiple of 16, so 16 stays 16 and 17 becomes 32. The sum is done in 64
// bits, so adding 15 cannot wrap before the result is narrowed.
uint32_t Round16(uint64_t n)
{
    return static_cast<uint32_t>((n + 15u) & ~static_cast<uint64_t>(15u));
}

// Copies the fields that the plain and the 3D play records share into a voice's parameters.
template <class Record>
void CopyPlayFields(SND_VOICE_PARAMS& params, const Record& record)
{
    // nVoice is deliberately not among these fields: TakeVoice has already set it to the voice's
    // index, and chains are matched to their voice through it.
    params.nRow = record.nRow;
    params.nColumn = record.nColumn;
    params.nSound = record.nSound;
    params.nTag = record.nTag;
    params.fVolume = record.fVolume;
    params.fPitch = record.fPitch;
}

// A caller that asks for the handle holds the voice until it stops it.
void HoldHandle(CSndVoice* v, uint32_t* pHandle)
{
    // Without a handle pointer the voice stays unheld, so RecycleVoices takes it back once it has
    // started and no longer plays. A held voice stays out of the free lists even after its sound
    // has ended.
    if (pHandle) {
        v->nFlags |= CSndVoice::FLAG_HELD;
        *pHandle = v->nHandle;
    }
}

bool DescIsValid(const SND_EFFECT_PLAYER_DESC& d)
{
    // Added in 64 bits so that two huge counts cannot wrap to a small sum. Either kind may be zero
    // but not both, and the total must stay below kMaxVoices: 200 plus 39 passes, 200 plus 40 does
    // not.
    const uint64_t voices = static_cast<uint64_t>(d.nVoices2D) + d.nVoices3D;
    return d.nBankRows >= 1 && d.nBankRows <= kMaxRows && d.nBanksPerRow >= 1 && d.nBanksPerRow <= kMaxColumns &&
           d.nSoundEntries >= 1 && d.nSoundEntries <= kMaxSlots && d.nVoices2D < kMaxVoices &&
           d.nVoices3D < kMaxVoices && voices >= 1 && voices < kMaxVoices;
}

// Byte offsets of the arrays behind the player object.
struct S_LAYOUT {
    // Each member is the offset at which its array starts, counted from the start of the block;
    // nTotal is the size of the whole block.
    uint32_t nSlots, nRows, nPairs, nVoices, nActivity, nTotal;
};

// Needs a description that passed DescIsValid, whose limits keep these sums small. Each array
// starts where the previous one ends, rounded to 16, so its offset is a multiple of 16 and its
// alignment then depends on that of the block itself.
S_LAYOUT Layout(const SND_EFFECT_PLAYER_DESC& d)
{
    S_LAYOUT l;
    const uint32_t voices = d.nVoices2D + d.nVoices3D;
    l.nSlots = Round16(sizeof(CSndEffectPlayer));
    l.nRows = l.nSlots + Round16(static_cast<uint64_t>(sizeof(CSndBufferSlot)) * d.nSoundEntries);
    l.nPairs = l.nRows + Round16(static_cast<uint64_t>(sizeof(CSndBankRow)) * d.nBankRows);
    l.nVoices = l.nPairs + Round16(static_cast<uint64_t>(sizeof(SND_BANK_PAIR)) * d.nBankRows * d.nBanksPerRow);
    l.nActivity = l.nVoices + Round16(static_cast<uint64_t>(sizeof(CSndVoice)) * voices);
    // The activity array holds one byte per voice: 10 voices round to 12 and then to 16 bytes.
    l.nTotal = l.nActivity + Round16((voices + 3u) & ~3u);
    return l;
}

} // namespace

// A missing or invalid description yields the size of the bare player object, not zero, so a
// nonzero result does not mean that Create will accept the description.
uint32_t CSndEffectPlayer::GetRequiredSize(const SND_EFFECT_PLAYER_DESC* pDesc)
{
    if (!pDesc || !DescIsValid(*pDesc))
        return Round16(sizeof(CSndEffectPlayer));
    return Layout(*pDesc).nTotal;
}

// Builds the player inside the caller's block and allocates no memory for it here. The block stays
// the caller's: it must outlive the player, and after a failure it holds no live object and can be
// reused.
int CSndEffectPlayer::Create(CSndEffectPlayer** ppOut, CSndSystem* pSystem, const SND_EFFECT_PLAYER_DESC* pDesc,
                             void* pBlock, uint32_t nBlockSize)
{
    if (!ppOut)
        return SND_ERR_ARGUMENT;
    *ppOut = nullptr;
    // DescIsValid is tested before the size, so GetRequiredSize returns the full layout here and
    // not its fallback for bad descriptions.
    if (!pSystem || !pDesc || !pBlock || !DescIsValid(*pDesc) || nBlockSize < GetRequiredSize(pDesc))
        return SND_ERR_ARGUMENT;
    CSndEffectPlayer* player = new (pBlock) CSndEffectPlayer();
    // Must come before Init, which calls SetOptions, and that already takes m_Lock.
    InitializeCriticalSection(&player->m_Lock);
    const int result = player->Init(pSystem, *pDesc, static_cast<uint8_t*>(pBlock));
    if (result != SND_OK) {
        // Undoes Init in reverse. Reset copes with a player that is only partly set up, because it
        // tests the DirectSound pointer and walks a chain list that may be empty.
        player->Reset();
        DeleteCriticalSection(&player->m_Lock);
        player->~CSndEffectPlayer();
        return result;
    }
    *ppOut = player;
    return SND_OK;
}

// Returns the address that Create was given as its block, so the caller can free or reuse the
// memory. Null is accepted and returns null.
void* CSndEffectPlayer::Destroy(CSndEffectPlayer* pPlayer)
{
    if (!pPlayer)
        return nullptr;
    // m_pSystem is set only after a successful attach, so a player is detached only if it was
    // attached. This happens before m_Lock is taken and before any state is torn down.
    if (pPlayer->m_pSystem)
        pPlayer->m_pSystem->DetachEffectPlayer(pPlayer);
    {
        // The inner scope releases the lock before DeleteCriticalSection, because a critical
        // section must not be deleted while it is owned.
        CSndLock lock(pPlayer->m_Lock);
        pPlayer->Reset();
    }
    DeleteCriticalSection(&pPlayer->m_Lock);
    pPlayer->~CSndEffectPlayer();
    return pPlayer;
}

// Carves the block into its arrays, fills the free lists and attaches to the system last. On an
// error it returns with partial state, which Create clears through Reset.
int CSndEffectPlayer::Init(CSndSystem* pSystem, const SND_EFFECT_PLAYER_DESC& desc, uint8_t* pMemory)
{
    m_Desc = desc;
    m_pDirectSound = pSystem->GetDirectSound();
    if (!m_pDirectSound)
        return SND_ERR_DEVICE;
    m_3DAlgorithm = pSystem->Get3DAlgorithm();
    SetOptions(pSystem->GetOptions());
    // Has to precede the row setup below, since MasterHundredths reads the fade's current value.
    m_MasterFade = SND_FADE{0, 0, 1.0f, 1.0f, 1.0f, 0};

    const S_LAYOUT l = Layout(desc);
    // Clears what lies behind the player object and leaves the object itself, already constructed,
    // untouched. Zeroed memory is the starting state of slots, rows and voices: no handle, no
    // flags, nothing pending, and empty bank pairs.
    std::memset(pMemory + l.nSlots, 0, l.nTotal - l.nSlots);
    m_pSlots = reinterpret_cast<CSndBufferSlot*>(pMemory + l.nSlots);
    m_nSlotCount = desc.nSoundEntries;
    for (uint32_t i = 0; i < m_nSlotCount; ++i)
        m_FreeSlots.PushBack(&m_pSlots[i]);
    m_pRows = reinterpret_cast<CSndBankRow*>(pMemory + l.nRows);
    m_nRowCount = desc.nBankRows;
    SND_BANK_PAIR* pairs = reinterpret_cast<SND_BANK_PAIR*>(pMemory + l.nPairs);
    for (uint32_t r = 0; r < m_nRowCount; ++r) {
        CSndBankRow& row = m_pRows[r];
        row.nIndex = static_cast<uint8_t>(r);
        row.fVolume = 1.0f;
        row.nMaster = MasterHundredths();
        // Rows share one flat array of pairs. With 4 banks per row, row 2 starts at pair 8.
        row.pPairs = pairs + static_cast<size_t>(r) * desc.nBanksPerRow;
        row.nColumns = static_cast<uint8_t>(desc.nBanksPerRow);
    }
    m_pVoices = reinterpret_cast<CSndVoice*>(pMemory + l.nVoices);
    m_nVoiceCount = desc.nVoices2D + desc.nVoices3D;
    m_pActivity = pMemory + l.nActivity;
    // Splits the voices by index: the first nVoices2D are 2D, the rest 3D. With 8 and 4 voices, 0
    // to 7 are 2D and 8 to 11 are 3D. SetPan, the position setters and RecycleVoices tell the
    // kinds apart by this index, so the split must not change.
    for (uint32_t i = 0; i < m_nVoiceCount; ++i)
        (i < desc.nVoices2D ? m_Free2D : m_Free3D).PushBack(&m_pVoices[i]);

    // Attached last, so that the arrays and free lists are complete by the time the system knows
    // the player.
    const int result = pSystem->AttachEffectPlayer(this);
    if (result != SND_OK)
        return result;
    m_pSystem = pSystem;
    return SND_OK;
}

void CSndEffectPlayer::Reset()
{
    // Ends only because FreeChain takes the head off m_ActiveChains. Chains go before the
    // DirectSound reference is released, while the device that their buffers belong to is still
    // referenced here.
    while (m_ActiveChains.pHead)
        FreeChain(m_ActiveChains.pHead);
    if (m_pDirectSound) {
        m_pDirectSound->Release();
        m_pDirectSound = nullptr;
    }
    m_Free2D = {};
    m_Free3D = {};
    m_Active = {};
    m_FreeSlots = {};
    m_pSystem = nullptr;
}

// ---- Voices

CSndVoice* CSndEffectPlayer::FindVoice(uint32_t nHandle)
{
    // A handle carries the voice index in its low 16 bits and a serial in the high 16: 0x00050003
    // is voice 3 with serial 5.
    const uint32_t index = nHandle & 0xFFFFu;
    if (nHandle == 0 || index >= m_nVoiceCount)
        return nullptr;
    CSndVoice* v = &m_pVoices[index];
    // Comparing the whole handle rejects stale ones, since a recycled voice has handle 0 or a
    // newer serial. The held test makes a handle unusable as soon as it is released, even if the
    // voice still plays. Callers hold m_Lock.
    if (v->nHandle != nHandle || !(v->nFlags & CSndVoice::FLAG_HELD))
        return nullptr;
    return v;
}

// Takes the first free voice of the requested kind and queues its start. There is no stealing:
// with an empty free list it returns null and Play reports SND_ERR_NO_VOICE.
CSndVoice* CSndEffectPlayer::TakeVoice(bool b3D)
{
    CSndVoice* v = (b3D ? m_Free3D : m_Free2D).PopFront();
    if (!v)
        return nullptr;
    m_Active.PushBack(v);
    uint32_t serial = g_nHandleSerial;
    // Only the low 16 bits of the serial fit into a handle. Skipping values where they are zero
    // keeps handles nonzero even for voice 0: 0x10000 becomes 0x10001, and voice 0 gets handle
    // 0x00010000.
    if ((serial & 0xFFFFu) == 0)
        ++serial;
    const uint32_t index = static_cast<uint32_t>(v - m_pVoices);
    v->nHandle = (serial << 16) | index;
    g_nHandleSerial = serial + 1;
    v->nFlags = CSndVoice::FLAG_ALLOCATED | (b3D ? CSndVoice::FLAG_3D : 0);
    v->nPending = CSndVoice::PEND_START;
    v->nStopMode = 0;
    v->nStopTime = 0;
    // Wipes what the previous user of the voice left behind, so fields that a 2D play does not
    // fill, such as position, are zero.
    std::memset(&v->params, 0, sizeof(v->params));
    v->params.nVoice = index;
    return v;
}

// Only queues the sound: the voice is filled in under the lock, and ServicePass1 later starts it.
// On failure the caller's handle is 0, which FindVoice rejects.
int CSndEffectPlayer::Play(const SND_PLAY_PARAMS* pRecord, uint32_t* pHandle)
{
    CSndLock lock(m_Lock);
    if (pHandle)
        *pHandle = 0;
    if (!pRecord)
        return SND_ERR_ARGUMENT;
    // The record is checked before a voice is taken, so a bad call cannot leave a voice with a
    // pending start and no parameters.
    CSndVoice* v = TakeVoice(false);
    if (!v)
        return SND_ERR_NO_VOICE;
    CopyPlayFields(v->params, *pRecord);
    v->params.fPan = pRecord->fPan;
    HoldHandle(v, pHandle);
    return SND_OK;
}

// Works like Play but draws from the 3D voices and copies position, velocity and distances in
// place of the pan.
int CSndEffectPlayer::Play3D(const SND_PLAY3D_PARAMS* pRecord, uint32_t* pHandle)
{
    CSndLock lock(m_Lock);
    if (pHandle)
        *pHandle = 0;
    if (!pRecord)
        return SND_ERR_ARGUMENT;
    CSndVoice* v = TakeVoice(true);
    if (!v)
        return SND_ERR_NO_VOICE;
    CopyPlayFields(v->params, *pRecord);
    v->params.vPosition = pRecord->vPosition;
    v->params.vVelocity = pRecord->vVelocity;
    v->params.fMinDistance = pRecord->fMinDistance;
    v->params.fMaxDistance = pRecord->fMaxDistance;
    HoldHandle(v, pHandle);
    return SND_OK;
}

// Records the stop for ServicePass1 to carry out. A second request before that pass overwrites the
// mode and time of the first.
void CSndEffectPlayer::RequestStop(CSndVoice* pVoice, uint32_t nMode, uint32_t nMs)
{
    pVoice->nStopMode = nMode;
    pVoice->nStopTime = nMs;
    // Keeps the low 14 bits of the pending word, clears the top two and then adds the stop bit.
    pVoice->nPending = static_cast<uint16_t>((pVoice->nPending & 0x3FFFu) | CSndVoice::PEND_STOP);
}

int CSndEffectPlayer::Stop(uint32_t nHandle, uint32_t nMode, uint32_t nMs)
{
    CSndLock lock(m_Lock);
    CSndVoice* v = FindVoice(nHandle);
    if (!v)
        return SND_ERR_HANDLE;
    RequestStop(v, nMode, nMs);
    return SND_OK;
}

int CSndEffectPlayer::StopAll(uint32_t nMode, uint32_t nMs)
{
    CSndLock lock(m_Lock);
    // Walks the active list instead of looking up handles, so voices played without a handle are
    // stopped too.
    for (CSndVoice* v = m_Active.pHead; v; v = v->pNext)
        RequestStop(v, nMode, nMs);
    return SND_OK;
}

int CSndEffectPlayer::StopRow(uint32_t nRow, uint32_t nMode, uint32_t nMs)
{
    CSndLock lock(m_Lock);
    // A row without active voices is not an error; the call still returns SND_OK.
    for (CSndVoice* v = m_Active.pHead; v; v = v->pNext)
        if (v->params.nRow == nRow)
            RequestStop(v, nMode, nMs);
    return SND_OK;
}

int CSndEffectPlayer::SetVolume(uint32_t nHandle, float fVolume)
{
    CSndLock lock(m_Lock);
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected as
    // well.
    if (!(fVolume >= 0.0f && fVolume <= 1.0f))
        return SND_ERR_ARGUMENT;
    CSndVoice* v = FindVoice(nHandle);
    if (!v)
        return SND_ERR_HANDLE;
    // The setters store the value and raise a pending bit; ServicePass1 passes it to the playing
    // chain. Two calls before one pass therefore leave just the last value.
    v->params.fVolume = fVolume;
    v->nPending |= CSndVoice::PEND_VOLUME;
    return SND_OK;
}

int CSndEffectPlayer::SetPitch(uint32_t nHandle, float fPitch)
{
    CSndLock lock(m_Lock);
    if (!(fPitch >= -2.0f && fPitch <= 1.0f))
        return SND_ERR_ARGUMENT;
    CSndVoice* v = FindVoice(nHandle);
    if (!v)
        return SND_ERR_HANDLE;
    v->params.fPitch = fPitch;
    v->nPending |= CSndVoice::PEND_PITCH;
    return SND_OK;
}

int CSndEffectPlayer::SetPan(uint32_t nHandle, float fPan)
{
    CSndLock lock(m_Lock);
    if (!(fPan >= -1.0f && fPan <= 1.0f))
        return SND_ERR_ARGUMENT;
    CSndVoice* v = FindVoice(nHandle);
    // Pan belongs to 2D voices, and an index from nVoices2D upwards is a 3D voice. A valid handle
    // of the wrong kind gets the same error as a stale one.
    if (!v || (nHandle & 0xFFFFu) >= m_Desc.nVoices2D)
        return SND_ERR_HANDLE;
    v->params.fPan = fPan;
    v->nPending |= CSndVoice::PEND_PAN;
    return SND_OK;
}

int CSndEffectPlayer::SetPosition(uint32_t nHandle, float x, float y, float z)
{
    CSndLock lock(m_Lock);
    CSndVoice* v = FindVoice(nHandle);
    // The reverse of the test in SetPan: indexes below nVoices2D are 2D voices and have no
    // position to set.
    if (!v || (nHandle & 0xFFFFu) < m_Desc.nVoices2D)
        return SND_ERR_HANDLE;
    v->params.vPosition = SND_VECTOR{x, y, z, 0.0f};
    v->nPending |= CSndVoice::PEND_POSITION;
    return SND_OK;
}

int CSndEffectPlayer::SetPositionVelocity(uint32_t nHandle, float x, float y, float z, float vx, float vy, float vz)
{
    CSndLock lock(m_Lock);
    CSndVoice* v = FindVoice(nHandle);
    if (!v || (nHandle & 0xFFFFu) < m_Desc.nVoices2D)
        return SND_ERR_HANDLE;
    v->params.vPosition = SND_VECTOR{x, y, z, 0.0f};
    v->params.vVelocity = SND_VECTOR{vx, vy, vz, 0.0f};
    // Both bits are raised under one lock, so a service pass cannot pick up the new position with
    // the old velocity.
    v->nPending |= CSndVoice::PEND_POSITION | CSndVoice::PEND_VELOCITY;
    return SND_OK;
}

int CSndEffectPlayer::Set3DParams(uint32_t nHandle, const SND_3D_PARAMS* pParams, uint32_t nFlags)
{
    CSndLock lock(m_Lock);
    CSndVoice* v = FindVoice(nHandle);
    if (!v || (nHandle & 0xFFFFu) < m_Desc.nVoices2D)
        return SND_ERR_HANDLE;
    if (!pParams)
        return SND_ERR_ARGUMENT;
    // Fields whose flag is not set are neither read nor changed, so the caller may fill in just
    // the ones it names. The values are stored without a range check.
    if (nFlags & SND_3D_POSITION) {
        v->params.vPosition = pParams->vPosition;
        v->nPending |= CSndVoice::PEND_POSITION;
    }
    if (nFlags & SND_3D_VELOCITY) {
        v->params.vVelocity = pParams->vVelocity;
        v->nPending |= CSndVoice::PEND_VELOCITY;
    }
    if (nFlags & SND_3D_MIN_DISTANCE) {
        v->params.fMinDistance = pParams->fMinDistance;
        v->nPending |= CSndVoice::PEND_MIN_DISTANCE;
    }
    if (nFlags & SND_3D_MAX_DISTANCE) {
        v->params.fMaxDistance = pParams->fMaxDistance;
        v->nPending |= CSndVoice::PEND_MAX_DISTANCE;
    }
    return SND_OK;
}

int CSndEffectPlayer::ReleaseHandle(uint32_t nHandle)
{
    CSndLock lock(m_Lock);
    CSndVoice* v = FindVoice(nHandle);
    if (!v)
        return SND_ERR_HANDLE;
    // Does not stop the sound. The handle becomes invalid at once, and RecycleVoices frees the
    // voice when it no longer plays and has no start pending.
    v->nFlags &= static_cast<uint16_t>(~CSndVoice::FLAG_HELD);
    return SND_OK;
}

int CSndEffectPlayer::ReleaseAllHandles()
{
    CSndLock lock(m_Lock);
    for (CSndVoice* v = m_Active.pHead; v; v = v->pNext)
        v->nFlags &= static_cast<uint16_t>(~CSndVoice::FLAG_HELD);
    return SND_OK;
}

int CSndEffectPlayer::GetStatus(uint32_t nHandle, uint32_t* pStatus)
{
    CSndLock lock(m_Lock);
    if (!pStatus)
        return SND_ERR_ARGUMENT;
    *pStatus = 0;
    CSndVoice* v = FindVoice(nHandle);
    if (!v)
        return SND_ERR_HANDLE;
    // Bit 0 means playing or about to start, bit 1 means the start is still queued. The result is
    // 3 before the first service pass, 1 while playing, and 0 for a held voice that has ended.
    const bool starting = (v->nPending & CSndVoice::PEND_START) != 0;
    *pStatus = ((v->nFlags & CSndVoice::FLAG_PLAYING) || starting ? 1u : 0u) | (starting ? 2u : 0u);
    return SND_OK;
}

// ---- Banks, rows and the master volume

void CSndEffectPlayer::CancelBankVoices(uint32_t nRow, uint32_t nColumn)
{
    // Dropping the pending bits also cancels queued starts, so a sound requested from the old bank
    // does not start from its replacement.
    for (CSndVoice* v = m_Active.pHead; v; v = v->pNext)
        if (v->params.nRow == nRow && v->params.nColumn == nColumn)
            v->nPending = 0;
    // The chains read loop material out of the bank: they end with it.
    for (CSndBufferSlot* c = m_ActiveChains.pHead; c;) {
        // Read before FreeChain, which takes the chain out of the list being walked.
        CSndBufferSlot* next = c->pNext;
        if (c->nRow == nRow && c->nColumn == nColumn)
            FreeChain(c);
        c = next;
    }
    RecountRows();
}

void CSndEffectPlayer::SweepVoices()
{
    RecycleVoices();
}

// Replaces a bank in three steps whose order matters: chains that read the old data are freed, the
// pair is swapped, and voices left without a chain are recycled. The pair is copied but its
// pointers are not followed into a copy, so header and data must stay valid while the bank is set.
int CSndEffectPlayer::SetBank(uint32_t nRow, uint32_t nColumn, const SND_BANK_PAIR* pPair)
{
    CSndLock lock(m_Lock);
    if (!pPair || !pPair->pHeader || !pPair->pData || nRow >= m_nRowCount || nColumn >= m_pRows[nRow].nColumns)
        return SND_ERR_ARGUMENT;
    CancelBankVoices(nRow, nColumn);
    m_pRows[nRow].pPairs[nColumn] = *pPair;
    SweepVoices();
    return SND_OK;
}

// A column that was never set or has been cleared returns SND_OK with null pointers in the pair.
int CSndEffectPlayer::GetBank(uint32_t nRow, uint32_t nColumn, SND_BANK_PAIR* pOut)
{
    CSndLock lock(m_Lock);
    if (!pOut || nRow >= m_nRowCount || nColumn >= m_pRows[nRow].nColumns)
        return SND_ERR_ARGUMENT;
    *pOut = m_pRows[nRow].pPairs[nColumn];
    return SND_OK;
}

int CSndEffectPlayer::ClearBank(uint32_t nRow, uint32_t nColumn)
{
    CSndLock lock(m_Lock);
    if (nRow >= m_nRowCount || nColumn >= m_pRows[nRow].nColumns)
        return SND_ERR_ARGUMENT;
    // Chains are freed before the pair is emptied, so none of this bank's chains is left when the
    // call returns. Held voices remain allocated, but GetStatus then reports 0 for them.
    CancelBankVoices(nRow, nColumn);
    m_pRows[nRow].pPairs[nColumn] = SND_BANK_PAIR{nullptr, nullptr, 0, 0};
    SweepVoices();
    return SND_OK;
}

int CSndEffectPlayer::SetMasterVolume(float fVolume, uint32_t nMs)
{
    CSndLock lock(m_Lock);
    if (!(fVolume >= 0.0f && fVolume <= 1.0f) || nMs > kSndMaxFadeMs)
        return SND_ERR_ARGUMENT;
    SndFadeStart(m_MasterFade, fVolume, nMs);
    if (nMs == 0) {
        // A jump reaches the rows at the next pass like any master change.
        const int32_t value = MasterHundredths();
        for (uint32_t r = 0; r < m_nRowCount; ++r) {
            // Rows are marked dirty only if the value really changes. While muted,
            // MasterHundredths stays at -10000, so a new volume touches no row here and is heard
            // only after unmuting.
            if (m_pRows[r].nMaster != value) {
                m_pRows[r].nMaster = value;
                m_pRows[r].nDirty |= 1;
            }
        }
    }
    return SND_OK;
}

int CSndEffectPlayer::GetMasterVolume(float* pVolume)
{
    CSndLock lock(m_Lock);
    // Reports the current point of a running fade, not its target, and ignores mute.
    if (pVolume)
        *pVolume = m_MasterFade.fCurrent;
    return SND_OK;
}

int CSndEffectPlayer::SetRowParams(uint32_t nRow, const SND_ROW_PARAMS* pParams, uint32_t nFlags)
{
    CSndLock lock(m_Lock);
    if (nRow >= m_nRowCount || !pParams)
        return SND_ERR_ARGUMENT;
    // Every selected field is checked before the first one is written, so a rejected call leaves
    // the row as it was. The limits also make the uint8_t casts below lossless.
    if ((nFlags & SND_ROW_PRIORITY) && pParams->nPriority > 100)
        return SND_ERR_ARGUMENT;
    if ((nFlags & SND_ROW_LIMIT) && pParams->nVoiceLimit > m_Desc.nSoundEntries)
        return SND_ERR_ARGUMENT;
    if ((nFlags & SND_ROW_VOLUME) && !(pParams->fVolume >= 0.0f && pParams->fVolume <= 1.0f))
        return SND_ERR_ARGUMENT;
    CSndBankRow& row = m_pRows[nRow];
    if (nFlags & SND_ROW_PRIORITY)
        row.nPriority = static_cast<uint8_t>(pParams->nPriority);
    if (nFlags & SND_ROW_LIMIT)
        row.nVoiceLimit = static_cast<uint8_t>(pParams->nVoiceLimit);
    if (nFlags & SND_ROW_VOLUME) {
        row.fVolume = pParams->fVolume;
        const int32_t hundredths = SndVolumeToHundredths(pParams->fVolume);
        // Small steps can map to the same hundredths value. The row then keeps its new fVolume for
        // GetRowParams but is not marked dirty.
        if (hundredths != row.nVolume) {
            row.nVolume = hundredths;
            row.nDirty |= 1;
        }
    }
    return SND_OK;
}

int CSndEffectPlayer::GetRowParams(uint32_t nRow, SND_ROW_PARAMS* pOut)
{
    CSndLock lock(m_Lock);
    if (nRow >= m_nRowCount)
        return SND_ERR_ARGUMENT;
    if (!pOut)
        return SND_OK;
    pOut->nPriority = m_pRows[nRow].nPriority;
    pOut->nVoiceLimit = m_pRows[nRow].nVoiceLimit;
    pOut->fVolume = m_pRows[nRow].fVolume;
    return SND_OK;
}

// Gives the length in milliseconds of the sound's longest layer, at the layers' own sample rates
// and without regard to any voice's pitch. The fourth parameter is ignored.
int CSndEffectPlayer::GetSoundLength(uint32_t nRow, uint32_t nColumn, uint32_t nSound, uint32_t, int32_t* pLength)
{
    if (!pLength)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    if (nRow >= m_nRowCount || nColumn >= m_pRows[nRow].nColumns)
        return SND_ERR_ARGUMENT;
    const SND_BANK_PAIR& pair = m_pRows[nRow].pPairs[nColumn];
    S_SND_SOUND_INFO sound;
    if (SndResolveSound(pair, nSound, &sound) != SND_OK)
        return SND_ERR_ARGUMENT;
    // A sound with this flag bit gets -1 in place of a length, so callers must test for it before
    // using the result as a time.
    if (sound.nFlags & 1u) {
        *pLength = -1;
        return SND_OK;
    }
    int32_t longest = 0;
    for (uint32_t i = 0; i < sound.nLayers; ++i) {
        S_SND_LAYER_INFO layer;
        SndReadLayer(pair, sound, i, &layer);
        // 22050 frames at 44100 give 0.5 s, so 500 ms. The cast cuts off fractions: 1000 frames at
        // 44100 are 22.67 ms and count as 22.
        const float seconds = static_cast<float>(layer.nFrames) / static_cast<float>(layer.nRate);
        const int32_t ms = static_cast<int32_t>(seconds * 1000.0f);
        if (ms > longest)
            longest = ms;
    }
    *pLength = longest;
    return SND_OK;
}

int CSndEffectPlayer::SetReservedLevel(uint32_t nIndex, float fValue)
{
    CSndLock lock(m_Lock);
    if (nIndex != 0 || !(fValue >= 0.0f && fValue <= 1.0f))
        return SND_ERR_ARGUMENT;
    return SND_OK;
}

// ---- From the system

void CSndEffectPlayer::SetOptions(uint32_t nBits)
{
    CSndLock lock(m_Lock);
    // Bit 0 governs 2D and bit 1 governs 3D playback. DSBPLAY_LOCSOFTWARE makes DirectSound mix
    // the buffer in software; 0 leaves the choice to it.
    m_nPlayFlags2D = (nBits & 1u) ? DSBPLAY_LOCSOFTWARE : 0;
    m_nPlayFlags3D = (nBits & 2u) ? DSBPLAY_LOCSOFTWARE : 0;
}

void CSndEffectPlayer::Set3DAlgorithm(const GUID& guid)
{
    CSndLock lock(m_Lock);
    m_3DAlgorithm = guid;
}

void CSndEffectPlayer::SetMute(uint8_t bOn)
{
    CSndLock lock(m_Lock);
    // Mute is kept apart from m_MasterFade, so unmuting returns to the volume the fade has at that
    // time.
    m_bMute = bOn ? 1 : 0;
    ApplyMaster();
}

int32_t CSndEffectPlayer::MasterHundredths() const
{
    // -10000 hundredths of a decibel is DSBVOLUME_MIN, which DirectSound treats as silence.
    return m_bMute ? -10000 : SndVolumeToHundredths(m_MasterFade.fCurrent);
}

// Returns finished voices to their free lists. The activity bytes are rebuilt from the active
// chains on each call, so a voice counts as playing just as long as a chain that is not idle names
// it. Callers hold m_Lock.
void CSndEffectPlayer::RecycleVoices()
{
    std::memset(m_pActivity, 0, m_nVoiceCount);
    for (CSndBufferSlot* c = m_ActiveChains.pHead; c; c = c->pNext)
        if (c->nState != CSndBufferSlot::STATE_IDLE && c->nVoice < m_nVoiceCount)
            m_pActivity[c->nVoice] = 1;
    for (CSndVoice* v = m_Active.pHead; v;) {
        // Saved first, because moving the voice to a free list rewrites its links.
        CSndVoice* next = v->pNext;
        const uint32_t index = static_cast<uint32_t>(v - m_pVoices);
        if (!m_pActivity[index])
            v->nFlags &= static_cast<uint16_t>(~CSndVoice::FLAG_PLAYING);
        // A voice whose start is still pending has not had its turn yet.
        if (!(v->nFlags & (CSndVoice::FLAG_PLAYING | CSndVoice::FLAG_HELD)) && !(v->nPending & CSndVoice::PEND_START)) {
            // A zero handle makes FindVoice refuse handles still kept from this use of the voice.
            v->nHandle = 0;
            v->nFlags = 0;
            v->nPending = 0;
            m_Active.Remove(v);
            (index < m_Desc.nVoices2D ? m_Free2D : m_Free3D).PushBack(v);
        }
        v = next;
    }
}

// Turns what callers have queued on voices into work on chains: starts first build a chain, other
// changes go to the chain that already exists. One failed start does not hold up the other voices;
// it only makes the pass return SND_ERR_DEVICE.
int CSndEffectPlayer::ServicePass1()
{
    CSndLock lock(m_Lock);
    bool failed = false;
    for (CSndVoice* v = m_Active.pHead; v; v = v->pNext) {
        if (v->nPending == 0)
            continue;
        if (v->nPending & CSndVoice::PEND_START) {
            // StartVoice works from the stored parameters, so a volume or position set after Play
            // but before this pass is already in them and its pending bit can be dropped.
            v->nPending = 0;
            const int result = StartVoice(v);
            if (result == SND_OK)
                v->nFlags |= CSndVoice::FLAG_PLAYING;
            else
                failed = true;
            continue;
        }
        const uint16_t pending = v->nPending;
        v->nPending = 0;
        for (CSndBufferSlot* c = m_ActiveChains.pHead; c;) {
            CSndBufferSlot* next = c->pNext;
            // The voice index alone is not enough, since a recycled voice could share it with a
            // chain from its earlier use. FindChain uses the same five fields, so both tests must
            // be changed together.
            if (c->nVoice == v->params.nVoice && c->nRow == v->params.nRow && c->nColumn == v->params.nColumn &&
                c->nSound == v->params.nSound && c->nTag == v->params.nTag) {
                if (pending & CSndVoice::PEND_VOLUME) {
                    c->nVoiceVolume = SndVolumeToHundredths(v->params.fVolume);
                    c->nPending |= CSndBufferSlot::PEND_VOLUME;
                }
                if (pending & CSndVoice::PEND_PITCH) {
                    c->nPitchFactor = SndPitchToFactor(v->params.fPitch);
                    c->nPending |= CSndBufferSlot::PEND_FREQUENCY;
                }
                if (pending & CSndVoice::PEND_PAN) {
                    c->nPan = SndPanToDirectSound(v->params.fPan);
                    c->nPending |= CSndBufferSlot::PEND_PAN;
                }
                // Volume, pitch and pan are set on the chain's head, but 3D settings go to each
                // slot of the chain that has a 3D buffer.
                for (CSndBufferSlot* s = c; s; s = s->pChainNext) {
                    if (!s->p3DBuffer)
                        continue;
                    const SND_VECTOR& p = v->params.vPosition;
                    const SND_VECTOR& w = v->params.vVelocity;
                    // The z axis is negated for position and velocity alike, so z = 5 reaches
                    // DirectSound as -5; flipping only one would make motion disagree with place.
                    // DS3D_DEFERRED holds changes back until the listener's CommitDeferredSettings
                    // applies them together.
                    if (pending & CSndVoice::PEND_POSITION)
                        s->p3DBuffer->SetPosition(p.x, p.y, -p.z, DS3D_DEFERRED);
                    if (pending & CSndVoice::PEND_VELOCITY)
                        s->p3DBuffer->SetVelocity(w.x, w.y, -w.z, DS3D_DEFERRED);
                    if (pending & CSndVoice::PEND_MIN_DISTANCE)
                        s->p3DBuffer->SetMinDistance(v->params.fMinDistance, DS3D_DEFERRED);
                    if (pending & CSndVoice::PEND_MAX_DISTANCE)
                        s->p3DBuffer->SetMaxDistance(v->params.fMaxDistance, DS3D_DEFERRED);
                }
                // Comes last because the chain may not survive it; nothing below touches c again.
                // Without the fade bit in the mode the time is ignored, so a request of 500 ms
                // stops with 0.
                if (pending & CSndVoice::PEND_STOP)
                    StopChain(c, (v->nStopMode & kSndStopFade) ? v->nStopTime : 0);
            }
            c = next;
        }
    }
    // Runs after the voice loop, so the pending bits just set on the chains are already there for
    // this step.
    EngineStep(SndGetTick());
    return failed ? SND_ERR_DEVICE : SND_OK;
}

// Starts the chains that are prepared, then advances them and frees finished voices. It is meant
// to follow ServicePass1, where voices get their chains.
int CSndEffectPlayer::ServicePass2()
{
    CSndLock lock(m_Lock);
    bool failed = false;
    for (CSndBufferSlot* c = m_ActiveChains.pHead; c; c = c->pNext) {
        if (c->nState == CSndBufferSlot::STATE_PREPARED) {
            // PlayChain returns no result here, so success is read from the state it leaves
            // behind. The loop reads c->pNext afterwards, so the chain must stay in the list.
            PlayChain(c);
            if (c->nState != CSndBufferSlot::STATE_PLAYING)
                failed = true;
        }
    }
    for (uint32_t r = 0; r < m_nRowCount; ++r)
        m_pRows[r].nDirty = 0;
    TickChains(SndGetTick());
    // Follows TickChains so that a voice whose chain ends in this tick is freed in the same pass.
    RecycleVoices();
    return failed ? SND_ERR_DEVICE : SND_OK;
}

CSndBufferSlot* CSndEffectPlayer::FindChain(const CSndVoice& voice)
{
    for (CSndBufferSlot* c = m_ActiveChains.pHead; c; c = c->pNext)
        if (c->nVoice == voice.params.nVoice && c->nRow == voice.params.nRow && c->nColumn == voice.params.nColumn &&
            c->nSound == voice.params.nSound && c->nTag == voice.params.nTag)
            return c;
    return nullptr;
}

IDirectSoundBuffer8* CSndEffectPlayer::GetVoiceBuffer(uint32_t nHandle, uint32_t nLayer)
{
    CSndLock lock(m_Lock);
    CSndVoice* v = FindVoice(nHandle);
    CSndBufferSlot* s = v ? FindChain(*v) : nullptr;
    // Layer 0 is the head of the chain and each step follows one link. A layer past the end gives
    // null, as does a voice that has no chain yet because its start is pending.
    for (uint32_t i = 0; s && i < nLayer; ++i)
        s = s->pChainNext;
    if (!s || !s->pBuffer)
        return nullptr;
    // The reference is added under the lock, so the buffer outlives the chain if that is freed
    // meanwhile. The caller must call Release on it.
    s->pBuffer->AddRef();
    return s->pBuffer;
}

uint32_t CSndEffectPlayer::GetVoiceBytesToStream(uint32_t nHandle, uint32_t nLayer)
{
    CSndLock lock(m_Lock);
    CSndVoice* v = FindVoice(nHandle);
    CSndBufferSlot* s = v ? FindChain(*v) : nullptr;
    for (uint32_t i = 0; s && i < nLayer; ++i)
        s = s->pChainNext;
    // 0 has several meanings: nothing left to stream, an invalid handle, no chain yet, or no such
    // layer.
    return s ? s->nToStream : 0;
}
