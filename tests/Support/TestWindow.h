#pragma once
// A plain top-level window for tests that need one (device creation, input, sound focus).
#include <windows.h>

#include <string>

namespace testing_support {

class TestWindow {
public:
    TestWindow(int clientWidth, int clientHeight, const wchar_t* title = L"Calyxo test");
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    // Dispatches whatever messages are waiting for this thread.
    static void PumpMessages();

private:
    HWND m_hWnd = nullptr;
};

// The folder of the running test program (with a trailing backslash).
std::wstring ProgramFolder();

} // namespace testing_support
