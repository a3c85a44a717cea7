/*
 * Runs the start dialog: a background bitmap with three hover buttons, which also serves as the
 * handle for dragging the whole frame. Start and exit are only posted to the main window as
 * commands, so the dialog never ends itself. The web commands build an address and hand it to the
 * shell. A drag lives in m_bDragging together with the mouse capture, and losing either one ends
 * it.
 */
#include "Launcher/LauncherDlg.h"

#include <algorithm>

#include <shellapi.h>

#include "Launcher/ShellActions.h"

using namespace launcher;

BEGIN_MESSAGE_MAP(CLauncherDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_SHOWWINDOW()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
    ON_WM_CAPTURECHANGED()
    ON_COMMAND(IDC_START, OnStart)
    ON_COMMAND(IDC_OFFICIAL_SITE, OnOfficialSite)
    ON_COMMAND(IDC_INFORMATION, OnInformation)
    ON_COMMAND(IDC_MANUAL, OnManual)
END_MESSAGE_MAP()

void CLauncherDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_START, m_StartButton);
    DDX_Control(pDX, IDC_OFFICIAL_SITE, m_SiteButton);
    DDX_Control(pDX, IDCANCEL, m_ExitButton);
}

BOOL CLauncherDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the button members to their controls.
    // Loading bitmaps and sizing need those windows, so it must come first.
    CDialog::OnInitDialog();

    m_StartButton.LoadBitmaps(IDB_START_NORMAL, IDB_START_PRESSED, IDB_START_HOVER);
    m_StartButton.SizeToContent();
    m_SiteButton.LoadBitmaps(IDB_SITE_NORMAL, IDB_SITE_PRESSED, IDB_SITE_HOVER);
    m_SiteButton.SizeToContent();
    m_ExitButton.LoadBitmaps(IDB_EXIT_NORMAL, IDB_EXIT_PRESSED, IDB_EXIT_HOVER);
    m_ExitButton.SizeToContent();

    // This size stands when the background cannot be loaded; otherwise the bitmap sets it.
    CSize client(kDefaultClientWidth, kDefaultClientHeight);
    if (LoadSkinBitmap(m_Background, IDB_BACKGROUND)) {
        BITMAP bm = {};
        m_Background.GetBitmap(&bm);
        client = CSize(bm.bmWidth, bm.bmHeight);
    }

    // SWP_NOSIZE makes the zero sizes below ignored, so the buttons keep what SizeToContent gave
    // them.
    const UINT place = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    m_StartButton.SetWindowPos(nullptr, kStartButtonPos.x, kStartButtonPos.y, 0, 0, place);
    m_SiteButton.SetWindowPos(nullptr, kSiteButtonPos.x, kSiteButtonPos.y, 0, 0, place);
    m_ExitButton.SetWindowPos(nullptr, kExitButtonPos.x, kExitButtonPos.y, 0, 0, place);

    // The bitmap must fill the client area, so borders are added to get the window size.
    CRect rc(0, 0, client.cx, client.cy);
    ::AdjustWindowRectEx(&rc, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CLauncherDlg::OnEraseBkgnd(CDC* pDC)
{
    if (!m_Background.GetSafeHandle())
        return CDialog::OnEraseBkgnd(pDC);
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return CDialog::OnEraseBkgnd(pDC);
    BITMAP bm = {};
    m_Background.GetBitmap(&bm);
    CRect rc;
    GetClientRect(&rc);
    const int w = std::min<int>(rc.Width(), bm.bmWidth);
    const int h = std::min<int>(rc.Height(), bm.bmHeight);
    HGDIOBJ old = memDC.SelectObject(&m_Background);
    pDC->BitBlt(0, 0, w, h, &memDC, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before that is destroyed, and it has to be free for the
    // next erase.
    memDC.SelectObject(old);
    return TRUE;
}

HBRUSH CLauncherDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor != CTLCOLOR_STATIC)
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Static texts let the background show through. The stock brush needs no deleting.
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CLauncherDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // No button shows its hover look when the dialog appears.
    ::SetFocus(nullptr);
}

void CLauncherDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_bDragging) {
        m_DragStart = point;
        m_bDragging = true;
        // Capture keeps the moves coming when a quick pointer runs off the dialog.
        SetCapture();
    }
}

void CLauncherDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        if (::GetCapture() == m_hWnd) {
            // The pointer keeps its place on the dialog: the client origin goes to the pointer
            // less the point where the drag began, and the frame moves by as much.
            CPoint pointer = point;
            ClientToScreen(&pointer);
            CPoint origin(0, 0);
            ClientToScreen(&origin);
            // With the drag begun at (50, 20), the client origin at (300, 200) and the pointer at
            // (360, 225) on screen, the frame moves by (10, 5). Afterwards the pointer is over
            // (50, 20) again, so nothing adds up from move to move.
            const int dx = pointer.x - m_DragStart.x - origin.x;
            const int dy = pointer.y - m_DragStart.y - origin.y;
            CWnd* frame = GetParentFrame();
            if (!frame)
                frame = AfxGetMainWnd();
            if (frame && (dx != 0 || dy != 0)) {
                CRect rc;
                frame->GetWindowRect(&rc);
                frame->SetWindowPos(nullptr, rc.left + dx, rc.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        } else {
            m_bDragging = false;
        }
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CLauncherDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bDragging) {
        CDialog::OnLButtonUp(nFlags, point);
        return;
    }
    // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED at once and that
    // handler then finds the drag over.
    m_bDragging = false;
    ::ReleaseCapture();
}

void CLauncherDlg::OnCancelMode()
{
    m_bDragging = false;
    CDialog::OnCancelMode();
}

void CLauncherDlg::OnCaptureChanged(CWnd* pWnd)
{
    // Capture going to another window, or to none, ends the drag, so a later move without the
    // button does not pull the frame along.
    if (!pWnd || pWnd->GetSafeHwnd() != m_hWnd)
        m_bDragging = false;
    CDialog::OnCaptureChanged(pWnd);
}

// Enter presses the button that has the focus, which is the hovered one, by posting its click. The
// base is not called, as it would close the dialog.
void CLauncherDlg::OnOK()
{
    HWND focus = ::GetFocus();
    if (!focus)
        return;
    for (CLauncherButton* button : {&m_ExitButton, &m_StartButton, &m_SiteButton}) {
        if (button->GetSafeHwnd() && button->GetSafeHwnd() == focus) {
            PostMessage(WM_COMMAND, MAKEWPARAM(button->GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(focus));
            return;
        }
    }
}

// Reached by Escape and by the exit button, whose id is IDCANCEL. The main window is asked to exit
// instead of the dialog being ended.
void CLauncherDlg::OnCancel()
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
}

void CLauncherDlg::OnStart()
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_START_GAME, 0);
}

void CLauncherDlg::OpenWebPage(const wchar_t* path)
{
    const std::wstring address = WebPageAddress(path);
    IShellActions& shell = GetShellActions();
    wchar_t program[MAX_PATH] = {};
    // Only a missing association stops here; any other result, errors included, still goes on to
    // the open call.
    if (shell.FindProgramFor(address.c_str(), program) == SE_ERR_NOASSOC)
        return;
    shell.OpenDocument(nullptr, L"open", address.c_str(), SW_SHOWNORMAL);
}

void CLauncherDlg::OnOfficialSite()
{
    OpenWebPage(L"kav/");
}

void CLauncherDlg::OnInformation()
{
    OpenWebPage(L"kav/info/");
}

void CLauncherDlg::OnManual()
{
    OpenWebPage(L"kav/manual/");
}
