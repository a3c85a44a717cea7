// The UI manager's per-frame input dispatch, hit test and key listeners.
#include "Client/UI/UIManager.h"

#include "Client/Base/TaskMessage.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/UIController.h"
#include "Client/UI/UIElementLocal.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/UIManagerLinks.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/UIServices.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kScreenshotActionA = 164; // ScreenShotTypeA; B and C follow
constexpr int32_t kEditBoxTypeCode = 5;

bool TakesInput(const CUIElement* p)
{
    return p->GetDisableReason() == 0;
}

// The window that holds the message box dimming p (the one the box's modal block marked): p
// itself or the first such ancestor, searched as the disable reason searches it. Null when no
// box dims p.
const CUIElement* BoxHolderOf(const CUIElement* p)
{
    for (const CUIElement* q = p; q != nullptr; q = q->GetParent()) {
        if (q->GetStateBits() & UI_STATE_MODAL_BLOCKED)
            return q;
        if ((q->GetStateWord() & (UI_WORD_MODAL4 | UI_WORD_MODAL8)) || q->IsRoot())
            return nullptr;
    }
    return nullptr;
}

// A top-level window that takes no input only because its own message box is up (disable
// reason 3) still covers what lies below it: a point inside it reaches nothing. So do the
// windows it holds, which its box dims with it (the system menu's panel under the menu's box):
// they are part of a window that takes the mouse. A window dimmed under the box of a window that
// lets the mouse through (the score window's finish window under an end question) covers
// nothing: it only takes no input, and the point goes on as it would past the holder. A control
// that is disabled inside a live window does not count either.
bool IsBlockedByOwnBox(const CUIElement* p)
{
    if (!p->IsTopLevelWindow() || !p->IsMouseTarget() || p->GetDisableReason() != 3)
        return false;
    const CUIElement* pHolder = BoxHolderOf(p);
    return pHolder != nullptr && pHolder->IsTopLevelWindow() && pHolder->IsMouseTarget();
}

// Drops listeners destroyed while the list is walked.
class CListenerWatch : public IUIElementWatcher {
public:
    explicit CListenerWatch(std::vector<CUIElement*>& list) : m_List(list) { AddUIElementWatcher(this); }
    ~CListenerWatch() override { RemoveUIElementWatcher(this); }
    void OnElementGone(CUIElement* p) override { std::replace(m_List.begin(), m_List.end(), p, static_cast<CUIElement*>(nullptr)); }

private:
    std::vector<CUIElement*>& m_List;
};
} // namespace

void CUIManager::ClearLayers()
{
    for (auto& layer : g_UIGlobals.aLayers)
        layer.clear();
}

void CUIManager::CollectLayersFromHere()
{
    ClearLayers();
    CollectLayers(g_UIGlobals.aLayers);
}

CUIElement* CUIManager::HitTestLayers(const LayerLists& layers, const CUIPoint& screen, bool wheel)
{
    for (int nLayer = UI_DRAW_LAYER_COUNT - 1; nLayer >= 0; --nLayer) {
        const std::vector<CUIElement*>& layer = layers[nLayer];
        for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
            CUIElement* p = *it;
            if (IsBlockedByOwnBox(p)) {
                if (p->ContainsPoint(p->ConvertPoint(screen, nullptr)))
                    return nullptr;
                continue;
            }
            if (wheel && !(p->GetStyle() & UI_STYLE_WHEEL))
                continue;
            if (!p->IsMouseTarget() || !TakesInput(p))
                continue;
            if (p->ContainsPoint(p->ConvertPoint(screen, nullptr)))
                return p;
        }
    }
    return nullptr;
}

void CUIManager::UpdateState()
{
    CUIInput& input = GetInput();
    ResetUISoundFlags();
    if (!input.HasEventKind(uiinput::KIND_MOVE))
        input.PushPositionEvent();
    m_nCaptureMoveDone = 0;
    input.PollKeyboard();
    SendMovementInput();
    bool bSwallowRightRelease = false;

    S_UI_INPUT_EVENT ev;
    while (input.PopEvent(&ev))
        DispatchEvent(ev, &bSwallowRightRelease);

    if (GetUIManagerLinks().GetPlayerLockValue() == 0.0f) {
        S_UI_INPUT_EVENT tick;
        std::memset(&tick, 0, sizeof(tick));
        tick.uKind = uiinput::KIND_KEY_TICK;
        DispatchKey(tick);
    }

    ClearLayers();
    while (input.PopEvent(&ev)) {
    }
    input.ApplyCursorWarp();

    if (m_pDragIcon != nullptr) {
        const CUIPoint cursor = GetCursorClientPos();
        const CUIPoint& size = m_pDragIcon->GetSize();
        m_pDragIcon->SetPosition(
            CUIPoint(cursor.x - size.GetPixelX() / 2.0f, cursor.y - size.GetPixelY() / 2.0f));
    }

    CUIWindow::UpdateState();
}

uint8_t CUIManager::CameraMoveFlags(uint8_t flags)
{
    // Relative to the camera the turn keys walk to the side, as the side steps do.
    uint8_t bits = flags & 0x0F;
    if (flags & 0x10)
        bits |= 0x04;
    if (flags & 0x20)
        bits |= 0x08;
    return bits;
}

void CUIManager::SendMovementInput()
{
    // Held key actions and the player control's input bits: forward, backward, stride left and
    // right (side steps), turn left and right.
    static const struct {
        int nAction;
        uint8_t nBit;
    } kMoveKeys[] = {{1, 0x01}, {2, 0x02}, {5, 0x04}, {6, 0x08}, {3, 0x10}, {4, 0x20}};
    const CUIInput& input = GetInput();
    uint8_t flags = 0;
    if (GetUIManagerLinks().GetPlayerLockValue() == 0.0f) {
        for (const auto& key : kMoveKeys)
            if (input.IsActionHeld(key.nAction))
                flags |= key.nBit;
    }
    if (flags != m_nMoveFlags) {
        m_nMoveFlags = flags;
        S_TASK_MESSAGE move(kTaskPlayerControl, TASK_KIND_DATA, 0, flags);
        SendTaskMessage(move);
    }
    // With camera-relative steering (option 0 = 1) the held keys also go as camera move flags.
    // The player control clears those after every step, so they go every frame they are held.
    const uint8_t cameraFlags = CameraMoveFlags(flags);
    if (g_UserOptions.OptionBytes[0] == 1 && cameraFlags != 0) {
        S_TASK_MESSAGE steer(kTaskPlayerControl, TASK_KIND_DATA, 1, cameraFlags);
        SendTaskMessage(steer);
    }
}

bool CUIManager::FilterLockedPlayer(S_UI_INPUT_EVENT& ev)
{
    if (GetUIManagerLinks().GetPlayerLockValue() == 0.0f)
        return false;
    bool bRequest;
    if (CUIInput::IsMouseEvent(ev.uKind))
        bRequest = ev.uKind == uiinput::KIND_LEFT_DOWN || ev.uKind == uiinput::KIND_RIGHT_DOWN;
    else
        bRequest = CUIInput::IsFirstPress(ev) && !(ev.uFlags & uiinput::FLAG_HANDLED);
    if (bRequest) {
        S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, kLockRequest, kTaskHudRoot.nClassCode,
                               kTaskHudRoot.nId, 0x50029, 1);
        SendTaskMessage(request);
    }
    return true;
}

void CUIManager::DispatchEvent(S_UI_INPUT_EVENT& ev, bool* pbSwallowRightRelease)
{
    if (FilterLockedPlayer(ev))
        return;
    CollectLayersFromHere();
    if (CUIInput::IsMouseEvent(ev.uKind))
        DispatchMouse(ev, pbSwallowRightRelease);
    else if (CUIInput::IsKeyEvent(ev.uKind))
        DispatchKey(ev);
}

void CUIManager::DispatchMouse(S_UI_INPUT_EVENT& ev, bool* pbSwallowRightRelease)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    if (ev.uKind == uiinput::KIND_RIGHT_DOWN && CUIMode::Get().HandleEscape(true)) {
        *pbSwallowRightRelease = true;
        return;
    }
    if (ev.uKind == uiinput::KIND_RIGHT_UP && *pbSwallowRightRelease) {
        *pbSwallowRightRelease = false;
        return;
    }
    const CUIPoint screen(float(ev.mouse.nX), float(ev.mouse.nY));

    if (g.pTracked != nullptr && TakesInput(g.pTracked) &&
        !g.pTracked->ContainsPoint(g.pTracked->ConvertPoint(screen, nullptr)))
        g.pTracked = nullptr;

    if (CUIElement* pHolder = g.pCapture) {
        if (!TakesInput(pHolder)) {
            SetCapture(nullptr);
            GetInput().SetCursorEnabled(true);
            return;
        }
        if (ev.uKind == uiinput::KIND_MOVE) {
            if (m_nCaptureMoveDone)
                return;
            m_nCaptureMoveDone = 1;
        }
        DeliverMouseEvent(pHolder, ev, pHolder->ConvertPoint(screen, nullptr));
        return;
    }
    if (CUIElement* pDragged = g.pDragged) {
        if (TakesInput(pDragged))
            DeliverMouseEvent(pDragged, ev, pDragged->ConvertPoint(screen, nullptr));
        return;
    }
    if (ev.uKind == uiinput::KIND_LEFT_UP && DeliverRelease(ev, g.pPressed))
        return;
    if (ev.uKind == uiinput::KIND_RIGHT_UP && DeliverRelease(ev, g.pRightPressed))
        return;

    const bool bWheel = ev.uKind == uiinput::KIND_WHEEL;
    if (CUIElement* pHit = HitTestLayers(g_UIGlobals.aLayers, screen, bWheel)) {
        DeliverMouseEvent(pHit, ev, pHit->ConvertPoint(screen, nullptr));
        return;
    }
    if (bWheel) {
        CollectKeyListeners();
        if (!m_KeyListeners.empty()) {
            CUIElement* pLast = m_KeyListeners.back();
            DeliverMouseEvent(pLast, ev, pLast->ConvertPoint(screen, nullptr));
        }
        m_KeyListeners.clear();
    }
}

bool CUIManager::DeliverRelease(S_UI_INPUT_EVENT& ev, CUIElement* pElement)
{
    if (pElement == nullptr)
        return false;
    if (!TakesInput(pElement)) {
        // Consumed for it; the press it ends is forgotten.
        S_UI_GLOBALS& g = g_UIGlobals;
        if (ev.uKind == uiinput::KIND_LEFT_UP && g.pPressed == pElement)
            g.pPressed = nullptr;
        if (ev.uKind == uiinput::KIND_RIGHT_UP && g.pRightPressed == pElement)
            g.pRightPressed = nullptr;
        return true;
    }
    const CUIPoint screen(float(ev.mouse.nX), float(ev.mouse.nY));
    DeliverMouseEvent(pElement, ev, pElement->ConvertPoint(screen, nullptr));
    return true;
}

void CUIManager::DispatchKey(S_UI_INPUT_EVENT& ev)
{
    // The three screenshot keys (actions 164 to 166) ask for a shot, unless an edit box takes
    // the typed letter.
    const CUIElement* pFocus = GetFocus();
    if (pFocus == nullptr || pFocus->GetTypeCode() != kEditBoxTypeCode)
        for (int32_t kind = 1; kind <= 3; ++kind)
            if (CUIInput::IsActionDown(ev, kScreenshotActionA + kind - 1))
                GetUIManagerLinks().RequestScreenshot(kind);
    CUIElement* pTarget = GetFocus() != nullptr ? GetFocus() : GetActiveWindow();
    if (pTarget != nullptr && (pTarget->GetStateBits() & UI_STATE_INITIALISED)) {
        DeliverKeyEvent(pTarget, ev);
        if (pTarget->GetStateWord() & UI_WORD_CONSUMES_KEYS)
            return;
    }
    OfferKeyToListeners(ev, pTarget);
}

// ---------------------------------------------------------------- key listeners

void CUIManager::CollectListenersBelow(CUIElement* pElement)
{
    for (int i = 0; i < pElement->GetChildCount(); ++i) {
        auto* pChild = dynamic_cast<CUIElement*>(pElement->GetChildAt(i));
        if (pChild == nullptr || pChild == m_pHub || GetUIServices().IsControllerHub(pChild))
            continue;
        CollectListenersBelow(pChild);
    }
    if (pElement == this)
        return;
    if (!(pElement->GetStyle() & UI_STYLE_KEY_LISTENER) || !(pElement->GetStateBits() & UI_STATE_INITIALISED) ||
        pElement == GetFocus())
        return;
    // Highest key order first; equal orders keep the order in which they were collected.
    const int order = pElement->GetKeyOrder();
    auto it = std::find_if(m_KeyListeners.begin(), m_KeyListeners.end(),
                           [order](CUIElement* p) { return p->GetKeyOrder() < order; });
    m_KeyListeners.insert(it, pElement);
}

void CUIManager::CollectKeyListeners()
{
    m_KeyListeners.clear();
    CollectListenersBelow(this);
}

void CUIManager::OfferKeyToListeners(S_UI_INPUT_EVENT& ev, CUIElement* pExcept)
{
    CollectKeyListeners();
    CListenerWatch watch(m_KeyListeners);
    for (size_t i = 0; i < m_KeyListeners.size(); ++i) {
        CUIElement* p = m_KeyListeners[i];
        if (p != nullptr && p != pExcept)
            DeliverKeyEvent(p, ev);
    }
    m_KeyListeners.clear();
}
