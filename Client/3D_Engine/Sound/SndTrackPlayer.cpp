/*
 * Plays memory-held streams on a few tracks. Calls such as Play, Stop and SetVolume reach no
 * stream themselves: under m_Lock they store values and PEND_ bits in a track record. ServicePass1
 * turns those bits into a stream command, and ServicePass2 posts the command to the track's stream
 * control and frees tracks that have ended. A reader's use count travels the same way, from
 * StartTrack into the track, then into the command, so each hand-over must leave exactly one
 * holder. SetMute, SetOptions and Set3DAlgorithm skip the pending bits and go straight to the
 * controls.
 */
#include "Client/3D_Engine/Sound/SndTrackPlayer.h"

#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndLock.h"
#include "Client/3D_Engine/Sound/SndSystem.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kDefaultRing = 0x20000;

// Both ends are included. A NaN fails both comparisons, so it counts as out of range.
bool InRange(float v, float lo, float hi)
{
    return v >= lo && v <= hi;
}

// Rounds up to a multiple of 16 so that rings laid end to end keep the same alignment: 100001
// becomes 100016, and 0 selects 0x20000.
uint32_t RingSize(const SND_TRACK_PLAYER_DESC& desc)
{
    const uint32_t size = desc.nRingSize ? desc.nRingSize : kDefaultRing;
    return (size + 15u) & ~15u;
}

// The object's size is rounded to 16 as well, because the first ring starts right behind it.
uint32_t ObjectSize()
{
    return (static_cast<uint32_t>(sizeof(CSndTrackPlayer)) + 15u) & ~15u;
}

} // namespace

// The records have no initializers of their own, so they are zeroed here; only the command part of
// a stream is wiped, since its control is an object with its own state. Master volume starts at
// 1.0, and bStartPending lets the first ServicePass1 stamp the fade's start time.
CSndTrackPlayer::CSndTrackPlayer()
{
    InitializeCriticalSection(&m_Lock);
    m_Master.fFrom = m_Master.fTo = m_Master.fCurrent = 1.0f;
    m_Master.bStartPending = 1;
    for (uint32_t i = 0; i < kMaxTracks; ++i) {
        m_aStreams[i].nNumber = i;
        std::memset(&m_aStreams[i].command, 0, sizeof(m_aStreams[i].command));
        std::memset(&m_aTracks[i], 0, sizeof(m_aTracks[i]));
        m_aTracks[i].nNumber = i;
    }
}

CSndTrackPlayer::~CSndTrackPlayer()
{
    DeleteCriticalSection(&m_Lock);
}

// Two tracks with the default ring need the object plus 0x40000 bytes. A bad description yields
// the object size alone, as does a ring size so close to the 32-bit limit that rounding wraps it
// below the requested value.
uint32_t CSndTrackPlayer::GetRequiredSize(const SND_TRACK_PLAYER_DESC* pDesc)
{
    if (!pDesc || pDesc->nTracks < 1 || pDesc->nTracks > kMaxTracks || RingSize(*pDesc) < pDesc->nRingSize)
        return ObjectSize();
    return ObjectSize() + pDesc->nTracks * RingSize(*pDesc);
}

// Builds the player inside pBlock, which stays the caller's memory on success and on failure.
// *ppOut is null until everything has worked.
int CSndTrackPlayer::Create(CSndTrackPlayer** ppOut, CSndSystem* pSystem, const SND_TRACK_PLAYER_DESC* pDesc,
                            void* pBlock, uint32_t nBlockSize)
{
    if (!ppOut)
        return SND_ERR_ARGUMENT;
    *ppOut = nullptr;
    if (!pSystem || !pDesc || !pBlock || pDesc->nTracks < 1 || pDesc->nTracks > kMaxTracks ||
        nBlockSize < GetRequiredSize(pDesc))
        return SND_ERR_ARGUMENT;
    CSndTrackPlayer* player = new (pBlock) CSndTrackPlayer();
    player->m_pSystem = pSystem;
    player->m_nTracks = pDesc->nTracks;
    // Track i gets the ring at ObjectSize() + i * RingSize(), and the loop ends at the first
    // control that fails to open.
    uint8_t* ring = static_cast<uint8_t*>(pBlock) + ObjectSize();
    int result = SND_OK;
    for (uint32_t i = 0; i < pDesc->nTracks && result == SND_OK; ++i) {
        result = player->m_aStreams[i].control.Open(pSystem, ring, RingSize(*pDesc), pDesc->nBlockCount);
        ring += RingSize(*pDesc);
    }
    // Attaching comes last, so the system is handed a player only after all its controls are open.
    if (result == SND_OK)
        result = pSystem->AttachTrackPlayer(player);
    if (result != SND_OK) {
        // Close runs on all four streams, including those that were never opened. The destructor
        // is called by hand because the object came from placement new.
        for (CSndTrackStream& stream : player->m_aStreams)
            stream.control.Close();
        player->~CSndTrackPlayer();
        return result;
    }
    *ppOut = player;
    return SND_OK;
}

// Returns the start of the block so that the caller can free it; the object sits at its very
// beginning.
void* CSndTrackPlayer::Destroy(CSndTrackPlayer* pPlayer)
{
    if (!pPlayer)
        return nullptr;
    // Detach before closing the streams, since the system's service step drives this player.
    // m_Lock is not held here, because the system must not be called under a player's own lock.
    if (pPlayer->m_pSystem)
        pPlayer->m_pSystem->DetachTrackPlayer(pPlayer);
    for (CSndTrackStream& stream : pPlayer->m_aStreams) {
        stream.control.Close();
        // A play command that was never posted still owns one use of its reader, which must be
        // given back here.
        if (stream.command.pReader)
            stream.command.pReader->ReleaseUse();
        std::memset(&stream.command, 0, sizeof(stream.command));
    }
    for (uint32_t i = 0; i < pPlayer->m_nTracks; ++i)
        pPlayer->ClearTrack(pPlayer->m_aTracks[i]);
    pPlayer->~CSndTrackPlayer();
    return pPlayer;
}

// Frees the record for the next play. The id survives the wipe, so a caller still holding it gets
// SND_OK from Stop or SetVolume with no effect until a new play gives the slot another id.
void CSndTrackPlayer::ClearTrack(CSndTrack& track)
{
    if (track.pReader)
        track.pReader->ReleaseUse();
    const uint32_t number = track.nNumber;
    const uint32_t id = track.nId;
    std::memset(&track, 0, sizeof(track));
    track.nNumber = number;
    track.nId = id;
}

// The low byte of an id is the track number and the rest is a serial: 0x102 means track 2, serial
// 1. Comparing the whole id turns away ids whose track has since been reused.
CSndTrackPlayer::CSndTrack* CSndTrackPlayer::FindTrack(uint32_t nId)
{
    const uint32_t number = nId & 0xFFu;
    if (number >= m_nTracks || m_aTracks[number].nId != nId || nId == 0)
        return nullptr;
    return &m_aTracks[number];
}

// Prefers the lowest-numbered idle track of the mask. Returns null if the mask names no existing
// track, such as mask 0x8 on a player with two tracks.
CSndTrackPlayer::CSndTrack* CSndTrackPlayer::ChooseTrack(uint32_t nMask)
{
    for (uint32_t i = 0; i < m_nTracks; ++i)
        if (InMask(i, nMask) && !(m_aTracks[i].nStatus & 0x1))
            return &m_aTracks[i];
    // Every track of the mask plays: the one that started longest ago is taken over.
    CSndTrack* oldest = nullptr;
    for (uint32_t i = 0; i < m_nTracks; ++i)
        if (InMask(i, nMask) && m_aTracks[i].bInList && (!oldest || m_aTracks[i].nOrder < oldest->nOrder))
            oldest = &m_aTracks[i];
    return oldest;
}

// Shared start of Play and Play3D; the caller holds m_Lock. The id is zeroed first, so a refused
// play leaves 0 there. Only open, memory-based readers are accepted.
int CSndTrackPlayer::StartTrack(uint32_t nMask, CSndFileReader* pReader, uint32_t nOffset,
                                const SND_STREAM_PLAY_PARAMS& play, uint32_t* pId, CSndTrack** ppTrack)
{
    if (pId)
        *pId = 0;
    if (!pReader || !pReader->IsOpen() || !pReader->IsMemory())
        return SND_ERR_ARGUMENT;
    CSndTrack* track = ChooseTrack(nMask);
    if (!track)
        return SND_ERR_ARGUMENT;
    // Take the new use before dropping the old one: if both are the same reader, its count never
    // touches zero in between.
    pReader->AddUse();
    if (track->pReader)
        track->pReader->ReleaseUse();
    track->pReader = pReader;
    track->nOffset = nOffset;
    track->play = play;
    // Changes still waiting for the previous sound are dropped, so that an old stop or volume does
    // not hit the new one.
    track->nPending = (track->nPending | PEND_PLAY) & ~(PEND_STOP | PEND_VOLUME | PEND_PITCH | PEND_3D);
    // Marked as playing at once, so that setters and ChooseTrack treat the track as busy before
    // the next service step.
    track->nStatus |= 0x1;
    track->bInList = 1;
    track->nOrder = ++m_nOrder;
    // Only the low 24 bits of the serial fit into the id. Values where they are all zero are
    // skipped, otherwise track 0 would get id 0, which FindTrack refuses.
    do {
        ++m_nSerial;
    } while ((m_nSerial & 0xFFFFFFu) == 0);
    track->nId = (m_nSerial << 8) | track->nNumber;
    if (pId)
        *pId = track->nId;
    *ppTrack = track;
    return SND_OK;
}

int CSndTrackPlayer::Play(uint32_t nMask, CSndFileReader* pReader, uint32_t nOffset,
                          const SND_TRACK_PLAY_PARAMS* pParams, uint32_t* pId)
{
    if (!pParams)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    CSndTrack* track = nullptr;
    const int result = StartTrack(nMask, pReader, nOffset, pParams->stream, pId, &track);
    if (result != SND_OK)
        return result;
    track->fPan = pParams->fPan;
    track->nPending |= PEND_PAN;
    track->b3D = 0;
    return SND_OK;
}

int CSndTrackPlayer::Play3D(uint32_t nMask, CSndFileReader* pReader, uint32_t nOffset,
                            const SND_TRACK_PLAY3D_PARAMS* pParams, uint32_t* pId)
{
    if (!pParams)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    CSndTrack* track = nullptr;
    const int result = StartTrack(nMask, pReader, nOffset, pParams->stream, pId, &track);
    if (result != SND_OK)
        return result;
    track->b3D = 1;
    track->params3D = pParams->params3D;
    // A new 3-D track marks all four fields as changed.
    track->n3DFlags = SND_3D_POSITION | SND_3D_VELOCITY | SND_3D_MIN_DISTANCE | SND_3D_MAX_DISTANCE;
    track->nPending |= PEND_3D | PEND_3D_PARAMS;
    return SND_OK;
}

// Cancels a play that no service pass has picked up and gives its reader back. A stop is still
// queued, because the track may have been taken over from a sound that is running on the stream.
void CSndTrackPlayer::StopTrack(CSndTrack& track, uint32_t nMs)
{
    if ((track.nPending & PEND_PLAY) && track.pReader) {
        track.pReader->ReleaseUse();
        track.pReader = nullptr;
    }
    track.nPending &= ~PEND_PLAY;
    if (track.nStatus & 0x1) {
        track.nPending |= PEND_STOP;
        track.nFadeOutMs = nMs;
    } else {
        ClearTrack(track);
    }
}

// Visits only tracks marked as playing, and answers SND_OK even if there are none.
template <typename F>
int CSndTrackPlayer::ForMask(uint32_t nMask, F&& fn)
{
    for (uint32_t i = 0; i < m_nTracks; ++i)
        if (InMask(i, nMask) && (m_aTracks[i].nStatus & 0x1))
            fn(m_aTracks[i]);
    return SND_OK;
}

// A fade-out longer than the stream control's longest fade is shortened there, not refused.
int CSndTrackPlayer::Stop(uint32_t nId, uint32_t nMs)
{
    CSndLock lock(m_Lock);
    CSndTrack* track = FindTrack(nId);
    if (!track)
        return SND_ERR_ARGUMENT;
    StopTrack(*track, nMs);
    return SND_OK;
}

int CSndTrackPlayer::StopGroups(uint32_t nMask, uint32_t nMs)
{
    CSndLock lock(m_Lock);
    for (uint32_t i = 0; i < m_nTracks; ++i)
        if (InMask(i, nMask) && m_aTracks[i].bInList)
            StopTrack(m_aTracks[i], nMs);
    return SND_OK;
}

// A value is kept only while the track plays; for an ended track the call succeeds and changes
// nothing. Calls made between two service steps overwrite each other, so the last one wins.
int CSndTrackPlayer::SetVolume(uint32_t nId, float fVolume, uint32_t nMs)
{
    if (!InRange(fVolume, 0.0f, 1.0f) || nMs > kSndMaxFadeMs)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    CSndTrack* track = FindTrack(nId);
    if (!track)
        return SND_ERR_ARGUMENT;
    if (track->nStatus & 0x1) {
        track->fVolume = fVolume;
        track->nVolumeMs = nMs;
        track->nPending |= PEND_VOLUME;
    }
    return SND_OK;
}

int CSndTrackPlayer::SetPitch(uint32_t nId, float fPitch, uint32_t nMs)
{
    if (!InRange(fPitch, -2.0f, 1.0f) || nMs > kSndMaxFadeMs)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    CSndTrack* track = FindTrack(nId);
    if (!track)
        return SND_ERR_ARGUMENT;
    if (track->nStatus & 0x1) {
        track->fPitch = fPitch;
        track->nPitchMs = nMs;
        track->nPending |= PEND_PITCH;
    }
    return SND_OK;
}

int CSndTrackPlayer::SetPan(uint32_t nId, float fPan)
{
    if (!InRange(fPan, -1.0f, 1.0f))
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    CSndTrack* track = FindTrack(nId);
    if (!track || track->b3D)
        return SND_ERR_ARGUMENT;
    if (track->nStatus & 0x1) {
        track->fPan = fPan;
        track->nPending |= PEND_PAN;
    }
    return SND_OK;
}

int CSndTrackPlayer::Set3DParams(uint32_t nId, const SND_3D_PARAMS* pParams, uint32_t nFlags)
{
    if (!pParams)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    CSndTrack* track = FindTrack(nId);
    if (!track || !track->b3D)
        return SND_ERR_ARGUMENT;
    if (track->nStatus & 0x1) {
        track->params3D = *pParams;
        // Field bits add up over several calls until ServicePass1 clears them; 0xF keeps the four
        // SND_3D_ bits.
        track->n3DFlags |= nFlags & 0xFu;
        track->nPending |= PEND_3D_PARAMS;
    }
    return SND_OK;
}

int CSndTrackPlayer::SetGroupVolume(uint32_t nMask, float fVolume, uint32_t nMs)
{
    if (!InRange(fVolume, 0.0f, 1.0f) || nMs > kSndMaxFadeMs)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    return ForMask(nMask, [&](CSndTrack& t) {
        t.fVolume = fVolume;
        t.nVolumeMs = nMs;
        t.nPending |= PEND_VOLUME;
    });
}

int CSndTrackPlayer::SetGroupPitch(uint32_t nMask, float fPitch, uint32_t nMs)
{
    if (!InRange(fPitch, -2.0f, 1.0f) || nMs > kSndMaxFadeMs)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    return ForMask(nMask, [&](CSndTrack& t) {
        t.fPitch = fPitch;
        t.nPitchMs = nMs;
        t.nPending |= PEND_PITCH;
    });
}

int CSndTrackPlayer::SetGroupPan(uint32_t nMask, float fPan)
{
    if (!InRange(fPan, -1.0f, 1.0f))
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    return ForMask(nMask, [&](CSndTrack& t) {
        if (!t.b3D) {
            t.fPan = fPan;
            t.nPending |= PEND_PAN;
        }
    });
}

int CSndTrackPlayer::SetGroup3DParams(uint32_t nMask, const SND_3D_PARAMS* pParams, uint32_t nFlags)
{
    if (!pParams)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    return ForMask(nMask, [&](CSndTrack& t) {
        if (t.b3D) {
            t.params3D = *pParams;
            t.n3DFlags |= nFlags & 0xFu;
            t.nPending |= PEND_3D_PARAMS;
        }
    });
}

int CSndTrackPlayer::SetMasterVolume(float fVolume, uint32_t nMs)
{
    if (!InRange(fVolume, 0.0f, 1.0f) || nMs > kSndMaxFadeMs)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    SndFadeStart(m_Master, fVolume, nMs);
    return SND_OK;
}

// A play that waits in the track or in the unposted command forces both low bits on. The control
// does not know of it yet, and ServicePass2 would otherwise free the track before it had started.
void CSndTrackPlayer::RefreshStatus(CSndTrack& track)
{
    const uint32_t status = m_aStreams[track.nNumber].control.GetStatus();
    track.nStatus = status & 0x3u;
    if ((track.nPending & PEND_PLAY) || (m_aStreams[track.nNumber].command.nBits & SND_CMD_PLAY))
        track.nStatus |= 0x3u;
}

// Volume and pitch come from the control, so a change still pending in the track does not show.
// The output is zeroed before the number is checked.
int CSndTrackPlayer::GetTrackInfoAt(uint32_t nNumber, SND_TRACK_INFO* pOut, SND_STREAM_PLAY_INFO* pSourceOut)
{
    if (!pOut)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    std::memset(pOut, 0, sizeof(*pOut));
    if (nNumber >= m_nTracks)
        return SND_ERR_ARGUMENT;
    CSndTrack& track = m_aTracks[nNumber];
    if (track.bInList)
        RefreshStatus(track);
    SND_STREAM_PLAY_INFO info = {};
    m_aStreams[nNumber].control.GetPlayInfo(&info, nullptr);
    pOut->nStatus = track.nStatus;
    pOut->fVolume = info.fVolume;
    pOut->fPitch = info.fPitch;
    pOut->stream = info.stream;
    if (pSourceOut)
        *pSourceOut = info;
    return SND_OK;
}

// An unknown id zeroes pOut and leaves pSourceOut untouched.
int CSndTrackPlayer::GetTrackInfo(uint32_t nId, SND_TRACK_INFO* pOut, SND_STREAM_PLAY_INFO* pSourceOut)
{
    if (!pOut)
        return SND_ERR_ARGUMENT;
    uint32_t number = 0;
    {
        CSndLock lock(m_Lock);
        CSndTrack* track = FindTrack(nId);
        if (!track) {
            std::memset(pOut, 0, sizeof(*pOut));
            return SND_ERR_ARGUMENT;
        }
        number = track->nNumber;
    }
    return GetTrackInfoAt(number, pOut, pSourceOut);
}

void CSndTrackPlayer::SetMute(uint8_t bOn)
{
    CSndLock lock(m_Lock);
    for (uint32_t i = 0; i < m_nTracks; ++i)
        m_aStreams[i].control.SetMute(bOn);
}

void CSndTrackPlayer::SetOptions(uint32_t nBits)
{
    CSndLock lock(m_Lock);
    for (uint32_t i = 0; i < m_nTracks; ++i)
        m_aStreams[i].control.SetOptions(nBits);
}

void CSndTrackPlayer::Set3DAlgorithm(const GUID& algorithm)
{
    CSndLock lock(m_Lock);
    for (uint32_t i = 0; i < m_nTracks; ++i)
        m_aStreams[i].control.Set3DAlgorithm(algorithm);
}

// First half of the service step: advances the master fade and fills the command slots without
// posting them.
void CSndTrackPlayer::ServicePass1()
{
    CSndLock lock(m_Lock);
    const uint32_t tick = SndGetTick();
    if (m_Master.bStartPending) {
        m_Master.nStart = tick;
        m_Master.bStartPending = 0;
    }
    if (SndFadeStep(m_Master, tick)) {
        for (uint32_t i = 0; i < m_nTracks; ++i) {
            m_aStreams[i].command.nBits |= SND_CMD_MASTER;
            m_aStreams[i].command.fMasterVolume = m_Master.fCurrent;
            // The fade is computed here step by step, so each value is sent with no fade time of
            // its own.
            m_aStreams[i].command.nMasterMs = 0;
        }
    }
    for (uint32_t i = 0; i < m_nTracks; ++i) {
        CSndTrack& track = m_aTracks[i];
        SND_STREAM_COMMAND& command = m_aStreams[i].command;
        // A command that was not accepted last time must not be overwritten; the track's changes
        // wait. A lone master bit does not block: 0x10 leaves 0, while 0x30 leaves 0x20 and skips
        // the track.
        if (!track.bInList || track.nPending == 0 || (command.nBits & ~SND_CMD_MASTER) != 0)
            continue;
        if (track.nPending & PEND_PLAY) {
            command.nBits |= SND_CMD_PLAY;
            command.pReader = track.pReader;
            // The use now belongs to the command. Without this reset, StopTrack or ClearTrack
            // would release it a second time.
            track.pReader = nullptr;
            command.nOffset = track.nOffset;
            command.play = track.play;
            // Tracks never loop, and start at their own volume and pitch.
            command.play.nFlags = SND_STREAM_HAS_VOLUME | SND_STREAM_HAS_PITCH |
                                  (track.play.nFlags & SND_STREAM_UNIT_MASK);
            // Bad start values are replaced rather than refused: volume 1.5 becomes 1.0, pitch 2.0
            // becomes 0.0, and a fade-in of 45000 ms is cut to 30000.
            command.play.fVolume = InRange(track.play.fVolume, 0.0f, 1.0f) ? track.play.fVolume : 1.0f;
            command.play.fPitch = InRange(track.play.fPitch, -2.0f, 1.0f) ? track.play.fPitch : 0.0f;
            command.play.nLoopCount = 0;
            if (command.play.nFadeInMs > kSndMaxFadeMs)
                command.play.nFadeInMs = kSndMaxFadeMs;
        }
        // Stop and play never meet in one command, since StartTrack clears PEND_STOP and StopTrack
        // clears PEND_PLAY.
        if (track.nPending & PEND_STOP) {
            command.nBits |= SND_CMD_STOP;
            command.nFadeOutMs = track.nFadeOutMs;
        }
        if (track.nPending & PEND_VOLUME) {
            command.nBits |= SND_CMD_VOLUME;
            command.fVolume = track.fVolume;
            command.nVolumeMs = track.nVolumeMs;
        }
        if (track.nPending & PEND_PITCH) {
            command.nBits |= SND_CMD_PITCH;
            command.fPitch = track.fPitch;
            command.nPitchMs = track.nPitchMs;
        }
        if (track.nPending & PEND_PAN) {
            command.nBits |= SND_CMD_PAN;
            command.fPan = track.fPan;
        }
        // Stream buffers have no 3-D control: 3-D tracks sound as plain streams.
        track.nPending = 0;
        track.n3DFlags = 0;
    }
}

// Second half of the service step; it relies on the commands ServicePass1 has just filled.
void CSndTrackPlayer::ServicePass2()
{
    CSndLock lock(m_Lock);
    for (uint32_t i = 0; i < m_nTracks; ++i) {
        SND_STREAM_COMMAND& command = m_aStreams[i].command;
        // A refused command stays whole and is tried again in the next step. An accepted one is
        // wiped without ReleaseUse, because the reader's use went along with it.
        if (command.nBits != 0 && m_aStreams[i].control.PostCommand(command, false) == SND_OK)
            std::memset(&command, 0, sizeof(command));
    }
    for (uint32_t i = 0; i < m_nTracks; ++i) {
        CSndTrack& track = m_aTracks[i];
        if (!track.bInList)
            continue;
        RefreshStatus(track);
        // Freed only when nothing is pending, so changes held back behind a busy command are not
        // lost.
        if (!(track.nStatus & 0x1) && track.nPending == 0)
            ClearTrack(track);
    }
}
