/*
 * Hosts the start dialog in a frame without caption or menu and starts the main program from it.
 * LoadFrame() creates the window, strips its menu and calls InitSystemMenu(), which brings up the
 * dialog through OnShowDialog() and FitToDialog() and then centres the frame. OnStartGame() turns
 * the result of StartMainProgram() into either a message or a posted exit command. The window
 * class kFrameClassName has to be registered before LoadFrame() is called.
 */
#include "Launcher/MainFrame.h"

#include "Shared/AppStart/ProgramFolder.h"

using namespace launcher;

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_SHOW_DIALOG, OnShowDialog)
    ON_COMMAND(ID_START_GAME, OnStartGame)
END_MESSAGE_MAP()

STARTUPINFOW MakeStartupRecord()
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    return startup;
}

EStartResult StartMainProgram(std::wstring folder)
{
    EnsureTrailingBackslash(folder);
    const std::wstring path = folder + kMainProgramName;
    CFileStatus status;
    if (!CFile::GetStatus(path.c_str(), status))
        return EStartResult::NotInstalled;
    // The quotes keep a folder name with blanks in one piece, because CreateProcessW gets no
    // separate program name and takes it from the command line. It may also write to that buffer,
    // hence a std::wstring and not a constant.
    std::wstring commandLine = L"\"";
    commandLine += status.m_szFullName;
    commandLine += L"\" ";

    CWaitCursor wait;
    STARTUPINFOW startup = MakeStartupRecord();
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr,
                        folder.c_str(), &startup, &process))
        return EStartResult::CannotStart;
    // Closing the handles does not end the new process; it only gives up the launcher's hold on
    // it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return EStartResult::Started;
}

// Example across: a frame 200 wide at left 800 that needs 400 first goes to 800 - 100 = 700; with
// the work area ending at 1024 it would reach 1100, so it moves back to 624.
CRect PlaceFrameRect(const CRect& previous, const CSize& needed, const CRect& workArea)
{
    int x = previous.left + (previous.Width() - needed.cx) / 2;
    if (x < workArea.left)
        x = workArea.left;
    else if (x + needed.cx > workArea.right)
        x = workArea.right - needed.cx;
    int y = previous.top + (previous.Height() - needed.cy) / 2;
    if (y < workArea.top)
        y = workArea.top;
    else if (y + needed.cy > workArea.bottom)
        y = workArea.bottom - needed.cy;
    return CRect(x, y, x + needed.cx, y + needed.cy);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    cs.style = WS_SYSMENU;
    cs.lpszClass = kFrameClassName;
    return TRUE;
}

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle & ~FWS_ADDTOTITLE, pParentWnd, pContext))
        return FALSE;
    // The menu only carries the command ids; the window has none.
    HMENU menu = ::GetMenu(m_hWnd);
    ::SetMenu(m_hWnd, nullptr);
    if (menu)
        ::DestroyMenu(menu);
    // The menu was destroyed above, so the framework must not keep its handle.
    m_hMenuDefault = nullptr;
    InitSystemMenu();
    HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    return TRUE;
}

void CMainFrame::InitSystemMenu()
{
    if (CMenu* menu = GetSystemMenu(FALSE)) {
        for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE})
            menu->RemoveMenu(command, MF_BYCOMMAND);
        // Item id 0 marks the separators. The loop runs from the end because each removal shifts
        // the items after it.
        for (int i = menu->GetMenuItemCount() - 1; i >= 0; --i)
            if (menu->GetMenuItemID(i) == 0)
                menu->RemoveMenu(i, MF_BYPOSITION);
    }
    OnShowDialog();
    CenterWindow();
}

void CMainFrame::OnShowDialog()
{
    if (!m_Dialog.GetSafeHwnd() && !m_Dialog.Create(IDD_LAUNCHER, this)) {
        PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
        return;
    }
    // Must come before FitToDialog(), which works out the border from the current style.
    ModifyStyle(WS_CAPTION, 0);
    if (CMenu* menu = GetSystemMenu(FALSE))
        menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    FitToDialog(&m_Dialog);
}

void CMainFrame::FitToDialog(CWnd* pDialog)
{
    CRect previous;
    // On the first call there is no earlier place to centre on, so only the size is set and
    // InitSystemMenu() centres the frame.
    const bool hadDialog = m_pShownDialog != nullptr;
    if (hadDialog) {
        m_pShownDialog->ShowWindow(SW_HIDE);
        GetWindowRect(&previous);
    }
    CRect dialogRect;
    pDialog->GetWindowRect(&dialogRect);
    CRect needed(0, 0, dialogRect.Width(), dialogRect.Height());
    ::AdjustWindowRectEx(&needed, GetStyle(), FALSE, GetExStyle());
    if (!hadDialog) {
        SetWindowPos(nullptr, 0, 0, needed.Width(), needed.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        CRect work;
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        const CRect placed = PlaceFrameRect(previous, CSize(needed.Width(), needed.Height()), work);
        SetWindowPos(nullptr, placed.left, placed.top, placed.Width(), placed.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_pShownDialog = pDialog;
    pDialog->ShowWindow(SW_SHOW);
}

void CMainFrame::OnStartGame()
{
    std::wstring folder;
    GetProgramFolder(folder);
    switch (StartMainProgram(folder)) {
    case EStartResult::Started:
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
        break;
    case EStartResult::NotInstalled:
        AfxMessageBox(IDS_NOT_INSTALLED, MB_ICONEXCLAMATION | MB_OK);
        break;
    case EStartResult::CannotStart:
        AfxMessageBox(IDS_CANNOT_START, MB_ICONEXCLAMATION | MB_OK);
        break;
    }
}
