// The notification thread of a stream buffer and its refill of played blocks from the ring.
#include "Client/3D_Engine/Sound/SndStreamBuffer.h"

#include "Client/3D_Engine/Sound/SndLock.h"
#include "Client/3D_Engine/Sound/SndStreamRing.h"

#include <process.h>

#include <cstring>

namespace {

// Upper bound on how long NotifyLoop sleeps, so its device check runs about four times a second
// even when no event arrives.
constexpr DWORD kNotifyWaitMs = 250;

// Half-open range: with a block of 100 bytes at 200, cursors 200 and 299 are inside and 300 is
// not. Wrapping round the buffer end is not handled, which fits because Refill rejects a locked
// region that comes back in two parts.
bool InBlock(uint32_t nCursor, uint32_t nBlockStart, uint32_t nBlockSize)
{
    return nCursor >= nBlockStart && nCursor < nBlockStart + nBlockSize;
}

} // namespace

unsigned __stdcall CSndStreamBuffer::NotifyThread(void* pBuffer)
{
    static_cast<CSndStreamBuffer*>(pBuffer)->NotifyLoop();
    _endthreadex(0);
    return 0;
}

// The lock is taken only after the wait, so other threads can use the buffer while this one
// sleeps. A failed status or caps query puts the stream into the error state, which also keeps the
// block branch below from running in the same pass.
void CSndStreamBuffer::NotifyLoop()
{
    // When several events are set, the wait reports the lowest index, so quitting wins over
    // refilling, and refilling over the stop event.
    const HANDLE events[3] = {m_hQuit, m_hBlock, m_hStop};
    for (;;) {
        const DWORD wait = WaitForMultipleObjects(3, events, FALSE, kNotifyWaitMs);
        CSndLock lock(m_Lock);
        if (m_nState == STATE_PLAYING && m_pBuffer) {
            DWORD status = 0;
            DSCAPS caps = {};
            caps.dwSize = sizeof(caps);
            if (FAILED(m_pBuffer->GetStatus(&status)) || FAILED(m_pDirectSound->GetCaps(&caps))) {
                StopBufferLocked();
                SetState(STATE_ERROR);
            }
        }
        if (wait == WAIT_OBJECT_0)
            return;
        if (wait == WAIT_OBJECT_0 + 1 && (m_nState == STATE_PLAYING || m_nState == STATE_PAUSED) && m_pBuffer) {
            int result = 0;
            if (FAILED(Refill(&result))) {
                StopBufferLocked();
                SetState(STATE_ERROR);
            }
        } else if (wait == WAIT_OBJECT_0 + 2 && m_bEnded) {
            ReleaseBufferLocked();
            SetState(STATE_STOPPED);
            return;
        }
    }
}

// Fills blocks from the write cursor onwards until a cursor stands in the next one, the ring runs
// short, the buffer is full or the data ends. A failed HRESULT makes NotifyLoop stop with an
// error.
HRESULT CSndStreamBuffer::Refill(int* pResult)
{
    *pResult = 0;
    DWORD status = 0;
    if (SUCCEEDED(m_pBuffer->GetStatus(&status)) && (status & DSBSTATUS_BUFFERLOST)) {
        HRESULT hr = m_pBuffer->Restore();
        if (FAILED(hr))
            return hr;
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        hr = m_pBuffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
        if (FAILED(hr))
            return hr;
        // Restoring gives back the memory but not its contents, so it is silenced before new
        // blocks go in.
        std::memset(p1, 0, n1);
        if (p2)
            std::memset(p2, 0, n2);
        m_pBuffer->Unlock(p1, n1, p2, n2);
    }
    for (uint32_t written = 0;; ++written) {
        DWORD play = 0, write = 0;
        HRESULT hr = m_pBuffer->GetCurrentPosition(&play, &write);
        if (FAILED(hr))
            return hr;
        if (InBlock(play, m_nWriteCursor, m_nBlockSize) || InBlock(write, m_nWriteCursor, m_nBlockSize)) {
            *pResult = written == 0 ? 1 : 0;
            return S_OK;
        }
        // A cursor that has not moved since the last look has played nothing.
        uint32_t moved = play >= m_nLastPlay ? play - m_nLastPlay : m_nBufferSize - m_nLastPlay + play;
        // The clamp keeps the unsigned subtraction from wrapping. In a 1000 byte buffer, a cursor
        // going from 900 to 100 has moved 200, but with 150 pending only 150 count as played.
        if (moved > m_nPending)
            moved = m_nPending;
        m_nPending -= moved;
        m_nLastPlay = play;
        if (!AdvancePlayedLocked(moved)) {
            m_pBuffer->Stop();
            // NotifyLoop acts on the stop event only when this is set; it then releases the buffer
            // and ends the thread.
            m_bEnded = true;
            SetState(STATE_STOPPED);
            return S_OK;
        }

        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        hr = m_pBuffer->Lock(m_nWriteCursor, m_nBlockSize, &p1, &n1, &p2, &n2, 0);
        if (FAILED(hr))
            return hr;
        if (p2 || n1 != m_nBlockSize) {
            m_pBuffer->Unlock(p1, n1, p2, n2);
            return E_UNEXPECTED;
        }
        // The bytes of this block, through as many loop passes as it spans; nothing after the
        // end of the data.
        const S_TAKE take = PlanTakeLocked(m_nBlockSize);
        if (take.nBytes > 0 && m_pRing->Read(p1, take.nBytes) != 0) {
            if (m_pRing->HasFailed()) {
                m_pBuffer->Unlock(p1, n1, p2, n2);
                return E_FAIL;
            }
            // Blocks already written in this call keep the sound going, so the write cursor stays
            // here and a later call tries this block again.
            if (written != 0) {
                m_pBuffer->Unlock(p1, n1, p2, n2);
                *pResult = 1;
                return S_OK;
            }
            // Underrun: this block stays silent and the stream picks up at the next one.
            std::memset(p1, 0, m_nBlockSize);
        } else {
            if (take.nBytes < m_nBlockSize)
                std::memset(static_cast<uint8_t*>(p1) + take.nBytes, 0, m_nBlockSize - take.nBytes);
            // Only data really read is committed; after an underrun the read position and loop
            // count are unchanged.
            CommitTakeLocked(take);
        }
        m_pBuffer->Unlock(p1, n1, p2, n2);
        m_nWriteCursor = (m_nWriteCursor + m_nBlockSize) % m_nBufferSize;
        if (m_bEndOfData || m_nPending >= m_nBufferSize)
            return S_OK;
    }
}
