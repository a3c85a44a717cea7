#include "Client/3D_Engine/Sound/SndStreamRing.h"

#include "Client/3D_Engine/Sound/SndLock.h"
#include "Client/3D_Engine/Sound/SndVorbisSource.h"

#include <process.h>

#include <cstring>

namespace {

constexpr uint32_t kMinRing = 0x20000;
constexpr uint32_t kMaxRing = 0x400000;
constexpr uint32_t kDecodeChunk = 4096;
constexpr unsigned kWriterStack = 0x10000;

} // namespace

CSndStreamRing::CSndStreamRing()
{
    InitializeCriticalSection(&m_OuterLock);
    InitializeCriticalSection(&m_DataLock);
}

CSndStreamRing::~CSndStreamRing()
{
    Stop();
    DeleteCriticalSection(&m_DataLock);
    DeleteCriticalSection(&m_OuterLock);
}

HRESULT CSndStreamRing::SetMemory(void* pMemory, uint32_t nSize)
{
    if (!pMemory || nSize < kMinRing || nSize > kMaxRing)
        return E_INVALIDARG;
    CSndLock outer(m_OuterLock);
    Stop();
    m_pMemory = static_cast<uint8_t*>(pMemory);
    m_nSize = nSize;
    m_nCapacity = 0;
    return S_OK;
}

HRESULT CSndStreamRing::Start(CSndVorbisSource* pSource, uint32_t nPosition, uint32_t nUnit, uint32_t nLoopStart)
{
    CSndLock outer(m_OuterLock);
    Stop();
    if (!pSource || !m_pMemory)
        return E_INVALIDARG;
    const uint32_t align = pSource->GetBlockAlign();
    const uint32_t total = pSource->GetTotalFrames();
    if (align == 0 || total == 0)
        return E_FAIL;
    uint64_t frame = 0;
    const uint64_t rate = pSource->GetFormatRef().Format.nSamplesPerSec;
    switch (nUnit) {
    case UNIT_FRAMES: frame = nPosition; break;
    case UNIT_MS: frame = uint64_t(nPosition) * rate / 1000u; break;
    case UNIT_PERMYRIAD: frame = uint64_t(nPosition) * total / 10000u; break;
    default: return E_INVALIDARG;
    }
    if (frame >= total)
        return E_INVALIDARG;
    {
        CSndLock data(m_DataLock);
        m_pSource = pSource;
        m_nCapacity = m_nSize / align * align;
        m_nReadPos = 0;
        m_nBuffered = 0;
        m_bQuit = 0;
        m_bFailed = 0;
        m_bWriterWaiting = false;
    }
    m_nStartFrame = static_cast<uint32_t>(frame);
    if (FAILED(pSource->Seek(m_nStartFrame))) {
        m_pSource = nullptr;
        return E_FAIL;
    }
    m_nLoopStartFrame = nLoopStart < total ? nLoopStart : pSource->GetLoopStart();
    if (m_nLoopStartFrame >= total)
        m_nLoopStartFrame = 0;
    m_hDataEvent = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    if (!m_hDataEvent) {
        m_pSource = nullptr;
        return E_FAIL;
    }
    m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, kWriterStack, WriterThread, this, 0, &m_nThreadId));
    if (!m_hThread) {
        CloseHandle(m_hDataEvent);
        m_hDataEvent = nullptr;
        m_pSource = nullptr;
        return E_FAIL;
    }
    return S_OK;
}

int CSndStreamRing::Read(void* pDest, uint32_t nBytes)
{
    int result = 1;
    bool wake = false;
    {
        CSndLock data(m_DataLock);
        if (m_nCapacity != 0 && nBytes <= m_nBuffered) {
            uint8_t* out = static_cast<uint8_t*>(pDest);
            const uint32_t first = nBytes < m_nCapacity - m_nReadPos ? nBytes : m_nCapacity - m_nReadPos;
            std::memcpy(out, m_pMemory + m_nReadPos, first);
            std::memcpy(out + first, m_pMemory, nBytes - first);
            m_nReadPos = (m_nReadPos + nBytes) % m_nCapacity;
            m_nBuffered -= nBytes;
            result = 0;
        }
        // Every read wakes a waiting writer, whether it took bytes or found too few, so the ring
        // is topped up after each block and the reported fill stays near full. A writer that is
        // still decoding sees the room at the end of its chunk and needs no signal.
        wake = m_bWriterWaiting;
        if (wake)
            m_bWriterWaiting = false;
    }
    if (wake)
        SetEvent(m_hDataEvent);
    return result;
}

uint32_t CSndStreamRing::Buffered()
{
    CSndLock data(m_DataLock);
    return m_nBuffered;
}

uint32_t CSndStreamRing::FillPermyriad()
{
    CSndLock data(m_DataLock);
    if (!m_hThread || m_nCapacity == 0)
        return 0;
    return static_cast<uint32_t>(uint64_t(m_nBuffered) * 10000u / m_nCapacity);
}

bool CSndStreamRing::HasFailed()
{
    return m_bFailed != 0;
}

bool CSndStreamRing::IsFull()
{
    CSndLock data(m_DataLock);
    return m_nCapacity != 0 && m_nBuffered == m_nCapacity;
}

void CSndStreamRing::Stop()
{
    if (!m_hThread)
        return;
    InterlockedExchange(&m_bQuit, 1);
    SetEvent(m_hDataEvent);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_nThreadId = 0;
    {
        // A read of what is left after the writer has gone must not signal a closed event.
        CSndLock data(m_DataLock);
        m_bWriterWaiting = false;
    }
    CloseHandle(m_hDataEvent);
    m_hDataEvent = nullptr;
}

void CSndStreamRing::BoostThread()
{
    if (m_hThread)
        SetThreadPriority(m_hThread, THREAD_PRIORITY_HIGHEST);
}

unsigned __stdcall CSndStreamRing::WriterThread(void* pRing)
{
    static_cast<CSndStreamRing*>(pRing)->WriterLoop();
    _endthreadex(0);
    return 0;
}

void CSndStreamRing::WriterLoop()
{
    // A source that answers nothing again right after going back to the loop start will never
    // deliver: the writer ends instead of spinning, and the reader sees the failure.
    bool emptySinceSeek = false;
    bool wait = true;
    for (;;) {
        // While there is room the writer decodes on without a round trip through the event.
        if (wait)
            WaitForSingleObject(m_hDataEvent, INFINITE);
        uint32_t writePos = 0, want = 0;
        {
            CSndLock data(m_DataLock);
            if (m_bQuit)
                return;
            const uint32_t free = m_nCapacity - m_nBuffered;
            // Seen full under the lock: the next read signals the event (see Read).
            wait = free == 0;
            m_bWriterWaiting = wait;
            if (wait)
                continue;
            writePos = (m_nReadPos + m_nBuffered) % m_nCapacity;
            want = free;
            if (want > m_nCapacity - writePos)
                want = m_nCapacity - writePos;
            if (want > kDecodeChunk)
                want = kDecodeChunk;
        }
        uint32_t got = want;
        if (FAILED(m_pSource->Read(m_pMemory + writePos, &got)))
            got = 0;
        if (got > want)
            got = want;
        if (got == 0) {
            if (emptySinceSeek || FAILED(m_pSource->Seek(m_nLoopStartFrame))) {
                InterlockedExchange(&m_bFailed, 1);
                return;
            }
            emptySinceSeek = true;
        } else {
            emptySinceSeek = false;
        }
        CSndLock data(m_DataLock);
        m_nBuffered += got;
        wait = m_nBuffered >= m_nCapacity;
        m_bWriterWaiting = wait;
    }
}
