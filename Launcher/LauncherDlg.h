#pragma once
// The launcher's start dialog: the skin's background with the start, site and exit buttons; a
// drag anywhere on the background moves the whole frame.
#include "Launcher/GameBitmapButton.h"
#include "Launcher/LauncherIds.h"

class CLauncherDlg : public CDialog {
public:
    CLauncherDlg() : CDialog(launcher::IDD_LAUNCHER) {}

    BOOL OnInitDialog() override;
    // Enter: the focused button's command, or nothing when no button has the focus.
    void OnOK() override;
    // Escape and the exit button end the launcher.
    void OnCancel() override;

    CLauncherButton& GetStartButton() { return m_StartButton; }
    CLauncherButton& GetSiteButton() { return m_SiteButton; }
    CLauncherButton& GetExitButton() { return m_ExitButton; }
    bool IsDragging() const { return m_bDragging; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCancelMode();
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnStart();
    afx_msg void OnOfficialSite();
    afx_msg void OnInformation();
    afx_msg void OnManual();

    // Opens a page of the web site in the associated browser, when there is one.
    void OpenWebPage(const wchar_t* path);

    CLauncherButton m_StartButton;
    CLauncherButton m_SiteButton;
    CLauncherButton m_ExitButton;
    CBitmap m_Background;
    bool m_bDragging = false;
    CPoint m_DragStart;

    DECLARE_MESSAGE_MAP()
};
