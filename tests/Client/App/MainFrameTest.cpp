// The main frames' message handling on real windows: modal-loop timer, the Close guard, mouse
// capture and the UI mouse events, the game's cursor over the client area and where the device's
// cursor is moved, and the frame's idle hooks of the application classes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "Client/App/BenchmarkApp.h"
#include "Client/App/MainFrame.h"
#include "Client/App/MMORPGBaseApp.h"
#include "Client/UI/Draw/UICursor.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIManagerServices.h"
#include "Client/App/WindowGeometry.h"
#include "Support/CountingDirect3D.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/Tables/UITableWriter.h"
#include "../UI/UIDrawTestSupport.h"

namespace CALYXO_TEST_FILE {

namespace {

template <class FRAME>
FRAME* MakeFrame()
{
    StoreWindowGeometry(0, 320, 200, 10, 10);
    auto* frame = new FRAME;
    if (!frame->Create(nullptr, L"Calyxo frame test", WS_OVERLAPPEDWINDOW)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void DrainUIInput()
{
    S_UI_INPUT_EVENT ev;
    while (g_UIInput.PopEvent(&ev)) {
    }
}

// An application whose hooks record what the loop asks of them.
class CRecordingApp : public CMMORPGBaseApp {
public:
    CWemiDizizoGameBaseSocket* GetConnection() override { return nullptr; }
    BOOL OnIdleHook(LONG lCount) override
    {
        counts.push_back(lCount);
        return CMMORPGBaseApp::OnIdleHook(lCount);
    }
    void FrameTick() override { ++ticks; }
    int StepFrame() override
    {
        ++steps;
        return 1;
    }
    void OnNoMessage() override { ++noMessage; }
    std::vector<LONG> counts;
    int ticks = 0, steps = 0, noMessage = 0;
};

// An application that counts the frame ticks of the loop's passes without a message.
class CTickCountingApp : public CMMORPGBaseApp {
public:
    CWemiDizizoGameBaseSocket* GetConnection() override { return nullptr; }
    void FrameTick() override { ++ticks; }
    int ticks = 0;
};

// Posts a message to the thread that made it if it is still alive after ten seconds, so that a
// pass that waits for a message ends; fired tells whether it had to.
class CWakeGuard {
public:
    CWakeGuard() : m_nThread(GetCurrentThreadId())
    {
        m_Thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_Lock);
            if (!m_Done.wait_for(lock, std::chrono::seconds(10), [this] { return m_bCancelled; })) {
                fired = true;
                PostThreadMessageW(m_nThread, WM_NULL, 0, 0);
            }
        });
    }
    ~CWakeGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_bCancelled = true;
        }
        m_Done.notify_one();
        m_Thread.join();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_NULL, WM_NULL, PM_REMOVE)) {
        }
    }
    std::atomic<bool> fired{false};

private:
    DWORD m_nThread;
    std::mutex m_Lock;
    std::condition_variable m_Done;
    bool m_bCancelled = false;
    std::thread m_Thread;
};

} // namespace

TEST(MainFrame, SizeMoveLoopRunsTheModalTimerUntilItEnds)
{
    auto* frame = MakeFrame<CGameMainFrame>();
    ASSERT_NE(frame, nullptr);
    HWND wnd = frame->GetSafeHwnd();
    SendMessage(wnd, WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_EQ(frame->HasModalTimer(), 1);
    SendMessage(wnd, WM_ENTERMENULOOP, 0, 0); // a second start keeps the one timer
    EXPECT_EQ(frame->HasModalTimer(), 1);
    SendMessage(wnd, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(frame->HasModalTimer(), 0);
    // The timer arriving at the frame itself (no modal loop took it) is stopped.
    SendMessage(wnd, WM_ENTERMENULOOP, 0, 0);
    SendMessage(wnd, WM_TIMER, kModalLoopTimerId, 0);
    EXPECT_EQ(frame->HasModalTimer(), 0);
    DestroyWindow(wnd);
}

TEST(MainFrame, CloseCommandIsRefusedWhileGreyedAndRunsOtherwise)
{
    auto* frame = MakeFrame<CGameMainFrame>();
    ASSERT_NE(frame, nullptr);
    HWND wnd = frame->GetSafeHwnd();
    HMENU sys = GetSystemMenu(wnd, FALSE);
    ASSERT_NE(sys, nullptr);
    EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    SendMessage(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(wnd));
    EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    SendMessage(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(wnd));
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(MainFrame, MouseButtonsKeepTheCaptureUntilTheLastIsReleased)
{
    auto* frame = MakeFrame<CMainFrame>();
    ASSERT_NE(frame, nullptr);
    HWND wnd = frame->GetSafeHwnd();
    DrainUIInput();
    SendMessage(wnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, 6));
    SendMessage(wnd, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(5, 6));
    EXPECT_EQ(frame->GetCaptureBits(), 0x03);
    EXPECT_EQ(GetCapture(), wnd);
    SendMessage(wnd, WM_LBUTTONUP, MK_RBUTTON, MAKELPARAM(5, 6));
    EXPECT_EQ(frame->GetCaptureBits(), 0x02);
    EXPECT_EQ(GetCapture(), wnd); // one button still held
    SendMessage(wnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(frame->GetCaptureBits(), 0);
    EXPECT_NE(GetCapture(), wnd);

    S_UI_INPUT_EVENT ev;
    const uint8_t kinds[] = {2, 5, 3, 6};
    for (uint8_t kind : kinds) {
        ASSERT_TRUE(g_UIInput.PopEvent(&ev));
        EXPECT_EQ(ev.uKind, kind);
    }
    SendMessage(wnd, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(40, 41));
    ASSERT_TRUE(g_UIInput.PopEvent(&ev));
    EXPECT_EQ(ev.uKind, 0);
    EXPECT_EQ(ev.mouse.uButtons, 0x01 | 0x04);
    EXPECT_EQ(ev.mouse.nX, 40);
    DestroyWindow(wnd);
    DrainUIInput();
}

TEST(MainFrame, MouseEventButtonsMapKeyFlags)
{
    EXPECT_EQ(MouseEventButtons(MK_SHIFT | MK_CONTROL | MK_LBUTTON, false), 0x03);
    EXPECT_EQ(MouseEventButtons(MK_RBUTTON | MK_MBUTTON, true), 0x08 | 0x10);
}

::testing::AssertionResult SamePoint(POINT expected, POINT actual)
{
    if (expected.x == actual.x && expected.y == actual.y)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") instead of (" << expected.x
                                         << ", " << expected.y << ")";
}

POINT SystemCursor()
{
    POINT p = {};
    GetCursorPos(&p);
    return p;
}

// Puts the pointer at a screen point with SetCursorPos and waits until the system keeps reporting
// it there. Under Wine the desktop's input from the X server about an earlier move can still be
// on its way and put the reported position back for a moment (seen under load): the placing is
// repeated until the position holds for a while. Nothing else runs meanwhile: no idle pass, no
// message is dispatched.
::testing::AssertionResult PlacePointer(POINT at)
{
    constexpr int kSteadyPolls = 8; // 20 ms apart
    for (int attempt = 0; attempt < 25; ++attempt) {
        if (!SetCursorPos(at.x, at.y))
            return ::testing::AssertionFailure() << "SetCursorPos failed";
        int steady = 0;
        while (steady < kSteadyPolls && SamePoint(at, SystemCursor())) {
            Sleep(20);
            ++steady;
        }
        if (steady == kSteadyPolls)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the pointer does not stay at " << SamePoint(at, SystemCursor()).message();
}

// The game's cursor on a real frame and device: the benchmark's application (its idle pass syncs
// the cursor), a main frame on the desktop with an engine device made through the counting
// Direct3D wrapper, and the cursor loaded from one opaque white image with its hot spot at (3, 5).
class GameCursorFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = MakeFrame<CMainFrame>();
        ASSERT_NE(frame, nullptr);
        wnd = frame->GetSafeHwnd();
        frame->ShowWindow(SW_SHOWNOACTIVATE);
        test3d::CCountingDirect3D* d3d = test3d::CCountingDirect3D::Create();
        ASSERT_NE(d3d, nullptr) << "Direct3DCreate9 failed: no OpenGL driver for Wine?";
        gpu.UseDirect3D(d3d);
        gpu.SetDeviceWindow(wnd);
        std::string why;
        ASSERT_TRUE(gpu.Open(16, why)) << why;
        device = d3d->m_pLastDevice;
        ASSERT_NE(device, nullptr);
        tools::S_UI_CURSOR_ENTRY image = {3, 5, {}};
        for (uint32_t& pixel : image.anPixels)
            pixel = 0xFFFFFFFF;
        files.files[UI_FILE_CURSORS] = tools::BuildUICursorEntry({image});

        RECT client;
        GetClientRect(wnd, &client);
        inside = {client.right / 2, client.bottom / 2};
        ClientToScreen(wnd, &inside);
        // On the caption, above the client area.
        outside = {client.right / 2, -8};
        ClientToScreen(wnd, &outside);
    }
    void TearDown() override
    {
        // The cursor lets its images go before the device does.
        g_UICursor.Release();
        g_UICursor.Configure(nullptr, true, nullptr);
        app.m_pMainWnd = nullptr;
        gpu.Close();
        if (wnd)
            DestroyWindow(wnd);
    }
    // Loads the cursor in the hardware or the drawn mode and hands its image to the device.
    void LoadGameCursor(bool hardware)
    {
        g_UICursor.Configure(&files, hardware, nullptr);
        ASSERT_TRUE(g_UICursor.Load(200));
        ASSERT_EQ(!hardware, g_UICursor.IsDrawn());
        g_UICursor.SetShape(0, 1, nullptr);
        g_UICursor.Update();
    }
    void SendSetCursor(UINT hit)
    {
        SendMessage(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(hit, WM_MOUSEMOVE));
    }

    CBenchmarkApp app;
    CMainFrame* frame = nullptr;
    HWND wnd = nullptr;
    testing_support::SmallDevice gpu;
    test3d::CCountingDevice* device = nullptr;
    uitest::CMemoryFiles files;
    POINT inside = {};
    POINT outside = {};
};

// In the hardware mode the start-up chooses by default, the set-cursor message takes the Windows
// cursor away and shows the device's cursor while the pointer is in the client area; outside it
// the device's cursor is hidden and the application's arrow comes back. No idle pass runs after
// the pointer is placed, so the position the cursor stored before still lies on the other side,
// as after a jump on a slow frame: the message is judged by where the pointer is now.
TEST_F(GameCursorFrameTest, TheGameCursorTakesThePointerThatJustCameIntoTheClientArea)
{
    ASSERT_NO_FATAL_FAILURE(LoadGameCursor(true));
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    const struct {
        const char* pszWhere;
        POINT at;
        POINT stored; // where the last idle pass saw the pointer
        UINT nHit;
        BOOL bDeviceShown;
    } cases[] = {
        {"inside", inside, outside, HTCLIENT, TRUE},
        {"outside", outside, inside, HTCAPTION, FALSE},
        {"inside again", inside, outside, HTCLIENT, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhere);
        ASSERT_TRUE(PlacePointer(c.at));
        g_UICursor.SetPosition(c.stored.x, c.stored.y);
        SendSetCursor(c.nHit);
        EXPECT_TRUE(SamePoint(c.at, g_UICursor.GetPosition())) << "the handler did not store the pointer's position";
        EXPECT_EQ(c.bDeviceShown != FALSE, g_UICursor.IsShown());
        const HCURSOR shown = GetCursor();
        if (c.bDeviceShown) {
            EXPECT_NE(shown, arrow) << "the Windows arrow over the client area";
            // No Windows cursor, or the one the device made of the game's image (Wine shows the
            // hardware cursor as a Windows cursor).
            ICONINFO info = {};
            if (shown && GetIconInfo(shown, &info)) {
                EXPECT_EQ(info.xHotspot, 3u);
                EXPECT_EQ(info.yHotspot, 5u);
                DeleteObject(info.hbmMask);
                DeleteObject(info.hbmColor);
            }
        } else {
            EXPECT_EQ(shown, arrow);
        }
        // ShowCursor answers the visibility it had; asking with the expected one keeps it.
        EXPECT_EQ(device->ShowCursor(c.bDeviceShown), c.bDeviceShown);
    }

    // Without images (none loaded, or let go with a lost device) the game's cursor is hidden over
    // the client area too, and the application's arrow shows.
    g_UICursor.Release();
    SendSetCursor(HTCLIENT);
    EXPECT_FALSE(g_UICursor.IsShown()) << "the game's cursor stayed shown without images";
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(device->ShowCursor(FALSE), FALSE);
}

// The device's cursor is moved to the system pointer only where that cannot fight the user's
// mouse: in the hardware mode it follows the pointer by itself, so an idle pass and the
// set-cursor message only store the position, and the program's own warp moves it. In the drawn
// mode every sync moves it.
TEST_F(GameCursorFrameTest, InTheHardwareModeOnlyTheProgramsWarpMovesTheDeviceCursor)
{
    CUIManager manager;
    CUIManagerServices services{manager};
    struct S_RESTORE {
        IUIServices* pPrevious;
        ~S_RESTORE() { SetUIServices(pPrevious); }
    } restore{SetUIServices(&services)};
    CUIInput input;
    ASSERT_TRUE(input.CreateDirectInput(GetModuleHandleW(nullptr), wnd));
    app.m_pMainWnd = frame;
    SetForegroundWindow(wnd);
    ASSERT_EQ(wnd, GetForegroundWindow()) << "the idle pass syncs only the foreground window's cursor";

    const struct {
        const char* pszMode;
        bool bHardware;
        int nIdleMoves;      // device moves of an idle pass
        int nSetCursorMoves; // of the set-cursor message
        POINT warpTo;        // client pixels; another point each row, so that the warp is never empty
    } cases[] = {
        {"hardware", true, 0, 0, {20, 30}},
        {"drawn", false, 1, 1, {30, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszMode);
        ASSERT_NO_FATAL_FAILURE(LoadGameCursor(c.bHardware));

        ASSERT_TRUE(PlacePointer(inside));
        device->ResetCounts();
        app.OnIdleHook(0);
        EXPECT_TRUE(SamePoint(inside, g_UICursor.GetPosition())) << "the idle pass did not store the position";
        EXPECT_EQ(c.nIdleMoves, device->Calls("SetCursorPosition")) << "idle pass";

        const POINT moved = {inside.x + 7, inside.y + 3};
        ASSERT_TRUE(PlacePointer(moved));
        device->ResetCounts();
        SendSetCursor(HTCLIENT);
        EXPECT_TRUE(SamePoint(moved, g_UICursor.GetPosition())) << "the set-cursor message did not store the position";
        EXPECT_EQ(c.nSetCursorMoves, device->Calls("SetCursorPosition")) << "set-cursor message";

        // The warp puts the system pointer at a client point, and the device's cursor with it.
        POINT warpScreen = c.warpTo;
        ClientToScreen(wnd, &warpScreen);
        device->ResetCounts();
        input.SetCursorWarp(c.warpTo.x, c.warpTo.y);
        input.ApplyCursorWarp();
        EXPECT_TRUE(SamePoint(warpScreen, g_UICursor.GetPosition())) << "the warp did not store the position";
        EXPECT_EQ(1, device->Calls("SetCursorPosition")) << "warp";
    }
}

TEST(GameLoopHooks, IdleCountsTwoAndThreeTickAndStepThenTheIdlePhaseEnds)
{
    CRecordingApp app;
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_TRUE(app.OnIdle(1));
    EXPECT_TRUE(app.OnIdle(2));
    EXPECT_EQ(app.ticks, 1);
    EXPECT_FALSE(app.OnIdle(3));
    EXPECT_EQ(app.steps, 1);
    EXPECT_EQ(app.counts, (std::vector<LONG>{2, 3}));
}

TEST(GameLoopHooks, ModalTimerMessageRunsTheIdleCountsAndIsConsumed)
{
    CRecordingApp app;
    MSG msg = {};
    msg.message = WM_TIMER;
    msg.wParam = kModalLoopTimerId;
    EXPECT_TRUE(app.ProcessMessageFilter(MSGF_MENU, &msg));
    EXPECT_EQ(app.ticks, 1);
    EXPECT_EQ(app.steps, 1);
}

TEST(GameLoopHooks, PumpNeverBlocksAndEndsOnQuit)
{
    CRecordingApp app;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_TRUE(app.PumpMessage());
    EXPECT_EQ(app.noMessage, 1);
    PostQuitMessage(3);
    EXPECT_FALSE(app.PumpMessage());
}

TEST(GameLoopHooks, WaitingForAnIdleLoaderRestoresTheNetworkStep)
{
    CRecordingApp app;
    app.GetLoop().SetNetworkStepInterval(200);
    app.WaitForFileLoaderIdle(0); // no loader: nothing to wait for
    EXPECT_EQ(app.GetLoop().GetNetworkStepInterval(), 200u);
}

// Network steps and heartbeats run from the frame tick: a pass without a message pauses only
// briefly and ticks, with the main window shown or minimised, and before the loop's timers are
// armed.
TEST(GameLoopHooks, APassWithoutAMessageTicksWithoutWaitingForOneEvenWhenMinimised)
{
    CTickCountingApp app;
    auto* frame = MakeFrame<CGameMainFrame>();
    ASSERT_NE(frame, nullptr);
    app.m_pMainWnd = frame;
    MSG msg;
    const struct {
        const char* pszWhat;
        int nShow;
    } cases[] = {{"shown", SW_SHOWNOACTIVATE}, {"minimised", SW_SHOWMINNOACTIVE}, {"restored", SW_RESTORE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        frame->ShowWindow(c.nShow);
        EXPECT_EQ(frame->IsIconic() != 0, c.nShow == SW_SHOWMINNOACTIVE);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        const int ticks = app.ticks;
        {
            CWakeGuard guard;
            app.OnNoMessage();
            EXPECT_FALSE(guard.fired) << "the pass waited for a message";
        }
        EXPECT_EQ(app.ticks, ticks + 1);
    }
    app.m_pMainWnd = nullptr;
    DestroyWindow(frame->GetSafeHwnd());
}

}  // namespace CALYXO_TEST_FILE
