#pragma once
// The main window: three stacked frame classes. CGameMainFrame keeps frames coming during
// modal loops and guards the Close command; CMMORPGBaseMainFrame runs the game set-up on the
// private message 0x8101; CMainFrame turns mouse and keyboard messages into UI input and
// carries the task update and the render step.
#include <cstdint>
#include <string>

#include "Platform/MFC/Afx.h"

// The message shown when the game cannot start, with the start-up's error code.
std::wstring InitFailureText(int code);

class CGameMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CGameMainFrame)
public:
    CGameMainFrame() = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;

    // The set-up step: the framework's runs only the application's system start.
    virtual int InitGame(int& error);
    virtual int UpdateTasks(float seconds) { return 1; }
    virtual int Render() { return 1; }
    virtual int HandleSetCursor();
    virtual UINT GetModalTimerPeriod() { return 10; }

    int HasModalTimer() const { return m_nModalTimer; }

protected:
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnEnterMenuLoop(BOOL bIsTrackPopupMenu);
    afx_msg void OnExitMenuLoop(BOOL bIsTrackPopupMenu);
    afx_msg void OnEnterSizeMove();
    afx_msg void OnExitSizeMove();
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg LRESULT OnFileLoadedMessage(WPARAM wParam, LPARAM lParam);

    void StartModalTimer();
    void StopModalTimer();
    void StoreGeometryFromPlacement();

    int32_t m_nModalTimer = 0;

    DECLARE_MESSAGE_MAP()
};

class CMMORPGBaseMainFrame : public CGameMainFrame {
    DECLARE_DYNCREATE(CMMORPGBaseMainFrame)
public:
    CMMORPGBaseMainFrame() = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual void OpenWebPage(const wchar_t* address);
    virtual void ReportInitFailure(int code);
    int IsReady() const { return m_nReady; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnQueryEndSession();
    afx_msg LRESULT OnStartGame(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWebFetchMessage(WPARAM wParam, LPARAM lParam);
    // The game cannot start: frames stop, the failure is shown with its code, the program ends
    // through the normal shut-down with a failing exit code.
    void FailStart(int code);

    int32_t m_nReady = 0;

    DECLARE_MESSAGE_MAP()
};

class CMainFrame : public CMMORPGBaseMainFrame {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame() = default;
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int InitGame(int& error) override;
    int UpdateTasks(float seconds) override;
    int Render() override;
    int HandleSetCursor() override;
    // Hands a key message to the UI input; 0 when it was consumed.
    virtual int TranslateKey(MSG* pMsg, int keyDown);

    uint8_t GetCaptureBits() const { return m_nCapture; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnCancelMode();

    void ButtonDown(uint8_t bit, uint8_t kind, UINT flags, CPoint point);
    void ButtonUp(uint8_t bit, uint8_t kind, UINT flags, CPoint point);

    uint8_t m_nCapture = 0; // 0x01 left, 0x02 right, 0x04 middle held

    DECLARE_MESSAGE_MAP()
};

// UI mouse-event buttons from the message's key flags (Shift 0x02, Ctrl 0x01), and for moves
// also the held buttons (left 0x04, right 0x08, middle 0x10).
uint16_t MouseEventButtons(UINT flags, bool withHeldButtons);
