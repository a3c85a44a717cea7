#pragma once
// The game framework's application: frame pacing through the idle hooks, the never-blocking
// message pump, the modal-loop timer, and the file loader's entry points.
#include <cstdint>

#include "Platform/MFC/Afx.h"

#include "Client/App/FrameLoop.h"
#include "Client/Base/GameClock.h"

class CFileLoader;

// WM_TIMER id with which the main frame keeps frames coming during modal loops.
constexpr UINT_PTR kModalLoopTimerId = 0x131A2A2;
// The file loader's result message and the private message of the game set-up.
constexpr UINT WM_CALYXO_FILE_LOADED = 0x8001;
constexpr UINT WM_CALYXO_START_GAME = 0x8101;
constexpr UINT WM_CALYXO_WEB_FETCH = 0x8201;

class CGameWinApp : public CWinApp, protected ILoopHost {
    DECLARE_DYNAMIC(CGameWinApp)
public:
    CGameWinApp();
    ~CGameWinApp() override;

    BOOL OnIdle(LONG lCount) override;
    BOOL PumpMessage() override;
    BOOL ProcessMessageFilter(int code, LPMSG lpMsg) override;
    int ExitInstance() override;

    // The title text: string resource 0xE000.
    virtual CString GetAppTitle();
    virtual int StepFrame();
    virtual int Update(float seconds);
    virtual int Render();
    virtual void SetAppActive(BOOL active) { m_nAppActive = active ? 1 : 0; }
    int IsAppActive() const { return m_nAppActive; }
    int GetEndSessionPermission() const { return m_nEndSessionAllowed; }

    // File loader (the benchmark application supplies it).
    virtual CFileLoader* GetFileLoader() { return nullptr; }
    virtual void CancelAllFileLoads();
    virtual void OnFileLoaded(LPARAM slot, int code);
    virtual int StartFileLoader(HWND window);
    virtual void StopFileLoader();
    virtual int GetLoaderBatchSize() { return 10; }
    virtual int GetLoaderBlockSize() { return 100; }

    // The system start of the game set-up; the framework starts nothing.
    virtual int StartSystems(CWnd* window, int& error) { return 0; }
    virtual BOOL OnIdleHook(LONG lCount) { return FALSE; }
    virtual void OnNoMessage() {}
    virtual BOOL OnWaitIdle(LONG lCount);
    // Writes "Window"/"MainWndPos" from the geometry stored when the frame was destroyed.
    virtual void SaveProfile();
    virtual uint32_t GetFrameInterval() { return 50; }

    void SetFrameInterval(uint32_t ms) { m_Loop.SetFrameInterval(ms); }
    CFrameLoop& GetLoop() { return m_Loop; }
    CGameClock& GetClock() { return m_Clock; }

protected:
    // ILoopHost: the frame step's calls.
    void UpdateTasks(float seconds) override { Update(seconds); }
    void RenderScene() override { Render(); }
    bool IsMainWindowActive() override;

    int m_nEndSessionAllowed = 1;
    int m_nAppActive = 0;
    int m_nIdleSleepMs = 1;
    CGameClock m_Clock;
    CFrameLoop m_Loop;

    DECLARE_MESSAGE_MAP()
};
