// The resolution page's choice on a real device: OK with another listed mode resets the graphics
// task's device to it, and the next frame is drawn and read back at that size; the current mode
// resets nothing.
#include "Client/Data/UserOptions.h"
#include "Client/Base/DisplaySettings.h"
#include "Client/App/Services/GameMenuServices.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/UI/Windows/Options/DisplayModeOption.h"
#include "Support/DevicePixels.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <d3d9.h>

namespace CALYXO_TEST_FILE {

namespace {

S_DISPLAY_MODE_ENTRY WindowedMode(uint32_t width, uint32_t height)
{
    S_DISPLAY_MODE_ENTRY e{};
    e.nWindowed = 1;
    e.nOne = 1;
    e.combo.nWidth = width;
    e.combo.nHeight = height;
    e.combo.nFormat = D3DFMT_X8R8G8B8;
    return e;
}

S_DISPLAY_MODE_ENTRY FullScreenMode(uint32_t width, uint32_t height)
{
    S_DISPLAY_MODE_ENTRY e = WindowedMode(width, height);
    e.nWindowed = 0;
    return e;
}

} // namespace

TEST(DisplayModeDevice, AnotherListedModeResetsTheDeviceToItsSizeAndTheCurrentOneResetsNothing)
{
    const S_USER_OPTIONS saved = g_UserOptions;
    g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
    g_UserOptions.FullScreen = 0;
    g_UserOptions.DisplayWidth = 64;
    g_UserOptions.DisplayHeight = 48;
    testing_support::TestWindow window(64, 48, L"Calyxo display mode test");
    ASSERT_EQ(0, g_GraphicsTask.Create({window.Handle(), 0, 64, 48, 1}));
    IDisplayModeDevice& device = GetGraphicsDisplayDevice();
    const CDisplayModeList list = {WindowedMode(64, 48), WindowedMode(80, 60)};
    BuildDisplayModeOptions(list, &device);
    EXPECT_EQ(0, g_DisplayModeOptions.nSelected) << "the current mode is selected";

    // OK on the current mode.
    ApplyDisplayModeOption(list, &device);
    EXPECT_FALSE(g_GraphicsTask.IsResetPending());

    // OK on the other mode: the device is reset at the task's next step.
    g_DisplayModeOptions.nSelected = 1;
    ApplyDisplayModeOption(list, &device);
    EXPECT_EQ(80, g_UserOptions.DisplayWidth);
    EXPECT_EQ(60, g_UserOptions.DisplayHeight);
    g_GraphicsTask.UpdateState();
    EXPECT_FALSE(g_GraphicsTask.IsResetPending());
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(g_GraphicsTask.GetBackBufferSize(width, height));
    EXPECT_EQ(80u, width);
    EXPECT_EQ(60u, height);
    IDirect3DDevice9* d3d = g_GraphicsTask.GetDevice()->GetD3DDevice();
    ASSERT_TRUE(g_GraphicsTask.BeginScene());
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(200, 40, 10), 1.0f, 0);
    g_GraphicsTask.EndScene();
    const testing_support::S_TARGET_PIXELS picture = testing_support::ReadBackBufferPixels(d3d);
    EXPECT_EQ(80u, picture.nWidth);
    EXPECT_EQ(60u, picture.nHeight);
    EXPECT_EQ(0xC8280Au, picture.At(79, 59) & 0x00FFFFFFu);

    g_GraphicsTask.Shutdown();
    FreeDisplayModeOptions();
    g_UserOptions = saved;
}

// A preset whose runs cannot start gives the start screen's mode back before the device's next
// step, while the preset's own reset is still pending: the device ends at the first mode.
TEST(DisplayModeDevice, AModeTakenBackBeforeTheNextStepLeavesTheDeviceAtTheFirstMode)
{
    const S_USER_OPTIONS saved = g_UserOptions;
    g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
    g_UserOptions.FullScreen = 0;
    g_UserOptions.DisplayWidth = 64;
    g_UserOptions.DisplayHeight = 48;
    testing_support::TestWindow window(64, 48, L"Calyxo display mode test");
    ASSERT_EQ(0, g_GraphicsTask.Create({window.Handle(), 0, 64, 48, 1}));
    IDisplayModeDevice& device = GetGraphicsDisplayDevice();
    const CDisplayModeList list = {WindowedMode(64, 48), WindowedMode(80, 60)};
    BuildDisplayModeOptions(list, &device);
    ASSERT_EQ(0, g_DisplayModeOptions.nSelected);

    g_DisplayModeOptions.nSelected = 1;
    ApplyDisplayModeOption(list, &device);
    ASSERT_TRUE(g_GraphicsTask.IsResetPending());
    g_DisplayModeOptions.nSelected = 0;
    ApplyDisplayModeOption(list, &device);
    EXPECT_EQ(64, g_UserOptions.DisplayWidth);
    EXPECT_EQ(48, g_UserOptions.DisplayHeight);
    g_GraphicsTask.UpdateState();
    EXPECT_FALSE(g_GraphicsTask.IsResetPending());
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(g_GraphicsTask.GetBackBufferSize(width, height));
    EXPECT_EQ(64u, width);
    EXPECT_EQ(48u, height);

    g_GraphicsTask.Shutdown();
    FreeDisplayModeOptions();
    g_UserOptions = saved;
}

// The same for the window mode: a preset's full-screen mode taken back, before the device's next
// step, for the start screen's windowed mode of the same size leaves the device windowed.
TEST(DisplayModeDevice, AFullScreenModeTakenBackBeforeTheNextStepLeavesTheDeviceWindowed)
{
    const S_USER_OPTIONS saved = g_UserOptions;
    g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
    g_UserOptions.FullScreen = 0;
    g_UserOptions.DisplayWidth = 64;
    g_UserOptions.DisplayHeight = 48;
    testing_support::TestWindow window(64, 48, L"Calyxo display mode test");
    ASSERT_EQ(0, g_GraphicsTask.Create({window.Handle(), 0, 64, 48, 1}));
    IDisplayModeDevice& device = GetGraphicsDisplayDevice();
    const CDisplayModeList list = {WindowedMode(64, 48), FullScreenMode(64, 48)};
    BuildDisplayModeOptions(list, &device);
    ASSERT_EQ(0, g_DisplayModeOptions.nSelected);

    g_DisplayModeOptions.nSelected = 1;
    ApplyDisplayModeOption(list, &device);
    ASSERT_EQ(1, g_UserOptions.FullScreen);
    ASSERT_TRUE(g_GraphicsTask.IsResetPending());
    g_DisplayModeOptions.nSelected = 0;
    ApplyDisplayModeOption(list, &device);
    EXPECT_EQ(0, g_UserOptions.FullScreen);
    g_GraphicsTask.UpdateState();
    EXPECT_EQ(1, g_GraphicsTask.GetDeviceDesc().bWindowed);
    EXPECT_FALSE(g_GraphicsTask.IsResetPending());
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(g_GraphicsTask.GetBackBufferSize(width, height));
    EXPECT_EQ(64u, width);
    EXPECT_EQ(48u, height);

    g_GraphicsTask.Shutdown();
    FreeDisplayModeOptions();
    g_UserOptions = saved;
}

}  // namespace CALYXO_TEST_FILE
