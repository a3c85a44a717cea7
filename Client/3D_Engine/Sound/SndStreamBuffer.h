#pragma once
// The DirectSound side of a stream: a looping secondary buffer of 5 to 20 blocks of about
// 200 ms, and a time-critical notification thread that copies the next block out of the decode
// ring into each block the play cursor has left. Counts loops, notices the end of the data and
// repairs lost buffers.
#include <windows.h>

#include <mmsystem.h>
#include <dsound.h>
#include <mmreg.h>

#include <cstdint>

class CSndStreamRing;

class CSndStreamBuffer {
public:
    enum EState : uint32_t { STATE_STOPPED = 0, STATE_PLAYING = 1, STATE_PAUSED = 2, STATE_ERROR = 3 };
    // Callback events: 0 state change (value: the new state), 2 looped, 4 a loop pass begins.
    // A loop region shorter than the buffer can go round more than once between two looks:
    // events 2 and 4 then come once with the number of times as their value.
    enum EEvent : uint32_t { EVENT_STATE = 0, EVENT_LOOPED = 2, EVENT_PASS = 4 };
    using PFN_CALLBACK = void (*)(uint32_t nEvent, uint32_t nValue, void* pContext);

    CSndStreamBuffer();
    CSndStreamBuffer(const CSndStreamBuffer&) = delete;
    CSndStreamBuffer& operator=(const CSndStreamBuffer&) = delete;
    ~CSndStreamBuffer();

    // Block count 0 means 8; 5..20 accepted.
    HRESULT Attach(IDirectSound8* pDirectSound, uint32_t nBlocks);
    void Detach();
    HRESULT Start(CSndStreamRing* pRing, int32_t nVolume, int32_t nLoops, bool bPaused, uint32_t nCreateFlags,
                  const GUID& algorithm);
    void Stop();
    // Playing -> paused, paused -> playing.
    HRESULT TogglePause();
    // State; loops still to play, position in ten-thousandths, frames played, output level 0..1.
    uint32_t GetStatus(int32_t* pLoops, uint32_t* pPosition, uint32_t* pFrames, float* pLevel);
    int SetVolume(int32_t nHundredths);
    int SetFrequency(uint32_t nHz);
    int SetPan(int32_t nPan);
    void SetLoops(int32_t nLoops);
    void SetCallback(PFN_CALLBACK pfn, void* pContext);

    // For inspection.
    uint32_t GetState() const { return m_nState; }
    uint32_t GetBlockSize() const { return m_nBlockSize; }
    uint32_t GetBufferSize() const { return m_nBufferSize; }
    uint32_t GetCapsFlags() const { return m_nCapsFlags; }
    bool HasEnded() const { return m_bEnded; }
    // Runs `fn` with the DirectSound buffer, the stream position of the next byte to write and
    // the buffer offset it goes to, under the buffer lock.
    template <typename F>
    void Inspect(F&& fn)
    {
        EnterCriticalSection(&m_Lock);
        fn(m_pBuffer, m_nReadPos, m_nWriteCursor, m_nPending);
        LeaveCriticalSection(&m_Lock);
    }
    DWORD GetThreadId() const { return m_nThreadId; }

private:
    static unsigned __stdcall NotifyThread(void* pBuffer);
    void NotifyLoop();
    void SetState(uint32_t nState);
    HRESULT CreateBuffer(const WAVEFORMATEXTENSIBLE& format, uint32_t nCreateFlags, const GUID& algorithm);
    HRESULT SetNotifications();
    HRESULT Prefill();
    bool WaitForFullRing();
    HRESULT Refill(int* pResult);
    void StopBufferLocked();
    void ReleaseBufferLocked();
    void StopAll();
    uint32_t PlayPositionLocked();
    // What taking up to nWant bytes from the read position does: the bytes taken (stopping at
    // the end of the data once no loops remain), the new read position and loop count, the
    // passes begun and whether the data ends.
    struct S_TAKE {
        uint32_t nBytes;
        uint32_t nReadPos;
        int32_t nLoops;
        uint32_t nPasses;
        bool bEnd;
    };
    S_TAKE PlanTakeLocked(uint32_t nWant) const;
    void CommitTakeLocked(const S_TAKE& take);
    // Moves the played position on by nBytes, going back to the loop start once for every pass
    // the read position began; returns false when the stream has played to its end.
    bool AdvancePlayedLocked(uint32_t nBytes);
    float LevelLocked();

    CRITICAL_SECTION m_Lock;
    IDirectSound8* m_pDirectSound = nullptr;
    IDirectSoundBuffer8* m_pBuffer = nullptr;
    HANDLE m_hQuit = nullptr;
    HANDLE m_hBlock = nullptr;
    HANDLE m_hStop = nullptr;
    HANDLE m_hThread = nullptr;
    unsigned m_nThreadId = 0;
    CSndStreamRing* m_pRing = nullptr;
    PFN_CALLBACK m_pfnCallback = nullptr;
    void* m_pContext = nullptr;
    volatile uint32_t m_nState = STATE_STOPPED;
    bool m_bEnded = false;
    uint32_t m_nFrameBytes = 0;
    uint32_t m_nLength = 0;
    uint32_t m_nLoopStart = 0;
    uint32_t m_nPlayFlags = DSBPLAY_LOOPING;
    uint32_t m_nCapsFlags = 0;
    uint32_t m_nBufferSize = 0;
    uint32_t m_nBlockSize = 0;
    uint32_t m_nBlockCount = 8;
    uint32_t m_nLevelSpan = 0;
    int32_t m_nLoops = 0;
    bool m_bEndOfData = false;
    uint32_t m_nReadPos = 0;
    uint32_t m_nPending = 0;
    uint32_t m_nLastPlay = 0;
    uint32_t m_nPlayed = 0;
    uint32_t m_nWriteCursor = 0;
    // Times the read position went back to the loop start ahead of the played position.
    uint32_t m_nWrapsAhead = 0;
};
