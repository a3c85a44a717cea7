#include "Client/Sound/DoSound.h"

#include "Client/Sound/SoundManager.h"

#include <windows.h>

IMPLEMENT_DYNCREATE(CDoSound, CWinThread)

namespace {
volatile LONG s_nServiceCount = 0;
HANDLE s_hStartGate = nullptr;
HANDLE s_hGateReached = nullptr;
} // namespace

void CDoSound::SetStartGate(HANDLE gate, HANDLE reached)
{
    s_hStartGate = gate;
    s_hGateReached = reached;
}

BOOL CDoSound::InitInstance()
{
    if (HANDLE gate = s_hStartGate) {
        if (s_hGateReached)
            ::SetEvent(s_hGateReached);
        ::WaitForSingleObject(gate, INFINITE);
    }
    // Make the thread's message queue before the starter learns that the thread runs, so that
    // no message posted afterwards is lost.
    MSG msg;
    ::PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    if (m_hStarted)
        ::SetEvent(m_hStarted);
    return TRUE;
}

BOOL CDoSound::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_TIMER && pMsg->hwnd == nullptr) {
        if (m_pManager)
            m_pManager->Service();
        ::InterlockedIncrement(&s_nServiceCount);
        return TRUE;
    }
    return CWinThread::PreTranslateMessage(pMsg);
}

int CDoSound::ExitInstance()
{
    const int code = CWinThread::ExitInstance();
    if (m_hEnded)
        ::SetEvent(m_hEnded);
    return code;
}

CDoSound* CDoSound::Begin(CSoundManager* manager, uint32_t timeoutMs)
{
    auto* thread = new CDoSound;
    thread->m_pManager = manager;
    // The thread object stays until End has seen the thread finish.
    thread->m_bAutoDelete = FALSE;
    // Unnamed: no other process can signal them.
    thread->m_hStarted = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    thread->m_hEnded = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!thread->m_hStarted || !thread->m_hEnded || !thread->CreateThread(0, 0)) {
        if (thread->m_hStarted)
            ::CloseHandle(thread->m_hStarted);
        if (thread->m_hEnded)
            ::CloseHandle(thread->m_hEnded);
        thread->m_hStarted = thread->m_hEnded = nullptr;
        if (thread->m_hThread) {
            End(thread, kEndTimeoutMs);
            return nullptr;
        }
        delete thread;
        return nullptr;
    }
    if (::WaitForSingleObject(thread->m_hStarted, timeoutMs) != WAIT_OBJECT_0) {
        // Too late: a failed start. The thread is asked to end as soon as it runs.
        End(thread, kEndTimeoutMs);
        return nullptr;
    }
    return thread;
}

bool CDoSound::End(CDoSound* thread, uint32_t timeoutMs)
{
    if (!thread)
        return true;
    bool ended = true;
    if (thread->m_hThread) {
        // Until the queue exists the quit message cannot be posted; retry while waiting.
        const DWORD start = ::GetTickCount();
        for (;;) {
            ::PostThreadMessage(thread->m_nThreadID, WM_QUIT, 0, 0);
            if (::WaitForSingleObject(thread->m_hThread, 20) == WAIT_OBJECT_0)
                break;
            if (::GetTickCount() - start >= timeoutMs) {
                ended = false;
                break;
            }
        }
    }
    if (!ended) {
        // The thread still runs: its object and events must stay; it is abandoned.
        thread->m_pManager = nullptr;
        return false;
    }
    if (thread->m_hStarted)
        ::CloseHandle(thread->m_hStarted);
    if (thread->m_hEnded)
        ::CloseHandle(thread->m_hEnded);
    delete thread;
    return true;
}

uint32_t CDoSound::GetServiceCount()
{
    return static_cast<uint32_t>(s_nServiceCount);
}
