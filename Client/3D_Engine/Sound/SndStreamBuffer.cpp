/*
 * Plays the output of a decode ring through a circular DirectSound buffer cut into blocks of about
 * 200 ms. Start sizes and creates the buffer, fills it from the ring, then starts the notify
 * thread and playback. Two positions are kept in stream bytes: the read position, up to which data
 * was taken from the ring, and the played position behind it. m_nPending holds the bytes between
 * them and m_nWrapsAhead the loop returns already read but not yet heard. Methods ending in Locked
 * expect m_Lock to be held, while StopAll must wait for the thread without it.
 */
#include "Client/3D_Engine/Sound/SndStreamBuffer.h"

#include "Client/3D_Engine/Sound/SndLock.h"
#include "Client/3D_Engine/Sound/SndStreamRing.h"
#include "Client/3D_Engine/Sound/SndVorbisSource.h"

#include <process.h>

#include <cstring>
#include <initializer_list>

namespace {

// With blocks of about 200 ms these limits allow roughly 1 to 4 seconds of buffer, 1.6 by default.
// kMaxBlocks also sizes the position array in SetNotifications.
constexpr uint32_t kMinBlocks = 5;
constexpr uint32_t kMaxBlocks = 20;
constexpr uint32_t kDefaultBlocks = 8;
// How long a start waits for the decode ring before it gives up on the source.
constexpr DWORD kFillWaitMs = 10000;

} // namespace

CSndStreamBuffer::CSndStreamBuffer()
{
    InitializeCriticalSection(&m_Lock);
}

CSndStreamBuffer::~CSndStreamBuffer()
{
    Detach();
    DeleteCriticalSection(&m_Lock);
}

HRESULT CSndStreamBuffer::Attach(IDirectSound8* pDirectSound, uint32_t nBlocks)
{
    if (nBlocks == 0)
        nBlocks = kDefaultBlocks;
    if (nBlocks < kMinBlocks || nBlocks > kMaxBlocks)
        return E_INVALIDARG;
    if (!pDirectSound)
        return E_POINTER;
    Detach();
    CSndLock lock(m_Lock);
    m_pDirectSound = pDirectSound;
    m_pDirectSound->AddRef();
    m_nBlockCount = nBlocks;
    return S_OK;
}

void CSndStreamBuffer::Detach()
{
    // StopAll takes the lock itself and drops it before it waits for the thread. Taking the lock
    // before this call would keep it held through that wait.
    StopAll();
    CSndLock lock(m_Lock);
    if (m_pDirectSound) {
        m_pDirectSound->Release();
        m_pDirectSound = nullptr;
    }
}

void CSndStreamBuffer::SetCallback(PFN_CALLBACK pfn, void* pContext)
{
    CSndLock lock(m_Lock);
    m_pfnCallback = pfn;
    m_pContext = pContext;
}

void CSndStreamBuffer::SetState(uint32_t nState)
{
    // Only a change is reported. The callers hold m_Lock, so the callback runs under it and must
    // not wait for another thread that needs the lock.
    if (m_nState == nState)
        return;
    m_nState = nState;
    if (m_pfnCallback)
        m_pfnCallback(EVENT_STATE, nState, m_pContext);
}

bool CSndStreamBuffer::WaitForFullRing()
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    const DWORD start = GetTickCount();
    while (!m_pRing->IsFull()) {
        if (m_pRing->HasFailed() || GetTickCount() - start > kFillWaitMs)
            return false;
        Sleep(10);
    }
    return true;
}

HRESULT CSndStreamBuffer::CreateBuffer(const WAVEFORMATEXTENSIBLE& format, uint32_t nCreateFlags, const GUID& algorithm)
{
    // SetNotifications needs the position-notify flag, and the position and level readings rely on
    // the play cursor that GETCURRENTPOSITION2 makes more accurate.
    DWORD flags = nCreateFlags | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2;
    if (format.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.dwChannelMask != 0 && (flags & DSBCAPS_LOCSOFTWARE))
        flags = (flags & ~DSBCAPS_LOCSOFTWARE) | DSBCAPS_LOCHARDWARE;
    // DirectSound takes 3-D control for mono buffers only. Pan control goes as well, so SetPan has
    // no effect on streams of two or more channels.
    if (format.Format.nChannels >= 2)
        flags &= ~(DSBCAPS_CTRLPAN | DSBCAPS_CTRL3D);
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwBufferBytes = m_nBufferSize;
    desc.lpwfxFormat = const_cast<WAVEFORMATEX*>(&format.Format);
    IDirectSoundBuffer* plain = nullptr;
    // The second attempt exists only for a refused hardware buffer: it drops that flag and leaves
    // the placement to DirectSound. Without the flag the first failure is final.
    for (int attempt = 0; attempt < 2; ++attempt) {
        desc.dwFlags = flags;
        desc.guid3DAlgorithm = (flags & DSBCAPS_CTRL3D) ? algorithm : GUID_NULL;
        const HRESULT hr = m_pDirectSound->CreateSoundBuffer(&desc, &plain, nullptr);
        if (SUCCEEDED(hr))
            break;
        if (!(flags & DSBCAPS_LOCHARDWARE))
            return hr;
        flags &= ~DSBCAPS_LOCHARDWARE;
    }
    if (!plain)
        return E_FAIL;
    HRESULT hr = plain->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&m_pBuffer));
    plain->Release();
    if (FAILED(hr))
        return hr;
    // The flags are read back from the buffer, and the setters test these rather than the ones
    // asked for.
    DSBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    hr = m_pBuffer->GetCaps(&caps);
    if (FAILED(hr))
        return hr;
    m_nCapsFlags = caps.dwFlags;
    return S_OK;
}

// Puts a notification on the last byte of each block and one on the stop. With blocks of 34816
// bytes the offsets are 34815, 69631 and so on. All blocks share one auto-reset event, so a signal
// does not tell which block ended, and two ends before the waiter wakes can merge into one.
// DirectSound accepts positions only while the buffer is stopped, so this has to come before Play.
HRESULT CSndStreamBuffer::SetNotifications()
{
    IDirectSoundNotify* notify = nullptr;
    HRESULT hr = m_pBuffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify));
    if (FAILED(hr))
        return hr;
    DSBPOSITIONNOTIFY positions[kMaxBlocks + 1];
    for (uint32_t i = 0; i < m_nBlockCount; ++i) {
        positions[i].dwOffset = m_nBlockSize * (i + 1) - 1;
        positions[i].hEventNotify = m_hBlock;
    }
    // The stop entry has to be the last of the array.
    positions[m_nBlockCount].dwOffset = DSBPN_OFFSETSTOP;
    positions[m_nBlockCount].hEventNotify = m_hStop;
    hr = notify->SetNotificationPositions(m_nBlockCount + 1, positions);
    notify->Release();
    return hr;
}

HRESULT CSndStreamBuffer::Prefill()
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    HRESULT hr = m_pBuffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
    if (FAILED(hr))
        return hr;
    // The fill below writes straight through one region, so a lock that comes back split or short
    // is refused.
    if (p2 || n1 != m_nBufferSize) {
        m_pBuffer->Unlock(p1, n1, p2, n2);
        return E_UNEXPECTED;
    }
    uint8_t* out = static_cast<uint8_t*>(p1);
    hr = S_OK;
    // Data is taken block by block because Start only makes sure that the ring can hold one block.
    // With 80000 bytes pending and blocks of 34816 the reads are 34816, 34816 and 10368 bytes; the
    // rest of the buffer is cleared.
    for (uint32_t off = 0; off < m_nPending && SUCCEEDED(hr); off += m_nBlockSize) {
        const uint32_t n = m_nPending - off < m_nBlockSize ? m_nPending - off : m_nBlockSize;
        const DWORD start = GetTickCount();
        // A nonzero answer is retried until the ring reports failure or the time for this block
        // runs out. The break leaves only this inner loop; hr ends the outer one, and the buffer
        // is still unlocked.
        while (m_pRing->Read(out + off, n) != 0) {
            if (m_pRing->HasFailed() || GetTickCount() - start > kFillWaitMs) {
                hr = E_FAIL;
                break;
            }
            Sleep(10);
        }
    }
    if (m_nPending < m_nBufferSize)
        std::memset(out + m_nPending, 0, m_nBufferSize - m_nPending);
    m_pBuffer->Unlock(p1, n1, p2, n2);
    return hr;
}

// The old playback is stopped first, so its thread is gone before the fields change. Refusals
// ahead of CreateBuffer return directly, as nothing has been created yet; later failures are
// carried in hr to the StopAll at the end, which releases whatever exists by then.
HRESULT CSndStreamBuffer::Start(CSndStreamRing* pRing, int32_t nVolume, int32_t nLoops, bool bPaused,
                                uint32_t nCreateFlags, const GUID& algorithm)
{
    StopAll();
    if (!m_pDirectSound)
        return CO_E_NOTINITIALIZED;
    if (!pRing)
        return E_INVALIDARG;
    CSndVorbisSource* source = pRing->GetSource();
    if (!source)
        return E_UNEXPECTED;

    WAVEFORMATEXTENSIBLE format;
    source->GetFormat(&format);
    // Byte positions are kept in 32 bits: longer streams are refused.
    if (uint64_t(source->GetTotalFrames()) * source->GetBlockAlign() > 0xFFFFFFFFull)
        return E_UNEXPECTED;
    {
        CSndLock lock(m_Lock);
        m_pRing = pRing;
        m_nFrameBytes = source->GetBlockAlign();
        m_nLength = source->GetTotalBytes();
        m_nLoopStart = pRing->GetLoopStartFrame() * m_nFrameBytes;
        m_nPlayed = pRing->GetStartFrame() * m_nFrameBytes;
        m_nLoops = nLoops;
        m_bEnded = false;
        m_bEndOfData = false;
        m_nLastPlay = 0;
        m_nWriteCursor = 0;
        m_nCapsFlags = 0;
        // 200 ms blocks of whole 256-frame spans.
        const uint32_t span = m_nFrameBytes * 256u;
        // For 44100 Hz 16-bit stereo, a fifth of 176400 is 35280 bytes, and whole spans of 1024
        // make that 34816. Eight such blocks give a buffer of 278528 bytes. LevelLocked relies on
        // this rounding.
        m_nBlockSize = span ? format.Format.nAvgBytesPerSec / 5u / span * span : 0;
        m_nBufferSize = m_nBlockSize * m_nBlockCount;
        m_nLevelSpan = format.Format.wBitsPerSample == 16 ? 256u : 0u;
        // A stream that loops needs a loop region at least as long as the buffer: one pass of
        // the pre-fill and of the block copies wraps at most once. Without loops a short
        // stream plays once, padded with silence.
        if (m_nFrameBytes == 0 || m_nBlockSize == 0 || span % format.Format.nChannels != 0 ||
            pRing->GetCapacity() < m_nBlockSize || m_nLoopStart >= m_nLength)
            return E_UNEXPECTED;
        if (nLoops != 0 && m_nLength - m_nLoopStart < m_nBufferSize)
            return E_UNEXPECTED;
        m_nWrapsAhead = 0;
    }

    HRESULT hr = CreateBuffer(format, nCreateFlags, algorithm);
    if (SUCCEEDED(hr)) {
        // The events are auto-reset and start unsignalled. They must exist before SetNotifications
        // hands two of them to DirectSound.
        m_hQuit = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_hBlock = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_hStop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        hr = (m_hQuit && m_hBlock && m_hStop) ? SetNotifications() : E_FAIL;
    }
    if (SUCCEEDED(hr) && !WaitForFullRing())
        hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        CSndLock lock(m_Lock);
        m_nReadPos = m_nPlayed;
        m_nPending = 0;
        // The take is committed before the copy because Prefill learns from m_nPending how much to
        // read. If the take crosses the loop end, EVENT_PASS is reported before STATE_PLAYING.
        const S_TAKE take = PlanTakeLocked(m_nBufferSize);
        CommitTakeLocked(take);
        hr = Prefill();
    }
    if (SUCCEEDED(hr)) {
        // Set before Play, as a new buffer starts at full volume.
        if (m_nCapsFlags & DSBCAPS_CTRLVOLUME)
            m_pBuffer->SetVolume(nVolume);
        // Prefill has drained the ring; waiting again gives playback a full reserve to start from.
        if (!WaitForFullRing())
            hr = E_FAIL;
    }
    if (SUCCEEDED(hr))
        hr = m_pBuffer->SetCurrentPosition(0);
    if (SUCCEEDED(hr)) {
        m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, NotifyThread, this, 0, &m_nThreadId));
        if (!m_hThread)
            hr = E_FAIL;
    }
    if (SUCCEEDED(hr)) {
        SetThreadPriority(m_hThread, THREAD_PRIORITY_TIME_CRITICAL);
        pRing->BoostThread();
        CSndLock lock(m_Lock);
        // A paused start reports playing and then paused without running the buffer; TogglePause
        // sets it going later.
        if (bPaused) {
            SetState(STATE_PLAYING);
            SetState(STATE_PAUSED);
        } else {
            hr = m_pBuffer->Play(0, 0, m_nPlayFlags);
            if (SUCCEEDED(hr))
                SetState(STATE_PLAYING);
        }
    }
    // The lock's scope has closed by here, as the wait in StopAll requires.
    if (FAILED(hr))
        StopAll();
    return hr;
}

void CSndStreamBuffer::StopBufferLocked()
{
    if (!m_pBuffer)
        return;
    m_pBuffer->Stop();
    // Waits at most 100 ms for the playing status to clear, then goes on regardless.
    for (int i = 0; i < 10; ++i) {
        DWORD status = 0;
        if (FAILED(m_pBuffer->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING))
            break;
        Sleep(10);
    }
}

void CSndStreamBuffer::ReleaseBufferLocked()
{
    if (!m_pBuffer)
        return;
    // The position needs the buffer's cursor, so it is fixed before the release. With m_pBuffer
    // null, PlayPositionLocked adds no movement to it, and GetStatus can still report where
    // playback stopped.
    m_nPlayed = PlayPositionLocked();
    m_pBuffer->Release();
    m_pBuffer = nullptr;
}

void CSndStreamBuffer::Stop()
{
    StopAll();
}

// Can be repeated: with nothing running it changes nothing and reports no state. It must not run
// on the notify thread, which would then wait for itself forever.
void CSndStreamBuffer::StopAll()
{
    {
        CSndLock lock(m_Lock);
        StopBufferLocked();
        ReleaseBufferLocked();
        SetState(STATE_STOPPED);
    }
    if (m_hThread) {
        SetEvent(m_hQuit);
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
        m_nThreadId = 0;
    }
    // Closed only after the thread has ended, since it could still be using them.
    for (HANDLE* h : {&m_hQuit, &m_hBlock, &m_hStop}) {
        if (*h) {
            CloseHandle(*h);
            *h = nullptr;
        }
    }
}

HRESULT CSndStreamBuffer::TogglePause()
{
    CSndLock lock(m_Lock);
    if (!m_pDirectSound)
        return CO_E_NOTINITIALIZED;
    HRESULT hr = S_OK;
    if (m_nState == STATE_PLAYING && m_pBuffer) {
        // Stop leaves the play cursor in place, so the later Play resumes there. It also signals
        // m_hStop, as any stop of the buffer does.
        hr = m_pBuffer->Stop();
        if (SUCCEEDED(hr))
            SetState(STATE_PAUSED);
    } else if (m_nState == STATE_PAUSED && m_pBuffer) {
        hr = SetNotifications();
        if (SUCCEEDED(hr))
            hr = m_pBuffer->Play(0, 0, m_nPlayFlags);
        if (SUCCEEDED(hr))
            SetState(STATE_PLAYING);
    }
    if (FAILED(hr)) {
        StopBufferLocked();
        SetState(STATE_ERROR);
    }
    return hr;
}

// Adds the cursor's movement since m_nLastPlay to m_nPlayed without changing a field. In a buffer
// of 278528 bytes, a cursor going from 270000 to 5000 has moved 13528.
uint32_t CSndStreamBuffer::PlayPositionLocked()
{
    uint32_t played = m_nPlayed;
    if (m_pBuffer && m_nBufferSize) {
        DWORD play = 0, write = 0;
        if (SUCCEEDED(m_pBuffer->GetCurrentPosition(&play, &write)) && play < m_nBufferSize) {
            uint32_t moved = play >= m_nLastPlay ? play - m_nLastPlay : m_nBufferSize - m_nLastPlay + play;
            // Beyond the pending bytes lies no stream data, so silence after the end does not
            // count as played.
            if (moved > m_nPending)
                moved = m_nPending;
            played += moved;
        }
    }
    // Past the end, the position stays at the length if no loop return is left, or else folds into
    // the loop. With length 1000 and loop start 400, 1250 becomes 650.
    if (played >= m_nLength && m_nLength) {
        if (m_bEndOfData && m_nWrapsAhead == 0)
            played = m_nLength;
        else
            played = m_nLoopStart + (played - m_nLength) % (m_nLength - m_nLoopStart);
    }
    return played;
}

// Works out what reading nWant bytes would do, leaving the fields to CommitTakeLocked. A loop
// count of 0 ends at the data's end, a positive one is used up by each return, and a negative one
// is endless. With length 1000, loop start 400, read position 900 and one loop left, a want of
// 1500 yields 100 + 600 bytes, one pass and bEnd.
CSndStreamBuffer::S_TAKE CSndStreamBuffer::PlanTakeLocked(uint32_t nWant) const
{
    S_TAKE take = {0, m_nReadPos, m_nLoops, 0, m_bEndOfData};
    const uint32_t loop = m_nLength - m_nLoopStart;
    while (take.nBytes < nWant && !take.bEnd) {
        const uint32_t toEnd = m_nLength - take.nReadPos;
        const uint32_t n = nWant - take.nBytes < toEnd ? nWant - take.nBytes : toEnd;
        take.nBytes += n;
        take.nReadPos += n;
        if (take.nReadPos < m_nLength)
            break;
        if (take.nLoops == 0) {
            take.bEnd = true;
            break;
        }
        take.nReadPos = m_nLoopStart;
        ++take.nPasses;
        if (take.nLoops > 0) {
            --take.nLoops;
        } else if (loop != 0) {
            // Endless: whole further passes inside this take need no step each.
            const uint32_t rest = nWant - take.nBytes;
            // With the same numbers but endless loops, 1400 bytes remain after the first 100. Two
            // whole passes add 1200 and leave the read position at 400; the next round takes the
            // last 200.
            const uint32_t whole = rest / loop;
            take.nPasses += whole;
            take.nBytes += whole * loop;
        }
    }
    return take;
}

void CSndStreamBuffer::CommitTakeLocked(const S_TAKE& take)
{
    m_nReadPos = take.nReadPos;
    m_nLoops = take.nLoops;
    m_bEndOfData = take.bEnd;
    m_nPending += take.nBytes;
    m_nWrapsAhead += take.nPasses;
    // Reports passes as they are read, ahead of the sound; EVENT_LOOPED follows when they are
    // heard.
    if (take.nPasses && m_pfnCallback)
        m_pfnCallback(EVENT_PASS, take.nPasses, m_pContext);
}

// Moves the played position and answers false once the end of the data is reached. m_nPending and
// m_nLastPlay stay as they are, so the caller must update them under the same hold of the lock, or
// PlayPositionLocked counts the bytes twice.
bool CSndStreamBuffer::AdvancePlayedLocked(uint32_t nBytes)
{
    m_nPlayed += nBytes;
    if (m_nPlayed < m_nLength)
        return true;
    const uint32_t loop = m_nLength - m_nLoopStart;
    const uint32_t over = m_nPlayed - m_nLength;
    // With length 1000 and loop start 400, a position of 1650 is 650 over: two wraps, ending at
    // 450.
    uint32_t wraps = 1 + (loop ? over / loop : 0);
    // The played position goes back to the loop start only where the read position did: past
    // the last of those, the end it reaches is the end of the data.
    if (wraps > m_nWrapsAhead && m_bEndOfData) {
        if (m_nWrapsAhead && m_pfnCallback)
            m_pfnCallback(EVENT_LOOPED, m_nWrapsAhead, m_pContext);
        m_nWrapsAhead = 0;
        m_nPlayed = m_nLength;
        return false;
    }
    m_nWrapsAhead = wraps < m_nWrapsAhead ? m_nWrapsAhead - wraps : 0;
    m_nPlayed = m_nLoopStart + (loop ? over % loop : 0);
    if (m_pfnCallback)
        m_pfnCallback(EVENT_LOOPED, wraps, m_pContext);
    return true;
}

// Gives the mean absolute sample, all channels together, of the 256-frame span under the play
// cursor; samples all at 16384 or -16384 give 0.5. Formats other than 16-bit answer 0.
float CSndStreamBuffer::LevelLocked()
{
    if (m_nState != STATE_PLAYING || !m_pBuffer || m_nLevelSpan == 0)
        return 0.0f;
    DWORD play = 0, write = 0;
    if (FAILED(m_pBuffer->GetCurrentPosition(&play, &write)))
        return 0.0f;
    const uint32_t span = m_nLevelSpan * m_nFrameBytes;
    // Blocks are whole spans, so a span rounded down this way never crosses the buffer's end and
    // the first locked region holds all of it.
    const uint32_t start = play / span * span;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (start + span > m_nBufferSize || FAILED(m_pBuffer->Lock(start, span, &p1, &n1, &p2, &n2, 0)))
        return 0.0f;
    double sum = 0;
    const int16_t* s = static_cast<const int16_t*>(p1);
    const uint32_t count = n1 / 2;
    for (uint32_t i = 0; i < count; ++i)
        sum += s[i] < 0 ? -double(s[i]) : double(s[i]);
    m_pBuffer->Unlock(p1, n1, p2, n2);
    return count ? static_cast<float>(sum / count / 32768.0) : 0.0f;
}

// Null outputs are skipped. The loop count belongs to the read position, so it can drop before the
// listener hears the return. Frames are reported in any state, the position only while playing or
// paused.
uint32_t CSndStreamBuffer::GetStatus(int32_t* pLoops, uint32_t* pPosition, uint32_t* pFrames, float* pLevel)
{
    CSndLock lock(m_Lock);
    const uint32_t played = PlayPositionLocked();
    if (pLoops)
        *pLoops = m_nLoops;
    if (pPosition) {
        *pPosition = 0;
        if ((m_nState == STATE_PLAYING || m_nState == STATE_PAUSED) && m_nLength)
            *pPosition = static_cast<uint32_t>(uint64_t(played) * 10000u / m_nLength);
    }
    if (pFrames)
        *pFrames = m_nFrameBytes ? played / m_nFrameBytes : 0;
    if (pLevel)
        *pLevel = LevelLocked();
    return m_nState;
}

// Answers 0 without a buffer, 1 if the buffer lacks the control, or else DirectSound's result,
// whose success is also 0. The value is not stored, and the next Start sets its own volume.
int CSndStreamBuffer::SetVolume(int32_t nHundredths)
{
    CSndLock lock(m_Lock);
    if (!m_pBuffer)
        return 0;
    if (!(m_nCapsFlags & DSBCAPS_CTRLVOLUME))
        return 1;
    return m_pBuffer->SetVolume(nHundredths);
}

// Not stored either: a buffer made by a later Start begins at its format's rate.
int CSndStreamBuffer::SetFrequency(uint32_t nHz)
{
    CSndLock lock(m_Lock);
    if (!m_pBuffer)
        return 0;
    if (!(m_nCapsFlags & DSBCAPS_CTRLFREQUENCY))
        return 1;
    return m_pBuffer->SetFrequency(nHz);
}

int CSndStreamBuffer::SetPan(int32_t nPan)
{
    CSndLock lock(m_Lock);
    if (!m_pBuffer)
        return 0;
    if (!(m_nCapsFlags & DSBCAPS_CTRLPAN))
        return 1;
    return m_pBuffer->SetPan(nPan);
}

// Takes effect when the read position next reaches the end, which is ahead of what is heard. Once
// m_bEndOfData is set, a new count no longer extends the stream.
void CSndStreamBuffer::SetLoops(int32_t nLoops)
{
    CSndLock lock(m_Lock);
    m_nLoops = nLoops;
}
