// Program entry until the application classes take over: one empty main window that ends on
// its own exit command (the window's close, or Alt+F4).
#include <windows.h>

namespace {

LRESULT CALLBACK MainWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    // Closing the window reaches this through DefWindowProcW, which destroys it on WM_CLOSE. The
    // quit message then ends the loop in WinMain.
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    // BeginPaint validates the dirty area; without it Windows would keep sending WM_PAINT. The
    // class has no background brush, so this fill is what paints the window.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(wnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(wnd, msg, wp, lp);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = L"CalyxoMainWindow";
    if (!RegisterClassW(&wc))
        return 1;
    // This is the client area. AdjustWindowRect moves the edges outwards, so left and top may turn
    // negative and the size must be taken as differences.
    RECT rc = {0, 0, 1024, 768};
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRect(&rc, style, FALSE);
    HWND wnd = CreateWindowW(wc.lpszClassName, L"Calyxo", style, CW_USEDEFAULT, CW_USEDEFAULT,
                             rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, inst, nullptr);
    if (!wnd)
        return 1;
    ShowWindow(wnd, show);
    UpdateWindow(wnd);
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, so the test must be > 0.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
