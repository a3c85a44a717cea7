/*
 * Runs a windowed program from start to exit and provides the application-wide services around it.
 * The application object registers itself in g_pApp when constructed, which must happen before
 * AfxWinMain looks for it. AfxWinMain then has AfxWinInit store the module handles, derive the
 * program's names and set up the thread, and goes on through InitApplication, InitInstance and Run
 * to the exit code. Resource lookup, message boxes and the wait cursor reach the same object or
 * handles through the Afx functions. Command-line parsing stands apart: ParseCommandLine fills a
 * CCommandLineInfo, and ProcessShellCommand answers it.
 */
#include "Platform/MFC/WinApp.h"

#include "Platform/MFC/Exception.h"
#include "Platform/MFC/Wnd.h"

#include <shellapi.h>

#include <cstdlib>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

void CWinApp::OnAppExit()
{
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        m_pMainWnd->SendMessage(WM_CLOSE);
}

// Holds the wait cursor for the life of the object. Instances may nest, because the application
// counts them.
CWaitCursor::CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

// Shows the wait cursor again, without changing the count, after something else has set another
// cursor.
void CWaitCursor::Restore()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}

namespace {

// Module state: the one application object and the module's handles. Plain pointers are
// constant-initialised, so the application object's constructor (run while the program's
// static objects are built) always finds them ready.
CWinApp* g_pApp = nullptr;
// Null until AfxWinInit runs; the getters below fall back to the executable's module, so they work
// earlier too.
HINSTANCE g_hInstance = nullptr;
HINSTANCE g_hResource = nullptr;

LPTSTR DupString(LPCTSTR s)
{
    return s ? _tcsdup(s) : nullptr;
}

// Strings given to this must come from DupString or malloc, or be null. Clearing the caller's
// pointer makes a second call harmless.
void FreeString(LPCTSTR& s)
{
    free(const_cast<LPTSTR>(s));
    s = nullptr;
}

} // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (lpszAppName)
        m_pszAppName = DupString(lpszAppName);
    // The program has one application object. An object made while another lives (a test's
    // own application beside the program's) stands in for it until it is destroyed.
    m_pPrevApp = g_pApp;
    // Together with m_pPrevApp this forms a stack, so application objects should be destroyed in
    // the reverse order of their creation.
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    FreeString(m_pszAppName);
    FreeString(m_pszExeName);
    FreeString(m_pszHelpFilePath);
    FreeString(m_pszProfileName);
    FreeString(m_pszRegistryKey);
    // An object that is no longer the current one leaves g_pApp alone.
    if (g_pApp == this)
        g_pApp = m_pPrevApp;
}

CWinApp* AFXAPI AfxGetApp()
{
    return g_pApp;
}

CWnd* AFXAPI AfxGetMainWnd()
{
    CWinThread* thread = AfxGetThread();
    // The main window belongs to the calling thread's object, so another thread may get a
    // different window or null.
    return thread ? thread->GetMainWnd() : nullptr;
}

HINSTANCE AFXAPI AfxGetInstanceHandle()
{
    return g_hInstance ? g_hInstance : ::GetModuleHandle(nullptr);
}

HINSTANCE AFXAPI AfxGetResourceHandle()
{
    return g_hResource ? g_hResource : AfxGetInstanceHandle();
}

void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_hResource = hInstResource;
}

HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType)
{
    // The resource module first, then the program itself.
    HINSTANCE res = AfxGetResourceHandle();
    if (::FindResource(res, lpszName, lpszType))
        return res;
    HINSTANCE inst = AfxGetInstanceHandle();
    if (::FindResource(inst, lpszName, lpszType))
        return inst;
    // Found in neither module: the resource module is returned anyway, and the caller's own load
    // call then reports the failure.
    return res;
}

LPCTSTR AFXAPI AfxGetAppName()
{
    CWinApp* app = AfxGetApp();
    return (app && app->m_pszAppName) ? app->m_pszAppName : _T("");
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
    CWinApp* app = AfxGetApp();
    if (app)
        return app->DoMessageBox(lpszText, nType, nIDHelp);
    // Before an application object exists the box has no owner and no caption, and the help ID is
    // dropped.
    return ::MessageBox(nullptr, lpszText, _T(""), nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    // A missing string still shows something identifiable: ID 42 gives "Message 42".
    if (!text.LoadString(nIDPrompt))
        text.Format(_T("Message %u"), nIDPrompt);
    // The value -1 means no help ID was given, so the prompt's own ID serves as one.
    if (nIDHelp == static_cast<UINT>(-1))
        nIDHelp = nIDPrompt;
    return AfxMessageBox(text, nType, nIDHelp);
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT)
{
    // Owned by the main window when it exists and is enabled; the caption is the application
    // name. Without a chosen icon, the message box takes the type's usual one.
    HWND owner = nullptr;
    CWnd* pMain = AfxGetMainWnd();
    // The last active popup is used so that the box is owned by an open dialog rather than by the
    // window behind it. A disabled main window is passed over.
    if (pMain && pMain->GetSafeHwnd() && ::IsWindowEnabled(pMain->GetSafeHwnd()))
        owner = ::GetLastActivePopup(pMain->GetSafeHwnd());
    // An icon chosen by the caller is kept. Otherwise MB_YESNO gains the question mark and MB_OK
    // the exclamation mark, while the retry types stay without one.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
            nType |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            nType |= MB_ICONQUESTION;
            break;
        case MB_ABORTRETRYIGNORE:
        case MB_RETRYCANCEL:
            break;
        }
    }
    return ::MessageBox(owner, lpszPrompt, AfxGetAppName(), nType);
}

// Takes 1 to begin, -1 to end and 0 to refresh. Two nested waits take the count through 1, 2, 1,
// 0, and the saved cursor returns only at 0.
void CWinApp::DoWaitCursor(int nCode)
{
    m_nWaitCursorCount += nCode;
    if (m_nWaitCursorCount > 0) {
        HCURSOR wait = ::LoadCursor(nullptr, IDC_WAIT);
        HCURSOR old = ::SetCursor(wait);
        // Only the outermost wait saves the old cursor; a nested one would save the wait cursor
        // itself and later restore that.
        if (nCode > 0 && m_nWaitCursorCount == 1)
            m_hcurWaitCursorRestore = old;
    } else {
        // Stops a surplus end call from leaving the count negative, which would make the next
        // begin show nothing.
        m_nWaitCursorCount = 0;
        ::SetCursor(m_hcurWaitCursorRestore);
    }
}

// Needs m_hInstance to be set first. Each name is filled in only while null, so one chosen
// earlier, such as by the constructor, is kept.
void CWinApp::SetCurrentHandles()
{
    // Program path, its name without folder and extension, and the names derived from it.
    TCHAR path[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileName(m_hInstance, path, MAX_PATH);
    // The call returns 0 on failure, giving an empty path, and MAX_PATH when the path was cut; the
    // array's extra element leaves room for the terminator.
    path[n < MAX_PATH ? n : MAX_PATH] = 0;
    LPTSTR name = path;
    for (LPTSTR p = path; *p; ++p)
        if (*p == _T('\\') || *p == _T('/'))
            name = p + 1;
    CString exe(name);
    int dot = exe.ReverseFind(_T('.'));
    // Only the last extension goes: "a.b.exe" becomes "a.b". A name whose only dot is its first
    // character is left whole.
    if (dot > 0)
        exe = exe.Left(dot);
    if (!m_pszExeName)
        m_pszExeName = DupString(exe);
    // The title resource comes first and the executable name second, so m_pszExeName must already
    // be set here.
    if (!m_pszAppName) {
        CString title;
        if (title.LoadString(AFX_IDS_APP_TITLE))
            m_pszAppName = DupString(title);
        else
            m_pszAppName = DupString(m_pszExeName);
    }
    if (!m_pszHelpFilePath) {
        CString help(path);
        int pdot = help.ReverseFind(_T('.'));
        int slash = help.ReverseFind(_T('\\'));
        // A dot before the last backslash belongs to a folder: "C:\v1.2\tool" keeps its full path
        // and becomes "C:\v1.2\tool.HLP".
        if (pdot > slash)
            help = help.Left(pdot);
        help += _T(".HLP");
        m_pszHelpFilePath = DupString(help);
    }
    if (!m_pszProfileName) {
        CString ini(m_pszExeName);
        ini += _T(".INI");
        m_pszProfileName = DupString(ini);
    }
}

BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow)
{
    g_hInstance = hInstance ? hInstance : ::GetModuleHandle(nullptr);
    // A resource module set before start-up is kept.
    if (!g_hResource)
        g_hResource = g_hInstance;
    CWinApp* app = AfxGetApp();
    if (app) {
        app->m_hInstance = g_hInstance;
        app->m_lpCmdLine = lpCmdLine;
        app->m_nCmdShow = nCmdShow;
        // Comes after m_hInstance is stored, because the program path is read from that module.
        app->SetCurrentHandles();
        // This is a pseudo handle that means whichever thread uses it, so another thread cannot
        // use it to refer to this one. It needs no CloseHandle.
        app->m_hThread = ::GetCurrentThread();
        app->m_nThreadID = ::GetCurrentThreadId();
    }
    AfxInitThread();
    return TRUE;
}

void AFXAPI AfxWinTerm()
{
    AfxTermThread();
}

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
    // Returned when there is no application object, when initialisation fails or when a CException
    // escapes.
    int nReturnCode = -1;
    CWinApp* pApp = AfxGetApp();
    if (!pApp) {
        ::OutputDebugStringA("AfxWinMain: the program defines no application object\n");
        return nReturnCode;
    }
    if (!AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) {
        AfxWinTerm();
        return nReturnCode;
    }
    try {
        // A failed InitApplication skips InitInstance but still goes through ExitInstance, which
        // supplies the exit code.
        if (!pApp->InitApplication())
            nReturnCode = pApp->ExitInstance();
        else if (!pApp->InitInstance()) {
            // A start-up that fails closes whatever main window it created, then exits.
            if (pApp->m_pMainWnd && pApp->m_pMainWnd->GetSafeHwnd())
                pApp->m_pMainWnd->DestroyWindow();
            nReturnCode = pApp->ExitInstance();
        } else
            nReturnCode = pApp->Run();
    } catch (CException* e) {
        // Exceptions are thrown as pointers, so the handler must dispose of the object with
        // Delete. ExitInstance is not called from here; thread clean-up below still runs.
        e->Delete();
        nReturnCode = -1;
    }
    AfxWinTerm();
    return nReturnCode;
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    // Without a main window there is nothing to run the loop for.
    if (!m_pMainWnd)
        AfxPostQuitMessage(0);
    // Entered even without a main window; the quit message has then already been posted.
    return CWinThread::Run();
}

int CWinApp::ExitInstance()
{
    return CWinThread::ExitInstance();
}

// Count 0 or less runs the base work and asks for another call, count 1 runs the base work for
// that count, and higher counts do nothing. From 1 on the result is FALSE, which ends the idle
// round.
BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWinThread::OnIdle(lCount);
        return TRUE; // the next count frees temporary objects
    }
    if (lCount == 1)
        CWinThread::OnIdle(lCount);
    return lCount < 1;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    return CWinThread::PreTranslateMessage(pMsg);
}

BOOL CWinApp::ProcessMessageFilter(int code, LPMSG lpMsg)
{
    return CWinThread::ProcessMessageFilter(code, lpMsg);
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const
{
    // Looks for the group resource because LoadIcon takes the name of the group, from which
    // Windows picks a fitting image.
    return ::LoadIcon(AfxFindResourceHandle(lpszResourceName, RT_GROUP_ICON), lpszResourceName);
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return LoadIcon(MAKEINTRESOURCE(nIDResource));
}

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
    return ::LoadCursor(AfxFindResourceHandle(lpszResourceName, RT_GROUP_CURSOR), lpszResourceName);
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return LoadCursor(MAKEINTRESOURCE(nIDResource));
}

// Command line.
CCommandLineInfo::CCommandLineInfo()
    : m_nShellCommand(FileNew), m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE)
{
}

// Switches are compared as narrow text, while file and printer names keep their TCHAR form.
// ParseLast runs after every parameter but acts only on the last.
void CCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag)
        ParseParamFlag(CStringA(pszParam).GetString());
    else
        ParseParamNotFlag(pszParam);
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char* pszParam)
{
    // The whole switch is compared without regard to case, so "pt" and "p" cannot be confused. An
    // unknown switch changes nothing.
    if (_stricmp(pszParam, "pt") == 0)
        m_nShellCommand = FilePrintTo;
    else if (_stricmp(pszParam, "p") == 0)
        m_nShellCommand = FilePrint;
    else if (_stricmp(pszParam, "Unregister") == 0 || _stricmp(pszParam, "Unregserver") == 0)
        m_nShellCommand = AppUnregister;
    else if (_stricmp(pszParam, "Register") == 0 || _stricmp(pszParam, "Regserver") == 0)
        m_nShellCommand = AppRegister;
    else if (_stricmp(pszParam, "dde") == 0)
        m_nShellCommand = FileDDE;
    else if (_stricmp(pszParam, "Embedding") == 0) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (_stricmp(pszParam, "Automation") == 0) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const TCHAR* pszParam)
{
    // The first plain parameter is the file name. Further ones count only once the pt switch has
    // been seen: "/pt a.txt P D O" fills file, printer, driver and port in that order, and
    // anything beyond is dropped.
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    // A file name alone means open. The choice waits for the last parameter because a later switch
    // may still set the command: "a.txt /p" stays a print command.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}

// With no arguments, or if splitting fails, rCmdInfo keeps the values it came with.
void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // The process's arguments after the program name, split as the C run-time splits them;
    // a parameter that begins with '-' or '/' is a switch and loses that character.
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv)
        return;
    for (int i = 1; i < argc; ++i) {
        CString param(argv[i]);
        BOOL bFlag = FALSE;
        if (!param.IsEmpty() && (param[0] == _T('-') || param[0] == _T('/'))) {
            bFlag = TRUE;
            // Only one character is removed, so "--x" is passed on as "-x".
            param = param.Mid(1);
        }
        rCmdInfo.ParseParam(param, bFlag, i == argc - 1);
    }
    ::LocalFree(argv);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    // Document commands need documents, which this program has none of.
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
    case CCommandLineInfo::FileNothing:
        return TRUE;
    // A file name on the command line ends up here too, since ParseLast has turned FileNew into
    // FileOpen; the caller gets FALSE.
    default:
        ::OutputDebugStringA("CWinApp::ProcessShellCommand: document commands are not supported\n");
        return FALSE;
    }
}
