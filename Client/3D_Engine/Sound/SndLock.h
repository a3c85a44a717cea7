#pragma once
// Scoped holds on the sound library's critical sections.
#include <windows.h>

// Holds a critical section for the length of a scope.
class CSndLock {
public:
    explicit CSndLock(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
    ~CSndLock() { LeaveCriticalSection(&m_cs); }
    CSndLock(const CSndLock&) = delete;
    CSndLock& operator=(const CSndLock&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

// Releases a held critical section for the length of a scope (around waits for other threads).
class CSndUnlock {
public:
    explicit CSndUnlock(CRITICAL_SECTION& cs) : m_cs(cs) { LeaveCriticalSection(&m_cs); }
    ~CSndUnlock() { EnterCriticalSection(&m_cs); }
    CSndUnlock(const CSndUnlock&) = delete;
    CSndUnlock& operator=(const CSndUnlock&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};
