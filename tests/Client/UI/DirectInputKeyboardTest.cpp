// The DirectInput keyboard on a real window, and keys typed into that window by the X test tool
// reaching the input queue the way the main window forwards them.
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Input/UIInput.h"

#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {
constexpr int KEY_W = 17, KEY_TAB = 15;

CUIInput* s_pInput = nullptr;
WNDPROC s_pfnOriginalProc = nullptr;

// Forwards key messages to the queue as the main window does.
LRESULT CALLBACK ForwardingProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (s_pInput != nullptr && (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP)) {
        const bool bExtended = (lp & (1 << 24)) != 0;
        const bool bPrevious = (lp & (1 << 30)) != 0;
        const bool bCtrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const bool bShift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const bool bAlt = (GetKeyState(VK_MENU) & 0x8000) != 0;
        s_pInput->OnKeyMessage(msg, static_cast<int>(wp), 0, bExtended, bPrevious, bCtrl, bShift, bAlt, false);
    }
    return CallWindowProcW(s_pfnOriginalProc, wnd, msg, wp, lp);
}

// Runs a Linux program through Wine's handling of non-Windows executables and pumps this
// thread's messages until it ends. Returns its exit code, or -1 when it could not start.
int RunUnixProgram(const std::wstring& path, const std::wstring& args)
{
    std::wstring cmd = L"\"" + path + L"\" " + args;
    std::vector<wchar_t> buf(cmd.begin(), cmd.end());
    buf.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(path.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    for (;;) {
        const DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 10000, QS_ALLINPUT);
        testing_support::TestWindow::PumpMessages();
        if (r != WAIT_OBJECT_0 + 1)
            break;
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

void PumpFor(DWORD ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        testing_support::TestWindow::PumpMessages();
        Sleep(10);
    }
}

class DirectInputKeyboardTest : public ::testing::Test {
protected:
    DirectInputKeyboardTest() : input(&bindings) {}
    void SetUp() override
    {
        bindings.LoadDefaults();
        bindings.ApplyOptions();
    }
    CKeyBindings bindings;
    CUIInput input;
};
} // namespace

TEST_F(DirectInputKeyboardTest, CreatesAndPollsTheKeyboardOnAWindow)
{
    testing_support::TestWindow window(320, 240, L"Calyxo keyboard test");
    ASSERT_NE(window.Handle(), nullptr);
    ASSERT_TRUE(input.CreateDirectInput(GetModuleHandleW(nullptr), window.Handle()));
    EXPECT_TRUE(input.GetKeyboard().HasDevice());
    EXPECT_NE(input.GetKeyboard().GetDirectInput(), nullptr);
    PumpFor(50);
    EXPECT_TRUE(input.PollKeyboard());
    EXPECT_FALSE(input.GetKeyboard().IsKeyDown(KEY_W));
    input.ReleaseDirectInput();
    EXPECT_FALSE(input.GetKeyboard().HasDevice());
    EXPECT_FALSE(input.PollKeyboard());
}

namespace {
// What one round of typing produced.
struct S_TYPING_RESULT {
    bool bPolled = false;
    bool bHeldWhileDown = false;
    bool bActionHeld = false;
    bool bReleasedAfterUp = false;
    std::vector<S_UI_INPUT_EVENT> keys;
};

S_TYPING_RESULT TypeIntoWindow(HWND hWnd, CUIInput& input)
{
    S_TYPING_RESULT r;
    SetForegroundWindow(hWnd);
    SetFocus(hWnd);
    PumpFor(100);
    S_UI_INPUT_EVENT ev{};
    while (input.PopEvent(&ev)) {
    }
    // Hold W: the DirectInput state shows it while it is down.
    if (RunUnixProgram(L"Z:\\usr\\bin\\xdotool", L"keydown w") != 0)
        return r;
    PumpFor(200);
    r.bPolled = input.PollKeyboard();
    r.bHeldWhileDown = input.GetKeyboard().IsKeyDown(KEY_W);
    r.bActionHeld = input.IsActionHeld(1);
    RunUnixProgram(L"Z:\\usr\\bin\\xdotool", L"keyup w");
    RunUnixProgram(L"Z:\\usr\\bin\\xdotool", L"key --delay 30 shift+Tab");
    PumpFor(200);
    r.bReleasedAfterUp = input.PollKeyboard() && !input.GetKeyboard().IsKeyDown(KEY_W);
    while (input.PopEvent(&ev))
        if (ev.uKind == uiinput::KIND_KEY)
            r.keys.push_back(ev);
    return r;
}
} // namespace

TEST_F(DirectInputKeyboardTest, KeysTypedIntoTheWindowReachTheQueue)
{
    testing_support::TestWindow window(320, 240, L"Calyxo keyboard test");
    ASSERT_NE(window.Handle(), nullptr);
    ASSERT_TRUE(input.CreateDirectInput(GetModuleHandleW(nullptr), window.Handle()));
    ASSERT_EQ(RunUnixProgram(L"Z:\\usr\\bin\\xdotool", L"version"), 0) << "xdotool could not be run";
    s_pInput = &input;
    s_pfnOriginalProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForwardingProc)));

    // Other test programs may share the display and take the foreground for a moment: the
    // typing is tried again (three rounds at most) when the keys went elsewhere.
    S_TYPING_RESULT r;
    for (int nRound = 0; nRound < 3; ++nRound) {
        r = TypeIntoWindow(window.Handle(), input);
        if (r.bHeldWhileDown && r.keys.size() >= 6)
            break;
    }
    SetWindowLongPtrW(window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_pfnOriginalProc));
    s_pInput = nullptr;

    EXPECT_TRUE(r.bPolled);
    EXPECT_TRUE(r.bHeldWhileDown);
    EXPECT_TRUE(r.bActionHeld);
    EXPECT_TRUE(r.bReleasedAfterUp);
    // W down, W up, Shift down, Tab down, Tab up, Shift up. A modifier left over from an
    // earlier round or another program on the display may come first; the W press and its
    // release are the first W events.
    const std::vector<S_UI_INPUT_EVENT>& keys = r.keys;
    ASSERT_GE(keys.size(), 6u);
    std::vector<const S_UI_INPUT_EVENT*> w;
    for (const S_UI_INPUT_EVENT& k : keys)
        if (k.key.uKeyCode == KEY_W)
            w.push_back(&k);
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[0]->uFlags, uiinput::FLAG_FIRST_PRESS | uiinput::FLAG_PRESSED);
    EXPECT_TRUE(CUIInput::IsActionDown(*w[0], 1));
    EXPECT_TRUE(CUIInput::IsRelease(*w[1]));
    const S_UI_INPUT_EVENT* tab = nullptr;
    for (const S_UI_INPUT_EVENT& k : keys)
        if (k.key.uKeyCode == KEY_TAB && CUIInput::IsFirstPress(k))
            tab = &k;
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->key.uModifiers, keys::KEYMOD_SHIFT);
    EXPECT_TRUE(CUIInput::IsActionDown(*tab, keys::ACTION_PREV_CONTROL));
    EXPECT_FALSE(CUIInput::IsActionDown(*tab, keys::ACTION_NEXT_CONTROL));
    input.ReleaseDirectInput();
}

}  // namespace CALYXO_TEST_FILE
