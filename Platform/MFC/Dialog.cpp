/*
 * Creates modeless dialogs from templates and ties their controls to member objects.
 * CreateIndirect wraps window creation in a hook, so the CDialog already owns its window when
 * AfxDlgProc gets WM_INITDIALOG and looks the object up. That runs OnInitDialog, whose
 * UpdateData(FALSE) makes the first exchange pass. A pass carries one CDataExchange through
 * DoDataExchange; a control that cannot be bound sets m_bFailed, which UpdateData turns into a
 * FALSE result.
 */
#include "Platform/MFC/Dialog.h"

#include "Platform/MFC/WinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC) : nullptr;
    if (!h)
        m_bFailed = TRUE;
    return h;
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // A control that already has a window is left alone, so later passes do not subclass it again.
    if (rControl.GetSafeHwnd())
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h || !rControl.SubclassWindow(h))
        pDX->m_bFailed = TRUE;
}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    // FALSE leaves the message to the dialog manager's default handling.
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* pDlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
    return pDlg ? pDlg->OnInitDialog() : TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    LPCTSTR name = MAKEINTRESOURCE(nIDTemplate);
    HINSTANCE inst = AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC res = ::FindResource(inst, name, RT_DIALOG);
    HGLOBAL loaded = res ? ::LoadResource(inst, res) : nullptr;
    const void* tmpl = loaded ? ::LockResource(loaded) : nullptr;
    if (!tmpl)
        return FALSE;
    return CreateIndirect(static_cast<LPCDLGTEMPLATE>(tmpl), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    if (!lpDialogTemplate || m_hWnd)
        return FALSE;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    HWND parent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParam(AfxGetInstanceHandle(), lpDialogTemplate, parent, AfxDlgProc, 0);
    if (!AfxUnhookWindowCreate())
        return FALSE; // the dialog window was never made
    if (!hWnd) {
        // Made and destroyed again during its creation.
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    // The members take their controls (and values) from the template.
    UpdateData(FALSE);
    // TRUE lets the system set the initial focus; an override that sets the focus itself returns
    // FALSE.
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CDialog::OnOK()
{
    // A failed exchange keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult)
{
    // A modeless dialog is hidden; its owner decides when it is destroyed.
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Keys for this dialog or one of its controls: Tab, arrows, Enter, Escape and mnemonics.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || !m_hWnd)
        return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    // TRUE means the key has been processed, so the caller must not translate or dispatch it
    // again.
    return ::IsDialogMessage(m_hWnd, pMsg);
}
