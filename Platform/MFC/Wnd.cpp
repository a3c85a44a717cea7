/*
 * Binds window handles to C++ objects and turns the messages Windows delivers into calls of
 * handlers found in the objects' message maps. A message enters at AfxWndProc, which looks the
 * handle up in the permanent map; AfxCallWndProc records it as the thread's current message and
 * calls WindowProc, which tries OnWndMsg and falls back to DefWindowProc. Creation goes through
 * CreateEx, where a hook attaches the object before the first message, and a window's life ends in
 * OnNcDestroy, which detaches it. Windows and menus without an object of their own get temporary
 * per-thread wrappers. The rest registers window classes and ties menus and device contexts to the
 * lifetime of their objects.
 */
#include "Platform/MFC/Wnd.h"

#include "Platform/MFC/Exception.h"
#include "Platform/MFC/FrameWnd.h"
#include "Platform/MFC/WinApp.h"

#include <map>
#include <memory>
#include <set>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)
IMPLEMENT_DYNCREATE(CMenu, CObject)

const CWnd CWnd::wndTop(HWND_TOP);
// These objects carry special insert-after values, not real windows. They are meant as
// pWndInsertAfter for SetWindowPos, which reads just m_hWnd, and the destructor excludes them by
// address so that it does not look such a value up.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// The names under which AfxEndDeferRegisterClass registers the two shared classes; PreCreateWindow
// falls back to the first when a window names no class.
const TCHAR _afxWnd[] = _T("AfxWnd");
const TCHAR _afxWndFrameOrView[] = _T("AfxFrameOrView");

// Handle maps. Permanent objects (attached windows) are shared by all threads; temporary
// wrappers handed out by FromHandle belong to the thread that asked and live until its next
// idle pass.
struct AfxWndInternals {
    // Guards the permanent map and the set of class names in AfxRegisterWndClass. The temporary
    // maps need no lock, because each thread has its own.
    static CRITICAL_SECTION& Lock()
    {
        static CRITICAL_SECTION cs = [] {
            CRITICAL_SECTION c;
            InitializeCriticalSection(&c);
            return c;
        }();
        return cs;
    }
    static std::map<HWND, CWnd*>& Permanent()
    {
        // Allocated once and not freed, so a CWnd destroyed while the program shuts down still
        // finds a live map to look itself up in.
        static std::map<HWND, CWnd*>* m = new std::map<HWND, CWnd*>;
        return *m;
    }
    // A thread's temporary wrappers. They live on the heap behind a plain thread-local pointer
    // and AfxTermThread frees them: the runtime destroys thread-local objects that have a
    // destructor only after it has already freed their thread-local storage at thread exit, so
    // maps held there directly would be torn down in freed memory, corrupting the heap.
    struct TempMaps {
        std::map<HWND, std::unique_ptr<CWnd>> windows;
        std::map<HMENU, std::unique_ptr<CMenu>> menus;
    };
    // Returns the pointer by reference so that Maps can fill it on first use and FreeTempMaps can
    // reset it.
    static TempMaps*& ThreadTempMaps()
    {
        static thread_local TempMaps* p = nullptr;
        return p;
    }
    static TempMaps& Maps()
    {
        TempMaps*& p = ThreadTempMaps();
        if (p == nullptr)
            p = new TempMaps;
        return *p;
    }
    static std::map<HWND, std::unique_ptr<CWnd>>& Temporary() { return Maps().windows; }
    static std::map<HMENU, std::unique_ptr<CMenu>>& TemporaryMenus() { return Maps().menus; }
    // Frees the calling thread's maps (their wrappers first let go of their handles).
    static void FreeTempMaps()
    {
        TempMaps*& p = ThreadTempMaps();
        // Tested here rather than through Maps(), which would allocate the maps of a thread that
        // never used them just to free them again.
        if (p == nullptr)
            return;
        // Must come before the delete: it clears the handles in the wrappers, and a CMenu still
        // holding one would destroy a menu it does not own.
        CWnd::DeleteTempMap();
        delete p;
        // Reset so that a later FromHandle on this thread builds new maps instead of using freed
        // memory.
        p = nullptr;
    }
    // A null w removes the entry; otherwise the handle maps to w from now on, replacing an earlier
    // entry for the same handle.
    static void SetPermanent(HWND h, CWnd* w)
    {
        EnterCriticalSection(&Lock());
        if (w)
            Permanent()[h] = w;
        else
            Permanent().erase(h);
        LeaveCriticalSection(&Lock());
    }

    // Window-creation hook: attaches the window being created by CreateEx to its object before
    // the window receives its first message, and routes its messages through AfxWndProc.
    static LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
    {
        _AFX_THREAD_STATE* state = AfxGetThreadState();
        // m_pWndInit is non-null only between AfxHookWindowCreate and the first window the hook
        // accepts. Other windows created on this thread pass through untouched.
        if (code == HCBT_CREATEWND && state->m_pWndInit) {
            HWND hWnd = reinterpret_cast<HWND>(wParam);
            // A class name over 31 characters arrives cut off, and still cannot equal either of
            // the short names compared below.
            TCHAR cls[32] = {};
            ::GetClassName(hWnd, cls, 32);
            // The input-method windows that Windows creates alongside a first top-level window
            // are not ours.
            if (lstrcmpi(cls, _T("IME")) != 0 && lstrcmpi(cls, _T("MSCTFIME UI")) != 0) {
                CWnd* pWnd = state->m_pWndInit;
                // Cleared before anything else so that a child created during this window's
                // WM_CREATE is not attached to the same object. The null also tells
                // AfxUnhookWindowCreate that the attachment took place.
                state->m_pWndInit = nullptr;
                pWnd->Attach(hWnd);
                WNDPROC old = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hWnd, GWLP_WNDPROC));
                // The previous procedure (that of a system control, or ::DefWindowProc for the
                // classes registered here) becomes the fallback in CWnd::DefWindowProc. AfxWndProc
                // itself must not be stored there, or an unhandled message would come back to it
                // without end.
                if (old != AfxWndProc) {
                    ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
                    pWnd->m_pfnSuper = old;
                }
            }
        }
        return ::CallNextHookEx(state->m_hHookOldCbtFilter, code, wParam, lParam);
    }
};

void AFXAPI AfxHookWindowCreate(CWnd* pWnd)
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    // Installed once per thread and then left in place; between creations it does nothing because
    // m_pWndInit is null. AfxRemoveCreateHook takes it out.
    if (!state->m_hHookOldCbtFilter)
        state->m_hHookOldCbtFilter = ::SetWindowsHookEx(WH_CBT, AfxWndInternals::CbtFilterHook, nullptr, ::GetCurrentThreadId());
    state->m_pWndInit = pWnd;
}

BOOL AFXAPI AfxUnhookWindowCreate()
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    // Leaves the hook installed and just ends the pending attachment. A pointer still set means
    // the hook saw no suitable window; without clearing it, the next unrelated window of this
    // thread would be bound to this object.
    if (state->m_pWndInit) {
        state->m_pWndInit = nullptr;
        return FALSE; // the window was never attached
    }
    return TRUE;
}

void AFXAPI AfxRemoveCreateHook()
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (state->m_hHookOldCbtFilter) {
        ::UnhookWindowsHookEx(state->m_hHookOldCbtFilter);
        // The null lets a later AfxHookWindowCreate install the hook again.
        state->m_hHookOldCbtFilter = nullptr;
    }
}

CWnd::~CWnd()
{
    if (m_hWnd && this != &wndTop && this != &wndBottom && this != &wndTopMost && this != &wndNoTopMost) {
        // An object going away while its window lives: the window must not call into it.
        if (FromHandlePermanent(m_hWnd) == this) {
            // Windows lets only the creating thread destroy a window, so from another thread the
            // object merely leaves the map. By now the object is a plain CWnd: overrides in
            // derived classes no longer run for the messages DestroyWindow sends, so a class that
            // needs them has to destroy its window earlier.
            if (::IsWindow(m_hWnd) && ::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId())
                DestroyWindow();
            else
                Detach();
        }
    }
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    // The lock covers the lookup, not the lifetime of the object returned.
    EnterCriticalSection(&AfxWndInternals::Lock());
    auto& m = AfxWndInternals::Permanent();
    auto it = m.find(hWnd);
    CWnd* w = it == m.end() ? nullptr : it->second;
    LeaveCriticalSection(&AfxWndInternals::Lock());
    return w;
}

CWnd* PASCAL CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    // The attached object wins, even when this thread still has a temporary wrapper from before
    // the window was attached.
    if (CWnd* w = FromHandlePermanent(hWnd))
        return w;
    auto& temp = AfxWndInternals::Temporary();
    auto it = temp.find(hWnd);
    if (it != temp.end())
        return it->second.get();
    CWnd* w = new CWnd(hWnd);
    // The map owns the wrapper, so callers must neither delete it nor keep it beyond the next
    // DeleteTempMap on this thread.
    temp[hWnd].reset(w);
    return w;
}

void PASCAL CWnd::DeleteTempMap()
{
    auto& temp = AfxWndInternals::Temporary();
    for (auto& e : temp)
        e.second->m_hWnd = nullptr; // a temporary wrapper never owns its window
    temp.clear();
    // Menu wrappers expire in the same pass, so pointers from CMenu::FromHandle die together with
    // those from CWnd::FromHandle.
    CMenu::DeleteTempMap();
}

void PASCAL CWnd::FreeTempMaps()
{
    AfxWndInternals::FreeTempMaps();
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // An object holds one window at a time: a null handle, or a second one without a Detach in
    // between, is refused. Attach leaves the window procedure alone; the creation hook and
    // SubclassWindow replace it.
    if (!hWndNew || m_hWnd)
        return FALSE;
    m_hWnd = hWndNew;
    AfxWndInternals::SetPermanent(hWndNew, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    // The entry is removed only if it names this object, so a temporary wrapper that lets go of a
    // handle does not unregister the window's real object. The window itself lives on.
    if (h && FromHandlePermanent(h) == this)
        AfxWndInternals::SetPermanent(h, nullptr);
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Attached before the procedure is swapped, so that AfxWndProc finds the object from the first
    // message it gets.
    if (!Attach(hWnd))
        return FALSE;
    WNDPROC old = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    if (old != AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

HWND CWnd::UnsubclassWindow()
{
    // Needs m_hWnd, so Detach has to come last. The old procedure goes back first; after that,
    // messages no longer reach AfxWndProc.
    if (m_pfnSuper)
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // An override may change any field of cs before the window is created, or return FALSE to
    // cancel the creation.
    if (!cs.lpszClass) {
        // Child windows get the framework's plain window class.
        AfxDeferRegisterClass(AFX_WND_REG);
        cs.lpszClass = _afxWnd;
    }
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    // WS_CHILD is forced on, so nID is the child's control identifier. pContext travels as the
    // creation parameter and reaches the window in CREATESTRUCT::lpCreateParams.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Width and height in unsigned arithmetic: the default rectangle's CW_USEDEFAULT corners
    // then give CW_USEDEFAULT sizes, as Windows expects.
    int w = static_cast<int>(static_cast<UINT>(rect.right) - static_cast<UINT>(rect.left));
    // For example, top = CW_USEDEFAULT (0x80000000) and bottom = 0 give 0 - 0x80000000 =
    // 0x80000000, which is CW_USEDEFAULT again; the signed subtraction would overflow. Ordinary
    // corners such as 100 and 340 give 240 as usual.
    int h = static_cast<int>(static_cast<UINT>(rect.bottom) - static_cast<UINT>(rect.top));
    // Windows uses one parameter for both meanings: the control identifier of a child window, or
    // the menu handle of a top-level one.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, w, h,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y, int nWidth,
                    int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    // The arguments are gathered in a structure so that PreCreateWindow can alter them; from there
    // on only cs counts.
    CREATESTRUCT cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // Runs the same cleanup as after a destroyed window. A class that deletes itself in
        // PostNcDestroy is gone when FALSE comes back, so the caller must not touch such an
        // object.
        PostNcDestroy();
        return FALSE;
    }
    // Armed as late as possible, because the next window this thread creates takes the object.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                                 cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    if (!AfxUnhookWindowCreate()) {
        // The hook never saw the window (creation refused before it): the object was not
        // attached; let it clean up as after a destroyed window.
        PostNcDestroy();
        return FALSE;
    }
    // WM_NCDESTROY has already run PostNcDestroy in this case. Calling it here as well would clean
    // up twice, and the object may no longer exist.
    if (!hWnd) {
        // The window was attached and destroyed again during creation (WM_CREATE returned -1).
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND h = m_hWnd;
    // Read before the call: for an attached window, WM_NCDESTROY clears m_hWnd and PostNcDestroy
    // may delete the object. Afterwards a member is touched only if the window was not attached to
    // this object.
    BOOL permanent = FromHandlePermanent(h) == this;
    BOOL ok = ::DestroyWindow(h);
    // A window that was not attached (a temporary wrapper) is forgotten here; attached objects
    // were detached by WM_NCDESTROY.
    if (!permanent)
        m_hWnd = nullptr;
    return ok;
}

LRESULT CWnd::Default()
{
    // Replays the message as it arrived, not the arguments a handler was given or has changed. It
    // is meaningful only while a handler runs, since AfxCallWndProc puts the outer message back
    // afterwards.
    const MSG& m = AfxGetThreadState()->m_lastSentMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window with a saved procedure keeps the behaviour of its own class, such as an edit
    // control's typing. CallWindowProc is required because the saved value may be a special handle
    // and not a plain function address.
    if (m_pfnSuper)
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    // lResult stays 0 when a handler without a return value took the message; the default
    // procedure runs only if nothing handled it.
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::PostNcDestroy()
{
    // Plain windows are owned by whoever created them.
}

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // Goes from the target window outwards, so the innermost object may claim a key before its
    // parents do. Windows without an attached object are skipped, and hWndStop itself is still
    // asked. If hWndStop is not on the path, the walk ends at the outermost window.
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // An edit control with identifier 1001 reporting EN_CHANGE sends wParam 0x030003E9, giving nID
    // 1001 and nCode 0x0300. An accelerator has 1 in the high word but no control handle, so its
    // code becomes 0 and it reaches the same handler as the menu item.
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    // Menus and accelerators (no control) are plain commands, code 0.
    int nCode = hWndCtrl ? HIWORD(wParam) : 0;
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    // Searches the class's own map first, then those of its bases. An entry with another signature
    // does not end the search, as it may only be called with the arguments its signature names.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map->lpEntries, WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom));
        if (e && e->nSig == AfxSigNotify_v) {
            (this->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(hdr, pResult);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    // Declines the reflected message, so the parent goes on to look for its own handler.
    return FALSE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    // Owner drawing is reflected to the control's own object when it has one.
    if (message == WM_DRAWITEM && wParam != 0 && lParam) {
        // A wParam of 0 means a menu sent the message, and then hwndItem is not a window; CtlType
        // is checked for the same reason. If the control declines, the message goes on to this
        // window's own map below.
        const DRAWITEMSTRUCT* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (dis->CtlType != ODT_MENU) {
            CWnd* child = FromHandlePermanent(dis->hwndItem);
            if (child && child->OnChildNotify(message, wParam, lParam, &lResult)) {
                if (pResult)
                    *pResult = lResult;
                return TRUE;
            }
        }
    }
    // The control-colour messages share one handler (ON_WM_CTLCOLOR).
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        const AFX_MSGMAP_ENTRY* e = nullptr;
        for (const AFX_MSGMAP* map = GetMessageMap(); map && !e; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
            e = FindMessageEntry(map->lpEntries, AFX_WM_CTLCOLOR, 0, 0);
        // Without a matching handler the message counts as unhandled, and the default procedure
        // supplies the brush.
        if (!e || e->nSig != AfxSig_hDWw)
            return FALSE;
        // Exists only for this call, so the handler must not keep the pointer.
        CDC dc(reinterpret_cast<HDC>(wParam));
        // The seven messages are consecutive, so the difference gives the CTLCOLOR_ number:
        // WM_CTLCOLOREDIT is 0x0133 - 0x0132 = 1, and WM_CTLCOLORSTATIC is 0x0138 - 0x0132 = 6.
        HBRUSH brush = (this->*reinterpret_cast<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(e->pfn))(
            &dc, FromHandle(reinterpret_cast<HWND>(lParam)), message - WM_CTLCOLORMSGBOX);
        if (pResult)
            *pResult = reinterpret_cast<LRESULT>(brush);
        return TRUE;
    }
    // Commands and notifications are looked up by identifier and code in OnCommand and OnNotify,
    // so they return here and do not enter the general lookup below.
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        if (OnNotify(wParam, lParam, &lResult)) {
            if (pResult)
                *pResult = lResult;
            return TRUE;
        }
        return FALSE;
    }

    // The search starts at the most derived class and stops at the first hit, so an entry there
    // hides one for the same message in a base class.
    const AFX_MSGMAP_ENTRY* e = nullptr;
    for (const AFX_MSGMAP* map = GetMessageMap(); map && !e; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        e = FindMessageEntry(map->lpEntries, message, 0, 0);
    if (!e)
        return FALSE;

    CWnd* self = this;
    const AFX_PMSG pfn = e->pfn;
// Casts the stored generic pointer back to the handler's real type. The compiler cannot check
// this, so the signature code in the entry must match the handler exactly, or the call passes
// wrong arguments.
#define AFX_CALL(type) (self->*reinterpret_cast<type>(pfn))
    // The signature, not the message, decides how wParam and lParam are unpacked. Cases without a
    // return value leave lResult at 0.
    switch (e->nSig) {
    case AfxSig_vv:
        AFX_CALL(void (CWnd::*)())();
        break;
    case AfxSig_bv:
        lResult = AFX_CALL(BOOL (CWnd::*)())();
        break;
    case AfxSig_is:
        lResult = AFX_CALL(int (CWnd::*)(LPCREATESTRUCT))(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_vwii:
        AFX_CALL(void (CWnd::*)(UINT, int, int))(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case AfxSig_vii:
        // The halves go through short to keep their sign, as positions left of or above the origin
        // are negative: lParam 0x0014FFF6 gives x = -10 and y = 20.
        AFX_CALL(void (CWnd::*)(int, int))(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case AfxSig_vW:
        // A window without an attached object arrives as a temporary wrapper here and in the other
        // cases that use FromHandle, so handlers must not store the pointer.
        AFX_CALL(void (CWnd::*)(CWnd*))(FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case AfxSig_vwp:
        AFX_CALL(void (CWnd::*)(UINT, CPoint))(static_cast<UINT>(wParam), CPoint(lParam));
        break;
    case AfxSig_bwsp:
        // The high word is the signed wheel distance: 0xFF88 becomes -120, one notch towards the
        // user. The low word holds the key flags.
        lResult = AFX_CALL(BOOL (CWnd::*)(UINT, short, CPoint))(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), CPoint(lParam));
        break;
    case AfxSig_vwWb:
        AFX_CALL(void (CWnd::*)(UINT, CWnd*, BOOL))(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam) != 0);
        break;
    case AfxSig_vbh:
        AFX_CALL(void (CWnd::*)(BOOL, DWORD))(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
        break;
    case AfxSig_bD: {
        CDC dc(reinterpret_cast<HDC>(wParam));
        lResult = AFX_CALL(BOOL (CWnd::*)(CDC*))(&dc);
        break;
    }
    case AfxSig_vwl:
        AFX_CALL(void (CWnd::*)(UINT, LPARAM))(static_cast<UINT>(wParam), lParam);
        break;
    case AfxSig_vt:
        AFX_CALL(void (CWnd::*)(UINT_PTR))(static_cast<UINT_PTR>(wParam));
        break;
    case AfxSig_bWww:
        lResult = AFX_CALL(BOOL (CWnd::*)(CWnd*, UINT, UINT))(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vb:
        AFX_CALL(void (CWnd::*)(BOOL))(static_cast<BOOL>(wParam));
        break;
    case AfxSig_vwww:
        AFX_CALL(void (CWnd::*)(UINT, UINT, UINT))(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vbw:
        AFX_CALL(void (CWnd::*)(BOOL, UINT))(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case AfxSig_vMINMAX:
        AFX_CALL(void (CWnd::*)(MINMAXINFO*))(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case AfxSig_lp:
        lResult = AFX_CALL(LRESULT (CWnd::*)(CPoint))(CPoint(lParam));
        break;
    case AfxSig_iWww:
        lResult = AFX_CALL(int (CWnd::*)(CWnd*, UINT, UINT))(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vWl:
        // Differs from AfxSig_vW in taking the window from lParam, which is where
        // WM_CAPTURECHANGED carries the window gaining the capture.
        AFX_CALL(void (CWnd::*)(CWnd*))(FromHandle(reinterpret_cast<HWND>(lParam)));
        break;
    case AfxSig_lwl:
        lResult = AFX_CALL(LRESULT (CWnd::*)(WPARAM, LPARAM))(wParam, lParam);
        break;
    // An unknown signature counts as unhandled, so the message still gets default processing.
    default:
        return FALSE;
    }
#undef AFX_CALL
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetNextWindow(child, GW_HWNDNEXT)) {
        // With bOnlyPerm the object is called directly and children without one get nothing,
        // although their own children are still visited when bDeep is set. Otherwise the message
        // goes to each child through its window procedure.
        if (bOnlyPerm) {
            if (CWnd* w = FromHandlePermanent(child))
                AfxCallWndProc(w, child, message, wParam, lParam);
        } else {
            ::SendMessage(child, message, wParam, lParam);
        }
        if (bDeep && ::GetTopWindow(child)) {
            // Lends the child an object for the recursion, since it may have none. It is never
            // attached, and the handle is cleared before the destructor runs.
            CWnd tmp(child);
            tmp.SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
            tmp.m_hWnd = nullptr;
        }
    }
}

void CWnd::GetWindowText(CString& out) const
{
    // The extra character is for the terminator. The reported length may exceed the real text, so
    // ReleaseBuffer then cuts the string at the terminator.
    int n = ::GetWindowTextLength(m_hWnd);
    ::GetWindowText(m_hWnd, out.GetBufferSetLength(n + 1), n + 1);
    out.ReleaseBuffer();
}

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongPtr(hWnd, GWL_STYLE));
    // Removal comes first, so a bit named in both masks ends up set: style 0110 with remove 0010
    // and add 0001 gives 0101. FALSE means that nothing changed.
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtr(hWnd, GWL_STYLE, static_cast<LONG_PTR>(newStyle));
    // Windows caches frame data, so a changed border or caption shows only after a call with
    // SWP_FRAMECHANGED, which callers pass in nFlags. The fixed flags keep position, size, order
    // and activation as they are.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongPtr(hWnd, GWL_EXSTYLE));
    // Same rule as in ModifyStyle, applied to the extended style bits.
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtr(hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(newStyle));
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

// A RECT is laid out as two POINTs, left/top and right/bottom, and each is converted on its own.
void CWnd::ClientToScreen(LPRECT rc) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(rc));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(rc) + 1);
}

void CWnd::ScreenToClient(LPRECT rc) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(rc));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(rc) + 1);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // A null pWndInsertAfter equals HWND_TOP, so the window moves to the top of the order unless
    // nFlags contains SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    CRect rc;
    GetWindowRect(&rc);
    CRect area;
    HWND owner = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    // A hidden or minimized owner has no useful place on the screen, so the work area of the
    // primary monitor is used instead.
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner))
        ::GetWindowRect(owner, &area);
    else
        ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    // An area from 0 to 1920 and a window 400 wide give x = 0 + (1920 - 400) / 2 = 760. A window
    // wider than the area extends past it on both sides.
    int x = area.left + (area.Width() - rc.Width()) / 2;
    int y = area.top + (area.Height() - rc.Height()) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND h = m_hWnd;
    // ::GetParent returns the owner of a popup window. The WS_CHILD test therefore ends the climb
    // at the popup itself and does not go on to its owner.
    for (HWND p; (p = ::GetParent(h)) != nullptr && (::GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD);)
        h = p;
    return FromHandle(h);
}

CWnd* CWnd::GetTopLevelOwner() const
{
    HWND h = m_hWnd;
    for (HWND o; (o = ::GetWindow(h, GW_OWNER)) != nullptr;)
        h = o;
    return FromHandle(h);
}

CFrameWnd* CWnd::GetParentFrame() const
{
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        // Only attached objects can be frames, as a temporary wrapper is a plain CWnd. The search
        // begins at the parent, so a frame does not find itself; GetTopLevelFrame relies on this
        // to make progress.
        CWnd* w = FromHandlePermanent(h);
        if (w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(w);
    }
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    CWnd* self = FromHandlePermanent(m_hWnd);
    // Starts with the window itself if it is a frame, otherwise with the nearest one around it,
    // then climbs to the outermost. The result is null when there is no frame at all.
    CFrameWnd* frame = (self && self->IsKindOf(RUNTIME_CLASS(CFrameWnd))) ? static_cast<CFrameWnd*>(self) : GetParentFrame();
    while (frame) {
        CFrameWnd* next = frame->GetParentFrame();
        if (!next)
            break;
        frame = next;
    }
    return frame;
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    // A null pMenu removes the menu bar. The window does not keep pMenu, and a CMenu still holding
    // the handle destroys the menu in its destructor, so it must outlive the use or give the
    // handle up first.
    return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    // With bRevert TRUE, Windows restores the standard menu and returns no handle, so the result
    // is null.
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    if (!lpszCaption)
        lpszCaption = AfxGetAppName();
    return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

// Default handlers.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// The handlers in this group ignore their parameters and replay the recorded message through
// Default. An override that passes changed arguments to its base version therefore does not change
// what Windows processes.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnCancelMode() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnEnterMenuLoop(BOOL) { Default(); }
void CWnd::OnExitMenuLoop(BOOL) { Default(); }
void CWnd::OnEnterSizeMove() { Default(); }
void CWnd::OnExitSizeMove() { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }

void CWnd::OnNcDestroy()
{
    // The main window of a thread going away ends that thread's message loop.
    if (CWinThread* pThread = AfxGetThread()) {
        if (pThread->m_pMainWnd == this) {
            AfxPostQuitMessage(0);
            pThread->m_pMainWnd = nullptr;
        }
        if (pThread->m_pActiveWnd == this)
            pThread->m_pActiveWnd = nullptr;
    }
    // On a secondary thread the application is a different object from pThread, and its main
    // window pointer must not be left dangling either.
    if (CWinApp* app = AfxGetApp()) {
        if (app->m_pMainWnd == this)
            app->m_pMainWnd = nullptr;
    }
    HWND h = m_hWnd;
    // Noted before Default so that a procedure which unhooks itself during WM_NCDESTROY can be
    // told apart. The saved one is written back only if nothing changed in between.
    WNDPROC ours = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(h, GWLP_WNDPROC));
    // Has to run while the object is still attached, because DefWindowProc uses m_hWnd.
    Default();
    if (m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtr(h, GWLP_WNDPROC)) == ours)
        ::SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    Detach();
    // Last on purpose: an override may delete the object, so no member may be used after it.
    PostNcDestroy();
}

// Derived maps end their search here, so WM_NCDESTROY reaches OnNcDestroy for attached windows. A
// class that handles this message itself must call the base version, or the handle stays in the
// permanent map.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // The window has no object, for example after Detach, so it gets just the default behaviour.
    if (!pWnd)
        return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    // Messages nest: a handler that calls SendMessage comes back here before it has finished. The
    // copy puts the outer message back, so its later call of Default replays the right one.
    MSG saved = state->m_lastSentMsg;
    state->m_lastSentMsg.hwnd = hWnd;
    state->m_lastSentMsg.message = nMsg;
    state->m_lastSentMsg.wParam = wParam;
    state->m_lastSentMsg.lParam = lParam;
    LRESULT lResult = 0;
    try {
        // The object may have deleted itself when this returns, so pWnd is not used again.
        lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        // The framework exception is stopped here instead of unwinding through the Windows code
        // that called the window procedure. The thread object takes it over and picks the result;
        // without one it is deleted here and the result is 0.
        CWinThread* thread = AfxGetThread();
        lResult = thread ? thread->ProcessWndProcException(e, &state->m_lastSentMsg) : 0;
        if (!thread)
            e->Delete();
    }
    state->m_lastSentMsg = saved;
    return lResult;
}

const MSG* AFXAPI AfxGetCurrentMessage()
{
    // Points at live state that the next nested message overwrites for its duration; copy the
    // structure to keep it.
    return &AfxGetThreadState()->m_lastSentMsg;
}

BOOL AFXAPI AfxRegisterClass(WNDCLASS* lpWndClass)
{
    WNDCLASS existing;
    if (::GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
        return TRUE;
    // Another thread may register the class between the check and this call, so "already exists"
    // also counts as success. Only the name and instance are compared, not the other settings.
    return ::RegisterClass(lpWndClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // One class per parameter set; names are kept for the life of the program.
    static std::set<CString>* names = new std::set<CString>;
    HINSTANCE inst = AfxGetInstanceHandle();
    CString name;
    // The name spells out the parameters, so equal requests produce the same name and share one
    // class.
    if (!hCursor && !hbrBackground && !hIcon)
        name.Format(_T("Afx:%p:%x"), static_cast<void*>(inst), nClassStyle);
    else
        name.Format(_T("Afx:%p:%x:%p:%p:%p"), static_cast<void*>(inst), nClassStyle, static_cast<void*>(hCursor),
                    static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    EnterCriticalSection(&AfxWndInternals::Lock());
    // insert returns the existing element if the name is known. Elements of a set do not move, so
    // the string pointer stays valid for the callers that keep it.
    auto it = names->insert(name).first;
    LPCTSTR stored = it->GetString();
    LeaveCriticalSection(&AfxWndInternals::Lock());
    WNDCLASS wc = {};
    if (::GetClassInfo(inst, stored, &wc))
        return stored;
    wc.style = nClassStyle;
    // CbtFilterHook replaces this for each window it attaches, and saves it as the window's
    // fallback procedure.
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = inst;
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = stored;
    // Failure is reported by an exception, so callers need not test the returned name for null.
    if (!AfxRegisterClass(&wc))
        AfxThrowResourceException();
    return stored;
}

BOOL AFXAPI AfxEndDeferRegisterClass(LONG fToRegister)
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    BOOL ok = TRUE;
    if (fToRegister & AFX_WND_REG) {
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpszClassName = _afxWnd;
        // The registration stands to the left of && so that it is attempted whatever the earlier
        // result was.
        ok = AfxRegisterClass(&wc) && ok;
    }
    // Must follow the block above, because wc is shared: background and icon are set only here, so
    // the plain class is registered without them, and its windows have to paint their own
    // background.
    if (fToRegister & AFX_WNDFRAMEORVIEW_REG) {
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        // Windows expects a system colour index plus one here, since 0 would mean no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
        wc.lpszClassName = _afxWndFrameOrView;
        ok = AfxRegisterClass(&wc) && ok;
    }
    return ok;
}

// CMenu.
CMenu::~CMenu()
{
    // Destroys whatever menu the object still holds, which is why wrappers for borrowed menus must
    // have their handle cleared first.
    DestroyMenu();
}

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    // Menus have no permanent map, so the result is a wrapper and not the CMenu that loaded the
    // menu.
    auto& temp = AfxWndInternals::TemporaryMenus();
    auto it = temp.find(hMenu);
    if (it != temp.end())
        return it->second.get();
    CMenu* m = new CMenu;
    m->m_hMenu = hMenu;
    temp[hMenu].reset(m);
    return m;
}

void PASCAL CMenu::DeleteTempMap()
{
    auto& temp = AfxWndInternals::TemporaryMenus();
    for (auto& e : temp)
        e.second->m_hMenu = nullptr; // wrappers never own the menu
    temp.clear();
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    return LoadMenu(MAKEINTRESOURCE(nIDResource));
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    // The old menu goes first, even if loading then fails; in that case the object is left empty
    // and FALSE is returned.
    DestroyMenu();
    m_hMenu = ::LoadMenu(AfxFindResourceHandle(lpszResourceName, RT_MENU), lpszResourceName);
    return m_hMenu != nullptr;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    BOOL ok = ::DestroyMenu(m_hMenu);
    // Cleared whether or not the call succeeded, so a second call returns FALSE and does not
    // destroy twice.
    m_hMenu = nullptr;
    return ok;
}

// Device contexts.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    // BeginPaint also marks the invalid area as painted; without it Windows would keep sending
    // WM_PAINT. The object therefore belongs in a WM_PAINT handler.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already given the context back, so the base class must not be left holding the
    // handle.
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    // A null pWnd gives the context of the whole screen. m_hWnd is kept because the destructor
    // must release the context for the same window.
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
