// The element tree's input side: why an element takes no input, modal blocks, focus and the
// active window, capture, mouse and key delivery, the tab order and hot child, and tooltips.
#include "Client/UI/UIElement.h"

#include "Client/Base/GameClock.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/UIElementLocal.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/UIServices.h"

// Routes mouse and key events to elements and keeps the shared record of which one is active,
// focused, pressed, dragged, capturing, hovered or showing a tooltip. Events come in through
// DeliverMouseEvent or DeliverKeyEvent, are checked against GetDisableReason and then reach
// OnMouse, OnKeyInput or OnKeyTick; a press first settles focus and activation. All of that state
// sits in g_UIGlobals as plain pointers, and the focus and window changes update it before they
// send their events, since a handler may change it again. ResetGlobals empties the record without
// sending events or hiding popups.
void CUIElement::ResetGlobals()
{
    S_UI_GLOBALS& g = g_UIGlobals;
    g.pActiveWindow = g.pFocus = g.pTracked = g.pPressed = g.pDragged = nullptr;
    g.pRightPressed = g.pCapture = g.pTooltip = g.pHovered = nullptr;
    g.fTooltipTimer = 0.0f;
    g.bKeyboardTooltip = false;
    g.dragStart.Clear();
    for (auto& layer : g.aLayers)
        layer.clear();
}

CUIElement* CUIElement::GetFocus() { return g_UIGlobals.pFocus; }
CUIElement* CUIElement::GetActiveWindow() { return g_UIGlobals.pActiveWindow; }
CUIElement* CUIElement::GetCapture() { return g_UIGlobals.pCapture; }
CUIElement* CUIElement::GetPressed() { return g_UIGlobals.pPressed; }

// Drops the left press and the drag only where this element holds them; the right press and the
// capture stay as they are.
void CUIElement::StopBeingPressed()
{
    S_UI_GLOBALS& g = g_UIGlobals;
    if (g.pPressed == this)
        g.pPressed = nullptr;
    if (g.pDragged == this)
        g.pDragged = nullptr;
}
CUIElement* CUIElement::GetDragged() { return g_UIGlobals.pDragged; }
CUIElement* CUIElement::GetRightPressed() { return g_UIGlobals.pRightPressed; }
CUIElement* CUIElement::GetTracked() { return g_UIGlobals.pTracked; }
CUIElement* CUIElement::GetHovered() { return g_UIGlobals.pHovered; }
CUIElement* CUIElement::GetTooltipElement() { return g_UIGlobals.pTooltip; }
float CUIElement::GetTooltipTimer() { return g_UIGlobals.fTooltipTimer; }

// ---------------------------------------------------------------- disable reason and modal block

int CUIElement::GetDisableReason() const
{
    // The first matching test decides the answer, and 0 means input is accepted. Destruction and
    // hiding come first, so UI_WORD_ALWAYS_INPUT can't override them.
    if (HasFlags(TASK_FLAG_DESTROY_NOW))
        return 4;
    if (IsHidden())
        return 5;
    if (m_uStateWord & UI_WORD_ALWAYS_INPUT)
        return 0;
    // Both disable bits count on the element itself, but the walk over its ancestors below looks
    // only at UI_WORD_DISABLED.
    if (m_uStateWord & (UI_WORD_DISABLED | UI_WORD_DISABLED2))
        return 1;
    for (const CUIElement* p = this; p != nullptr; p = p->GetParent()) {
        // Tested before the blocked bit, so an element with this flag shields itself and its
        // descendants from UI_STATE_INPUT_BLOCKED on itself and above.
        if (p->m_uStateWord & UI_WORD_STOP_BLOCK_SEARCH)
            break;
        if (p->m_uState & UI_STATE_INPUT_BLOCKED)
            return 6;
        if (p->IsRoot())
            break;
    }
    // Remembers that the walk came up through a modal element. A button in a modal dialog passes
    // the dialog first, so a block on the window above is ignored; a button placed directly in
    // that window gets 3.
    bool bPassedModal = false;
    for (const CUIElement* p = this; p != nullptr; p = p->GetParent()) {
        // An ancestor with this flag frees its descendants from whatever lies above it in this
        // walk, but not from the input block already tested.
        if (p->m_uStateWord & UI_WORD_ALWAYS_INPUT)
            return 0;
        if (p->m_uStateWord & UI_WORD_DISABLED)
            return 1;
        // Only the blocking element reported through the last argument matters here; the call's
        // other results are not used.
        CUIElement* pBlocking = nullptr;
        const_cast<CUIElement*>(p)->GetAnchorPoint(9, nullptr, &pBlocking);
        if (pBlocking != nullptr)
            return 2;
        // Comes before the modal bits are read, so an element's own modal bit does not excuse a
        // block set on that same element.
        if ((p->m_uState & UI_STATE_MODAL_BLOCKED) && !bPassedModal)
            return 3;
        if (p->m_uStateWord & (UI_WORD_MODAL4 | UI_WORD_MODAL8))
            bPassedModal = true;
        if (p->IsRoot())
            break;
    }
    return 0;
}

// Sets or clears the modal block on the nearest ancestor that is modal itself or can act as host
// for this type. Setting and clearing repeat the same search, so they meet at the same element
// only if parents, modal bits and styles have not changed in between.
void CUIElement::SetModalBlock(bool bSet, int nType)
{
    if (nType != 4 && nType != 8)
        return;
    if (IsRoot())
        return;
    for (CUIElement* p = GetParent(); p != nullptr; p = p->GetParent()) {
        const bool bModal = (p->m_uStateWord & (UI_WORD_MODAL4 | UI_WORD_MODAL8)) != 0;
        // Type 8 looks for a UI_STYLE_MODAL_HOST ancestor, type 4 for a top-level window that can
        // be activated.
        const bool bHost = nType == 8 ? (p->m_uStyle & UI_STYLE_MODAL_HOST) != 0
                                      : ((p->m_uStyle & UI_STYLE_TOP_LEVEL) && !(p->m_uStyle & UI_STYLE_NO_ACTIVATE));
        if (bModal || bHost) {
            p->SetStateBits(UI_STATE_MODAL_BLOCKED, bSet);
            return;
        }
        if (p->IsRoot())
            return;
    }
}

// ---------------------------------------------------------------- focus and activation

void CUIElement::SetFocus(CUIElement* pElement, bool bActivate)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    // Null does not clear the focus, KillFocus does that. Focusing the current holder again sends
    // no events.
    if (pElement == nullptr || pElement == g.pFocus)
        return;
    CUIElement* pPrevious = g.pFocus;
    if (pPrevious != nullptr) {
        // The old element hears of its loss before the new one hears of its gain.
        KillFocus();
        // KillFocus has already hidden a tooltip owned by the old focus; this catches a keyboard
        // tooltip that belongs to another element.
        if (g.bKeyboardTooltip && g.pTooltip != nullptr) {
            GetUIServices().HidePopup(g.pTooltip->m_nPopupKind);
            g.pTooltip = nullptr;
        }
    }
    // A focused control brings its window forward, and one without a top-level window leaves no
    // window active through this call. Callers that have already dealt with activation pass false.
    if (bActivate && !pElement->IsTopLevelWindow()) {
        CUIElement* pTop = pElement->GetTopLevelWindow();
        if (pTop == nullptr)
            DeactivateWindow();
        else if (pTop != g.pActiveWindow)
            ActivateWindow(pTop);
    }
    g.pFocus = pElement;
    // The focus is remembered per window, so nothing is stored while no window is active.
    if (g.pActiveWindow != nullptr)
        GetUIServices().RememberFocus(g.pActiveWindow, pElement);
    SendUIEvent(pElement, UI_EVENT_FOCUS_GAINED, reinterpret_cast<intptr_t>(pPrevious));
}

void CUIElement::KillFocus()
{
    S_UI_GLOBALS& g = g_UIGlobals;
    CUIElement* pOld = g.pFocus;
    if (pOld == nullptr)
        return;
    // Cleared before the event goes out, so a UI_EVENT_FOCUS_LOST handler finds no focus and can
    // set a new one.
    g.pFocus = nullptr;
    if (g.pTooltip == pOld)
        pOld->HideTooltipNow();
    SendUIEvent(pOld, UI_EVENT_FOCUS_LOST);
}

// Activates a window and focuses its first usable tab entry. The result says that the window was
// eligible, not that ActivateWindow changed anything.
bool CUIElement::FocusWindow(CUIElement* pWindow)
{
    if (pWindow == nullptr)
        return false;
    // A window without tab entries is refused unless its style allows activating it empty.
    if (pWindow->m_TabOrder.empty() && !(pWindow->m_uStyle & UI_STYLE_ACTIVATE_EMPTY))
        return false;
    ActivateWindow(pWindow);
    CUIElement* pFirst = pWindow->FindFirstFocusable();
    if (pFirst == nullptr || (pWindow->m_uStyle & UI_STYLE_NO_AUTO_FOCUS))
        KillFocus();
    else
        SetFocus(pFirst, false);
    return true;
}

// Returns true only when the active window really changes. A window that is already active is just
// raised and gives false.
bool CUIElement::ActivateWindow(CUIElement* pWindow)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    if (pWindow == nullptr || !(pWindow->m_uStyle & UI_STYLE_TOP_LEVEL) || (pWindow->m_uStyle & UI_STYLE_NO_ACTIVATE))
        return false;
    if (pWindow == g.pActiveWindow) {
        pWindow->RaiseToTop();
        return false;
    }
    // The old window must go first; if its handler makes it active again, the new window is not
    // activated.
    if (!DeactivateActiveWindow())
        return false;
    pWindow->RaiseToTop();
    g.pActiveWindow = pWindow;
    SendUIEvent(pWindow, UI_EVENT_ACTIVATED);
    return true;
}

// Returns true when no window is active afterwards, and false when a handler activated one during
// the events.
bool CUIElement::DeactivateWindow()
{
    S_UI_GLOBALS& g = g_UIGlobals;
    CUIElement* pOld = g.pActiveWindow;
    if (pOld == nullptr)
        return true;
    g.pActiveWindow = nullptr;
    // The focus is dropped only if it is the outgoing window or lies inside it.
    if (g.pFocus != nullptr && (g.pFocus == pOld || g.pFocus->GetTopLevelWindow() == pOld))
        KillFocus();
    SendUIEvent(pOld, UI_EVENT_DEACTIVATED);
    return g.pActiveWindow == nullptr;
}

bool CUIElement::DeactivateActiveWindow()
{
    S_UI_GLOBALS& g = g_UIGlobals;
    // A deactivation handler may activate another window; deactivate that one in turn, but stop
    // when the same window stays active.
    while (g.pActiveWindow != nullptr) {
        // If A is active and its handler activates B, DeactivateWindow returns false, B differs
        // from A and the loop deactivates B. If the handler activates A again, the loop gives up
        // with false.
        CUIElement* pBefore = g.pActiveWindow;
        if (DeactivateWindow())
            return true;
        if (g.pActiveWindow == pBefore)
            return false;
    }
    return true;
}

// Looks upwards: true when the focus is on this element or on an ancestor reached before a
// top-level window, the root or another tab stop. Focus on a child does not count.
bool CUIElement::IsFocusWithin() const
{
    const CUIElement* pFocus = g_UIGlobals.pFocus;
    if (pFocus == nullptr)
        return false;
    if (pFocus == this)
        return true;
    if (IsRoot())
        return false;
    for (const CUIElement* p = GetParent(); p != nullptr; p = p->GetParent()) {
        if (p->IsTopLevelWindow())
            return false;
        // Compared before the tab stop test below, because the focused ancestor is usually a tab
        // stop itself.
        if (p == pFocus)
            return true;
        if (p->IsRoot() || (p->m_uStyle & UI_STYLE_TAB_STOP))
            return false;
    }
    return false;
}

// ---------------------------------------------------------------- capture

void CUIElement::SetCapture(CUIElement* pElement)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    // Only a release asked for by someone other than the holder sends UI_EVENT_CAPTURE_LOST, with
    // the caller's class code and id as sender. Handing the capture to a new element replaces the
    // holder silently.
    if (pElement == nullptr && g.pCapture != nullptr && g.pCapture != this) {
        CUIElement* pHolder = g.pCapture;
        S_TASK_MESSAGE msg(m_nClassCode, m_nId, TASK_KIND_DATA, UI_EVENT_CAPTURE_LOST);
        g.pCapture = nullptr;
        pHolder->HandleMessage(msg);
    }
    g.pCapture = pElement;
}

// Forgets the capture and the presses whoever holds them, and sends no UI_EVENT_CAPTURE_LOST.
void CUIElement::ReleaseMouse()
{
    S_UI_GLOBALS& g = g_UIGlobals;
    g.pCapture = nullptr;
    g.pDragged = nullptr;
    g.pPressed = nullptr;
    g.pRightPressed = nullptr;
}

// The window either gets the escape event, by style, or is asked to close. If the close request is
// not accepted, the event is sent after all and the result is false.
bool CUIElement::EscapeToWindow()
{
    CUIElement* pWindow = IsTopLevelWindow() ? this : GetTopLevelWindow();
    if (pWindow == nullptr)
        return false;
    if (pWindow->m_uStyle & UI_STYLE_ESCAPE_NOTIFIES) {
        SendUIEvent(pWindow, UI_EVENT_WINDOW_ESCAPE);
        return true;
    }
    if (GetUIServices().RequestWindowClose(pWindow))
        return true;
    SendUIEvent(pWindow, UI_EVENT_WINDOW_ESCAPE);
    return false;
}

// ---------------------------------------------------------------- mouse delivery

int CUIElement::DeliverMouseEvent(CUIElement* pElement, S_UI_INPUT_EVENT& ev, const CUIPoint& local)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    if (pElement == nullptr)
        return 0;
    if ((pElement->m_uStyle & UI_STYLE_MOUSE_TO_PARENT) && !pElement->IsRoot()) {
        // The point is converted into the parent's space and the delivery starts over there, so
        // the hover, press and drag state below belongs to the parent.
        if (CUIElement* pParent = pElement->GetParent())
            return DeliverMouseEvent(pParent, ev, pParent->ConvertPoint(local, pElement));
    }
    // Hover changes before the disable test, so moving onto a disabled element still takes the
    // tooltip away from the previous one.
    if (g.pHovered != pElement) {
        if (g.pHovered != nullptr)
            g.pHovered->OnMouseLeave();
        g.pHovered = pElement;
    }
    if (pElement->GetDisableReason() != 0)
        return 0;
    // Double clicks are delivered as the kind numbered two lower, which relies on the order of the
    // constants. The event is changed in place, so the caller sees the new kind too.
    if (ev.uKind == uiinput::KIND_LEFT_DOUBLE || ev.uKind == uiinput::KIND_RIGHT_DOUBLE ||
        ev.uKind == uiinput::KIND_MIDDLE_DOUBLE)
        ev.uKind = static_cast<uint8_t>(ev.uKind - 2);

    if (ev.uKind == uiinput::KIND_MOVE) {
        if (pElement == g.pDragged && !(pElement->m_uStyle & UI_STYLE_NO_DRAG_MOVE)) {
            if (CUIElement* pMover = pElement->GetMoveTarget()) {
                const CUIPoint local0(local.GetPixelX(), local.GetPixelY());
                // The grab point stays fixed because local coordinates travel with the element:
                // grabbed at (5, 5) with the mouse now at (8, 9), it moves by (3, 4), which puts
                // the mouse back over (5, 5).
                pMover->MoveBy(local0.Subtract(g.dragStart));
            }
            // Dragging moves end here and do not reach OnMouse, even when there is nothing to
            // move.
            return 0;
        }
        // Mouse movement ends keyboard mode, so UpdateTooltip accepts mouse calls again.
        g.bKeyboardTooltip = false;
        IUIServices& services = GetUIServices();
        const bool bShown = g.pTooltip != nullptr && services.IsPopupShown(g.pTooltip->m_nPopupKind);
        if (bShown && g.pTooltip != pElement) {
            services.HidePopup(g.pTooltip->m_nPopupKind);
            g.pTooltip = nullptr;
        } else if (!bShown) {
            // While no tooltip is shown, each move restarts the wait from the element's first
            // start value.
            g.fTooltipTimer = pElement->m_fTooltipFirstStart;
        }
    } else if (ev.uKind == uiinput::KIND_POSITION) {
        if (g.pPressed == nullptr)
            pElement->UpdateTooltip(false, pElement->GetScreenTopRight(local));
    } else if (ev.uKind == uiinput::KIND_LEFT_DOWN) {
        OnPress(pElement, local);
    } else if (ev.uKind == uiinput::KIND_RIGHT_DOWN) {
        OnRightPress(pElement);
    }

    // Runs after OnPress, so the handler already sees the new focus and pressed element.
    const int nResult = pElement->OnMouse(ev, local, 1);

    // The left press is cleared only after OnMouse, so a button-up handler can still ask
    // GetPressed whether the press began on it. The right press is likewise recorded and cleared
    // after the handler.
    if (ev.uKind == uiinput::KIND_LEFT_UP) {
        g.pPressed = nullptr;
        g.pDragged = nullptr;
    } else if (ev.uKind == uiinput::KIND_RIGHT_DOWN) {
        g.pRightPressed = pElement;
    } else if (ev.uKind == uiinput::KIND_RIGHT_UP) {
        g.pRightPressed = nullptr;
    }
    return nResult;
}

// Climbs past elements that pass their movement on and returns the first that does not, or null if
// even the root passes it on.
CUIElement* CUIElement::GetMoveTarget()
{
    CUIElement* p = this;
    while (p != nullptr && (p->m_uStyle & UI_STYLE_MOVE_PARENT)) {
        if (p->IsRoot())
            return nullptr;
        p = p->GetParent();
    }
    return p;
}

void CUIElement::OnPress(CUIElement* pElement, const CUIPoint& local)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    if (g.pTooltip != nullptr) {
        GetUIServices().HidePopup(g.pTooltip->m_nPopupKind);
        g.pTooltip = nullptr;
        g.fTooltipTimer = pElement->m_fTooltipReshowStart;
    }
    CUIElement* pTarget = pElement;
    // Finds the nearest element, starting with the pressed one, that accepts mouse presses.
    // Without one, neither focus nor press changes.
    while (pTarget != nullptr && !(pTarget->m_uStyle & UI_STYLE_MOUSE_TARGET)) {
        if (pTarget->IsRoot()) {
            pTarget = nullptr;
            break;
        }
        pTarget = pTarget->GetParent();
    }
    if (pTarget == nullptr)
        return;
    if (!pTarget->IsTopLevelWindow()) {
        if (g.pFocus != pTarget) {
            // A tab stop takes the focus once its window is active. Any other target leaves the
            // focus alone and only tells its holder about the press, unless the holder is an
            // ancestor found by IsFocusWithin.
            if (pTarget->m_uStyle & UI_STYLE_TAB_STOP) {
                if (CUIElement* pTop = pTarget->GetTopLevelWindow()) {
                    if (pTop != g.pActiveWindow)
                        ActivateWindow(pTop);
                    SetFocus(pTarget, false);
                }
            } else if (g.pFocus != nullptr && !pTarget->IsFocusWithin()) {
                SendUIEvent(g.pFocus, UI_EVENT_PRESS_OUTSIDE);
            }
        }
    } else {
        if (pTarget != g.pActiveWindow)
            FocusWindow(pTarget);
        pTarget->RaiseToTop();
    }
    // Records the element that was hit, not the ancestor that took the focus.
    g.pPressed = pElement;
    if (pElement->m_uStyle & UI_STYLE_DRAGGABLE) {
        g.pDragged = pElement;
        g.dragStart = CUIPoint(local.GetPixelX(), local.GetPixelY());
    }
}

void CUIElement::OnRightPress(CUIElement* pElement)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    if (g.pTooltip != nullptr) {
        GetUIServices().HidePopup(g.pTooltip->m_nPopupKind);
        g.pTooltip = nullptr;
        g.fTooltipTimer = pElement->m_fTooltipReshowStart;
    }
    if (g.pActiveWindow == nullptr)
        return;
    bool bKeep = false;
    // A focusable control keeps the focus only if it holds it already; for any other element it is
    // enough that an ancestor holds it. Otherwise a right press clears the focus.
    if ((pElement->m_uStyle & (UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET)) == (UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET)) {
        bKeep = pElement == g.pFocus;
    } else {
        for (CUIElement* p = pElement->GetParent(); p != nullptr && !bKeep; p = p->GetParent()) {
            bKeep = p == g.pFocus;
            if (p->IsRoot())
                break;
        }
    }
    if (!bKeep)
        KillFocus();
}

int CUIElement::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    if ((ev.uKind == uiinput::KIND_MOVE || ev.uKind == uiinput::KIND_POSITION) && nFlag != 0) {
        g_UIGlobals.pTracked = this;
        const int nHot = HitTabChild(local);
        // A miss leaves the previous hot child in place.
        if (nHot >= 0)
            SetHotChild(nHot);
    }
    return 0;
}

// ---------------------------------------------------------------- key delivery

int CUIElement::DeliverKeyEvent(CUIElement* pElement, S_UI_INPUT_EVENT& ev)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    if (pElement == nullptr)
        return 0;
    int nReason = pElement->GetDisableReason();
    // Code 5 means hidden, and a key listener takes keys even then. Other codes go back to the
    // caller as the result.
    if (nReason == 5 && (pElement->m_uStyle & UI_STYLE_KEY_LISTENER))
        nReason = 0;
    if (nReason != 0)
        return nReason;
    if (ev.uKind == uiinput::KIND_KEY)
        return pElement->OnKeyInput(ev);
    if (ev.uKind == uiinput::KIND_KEY_TICK) {
        // The order matters: the four directions come first, so the targeting case below can
        // release just those by passing 4.
        static const int s_anUIKeys[8] = {keys::ACTION_DOWN, keys::ACTION_LEFT, keys::ACTION_RIGHT, keys::ACTION_UP,
                                          keys::ACTION_ESCAPE, keys::ACTION_ENTER, keys::ACTION_NEXT_CONTROL,
                                          keys::ACTION_PREV_CONTROL};
        if (g.pFocus != nullptr || (g.pActiveWindow != nullptr && !(g.pActiveWindow->m_uStyle & UI_STYLE_KEY_LISTENER)))
            g_UIInput.ReleaseActionKeys(8, s_anUIKeys);
        else if (GetUIServices().IsTargeting())
            g_UIInput.ReleaseActionKeys(4, s_anUIKeys);
        pElement->OnKeyTick(ev);
    }
    return 0;
}

int CUIElement::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    if (CUIInput::IsActionDown(ev, keys::ACTION_ESCAPE)) {
        // Escape is marked handled only by the focused element or the active window. Anyone else
        // leaves it for others.
        if (this == g.pFocus) {
            g_UIInput.MarkHandled(ev);
            SendUIEvent(this, UI_EVENT_ESCAPE);
        } else if (this == g.pActiveWindow) {
            g_UIInput.MarkHandled(ev);
            SendUIEvent(IsTopLevelWindow() ? this : GetTopLevelWindow(), UI_EVENT_ESCAPE);
        }
    } else if (CUIInput::IsActionDown(ev, keys::ACTION_ENTER)) {
        g_UIInput.MarkHandled(ev);
        SendUIEvent(this, UI_EVENT_ENTER);
    }
    const bool bNext = CUIInput::IsActionPressed(ev, keys::ACTION_NEXT_CONTROL);
    // Next wins if both actions are pressed in the same event.
    const bool bPrev = !bNext && CUIInput::IsActionPressed(ev, keys::ACTION_PREV_CONTROL);
    if (bNext || bPrev) {
        if (this == g.pFocus) {
            g_UIInput.MarkHandled(ev);
            // Direction 1 is next and 2 is previous, as HandleFocusMove reads them; the sound id
            // travels as the third parameter.
            if (CUIElement* pTop = GetTopLevelWindow())
                SendUIEvent(pTop, UI_EVENT_FOCUS_MOVE, reinterpret_cast<intptr_t>(this), bNext ? 1 : 2,
                            UI_SOUND_FOCUS_MOVE);
        } else if (this == g.pActiveWindow && g.pFocus == nullptr) {
            g_UIInput.MarkHandled(ev);
            if (CUIElement* pFirst = FindFirstFocusable())
                SetFocus(pFirst, false);
        }
    }
    return 0;
}

bool CUIElement::HandleFocusMove(const S_TASK_MESSAGE& msg)
{
    CUIElement* pFrom = reinterpret_cast<CUIElement*>(msg.anParam[0]);
    const int n = GetTabCount();
    // The sender is turned into its tab index and then into a position in the list. A sender that
    // is not in this tab order is refused.
    const int32_t nB = GetTabIndexOf(pFrom);
    if (nB == UI_TAB_INDEX_NONE || n == 0)
        return false;
    const int b = FindTabPosition(nB);
    if (b < 0)
        return false;
    int d = b;
    for (;;) {
        // Wraps at both ends. With 4 entries, next from 3 gives 4 % 4 = 0 and previous from 0
        // gives 3 % 4 = 3; adding n - 1 keeps the remainder from going negative.
        d = msg.anParam[1] == 1 ? (d + 1) % n : (d + n - 1) % n;
        // Back at the start means no other entry qualified, so the focus stays where it is.
        if (d == b)
            break;
        CUIElement* pCandidate = m_TabOrder[d].pElement;
        if (pCandidate == nullptr || pCandidate == pFrom)
            continue;
        if ((pCandidate->m_uStyle & (UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET)) !=
            (UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET))
            continue;
        if (pCandidate->IsHidden() || pCandidate->GetDisableReason() != 0)
            continue;
        // The candidate is asked to take the focus itself, and the search ends with the first one
        // asked.
        SendUIEvent(pCandidate, UI_EVENT_TAKE_FOCUS);
        break;
    }
    CUIElement* pFocus = g_UIGlobals.pFocus;
    // The sound plays only if the focus now rests on something with another tab index than the
    // start.
    if (msg.anParam[2] != 0 && pFocus != nullptr && GetTabIndexOf(pFocus) != nB)
        PlayUISound(static_cast<int>(msg.anParam[2]), true);
    return true;
}

// ---------------------------------------------------------------- tab order

void CUIElement::AddToTabOrder(CUIElement* pChild)
{
    if (pChild == nullptr)
        return;
    // The list holds focus targets rather than the children passed in, so GetTabIndexOf resolves
    // its argument in the same way before comparing.
    CUIElement* pTarget = pChild->GetFocusTarget();
    if (pTarget == nullptr)
        return;
    m_TabOrder.push_back(S_TAB_ENTRY{pTarget, static_cast<int32_t>(m_TabOrder.size())});
}

const CUIElement::S_TAB_ENTRY* CUIElement::GetTabEntry(int nPosition) const
{
    if (nPosition < 0 || nPosition >= GetTabCount())
        return nullptr;
    // Points into the vector, so a later AddToTabOrder can make it invalid.
    return &m_TabOrder[nPosition];
}

int32_t CUIElement::GetTabIndexOf(CUIElement* pElement) const
{
    if (pElement == nullptr)
        return UI_TAB_INDEX_NONE;
    CUIElement* pTarget = pElement->GetFocusTarget();
    for (const S_TAB_ENTRY& e : m_TabOrder)
        if (e.pElement == pTarget)
            return e.nIndex;
    return UI_TAB_INDEX_NONE;
}

int CUIElement::FindTabPosition(int32_t nIndex) const
{
    for (int i = 0; i < GetTabCount(); ++i)
        if (m_TabOrder[i].nIndex == nIndex)
            return i;
    return -1;
}

CUIElement* CUIElement::FindFirstFocusable() const
{
    // The first match in tab order wins. GetDisableReason also rules out hidden elements.
    for (const S_TAB_ENTRY& e : m_TabOrder)
        if (e.pElement != nullptr && (e.pElement->m_uStyle & UI_STYLE_TAB_STOP) && e.pElement->GetDisableReason() == 0)
            return e.pElement;
    return nullptr;
}

int CUIElement::HitTabChild(const CUIPoint& local) const
{
    for (int i = 0; i < GetTabCount(); ++i) {
        CUIElement* p = m_TabOrder[i].pElement;
        // Each child tests the point in its own space, and where children overlap the earlier tab
        // entry wins.
        if (p != nullptr && p->HitPart(p->ConvertPoint(local, this)) != 0)
            return i;
    }
    return -1;
}

void CUIElement::SetHotChild(int nPosition)
{
    if (nPosition < 0 || nPosition >= GetTabCount() || nPosition == m_nHotChild)
        return;
    // The event carries tab indices, not positions, with -1 when there was no valid hot child
    // before.
    const int32_t nOld = m_nHotChild >= 0 && m_nHotChild < GetTabCount() ? m_TabOrder[m_nHotChild].nIndex : -1;
    SendUIEvent(this, UI_EVENT_HOT_CHILD, m_TabOrder[nPosition].nIndex, nOld);
    // Changed only after the event, so a handler that reads m_nHotChild still finds the old
    // position.
    m_nHotChild = nPosition;
}

// ---------------------------------------------------------------- tooltip

void CUIElement::UpdateTooltip(bool bByKeyboard, const CUIPoint& screenPos)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    // While a keyboard tooltip is up, the resting mouse must not replace it.
    if (!bByKeyboard && g.bKeyboardTooltip)
        return;
    IUIServices& services = GetUIServices();
    if (!services.IsPopupShown(m_nPopupKind)) {
        if (g.pTooltip != nullptr && services.IsPopupShown(g.pTooltip->m_nPopupKind)) {
            services.HidePopup(g.pTooltip->m_nPopupKind);
        }
        g.pTooltip = nullptr;
        if (bByKeyboard)
            g.fTooltipTimer = 1.5f;
        else
            g.fTooltipTimer += g_afFrameDelta[0];
        if (g.fTooltipTimer > 0.5f)
            ShowTooltip(screenPos);
    } else {
        const bool bRefresh = services.IsPopupRefreshRequested();
        // A popup that is already up is filled again only for a new owner or on request. The
        // request is cleared only after ShowTooltip succeeds, so a failed refresh is tried again.
        if ((g.pTooltip != this || bRefresh) && ShowTooltip(screenPos) && bRefresh)
            services.ClearPopupRefreshRequest();
    }
}

void CUIElement::ShowTooltipByKeyboard()
{
    const CUIPoint p = GetScreenPosition();
    // Anchors the tooltip at the element's top right corner, as there is no mouse point to use.
    UpdateTooltip(true, CUIPoint(p.x + m_Size.GetPixelX(), p.y));
    g_UIGlobals.bKeyboardTooltip = true;
}

bool CUIElement::ShowTooltip(const CUIPoint& screenPos)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    IUIServices& services = GetUIServices();
    if (m_nPopupKind == 1) {
        // An empty text counts as success: a text popup still showing is hidden and no new one
        // opens.
        if (m_strTooltip.empty()) {
            if (services.IsPopupShown(1)) {
                services.HidePopup(1);
                g.pTooltip = nullptr;
            }
            return true;
        }
        services.SetPopupText(1, m_strTooltip.c_str());
    }
    if (!services.ShowPopup(m_nPopupKind, screenPos.GetPixelX(), screenPos.GetPixelY()))
        return false;
    // Set before the placing and the notification, so code that runs there finds this element as
    // the tooltip's owner.
    g.pTooltip = this;
    // The panel popups stand beside their element rather than at the hover point; the owner's
    // fill below (the element's notification) sees them there.
    if (m_nPopupKind != 1) {
        g_UIPopupHost.PlaceAtTooltipElement(m_nPopupKind);
        FireNotify(0);
    } else {
        services.LayoutPopup(1);
    }
    return true;
}

void CUIElement::OnMouseLeave()
{
    S_UI_GLOBALS& g = g_UIGlobals;
    if (g.pTooltip != this)
        return;
    // Starts the next wait from the reshow value, though a mouse move with no tooltip showing sets
    // it to the first start value again.
    g.fTooltipTimer = m_fTooltipReshowStart;
    GetUIServices().HidePopup(m_nPopupKind);
    g.pTooltip = nullptr;
}

// Hides the current tooltip whoever owns it, falling back to this element's own popup kind. Unlike
// OnMouseLeave, it leaves the timer alone.
void CUIElement::HideTooltipNow()
{
    S_UI_GLOBALS& g = g_UIGlobals;
    GetUIServices().HidePopup(g.pTooltip != nullptr ? g.pTooltip->m_nPopupKind : m_nPopupKind);
    g.pTooltip = nullptr;
}
