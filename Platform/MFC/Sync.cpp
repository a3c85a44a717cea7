/*
 * Creates, waits on and releases Win32 synchronisation objects. The event, mutex and semaphore
 * constructors put a kernel handle in m_hObject, which the base class waits on and closes; a
 * critical section leaves it null and uses its own structure. CSingleLock goes through the
 * object's virtual Lock and Unlock, while CMultiLock waits on handles copied at construction and
 * calls the objects only to release them. Both helpers record what they acquired, and release by
 * that record.
 */
#include "Platform/MFC/Sync.h"

#include "Platform/MFC/Exception.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)
IMPLEMENT_DYNAMIC(CMutex, CSyncObject)
IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)

CSyncObject::CSyncObject(LPCTSTR) {}

CSyncObject::~CSyncObject()
{
    // Null for a critical section, and for an object whose create call failed.
    if (m_hObject) {
        ::CloseHandle(m_hObject);
        m_hObject = nullptr;
    }
}

BOOL CSyncObject::Lock(DWORD dwTimeout)
{
    DWORD r = ::WaitForSingleObject(m_hObject, dwTimeout);
    // An abandoned mutex counts as locked: its last owner ended without releasing it, and the wait
    // has still given ownership to this thread.
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

CCriticalSection::CCriticalSection() : CSyncObject(nullptr)
{
    ::InitializeCriticalSection(&m_sect);
}

CCriticalSection::~CCriticalSection()
{
    ::DeleteCriticalSection(&m_sect);
}

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCTSTR lpszName, LPSECURITY_ATTRIBUTES lpsa) : CSyncObject(lpszName)
{
    // bInitiallyOwn is the event's initial signalled state; the API takes it after the
    // manual-reset flag, the reverse of this constructor's order.
    m_hObject = ::CreateEvent(lpsa, bManualReset, bInitiallyOwn, lpszName);
    if (!m_hObject)
        AfxThrowResourceException();
}

CMutex::CMutex(BOOL bInitiallyOwn, LPCTSTR lpszName, LPSECURITY_ATTRIBUTES lpsa) : CSyncObject(lpszName)
{
    m_hObject = ::CreateMutex(lpsa, bInitiallyOwn, lpszName);
    if (!m_hObject)
        AfxThrowResourceException();
}

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount, LPCTSTR pstrName, LPSECURITY_ATTRIBUTES lpsa) : CSyncObject(pstrName)
{
    m_hObject = ::CreateSemaphore(lpsa, lInitialCount, lMaxCount, pstrName);
    if (!m_hObject)
        AfxThrowResourceException();
}

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock)
    : m_pObject(pObject), m_hObject(pObject ? pObject->m_hObject : nullptr)
{
    if (bInitialLock)
        Lock();
}

BOOL CSingleLock::Lock(DWORD dwTimeOut)
{
    // A second Lock while held returns TRUE without waiting again, so one Unlock undoes any number
    // of calls. A null object gives FALSE.
    if (!m_pObject || m_bAcquired)
        return m_bAcquired;
    m_bAcquired = m_pObject->Lock(dwTimeOut);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    if (m_pObject && m_bAcquired)
        m_bAcquired = !m_pObject->Unlock();
    // An unlock that fails leaves the lock held, but it is reported as done.
    return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG lCount, LPLONG lPrevCount)
{
    if (m_pObject && m_bAcquired)
        m_bAcquired = !m_pObject->Unlock(lCount, lPrevCount);
    return !m_bAcquired;
}

// The caller's array is kept by pointer, not copied, so it must outlive the lock: Unlock and the
// destructor read it again.
CMultiLock::CMultiLock(CSyncObject* ppObjects[], DWORD dwCount, BOOL bInitialLock)
    : m_ppObjectArray(ppObjects), m_dwCount(dwCount > MAXIMUM_WAIT_OBJECTS ? MAXIMUM_WAIT_OBJECTS : dwCount)
{
    if (m_dwCount > 8) {
        m_pHandleArray = new HANDLE[m_dwCount];
        m_bLockedArray = new BOOL[m_dwCount];
    } else {
        m_pHandleArray = m_hPreallocated;
        m_bLockedArray = m_bPreallocated;
    }
    for (DWORD i = 0; i < m_dwCount; ++i) {
        // A null entry or a critical section yields a null handle, on which the wait fails.
        m_pHandleArray[i] = ppObjects[i] ? ppObjects[i]->m_hObject : nullptr;
        m_bLockedArray[i] = FALSE;
    }
    if (bInitialLock)
        Lock();
}

DWORD CMultiLock::Lock(DWORD dwTimeOut, BOOL bWaitForAll, DWORD dwWakeMask)
{
    DWORD r = dwWakeMask ? ::MsgWaitForMultipleObjects(m_dwCount, m_pHandleArray, bWaitForAll, dwTimeOut, dwWakeMask)
                         : ::WaitForMultipleObjects(m_dwCount, m_pHandleArray, bWaitForAll, dwTimeOut);
    // With 3 objects, results 0 to 2 are acquisitions. A result of 3 under a wake mask means
    // message input is waiting, and like a time-out it marks nothing.
    if (r < WAIT_OBJECT_0 + m_dwCount) {
        if (bWaitForAll)
            for (DWORD i = 0; i < m_dwCount; ++i)
                m_bLockedArray[i] = TRUE;
        else
            m_bLockedArray[r - WAIT_OBJECT_0] = TRUE;
    }
    return r;
}

BOOL CMultiLock::Unlock()
{
    for (DWORD i = 0; i < m_dwCount; ++i)
        if (m_bLockedArray[i] && m_ppObjectArray[i]) {
            m_ppObjectArray[i]->Unlock();
            m_bLockedArray[i] = FALSE;
        }
    return TRUE;
}

CMultiLock::~CMultiLock()
{
    // Must come before the arrays are freed, because it reads the lock flags.
    Unlock();
    if (m_pHandleArray != m_hPreallocated) {
        delete[] m_pHandleArray;
        delete[] m_bLockedArray;
    }
}
