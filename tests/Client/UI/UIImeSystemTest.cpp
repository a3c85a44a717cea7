// The input-method binding over the system's imm32 on a real window: its own context comes
// and goes with the focus, the conversion status round-trips and shut-down gives the window
// its default context back.
#include "Client/UI/Input/UIIme.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <imm.h>

namespace CALYXO_TEST_FILE {

namespace {

HWND MakeWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CalyxoImeTestWindow";
    RegisterClassW(&wc);
    return CreateWindowW(wc.lpszClassName, L"ime", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

TEST(UIImeSystemTest, TheOwnContextFollowsTheFocusAndShutdownRestoresTheDefault)
{
    HWND hWnd = MakeWindow();
    ASSERT_NE(hWnd, nullptr);
    HIMC before = ImmGetContext(hWnd);
    if (before != nullptr)
        ImmReleaseContext(hWnd, before);

    CUIIme ime;
    ime.Init(hWnd);  // also switches the text frame service off, or finds the call missing
    ASSERT_NE(ime.GetOwnContext(), nullptr);
    EXPECT_FALSE(ime.HasContext());

    ime.SetFocusState(true);
    EXPECT_TRUE(ime.HasContext());
    HIMC now = ImmGetContext(hWnd);
    EXPECT_EQ(now, static_cast<HIMC>(ime.GetOwnContext()));
    if (now != nullptr)
        ImmReleaseContext(hWnd, now);

    ime.SetConversionStatus(IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE, IME_SMODE_NONE);
    ime.RefreshConversionStatus();
    uint32_t conversion = 0, sentence = 99;
    ime.GetConversionStatus(&conversion, &sentence);
    EXPECT_EQ(conversion, static_cast<uint32_t>(IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE));
    EXPECT_EQ(sentence, static_cast<uint32_t>(IME_SMODE_NONE));

    ime.SetFocusState(false);
    EXPECT_FALSE(ime.HasContext());

    ime.Shutdown();
    HIMC after = ImmGetContext(hWnd);
    EXPECT_EQ(after, before);
    if (after != nullptr)
        ImmReleaseContext(hWnd, after);
    DestroyWindow(hWnd);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
