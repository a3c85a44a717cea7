/*
 * Implements a vertical scroll bar made of a track with a thumb and two arrow buttons. The track
 * holds range, page and position in the owner's scroll units and converts them to and from pixels;
 * the bar turns clicks, drags and scroll messages into track moves. After a move UpdateButtons
 * clamps the position and enables or disables the arrows, and NotifyScroll reports the values to
 * the listener or parent. Create must succeed before skins are set or an owner is attached, since
 * those calls do nothing for parts that do not exist.
 */
#include "Client/UI/Controls/UIScrollBar.h"

#include "Client/UI/UIElementLocal.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Controls/UITextButton.h"

#include <algorithm>
#include <cmath>
#include <new>

// ---------------------------------------------------------------- track

CUIScrollTrack::CUIScrollTrack()
{
    for (int i = 0; i < 2; ++i) {
        m_aTrackSkin[i] = GetDefaultFrameSkin();
        m_aThumbSkin[i] = GetDefaultFrameSkin();
    }
}

// Brings page, thumb and position into agreement. The page is cut to the range for good, so range
// - page is never negative for a range of zero or more. With range 1000 and page 100, a position
// of 950 is clamped to 900. m_fThumb may be larger than the page, but the clamp uses the real
// page, so the end stays reachable.
void CUIScrollTrack::Update(bool clamp)
{
    m_fPage = std::min(m_fPage, m_fRange);
    m_fThumb = m_fPage;
    const float h = TrackHeight();
    if (h > 0.0f) {
        // The drawn thumb is never shorter than kMinThumbPixels.
        const float minimum = m_fRange * kMinThumbPixels / h;
        if (minimum > m_fThumb)
            m_fThumb = minimum;
    }
    if (clamp) {
        if (m_fPosition < 0.0f)
            m_fPosition = 0.0f;
        if (m_fPosition + m_fPage > m_fRange)
            m_fPosition = m_fRange - m_fPage;
    }
}

// Here y is the distance moved since the press, not a place on the track. With range 1000 and a
// track of 200 pixels, a move of 20 adds 100 to the position at the press. Starting from
// m_fDragStart each time keeps rounding and clamping from adding up over a drag.
void CUIScrollTrack::SetPositionFromPixel(float y)
{
    const float h = TrackHeight();
    if (h > 0.0f)
        m_fPosition = m_fRange / h * y + m_fDragStart;
    Update(true);
}

// Returns 1 for the thumb, 2 above it and 3 below it; an empty range or track counts as the thumb.
// With range 1000, page 100, position 300, a track of 200 and kMinThumbPixels of at most 20, the
// thumb covers 60 to 80, so y = 50 gives 2, 70 gives 1 and 90 gives 3.
int CUIScrollTrack::HitPart(float y) const
{
    const float h = TrackHeight();
    if (m_fRange <= 0.0f || h <= 0.0f)
        return 1;
    // A lengthened thumb would run past the track end at the last positions, so its top is held at
    // range - thumb.
    const float p = std::min(m_fPosition, m_fRange - m_fThumb);
    const float top = h * p / m_fRange;
    const float length = std::max(h * m_fThumb / m_fRange, kMinThumbPixels);
    if (y < top)
        return 2;
    if (y > top + length)
        return 3;
    return 1;
}

void CUIScrollTrack::GetThumbPixels(float* top, float* length) const
{
    const float h = TrackHeight();
    float t = 0.0f, l = 0.0f;
    if (m_fRange > 0.0f && h > 0.0f) {
        const float p = std::min(m_fPosition, m_fRange - m_fThumb);
        t = h * p / m_fRange;
        l = std::max(h * m_fThumb / m_fRange, kMinThumbPixels);
        // A thumb that sticks out is first moved up; if it is longer than the whole track, it is
        // then shortened. A length of 16 in a track of 10 gives a top of -6, which becomes length
        // 10 at top 0.
        if (t + l > h)
            t = h - l;
        if (t < 0.0f) {
            l += t;
            t = 0.0f;
        }
    }
    if (top)
        *top = t;
    if (length)
        *length = l;
}

bool CUIScrollTrack::CanScrollDown() const
{
    // The margin of 0.01 keeps float rounding from leaving a last, invisible step at the end.
    return m_fPage < m_fRange - 0.01f && m_fRange - 0.01f > m_fPage + m_fPosition;
}

// Compares after the clamp, so the result tells whether the position really changed. With range
// 1000 and page 100, a step of 50 from 880 ends at 900 and returns true; the next one returns
// false.
bool CUIScrollTrack::MoveBy(float delta)
{
    const float before = m_fPosition;
    m_fPosition += delta;
    Update(true);
    return std::fabs(m_fPosition - before) > 0.01f;
}

bool CUIScrollTrack::StepUp()
{
    return MoveBy(-m_fStep);
}

bool CUIScrollTrack::StepDown()
{
    return MoveBy(m_fStep);
}

bool CUIScrollTrack::PageUp()
{
    // Moves by the real page, not by m_fThumb, which may have been lengthened for drawing.
    return MoveBy(-m_fPage);
}

bool CUIScrollTrack::PageDown()
{
    return MoveBy(m_fPage);
}

void CUIScrollTrack::SetSkins(const S_UI_FRAME_SKIN& thumb, const S_UI_FRAME_SKIN& track, int pair)
{
    if (pair != 0 && pair != 1)
        return;
    m_aThumbSkin[pair] = thumb;
    m_aTrackSkin[pair] = track;
}

void CUIScrollTrack::Draw()
{
    // When the whole range fits on one page, neither track nor thumb is drawn.
    if (!(m_fRange > m_fPage && m_fRange > 0.0f))
        return;
    const int pair = m_nFirstPair ? 0 : 1;
    const CColor32 white(255, 255, 255, 255);
    const CUIPoint size = GetSize();
    if (m_aTrackSkin[pair].IsValid())
        DrawFrameSkin(m_aTrackSkin[pair], CUIPoint(0, 0), size, white);
    float top = 0.0f, length = 0.0f;
    GetThumbPixels(&top, &length);
    // A disabled track keeps its background but shows no thumb. The thumb is inset by one pixel at
    // the left, right and top.
    if (!IsDisabled() && m_aThumbSkin[pair].IsValid())
        DrawFrameSkin(m_aThumbSkin[pair], CUIPoint(1.0f, top + 1.0f), CUIPoint(size.GetPixelX() - 2.0f, length), white);
}

// ---------------------------------------------------------------- bar

CUIScrollBar::CUIScrollBar()
{
    AddStyle(UI_STYLE_MOUSE_TARGET | UI_STYLE_DRAGGABLE | UI_STYLE_NO_DRAG_MOVE);
    SetControlStateBits(kStateMoveBeside, true);
    SetNotifyCommand(1, UI_EVENT_SCROLLED);
}

// Makes only the parts that are still null, so it can be called again after a failure. The track
// gets its position here but its size in SetSize, so the bar has to be sized after this call.
bool CUIScrollBar::Create()
{
    // Each part becomes a child as soon as it is made, so the parts made before a failed
    // allocation stay with the bar and are destroyed with it; the caller sees the failure.
    if (m_pTrack == nullptr) {
        m_pTrack = new (std::nothrow) CUIScrollTrack();
        if (m_pTrack == nullptr)
            return false;
        m_pTrack->SetPosition(CUIPoint(0.0f, kArrowSize));
        AddChild(m_pTrack);
    }
    if (m_pUp == nullptr) {
        m_pUp = new (std::nothrow) CUIArrowButton(true);
        if (m_pUp == nullptr)
            return false;
        m_pUp->ClearStateSkins();
        m_pUp->SetPosition(CUIPoint(0.0f, 0.0f));
        m_pUp->SetSize(CUIPoint(kArrowSize, kArrowSize));
        AddChild(m_pUp);
    }
    if (m_pDown == nullptr) {
        m_pDown = new (std::nothrow) CUIArrowButton(false);
        if (m_pDown == nullptr)
            return false;
        m_pDown->ClearStateSkins();
        m_pDown->SetSize(CUIPoint(kArrowSize, kArrowSize));
        m_pDown->SetPosition(CUIPoint(0.0f, std::max(0.0f, GetSize().GetPixelY() - kArrowSize)));
        AddChild(m_pDown);
    }
    return true;
}

// Keeps the down arrow at the bottom edge and gives the track the height left between the arrows,
// at least 0. Parts that are not created yet are skipped.
void CUIScrollBar::SetSize(const CUIPoint& size)
{
    const float w = size.GetPixelX(), h = size.GetPixelY();
    if (m_pDown != nullptr)
        m_pDown->SetPosition(CUIPoint(0.0f, h - kArrowSize));
    if (m_pTrack != nullptr)
        m_pTrack->SetSize(CUIPoint(w, std::max(0.0f, h - 2.0f * kArrowSize)));
    CUIControl::SetSize(size);
}

// The margin is taken off at the top and at the bottom: an owner 300 high with a margin of 5 gives
// a bar 290 high at y = 5. Without kStateMoveBeside the bar keeps its position and only its size
// follows the owner.
void CUIScrollBar::LayoutBeside(CUIElement* owner, float xGap, float margin)
{
    if (owner == nullptr)
        return;
    const CUIPoint size = owner->GetSize();
    if (HasControlState(kStateMoveBeside))
        SetPosition(CUIPoint(size.GetPixelX() + xGap, margin));
    SetSize(CUIPoint(kArrowSize, size.GetPixelY() - 2.0f * margin));
}

void CUIScrollBar::SetTrackSkins(const S_UI_FRAME_SKIN& thumb, const S_UI_FRAME_SKIN& track, int pair)
{
    if (m_pTrack != nullptr)
        m_pTrack->SetSkins(thumb, track, pair);
}

namespace {

void SetArrowSkin(CUIArrowButton* arrow, const S_UI_FRAME_SKIN& skin, int state)
{
    if (arrow == nullptr || state < 0 || state > 3)
        return;
    // SetStateSkins takes all four skins at once, so the current ones are read first and the other
    // three are written back unchanged.
    S_UI_FRAME_SKIN skins[4];
    for (int i = 0; i < 4; ++i)
        skins[i] = arrow->GetStateRecord(i).skin;
    skins[state] = skin;
    arrow->SetStateSkins(skins[0], skins[1], skins[2], skins[3]);
}

} // namespace

void CUIScrollBar::SetUpArrowSkin(const S_UI_FRAME_SKIN& skin, int state)
{
    SetArrowSkin(m_pUp, skin, state);
}

void CUIScrollBar::SetDownArrowSkin(const S_UI_FRAME_SKIN& skin, int state)
{
    SetArrowSkin(m_pDown, skin, state);
}

void CUIScrollBar::Attach(CUIElement* owner)
{
    // Needs both arrows, so Create has to come first; otherwise no owner is stored.
    if (m_pUp == nullptr || m_pDown == nullptr || owner == nullptr)
        return;
    const uint32_t styles = UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET;
    m_pUp->AddStyle(styles);
    m_pDown->AddStyle(styles);
    AddStyle(styles);
    // An arrow that gets the focus hands it to the owner.
    m_pUp->SetNotifyCommand(UI_BUTTON_NOTIFY_FOCUS, UI_EVENT_UP_ARROW_FOCUS);
    m_pDown->SetNotifyCommand(UI_BUTTON_NOTIFY_FOCUS, UI_EVENT_DOWN_ARROW_FOCUS);
    m_pOwner = owner;
}

// Takes back the tab stops but leaves the mouse style, so the bar still reacts to clicks. With
// m_pOwner null, focus messages no longer pass the focus on.
void CUIScrollBar::Detach()
{
    if (m_pUp != nullptr)
        m_pUp->RemoveStyle(UI_STYLE_TAB_STOP);
    if (m_pDown != nullptr)
        m_pDown->RemoveStyle(UI_STYLE_TAB_STOP);
    RemoveStyle(UI_STYLE_TAB_STOP);
    m_pOwner = nullptr;
}

// The track is updated first because the arrow states depend on the clamped values. With range
// 1000 and page 100, position 0 disables the up arrow and position 900 the down arrow; a range
// that fits on the page disables both.
void CUIScrollBar::UpdateButtons(bool clamp)
{
    if (m_pTrack == nullptr)
        return;
    m_pTrack->Update(clamp);
    const float range = m_pTrack->GetRange(), page = m_pTrack->GetPage(), pos = m_pTrack->GetScrollPosition();
    if (m_pUp != nullptr)
        m_pUp->SetDisabled(range - 0.01f <= page || pos <= 0.01f);
    if (m_pDown != nullptr)
        m_pDown->SetDisabled(page >= range - 0.01f || range - 0.01f <= pos + page);
}

// The arrows are refreshed even when nothing moved, while the notification goes out only after a
// real change.
bool CUIScrollBar::AfterStep(bool changed)
{
    UpdateButtons(true);
    if (changed)
        NotifyScroll();
    return changed;
}

bool CUIScrollBar::ScrollUp()
{
    return m_pTrack != nullptr && AfterStep(m_pTrack->StepUp());
}

bool CUIScrollBar::ScrollDown()
{
    return m_pTrack != nullptr && AfterStep(m_pTrack->StepDown());
}

bool CUIScrollBar::PageUp()
{
    return m_pTrack != nullptr && AfterStep(m_pTrack->PageUp());
}

bool CUIScrollBar::PageDown()
{
    return m_pTrack != nullptr && AfterStep(m_pTrack->PageDown());
}

// Reports through two separate routes: the binding of slot 1, if it has one, and a message to the
// listener, or to the parent when there is no listener. A slot code of 0 or less turns off only
// the message.
void CUIScrollBar::NotifyScroll()
{
    if (m_pTrack == nullptr)
        return;
    m_Values.fPosition = m_pTrack->GetScrollPosition();
    m_Values.fPage = m_pTrack->GetPage();
    m_Values.fRange = m_pTrack->GetRange();
    const S_BINDING_ENTRY& binding = GetNotifyBinding(1);
    if (binding.nBindingId >= 0)
        GetUIServices().NotifyBinding(&binding.nOwnerClassCode);
    const S_NOTIFY_SLOT& slot = GetNotifyCommand(1);
    CUIElement* receiver = GetListener() != nullptr ? GetListener() : GetParent();
    if (slot.nCode <= 0 || receiver == nullptr)
        return;
    // The three arguments point at the values; they are valid while the message is delivered.
    S_TASK_MESSAGE msg(GetClassCode(), GetId(), TASK_KIND_DATA, slot.nCode,
                       reinterpret_cast<TaskPayloadWord>(&m_Values.fPosition),
                       reinterpret_cast<TaskPayloadWord>(&m_Values.fPage),
                       reinterpret_cast<TaskPayloadWord>(&m_Values.fRange));
    receiver->HandleMessage(msg);
}

bool CUIScrollBar::CanScroll() const
{
    if (m_pTrack == nullptr)
        return false;
    const float range = m_pTrack->GetRange(), page = m_pTrack->GetPage();
    // False when all content fits; otherwise true as soon as there is room to move in either
    // direction.
    return range - 0.01f > page && (m_pTrack->GetScrollPosition() > 0.01f || m_pTrack->CanScrollDown());
}

void CUIScrollBar::UpdateState()
{
    // Visibility is worked out on each state update, so the bar hides by itself when the content
    // shrinks to one page and returns when it grows, as long as m_nShow is set.
    const bool show = m_nShow != 0 && CanScroll();
    // Appearing only clears the hidden bit: the bar is a part of its owner, so showing it is no
    // window event (no layout pass, no window history entry).
    if (show && IsOwnHidden())
        SetStateBits(UI_STATE_HIDDEN, false);
    else if (!show && !IsOwnHidden())
        Hide();
    CUIControl::UpdateState();
}

int CUIScrollBar::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case UI_EVENT_FOCUS_GAINED:
        case UI_EVENT_UP_ARROW_FOCUS:
        case UI_EVENT_DOWN_ARROW_FOCUS:
            // An attached bar never keeps the focus.
            if (m_pOwner != nullptr)
                SetFocus(m_pOwner, false);
            // The focus messages count as handled even when no owner is attached.
            return 1;
        case UI_EVENT_SCROLL_DOWN:
            ScrollDown();
            return 1;
        case UI_EVENT_SCROLL_UP:
            ScrollUp();
            return 1;
        default:
            break;
        }
    }
    return CUIControl::HandleMessage(msg);
}

// A press on the thumb starts a drag, a press above or below it moves one page, and later moves of
// the dragged bar set the position. Events of other kinds go to the parent.
int CUIScrollBar::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    S_UI_GLOBALS& g = g_UIGlobals;
    if (ev.uKind == uiinput::KIND_MOVE && g.pDragged == this) {
        if (m_pTrack != nullptr) {
            // Both points are in the bar's coordinates, so their difference is the pixel distance
            // that SetPositionFromPixel expects.
            m_pTrack->SetPositionFromPixel(local.GetPixelY() - g.dragStart.GetPixelY());
            UpdateButtons(true);
            NotifyScroll();
        }
        return 1;
    }
    if (ev.uKind == uiinput::KIND_LEFT_DOWN) {
        if (m_pTrack == nullptr) {
            if (g.pDragged == this)
                g.pDragged = nullptr;
            return 1;
        }
        // HitPart works from the top of the track, which lies below the up arrow, so the point is
        // converted first.
        const CUIPoint p = m_pTrack->ConvertPoint(local, this);
        const float x = p.GetPixelX(), y = p.GetPixelY();
        const CUIPoint trackSize = m_pTrack->GetSize();
        // A press on the bar but outside the track starts no drag and also ends one already set
        // for this bar.
        if (x < 0.0f || y < 0.0f || x >= trackSize.GetPixelX() || y >= trackSize.GetPixelY()) {
            if (g.pDragged == this)
                g.pDragged = nullptr;
            return 1;
        }
        const int part = m_pTrack->HitPart(y);
        if (part == 1) {
            // The press drags the bar (which does not move) and the thumb follows.
            m_pTrack->SetDragStart(m_pTrack->GetScrollPosition());
            g.pDragged = this;
            g.dragStart = CUIPoint(local.GetPixelX(), local.GetPixelY());
            return 1;
        }
        if (part == 2)
            PageUp();
        else
            PageDown();
        if (g.pDragged == this)
            g.pDragged = nullptr;
        NotifyScroll();
        return 1;
    }
    CUIElement* parent = GetParent();
    if (parent == nullptr)
        return 0;
    // The point is converted because the parent expects it in its own coordinates. Without a
    // parent the event stays unhandled.
    return parent->OnMouse(ev, parent->ConvertPoint(local, this), nFlag);
}
