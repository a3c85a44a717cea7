/*
 * Runs the thread that controls one stream, and the calls through which other threads reach it.
 * PostCommand puts a request into the single slot and sets an event; the thread empties the slot,
 * executes the command, handles the messages posted by the buffer callback and then steps the
 * fades. m_Lock guards the state both sides share and is given up while the buffer, ring and
 * source are being stopped. Commands are refused until Open has stored the device, and Close waits
 * for the thread to end before releasing what it uses.
 */
#include "Client/3D_Engine/Sound/SndStreamControl.h"

#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndLock.h"
#include "Client/3D_Engine/Sound/SndSystem.h"

#include <process.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

constexpr unsigned kControlStack = 0x10000;
// Wake-up interval while a fade is running; with no fade the thread sleeps until a request or
// message arrives.
constexpr DWORD kBusyWaitMs = 30;
constexpr DWORD kReadyWaitMs = 10000;
// Global focus keeps the stream audible when another window has the focus.
constexpr uint32_t kDefaultCreateFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY |
                                         DSBCAPS_LOCSOFTWARE; // 0x8068

} // namespace

// Clearing the pointer makes a second call harmless, which matters because a play has already
// taken the reader out of the command when Execute calls this.
void CSndStreamControl::ReleaseReader(SND_STREAM_COMMAND& command)
{
    if (command.pReader) {
        command.pReader->ReleaseUse();
        command.pReader = nullptr;
    }
}

// Gains start at 1 and pitch at 0, since pitch is an exponent: 2 to the power 0 leaves the rate
// unchanged.
CSndStreamControl::CSndStreamControl()
{
    InitializeCriticalSection(&m_Lock);
    SndFadeReset(m_Master, 1.0f);
    SndFadeReset(m_Envelope, 1.0f);
    SndFadeReset(m_Volume, 1.0f);
    SndFadeReset(m_Pitch, 0.0f);
}

CSndStreamControl::~CSndStreamControl()
{
    // Close still takes m_Lock, so it has to run before the lock is deleted.
    Close();
    DeleteCriticalSection(&m_Lock);
}

// A stream already playing keeps its source in m_pActiveSource; the change is seen when PlayLocked
// next reads m_pSource.
void CSndStreamControl::UseSource(CSndVorbisSource* pSource)
{
    CSndLock lock(m_Lock);
    m_pSource = pSource ? pSource : &m_OwnSource;
}

// Any earlier session is closed first. Each later step runs only if those before it worked, and a
// failure at any point ends in Close, which copes with handles that were never created.
int CSndStreamControl::Open(CSndSystem* pSystem, void* pRingMemory, uint32_t nRingSize, uint32_t nBlocks)
{
    Close();
    if (!pSystem)
        return SND_ERR_DEVICE;
    {
        CSndLock lock(m_Lock);
        m_pSystem = pSystem;
        m_nState = 0;
        m_nBusy = 0;
        m_nCreateFlags = kDefaultCreateFlags;
        m_3DAlgorithm = pSystem->Get3DAlgorithm();
        m_nOptions = pSystem->GetOptions();
        SndFadeReset(m_Master, 1.0f);
        SndFadeReset(m_Envelope, 1.0f);
        SndFadeReset(m_Volume, 1.0f);
        SndFadeReset(m_Pitch, 0.0f);
        m_bMute = 0;
        std::memset(&m_Request, 0, sizeof(m_Request));
    }
    m_hRequest = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Manual reset, so it stays set once the thread has signalled it; the other two events reset
    // themselves after releasing one wait.
    m_hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool ok = m_hRequest && m_hDone && m_hReady;
    if (ok) {
        m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, kControlStack, ControlThread, this, 0, &m_nThreadId));
        ok = m_hThread != nullptr;
    }
    if (ok) {
        SetThreadPriority(m_hThread, THREAD_PRIORITY_ABOVE_NORMAL);
        // The thread owns a message queue before anyone may post to it.
        const HANDLE waits[2] = {m_hReady, m_hThread};
        // Waiting on the thread handle as well makes a thread that dies early fail the open at
        // once instead of after the full ten seconds.
        ok = WaitForMultipleObjects(2, waits, FALSE, kReadyWaitMs) == WAIT_OBJECT_0;
    }
    ok = ok && SUCCEEDED(m_Ring.SetMemory(pRingMemory, nRingSize));
    if (ok) {
        IDirectSound8* ds = pSystem->GetDirectSound();
        ok = ds != nullptr && SUCCEEDED(m_Buffer.Attach(ds, nBlocks));
        CSndLock lock(m_Lock);
        // Stored even when Attach failed, so that the Close below releases this pointer too.
        m_pDirectSound = ds;
    }
    if (!ok) {
        Close();
        return SND_ERR_DEVICE;
    }
    m_Buffer.SetCallback(BufferCallback, this);
    return SND_OK;
}

// Called once the control thread is gone. The order follows the data backwards: the buffer reads
// from the ring and the ring from the source, so each reader is stopped before what it reads from
// is closed.
void CSndStreamControl::ReleaseAll()
{
    m_Buffer.Detach();
    m_Ring.Stop();
    if (m_pActiveSource) {
        m_pActiveSource->Close();
        m_pActiveSource = nullptr;
    }
    for (HANDLE* h : {&m_hRequest, &m_hDone, &m_hReady}) {
        if (*h) {
            CloseHandle(*h);
            *h = nullptr;
        }
    }
    CSndLock lock(m_Lock);
    // A command posted but never executed still holds a use of its reader.
    ReleaseReader(m_Request);
    m_Request.nBits = 0;
    if (m_pDirectSound) {
        m_pDirectSound->Release();
        m_pDirectSound = nullptr;
    }
    m_nState = 0;
    m_nBusy = 0;
}

// The wait is done without m_Lock, because the thread needs that lock to see WM_QUIT and finish.
// Calling this on the control thread itself would wait forever.
void CSndStreamControl::Close()
{
    if (m_hThread) {
        {
            CSndLock lock(m_Lock);
            PostThreadMessageW(m_nThreadId, WM_QUIT, 0, 0);
        }
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
        m_nThreadId = 0;
    }
    ReleaseAll();
}

// Hands the command over by copying it into the slot, including its use of the reader. When the
// call returns anything but SND_OK nothing has been copied or released, so that use stays with the
// caller.
int CSndStreamControl::PostCommand(const SND_STREAM_COMMAND& command, bool bWait)
{
    EnterCriticalSection(&m_Lock);
    if (!m_pDirectSound || !m_hThread) {
        LeaveCriticalSection(&m_Lock);
        return SND_ERR_NO_SOURCE;
    }
    if (command.nBits == 0) {
        LeaveCriticalSection(&m_Lock);
        return SND_OK;
    }
    // nBits of 0 means the slot is free. The lock is dropped between looks so that the control
    // thread can take the waiting command out.
    while (m_Request.nBits != 0) {
        if (!bWait) {
            LeaveCriticalSection(&m_Lock);
            return 1;
        }
        LeaveCriticalSection(&m_Lock);
        Sleep(0);
        EnterCriticalSection(&m_Lock);
    }
    m_nState &= ~SND_STREAM_ERROR;
    // Shows the play as pending from the moment it is posted, before the thread has woken up.
    if (command.nBits & SND_CMD_PLAY)
        m_nBusy = SND_STREAM_PENDING;
    m_Request = command;
    SetEvent(m_hRequest);
    LeaveCriticalSection(&m_Lock);
    return SND_OK;
}

uint32_t CSndStreamControl::GetStatus()
{
    CSndLock lock(m_Lock);
    return m_nState | m_nBusy;
}

bool CSndStreamControl::IsIdle()
{
    CSndLock lock(m_Lock);
    return m_Request.nBits == 0;
}

int CSndStreamControl::GetPlayInfo(SND_STREAM_PLAY_INFO* pOut, float* pLevel)
{
    if (!pOut)
        return SND_ERR_ARGUMENT;
    CSndLock lock(m_Lock);
    if (!m_pDirectSound)
        return SND_ERR_NO_SOURCE;
    std::memset(pOut, 0, sizeof(*pOut));
    pOut->nState = m_nState | m_nBusy;
    pOut->fMasterVolume = m_Master.fCurrent;
    pOut->fVolume = m_Volume.fCurrent;
    pOut->fPitch = m_Pitch.fCurrent;
    int32_t loops = 0;
    uint32_t position = 0;
    m_Buffer.GetStatus(&loops, &position, nullptr, pLevel);
    pOut->nLoopsLeft = loops;
    // The ring reports ten-thousandths: 7500 becomes 0.75.
    pOut->fRingFill = static_cast<float>(m_Ring.FillPermyriad()) / 10000.0f;
    pOut->fPosition = static_cast<float>(position) / 10000.0f;
    pOut->stream = m_StreamInfo;
    return SND_OK;
}

// Only reports whether a device is attached; the pause itself is a SND_CMD_PAUSE command.
int CSndStreamControl::PauseHook()
{
    CSndLock lock(m_Lock);
    return m_pDirectSound ? SND_OK : SND_ERR_NO_SOURCE;
}

int CSndStreamControl::ResumeHook()
{
    CSndLock lock(m_Lock);
    return m_pDirectSound ? SND_OK : SND_ERR_NO_SOURCE;
}

void CSndStreamControl::SetMute(uint8_t bOn)
{
    CSndLock lock(m_Lock);
    // Kept even when nothing plays, since PlayLocked uses it for the starting volume.
    m_bMute = bOn;
    if (m_nState & SND_STREAM_PLAYING)
        WriteVolumeLocked();
}

void CSndStreamControl::SetOptions(uint32_t nBits)
{
    CSndLock lock(m_Lock);
    m_nOptions = nBits;
}

void CSndStreamControl::Set3DAlgorithm(const GUID& algorithm)
{
    CSndLock lock(m_Lock);
    m_3DAlgorithm = algorithm;
}

// Does no work on the calling thread: the event is queued for the control thread, which handles it
// under m_Lock in OnBufferMessage.
void CSndStreamControl::BufferCallback(uint32_t nEvent, uint32_t nValue, void* pContext)
{
    auto* control = static_cast<CSndStreamControl*>(pContext);
    PostThreadMessageW(control->m_nThreadId, kBufferMessage, nEvent, nValue);
}

unsigned __stdcall CSndStreamControl::ControlThread(void* pControl)
{
    static_cast<CSndStreamControl*>(pControl)->ThreadLoop();
    _endthreadex(0);
    return 0;
}

// The envelope is squared, so halfway through a linear fade the gain is a quarter: with e 0.5,
// volume 0.8 and master 1 the result is 0.2. Mute overrides all three with -10000 hundredths of a
// decibel, DirectSound's silence.
void CSndStreamControl::WriteVolumeLocked()
{
    const float e = m_Envelope.fCurrent;
    const int32_t volume = m_bMute ? -10000 : SndVolumeToHundredths(e * e * m_Volume.fCurrent * m_Master.fCurrent);
    m_Buffer.SetVolume(volume);
}

// Pitch counts in octaves: at a rate of 44100, +1 gives 88200 and -1 gives 22050. The rate is 0
// until a first play has set it.
void CSndStreamControl::WriteFrequencyLocked()
{
    if (m_nRate == 0)
        return;
    double hz = std::pow(2.0, static_cast<double>(m_Pitch.fCurrent)) * m_nRate;
    // The buffer refuses a frequency outside its range and would keep the old one: an extreme
    // pitch is held at the nearest limit instead.
    if (hz < DSBFREQUENCY_MIN)
        hz = DSBFREQUENCY_MIN;
    if (hz > DSBFREQUENCY_MAX)
        hz = DSBFREQUENCY_MAX;
    m_Buffer.SetFrequency(static_cast<uint32_t>(hz));
}

// Entered and left with m_Lock held, but the lock is open while the parts stop, so a new command
// may land in the slot meanwhile. The error bit survives, which lets callers mask the state down
// to it afterwards.
void CSndStreamControl::StopNowLocked()
{
    {
        CSndUnlock unlock(m_Lock);
        m_Buffer.Stop();
        m_Ring.Stop();
        if (m_pActiveSource) {
            m_pActiveSource->Close();
            m_pActiveSource = nullptr;
        }
    }
    m_nState &= ~(SND_STREAM_PLAYING | SND_STREAM_LOOPING | SND_STREAM_PAUSED | SND_STREAM_FADING_IN |
                  SND_STREAM_FADING_OUT);
    std::memset(&m_StreamInfo, 0, sizeof(m_StreamInfo));
}

// The message only says that something changed; the state is asked from the buffer itself. A late
// message from an earlier play therefore cannot stop a stream that is now playing.
void CSndStreamControl::OnBufferMessage(WPARAM wEvent, LPARAM)
{
    if (wEvent != CSndStreamBuffer::EVENT_STATE)
        return;
    int32_t loops = 0;
    const uint32_t state = m_Buffer.GetStatus(&loops, nullptr, nullptr, nullptr);
    if ((m_nState & SND_STREAM_PLAYING) && loops == 0)
        m_nState &= ~SND_STREAM_LOOPING;
    if (state == CSndStreamBuffer::STATE_ERROR)
        m_nState |= SND_STREAM_ERROR;
    if ((state == CSndStreamBuffer::STATE_STOPPED || state == CSndStreamBuffer::STATE_ERROR) &&
        (m_nState & SND_STREAM_PLAYING)) {
        StopNowLocked();
        m_nState &= SND_STREAM_ERROR;
    }
}

void CSndStreamControl::ThreadLoop()
{
    MSG msg;
    // This call creates the thread's message queue. Until it exists PostThreadMessageW fails, so
    // it must come before the ready event.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(m_hReady);
    bool busy = false;
    bool quit = false;
    while (!quit) {
        const DWORD wait = MsgWaitForMultipleObjects(1, &m_hRequest, FALSE, busy ? kBusyWaitMs : INFINITE, QS_ALLINPUT);
        CSndLock lock(m_Lock);
        if (wait == WAIT_OBJECT_0) {
            while (m_Request.nBits != 0) {
                SND_STREAM_COMMAND command = m_Request;
                // The slot is emptied before executing, because Execute can open the lock and let
                // another command in. From here the local copy alone holds the reader.
                m_Request.nBits = 0;
                m_Request.pReader = nullptr;
                Execute(command, SndGetTick());
                // If another command arrived during Execute, its pending mark must stay.
                if (m_Request.nBits == 0)
                    m_nBusy = 0;
            }
            SetEvent(m_hDone);
        }
        // Drained on every pass, whatever ended the wait: messages already seen but left in the
        // queue would not wake the wait again.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == kBufferMessage) {
                OnBufferMessage(msg.wParam, msg.lParam);
            } else if (msg.message == WM_QUIT) {
                StopNowLocked();
                m_nState = 0;
                ReleaseReader(m_Request);
                m_Request.nBits = 0;
                m_nBusy = 0;
                quit = true;
            }
        }
        busy = RunFadesLocked(SndGetTick());
    }
}
