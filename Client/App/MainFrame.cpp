/*
 * Turns window messages into application calls and UI input, each frame class handing on to its
 * base. The start message runs InitGame from the most derived class: index tables, DirectInput,
 * the application's StartSystems, then the task tree. Success sets m_nReady and arms the loop
 * timers, while failure goes to FailStart, which ends the program through WM_CLOSE. Creation reads
 * the window rectangle from g_WindowGeometry and OnDestroy writes it back. Keys reach g_UIInput
 * through PreTranslateMessage and mouse messages through their handlers, with m_nCapture tracking
 * which buttons are held.
 */
#include "Client/App/MainFrame.h"

#include <cstdio>
#include <string>

#include <imm.h>

#include "Client/App/BenchmarkApp.h"
#include "Client/App/GameSetup.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Base/RootTask.h"
#include "Client/Sound/ISoundManager.h"
#include "Client/UI/Draw/UICursor.h"
#include "Client/UI/Input/UIImeWindow.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/UIManager.h"
#include "Client/App/WindowGeometry.h"

namespace {

// Null both when there is no application object and when it is of another class, so callers test
// the result.
CGameWinApp* GameApp()
{
    return dynamic_cast<CGameWinApp*>(AfxGetApp());
}

// Zero-extends each byte, which is right for plain ASCII names but decodes no code page. The
// unsigned char step stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9. A null text gives
// an empty string.
std::wstring Widen(const char* text)
{
    std::wstring out;
    for (; text && *text; ++text)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return out;
}

// Leaves out WS_THICKFRAME and WS_MAXIMIZEBOX, so the user can neither drag the border nor
// maximize the window.
constexpr DWORD kMainFrameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | FWS_ADDTOTITLE; // 0x00CA8000

// UI mouse-event kinds.
enum : uint8_t {
    // These values go to g_UIInput.PushMouseEvent unchanged, so renumbering them here alone would
    // break the UI's reading of the events.
    MOUSE_MOVE = 0,
    MOUSE_LEFT_DOWN = 2,
    MOUSE_LEFT_UP = 3,
    MOUSE_LEFT_DOUBLE = 4,
    MOUSE_RIGHT_DOWN = 5,
    MOUSE_RIGHT_UP = 6,
    MOUSE_RIGHT_DOUBLE = 7,
    MOUSE_MIDDLE_DOWN = 8,
    MOUSE_MIDDLE_UP = 9,
    MOUSE_MIDDLE_DOUBLE = 10,
    MOUSE_WHEEL = 11,
};

} // namespace

// The bits are renumbered, not copied from Windows. Shift with the left button arrives as 0x05 and
// leaves as 0x06 when held buttons are wanted, or as 0x02 when they are not.
uint16_t MouseEventButtons(UINT flags, bool withHeldButtons)
{
    uint16_t buttons = 0;
    if (flags & MK_SHIFT)
        buttons |= 0x02;
    if (flags & MK_CONTROL)
        buttons |= 0x01;
    if (withHeldButtons) {
        if (flags & MK_LBUTTON)
            buttons |= 0x04;
        if (flags & MK_RBUTTON)
            buttons |= 0x08;
        if (flags & MK_MBUTTON)
            buttons |= 0x10;
    }
    return buttons;
}

// ---------------------------------------------------------------------------------------------
// CGameMainFrame

IMPLEMENT_DYNCREATE(CGameMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CGameMainFrame, CFrameWnd)
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_SYSCOMMAND()
    ON_WM_QUERYENDSESSION()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_WM_ENTERMENULOOP()
    ON_WM_EXITMENULOOP()
    ON_WM_ENTERSIZEMOVE()
    ON_WM_EXITSIZEMOVE()
    ON_WM_ACTIVATEAPP()
    ON_MESSAGE(WM_CALYXO_FILE_LOADED, OnFileLoadedMessage)
END_MESSAGE_MAP()

BOOL CGameMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Full screen asks for a bare window at the screen origin. A derived class may still replace
    // this style afterwards, as CMainFrame does, so LoadFrame strips the caption again.
    if (g_WindowGeometry.nFullScreen) {
        cs.style = 0;
        cs.dwExStyle = 0;
        cs.x = 0;
        cs.y = 0;
        cs.cx = g_WindowGeometry.nRight - g_WindowGeometry.nLeft;
        cs.cy = g_WindowGeometry.nBottom - g_WindowGeometry.nTop;
    } else {
        cs.style &= ~static_cast<LONG>(WS_THICKFRAME | WS_MAXIMIZEBOX);
    }
    cs.hMenu = nullptr;
    return TRUE;
}

// g_WindowGeometry holds a client size. Full screen uses it directly as the window size; windowed
// mode first adds the frame around it and then looks for a place in the work area.
BOOL CGameMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    const int width = g_WindowGeometry.nRight - g_WindowGeometry.nLeft;
    const int height = g_WindowGeometry.nBottom - g_WindowGeometry.nTop;
    if (g_WindowGeometry.nFullScreen) {
        if (!CFrameWnd::LoadFrame(nIDResource, 0, pParentWnd, pContext))
            return FALSE;
        // The created window can still have a caption: CMainFrame sets one, and Windows adds one
        // to an overlapped window created with style 0.
        ModifyStyle(WS_CAPTION, 0, 0);
        if (HMENU menu = ::GetMenu(m_hWnd)) {
            ::SetMenu(m_hWnd, nullptr);
            ::DestroyMenu(menu);
        }
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOZORDER);
        return TRUE;
    }

    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle & ~FWS_ADDTOTITLE, pParentWnd, pContext))
        return FALSE;
    if (CGameWinApp* app = GameApp())
        SetWindowText(app->GetAppTitle());
    if (HMENU menu = ::GetMenu(m_hWnd)) {
        ::SetMenu(m_hWnd, nullptr);
        ::DestroyMenu(menu);
    }
    // The rectangle grows outward from the client area, so left and top turn negative. If 1024x768
    // becomes {-3, -26, 1027, 771}, the outer size is 1030x797.
    RECT outer = {0, 0, width, height};
    ::AdjustWindowRectEx(&outer, GetStyle(), FALSE, GetExStyle());
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    // The whole primary screen is the fallback: it stays in place if the work area query fails.
    RECT work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    int32_t left = 0, top = 0;
    PlaceWindowInWorkArea(g_WindowGeometry, work.left, work.top, work.right, work.bottom, outerWidth, outerHeight,
                          &left, &top);
    ::SetWindowPos(m_hWnd, nullptr, left, top, outerWidth, outerHeight, SWP_NOZORDER);
    return TRUE;
}

// The application's StartSystems fills in the error code. Without a game application the result is
// 0 and the code keeps the caller's value.
int CGameMainFrame::InitGame(int& error)
{
    CGameWinApp* app = GameApp();
    return app ? app->StartSystems(this, error) : 0;
}

// Nonzero means the cursor has been set and WM_SETCURSOR needs no further handling. CMainFrame
// replaces this test completely and does not call it.
int CGameMainFrame::HandleSetCursor()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_nWaitCursorCount > 0) {
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        return 1;
    }
    return 0;
}

// Menu and size/move loops pump messages inside Windows, shutting out the application's own loop;
// the timer keeps messages arriving meanwhile. Starts are not counted, so a second one does
// nothing and a single stop ends the timer.
void CGameMainFrame::StartModalTimer()
{
    if (!m_nModalTimer) {
        SetTimer(kModalLoopTimerId, GetModalTimerPeriod());
        m_nModalTimer = 1;
    }
}

// May be called with no timer running, as OnDestroy does: KillTimer then merely fails and the flag
// stays 0.
void CGameMainFrame::StopModalTimer()
{
    KillTimer(kModalLoopTimerId);
    m_nModalTimer = 0;
}

// Stores the client size rather than the outer size, because LoadFrame adds the frame itself; an
// outer size would make the window grow each time it was used. If the placement can't be read, the
// stored geometry is left alone.
void CGameMainFrame::StoreGeometryFromPlacement()
{
    WINDOWPLACEMENT wp = {};
    RECT client = {};
    if (GetWindowPlacement(&wp)) {
        GetClientRect(&client);
        StoreWindowGeometry(g_WindowGeometry.nFullScreen, client.right - client.left, client.bottom - client.top,
                            wp.rcNormalPosition.left, wp.rcNormalPosition.top);
    }
}

// The geometry is read and the timer killed first, while the window handle is still valid.
void CGameMainFrame::OnDestroy()
{
    StoreGeometryFromPlacement();
    StopModalTimer();
    CFrameWnd::OnDestroy();
}

// Windows keeps generating WM_PAINT for as long as the update region is not empty.
void CGameMainFrame::OnPaint()
{
    // The render step draws everything; the window only needs validating.
    ValidateRect(nullptr);
}

void CGameMainFrame::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of the command internally, so they are masked off: 0xF063
    // still counts as SC_CLOSE, 0xF060.
    if ((nID & 0xFFF0) == SC_CLOSE) {
        // Full screen ignores the Close command. The WM_CLOSE that FailStart posts is not a system
        // command and so is not held back here.
        if (g_WindowGeometry.nFullScreen)
            return;
        HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
        const UINT state = menu ? ::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) : 0;
        // GetMenuState returns -1 when the item does not exist. That value has every bit set and
        // would pass for a disabled item, so it is ruled out before the flags are tested.
        if (state != static_cast<UINT>(-1) && (state & (MF_DISABLED | MF_GRAYED)))
            return; // the user leaves through the game's own exits
    }
    CFrameWnd::OnSysCommand(nID, lParam);
}

// The base handler runs for its effect only; the application's permission is the answer. Without a
// game application the session may end.
BOOL CGameMainFrame::OnQueryEndSession()
{
    CFrameWnd::OnQueryEndSession();
    CGameWinApp* app = GameApp();
    return app ? app->GetEndSessionPermission() : TRUE;
}

void CGameMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kModalLoopTimerId) {
        // The modal loop is over (the filter hook would have taken it): stop the timer.
        StopModalTimer();
        return;
    }
    CFrameWnd::OnTimer(nIDEvent);
}

BOOL CGameMainFrame::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (HandleSetCursor())
        return TRUE;
    return CFrameWnd::OnSetCursor(pWnd, nHitTest, message);
}

// Windows sends this message before its menu loop starts pumping, so the timer is already set when
// the application's own loop stops running. OnExitMenuLoop is the other half of the pair.
void CGameMainFrame::OnEnterMenuLoop(BOOL bIsTrackPopupMenu)
{
    Default();
    StartModalTimer();
}

void CGameMainFrame::OnExitMenuLoop(BOOL bIsTrackPopupMenu)
{
    StopModalTimer();
    Default();
}

void CGameMainFrame::OnEnterSizeMove()
{
    Default();
    StartModalTimer();
}

void CGameMainFrame::OnExitSizeMove()
{
    StopModalTimer();
    Default();
}

void CGameMainFrame::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    Default();
    if (CGameWinApp* app = GameApp())
        app->SetAppActive(bActive);
}

// The parameters change places on the way: lParam goes first at full width, and wParam second,
// narrowed to int.
LRESULT CGameMainFrame::OnFileLoadedMessage(WPARAM wParam, LPARAM lParam)
{
    if (CGameWinApp* app = GameApp())
        app->OnFileLoaded(lParam, static_cast<int>(wParam));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// CMMORPGBaseMainFrame

IMPLEMENT_DYNCREATE(CMMORPGBaseMainFrame, CGameMainFrame)

BEGIN_MESSAGE_MAP(CMMORPGBaseMainFrame, CGameMainFrame)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_QUERYENDSESSION()
    ON_MESSAGE(WM_CALYXO_START_GAME, OnStartGame)
    ON_MESSAGE(WM_CALYXO_WEB_FETCH, OnWebFetchMessage)
END_MESSAGE_MAP()

BOOL CMMORPGBaseMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The window class is the main-window class name; the frame's own step follows.
    static std::wstring s_className;
    if (auto* app = dynamic_cast<CMMORPGBaseApp*>(AfxGetApp())) {
        // CREATESTRUCT keeps only a pointer, so the text sits in a static string that outlives
        // this call. It is set before the base step because CFrameWnd fills in a default class
        // when none is given.
        s_className = Widen(app->GetMainWindowClassName());
        cs.lpszClass = s_className.c_str();
    }
    return CGameMainFrame::PreCreateWindow(cs);
}

int CMMORPGBaseMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CGameMainFrame::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void CMMORPGBaseMainFrame::OnDestroy()
{
    CGameMainFrame::OnDestroy();
}

// Paints black until the game is ready, and again if UpdateTasks clears m_nReady. After that the
// class brush decides; CMainFrame registers none, so nothing is erased over the rendered picture.
BOOL CMMORPGBaseMainFrame::OnEraseBkgnd(CDC* pDC)
{
    if (!m_nReady) {
        RECT rc;
        GetClientRect(&rc);
        ::FillRect(pDC->GetSafeHdc(), &rc, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        return TRUE;
    }
    return static_cast<BOOL>(Default());
}

BOOL CMMORPGBaseMainFrame::OnQueryEndSession()
{
    return CGameMainFrame::OnQueryEndSession();
}

// InitGame is virtual, so CMainFrame's longer sequence runs here. The message returns 0 for
// success and failure alike; the outcome shows only in m_nReady and in the application's state.
LRESULT CMMORPGBaseMainFrame::OnStartGame(WPARAM, LPARAM)
{
    int error = 0;
    if (InitGame(error)) {
        m_nReady = 1;
        if (auto* app = dynamic_cast<CMMORPGBaseApp*>(AfxGetApp()))
            app->ArmLoopTimers();
    } else {
        FailStart(error);
    }
    return 0;
}

// Called from OnStartGame and from CMainFrame::UpdateTasks. The message box runs its own message
// loop, so the frames must be stopped and the failure marked before it opens.
void CMMORPGBaseMainFrame::FailStart(int code)
{
    if (auto* app = dynamic_cast<CMMORPGBaseApp*>(AfxGetApp())) {
        app->SetFrameInterval(0); // no frame runs under the message or after it
        app->MarkStartFailed();
    }
    ReportInitFailure(code);
    // Posted, not sent, so the window is not destroyed while the method that called FailStart is
    // still running on it.
    PostMessage(WM_CLOSE);
}

LRESULT CMMORPGBaseMainFrame::OnWebFetchMessage(WPARAM code, LPARAM data)
{
    if (auto* app = dynamic_cast<CMMORPGBaseApp*>(AfxGetApp()))
        return app->GetWebFetches().OnWebFetchMessage(static_cast<int>(code), data);
    // No application: a line's copy is still ours to free.
    if (code == 1 && data)
        HeapFree(GetProcessHeap(), 0, reinterpret_cast<void*>(data));
    return 0;
}

// Does nothing without the application, and drops the result that says whether a program was
// found.
void CMMORPGBaseMainFrame::OpenWebPage(const wchar_t* address)
{
    if (auto* app = dynamic_cast<CMMORPGBaseApp*>(AfxGetApp()))
        app->OpenWebPage(address);
}

// The fixed text takes 32 characters and an int at most 11, so 80 leaves ample room. Code 12 gives
// "Failed to initialize 3D-system(12)".
std::wstring InitFailureText(int code)
{
    wchar_t text[80];
    swprintf(text, 80, L"Failed to initialize 3D-system(%d)", code);
    return text;
}

void CMMORPGBaseMainFrame::ReportInitFailure(int code)
{
    AfxMessageBox(InitFailureText(code).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------------------------------------
// CMainFrame

IMPLEMENT_DYNCREATE(CMainFrame, CMMORPGBaseMainFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CMMORPGBaseMainFrame)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
    ON_WM_MBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_ACTIVATE()
    ON_WM_ACTIVATEAPP()
    ON_WM_KILLFOCUS()
    ON_WM_CANCELMODE()
END_MESSAGE_MAP()

CMainFrame::~CMainFrame()
{
    // Runs for every destroyed frame, including one whose InitGame stopped before DirectInput was
    // created.
    g_UIInput.ReleaseDirectInput();
    CUIImeWindow::Release();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMMORPGBaseMainFrame::PreCreateWindow(cs))
        return FALSE;
    // Dropping the sunken edge leaves that space to the client area; WS_EX_APPWINDOW puts the
    // window on the taskbar.
    cs.dwExStyle = (cs.dwExStyle & ~WS_EX_CLIENTEDGE) | WS_EX_APPWINDOW;
    // Replaces whatever style the base steps chose, including the 0 for full screen.
    cs.style = static_cast<LONG>(kMainFrameStyle);
    // An MFC-registered class: no cursor, no background, the application's icon. The window
    // therefore does not carry the main-window class name.
    HICON icon = nullptr;
    if (auto* app = dynamic_cast<CMMORPGBaseApp*>(AfxGetApp()))
        icon = app->GetWindowClassIcon();
    cs.lpszClass = AfxRegisterWndClass(0, nullptr, nullptr, icon);
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CMMORPGBaseMainFrame::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

// The IME window sees each message before MFC does. A zero result means it took the message, which
// is then answered with 0. It works on a copy of lParam, and any change it makes there is what the
// base class receives.
LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    intptr_t lp = lParam;
    if (!CUIImeWindow::HandleWindowMessage(message, wParam, &lp))
        return 0;
    return CMMORPGBaseMainFrame::WindowProc(message, wParam, lp);
}

// keyDown stays -1 for anything but a key message. Only WM_KEYDOWN gives 1, so Alt combinations
// never get a character looked up, though they still reach the UI input. Returning TRUE for a
// consumed key stops the message from being translated or dispatched.
BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    int keyDown = -1;
    switch (pMsg->message) {
    case WM_KEYDOWN: keyDown = 1; break;
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: keyDown = 0; break;
    default: break;
    }
    if (keyDown >= 0 && TranslateKey(pMsg, keyDown) == 0)
        return TRUE;
    return CMMORPGBaseMainFrame::PreTranslateMessage(pMsg);
}

int CMainFrame::TranslateKey(MSG* pMsg, int keyDown)
{
    int virtualKey = static_cast<int>(pMsg->wParam);
    bool throughIme = false;
    // VK_PROCESSKEY means the IME has already taken the key. The real key is fetched back from it,
    // and throughIme tells the UI input where it came from.
    if (virtualKey == VK_PROCESSKEY) {
        virtualKey = static_cast<int>(ImmGetVirtualKey(pMsg->hwnd));
        throughIme = true;
    }
    BYTE keys[256];
    if (!::GetKeyboardState(keys))
        return 1;
    // Bit 0x80 of a key's state byte means held down; the low bit is only the toggle state.
    const bool ctrl = (keys[VK_CONTROL] & 0x80) != 0;
    const bool shift = (keys[VK_SHIFT] & 0x80) != 0;
    const bool alt = (keys[VK_MENU] & 0x80) != 0;
    uint16_t character = 0;
    // With Ctrl held the translation would give control codes, such as 0x03 for Ctrl+C, so the
    // character stays 0.
    if (keyDown && !ctrl) {
        WORD ascii = 0;
        // Bits 16 to 23 of lParam hold the scan code: 0x001E0001 gives 0x1E.
        const UINT scan = (static_cast<UINT>(pMsg->lParam) >> 16) & 0xFF;
        // Only a result of exactly one character is kept. No translation (0) and two characters
        // (2) both leave 0.
        if (::ToAsciiEx(static_cast<UINT>(virtualKey), scan, keys, &ascii, 0, ::GetKeyboardLayout(0)) == 1)
            character = static_cast<uint16_t>(ascii & 0xFF);
    }
    // Bit 24 marks extended keys such as the arrows. Bit 30 says the key was already down, which
    // on a key-down message means auto-repeat.
    const bool extended = (pMsg->lParam & (1 << 24)) != 0;
    const bool previous = (pMsg->lParam & (1 << 30)) != 0;
    return g_UIInput.OnKeyMessage(pMsg->message, virtualKey, character, extended, previous, ctrl, shift, alt,
                                  throughIme)
               ? 1
               : 0;
}

// Each step runs only if the one before it succeeded, and a 0 makes OnStartGame call FailStart
// with the code. DirectInput is given the window handle, so this cannot run before the window
// exists.
int CMainFrame::InitGame(int& error)
{
    auto* app = GetBenchmarkApp();
    if (!app || !app->OpenIndexTables())
        return 0; // the code stays 0
    if (!g_UIInput.CreateDirectInput(AfxGetInstanceHandle(), m_hWnd)) {
        error = 12;
        return 0;
    }
    if (!CMMORPGBaseMainFrame::InitGame(error))
        return 0;
    return BuildGameTaskTree(error);
}

int CMainFrame::UpdateTasks(float seconds)
{
    RunTaskUpdate(seconds);
    // The start screen opens only once its zone is entered: an entry that cannot finish (the
    // zone table unreadable) would leave a black window for ever. The game cannot start, as
    // without its data.
    if (m_nReady && g_GraphicsTask.HasZoneEntryFailed()) {
        // Cleared before FailStart, whose message box pumps messages: an update arriving meanwhile
        // must not report the failure a second time.
        m_nReady = 0;
        FailStart(0);
    }
    return 1;
}

// Returns 0 without calling EndScene when the scene could not begin. Once begun, it is ended even
// if the device is unusable and nothing was drawn.
int CMainFrame::Render()
{
    g_UICursor.UpdateShape();
    if (!g_GraphicsTask.BeginScene())
        return 0;
    if (g_GraphicsTask.HasDevice() && g_GraphicsTask.IsDeviceUsable()) {
        g_RootTask.DrawTree();
        g_UICursor.Update();
        g_GraphicsTask.DrawFrameOverlays(GetBrightnessOption());
        // Comes after the tree, the cursor and the overlays, while the scene is still open.
        StepScreenshot();
    }
    g_GraphicsTask.EndScene();
    return 1;
}

int CMainFrame::HandleSetCursor()
{
    // The game's own cursor takes the pointer whenever its images are loaded, whether the device
    // shows it as its hardware cursor or the UI draws it; without images the Windows cursor stays.
    // The decision reads the cursor's stored position, the same one its shape and its drawn quad
    // follow, synced first: the idle pass that stores it may not have run since the pointer came
    // in (a slow frame, or a pointer resting over the window at start), and a stale position
    // outside would keep the Windows arrow until the pointer moves again.
    g_UICursor.SyncPosition();
    if (g_UICursor.GetImageCount() > 0) {
        POINT pt = g_UICursor.GetPosition();
        RECT rc;
        // Converts the local copy; the cursor's stored position stays in screen coordinates.
        ScreenToClient(&pt);
        GetClientRect(&rc);
        if (::PtInRect(&rc, pt)) {
            ::SetCursor(nullptr);
            g_UICursor.Show(true);
            return 1;
        }
    }
    // Reached without cursor images or with the pointer outside the client area, such as on the
    // title bar.
    g_UICursor.Show(false);
    auto* app = dynamic_cast<CMMORPGBaseApp*>(AfxGetApp());
    HCURSOR cursor = app ? app->GetWindowClassCursor() : nullptr;
    // The comparison skips needless calls. After the game cursor hid the Windows one, GetCursor
    // returns null, so the application's cursor is set again.
    if (cursor && ::GetCursor() != cursor)
        ::SetCursor(cursor);
    return 1;
}

void CMainFrame::OnSetFocus(CWnd* pOldWnd)
{
    CMMORPGBaseMainFrame::OnSetFocus(pOldWnd);
}

// A maximized or other size message leaves the volume as it was.
void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CMMORPGBaseMainFrame::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED || nType == SIZE_RESTORED)
        GetSoundManager().ApplyVolumeOptions(nType == SIZE_MINIMIZED ? 1 : 0);
}

// Capture keeps mouse messages coming when the pointer leaves the window, so the release is not
// missed. Left then right gives 0x03; releasing left leaves 0x02 and the capture stays until right
// goes up too.
void CMainFrame::ButtonDown(uint8_t bit, uint8_t kind, UINT flags, CPoint point)
{
    SetCapture();
    m_nCapture |= bit;
    g_UIInput.PushMouseEvent(kind, MouseEventButtons(flags, false), point.x, point.y, 0);
}

void CMainFrame::ButtonUp(uint8_t bit, uint8_t kind, UINT flags, CPoint point)
{
    // The complement is computed as an int, so it is narrowed back: for bit 0x01 the mask is 0xFE.
    m_nCapture &= static_cast<uint8_t>(~bit);
    if (!m_nCapture)
        ::ReleaseCapture();
    g_UIInput.PushMouseEvent(kind, MouseEventButtons(flags, false), point.x, point.y, 0);
}

void CMainFrame::OnLButtonDown(UINT f, CPoint p) { ButtonDown(0x01, MOUSE_LEFT_DOWN, f, p); }
// A double-click message stands in for the second button-down, so it sets the capture bit that the
// following button-up clears.
void CMainFrame::OnLButtonDblClk(UINT f, CPoint p) { ButtonDown(0x01, MOUSE_LEFT_DOUBLE, f, p); }
void CMainFrame::OnLButtonUp(UINT f, CPoint p) { ButtonUp(0x01, MOUSE_LEFT_UP, f, p); }
void CMainFrame::OnRButtonDown(UINT f, CPoint p) { ButtonDown(0x02, MOUSE_RIGHT_DOWN, f, p); }
void CMainFrame::OnRButtonDblClk(UINT f, CPoint p) { ButtonDown(0x02, MOUSE_RIGHT_DOUBLE, f, p); }
void CMainFrame::OnRButtonUp(UINT f, CPoint p) { ButtonUp(0x02, MOUSE_RIGHT_UP, f, p); }
void CMainFrame::OnMButtonDown(UINT f, CPoint p) { ButtonDown(0x04, MOUSE_MIDDLE_DOWN, f, p); }
void CMainFrame::OnMButtonDblClk(UINT f, CPoint p) { ButtonDown(0x04, MOUSE_MIDDLE_DOUBLE, f, p); }
void CMainFrame::OnMButtonUp(UINT f, CPoint p) { ButtonUp(0x04, MOUSE_MIDDLE_UP, f, p); }

// Moves name no button of their own, so the held ones are included: dragging with left and Ctrl
// gives 0x05.
void CMainFrame::OnMouseMove(UINT nFlags, CPoint point)
{
    g_UIInput.PushMouseEvent(MOUSE_MOVE, MouseEventButtons(nFlags, true), point.x, point.y, 0);
}

// Unlike the other mouse messages, the wheel reports screen coordinates, hence the conversion. A
// notch is 120 units: 240 gives 2 and -120 gives -1, with fractions cut toward zero.
BOOL CMainFrame::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    POINT client = {pt.x, pt.y};
    ScreenToClient(&client);
    g_UIInput.PushMouseEvent(MOUSE_WHEEL, MouseEventButtons(nFlags, false), client.x, client.y, zDelta / 120);
    return TRUE;
}

void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CMMORPGBaseMainFrame::OnActivate(nState, pWndOther, bMinimized);
    const bool inactive = (nState == WA_INACTIVE);
    // Minimized mutes in any case; merely inactive mutes only when the sound manager does not keep
    // sound in the background.
    const bool mute = bMinimized || (inactive && !GetSoundManager().KeepsSoundInBackground());
    GetSoundManager().ApplyVolumeOptions(mute ? 1 : 0);
    if (inactive)
        AbortReplay();
}

// A full-screen window would go on covering the program switched to, so it drops to the bottom and
// minimizes. SWP_NOACTIVATE keeps the reordering from taking activation back.
void CMainFrame::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    CGameMainFrame::OnActivateApp(bActive, dwThreadID);
    if (g_WindowGeometry.nFullScreen && !bActive) {
        ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        ShowWindow(SW_MINIMIZE);
    }
}

// Keys released after this point are reported to another window, so the UI has to be told that the
// focus is gone.
void CMainFrame::OnKillFocus(CWnd* pNewWnd)
{
    Default();
    g_UIManager.OnFocusLost();
}

void CMainFrame::OnCancelMode()
{
    // Windows cancels the drag and the button-up may never arrive. A stale 0x01 would outlast a
    // later right click, 0x03 back to 0x01, and the capture would not be released.
    if (m_nCapture) {
        m_nCapture = 0;
        ::ReleaseCapture();
        g_UIManager.OnFocusLost();
    }
    Default();
}
