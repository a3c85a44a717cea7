#include "Client/UI/UIPopupHost.h"

#include "Client/UI/UIElement.h"
#include "Client/UI/UIPanel.h"
#include "Shared/StandIn/StandIn.h"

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
        return kind >= 3 && kind <= 10 ? kind - 2 : -1;
    }
}

void CUIPopupHost::Build(CUIElement* pManager)
{
    Forget();
    auto* pText = new (std::nothrow) CUITextPopup();
    if (pText != nullptr) {
        m_apWindows[0] = pText;
        if (pManager != nullptr)
            pManager->AddChild(pText);
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (m_apfnFactories[slot] == nullptr || m_apWindows[slot] != nullptr)
            continue;
        m_apWindows[slot] = m_apfnFactories[slot]();
        if (m_apWindows[slot] != nullptr && pManager != nullptr)
            pManager->AddChild(m_apWindows[slot]);
    }
    CALYXO_STAND_IN("popup windows of kinds 4 to 10 and 12: not built, those kinds show nothing");
}

void CUIPopupHost::SetPopupFactory(int kind, PopupFactory pfnFactory)
{
    const int slot = SlotOf(kind);
    if (slot >= 0)
        m_apfnFactories[slot] = pfnFactory;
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
    if (m_pCurrent == pOld)
        m_pCurrent = nullptr;
    m_apWindows[slot] = pWindow;
    return pOld;
}

int CUIPopupHost::Show(int kind, const CUIPoint& pos)
{
    CUIElement* pWindow = GetPopup(kind);
    if (m_pCurrent != nullptr && m_pCurrent != pWindow)
        m_pCurrent->Hide();
    m_pCurrent = pWindow;
    if (pWindow == nullptr)
        return 0;
    pWindow->SetPosition(pos);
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

void CUIPopupHost::HideCurrent()
{
    if (m_pCurrent != nullptr && !m_pCurrent->IsOwnHidden())
        m_pCurrent->Hide();
}
