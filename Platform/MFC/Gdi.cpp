/*
 * Fills the GDI wrappers with handles and releases them. The loading and creating methods pass
 * their result through Attach, which accepts it only into an empty wrapper, so call DeleteObject
 * or Detach before reusing one.
 */
#include "Platform/MFC/Gdi.h"

#include "Platform/MFC/WinApp.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNCREATE(CBitmap, CGdiObject)
IMPLEMENT_DYNCREATE(CBrush, CGdiObject)

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // Refusing null here turns a failed load or creation into FALSE for the callers.
    if (!hObject || m_hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return LoadBitmap(MAKEINTRESOURCE(nIDResource));
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
    HINSTANCE inst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    return Attach(::LoadBitmap(inst, lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->GetSafeHdc() : nullptr, nWidth, nHeight));
}

BOOL CBrush::CreateStockObject(int nIndex)
{
    if (!Attach(::GetStockObject(nIndex)))
        return FALSE;
    // Set only after Attach succeeds, so a brush that holds its own handle is not mistaken for a
    // stock one.
    m_bStock = true;
    return TRUE;
}

HGDIOBJ CDC::SelectObject(CGdiObject* pObject)
{
    return pObject ? ::SelectObject(m_hDC, pObject->m_hObject) : nullptr;
}
