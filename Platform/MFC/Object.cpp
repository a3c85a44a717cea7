/*
 * Implements run-time class information: tests of derivation, creation of objects by class or
 * name, and the list of registered classes. Static AFX_CLASSINIT objects add classes to the list
 * through AfxClassInit, and FromName searches it; both hold the same lock while they touch the
 * links. Derivation needs no list, since it follows the base pointers from class to class.
 */
#include "Platform/MFC/Object.h"

#include "Platform/MFC/Exception.h"
#include <new>

#include <cstring>

// The null base pointer is what ends the walk in IsDerivedFrom.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

void CObject::Serialize(CArchive&)
{
    // A CObject has nothing of its own to store.
}

namespace {

// Head of the registration list. A plain pointer is constant-initialised, so registrations
// made while other static objects are built always find it ready.
CRuntimeClass* g_pFirstClass = nullptr;

// A local static is built on the first call, so it does not depend on the order in which source
// files set up their statics.
CRITICAL_SECTION& ClassListLock()
{
    static CRITICAL_SECTION cs = [] {
        CRITICAL_SECTION c;
        InitializeCriticalSection(&c);
        return c;
    }();
    return cs;
}

} // namespace

void AFXAPI AfxClassInit(CRuntimeClass* pNewClass)
{
    EnterCriticalSection(&ClassListLock());
    // A class already in the list is left alone: pushing it again would overwrite its m_pNextClass
    // and could close the chain into a loop.
    for (CRuntimeClass* p = g_pFirstClass; p; p = p->m_pNextClass)
        if (p == pNewClass) {
            LeaveCriticalSection(&ClassListLock());
            return;
        }
    pNewClass->m_pNextClass = g_pFirstClass;
    g_pFirstClass = pNewClass;
    LeaveCriticalSection(&ClassListLock());
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
{
    AfxClassInit(pNewClass);
}

CObject* CRuntimeClass::CreateObject()
{
    if (!m_pfnCreateObject)
        return nullptr;
    // Failure by a framework exception or by lack of memory is turned into null; other exceptions
    // pass through. The CException arrives as a pointer, so it has to be released with Delete.
    try {
        return m_pfnCreateObject();
    } catch (CException* e) {
        e->Delete();
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // Compares addresses, not names. A null pBaseClass matches nothing and gives FALSE.
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
        if (p == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    EnterCriticalSection(&ClassListLock());
    CRuntimeClass* found = nullptr;
    // The match is exact as to case, and the class registered last is met first.
    for (CRuntimeClass* p = g_pFirstClass; p && !found; p = p->m_pNextClass)
        if (strcmp(p->m_lpszClassName, lpszClassName) == 0)
            found = p;
    LeaveCriticalSection(&ClassListLock());
    return found;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCWSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    return FromName(CStringA(lpszClassName).GetString());
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* p = FromName(lpszClassName);
    return p ? p->CreateObject() : nullptr;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCWSTR lpszClassName)
{
    CRuntimeClass* p = FromName(lpszClassName);
    return p ? p->CreateObject() : nullptr;
}

CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    return (pObject && pObject->IsKindOf(pClass)) ? pObject : nullptr;
}
