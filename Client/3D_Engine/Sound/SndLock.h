#pragma once
// Scoped holds on the sound library's critical sections.
#include <windows.h>

// Holds a critical section for the length of a scope.
class CSndLock {
public:
    explicit CSndLock(CRITICAL_SECTION& cs) : m_Section(cs) { EnterCriticalSection(&m_Section); }
    ~CSndLock() { LeaveCriticalSection(&m_Section); }
    CSndLock(const CSndLock&) = delete;
    CSndLock& operator=(const CSndLock&) = delete;

private:
    CRITICAL_SECTION& m_Section;
};

// Releases a held critical section for the length of a scope (around waits for other threads).
class CSndUnlock {
public:
    explicit CSndUnlock(CRITICAL_SECTION& cs) : m_Section(cs) { LeaveCriticalSection(&m_Section); }
    ~CSndUnlock() { EnterCriticalSection(&m_Section); }
    CSndUnlock(const CSndUnlock&) = delete;
    CSndUnlock& operator=(const CSndUnlock&) = delete;

private:
    CRITICAL_SECTION& m_Section;
};
