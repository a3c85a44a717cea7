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

namespace CALYXO_TEST_FILE {

namespace {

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
    testing_support::CProgramProcess first;
    ASSERT_TRUE(first.Start(m_Folder, L"Calyxo.bin", L"first-output.txt"));
    HWND wnd = first.WaitForMainWindow(30000);
    ASSERT_NE(wnd, nullptr) << "no main window appeared";
    wchar_t title[64] = {};
    GetWindowTextW(wnd, title, 64);
    EXPECT_EQ(std::wstring(title), L"Calyxo");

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
    testing_support::CProgramProcess second;
    ASSERT_TRUE(second.Start(m_Folder, L"Calyxo.bin", L"second-output.txt"));
    DWORD code = 1234;
    EXPECT_TRUE(second.WaitForExit(20000, code));
    EXPECT_EQ(code, 0u);

    // The system menu's Close does nothing.
    PostMessageW(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(first.WaitForExit(1500, code));
    EXPECT_TRUE(IsWindow(wnd));

    // The exit command ends the program through its normal shut-down (a process still running
    // when the test ends is ended by its CProgramProcess).
    PostMessageW(wnd, WM_CLOSE, 0, 0);
    code = 1234;
    EXPECT_TRUE(first.WaitForExit(30000, code));
    EXPECT_EQ(code, 0u);
}

}  // namespace CALYXO_TEST_FILE
