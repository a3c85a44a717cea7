/*
 * Creates system push buttons and draws the owner-drawn ones. A WM_DRAWITEM notification reaches
 * CButton::OnChildNotify, which calls the virtual DrawItem; CBitmapButton overrides that to copy
 * the bitmap matching the button's state. LoadBitmaps has to succeed for the normal bitmap before
 * SizeToContent has any effect.
 */
#include "Platform/MFC/Button.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(_T("BUTTON"), lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // Callers may pass no result pointer; the message counts as handled either way.
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel, UINT nIDBitmapResourceFocus,
                                UINT nIDBitmapResourceDisabled)
{
    // Old bitmaps are released first so that the button can be loaded again. If the normal one
    // then fails to load, all four are left empty.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    if (!m_bitmap.LoadBitmap(nIDBitmapResource))
        return FALSE;
    BOOL bAllLoaded = TRUE;
    if (nIDBitmapResourceSel && !m_bitmapSel.LoadBitmap(nIDBitmapResourceSel))
        bAllLoaded = FALSE;
    if (nIDBitmapResourceFocus && !m_bitmapFocus.LoadBitmap(nIDBitmapResourceFocus))
        bAllLoaded = FALSE;
    if (nIDBitmapResourceDisabled && !m_bitmapDisabled.LoadBitmap(nIDBitmapResourceDisabled))
        bAllLoaded = FALSE;
    return bAllLoaded;
}

void CBitmapButton::SizeToContent()
{
    BITMAP bm = {};
    if (!m_bitmap.GetSafeHandle() || !m_bitmap.GetBitmap(&bm))
        return;
    SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    // Pressed, then focused, then disabled, each only when that bitmap exists; else normal.
    CBitmap* pBitmap = &m_bitmap;
    const UINT state = lpDIS->itemState;
    // A pressed button that also has the focus, but no pressed bitmap, falls through to the
    // focused one.
    if ((state & ODS_SELECTED) && m_bitmapSel.GetSafeHandle())
        pBitmap = &m_bitmapSel;
    else if ((state & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle())
        pBitmap = &m_bitmapFocus;
    else if ((state & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle())
        pBitmap = &m_bitmapDisabled;
    if (!pBitmap->GetSafeHandle())
        return;
    CDC dc(lpDIS->hDC);
    CDC memDC;
    if (!memDC.CreateCompatibleDC(&dc))
        return;
    // The previous object is kept because a bitmap should not stay selected when the memory DC
    // goes away, and the same bitmap must be selectable again at the next draw.
    HGDIOBJ old = memDC.SelectObject(pBitmap);
    const RECT& rc = lpDIS->rcItem;
    // Pixels are copied one to one without stretching, so a button larger than its bitmap is not
    // filled by it.
    dc.BitBlt(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, &memDC, 0, 0, SRCCOPY);
    memDC.SelectObject(old);
}
