#pragma once
// An online game's application: the boot sequence with its single-instance test and boot
// checks, the game clock sample, the frame tick with its network steps and heartbeat, and the
// waiting loop used while the file loader drains.
#include <cstdint>

#include "Client/App/GameWinApp.h"
#include "Shared/AppStart/NamedMutex.h"
#include "Client/App/AppWebFetches.h"
#include "Client/App/NetworkEventSink.h"

class CWemiDizizoGameBaseSocket;

class CMMORPGBaseApp : public CGameWinApp, public CNetworkEventSink {
    DECLARE_DYNAMIC(CMMORPGBaseApp)
public:
    CMMORPGBaseApp();
    ~CMMORPGBaseApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnIdleHook(LONG lCount) override;
    void OnNoMessage() override;
    BOOL OnWaitIdle(LONG lCount) override;

    virtual void FrameTick();
    virtual const char* GetMutexName() { return "Wemi MMORPG Games Mutex"; }
    virtual const char* GetMainWindowClassName() { return "Wemi MMORPG Games MainFrame"; }
    virtual UINT GetWindowClassStyle() { return 0; }
    virtual HCURSOR GetWindowClassCursor() { return ::LoadCursor(nullptr, IDC_ARROW); }
    virtual HBRUSH GetWindowClassBackground() { return nullptr; }
    virtual HICON GetWindowClassIcon() { return nullptr; }
    virtual HICON GetWindowClassSmallIcon() { return nullptr; }
    virtual const wchar_t* GetResourceLibraryName() { return nullptr; }
    virtual uint32_t GetNetworkStepInterval() { return 200; }
    virtual uint32_t GetHeartbeatInterval() { return 30000; }
    virtual CWemiDizizoGameBaseSocket* GetConnection() = 0;
    virtual int RunBootChecks();
    // A boot step failed: the start counts as failed and the code is shown.
    void FailBoot(int code);
    virtual void ReportBootError(int code);
    virtual void ShutDownNetwork();
    // True while a login or world session is open or being opened (the sink's state words).
    virtual int IsConnectionActive();
    // Hook when no program is registered for web pages; does nothing.
    virtual void OpenWebPageFailed(const wchar_t* address) {}

    // A start-up failure was shown to the user: the program's exit code says so.
    void MarkStartFailed() { m_bStartFailed = true; }
    bool HasStartFailed() const { return m_bStartFailed; }
    bool IsSecondInstance() const { return m_bSecondInstance; }
    // The exit code of a program whose start failed (a normal end exits with 0).
    static constexpr int kStartFailedExitCode = 1;

    void ArmLoopTimers();
    void ArmHeartbeat() override;
    void StopHeartbeat() override;
    void CloseSocket() override;
    void WaitForFileLoaderIdle(int keepNetworkSteps);
    // 1 when the address was handed to the registered program, 0 when none is registered.
    int OpenWebPage(const wchar_t* address);
    int GetStepTimeoutSeconds() const { return m_nStepTimeoutSeconds; }
    // The web authentication and notice reads; the main frame hands it message 0x8201.
    CAppWebFetches& GetWebFetches() { return m_WebFetches; }

    // Boot errors shown as "Boot Error[%d]".
    enum EBootError {
        BOOT_ERROR_RESOURCE_LIBRARY = 2,
        BOOT_ERROR_WINDOW_CLASS = 3,
        BOOT_ERROR_MAIN_FRAME = 4,
        BOOT_ERROR_GAME_SOCKET = 6,
        BOOT_ERROR_WINSOCK = 7,
        BOOT_ERROR_COM = 11,
    };

protected:
    // The boot steps that touch the platform, one call each so a test can make one fail.
    virtual int InitGameSocket();
    virtual int StartWinsock();
    virtual BOOL RegisterMainWindowClass();

    // ILoopHost: the frame tick's calls.
    bool IsConnected() override { return IsConnectionActive() != 0; }
    void SendHeartbeat() override;
    void FlushConnection() override;
    void PollConnection(uint32_t count) override;
    bool HasUrgentSend() override;
    void ReapWebFetches() override { m_WebFetches.ReapWebFetches(); }

    CNamedMutex m_Mutex;
    int m_nMultiInstance = 0; // nothing sets it: the single-instance test always runs
    // Another instance runs: this one ends without touching the profile the other one owns.
    bool m_bSecondInstance = false;
    bool m_bStartFailed = false;
    int m_nStepTimeoutSeconds = 60;
    bool m_bWinsockLoaded = false;
    HINSTANCE m_hResourceLibrary = nullptr;
    CAppWebFetches m_WebFetches;

    DECLARE_MESSAGE_MAP()
};
