/*
 * Runs the one input-method window: the static calls forward to g_UIImeWindow, which passes each
 * window message to g_UIIme and then brings its label, candidate list and mode indicator up to
 * date. A finished result comes back through HandleMessage as kResultReady and goes on to the
 * parent as the command set by SetCommands. BuildParts has to run before there is anything to
 * show, and DestroyWindow is the call that also takes the parts down.
 */
#include "Client/UI/Input/UIImeWindow.h"

#include "Client/UI/Input/UIIme.h"
#include "Client/UI/Input/UIImeCandidateList.h"
#include "Client/UI/Input/UIImeCompositionLabel.h"
#include "Client/UI/Input/UIImeModeIndicator.h"
#include "Client/UI/UIServices.h"

#include <algorithm>
#include <new>

CUIImeWindow g_UIImeWindow;

CUIImeWindow::CUIImeWindow() : CUIWindow(kTaskImeWindow)
{
    SetFlags(TASK_FLAG_KEPT);
    AddStyle(UI_STYLE_NO_HISTORY);
}

void CUIImeWindow::Build()
{
    g_UIImeWindow.BuildParts();
}

int CUIImeWindow::HandleWindowMessage(unsigned message, uintptr_t wParam, intptr_t* lParam)
{
    intptr_t dummy = 0;
    // Both operands are lvalues, so the reference reaches the caller's own lParam and a change
    // made to it while handling is seen there; the dummy only stands in for a null pointer.
    return g_UIImeWindow.OnImeMessage(message, wParam, lParam != nullptr ? *lParam : dummy);
}

void CUIImeWindow::Release()
{
    g_UIImeWindow.DestroyWindow();
}

// Each part is built only while its pointer is null, so a call after a failure or after
// DestroyWindow creates just what is absent. A failure of the candidate list returns before the
// mode indicator is built and leaves the label in place.
bool CUIImeWindow::BuildParts()
{
    g_UIIme.Init(GetUIServices().GetMainWindowHandle());
    if (m_pLabel == nullptr) {
        m_pLabel = new CUIImeCompositionLabel();
        AddChild(m_pLabel);
        m_pLabel->SetPosition(CUIPoint(0, 0));
        m_pLabel->Show();
    }
    if (m_pCandidates == nullptr) {
        auto* list = new (std::nothrow) CUIImeCandidateList(g_UIIme);
        if (list == nullptr)
            return false;
        AddChild(list);
        if (!list->Create()) {
            RemoveChild(list);
            list->Destroy();
            return false;
        }
        // Stored only after Create succeeded, so the other methods never see a half-built list.
        m_pCandidates = list;
        list->SetControlStateBits(UI_LIST_NO_END_CLAMP, true);
        list->SetControlStateBits(UI_LIST_SEPARATE_HOVER, false);
        list->Hide();
    }
    if (m_pModeIndicator == nullptr) {
        m_pModeIndicator = new CUIImeModeIndicator();
        AddChild(m_pModeIndicator);
        m_pModeIndicator->Build();
        m_pModeIndicator->Show();
    }
    return true;
}

void CUIImeWindow::SetCommands(int32_t resultCommand, int32_t secondCommand)
{
    m_nResultCommand = resultCommand;
    m_nSecondCommand = secondCommand;
}

void CUIImeWindow::RefreshComposition()
{
    if (m_pLabel == nullptr)
        return;
    const float x = m_pLabel->UpdateFromIme(g_UIIme.GetComposition());
    // With an empty composition there is nothing to stand beside, so the list keeps its last
    // position.
    if (m_pLabel->GetBuffer().GetLength() > 0)
        PlaceCandidates(x, m_pLabel->IsMultiLine());
}

void CUIImeWindow::PlaceCandidates(float x, bool bMultiLine)
{
    if (m_pCandidates == nullptr || m_pLabel == nullptr)
        return;
    const float screenW = float(GetUIServices().GetScreenWidth());
    const CUIPoint own = GetScreenPosition();
    const float w = m_pCandidates->GetSize().GetPixelX(), h = m_pCandidates->GetSize().GetPixelY();
    const float t = m_pLabel->GetTextSize();
    if (!bMultiLine) {
        // Keeps the list's right edge on the screen: with a screen 1024 wide, the window at 800
        // and a list 200 wide, x is capped at 24.
        const float lx = std::min(x, screenW - own.GetPixelX() - w);
        // Above the line if it fits, otherwise below the text. For a list 120 high, a window at y
        // 300 gives -120; at y 100 with text size 14 it gives 18.
        const float ly = own.GetPixelY() - h > 0.0f ? -h : t + 4.0f;
        m_pCandidates->SetPosition(CUIPoint(lx, ly));
    } else {
        // The window moves first and its screen position is read again afterwards, because the
        // limits below depend on where it now stands.
        SetPosition(CUIPoint(0, 0));
        const CUIPoint at = GetScreenPosition();
        const CUIPoint p = m_pLabel->GetPointAt(x);
        const float lx = std::min(p.GetPixelX(), screenW - at.GetPixelX() - w);
        const float ly = at.GetPixelY() + p.GetPixelY() - h > 0.0f ? p.GetPixelY() - h : p.GetPixelY() + t + 2.0f;
        m_pCandidates->SetPosition(CUIPoint(lx, ly));
    }
    m_pCandidates->PlacePageIndicator();
}

int CUIImeWindow::OnImeMessage(unsigned message, uintptr_t wParam, intptr_t& lParam)
{
    // The binding handles the message first, since the code below reads the composition from it.
    const int result = g_UIIme.HandleMessage(message, wParam, lParam);
    switch (message) {
    case CUIIme::kMsgStartComposition:
        if (CUIElement* parent = GetParent())
            SendUIEvent(parent, UI_EVENT_COMPOSITION_STARTED);
        RefreshComposition();
        break;
    case CUIIme::kMsgComposition:
        // The result is taken before the refresh, which then re-reads the composition and leaves
        // the label on what is still being composed.
        if (m_pLabel != nullptr)
            m_pLabel->TakeResult(g_UIIme.GetComposition());
        RefreshComposition();
        break;
    case CUIIme::kMsgNotify:
        if (m_pCandidates == nullptr)
            break;
        if (wParam == CUIIme::kNotifyOpenCandidate) {
            m_pCandidates->OnOpen();
            m_pCandidates->Refresh();
            // Placed after Refresh because the position depends on the list's size.
            RefreshComposition();
        } else if (wParam == CUIIme::kNotifyChangeCandidate) {
            m_pCandidates->Refresh();
        } else if (wParam == CUIIme::kNotifyCloseCandidate) {
            m_pCandidates->ResetCandidates();
            m_pCandidates->Hide();
        } else if (wParam == CUIIme::kNotifySetOpenStatus) {
            SyncVisibility();
        }
        break;
    default:
        break;
    }
    return result;
}

void CUIImeWindow::SyncVisibility()
{
    if (g_UIIme.IsOpen())
        Show();
    else
        Hide();
}

void CUIImeWindow::CancelAndHide()
{
    Hide();
    g_UIIme.CancelComposition();
    ClearFlags(TASK_FLAG_BLOCKED);
    SetStateBits(UI_STATE_CLOSED, false);
    // Only DestroyWindow sets this flag; any other destroy keeps the parts and the binding for
    // later use. The pointers are cleared so that the null checks hold and BuildParts can build
    // again.
    if (m_nDestroyChildren) {
        g_UIIme.Shutdown();
        DestroyChildren(1);
        m_pLabel = nullptr;
        m_pCandidates = nullptr;
        m_pModeIndicator = nullptr;
    }
}

void CUIImeWindow::DestroyWindow()
{
    // The flag is up only during Destroy, so OnDestroy must run inside that call for the parts to
    // be removed.
    m_nDestroyChildren = 1;
    Destroy();
    m_nDestroyChildren = 0;
}

void CUIImeWindow::UpdateState()
{
    if (m_pCandidates != nullptr && m_pLabel != nullptr)
        RefreshComposition();
    CUIWindow::UpdateState();
}

void CUIImeWindow::OnDestroy()
{
    CancelAndHide();
    CUIWindow::OnDestroy();
}

int CUIImeWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == CUIImeCompositionLabel::kResultReady) {
        CUIElement* parent = GetParent();
        // The default of -1 sends nothing; the result message still counts as handled, with or
        // without a parent.
        if (m_nResultCommand > 0 && parent != nullptr) {
            S_TASK_MESSAGE command(GetClassCode(), GetId(), TASK_KIND_DATA, m_nResultCommand);
            parent->HandleMessage(command);
        }
        return 1;
    }
    return CUIWindow::HandleMessage(msg);
}

void CUIImeWindow::Show()
{
    if (m_pModeIndicator != nullptr)
        m_pModeIndicator->Show();
    CUIWindow::Show();
}

void CUIImeWindow::Hide()
{
    CUIWindow::Hide();
}
