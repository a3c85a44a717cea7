/*
 * Slides a tall content pane behind a clip rectangle and keeps a scroll bar in step with it. Keys
 * and the wheel don't move the pane themselves: they step the bar, whose scroll event comes back
 * to HandleMessage and goes on to ScrollTo, which stores m_fScroll, calls Arrange and writes the
 * position back to the track. The pane's position, the mouse areas and the bar all derive from
 * m_fScroll. Create must run before content is added, since content goes into the pane it makes,
 * and the clip-end control has to be the last child so that the clip is popped after the pane is
 * drawn.
 */
#include "Client/UI/Controls/UIScrollPanel.h"

#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Controls/UIScrollBar.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
constexpr int kActionUp = 39;
constexpr int kActionDown = 40;
} // namespace

// The rectangle pushed here stays in force until CUIClipEnd pops it, so the two must be drawn as a
// pair with the content between them.
void CUIClipBegin::Draw()
{
    PushClip(CUIPoint(0.0f, 0.0f), GetSize());
}

void CUIClipEnd::Draw()
{
    PopClip();
}

CUIScrollPanel::CUIScrollPanel(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
    InitDefaults();
    // Watching lets OnElementGone clear the raw pointers held here when their targets go away; the
    // destructor must undo it.
    AddUIElementWatcher(this);
}

CUIScrollPanel::~CUIScrollPanel()
{
    RemoveUIElementWatcher(this);
}

void CUIScrollPanel::InitDefaults()
{
    AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET | UI_STYLE_NO_ACTIVATE | UI_STYLE_WHEEL);
    m_pPane = nullptr;
    m_pClipBegin = nullptr;
    m_pClipEnd = nullptr;
    m_pBar = nullptr;
    m_fStep = 14.0f;
    m_fContentHeight = 0.0f;
    m_BarOffset = CUIPoint(0.0f, 0.0f);
    m_Inset = CUIPoint(0.0f, 0.0f);
    m_uFlags = FLAG_SNAP;
    m_Registered.clear();
}

void CUIScrollPanel::OnElementGone(CUIElement* pElement)
{
    // A content element destroyed before the panel leaves the list walked every frame.
    m_Registered.erase(std::remove(m_Registered.begin(), m_Registered.end(), pElement), m_Registered.end());
    if (pElement == m_pPane) m_pPane = nullptr;
    if (pElement == m_pClipBegin) m_pClipBegin = nullptr;
    if (pElement == m_pClipEnd) m_pClipEnd = nullptr;
    if (pElement == m_pBar) m_pBar = nullptr;
}

// Undoes a partly finished Create. The members are cleared before the first Destroy, so code that
// runs during the destruction finds no pointer to a part that is going away.
void CUIScrollPanel::DropParts()
{
    CUIElement* parts[] = {m_pClipBegin, m_pBar, m_pClipEnd, m_pPane};
    m_pClipBegin = nullptr;
    m_pBar = nullptr;
    m_pClipEnd = nullptr;
    m_pPane = nullptr;
    for (CUIElement* p : parts)
        if (p != nullptr)
            p->Destroy();
}

// Makes all four parts before adding any of them as a child, so a failure on the way leaves the
// panel with none.
void CUIScrollPanel::Create()
{
    m_pClipBegin = new (std::nothrow) CUIClipBegin();
    if (m_pClipBegin == nullptr)
        return;
    m_pBar = new (std::nothrow) CUIScrollBar();
    if (m_pBar == nullptr || !m_pBar->Create()) {
        DropParts();
        return;
    }
    m_pClipEnd = new (std::nothrow) CUIClipEnd();
    if (m_pClipEnd == nullptr) {
        DropParts();
        return;
    }
    m_pPane = new (std::nothrow) CUIControl();
    if (m_pPane == nullptr) {
        DropParts();
        return;
    }
    m_pClipBegin->SetPosition(m_Inset);
    // The inset comes off both sides: a height of 200 with an inset of 10 leaves a visible band of
    // 180.
    m_pClipBegin->SetSize(CUIPoint(GetSize().GetPixelX() - 2 * m_Inset.GetPixelX(),
                                   GetSize().GetPixelY() - 2 * m_Inset.GetPixelY()));
    const CUIImageTable& t = g_UIImageTable;
    m_pBar->SetUpArrowSkin(t.GetFrameSkin(169), 0);
    m_pBar->SetUpArrowSkin(t.GetFrameSkin(170), 2);
    m_pBar->SetUpArrowSkin(t.GetFrameSkin(171), 1);
    m_pBar->SetDownArrowSkin(t.GetFrameSkin(166), 0);
    m_pBar->SetDownArrowSkin(t.GetFrameSkin(167), 2);
    m_pBar->SetDownArrowSkin(t.GetFrameSkin(168), 1);
    m_pBar->SetTrackSkins(t.GetFrameSkin(165), t.GetFrameSkin(164), 0);
    m_pBar->Attach(this);
    AddChild(m_pBar);
    AddChild(m_pClipBegin);
    AddChild(m_pClipEnd);
    // The pane lands after the clip-end control here; the next AddContent or UpdateState moves the
    // clip end behind it.
    AddChild(m_pPane);
}

// Adds the element and then, depth first, its present descendants to the list Arrange walks.
// Children it gains later aren't picked up and need a call of their own.
void CUIScrollPanel::RegisterContent(CUIElement* pElement)
{
    if (pElement == nullptr)
        return;
    m_Registered.push_back(pElement);
    for (int i = 0; i < pElement->GetChildCount(); ++i)
        RegisterContent(dynamic_cast<CUIElement*>(pElement->GetChildAt(i)));
}

CUIClipEnd* CUIScrollPanel::AddContent(CUIElement* pControl)
{
    if (pControl == nullptr)
        return nullptr;
    // Taking the clip end out and adding it again below makes it the last child once more.
    if (m_pClipEnd != nullptr && HasChild(m_pClipEnd))
        RemoveChild(m_pClipEnd);
    if (m_pPane != nullptr) {
        m_pPane->AddChild(pControl);
        RegisterContent(pControl);
        const CUIPoint& p = pControl->GetPosition();
        pControl->SetPosition(CUIPoint(p.GetPixelX(), p.GetPixelY() - m_fScroll));
    }
    if (m_pClipEnd != nullptr)
        AddChild(m_pClipEnd);
    return m_pClipEnd;
}

// The height comes from the caller and isn't measured from the content; it becomes the bar's
// range. Without a pane it isn't kept.
void CUIScrollPanel::SetContentHeight(float h)
{
    if (m_pPane == nullptr)
        return;
    m_pPane->SetSize(CUIPoint(GetSize().GetPixelX(), h));
    m_fContentHeight = h;
    UpdateScrollBar();
}

void CUIScrollPanel::SetInset(const CUIPoint& inset)
{
    m_Inset = inset;
    if (m_pClipBegin != nullptr) {
        m_pClipBegin->SetPosition(inset);
        m_pClipBegin->SetSize(CUIPoint(GetSize().GetPixelX() - 2 * inset.GetPixelX(),
                                       GetSize().GetPixelY() - 2 * inset.GetPixelY()));
    }
}

void CUIScrollPanel::SetScrollStep(float step)
{
    if (m_pBar == nullptr)
        return;
    m_fStep = step;
    if (CUIScrollTrack* pTrack = m_pBar->GetTrack())
        pTrack->SetStep(step);
}

void CUIScrollPanel::SetScrollBarOffset(const CUIPoint& offset)
{
    m_BarOffset = offset;
    if (m_pBar != nullptr)
        m_pBar->LayoutBeside(this, offset.GetPixelX(), offset.GetPixelY());
    UpdateScrollBar();
}

int CUIScrollPanel::LayoutScrollBar()
{
    if (m_pBar == nullptr)
        return 0;
    m_pBar->LayoutBeside(this, m_BarOffset.GetPixelX(), m_BarOffset.GetPixelY());
    return 1;
}

// Overwrites the track's range, page, position and step with the panel's own values, so a position
// set on the track alone is lost here unless it has gone through ScrollTo.
void CUIScrollPanel::UpdateScrollBar()
{
    if (m_pBar == nullptr)
        return;
    CUIScrollTrack* pTrack = m_pBar->GetTrack();
    if (pTrack == nullptr)
        return;
    auto refresh = [&] {
        pTrack->Update(false);
        m_pBar->UpdateButtons(false);
    };
    pTrack->SetRange(m_fContentHeight);
    refresh();
    pTrack->SetPage(GetSize().GetPixelY() - 2 * m_Inset.GetPixelY());
    refresh();
    pTrack->SetScrollPosition(m_fScroll);
    refresh();
    pTrack->SetStep(m_fStep);
    refresh();
}

void CUIScrollPanel::ScrollTo(float y)
{
    // The step is the divisor below; zero or less blocks scrolling even with snapping off.
    if (m_fStep <= 0.0f)
        return;
    // Snapping truncates towards zero: with a step of 14, y = 40 gives 2.86, cut to 2, so the
    // position becomes 28.
    if (m_uFlags & FLAG_SNAP)
        y = m_fStep * std::trunc(y / m_fStep);
    m_fScroll = y;
    Arrange();
    if (m_pBar != nullptr && m_pBar->GetTrack() != nullptr) {
        m_pBar->GetTrack()->SetScrollPosition(m_fScroll);
        m_pBar->GetTrack()->Update(false);
        m_pBar->UpdateButtons(false);
    }
}

void CUIScrollPanel::ResetScroll()
{
    // Without a bar (a failed Create) there is nothing to reset.
    if (m_pBar == nullptr || m_pBar->GetTrack() == nullptr)
        return;
    // Set directly and not through ScrollTo, so the reset also works when the step is zero or
    // less.
    m_fScroll = 0.0f;
    Arrange();
    m_pBar->GetTrack()->SetScrollPosition(0.0f);
    m_pBar->GetTrack()->Update(false);
    m_pBar->UpdateButtons(false);
    UpdateScrollBar();
}

void CUIScrollPanel::Arrange()
{
    if (m_pPane != nullptr && m_pClipBegin != nullptr) {
        if (m_pPane->GetStyle() & (UI_STYLE_TOP_LEVEL | UI_STYLE_NO_ACTIVATE))
            m_pPane->RemoveStyle(UI_STYLE_MOUSE_TARGET);
        if (m_pPane->GetParent() == this)
            m_pPane->SetPosition(CUIPoint(0.0f, -m_fScroll));
        CUIPoint origin, size;
        m_pPane->GetHitRect(&origin, &size);
        // The hit area is in the pane's own coordinates. At a scroll of 28 the pane sits at y =
        // -28, so an area starting at 28 begins at the panel's y = 0.
        m_pPane->SetHitRect(CUIPoint(origin.GetPixelX(), m_fScroll),
                            CUIPoint(size.GetPixelX(), m_pClipBegin->GetSize().GetPixelY()));
    }
    const float top = m_Inset.GetPixelY();
    const float bottom = GetSize().GetPixelY() - m_Inset.GetPixelY();
    for (CUIElement* e : m_Registered) {
        if (e == m_pClipBegin || e == m_pClipEnd || e == m_pBar)
            continue;
        if (e->GetStyle() & (UI_STYLE_TOP_LEVEL | UI_STYLE_NO_ACTIVATE))
            e->RemoveStyle(UI_STYLE_MOUSE_TARGET);
        CUIPoint a3, a4;
        e->GetAnchorPoint(3, &a3);
        e->GetAnchorPoint(4, &a4);
        const float t = ConvertPoint(a3, e).GetPixelY();
        const float b = ConvertPoint(a4, e).GetPixelY();
        // An element that merely touches the edge from outside counts as out of view. The bit is
        // cleared below once it comes back.
        if ((t <= top && b <= top) || (t >= bottom && b >= bottom)) {
            e->SetStateWordBits(UI_WORD_DISABLED2, true);
            continue;
        }
        e->SetStateWordBits(UI_WORD_DISABLED2, false);
        CUIPoint origin, size;
        e->GetHitRect(&origin, &size);
        // With a band from 10 to 190, an element from -5 to 25 gets an area starting at 15 and 15
        // high; one from 180 to 210 starts at 0 and is 10 high. An element wholly in view has its
        // earlier partial area replaced by zeros.
        if (t < top && top < b)
            e->SetHitRect(CUIPoint(origin.GetPixelX(), top - t), CUIPoint(size.GetPixelX(), b - top));
        else if (b > bottom)
            e->SetHitRect(CUIPoint(origin.GetPixelX(), 0.0f), CUIPoint(size.GetPixelX(), bottom - t));
        else
            e->SetHitRect(CUIPoint(0.0f, 0.0f), CUIPoint(0.0f, 0.0f));
    }
}

void CUIScrollPanel::Draw()
{
    if (GetFocus() == this)
        DrawGlow();
    CUIWindow::Draw();
}

void CUIScrollPanel::UpdateState()
{
    if (m_pClipEnd != nullptr && GetChildCount() > 0 && GetChildAt(GetChildCount() - 1) != m_pClipEnd)
        m_pClipEnd->RaiseToTop();
    // Runs before the base update so that it works with the new positions and hit areas.
    Arrange();
    CUIWindow::UpdateState();
}

int CUIScrollPanel::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case UI_EVENT_RESIZED:
            if (m_pClipBegin != nullptr)
                m_pClipBegin->SetSize(CUIPoint(GetSize().GetPixelX() - 2 * m_Inset.GetPixelX(),
                                               GetSize().GetPixelY() - 2 * m_Inset.GetPixelY()));
            if (m_pBar != nullptr && m_pBar->GetTrack() != nullptr) {
                LayoutScrollBar();
                UpdateScrollBar();
                const CUIScrollTrack* pTrack = m_pBar->GetTrack();
                // Enlarging the panel can push the page past the end of the content. With a range
                // of 500, a page of 250 and a scroll of 280 the overflow is 30, so the target is
                // 250, which snaps to 238 at a step of 14.
                const float overflow = pTrack->GetPage() + m_fScroll - pTrack->GetRange();
                if (overflow > 0.0f)
                    ScrollTo(m_fScroll - overflow);
            }
            return 1;
        case UI_EVENT_CHILD_MOVED:
            return 1;
        case UI_EVENT_ESCAPE:
            EscapeToWindow();
            return 1;
        case UI_EVENT_SCROLLED:
            // The parameter carries the address of a float that has to be valid during delivery;
            // zero asks for a refresh of the bar alone.
            if (msg.anParam[0] != 0)
                ScrollTo(*reinterpret_cast<const float*>(msg.anParam[0]));
            UpdateScrollBar();
            return 1;
        default:
            break;
        }
    }
    return CUIWindow::HandleMessage(msg);
}

int CUIScrollPanel::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    // Without a bar (a failed Create) the keys only take the default handling.
    if (m_pBar != nullptr) {
        // The action is consumed whether or not the bar could move.
        if (CUIInput::IsActionPressed(ev, kActionDown)) {
            m_pBar->ScrollDown();
            g_UIInput.ConsumeAction(ev, kActionDown);
        } else if (CUIInput::IsActionPressed(ev, kActionUp)) {
            m_pBar->ScrollUp();
            g_UIInput.ConsumeAction(ev, kActionUp);
        }
    }
    return CUIElement::OnKeyInput(ev);
}

int CUIScrollPanel::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    if (ev.uKind == uiinput::KIND_RIGHT_DOWN) {
        EscapeToWindow();
    } else if (ev.uKind == uiinput::KIND_WHEEL && m_pBar != nullptr) {
        // The sign gives the direction and the size the number of steps: -2 skips the first loop
        // and scrolls down twice.
        const int n = ev.mouse.nWheel;
        for (int i = 0; i < n; ++i)
            m_pBar->ScrollUp();
        for (int i = 0; i < -n; ++i)
            m_pBar->ScrollDown();
    }
    return CUIWindow::OnMouse(ev, local, nFlag);
}

void CUIScrollPanel::OnDestroy()
{
    m_Registered.clear();
    CUIWindow::OnDestroy();
}
