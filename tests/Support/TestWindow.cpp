/*
 * Opens a visible top-level window of a requested client size, handling the thread's waiting
 * messages after showing and after destroying it, and finds the running program's folder.
 */
#include "TestWindow.h"

namespace testing_support {

namespace {

LRESULT CALLBACK TestWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return DefWindowProcW(wnd, msg, wp, lp);
}

const wchar_t* RegisterTestClass()
{
    // The static initialiser runs once per process, so later windows reuse the registered class.
    static const wchar_t* name = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = TestWndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = L"CalyxoTestWindow";
        RegisterClassW(&wc);
        return L"CalyxoTestWindow";
    }();
    return name;
}

} // namespace

TestWindow::TestWindow(int clientWidth, int clientHeight, const wchar_t* title)
{
    RECT rc = {0, 0, clientWidth, clientHeight};
    const DWORD style = WS_OVERLAPPEDWINDOW;
    // Grows the rectangle by the frame and caption; left and top go negative, hence the
    // subtractions below.
    AdjustWindowRect(&rc, style, FALSE);
    m_hWnd = CreateWindowW(RegisterTestClass(), title, style, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (m_hWnd) {
        ShowWindow(m_hWnd, SW_SHOW);
        UpdateWindow(m_hWnd);
        SetForegroundWindow(m_hWnd);
        PumpMessages();
    }
}

TestWindow::~TestWindow()
{
    // Must run on the thread that created the window, as DestroyWindow requires.
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    PumpMessages();
}

void TestWindow::PumpMessages()
{
    MSG msg;
    // The null handle takes messages for any window of this thread; the loop ends without waiting
    // once none remain.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path, n);
    size_t slash = s.find_last_of(L"\\/");
    // Keeps the separator: C:\t\a.exe gives C:\t\.
    return slash == std::wstring::npos ? std::wstring() : s.substr(0, slash + 1);
}

} // namespace testing_support
