/*
 * Loads button bitmaps from the launcher's resource module and gives its buttons a hover look
 * built on keyboard focus and mouse capture. Entering the hot rectangle takes both, so the focus
 * bitmap shows and moves outside still arrive; leaving it gives both up. Hit testing and message
 * filtering use the same rectangle, so all of them agree on where the button ends.
 */
#include "Launcher/GameBitmapButton.h"

#include "Launcher/GameWinApp.h"

IMPLEMENT_DYNAMIC(CGameBitmapButton, CBitmapButton)

bool LoadSkinBitmap(CBitmap& bitmap, UINT id)
{
    CGameWinApp* app = dynamic_cast<CGameWinApp*>(AfxGetApp());
    HINSTANCE module = app ? app->GetResourceHandle() : AfxGetResourceHandle();
    HBITMAP loaded = ::LoadBitmapW(module, MAKEINTRESOURCEW(id));
    if (!loaded)
        return false;
    // The old bitmap goes only once the new one is loaded, so a failure leaves the object as it
    // was.
    bitmap.DeleteObject();
    bitmap.Attach(loaded);
    return true;
}

BOOL CGameBitmapButton::LoadBitmaps(UINT nNormal, UINT nSelected, UINT nFocus, UINT nDisabled)
{
    // All four are emptied first, so no state keeps a bitmap from an earlier set.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    if (!LoadSkinBitmap(m_bitmap, nNormal))
        return FALSE;
    BOOL result = TRUE;
    if (nSelected && !LoadSkinBitmap(m_bitmapSel, nSelected))
        result = FALSE;
    if (nFocus && !LoadSkinBitmap(m_bitmapFocus, nFocus))
        result = FALSE;
    if (nDisabled && !LoadSkinBitmap(m_bitmapDisabled, nDisabled))
        return FALSE;
    return result;
}

BEGIN_MESSAGE_MAP(CLauncherButton, CGameBitmapButton)
    ON_WM_MOUSEMOVE()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONUP()
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CRect CLauncherButton::GetHotRect() const
{
    CRect rc;
    GetClientRect(&rc);
    rc.right -= kRightStrip;
    rc.bottom -= kBottomStrip;
    return rc;
}

void CLauncherButton::OnMouseMove(UINT nFlags, CPoint point)
{
    const CRect hot = GetHotRect();
    const bool leftDown = (nFlags & MK_LBUTTON) != 0;
    if (::GetCapture() == m_hWnd) {
        // Leaving the hot rectangle (not while pressed) puts the button back to normal.
        if (!hot.PtInRect(point) && !leftDown) {
            ::ReleaseCapture();
            ::SetFocus(nullptr);
        }
    } else {
        CWnd* main = AfxGetMainWnd();
        // Hover starts only while the main window is active, so a background launcher does not
        // grab focus or capture.
        if (main && ::GetActiveWindow() == main->GetSafeHwnd() && !leftDown && hot.PtInRect(point)) {
            SetFocus();
            SetCapture();
        }
    }
    CGameBitmapButton::OnMouseMove(nFlags, point);
}

LRESULT CLauncherButton::OnNcHitTest(CPoint point)
{
    CPoint client = point;
    ScreenToClient(&client);
    if (!GetHotRect().PtInRect(client))
        return HTTRANSPARENT;
    return CGameBitmapButton::OnNcHitTest(point);
}

BOOL CLauncherButton::PreTranslateMessage(MSG* pMsg)
{
    // A move outside the hot rectangle reads as one far outside the button.
    if (pMsg->message == WM_MOUSEMOVE && pMsg->hwnd == m_hWnd) {
        // The casts keep the sign: under capture the pointer can be left of or above the button,
        // at negative coordinates.
        const CPoint point(static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam)));
        if (!GetHotRect().PtInRect(point))
            pMsg->lParam = MAKELPARAM(0xFFFF, HIWORD(pMsg->lParam));
    }
    return CGameBitmapButton::PreTranslateMessage(pMsg);
}

void CLauncherButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The base handler comes first, as it completes the click; dropping the focus then ends the
    // hover look.
    CGameBitmapButton::OnLButtonUp(nFlags, point);
    ::SetFocus(nullptr);
}

BOOL CLauncherButton::OnEraseBkgnd(CDC*)
{
    return FALSE;
}
