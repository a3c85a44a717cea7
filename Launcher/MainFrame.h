#pragma once
// The launcher's borderless frame: it hosts the start dialog, is sized to it, starts the main
// program on command 32772 and ends on ID_APP_EXIT.
#include <string>

#include "Launcher/LauncherDlg.h"

// Results of starting the main program.
enum class EStartResult { Started, NotInstalled, CannotStart };

// Starts "Calyxo.bin" from the folder (a backslash is added when missing): the command line is
// its quoted full path and one blank, the current folder is the given one.
EStartResult StartMainProgram(std::wstring folder);

// The start-up record handed to the new process: zeroed, only its size set.
STARTUPINFOW MakeStartupRecord();

// Where the frame goes when it changes dialogs: the needed size centred on the previous frame
// rectangle, pushed back inside the work area.
CRect PlaceFrameRect(const CRect& previous, const CSize& needed, const CRect& workArea);

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame() = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW, CWnd* pParentWnd = nullptr,
                   CCreateContext* pContext = nullptr) override;
    void InitSystemMenu();
    // Sizes the frame around the dialog window and shows it (hiding the one shown before).
    void FitToDialog(CWnd* pDialog);
    CLauncherDlg& GetDialog() { return m_Dialog; }

    afx_msg void OnShowDialog();
    afx_msg void OnStartGame();

protected:
    CLauncherDlg m_Dialog;
    CWnd* m_pShownDialog = nullptr;

    DECLARE_MESSAGE_MAP()
};
