#pragma once
// The benchmark edition's application: its names, the window set-up, the system start, the
// game socket, the data-file tables, and the start-up and shut-down sequences.
#include <cstdint>

#include "Client/App/BenchmarkReplayHost.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Base/DisplaySettings.h"
#include "Client/App/MMORPGBaseApp.h"
#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"

class CBenchmarkApp : public CMMORPGBaseApp, private IMessageHandlerHost {
public:
    CBenchmarkApp();
    ~CBenchmarkApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CString GetAppTitle() override;
    int StepFrame() override;
    int StartSystems(CWnd* window, int& error) override;
    BOOL OnIdleHook(LONG lCount) override;
    void SaveProfile() override;
    const char* GetMutexName() override { return "Sorvanti Dizizo Benchmark Game Mutex"; }
    const char* GetMainWindowClassName() override { return "Sorvanti Dizizo Benchmark Game MainFrame"; }
    HICON GetWindowClassIcon() override;
    uint32_t GetFrameInterval() override { return 16; }
    CWemiDizizoGameBaseSocket* GetConnection() override { return &m_Socket; }
    CFileLoader* GetFileLoader() override { return &m_Files.GetFileLoader(); }

    // Opens the six index tables under the program's folder; false on failure.
    virtual bool OpenIndexTables();
    CFileDataManager& GetFileDataManager() { return m_Files; }
    S_RESOURCE_FACTORIES& GetResourceFactories() { return m_ResourceFactories; }
    CGameClientSocket& GetSocket() { return m_Socket; }
    CPendingRequests& GetPendingRequests() { return m_PendingRequests; }
    CCategoryHandlerTable& GetCategoryHandlers() { return m_CategoryHandlers; }
    CBenchmarkReplayHost& GetReplayHost() { return m_ReplayHost; }
    CDisplaySettings& GetCurrentDisplaySettings() { return m_CurrentDisplay; }
    // The display modes the resolution option offers: rebuilt from the graphics task's Direct3D
    // object (unchanged without one), then the option's labels are built again. Returns the
    // entry count.
    int RebuildDisplayModeList();
    const CDisplayModeList& GetDisplayModeList() const { return m_DisplayModes; }

    // The network event sink's benchmark side: replies of a replayed stream take the serials of
    // this run's requests, then the category handler runs; problems become texts of the game state.
    int DispatchServerMessage(int eventType, int category, int id, int status, intptr_t record) override;
    void ReportConnectionError(int kind, int code) override;
    void ReportDisconnect(int kind, int status) override;

    void SetWindowMode(CWnd* window, int fullScreen, int width, int height);
    void RestoreWindowMode(CWnd* window, int fullScreen, int width, int height);
    // Keeps the window's left and top, where RestoreWindowMode puts it back in windowed mode.
    void SaveWindowPosition(CWnd* window);

    // 0 normally; 2 or 3 when the user left through one of the two web-page exits.
    int GetExitAction() const { return m_nExitAction; }
    void SetExitAction(int action) { m_nExitAction = action; }

    // The web host of the sign-up and account pages (the maker's portal).
    static constexpr const wchar_t* kPortalHost = L"https://portal.wemi.example/";

protected:
    // IMessageHandlerHost: what the category handlers change in the session.
    void SetLoginResult(int failed, int code) override { CNetworkEventSink::SetLoginResult(failed, code); }
    void SetAccountValue(int value) override { CNetworkEventSink::SetAccountValue(value); }
    void SetInWorld(int on) override { SetLoginSuspended(on); }
    bool HasMessageWindow() override;
    void ShowMessageWindowBox(const wchar_t* text) override;
    bool HasInGameScreen() override;
    void ShowResultText(int code) override;

    // Boot step of the benchmark (a test may make it fail).
    virtual HRESULT InitCom();
    virtual BOOL CreateMainFrame();

    // ILoopHost: the frame step's calls.
    bool IsGpuIdle() override;
    void AbandonGpuWait() override;
    void Present() override;
    bool IsBenchmarkFinished() override;
    void StepSound() override;
    void UpdateCacheTimers(float seconds) override;

    CGameClientSocket m_Socket;
    CFileDataManager m_Files;
    CPendingRequests m_PendingRequests;
    // The factories of the resource manager's nine slots.
    S_RESOURCE_FACTORIES m_ResourceFactories;
    CAppPacketPlayerLink m_PlayerLink;
    CCategoryHandlerTable m_CategoryHandlers;
    CBenchmarkReplayHost m_ReplayHost{m_Files, m_Socket, m_PendingRequests};
    // The display settings in force; the graphics task keeps them when it creates the device.
    CDisplaySettings m_CurrentDisplay;
    // The filter and callbacks of the mode enumeration; nothing changes them.
    CDisplaySettings m_EnumDisplay;
    CDisplayModeList m_DisplayModes;
    int m_nExitAction = 0;
    POINT m_SavedWindow = {0, 0};
    DWORD m_dwSavedStyle = 0;
    DWORD m_dwSavedExStyle = 0;
    HMENU m_hSavedMenu = nullptr;
    HRESULT m_hrCom = E_FAIL;
};

// The one application object (null while none runs, as in tests).
CBenchmarkApp* GetBenchmarkApp();
