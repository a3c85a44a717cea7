/*
 * Gives each UI node its geometry, notification slots, visibility, fades and clipboard access, on
 * top of the task tree. Position, size and state changes go out as events delivered straight to
 * HandleMessage, while g_UIGlobals holds plain pointers to the focused, active, pressed, hovered
 * and similar elements. Any path that takes an element out of use (Hide, a disabled UpdateState,
 * OnDestroy, the destructor) has to drop those pointers. An element normally ends through Close,
 * which hides it; the next UpdateState sees both bits and asks for destruction, and OnDestroy then
 * tells the watchers. Window history, sounds and bindings go through the installed IUIServices.
 */
#include "Client/UI/UIElement.h"

#include "Client/Base/GameClock.h"
#include "Client/Base/ServiceSlot.h"
#include "Client/UI/UIElementLocal.h"
#include "Client/UI/UIServices.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// Non-owning pointers: nothing here keeps an element alive, so a pointer left behind by a deleted
// element would dangle.
S_UI_GLOBALS g_UIGlobals;

namespace {
// The services in force while nothing else is installed: an empty interface.
class CDefaultUIServices : public IUIServices {
};

// Defined before s_Slot so that it is already constructed when the slot receives it.
CDefaultUIServices s_DefaultServices;
CServiceSlot<IUIServices> s_Slot(s_DefaultServices);
// One flag serves all three shared sounds, so a window-open sound also silences a later close or
// focus-move sound asked for with bOnce.
bool s_bWindowSoundPlayed = false;
// Never destroyed: static elements (the UI manager, the controller hub) still tell it at exit.
std::vector<IUIElementWatcher*>& Watchers()
{
    // Built on the first call, so static objects in other source files can add a watcher before
    // this file's own statics are set up.
    static auto* s_pWatchers = new std::vector<IUIElementWatcher*>();
    return *s_pWatchers;
}

// Walks a copy but checks each entry against the live list: a watcher removed during the round is
// skipped, and one added during it is not told this time.
void TellWatchers(CUIElement* pElement)
{
    std::vector<IUIElementWatcher*>& all = Watchers();
    if (all.empty())
        return;
    // A watcher may leave the list while it is told.
    const std::vector<IUIElementWatcher*> watchers = all;
    for (IUIElementWatcher* w : watchers)
        if (std::find(all.begin(), all.end(), w) != all.end())
            w->OnElementGone(pElement);
}
} // namespace

// Null and repeated registrations are ignored, so one RemoveUIElementWatcher call is enough to
// leave the list.
void AddUIElementWatcher(IUIElementWatcher* pWatcher)
{
    std::vector<IUIElementWatcher*>& all = Watchers();
    if (pWatcher != nullptr && std::find(all.begin(), all.end(), pWatcher) == all.end())
        all.push_back(pWatcher);
}

void RemoveUIElementWatcher(IUIElementWatcher* pWatcher)
{
    std::vector<IUIElementWatcher*>& all = Watchers();
    all.erase(std::remove(all.begin(), all.end(), pWatcher), all.end());
}

IUIServices& GetUIServices()
{
    return s_Slot.Get();
}

IUIServices* SetUIServices(IUIServices* pServices)
{
    return s_Slot.Install(pServices);
}

// Without bOnce a shared sound plays regardless of the flag, yet still sets it, so a later bOnce
// request stays silent until ResetUISoundFlags.
void PlayUISound(int nSoundId, bool bOnce)
{
    const bool bShared = nSoundId == UI_SOUND_WINDOW_OPEN || nSoundId == UI_SOUND_WINDOW_CLOSE ||
                         nSoundId == UI_SOUND_FOCUS_MOVE;
    if (bShared && bOnce && s_bWindowSoundPlayed)
        return;
    GetUIServices().PlaySound(nSoundId);
    if (bShared)
        s_bWindowSoundPlayed = true;
}

void ResetUISoundFlags()
{
    s_bWindowSoundPlayed = false;
}

CUIElement::CUIElement(int32_t classCode, int32_t id) : CStateTask(classCode, id)
{
    // TASK_FLAG_HIDDEN belongs to the task and is separate from UI_STATE_HIDDEN, which Init leaves
    // clear; IsHidden therefore reports a new element without a parent as visible.
    SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW | TASK_FLAG_HIDDEN);
    Init();
}

// Derived parts are already gone here, and after OnDestroy this is a second call for the same
// element. A watcher should just compare the pointer and accept being told twice.
CUIElement::~CUIElement()
{
    // A node deleted without going through Destroy must not stay behind in the global pointers.
    ClearGlobalsFor(this);
    TellWatchers(this);
}

void CUIElement::Init()
{
    m_uFadeFlags = 0;
    m_fOpacity = 1.0f;
    m_fSlideProgress = 1.0f;
    m_Position.Clear();
    m_Size.Clear();
    m_HitOrigin.Clear();
    m_HitSize.Clear();
    m_uState = 0;
    m_TabOrder.clear();
    m_nHotChild = -1;
    m_strTooltip.clear();
    m_fTooltipReshowStart = -1.0f;
    m_fTooltipFirstStart = 0.0f;
    m_pListener = nullptr;
    // A zero code means no command: FireNotify sends a message for codes above zero.
    std::memset(m_aNotify, 0, sizeof(m_aNotify));
    for (S_BINDING_ENTRY& e : m_aBinding) {
        std::memset(&e, 0, sizeof(e));
        e.nOwnerClassCode = m_nClassCode;
        e.nOwnerId = m_nId;
        // Zero cannot mean unbound, because it is a valid id: MakeBindingId(0x50002, 0) gives 0.
        // The tests elsewhere are therefore for >= 0.
        e.nBindingId = -1;
    }
    m_nBindingId = -1;
    m_nTypeCode = 0;
    m_nPopupKind = 1;
    m_fAlphaMultiplier = 1.0f;
    m_nLinkedObject = 0;
    m_StretchX.clear();
    m_StretchY.clear();
    m_uStyle = 0;
    m_uStateWord = 0;
    m_uDrawLayer = 255;
    m_uKeyOrder = 254;
}

// Runs the target's handler before returning, so a caller must expect its own state to have
// changed afterwards. A null target gives 0.
int CUIElement::SendUIEvent(CUIElement* pTarget, int32_t nEvent, intptr_t a0, intptr_t a1, intptr_t a2)
{
    if (pTarget == nullptr)
        return 0;
    S_TASK_MESSAGE msg(pTarget->GetClassCode(), pTarget->GetId(), TASK_KIND_DATA, nEvent, a0, a1, a2);
    return pTarget->HandleMessage(msg);
}

// ---------------------------------------------------------------- tree and geometry

CUIElement* CUIElement::GetParent() const
{
    if (IsRoot() || m_pParent == nullptr)
        return nullptr;
    // A parent in the task tree need not be a UI element; the cast then gives null and upward
    // walks end here.
    return dynamic_cast<CUIElement*>(m_pParent);
}

// The search starts at the parent, so a window asking for itself gets the window around it, or
// null. Callers that want the element's own window test IsTopLevelWindow first, as
// GetEffectiveAlpha does.
CUIElement* CUIElement::GetTopLevelWindow() const
{
    if (IsRoot())
        return nullptr;
    for (CUIElement* p = GetParent(); p != nullptr; p = p->GetParent()) {
        const bool bWindow = (p->m_uStyle & UI_STYLE_TOP_LEVEL) && !(p->m_uStyle & UI_STYLE_NO_ACTIVATE);
        if (p->IsRoot())
            return bWindow ? p : nullptr;
        if (bWindow)
            return p;
    }
    return nullptr;
}

// A root never counts here, although GetTopLevelWindow can return a root that carries the
// top-level style.
bool CUIElement::IsTopLevelWindow() const
{
    return (m_uStyle & UI_STYLE_TOP_LEVEL) && !(m_uStyle & (UI_STYLE_NO_ACTIVATE | UI_STYLE_ROOT));
}

// Both events go out even when the position is unchanged, the parent's first. A handler that sets
// the position again unconditionally would recurse.
void CUIElement::SetPosition(const CUIPoint& pos)
{
    m_Position = pos;
    if (CUIElement* pParent = GetParent())
        SendUIEvent(pParent, UI_EVENT_CHILD_MOVED, reinterpret_cast<intptr_t>(this));
    SendUIEvent(this, UI_EVENT_MOVED);
}

void CUIElement::SetSize(const CUIPoint& size)
{
    // Equal sizes end the call without events, which lets a resize handler set the same size again
    // without looping. The unit is compared as well as the values.
    if (m_Size.Equals(size) && m_Size.unit == size.unit)
        return;
    m_Size = size;
    if (CUIElement* pParent = GetParent())
        SendUIEvent(pParent, UI_EVENT_CHILD_RESIZED, reinterpret_cast<intptr_t>(this));
    SendUIEvent(this, UI_EVENT_RESIZED);
}

// The align factors choose which point of the element lands on pos: 0 is left or top, 1 is right
// or bottom. With size 100x40 and factors 0.5 and 1, pos (200, 100) gives position (150, 60).
void CUIElement::SetPositionAligned(const CUIPoint& pos, float fAlignX, float fAlignY)
{
    SetPosition(pos.Subtract(m_Size.Multiply(fAlignX, fAlignY)));
}

// Writes the position directly, so no moved events are sent; Layout is run instead.
void CUIElement::MoveBy(const CUIPoint& delta)
{
    m_Position.AddInPlace(delta);
    Layout();
}

// The shift is the part of the slide still to come. At width 200 and progress 0.25,
// UI_FADE_SLIDE_RIGHT puts the element 150 pixels to the right of its position; at progress 1 the
// shift is zero.
CUIPoint CUIElement::GetOffsetPosition() const
{
    const uint8_t uSlide = m_uFadeFlags & (UI_FADE_SLIDE_RIGHT | UI_FADE_SLIDE_LEFT | UI_FADE_SLIDE_BELOW | UI_FADE_SLIDE_ABOVE);
    const float f = 1.0f - m_fSlideProgress;
    CUIPoint p = m_Position;
    switch (uSlide) {
    case UI_FADE_SLIDE_RIGHT: p.AddInPlace(CUIPoint(m_Size.GetPixelX() * f, 0.0f)); break;
    case UI_FADE_SLIDE_LEFT: p.AddInPlace(CUIPoint(-m_Size.GetPixelX() * f, 0.0f)); break;
    case UI_FADE_SLIDE_BELOW: p.AddInPlace(CUIPoint(0.0f, m_Size.GetPixelY() * f)); break;
    case UI_FADE_SLIDE_ABOVE: p.AddInPlace(CUIPoint(0.0f, -m_Size.GetPixelY() * f)); break;
    default: break;  // none, or more than one: no shift
    }
    return p;
}

// Adds up the offsets of the ancestors, including their slides, until a root, a
// UI_STYLE_SCREEN_POS element or a missing parent ends the chain.
CUIPoint CUIElement::GetScreenPosition() const
{
    const CUIPoint off = GetOffsetPosition();
    CUIPoint own(off.GetPixelX(), off.GetPixelY());
    CUIElement* pParent = GetParent();
    if (IsRoot() || (m_uStyle & UI_STYLE_SCREEN_POS) || pParent == nullptr)
        return own;
    const CUIPoint base = pParent->GetScreenPosition();
    return CUIPoint(base.x + own.x, base.y + own.y);
}

// Leaves out the element's own slide but not its ancestors', since the base comes from the
// parent's GetScreenPosition.
CUIPoint CUIElement::GetLayoutScreenPosition() const
{
    CUIPoint own(m_Position.GetPixelX(), m_Position.GetPixelY());
    CUIElement* pParent = GetParent();
    if (IsRoot() || (m_uStyle & UI_STYLE_SCREEN_POS) || pParent == nullptr)
        return own;
    const CUIPoint base = pParent->GetScreenPosition();
    return CUIPoint(base.x + own.x, base.y + own.y);
}

// Goes through screen pixels: with pFrom the point is local to that element, and with null it is
// taken as a screen point already.
CUIPoint CUIElement::ConvertPoint(const CUIPoint& point, const CUIElement* pFrom) const
{
    float sx = point.GetPixelX(), sy = point.GetPixelY();
    if (pFrom != nullptr) {
        const CUIPoint from = pFrom->GetScreenPosition();
        sx += from.x;
        sy += from.y;
    }
    const CUIPoint own = GetScreenPosition();
    return CUIPoint(sx - own.x, sy - own.y);
}

CUIPoint CUIElement::GetScreenTopRight(const CUIPoint& /*point*/)
{
    const CUIPoint p = GetScreenPosition();
    return CUIPoint(p.x + m_Size.GetPixelX(), p.y);
}

// Kinds 1 to 6 write a point to pOut and return 0. Kind 10 works the other way: it reads pOut as a
// local point, leaves it unchanged and returns a class from 1 to 3 based on HitPart, with 1 for a
// null pOut. Unknown kinds return 0 and write nothing.
int CUIElement::GetAnchorPoint(int nKind, CUIPoint* pOut, CUIElement** ppBlocking)
{
    CUIPoint p;
    switch (nKind) {
    case 1:
    case 3: p = CUIPoint(0.0f, 0.0f); break;
    case 2: p = CUIPoint(1.0f, 1.0f, CUIPoint::UNIT_SCREEN); break;
    case 4: p = m_Size; break;
    case 5: p = GetScreenPosition(); break;
    case 6: {
        const CUIPoint s = GetScreenPosition();
        p = CUIPoint(s.x + m_Size.GetPixelX(), s.y + m_Size.GetPixelY());
        break;
    }
    case 9:
        if (ppBlocking) *ppBlocking = nullptr;
        return 0;
    case 10: {
        const int nPart = pOut != nullptr ? HitPart(*pOut) : 0;
        if (nPart == 17 || nPart == 18) return 2;
        if (nPart == 20 || nPart == 24) return 3;
        return 1;
    }
    default: return 0;
    }
    if (pOut) *pOut = p;
    return 0;
}

float CUIElement::GetEffectiveAlpha() const
{
    const CUIElement* pWindow = this;
    if (!IsTopLevelWindow()) {
        if (CUIElement* pTop = GetTopLevelWindow())
            pWindow = pTop;
    }
    return pWindow->m_fAlphaMultiplier * pWindow->m_fOpacity;
}

// Rounds after each factor: a disabled element with alpha 255 gets 153, and a window at half
// opacity then makes that 77.
CColor32 CUIElement::GetDrawColour(CColor32 colour) const
{
    auto scale = [](uint8_t a, float f) -> uint8_t {
        const float v = static_cast<float>(a) * f + 0.5f;
        if (v <= 0.0f) return 0;
        if (v >= 255.0f) return 255;
        return static_cast<uint8_t>(static_cast<int>(v));
    };
    if (GetDisableReason() != 0)
        colour.a = scale(colour.a, 0.6f);
    colour.a = scale(colour.a, GetEffectiveAlpha());
    return colour;
}

// Raises each ancestor as well, since moving just the element would leave its window where it was
// among the other windows. The enclosing window, or the element itself if it is one, is then
// recorded with the services.
void CUIElement::RaiseToTop()
{
    // The root itself keeps its place among the task tree's nodes.
    for (CUIElement* p = this; p != nullptr && !p->IsRoot(); p = p->GetParent()) {
        CTaskNode* pParentNode = p->m_pParent;
        if (pParentNode == nullptr)
            break;
        // Re-appending moves the element to the end of its parent's child list.
        if (pParentNode->GetChildAt(pParentNode->GetChildCount() - 1) != p) {
            pParentNode->RemoveChild(p);
            pParentNode->AddChild(p);
        }
    }
    if (IsTopLevelWindow())
        GetUIServices().RecordWindow(this);
    else if (CUIElement* pTop = GetTopLevelWindow())
        GetUIServices().RecordWindow(pTop);
}

// ---------------------------------------------------------------- notifications

void CUIElement::SetNotifyCommand(int n, int32_t nCode, int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                                  int32_t a5, int32_t a6)
{
    // Both limits are needed: GetNotifyCount is virtual and says how many slots the class uses,
    // while UI_NOTIFY_SLOTS guards the array. A class that keeps the default count of 1 accepts
    // slot 0, and other numbers are dropped silently.
    if (n < 0 || n >= GetNotifyCount() || n >= UI_NOTIFY_SLOTS)
        return;
    m_aNotify[n] = S_NOTIFY_SLOT{nCode, {a0, a1, a2, a3, a4, a5, a6}};
}

void CUIElement::SetNotifyArg(int n, int i, int32_t nValue)
{
    if (n < 0 || n >= GetNotifyCount() || n >= UI_NOTIFY_SLOTS || i < 0 || i > 6)
        return;
    m_aNotify[n].anArgs[i] = nValue;
}

bool CUIElement::HasNotify(int n) const
{
    if (n < 0 || n >= GetNotifyCount() || n >= UI_NOTIFY_SLOTS)
        return false;
    return m_aNotify[n].nCode >= 1 || m_aBinding[n].nBindingId >= 0;
}

void CUIElement::SetNotifyBinding(int n, int32_t nBindingId, const int32_t* pValues9)
{
    if (n < 0 || n >= GetNotifyCount() || n >= UI_NOTIFY_SLOTS)
        return;
    m_aBinding[n].nBindingId = nBindingId;
    // Null pValues9 clears all nine values, so none from an earlier binding remain.
    for (int i = 0; i < 9; ++i)
        m_aBinding[n].anValues[i] = pValues9 != nullptr ? pValues9[i] : 0;
}

void CUIElement::SetNotifyBindingId(int n, int32_t nBindingId)
{
    if (n < 0 || n >= GetNotifyCount() || n >= UI_NOTIFY_SLOTS)
        return;
    m_aBinding[n].nBindingId = nBindingId;
}

void CUIElement::SetNotifyBindingArg(int n, int i, int32_t nValue)
{
    if (n < 0 || n >= GetNotifyCount() || n >= UI_NOTIFY_SLOTS || i < 0 || i > 6)
        return;
    // Arguments 0 to 6 land in values 2 to 8, so i = 3 writes anValues[5]. The first two values
    // can be set through SetNotifyBinding.
    m_aBinding[n].anValues[2 + i] = nValue;
}

// The binding is notified first and the command second; a slot may have both. The message carries
// this element's pair, so the receiver can tell who fired. The result is the receiver's, or 0 when
// no command was sent, even if a binding was notified.
int CUIElement::FireNotify(int n)
{
    if (n < 0 || n >= UI_NOTIFY_SLOTS)
        return 0;
    // A listener replaces the parent as receiver; it is not told in addition to it.
    CUIElement* pReceiver = m_pListener != nullptr ? m_pListener : GetParent();
    // Passes the entry as twelve consecutive words, in the order S_BINDING_ENTRY::FromWords reads
    // them. Adding or reordering fields in that struct breaks this call.
    if (m_aBinding[n].nBindingId >= 0)
        GetUIServices().NotifyBinding(&m_aBinding[n].nOwnerClassCode);
    const S_NOTIFY_SLOT& slot = m_aNotify[n];
    if (slot.nCode <= 0 || pReceiver == nullptr)
        return 0;
    S_TASK_MESSAGE msg(m_nClassCode, m_nId, TASK_KIND_DATA, slot.nCode, slot.anArgs[0], slot.anArgs[1], slot.anArgs[2],
                       slot.anArgs[3], slot.anArgs[4], slot.anArgs[5], slot.anArgs[6]);
    return pReceiver->HandleMessage(msg);
}

// ---------------------------------------------------------------- visibility and life

void CUIElement::SetVisible(bool bVisible)
{
    if (bVisible)
        Show();
    else
        Hide();
}

// An element counts as hidden when it or any ancestor up to the root has the bit; IsOwnHidden
// looks at its own bit alone.
bool CUIElement::IsHidden() const
{
    for (const CUIElement* p = this; p != nullptr; p = p->GetParent()) {
        if (p->m_uState & UI_STATE_HIDDEN)
            return true;
        if (p->IsRoot())
            break;
    }
    return false;
}

namespace {
// When both bits are set, 4 takes precedence over 8.
int ModalTypeOf(uint16_t uWord)
{
    if (uWord & UI_WORD_MODAL4) return 4;
    if (uWord & UI_WORD_MODAL8) return 8;
    return 0;
}
} // namespace

// Acts on the change from hidden to shown; calling it on a shown element does not restart the
// slide or record the window again.
void CUIElement::Show()
{
    if (!(m_uState & UI_STATE_HIDDEN))
        return;
    m_uState &= ~UI_STATE_HIDDEN;
    if (m_uFadeFlags & (UI_FADE_SLIDE_RIGHT | UI_FADE_SLIDE_LEFT | UI_FADE_SLIDE_BELOW | UI_FADE_SLIDE_ABOVE))
        m_fSlideProgress = 0.0f;
    // Under a hidden ancestor the element still clears its own bit, but modal blocking, layout and
    // window recording are skipped.
    if (CUIElement* pParent = GetParent())
        if (pParent->IsHidden())
            return;
    SetModalBlock(true, ModalTypeOf(m_uStateWord));
    CUIElement* pTop = GetTopLevelWindow();
    // A control inside a window has the whole window laid out again, and it is the window that
    // enters the history.
    if (pTop != nullptr && !IsTopLevelWindow()) {
        pTop->Layout();
        GetUIServices().RecordWindow(pTop);
    } else {
        if (!IsRoot())
            Layout();
        GetUIServices().RecordWindow(this);
    }
}

// The pointers are dropped even if the element is already hidden, while the modal block is lifted
// just on the actual change. For a window, what follows hands activation back to an earlier one.
void CUIElement::Hide()
{
    S_UI_GLOBALS& g = g_UIGlobals;
    if (g.pDragged == this) g.pDragged = nullptr;
    if (g.pPressed == this) g.pPressed = nullptr;
    if (g.pRightPressed == this) g.pRightPressed = nullptr;
    if (g.pTracked == this) g.pTracked = nullptr;
    if (g.pHovered == this) g.pHovered = nullptr;
    if (g.pTooltip == this) g.pTooltip = nullptr;
    if (g.pCapture == this) SetCapture(nullptr);
    if (!(m_uState & UI_STATE_HIDDEN)) {
        m_uState |= UI_STATE_HIDDEN;
        SetModalBlock(false, ModalTypeOf(m_uStateWord));
    }
    if (!IsTopLevelWindow())
        return;
    IUIServices& services = GetUIServices();
    // The window leaves the history before FindWindowToRestore is asked for a successor.
    // Activation moves on if this window was active, was in the history and does not carry
    // UI_STYLE_NO_HISTORY.
    const bool bWasRecent = services.RemoveWindow(this);
    if (g.pActiveWindow != this || !bWasRecent || (m_uStyle & UI_STYLE_NO_HISTORY))
        return;
    CUIElement* pFocus = nullptr;
    CUIElement* pWindow = services.FindWindowToRestore(&pFocus);
    if (pWindow == nullptr) {
        // No window to fall back on: the active window goes without a deactivation event.
        g.pActiveWindow = nullptr;
        return;
    }
    // The remembered focus element is restored after its window has been activated, which is why
    // SetFocus is told not to activate.
    if (pFocus != nullptr) {
        ActivateWindow(pWindow);
        SetFocus(pFocus, false);
    } else {
        FocusWindow(pWindow);
    }
}

void CUIElement::Close()
{
    if (!(m_uState & UI_STATE_CLOSED)) {
        SetFlags(TASK_FLAG_BLOCKED);
        // Set before OnClosed runs, so an OnClosed that calls Close again does not trigger itself
        // a second time.
        m_uState |= UI_STATE_CLOSED;
        OnClosed();
    }
    if (!(m_uState & UI_STATE_HIDDEN))
        Hide();
}

// Runs once per update: sends the first-update event, takes a disabled element out of the input
// pointers, advances the fades, then settles the draw and destroy flags.
void CUIElement::UpdateState()
{
    S_UI_GLOBALS& g = g_UIGlobals;
    if (!(m_uState & UI_STATE_INITIALISED)) {
        m_uState |= UI_STATE_INITIALISED;
        SendUIEvent(this, UI_EVENT_FIRST_UPDATE);
    }
    const int nReason = GetDisableReason();
    if (nReason != 0) {
        if (g.pTracked == this) g.pTracked = nullptr;
        if (g.pDragged == this) g.pDragged = nullptr;
        if (g.pPressed == this) g.pPressed = nullptr;
        if (g.pRightPressed == this) g.pRightPressed = nullptr;
        if (g.pCapture == this) SetCapture(nullptr);
        if (g.pFocus == this) {
            if (nReason == 4)
                g.pFocus = nullptr;
            else
                KillFocus();
        }
        if (g.pTooltip == this) g.pTooltip = nullptr;
        if (g.pHovered == this) {
            // Called while g.pHovered still points here, so the handler runs before the hover is
            // given up.
            OnMouseLeave();
            g.pHovered = nullptr;
        }
    }
    // Opacity covers its full range when the deltas add up to 1, the slide five times faster at
    // 0.2. Both are clamped, so a long frame cannot overshoot.
    const float dt = g_afFrameDelta[0];
    if (!(m_uState & UI_STATE_HIDDEN)) {
        const CUIElement* pParent = GetParent();
        if ((m_uFadeFlags & UI_FADE_OPACITY) && !(pParent != nullptr && pParent->IsHidden()))
            m_fOpacity = std::fmin(1.0f, m_fOpacity + dt);
        if (m_uFadeFlags & (UI_FADE_SLIDE_RIGHT | UI_FADE_SLIDE_LEFT | UI_FADE_SLIDE_BELOW | UI_FADE_SLIDE_ABOVE))
            m_fSlideProgress = std::fmin(1.0f, m_fSlideProgress + 5.0f * dt);
    } else if (m_uFadeFlags & UI_FADE_OPACITY) {
        m_fOpacity = std::fmax(0.0f, m_fOpacity - dt);
    }
    // Worked out again on each update because hiding an ancestor does not touch the flags of its
    // descendants.
    if (IsVisible())
        SetFlags(TASK_FLAG_DRAW);
    // Close does not ask for destruction itself, so a closed element outlives that call and goes
    // after a later update finds both bits set.
    if ((m_uState & UI_STATE_HIDDEN) && (m_uState & UI_STATE_CLOSED))
        SetFlags(TASK_FLAG_DESTROY_NOW);
    if (IsHidden())
        ClearFlags(TASK_FLAG_DRAW);
}

// Returns 1 for every message, including other kinds and unknown events. UI_EVENT_DESTROY skips
// Close here; OnDestroy makes up for it if the element was not closed yet.
int CUIElement::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    switch (msg.nSubId) {
    case UI_EVENT_SHOW: Show(); break;
    case UI_EVENT_HIDE: Hide(); break;
    case UI_EVENT_DESTROY: SetFlags(TASK_FLAG_DESTROY_NOW); break;
    case UI_EVENT_CLOSE: Close(); break;
    case UI_EVENT_FOCUS_MOVE: HandleFocusMove(msg); break;
    case UI_EVENT_TAKE_FOCUS: SetFocus(this, false); break;
    default: break;
    }
    return 1;
}

// Clears the pointers without sending events or calling virtual methods, which suits the
// destructor: derived overrides can no longer be reached there.
void CUIElement::ClearGlobalsFor(CUIElement* p)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    CUIElement** apAll[] = {&g.pActiveWindow, &g.pFocus, &g.pTracked, &g.pPressed, &g.pDragged,
                            &g.pRightPressed, &g.pCapture, &g.pTooltip, &g.pHovered};
    for (CUIElement** pp : apAll)
        if (*pp == p)
            *pp = nullptr;
}

void CUIElement::OnDestroy()
{
    TellWatchers(this);
    if (m_nBindingId >= 0)
        GetUIServices().UnregisterBinding(this);
    // A kept node has had its watchers told and its binding removed by now, but keeps its tab
    // order and is neither closed nor hidden.
    if (HasFlags(TASK_FLAG_KEPT))
        return;
    m_TabOrder.clear();
    if (!(m_uState & UI_STATE_CLOSED))
        Close();
    if (!IsHidden())
        Hide();
    S_UI_GLOBALS& g = g_UIGlobals;
    // Still needed after Hide, which does not clear g.pFocus itself and sets g.pActiveWindow to
    // null just when there is no window to restore.
    CUIElement** apCleared[] = {&g.pFocus, &g.pActiveWindow, &g.pTracked, &g.pHovered,
                                &g.pTooltip, &g.pDragged, &g.pPressed, &g.pRightPressed};
    for (CUIElement** pp : apCleared)
        if (*pp == this)
            *pp = nullptr;
}

// ---------------------------------------------------------------- clipboard

bool CUIElement::CopyToClipboard(const void* pText, size_t nBytes)
{
    // The clipboard needs an owner window for SetClipboardData to take the data.
    if (!OpenClipboard(static_cast<HWND>(GetUIServices().GetMainWindowHandle())))
        return false;
    // Besides clearing the old content, this makes the window that opened the clipboard its owner.
    if (EmptyClipboard()) {
        // A movable block of zero bytes would come back discarded and could not be locked, so one
        // byte is the minimum. For text, nBytes should include the terminator, as CF_UNICODETEXT
        // data ends with a null character.
        if (HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, nBytes == 0 ? 1 : nBytes)) {
            if (void* pDst = GlobalLock(hMem)) {
                if (pText != nullptr && nBytes != 0)
                    std::memcpy(pDst, pText, nBytes);
                GlobalUnlock(hMem);
                // On success the system owns the memory and it must not be freed here; on failure
                // it is still ours.
                if (SetClipboardData(CF_UNICODETEXT, hMem) == nullptr)
                    GlobalFree(hMem);
            } else {
                GlobalFree(hMem);
            }
        }
    }
    return CloseClipboard() != FALSE;
}

size_t CUIElement::GetClipboardSize()
{
    if (!OpenClipboard(nullptr))
        return 0;
    size_t nBytes = 0;
    // The handle belongs to the clipboard: it is unlocked but not freed, and the text must not be
    // used after CloseClipboard.
    if (HANDLE hData = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(hData))) {
            // The block size bounds the scan in case the data has no terminator.
            const size_t nMaxChars = GlobalSize(hData) / sizeof(wchar_t);
            size_t n = 0;
            while (n < nMaxChars && p[n] != 0)
                ++n;
            nBytes = n * sizeof(wchar_t);
            GlobalUnlock(hData);
        }
    }
    CloseClipboard();
    // Counts unfiltered text without its terminator, capped at 1024 bytes: 600 characters are 1200
    // bytes and report 1024.
    return nBytes > 1024 ? 1024 : nBytes;
}

// Stops at a null character or at nSourceChars, whichever comes first. A tab, CR and LF in "a,
// tab, b, CR, LF, c" become "a, blank, b, LF, c": five characters and the terminator, so 12 is
// returned.
size_t CUIElement::FilterPastedText(const wchar_t* pSource, size_t nSourceChars, wchar_t* pBuffer, size_t nBufferBytes)
{
    if (pBuffer == nullptr)
        return 0;
    // An odd trailing byte is ignored. Eight bytes hold four characters, so at most three are
    // copied, and longer text is cut off.
    const size_t nCapacity = nBufferBytes / sizeof(wchar_t);
    size_t nOut = 0;
    for (size_t i = 0; i < nSourceChars && pSource[i] != 0; ++i) {
        wchar_t c = pSource[i];
        if (c == L'\t')
            c = L' ';
        else if (c < 0x20 && c != L'\n')
            continue;
        // The last slot is kept for the terminator: a full buffer would otherwise end unterminated
        // and be read past its end.
        if (nOut + 1 >= nCapacity)
            break;
        pBuffer[nOut++] = c;
    }
    // False just for a buffer with no room for a single character; then nothing is written and 0
    // is returned.
    if (nOut < nCapacity) {
        pBuffer[nOut++] = 0;
    }
    return nOut * sizeof(wchar_t);
}

// Filters straight from the locked clipboard memory into pBuffer. The returned bytes include the
// terminator, unlike GetClipboardSize; 0 with the buffer untouched means the clipboard could not
// be opened or gave no Unicode text.
size_t CUIElement::PasteFromClipboard(wchar_t* pBuffer, size_t nBufferBytes)
{
    if (!OpenClipboard(nullptr))
        return 0;
    size_t nWritten = 0;
    if (HANDLE hData = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(hData))) {
            nWritten = FilterPastedText(p, GlobalSize(hData) / sizeof(wchar_t), pBuffer, nBufferBytes);
            GlobalUnlock(hData);
        }
    }
    CloseClipboard();
    return nWritten;
}
