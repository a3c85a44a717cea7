/*
 * Forwards what elements and the cursor ask to the shared renderer, window history, popup host,
 * controller manager and cursor, or back to the UI manager given at construction. Besides that
 * manager it holds only a window handle and a sound function, both null until set. Calls that need
 * a certain kind of element or popup test its real type first and do nothing, or return false,
 * when it does not fit.
 */
#include "Client/UI/UIManagerServices.h"

#include "Client/Base/GameClock.h"
#include "Client/UI/UIController.h"
#include "Client/UI/UIElementLocal.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/UIPanel.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/UIWindowHistory.h"

int CUIManagerServices::GetScreenWidth() const
{
    return g_UIRenderer.GetScreenWidth();
}

int CUIManagerServices::GetScreenHeight() const
{
    return g_UIRenderer.GetScreenHeight();
}

void CUIManagerServices::RecordWindow(CUIElement* window)
{
    g_UIWindowHistory.Record(window);
}

bool CUIManagerServices::RemoveWindow(CUIElement* window)
{
    return g_UIWindowHistory.Remove(window);
}

// The history names a window and its focus by class code and id, and both are looked up in the
// manager's tree. Each lookup can fail alone, so the window may be null while the focus is not,
// and the other way round.
CUIElement* CUIManagerServices::FindWindowToRestore(CUIElement** ppFocus)
{
    // Cleared before the history is asked, so the early return also leaves the caller a null
    // focus.
    if (ppFocus)
        *ppFocus = nullptr;
    CUIWindowHistory::S_RECORD record{};
    if (!g_UIWindowHistory.PickRecent(&m_Manager, &record))
        return nullptr;
    auto* pWindow = dynamic_cast<CUIElement*>(m_Manager.FindInTree(record.nClassCode, record.nId));
    if (ppFocus && record.nFocusClassCode != kTaskClassNone)
        *ppFocus = dynamic_cast<CUIElement*>(m_Manager.FindInTree(record.nFocusClassCode, record.nFocusId));
    return pWindow;
}

void CUIManagerServices::RememberFocus(CUIElement* window, CUIElement* focus)
{
    g_UIWindowHistory.RememberFocus(window, focus);
}

bool CUIManagerServices::IsPopupShown(int kind) const
{
    return g_UIPopupHost.IsShown(kind);
}

bool CUIManagerServices::ShowPopup(int kind, float x, float y)
{
    return g_UIPopupHost.Show(kind, CUIPoint(x, y)) != 0;
}

void CUIManagerServices::HidePopup(int kind)
{
    g_UIPopupHost.Hide(kind);
}

void CUIManagerServices::SetPopupText(int kind, const wchar_t* text)
{
    // Only a text popup can take the text; for a missing popup or another type the cast gives null
    // and the text is dropped.
    if (auto* pText = dynamic_cast<CUITextPopup*>(g_UIPopupHost.GetPopup(kind)))
        pText->SetText(text);
}

void CUIManagerServices::LayoutPopup(int kind)
{
    if (CUIElement* pPopup = g_UIPopupHost.GetPopup(kind))
        pPopup->Layout();
}

void CUIManagerServices::NotifyBinding(const int32_t* entry12)
{
    if (entry12 == nullptr)
        return;
    const CUIElement::S_BINDING_ENTRY entry = CUIElement::S_BINDING_ENTRY::FromWords(entry12);
    g_UIControllerManager.NotifyBinding(entry);
}

void CUIManagerServices::UnregisterBinding(CUIElement* element)
{
    g_UIControllerManager.GetRegistry().RemoveControl(element);
}

bool CUIManagerServices::IsControllerHub(const CUIElement* element) const
{
    // Compared by address, so null gives false. The key listener collection uses this to skip the
    // hub and everything below it.
    return element == &g_UIControllerManager;
}

bool CUIManagerServices::RequestWindowClose(CUIElement* window)
{
    auto* pWindow = dynamic_cast<CUIWindow*>(window);
    // False covers null, an element that is no window and a window without the close button
    // option. True means only that the close was requested.
    if (pWindow == nullptr || !(pWindow->GetWindowOptions() & UI_WINDOW_CLOSE_BUTTON))
        return false;
    pWindow->RequestClose();
    return true;
}

bool CUIManagerServices::IsTargeting() const
{
    return CUIMode::Get().IsTargeting();
}

bool CUIManagerServices::BeginDraw()
{
    return g_UIRenderer.Begin();
}

void CUIManagerServices::EndDraw()
{
    g_UIRenderer.End();
}

void CUIManagerServices::SetCursorEnabled(bool enabled)
{
    g_UICursor.SetEnabled(enabled);
}

void CUIManagerServices::SyncCursorPosition()
{
    g_UICursor.SyncPosition(true);
}

void CUIManagerServices::PlaySound(int soundId)
{
    // Without a sound player the call is silently ignored.
    if (m_pfnSound != nullptr)
        m_pfnSound(soundId);
}

int CUIManagerServices::ShowSystemMessage(const wchar_t* text, int kind)
{
    return m_Manager.ShowSystemMessage(text, kind);
}

void CUIManagerServices::ShowHelpBalloon(const wchar_t* text, float x, float y, float w, float h)
{
    m_Manager.ShowBalloonText(text, CUIPoint(x, y), CUIPoint(w, h));
}

void CUIManagerServices::HideHelpBalloon(const wchar_t* text)
{
    m_Manager.HideBalloonForText(text);
}

int CUIManagerServices::GetUIMode() const
{
    return CUIMode::Get().GetMode();
}

int CUIManagerServices::HitTestCursor(int x, int y) const
{
    return m_Manager.HitTestCursor(x, y);
}

uint32_t CUIManagerServices::GetTimeMs() const
{
    return GetAppTimeMs();
}
