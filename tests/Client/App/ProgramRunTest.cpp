// The built program under Wine: it starts as the single instance, shows its main window at the
// default size, refuses the Close command, and ends cleanly on the exit command (WM_CLOSE, as
// the closing screen sends it). Runs a copy of Calyxo.bin in a folder of its own with the sample
// data (without data it ends at once with its start-up failure), so the shared program folder is
// left alone.
#include <filesystem>
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "Support/ProgramProcess.h"

namespace {

struct S_FIND {
    DWORD pid;
    HWND wnd;
};

BOOL CALLBACK FindVisibleWindow(HWND wnd, LPARAM lp)
{
    auto* find = reinterpret_cast<S_FIND*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    wchar_t title[64] = {};
    GetWindowTextW(wnd, title, 64);
    if (pid == find->pid && IsWindowVisible(wnd) && std::wstring(title) == L"Calyxo") {
        find->wnd = wnd;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForMainWindow(DWORD pid, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        S_FIND find = {pid, nullptr};
        EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&find));
        if (find.wnd)
            return find.wnd;
        Sleep(100);
    }
    return nullptr;
}

bool Start(const std::wstring& folder, PROCESS_INFORMATION& pi)
{
    std::wstring cmd = L"\"" + folder + L"\\Calyxo.bin\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    return CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi) != 0;
}

class CProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_bCopied = testing_support::WriteProgramFolder(L"calyxo-run-", L"Calyxo.bin", m_Root, m_Error);
        m_Folder = m_Root.wstring();
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }
    std::filesystem::path m_Root;
    std::wstring m_Folder;
    std::string m_Error;
    bool m_bCopied = false;
};

} // namespace

TEST_F(CProgramRun, StartsAloneShowsItsWindowRefusesCloseAndEndsOnItsExitCommand)
{
    ASSERT_TRUE(m_bCopied) << m_Error;
    PROCESS_INFORMATION first = {};
    ASSERT_TRUE(Start(m_Folder, first));
    HWND wnd = WaitForMainWindow(first.dwProcessId, 30000);
    ASSERT_NE(wnd, nullptr) << "no main window appeared";

    // The window is shown once before the system start gives it the display mode's size.
    RECT rc;
    for (int i = 0; i < 100; ++i) {
        GetWindowRect(wnd, &rc);
        if (rc.right - rc.left == 1024 && rc.bottom - rc.top == 768)
            break;
        Sleep(50);
    }
    EXPECT_EQ(rc.right - rc.left, 1024);
    EXPECT_EQ(rc.bottom - rc.top, 768);

    // A second instance ends by itself, without a window of its own.
    PROCESS_INFORMATION second = {};
    ASSERT_TRUE(Start(m_Folder, second));
    EXPECT_EQ(WaitForSingleObject(second.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 1234;
    GetExitCodeProcess(second.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(second.hProcess);
    CloseHandle(second.hThread);

    // The system menu's Close does nothing.
    PostMessageW(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(WaitForSingleObject(first.hProcess, 1500), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(IsWindow(wnd));

    // The exit command ends the program through its normal shut-down.
    PostMessageW(wnd, WM_CLOSE, 0, 0);
    const DWORD waited = WaitForSingleObject(first.hProcess, 30000);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(first.hProcess, 99);
    code = 1234;
    GetExitCodeProcess(first.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(first.hProcess);
    CloseHandle(first.hThread);
}
