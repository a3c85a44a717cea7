/*
 * Collects Play, Stop, volume, pitch and loop requests into one pending command, which
 * ServicePass2 hands to the stream control during CSndSystem::Service. Later requests overwrite or
 * cancel earlier ones inside that command, so what is posted is their net result. Pause and Resume
 * skip the command and call the control directly. m_CommandLock guards the pending command;
 * m_PauseLock guards the pause count and the opening and closing of the control.
 */
#include "Client/3D_Engine/Sound/SndStreamPlayer.h"

#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndLock.h"
#include "Client/3D_Engine/Sound/SndSystem.h"

#include <cstring>
#include <new>

namespace {

// Both ends count as inside. A NaN fails the comparisons, so it is rejected like a value out of
// range.
bool InRange(float v, float lo, float hi)
{
    return v >= lo && v <= hi;
}

} // namespace

CSndStreamPlayer::CSndStreamPlayer()
{
    InitializeCriticalSection(&m_CommandLock);
    InitializeCriticalSection(&m_PauseLock);
}

CSndStreamPlayer::~CSndStreamPlayer()
{
    DeleteCriticalSection(&m_PauseLock);
    DeleteCriticalSection(&m_CommandLock);
}

uint32_t CSndStreamPlayer::GetRequiredSize(const SND_STREAM_PLAYER_DESC*)
{
    return static_cast<uint32_t>(sizeof(CSndStreamPlayer));
}

int CSndStreamPlayer::Create(CSndStreamPlayer** ppOut, CSndSystem* pSystem, const SND_STREAM_PLAYER_DESC* pDesc,
                             void* pBlock, uint32_t nBlockSize)
{
    if (!ppOut)
        return SND_ERR_ARGUMENT;
    *ppOut = nullptr;
    if (!pSystem || !pDesc || !pBlock || nBlockSize < GetRequiredSize(pDesc))
        return SND_ERR_ARGUMENT;
    CSndStreamPlayer* player = new (pBlock) CSndStreamPlayer();
    player->m_pSystem = pSystem;
    // Attaching comes first, so a missing device or a full slot table ends the call before the
    // control is opened.
    int result = pSystem->AttachStreamPlayer(player);
    if (result == SND_OK) {
        CSndLock pause(player->m_PauseLock);
        if (player->m_Control.Open(pSystem, pDesc->pRingMemory, pDesc->nRingSize, pDesc->nBlockCount) != SND_OK) {
            result = SND_ERR_DEVICE;
        }
        if (result != SND_OK)
            pSystem->DetachStreamPlayer(player);
    }
    if (result != SND_OK) {
        // The object sits in caller memory, so it is destroyed in place and the block stays with
        // the caller. The pause lock has been left by now, because the destructor deletes it.
        player->~CSndStreamPlayer();
        return result;
    }
    *ppOut = player;
    return SND_OK;
}

void* CSndStreamPlayer::Destroy(CSndStreamPlayer* pPlayer)
{
    if (!pPlayer)
        return nullptr;
    // Detaching takes the system lock, so a running Service finishes first and no later one can
    // reach this player during teardown.
    if (pPlayer->m_pSystem)
        pPlayer->m_pSystem->DetachStreamPlayer(pPlayer);
    {
        CSndLock pause(pPlayer->m_PauseLock);
        pPlayer->m_Control.Close();
    }
    {
        CSndLock lock(pPlayer->m_CommandLock);
        // A reader still in the command belongs to a Play that was not posted; the use taken in
        // PlayEx is given back here.
        if (pPlayer->m_Command.pReader)
            pPlayer->m_Command.pReader->ReleaseUse();
        std::memset(&pPlayer->m_Command, 0, sizeof(pPlayer->m_Command));
    }
    pPlayer->~CSndStreamPlayer();
    return pPlayer;
}

int CSndStreamPlayer::Play(CSndFileReader* pReader, uint32_t nOffset, uint8_t bLoop, uint32_t nFadeInMs)
{
    SND_STREAM_PLAY_PARAMS params = {};
    params.fVolume = 1.0f;
    params.nLoopCount = bLoop ? -1 : 0;
    params.nFadeInMs = nFadeInMs;
    return PlayEx(pReader, nOffset, &params);
}

int CSndStreamPlayer::PlayEx(CSndFileReader* pReader, uint32_t nOffset, const SND_STREAM_PLAY_PARAMS* pParams)
{
    if (!pReader || !pParams)
        return SND_ERR_ARGUMENT;
    // Volume and pitch are checked only when their flag is set, the fade length in every case.
    if (((pParams->nFlags & SND_STREAM_HAS_VOLUME) && !InRange(pParams->fVolume, 0.0f, 1.0f)) ||
        ((pParams->nFlags & SND_STREAM_HAS_PITCH) && !InRange(pParams->fPitch, -2.0f, 1.0f)) ||
        pParams->nFadeInMs > kSndMaxFadeMs)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_CommandLock);
    // A Play that is still waiting gets replaced, so the use held on its reader is dropped first.
    if ((m_Command.nBits & SND_CMD_PLAY) && m_Command.pReader)
        m_Command.pReader->ReleaseUse();
    pReader->AddUse();
    m_Command.pReader = pReader;
    m_Command.nOffset = nOffset;
    m_Command.play = *pParams;
    m_Command.nBits = (m_Command.nBits | SND_CMD_PLAY) & ~SND_CMD_STOP;
    // An immediate volume queued before this Play is dropped, a timed one stays. After
    // SetVolume(0.3, 0) the new sound keeps the volume from its own parameters; after
    // SetVolume(0.3, 500) the change is still posted along with it.
    if ((m_Command.nBits & SND_CMD_VOLUME) && m_Command.nVolumeMs == 0)
        m_Command.nBits &= ~SND_CMD_VOLUME;
    return SND_OK;
}

int CSndStreamPlayer::Stop(uint32_t nFadeOutMs)
{
    if (nFadeOutMs > kSndMaxFadeMs)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_CommandLock);
    m_Command.nFadeOutMs = nFadeOutMs;
    // Cancels a Play that has not been posted yet. The stop bit is still sent for whatever the
    // control already plays, unless a later PlayEx clears it.
    if ((m_Command.nBits & SND_CMD_PLAY) && m_Command.pReader) {
        m_Command.pReader->ReleaseUse();
        m_Command.pReader = nullptr;
    }
    m_Command.nBits = (m_Command.nBits & ~SND_CMD_PLAY) | SND_CMD_STOP;
    return SND_OK;
}

int CSndStreamPlayer::SetMasterVolume(float fVolume, uint32_t nMs)
{
    if (!InRange(fVolume, 0.0f, 1.0f) || nMs > kSndMaxFadeMs)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_CommandLock);
    m_Command.fMasterVolume = fVolume;
    m_Command.nMasterMs = nMs;
    m_Command.nBits |= SND_CMD_MASTER;
    return SND_OK;
}

int CSndStreamPlayer::SetVolume(float fVolume, uint32_t nMs)
{
    if (!InRange(fVolume, 0.0f, 1.0f) || nMs > kSndMaxFadeMs)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_CommandLock);
    m_Command.fVolume = fVolume;
    m_Command.nVolumeMs = nMs;
    m_Command.nBits |= SND_CMD_VOLUME;
    // A Play that is already pending must carry the new value too. A later PlayEx overwrites this
    // field with its own parameters.
    if (nMs == 0)
        m_Command.play.fVolume = fVolume;
    return SND_OK;
}

int CSndStreamPlayer::SetPitch(float fPitch, uint32_t nMs)
{
    if (!InRange(fPitch, -2.0f, 1.0f) || nMs > kSndMaxFadeMs)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_CommandLock);
    m_Command.fPitch = fPitch;
    m_Command.nPitchMs = nMs;
    m_Command.nBits |= SND_CMD_PITCH;
    if (nMs == 0)
        m_Command.play.fPitch = fPitch;
    return SND_OK;
}

int CSndStreamPlayer::SetLoop(uint8_t bLoop)
{
    return SetLoopCount(bLoop ? -1 : 0);
}

int CSndStreamPlayer::SetLoopCount(int32_t nCount)
{
    CSndLock lock(m_CommandLock);
    // With a Play pending the count belongs to that sound; otherwise it is posted as a change of
    // its own.
    if (m_Command.nBits & SND_CMD_PLAY) {
        m_Command.play.nLoopCount = nCount;
    } else {
        m_Command.nLoopCount = nCount;
        m_Command.nBits |= SND_CMD_LOOP;
    }
    return SND_OK;
}

int CSndStreamPlayer::Pause()
{
    CSndLock pause(m_PauseLock);
    // Refuses the call rather than letting the count wrap to 0 and lose the outstanding pauses.
    if (m_nPauseCount == 0xFFFFFFFFu)
        return SND_ERR_DEVICE;
    if (m_nPauseCount++ == 0)
        return m_Control.PauseHook();
    return SND_OK;
}

// Pauses nest: after three Pause calls, two plain Resume calls only count down and the third
// reaches the control. With bit 0x80 a single call clears the whole count. A plain Resume with no
// pause outstanding is an error.
int CSndStreamPlayer::Resume(uint32_t nFlags)
{
    CSndLock pause(m_PauseLock);
    if (nFlags & 0x80) {
        const bool wasPaused = m_nPauseCount != 0;
        m_nPauseCount = 0;
        return wasPaused ? m_Control.ResumeHook() : SND_OK;
    }
    if (m_nPauseCount == 0)
        return SND_ERR_DEVICE;
    if (--m_nPauseCount == 0)
        return m_Control.ResumeHook();
    return SND_OK;
}

uint32_t CSndStreamPlayer::GetPauseCount()
{
    CSndLock pause(m_PauseLock);
    return m_nPauseCount;
}

int CSndStreamPlayer::GetPlayInfo(SND_STREAM_PLAY_INFO* pOut)
{
    CSndLock lock(m_CommandLock);
    const int result = m_Control.GetPlayInfo(pOut, nullptr);
    if (result == SND_OK && (m_Command.nBits & SND_CMD_PLAY))
        pOut->nState |= SND_STREAM_PENDING;
    return result;
}

uint32_t CSndStreamPlayer::GetStatus()
{
    // Held across both looks, so ServicePass2 cannot move a Play from m_Command to the control
    // between them.
    CSndLock lock(m_CommandLock);
    uint32_t status = m_Control.GetStatus();
    if (m_Command.nBits & SND_CMD_PLAY)
        status |= SND_STREAM_PENDING;
    return status;
}

void CSndStreamPlayer::ServicePass2()
{
    CSndLock lock(m_CommandLock);
    if (m_Command.nBits == 0)
        return;
    // If posting fails, the command is kept for the next Service and goes on merging new requests.
    // On success it is cleared without ReleaseUse, so the use on the reader travels with the
    // posted command.
    if (m_Control.PostCommand(m_Command, false) == SND_OK)
        std::memset(&m_Command, 0, sizeof(m_Command));
}
