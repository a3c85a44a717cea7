/*
 * Detects and marks a running program instance through a named Windows mutex, whose name lasts
 * only while some handle to it stays open. The test opens the name briefly and closes it again,
 * while the class keeps its handle until it is closed or destroyed.
 */
#include "Shared/AppStart/NamedMutex.h"

#include <windows.h>

CNamedMutex::~CNamedMutex()
{
    Close();
}

int CNamedMutex::Create(const char* name)
{
    Close();
    HANDLE h = CreateMutexA(nullptr, FALSE, name);
    // CreateMutexA also returns a handle for an existing name, so only the last error tells the
    // cases apart; read it before any other call can change it.
    m_bAlreadyExisted = h && GetLastError() == ERROR_ALREADY_EXISTS;
    m_hMutex = h;
    return h ? 1 : 0;
}

int CNamedMutex::Close()
{
    if (!m_hMutex)
        return 0;
    const int result = CloseHandle(static_cast<HANDLE>(m_hMutex)) ? 1 : 0;
    m_hMutex = nullptr;
    return result;
}

int FindRunningInstance(const char* mutexName, const char* windowClassName)
{
    HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, mutexName);
    if (!h)
        return 0;
    if (windowClassName) {
        if (HWND wnd = FindWindowA(windowClassName, nullptr)) {
            if (IsIconic(wnd))
                ShowWindow(wnd, SW_RESTORE);
            SetForegroundWindow(GetLastActivePopup(wnd));
        }
    }
    CloseHandle(h);
    return 1;
}
