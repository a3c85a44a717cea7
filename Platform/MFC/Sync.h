/*
 * Declares one base class over the Win32 synchronisation objects and two scope helpers that hold
 * them. The base owns a kernel handle and supplies a general Lock that waits on it; derived
 * classes say what releasing means. CSingleLock works through those virtual calls, so it also
 * serves a critical section, which has no handle. CMultiLock needs real handles, since it waits on
 * several together. Neither helper owns the objects it is given, so these must outlive it.
 */
#pragma once
// Synchronisation objects: critical section, event, mutex, semaphore, and the lock helpers
// CSingleLock (one object) and CMultiLock (several).
#include "Platform/MFC/Object.h"

class CSyncObject : public CObject {
    DECLARE_DYNAMIC(CSyncObject)
public:
    // The base does not use the name; derived constructors pass it to their own create call.
    explicit CSyncObject(LPCTSTR pstrName);
    ~CSyncObject() override;
    // Owned: the destructor closes it, so a copy of this value must not be closed elsewhere.
    HANDLE m_hObject = nullptr;
    operator HANDLE() const { return m_hObject; }
    virtual BOOL Lock(DWORD dwTimeout = INFINITE);
    virtual BOOL Unlock() = 0;
    // Kinds without a count inherit this version, which releases nothing and reports success; the
    // semaphore overrides it.
    virtual BOOL Unlock(LONG /*lCount*/, LPLONG /*lpPrevCount*/ = nullptr) { return TRUE; }
};

class CCriticalSection : public CSyncObject {
    DECLARE_DYNAMIC(CCriticalSection)
public:
    CCriticalSection();
    ~CCriticalSection() override;
    operator CRITICAL_SECTION*() { return &m_sect; }
    // Entry is recursive for the owning thread, and each Lock needs its own Unlock.
    BOOL Lock() { ::EnterCriticalSection(&m_sect); return TRUE; }
    // A critical section waits without a time limit whatever the time-out.
    BOOL Lock(DWORD /*dwTimeout*/) override { return Lock(); }
    BOOL Unlock() override { ::LeaveCriticalSection(&m_sect); return TRUE; }
    CRITICAL_SECTION m_sect;
};

class CEvent : public CSyncObject {
    DECLARE_DYNAMIC(CEvent)
public:
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCTSTR lpszName = nullptr,
                    LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
    BOOL SetEvent() { return ::SetEvent(m_hObject); }
    BOOL PulseEvent() { return ::PulseEvent(m_hObject); }
    BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
    // Releasing an event has no effect on its state; signalling is left to SetEvent and
    // PulseEvent.
    BOOL Unlock() override { return TRUE; }
};

class CMutex : public CSyncObject {
    DECLARE_DYNAMIC(CMutex)
public:
    explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCTSTR lpszName = nullptr, LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
    BOOL Unlock() override { return ::ReleaseMutex(m_hObject); }
};

class CSemaphore : public CSyncObject {
    DECLARE_DYNAMIC(CSemaphore)
public:
    explicit CSemaphore(LONG lInitialCount = 1, LONG lMaxCount = 1, LPCTSTR pstrName = nullptr,
                        LPSECURITY_ATTRIBUTES lpsaAttributes = nullptr);
    BOOL Unlock() override { return Unlock(1, nullptr); }
    // Fails without changing the count if adding lCount would exceed the semaphore's maximum.
    BOOL Unlock(LONG lCount, LPLONG lprevCount = nullptr) override { return ::ReleaseSemaphore(m_hObject, lCount, lprevCount); }
};

// Locks one synchronisation object for the life of the lock (or from Lock to Unlock).
class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
    // Does nothing if the lock was never acquired or was already released.
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    BOOL Lock(DWORD dwTimeOut = INFINITE);
    BOOL Unlock();
    BOOL Unlock(LONG lCount, LPLONG lPrevCount = nullptr);
    BOOL IsLocked() const { return m_bAcquired; }

protected:
    CSyncObject* m_pObject;
    HANDLE m_hObject;
    BOOL m_bAcquired = FALSE;
};

// Waits for one or all of up to MAXIMUM_WAIT_OBJECTS objects.
class CMultiLock {
public:
    CMultiLock(CSyncObject* ppObjects[], DWORD dwCount, BOOL bInitialLock = FALSE);
    ~CMultiLock();
    CMultiLock(const CMultiLock&) = delete;
    CMultiLock& operator=(const CMultiLock&) = delete;
    // WAIT_OBJECT_0 + index on success, WAIT_TIMEOUT, or WAIT_FAILED.
    DWORD Lock(DWORD dwTimeOut = INFINITE, BOOL bWaitForAll = TRUE, DWORD dwWakeMask = 0);
    BOOL Unlock();
    BOOL IsLocked(DWORD dwItem) const { return dwItem < m_dwCount && m_bLockedArray[dwItem]; }

protected:
    // Inline storage for up to 8 objects, which spares small locks a heap allocation; larger ones
    // point m_pHandleArray and m_bLockedArray at heap arrays.
    HANDLE m_hPreallocated[8];
    BOOL m_bPreallocated[8];
    CSyncObject* const* m_ppObjectArray;
    HANDLE* m_pHandleArray;
    BOOL* m_bLockedArray;
    DWORD m_dwCount;
};
