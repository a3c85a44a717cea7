#pragma once
// The sound thread: a framework thread that runs one sound service step, under the sound
// manager's lock, for every timer message the frame step posts to it, so that DirectSound is
// fed outside the main thread but at the frame rhythm.
#include "Platform/MFC/WinThread.h"

#include <cstdint>

class CSoundManager;

class CDoSound : public CWinThread {
    DECLARE_DYNCREATE(CDoSound)
public:
    CDoSound() = default;

    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    int ExitInstance() override;

    // Starts the thread for `manager` and waits at most `timeoutMs` until it runs. Null when it
    // could not be started or did not answer in time (a thread that answers late ends itself).
    static CDoSound* Begin(CSoundManager* manager, uint32_t timeoutMs);
    // Asks the thread to end and waits at most `timeoutMs` for it; the object is deleted once
    // the thread has ended. Must be called without the manager's lock held. False on time-out.
    static bool End(CDoSound* thread, uint32_t timeoutMs);
    // Service steps the thread has run.
    static uint32_t GetServiceCount();
    // Tests hold new threads at the start of InitInstance until `gate` is set (null: no gate);
    // a held thread sets `reached` (when given) as it arrives at the gate.
    static void SetStartGate(HANDLE gate, HANDLE reached = nullptr);
    // How long an end waits for the thread, in milliseconds: bounded, as a thread that never
    // ends would otherwise hang the program at its end.
    static constexpr uint32_t kEndTimeoutMs = 10000;

private:
    CSoundManager* m_pManager = nullptr;
    HANDLE m_hStarted = nullptr;
    HANDLE m_hEnded = nullptr;
};
