// Launcher entry: an empty start window until the skinned window is built.
#include <windows.h>

#include "Shared/StandIn.h"

namespace {

LRESULT CALLBACK LauncherWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) {
        // Makes GetMessageW return 0, which ends the loop in WinMain; without it the process would
        // live on with no window.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

} // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show)
{
    CALYXO_STAND_IN("launcher: no skinned start window or start button, an empty window is shown");
    WNDCLASSW wc = {};
    wc.lpfnWndProc = LauncherWndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A system colour used as a class brush is passed as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"TessalyWindow";
    if (!RegisterClassW(&wc))
        return 1;
    HWND wnd = CreateWindowW(wc.lpszClassName, L"Tessaly", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                             CW_USEDEFAULT, CW_USEDEFAULT, 480, 320, nullptr, nullptr, inst, nullptr);
    if (!wnd)
        return 1;
    ShowWindow(wnd, show);
    MSG msg;
    // Tests for more than 0 because GetMessageW returns 0 for WM_QUIT and -1 on an error, which
    // would count as true in a plain test.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
