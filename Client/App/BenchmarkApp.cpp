/*
 * Starts, connects and shuts down the benchmark's systems and passes engine, network and window
 * calls on to them. InitInstance prepares COM, the resource slots, the options and the main frame,
 * then posts a message that starts the game once the message loop runs. StartSystems brings up
 * graphics, sound, the file loader and the resource factories around a change of window mode and
 * back. ExitInstance takes things down in an order that frees the users of the graphics device
 * before the device. Window style, menu and position are kept in members between SetWindowMode and
 * RestoreWindowMode.
 */
#include "Client/App/BenchmarkApp.h"

#include <objbase.h>

#include "Client/App/AppHelpers.h"
#include "Client/App/Benchmark/ScreenshotWriter.h"
#include "Client/App/BenchmarkCommandLineInfo.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/TextTables.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Data/UserOptions.h"
#include "Client/App/Services/GameMenuServices.h"
#include "Client/App/GameSetup.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/App/MainFrame.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Resources/EffectDataResource.h"
#include "Client/Render/Resources/ModelResource.h"
#include "Client/Sound/ISoundManager.h"
#include "Client/Sound/SoundResources.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Draw/UICursor.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Options/DisplayModeOption.h"
#include "Client/App/WindowGeometry.h"

namespace {

constexpr UINT kMainFrameResource = 128;
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;

void DisplayModeFromOptions(int& width, int& height, int& fullScreen)
{
    width = g_UserOptions.DisplayWidth;
    height = g_UserOptions.DisplayHeight;
    // One missing dimension replaces both: 1280 x 0 becomes 1024 x 768, not 1280 x 768.
    if (width == 0 || height == 0) {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    fullScreen = g_UserOptions.FullScreen ? 1 : 0;
}

} // namespace

CBenchmarkApp* GetBenchmarkApp()
{
    // Gives null when there is no application object or it is of another class, so callers have to
    // test the result.
    return dynamic_cast<CBenchmarkApp*>(AfxGetApp());
}

CBenchmarkApp::CBenchmarkApp()
{
    // Everything the socket learns comes to this application; replayed streams come through the
    // packet player, which this application's host connects to the data files and the socket.
    m_Socket.SetEventSink(this);
    m_Socket.SetPacketPlayer(&m_PlayerLink);
    m_ReplayHost.Install();
    S_HANDLER_CONTEXT& handlers = m_CategoryHandlers.GetContext();
    // The handlers get plain pointers to this object, its request list and the global game state,
    // so all of these must outlive message handling.
    handlers.pGameState = &g_GameStateTask;
    handlers.pPending = &m_PendingRequests;
    handlers.pHost = this;
}

bool CBenchmarkApp::HasMessageWindow()
{
    return g_UIManager.HasMessageWindow();
}

void CBenchmarkApp::ShowMessageWindowBox(const wchar_t* text)
{
    // Does nothing without a message window; a null text is shown as an empty one.
    if (CUIWindow* window = g_UIManager.GetMessageWindow())
        window->ShowMessageBox(text ? text : L"", -1, 255);
}

bool CBenchmarkApp::HasInGameScreen()
{
    return g_UIManager.GetHudRoot() != nullptr;
}

void CBenchmarkApp::ShowResultText(int code)
{
    // A code without a text is dropped silently.
    if (const wchar_t* text = GetIndexedText(code))
        g_UIManager.ShowError(text, GetIndexedKind(code), false);
}

int CBenchmarkApp::DispatchServerMessage(int eventType, int category, int id, int status, intptr_t record)
{
    // The leading :: picks the free function; without it the method would call itself.
    return ::DispatchServerMessage(eventType, category, id, status, reinterpret_cast<S_MSG_HEADER*>(record),
                                   &m_PlayerLink, m_CategoryHandlers);
}

namespace {

// Text numbers the game state shows for connection problems.
int32_t ConnectionTextNumber(int kind, int code)
{
    // Kinds 2 and 3 add the code to a base of their own, kind 4 uses the code itself as the text
    // number, and other kinds share one text and lose the code.
    switch (kind) {
    case 2: return CNetworkEventSink::kTextClosedBase + code;
    case 3: return CNetworkEventSink::kTextErrorBase + code;
    case 4: return code;
    default: return CNetworkEventSink::kTextOther;
    }
}

} // namespace

void CBenchmarkApp::ReportConnectionError(int kind, int code)
{
    S_TASK_MESSAGE msg(kTaskGameState, TASK_KIND_DATA, 0, ConnectionTextNumber(kind, code));
    SendTaskMessage(msg);
}

void CBenchmarkApp::ReportDisconnect(int kind, int status)
{
    // Status 65 alone is passed on to the game state; a disconnect with another status shows
    // nothing from here.
    if (status != 65)
        return;
    S_TASK_MESSAGE msg(kTaskGameState, TASK_KIND_DATA, 0, ConnectionTextNumber(kind, status));
    SendTaskMessage(msg);
}

CBenchmarkApp::~CBenchmarkApp()
{
    m_ReplayHost.Uninstall();
}

CString CBenchmarkApp::GetAppTitle()
{
    return CMMORPGBaseApp::GetAppTitle();
}

HICON CBenchmarkApp::GetWindowClassIcon()
{
    return ::LoadIcon(m_hInstance ? m_hInstance : ::GetModuleHandle(nullptr), MAKEINTRESOURCE(kMainFrameResource));
}

HRESULT CBenchmarkApp::InitCom()
{
    return ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

BOOL CBenchmarkApp::CreateMainFrame()
{
    auto* frame = new CMainFrame;
    m_pMainWnd = frame;
    // On failure the main window pointer is cleared first, so nothing later uses a frame that was
    // not fully loaded.
    if (!frame->LoadFrame(kMainFrameResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        m_pMainWnd = nullptr;
        if (!frame->GetSafeHwnd())
            delete frame; // no window: the frame's own clean-up will not run
        return FALSE;
    }
    return TRUE;
}

// Returning FALSE ends the start. The defaults are set before the command line is parsed and
// before the window size is read from the options, so neither works on unset values.
BOOL CBenchmarkApp::InitInstance()
{
    SeedRandom();
    if (!CMMORPGBaseApp::InitInstance())
        return FALSE;

    m_hrCom = InitCom();
    if (FAILED(m_hrCom)) {
        FailBoot(BOOT_ERROR_COM);
        return FALSE;
    }

    // The nine slots of the resource manager; their factories are registered once the engine
    // has started. The blob caches read through the same data files.
    g_ResourceManager.Init(&m_Files, kResourceTypeCount);
    SetBlobCacheFiles(&m_Files);
    ResetUserOptions();
    g_KeyBindings.ResetAllToDefaults();
    InitDisplayOptions(&m_CurrentDisplay);

    CBenchmarkCommandLineInfo commandLine;
    ParseCommandLine(commandLine);

    int width, height, fullScreen;
    DisplayModeFromOptions(width, height, fullScreen);
    StoreWindowGeometry(0, width, height, -1, -1); // the frame is created in window mode

    if (!CreateMainFrame()) {
        FailBoot(BOOT_ERROR_MAIN_FRAME);
        return FALSE;
    }
    // The close command of the window's system menu is greyed, so the window cannot be closed from
    // there.
    if (HMENU menu = ::GetSystemMenu(m_pMainWnd->GetSafeHwnd(), FALSE))
        ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    // Posted rather than sent, so it is handled by the message loop after this function has
    // returned.
    m_pMainWnd->PostMessage(WM_CALYXO_START_GAME);
    return TRUE;
}

int CBenchmarkApp::RebuildDisplayModeList()
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    IDirect3D9* d3d = device != nullptr ? device->GetD3D() : nullptr;
    // Without a device the list stays as it is and its present size is returned, so the result
    // does not prove that a rebuild took place.
    if (d3d == nullptr)
        return static_cast<int>(m_DisplayModes.size());
    const int count = ::RebuildDisplayModeList(m_DisplayModes, d3d, m_EnumDisplay, m_CurrentDisplay);
    // The options are built from the list, so they have to follow each rebuild.
    BuildDisplayModeOptions(m_DisplayModes, &GetGraphicsDisplayDevice());
    return count;
}

bool CBenchmarkApp::OpenIndexTables()
{
    std::wstring folder;
    GetProgramFolder(folder);
    // The paths below add their own separator, so a trailing backslash is removed first.
    if (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    // Without the data folder there is nothing to scan: that is the scan's failure.
    const DWORD attributes = ::GetFileAttributesW((folder + L"\\Data").c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return m_Files.OpenIndexTables(folder);
}

void CBenchmarkApp::SetWindowMode(CWnd* window, int fullScreen, int width, int height)
{
    StoreWindowGeometry(fullScreen, width, height, -1, -1);
    // For window mode only the stored geometry changes. Full screen also strips the menu and
    // frame, which is why StartSystems saves them before it calls this.
    if (!fullScreen || !window)
        return;
    HWND wnd = window->GetSafeHwnd();
    ::SetMenu(wnd, nullptr);
    ::SetWindowLongPtr(wnd, GWL_STYLE, WS_VISIBLE);
    ::SetWindowLongPtr(wnd, GWL_EXSTYLE, 0);
    ::SetWindowPos(wnd, HWND_NOTOPMOST, 0, 0, width, height, SWP_NOMOVE | SWP_SHOWWINDOW);
}

void CBenchmarkApp::RestoreWindowMode(CWnd* window, int fullScreen, int width, int height)
{
    if (!window)
        return;
    HWND wnd = window->GetSafeHwnd();
    // Full screen keeps the bare style and just moves the window to the origin. Window mode puts
    // back the saved menu and styles, so StartSystems must have filled those members.
    if (fullScreen) {
        ::SetWindowPos(wnd, HWND_NOTOPMOST, 0, 0, width, height, SWP_SHOWWINDOW);
        return;
    }
    ::SetMenu(wnd, m_hSavedMenu);
    ::SetWindowLongPtr(wnd, GWL_STYLE, static_cast<LONG_PTR>(m_dwSavedStyle));
    ::SetWindowLongPtr(wnd, GWL_EXSTYLE, static_cast<LONG_PTR>(m_dwSavedExStyle));
    // The width and height are those of the client area. The rectangle is grown by frame, caption
    // and menu, so the outer window ends up larger than the display size asked for.
    RECT outer = {0, 0, width, height};
    ::AdjustWindowRectEx(&outer, m_dwSavedStyle, m_hSavedMenu != nullptr, m_dwSavedExStyle);
    ::SetWindowPos(wnd, HWND_NOTOPMOST, m_SavedWindow.x, m_SavedWindow.y, outer.right - outer.left,
                   outer.bottom - outer.top, SWP_SHOWWINDOW);
}

void CBenchmarkApp::SaveWindowPosition(CWnd* window)
{
    RECT rc;
    // If the rectangle cannot be read, the position saved earlier stays.
    if (window && ::GetWindowRect(window->GetSafeHwnd(), &rc))
        m_SavedWindow = {rc.left, rc.top};
}

// Returns 1 on success, or 0 with a number in error; error is not written on success. A failure
// returns at once and does not undo the systems already started or the window mode.
int CBenchmarkApp::StartSystems(CWnd* window, int& error)
{
    int width, height, fullScreen;
    DisplayModeFromOptions(width, height, fullScreen);
    HWND wnd = window->GetSafeHwnd();

    if (fullScreen) {
        // For full screen an ordinary captioned style is stored instead of the window's present
        // one, so a later return to window mode gets a normal frame.
        m_dwSavedStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | FWS_ADDTOTITLE;
        m_dwSavedExStyle = WS_EX_WINDOWEDGE;
        ::SetWindowPos(wnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    } else {
        m_dwSavedStyle = window->GetStyle();
        m_dwSavedExStyle = window->GetExStyle();
    }
    m_hSavedMenu = ::GetMenu(wnd);

    SetWindowMode(window, fullScreen, width, height);

    const S_GRAPHICS_STARTUP startup = {wnd, fullScreen, width, height, 1};
    const int engineError = g_GraphicsTask.Create(startup);
    if (engineError != 0) {
        // Engine errors are shifted to follow 19: engine error 1 is reported as 20.
        error = 19 + engineError;
        return 0;
    }
    if (!GetSoundManager().Start(&startup.hWnd)) {
        error = 30;
        return 0;
    }
    if (!StartFileLoader(wnd)) {
        error = 1;
        return 0;
    }
    StartScreenshotWriter(); // without it no shot is taken; the program runs on
    // Each builder is set before RegisterAll hands the factories to the manager. The texture bias
    // is read from the graphics task, so this block has to come after its creation.
    m_ResourceFactories.models.SetBuilder(BuildModelResource);
    m_ResourceFactories.motions.SetBuilder(BuildMotionResource);
    m_ResourceFactories.effects.SetBuilder(BuildEffectDataResource);
    m_ResourceFactories.soundHeaders.SetBuilder(BuildSoundBankHeader);
    m_ResourceFactories.soundData.SetBuilder(BuildSoundBankData);
    m_ResourceFactories.world.SetBuilder(BuildStreamSetResource);
    m_ResourceFactories.textures.SetLodBias(g_GraphicsTask.GetTextureBias());
    m_ResourceFactories.RegisterAll(g_ResourceManager);
    SetFieldTextureLevel(MapGraphicsOptionA());

    // The position must be saved before RestoreWindowMode, which moves the window to it in window
    // mode.
    if (!fullScreen)
        SaveWindowPosition(window);
    ::SetWindowPos(wnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RestoreWindowMode(window, fullScreen, width, height);
    return 1;
}

int CBenchmarkApp::StepFrame()
{
    return m_Loop.StepFrame();
}

BOOL CBenchmarkApp::OnIdleHook(LONG lCount)
{
    // The cursor is synchronised only while the main window is in front and not minimised, so work
    // in other programs does not affect it.
    if (m_pMainWnd && !m_pMainWnd->IsIconic() && ::GetForegroundWindow() == m_pMainWnd->GetSafeHwnd())
        g_UICursor.SyncPosition();
    return CMMORPGBaseApp::OnIdleHook(lCount);
}

void CBenchmarkApp::SaveProfile()
{
    CMMORPGBaseApp::SaveProfile();
    m_CurrentDisplay.SaveDeviceRequirement(*this, L"Window", g_WindowGeometry.nLeft, g_WindowGeometry.nTop);
}

bool CBenchmarkApp::IsGpuIdle()
{
    return g_GraphicsTask.IsGpuIdle();
}

void CBenchmarkApp::AbandonGpuWait()
{
    g_GraphicsTask.AbandonGpuWait();
}

void CBenchmarkApp::Present()
{
    g_GraphicsTask.Present();
}

bool CBenchmarkApp::IsBenchmarkFinished()
{
    return ::IsBenchmarkFinished();
}

void CBenchmarkApp::UpdateCacheTimers(float seconds)
{
    g_ResourceManager.UpdateTimers(seconds);
}

void CBenchmarkApp::StepSound()
{
    // Posting lets the sound thread do the work on its own queue, so the frame does not wait for
    // it. A thread id of 0 means there is nothing to post to.
    if (const uint32_t thread = GetSoundManager().GetServiceThreadId())
        ::PostThreadMessage(thread, WM_TIMER, 0, 0);
}

// The order is the point here: replay and game data go first, then the screenshot writer with its
// device surfaces and the interface caches, and the graphics device only after them.
int CBenchmarkApp::ExitInstance()
{
    FreeReplayStreams();
    UnloadGameData();
    StopScreenshotWriter();
    ReleaseUIRendererCaches();
    // The field's blocks hold device objects and texture references: they go first.
    ClearBlobCaches();
    g_GraphicsTask.Shutdown();
    g_ResourceManager.ClearAll();
    g_ResourceManager.Shutdown();
    // The caches keep a pointer to m_Files, a member of this object, so it is taken back before
    // the application goes away.
    SetBlobCacheFiles(nullptr);
    FreeDisplayModeOptions();
    // CoUninitialize must balance a successful CoInitializeEx and nothing else. S_FALSE, COM
    // already initialised on this thread, also counts as success.
    if (SUCCEEDED(m_hrCom))
        ::CoUninitialize();
    // Exit actions 2 and 3 open a web page on the way out; other values open none.
    if (m_nExitAction == 2 || m_nExitAction == 3) {
        std::wstring address = kPortalHost;
        address += (m_nExitAction == 2) ? L"signup/" : L"account/manage/";
        OpenWebPage(address.c_str());
    }
    return CMMORPGBaseApp::ExitInstance();
}
