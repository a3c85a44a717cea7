/*
 * Builds a frame window from the resources of one id, keeps its caption current, and takes it
 * through closing and session end. LoadFrame collects the title and window class and calls Create,
 * whose CreateEx call runs OnCreate before it returns. OnCreate only flags the title as stale; the
 * idle handler writes it later. Destruction ends in PostNcDestroy, which deletes the object, so a
 * frame must come from new, and its pointer is dead once Create or LoadFrame has failed.
 */
#include "Platform/MFC/FrameWnd.h"

#include "Platform/MFC/WinApp.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ACTIVATE()
    ON_WM_QUERYENDSESSION()
    ON_WM_ENDSESSION()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    if (m_hAccelTable)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass) {
        AfxDeferRegisterClass(AFX_WNDFRAMEORVIEW_REG);
        cs.lpszClass = _afxWndFrameOrView;
    }
    // Adding the title implies putting the document name before it, which
    // UpdateFrameTitleForDocument later reads back from the window style.
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU hMenu = nullptr;
    if (lpszMenuName) {
        hMenu = ::LoadMenu(AfxFindResourceHandle(lpszMenuName, RT_MENU), lpszMenuName);
        if (!hMenu) {
            ::OutputDebugStringA("CFrameWnd::Create: the frame's menu resource is missing\n");
            // No window exists yet, so no destroy message will come to delete the frame. Calling
            // this by hand makes both failure paths end alike, with the object gone.
            PostNcDestroy();
            return FALSE;
        }
    }
    m_strTitle = lpszWindowName;
    // Set before CreateEx because OnCreate runs inside that call and hands the context to
    // OnCreateClient.
    m_pCreateContext = pContext;
    // Unsigned subtraction lets the size wrap without undefined behaviour. With rectDefault, 0 -
    // 0x80000000 gives 0x80000000, which is CW_USEDEFAULT again, so Windows picks the size as well
    // as the position.
    BOOL ok = CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                       static_cast<int>(static_cast<UINT>(rect.right) - static_cast<UINT>(rect.left)),
                       static_cast<int>(static_cast<UINT>(rect.bottom) - static_cast<UINT>(rect.top)),
                       pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, hMenu, pContext);
    if (!ok) {
        // The frame has deleted itself (PostNcDestroy): only locals may be used here. A window
        // that existed took its menu with it; otherwise the menu is still ours.
        if (hMenu && ::IsMenu(hMenu))
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    m_pCreateContext = nullptr;
    return TRUE;
}

LPCTSTR CFrameWnd::GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource)
{
    HINSTANCE inst = AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_GROUP_ICON);
    HICON hIcon = ::LoadIcon(inst, MAKEINTRESOURCE(nIDResource));
    if (!hIcon)
        return nullptr;
    // A trial call on a blank structure finds out which class the frame would use. PreCreateWindow
    // is virtual, so the choice of a derived frame counts.
    CREATESTRUCT cs = {};
    cs.style = static_cast<LONG>(dwDefaultStyle);
    PreCreateWindow(cs);
    WNDCLASS wc = {};
    // The new class copies style, cursor and background and differs only in its icon. If the class
    // is unknown or already has this icon, the null result leaves the choice to PreCreateWindow.
    if (cs.lpszClass && ::GetClassInfo(AfxGetInstanceHandle(), cs.lpszClass, &wc) && wc.hIcon != hIcon)
        return AfxRegisterWndClass(wc.style, wc.hCursor, wc.hbrBackground, hIcon);
    return nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    // The title is the first field of the id's string resource.
    CString full;
    if (full.LoadString(nIDResource))
        AfxExtractSubString(m_strTitle, full, 0);
    AfxDeferRegisterClass(AFX_WNDFRAMEORVIEW_REG);
    LPCTSTR lpszClass = GetIconWndClass(dwDefaultStyle, nIDResource);
    // Create assigns its name argument to m_strTitle, so it gets a separate copy rather than the
    // member's own text.
    CString title = m_strTitle;
    // After a failure the frame has already been deleted, so nothing but the return may follow.
    if (!Create(lpszClass, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0, pContext))
        return FALSE;
    m_hMenuDefault = ::GetMenu(m_hWnd);
    LoadAccelTable(MAKEINTRESOURCE(nIDResource));
    // Without a context the child windows get their initial update here; with one, this step is
    // left out.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName)
{
    // A frame takes one table only: a second call returns FALSE and keeps the first.
    if (m_hAccelTable)
        return FALSE;
    HINSTANCE inst = AfxFindResourceHandle(lpszResourceName, RT_ACCELERATOR);
    m_hAccelTable = ::LoadAccelerators(inst, lpszResourceName);
    return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    // Frames of this program hold no views.
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // Returning -1 from WM_CREATE makes Windows destroy the window, so CreateEx fails. A derived
    // OnCreateClient can cancel the creation the same way by returning FALSE.
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!OnCreateClient(lpcs, m_pCreateContext))
        return -1;
    DelayUpdateFrameTitle();
    RecalcLayout();
    return 0;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // No control bars or views to arrange.
}

void CFrameWnd::OnDestroy()
{
    CWnd::OnDestroy();
}

void CFrameWnd::OnClose()
{
    // The main window's close lets the application veto it (unsaved work), then destroys the
    // frame; destroying the main window ends the loop.
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this && !app->SaveAllModified())
        return;
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CWnd::OnActivate(nState, pWndOther, bMinimized);
}

BOOL CFrameWnd::OnQueryEndSession()
{
    CWinApp* app = AfxGetApp();
    // FALSE tells Windows to refuse the end of the session. Frames other than the main window
    // always agree.
    if (app && app->m_pMainWnd == this)
        return app->SaveAllModified();
    return TRUE;
}

void CFrameWnd::OnEndSession(BOOL bEnding)
{
    CWinApp* app = AfxGetApp();
    // The process may be ended once this message returns, before the message loop can finish, so
    // the application's exit work runs here. bEnding is FALSE when the session end was called off.
    if (bEnding && app && app->m_pMainWnd == this)
        app->ExitInstance();
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    if (m_nIdleFlags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    // Clearing the flags after the update means several requests between two idle passes cost one
    // title update.
    m_nIdleFlags = 0;
    return 0;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if ((GetStyle() & FWS_ADDTOTITLE) == 0)
        return;
    (void)bAddToTitle;
    UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName)
{
    // A frame that never got a title keeps whatever text its owner gave the window, rather
    // than blanking it.
    if (m_strTitle.IsEmpty() && !lpszDocName)
        return;
    CString text;
    // With title "Editor" and document "a.txt", the prefix style gives "a.txt - Editor" and the
    // other "Editor - a.txt". The separator appears only when both parts exist.
    if (GetStyle() & FWS_PREFIXTITLE) {
        if (lpszDocName) {
            text = lpszDocName;
            if (!m_strTitle.IsEmpty())
                text += _T(" - ");
        }
        text += m_strTitle;
    } else {
        text = m_strTitle;
        if (lpszDocName) {
            if (!text.IsEmpty())
                text += _T(" - ");
            text += lpszDocName;
        }
    }
    // Comparing first avoids setting the same text, and redrawing the caption, on repeated
    // updates.
    CString current;
    GetWindowText(current);
    if (current != text)
        SetWindowText(text);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 means choose from the present state: a hidden frame is shown, a minimized one restored.
    // For a frame already in view it stays -1, so ShowWindow is skipped and the frame is only
    // raised.
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    BringToTop(nCmdShow);
    if (nCmdShow != -1) {
        ShowWindow(nCmdShow);
        BringToTop(nCmdShow);
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::BringToTop(int nCmdShow)
{
    // These commands hide, minimize or show without activating, so raising the window would work
    // against them.
    if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_SHOWNA &&
        nCmdShow != SW_SHOWNOACTIVATE) {
        // Raising the last active popup keeps an open dialog above its frame; with no popup this
        // is the frame itself.
        CWnd* last = GetLastActivePopup();
        if (last)
            last->BringWindowToTop();
    }
}

// A nonzero result means the key was translated and must not be dispatched as well.
BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // The frame's accelerators turn key messages into commands.
    if (m_hAccelTable && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg);
    return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The frame first, then the application.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::PostNcDestroy()
{
    // Frames are created with new and go away with their window.
    delete this;
}
