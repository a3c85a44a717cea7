/*
 * Finds and calls command handlers by walking message maps from the most derived class to its
 * bases. OnCmdMsg starts at the virtual GetMessageMap and searches each table with
 * FindMessageEntry; the wait-cursor methods pass through to the application object and do nothing
 * without one.
 */
#include "Platform/MFC/CmdTarget.h"

#include "Platform/MFC/WinApp.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
    // This root map holds only the terminator and has no base, which ends the walk.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* PASCAL CCmdTarget::FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID)
{
    // Both ends of the id range are inclusive; a single-id entry stores the same id twice.
    for (; lpEntry && lpEntry->nSig != AfxSig_end; ++lpEntry)
        if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
            return lpEntry;
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void*)
{
    // Commands are WM_COMMAND entries, found by notification code and id.
    const UINT nMsg = WM_COMMAND;
    // Entries store their code cast to UINT, so negative codes match only after the same cast.
    const UINT code = static_cast<UINT>(nCode);
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map->lpEntries, nMsg, code, nID);
        if (!e)
            continue;
        switch (e->nSig) {
        case AfxSigCmd_v:
            (this->*(e->pfn))();
            return TRUE;
        case AfxSigCmd_RANGE:
            (this->*reinterpret_cast<void (CCmdTarget::*)(UINT)>(e->pfn))(nID);
            return TRUE;
        // A matching entry with another signature ends the search; base maps are not tried.
        default:
            (void)pExtra;
            return FALSE;
        }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}
