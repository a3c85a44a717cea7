// The built program under Wine: it starts as the single instance, shows its main window at the
// default size, refuses the Close command, and ends cleanly on the exit command (WM_CLOSE, as
// the closing screen sends it). Runs a copy of Calyxo.bin in a folder of its own with an empty
// data folder, so the shared program folder is left alone.
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "Client/App/AppHelpers.h"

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
        std::wstring bin;
        GetProgramFolder(bin);
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_Folder = std::wstring(temp) + L"calyxo-run-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_Folder.c_str(), nullptr);
        CreateDirectoryW((m_Folder + L"\\Data").c_str(), nullptr);
        m_bCopied = CopyFileW((bin + L"Calyxo.bin").c_str(), (m_Folder + L"\\Calyxo.bin").c_str(), FALSE) != 0;
    }
    void TearDown() override
    {
        DeleteFileW((m_Folder + L"\\Calyxo.bin").c_str());
        RemoveDirectoryW((m_Folder + L"\\Data").c_str());
        RemoveDirectoryW(m_Folder.c_str());
    }
    std::wstring m_Folder;
    bool m_bCopied = false;
};

} // namespace

TEST_F(CProgramRun, StartsAloneShowsItsWindowRefusesCloseAndEndsOnItsExitCommand)
{
    ASSERT_TRUE(m_bCopied) << "Calyxo.bin must be built beside the tests";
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
