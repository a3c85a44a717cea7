/*
 * Maps popup kinds to ten window slots and tracks which popup is current. Build fills the slots
 * and hands the windows to the manager; showing, hiding and placing then look them up through
 * GetPopup, which answers null for a kind without a slot. The slots are plain pointers, so Forget
 * or SetPopup has to drop a window that is destroyed elsewhere.
 */
#include "Client/UI/UIPopupHost.h"

#include "Client/UI/UIElement.h"
#include "Client/UI/UIPanel.h"
#include "Client/UI/UIPopupMaker.h"

#include <new>

CUIPopupHost g_UIPopupHost;

int CUIPopupHost::SlotOf(int kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 11:
    case 13:
        return 0;
    case 12:
        return 9;
    default:
        // Kinds 3 to 10 take slots 1 to 8, between the shared text slot 0 and slot 9 of kind 12.
        return kind >= 3 && kind <= 10 ? kind - 2 : -1;
    }
}

void CUIPopupHost::Build(CUIElement* pManager)
{
    Forget();
    // The text popup (kinds 1, 2, 11 and 13) needs no build step: its constructor does all.
    auto* pText = new (std::nothrow) CUITextPopup();
    if (pText != nullptr) {
        m_apWindows[0] = pText;
        if (pManager != nullptr)
            pManager->AddChild(pText);
    }
    IUIPopupMaker& maker = GetUIPopupMaker();
    for (const int kind : kBuildOrder) {
        CUIElement* pWindow = maker.CreatePopup(kind);
        if (pWindow == nullptr)
            continue;
        if (maker.BuildPopup(kind, pWindow) == 0) {
            // A failed window is destroyed before any slot or the manager has received it, so no
            // pointer to it remains here.
            pWindow->Destroy();
            continue;
        }
        m_apWindows[SlotOf(kind)] = pWindow;
        if (pManager != nullptr)
            pManager->AddChild(pWindow);
    }
    // The panels are found by their address in the tree, so they need the manager to hold them.
    if (pManager != nullptr)
        maker.BuildHudPanels(pManager);
}

void CUIPopupHost::Forget()
{
    m_pCurrent = nullptr;
    for (CUIElement*& p : m_apWindows)
        p = nullptr;
}

CUIElement* CUIPopupHost::GetPopup(int kind) const
{
    const int slot = SlotOf(kind);
    return slot >= 0 ? m_apWindows[slot] : nullptr;
}

CUITextPopup* CUIPopupHost::GetTextPopup() const
{
    return dynamic_cast<CUITextPopup*>(m_apWindows[0]);
}

CUIElement* CUIPopupHost::SetPopup(int kind, CUIElement* pWindow)
{
    const int slot = SlotOf(kind);
    if (slot < 0)
        return nullptr;
    CUIElement* pOld = m_apWindows[slot];
    // The replaced window must not stay current, or a later Show would call Hide on a window the
    // host no longer holds.
    if (m_pCurrent == pOld)
        m_pCurrent = nullptr;
    m_apWindows[slot] = pWindow;
    return pOld;
}

int CUIPopupHost::Show(int kind, const CUIPoint& pos)
{
    CUIElement* pWindow = GetPopup(kind);
    // Kinds sharing a window do not hide it when switching, for example from 1 to 11.
    if (m_pCurrent != nullptr && m_pCurrent != pWindow)
        m_pCurrent->Hide();
    // A kind without a window still hides the previous popup and leaves none current.
    m_pCurrent = pWindow;
    if (pWindow == nullptr)
        return 0;
    pWindow->SetPosition(pos);
    // Kind 2 is only positioned and made current; this call does not unhide it.
    if (kind != 2 && pWindow->IsOwnHidden())
        pWindow->Show();
    return 1;
}

void CUIPopupHost::Hide(int kind)
{
    if (CUIElement* pWindow = GetPopup(kind))
        pWindow->Hide();
}

bool CUIPopupHost::IsShown(int kind) const
{
    const CUIElement* pWindow = GetPopup(kind);
    return pWindow != nullptr && pWindow->IsVisible();
}

void CUIPopupHost::PlaceAtTooltipElement(int kind)
{
    if (kind != 5 && kind != 6 && kind != 7 && kind != 10)
        return;
    if (auto* pPanel = dynamic_cast<CUIPanel*>(GetPopup(kind)))
        pPanel->PlaceAtTooltipElement();
}

void CUIPopupHost::HideCurrent()
{
    if (m_pCurrent != nullptr && !m_pCurrent->IsOwnHidden())
        m_pCurrent->Hide();
}
