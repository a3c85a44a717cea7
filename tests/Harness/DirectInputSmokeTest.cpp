// DirectInput 8 under Wine: a keyboard device on a window.
#include "Support/TestWindow.h"

// Creates the system keyboard through DirectInput 8, ties it to a window and checks the type and
// button count it reports; the version macro must come before dinput.h, which picks its
// declarations by it.
#define DIRECTINPUT_VERSION 0x0800
#include <dinput.h>
#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

TEST(DirectInputSmoke, CreatesKeyboardDeviceForAWindow)
{
    testing_support::TestWindow window(32, 32);
    IDirectInput8W* di = nullptr;
    ASSERT_EQ(DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W,
                                 reinterpret_cast<void**>(&di), nullptr),
              DI_OK);
    IDirectInputDevice8W* kb = nullptr;
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
    EXPECT_EQ(kb->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    EXPECT_EQ(kb->SetCooperativeLevel(window.Handle(), DISCL_FOREGROUND | DISCL_NONEXCLUSIVE), DI_OK);
    DIDEVCAPS caps = {};
    // GetCapabilities recognises the structure by its size, so dwSize has to be filled in before
    // the call.
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(kb->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(GET_DIDEVICE_TYPE(caps.dwDevType), DI8DEVTYPE_KEYBOARD);
    EXPECT_GE(caps.dwButtons, 80u);
    kb->Release();
    di->Release();
}

}  // namespace CALYXO_TEST_FILE
