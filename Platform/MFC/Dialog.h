#pragma once
// CDialog as a modeless window made from a dialog template (a resource id or a template in
// memory), with dialog data exchange binding the template's controls to member objects, and
// the dialog keys (Tab, Enter, Escape) handled as the dialog manager does.
#include "Platform/MFC/Wnd.h"

class CDialog;

// One data exchange pass: from the controls into the members (save) or the other way.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    // The window of control nIDC (null when the template has none).
    HWND PrepareCtrl(int nIDC);
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // False once a control could not be bound.
    BOOL m_bFailed = FALSE;
};

// Binds control nIDC of the dialog to rControl (subclassing its window) on the first exchange.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

    // Modeless creation from template nIDTemplate (found in the resource module or the
    // program) or from a template in memory; the template's controls exist, and OnInitDialog
    // has run, when these return TRUE.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(CWnd* pParentWnd = nullptr) { return Create(m_nIDTemplate, pParentWnd ? pParentWnd : m_pParentWnd); }
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);

    virtual BOOL OnInitDialog();
    // Enter and Escape (commands IDOK and IDCANCEL): save the data and end, or just end.
    virtual void OnOK();
    virtual void OnCancel();
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    void EndDialog(int nResult);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    UINT m_nIDTemplate = 0;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};

// The dialog procedure of every CDialog: WM_INITDIALOG runs OnInitDialog; everything else goes
// through the window's message maps first.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
