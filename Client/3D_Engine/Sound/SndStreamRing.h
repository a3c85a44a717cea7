#pragma once
// Decode ring: a writer thread decodes ahead from the stream source into caller memory,
// going back to the loop start whenever the data ends, while the stream buffer's notification
// thread takes whole blocks out of it.
#include <windows.h>

#include <cstdint>

class CSndVorbisSource;

class CSndStreamRing {
public:
    // Start position units.
    enum EUnit : uint32_t { UNIT_FRAMES = 0, UNIT_MS = 1, UNIT_PERMYRIAD = 2 };

    CSndStreamRing();
    CSndStreamRing(const CSndStreamRing&) = delete;
    CSndStreamRing& operator=(const CSndStreamRing&) = delete;
    virtual ~CSndStreamRing();

    // 128 KB to 4 MB of caller memory.
    HRESULT SetMemory(void* pMemory, uint32_t nSize);
    // Seeks the source to the start and starts the writer; a loop start at or past the end
    // takes the source's own.
    HRESULT Start(CSndVorbisSource* pSource, uint32_t nPosition, uint32_t nUnit, uint32_t nLoopStart);
    // 0 copied, 1 not enough buffered (nothing copied).
    int Read(void* pDest, uint32_t nBytes);
    uint32_t Buffered();
    uint32_t FillPermyriad();
    // Ends the writer and waits for it.
    void Stop();
    void BoostThread();

    CSndVorbisSource* GetSource() const { return m_pSource; }
    uint32_t GetCapacity() const { return m_nCapacity; }
    uint32_t GetStartFrame() const { return m_nStartFrame; }
    uint32_t GetLoopStartFrame() const { return m_nLoopStartFrame; }
    bool IsRunning() const { return m_hThread != nullptr; }
    DWORD GetThreadId() const { return m_nThreadId; }
    // The source delivered nothing right after a seek, or could not seek: the writer has ended.
    bool HasFailed();
    bool IsFull();

private:
    static unsigned __stdcall WriterThread(void* pRing);
    void WriterLoop();

    CRITICAL_SECTION m_OuterLock;
    CRITICAL_SECTION m_DataLock;
    CSndVorbisSource* m_pSource = nullptr;
    uint32_t m_nLoopStartFrame = 0;
    uint32_t m_nStartFrame = 0;
    HANDLE m_hThread = nullptr;
    unsigned m_nThreadId = 0;
    HANDLE m_hDataEvent = nullptr;
    uint8_t* m_pMemory = nullptr;
    uint32_t m_nSize = 0;
    uint32_t m_nCapacity = 0;
    uint32_t m_nReadPos = 0;
    uint32_t m_nBuffered = 0;
    // The writer has seen the ring full and waits on the data event (data lock).
    bool m_bWriterWaiting = false;
    volatile LONG m_bQuit = 0;
    volatile LONG m_bFailed = 0;
};
