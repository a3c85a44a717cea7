/*
 * Lets the user pick a number by dragging a thumb, pressing the track, clicking arrow buttons or
 * using keys. Each of these changes m_fValue and then calls Refresh, which limits the value,
 * rebuilds its text and notifies the listener. Layout, drawing and the pixel-to-value conversion
 * share m_ButtonSize and m_fGap, which drop to zero while the arrows are hidden, with the
 * configured sizes kept aside for their return. The value grows to the right when horizontal and
 * upwards when vertical. InitDefaults creates the arrow buttons, so it must run before their skins
 * can be set.
 */
#include "Client/UI/Controls/UISlider.h"

#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Controls/UITextButton.h"

#include <cmath>
#include <new>

namespace {

// A skin drawn from one image stretched over the whole button.
S_UI_FRAME_SKIN CentreSkin(int imageId)
{
    S_UI_FRAME_SKIN skin;
    skin.Reset();
    // The two bytes of the last argument hold one stretch mode per axis.
    skin.SetPiece(4, imageId, static_cast<int16_t>((UI_AXIS_STRETCH << 8) | UI_AXIS_STRETCH));
    skin.UpdateBorders();
    return skin;
}

// Clicking the button sends the given event to the owner, where HandleMessage turns it into a
// step. The disabled look reuses the normal skin. Returns null when allocation fails; the caller
// has to add the button as a child.
CUITextButton* MakeArrow(int normal, int hover, int pressed, int32_t event, CUIElement* owner)
{
    auto* button = new (std::nothrow) CUITextButton();
    if (button == nullptr)
        return nullptr;
    const S_UI_FRAME_SKIN n = CentreSkin(normal);
    button->SetStateSkins(n, CentreSkin(hover), CentreSkin(pressed), n);
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, event);
    button->SetListener(owner);
    return button;
}

} // namespace

CUISlider::CUISlider()
{
    m_ButtonSize.Clear();
    m_ConfiguredButtonSize.Clear();
    m_ThumbOffset.Clear();
    m_fMinimum = 0.0f;
    SetTypeCode(UI_CONTROL_SLIDER);
    m_ThumbImage = g_EmptyUIImage;
}

void CUISlider::InitDefaults()
{
    // The base defaults go first so that the slider's own values below have the last word.
    CUIGauge::InitDefaults();
    m_fStep = 1.0f;
    m_fMinimum = 0.0f;
    m_ConfiguredButtonSize = CUIPoint(15, 15);
    m_ButtonSize = m_ConfiguredButtonSize;
    m_fConfiguredGap = 2.0f;
    m_fGap = 2.0f;
    m_fTrackOffset = 3.0f;
    m_ThumbImage = g_EmptyUIImage;
    m_ThumbOffset = CUIPoint(7, 7);
    m_fTrackThickness = 14.0f;
    m_fThumbCrossOffset = 3.0f;
    m_fTrackStartInset = 7.0f;
    m_fTrackEndInset = 12.0f;
    // The null tests let a repeated call keep the existing buttons. If an allocation fails, the
    // method returns before the slider is made interactive.
    if (m_pDecrease == nullptr) {
        m_pDecrease = MakeArrow(1038, 1039, 1040, kStepDownEvent, this);
        if (m_pDecrease == nullptr)
            return;
        AddChild(m_pDecrease);
    }
    if (m_pIncrease == nullptr) {
        m_pIncrease = MakeArrow(1035, 1036, 1037, kStepUpEvent, this);
        if (m_pIncrease == nullptr)
            return;
        AddChild(m_pIncrease);
    }
    SetArrowButtons(1);
    m_nInteractive = 1;
    AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET | UI_STYLE_DRAGGABLE | UI_STYLE_NO_DRAG_MOVE);
    Layout();
}

void CUISlider::Layout()
{
    SetTypeCode(UI_CONTROL_SLIDER);
    const float w = GetSize().GetPixelX(), h = GetSize().GetPixelY();
    const float bw = m_ButtonSize.GetPixelX(), bh = m_ButtonSize.GetPixelY();
    for (CUITextButton* b : {m_pDecrease, m_pIncrease})
        if (b != nullptr)
            b->SetSize(m_ButtonSize);
    // Decrease sits at the low end of the value: left when horizontal, bottom when vertical.
    if (m_nOrientation == 1) {
        if (m_pDecrease) m_pDecrease->SetPosition(CUIPoint(0, 0));
        if (m_pIncrease) m_pIncrease->SetPosition(CUIPoint(w - bw, 0));
    } else {
        if (m_pDecrease) m_pDecrease->SetPosition(CUIPoint(0, h - bh));
        if (m_pIncrease) m_pIncrease->SetPosition(CUIPoint(0, 0));
    }
}

// Gives 0.25 for a value of 25 in 0 to 100. The result can leave 0 to 1 if the value was last
// refreshed without clamping.
float CUISlider::RangeFraction() const
{
    if (m_fMaximum <= m_fMinimum)
        return 0.0f;
    return (m_fValue - m_fMinimum) / (m_fMaximum - m_fMinimum);
}

// Notifies on each call, even when the value hasn't changed. An empty range forces the value to
// the minimum whatever clamp says.
void CUISlider::Refresh(bool clamp)
{
    if (m_fMaximum <= m_fMinimum) {
        // An empty range has one value only.
        m_fValue = m_fMinimum;
    } else if (clamp) {
        if (m_fValue < m_fMinimum)
            m_fValue = m_fMinimum;
        if (m_fValue > m_fMaximum)
            m_fValue = m_fMaximum;
    }
    FormatValueText();
    FireNotify(kNotifyChanged);
}

void CUISlider::SetMinimum(int32_t minimum)
{
    m_fMinimum = static_cast<float>(minimum);
    Refresh(true);
}

// Hiding the arrows zeroes the live size and gap, so the track takes over their room. This also
// refreshes, and so sends a change notification.
void CUISlider::SetArrowButtons(int32_t shown)
{
    m_nArrowsShown = shown;
    if (shown != 0) {
        m_ButtonSize = m_ConfiguredButtonSize;
        m_fGap = m_fConfiguredGap;
    } else {
        m_ButtonSize = CUIPoint(0, 0);
        m_fGap = 0.0f;
    }
    for (CUITextButton* b : {m_pDecrease, m_pIncrease})
        if (b != nullptr)
            b->SetVisible(shown != 0);
    Layout();
    Refresh(false);
}

void CUISlider::SetGap(float gap)
{
    m_fConfiguredGap = gap;
    // A live gap of zero is taken to mean hidden arrows; the new gap then waits for
    // SetArrowButtons to apply it.
    if (m_fGap != 0.0f)
        m_fGap = gap;
    Layout();
}

void CUISlider::SetDecreaseButtonSkins(const S_UI_FRAME_SKIN& normal, const S_UI_FRAME_SKIN& hover,
                                       const S_UI_FRAME_SKIN& pressed, const S_UI_FRAME_SKIN& disabled)
{
    if (m_pDecrease != nullptr)
        m_pDecrease->SetStateSkins(normal, hover, pressed, disabled);
}

void CUISlider::SetIncreaseButtonSkins(const S_UI_FRAME_SKIN& normal, const S_UI_FRAME_SKIN& hover,
                                       const S_UI_FRAME_SKIN& pressed, const S_UI_FRAME_SKIN& disabled)
{
    if (m_pIncrease != nullptr)
        m_pIncrease->SetStateSkins(normal, hover, pressed, disabled);
}

void CUISlider::SetButtonSize(const CUIPoint& size)
{
    m_ConfiguredButtonSize = size;
    // The same rule as for the gap: a live size of zero on both axes stays zero until the arrows
    // are shown again.
    if (m_ButtonSize.GetPixelX() != 0.0f || m_ButtonSize.GetPixelY() != 0.0f)
        m_ButtonSize = size;
    Layout();
}

// Returns whether the value really moved. With a maximum of 10 and a step of 1, 9.5 is clamped to
// 10 and gives true; the next call gives false, though Refresh still notifies.
bool CUISlider::StepUp()
{
    const float before = m_fValue;
    m_fValue += m_fStep;
    Refresh(true);
    return std::fabs(m_fValue - before) > 0.01f;
}

bool CUISlider::StepDown()
{
    const float before = m_fValue;
    m_fValue -= m_fStep;
    Refresh(true);
    return std::fabs(m_fValue - before) > 0.01f;
}

// Length between the buttons and their gaps: a width of 200 with 15-pixel buttons and gaps of 2
// leaves 166.
float CUISlider::GetSpan() const
{
    if (m_nOrientation == 1)
        return GetSize().GetPixelX() - 2.0f * (m_ButtonSize.GetPixelX() + m_fGap);
    return GetSize().GetPixelY() - 2.0f * (m_ButtonSize.GetPixelY() + m_fGap);
}

// The part the thumb travels: a span of 166 less the default insets of 7 and 12 gives 147. It can
// be zero or negative on a small control, so callers test it.
float CUISlider::GetTrackLength() const
{
    return GetSpan() - m_fTrackStartInset - m_fTrackEndInset;
}

// Turns a pixel offset along the track into a value, rounded to a whole distance from the minimum.
// The track must be longer than zero, since it is the divisor; both callers check this first.
float CUISlider::ValueAt(float c) const
{
    const float track = GetTrackLength();
    const float range = m_fMaximum - m_fMinimum;
    if (range <= 0.0f)
        return m_fMinimum;
    if (m_nOrientation == 1) {
        if (c < 0.0f)
            return m_fMinimum;
        if (c > track)
            return m_fMaximum;
        // Over 0 to 100 on a track of 147, c = 50 gives 34.01, rounded up to 35.
        return std::ceil(range * c / track) + m_fMinimum;
    }
    if (c < 0.0f)
        return m_fMaximum;
    if (c > track)
        return m_fMinimum;
    // Pixels count downwards while the value grows upwards, hence the 1 - c / track: the same c =
    // 50 gives 65.99, rounded down to 65.
    return std::floor(range * (1.0f - c / track)) + m_fMinimum;
}

bool CUISlider::PressAt(const CUIPoint& point)
{
    const float track = GetTrackLength();
    if (track <= 0.0f)
        return false;
    // Moves the origin to the start of the track. With the default sizes a press at x = 74 becomes
    // 74 - 15 - 7 - 2 = 50.
    float c = m_nOrientation == 1
                  ? point.GetPixelX() - m_ButtonSize.GetPixelX() - m_fTrackStartInset - m_fGap
                  : point.GetPixelY() - m_ButtonSize.GetPixelY() - m_fTrackStartInset - m_fGap;
    // A press on an inset or beyond it picks the value at that end.
    c = c < 0.0f ? 0.0f : (c > track ? track : c);
    m_fValue = ValueAt(c);
    Refresh(true);
    return true;
}

// Needs no clamping of the offset, as ValueAt returns the end values for points outside the track.
// Without a track the value stays, but Refresh still notifies.
void CUISlider::DragTo(const CUIPoint& point)
{
    if (GetTrackLength() > 0.0f) {
        const float c = m_nOrientation == 1
                            ? point.GetPixelX() - m_ButtonSize.GetPixelX() - m_fTrackStartInset - m_fGap
                            : point.GetPixelY() - m_ButtonSize.GetPixelY() - m_fTrackStartInset - m_fGap;
        m_fValue = ValueAt(c);
    }
    Refresh(true);
}

int CUISlider::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case kStepUpEvent:
            StepUp();
            return 1;
        case kStepDownEvent:
            StepDown();
            return 1;
        case UI_EVENT_ESCAPE:
            EscapeToWindow();
            return 1;
        default:
            break;
        }
    }
    return CUIGauge::HandleMessage(msg);
}

int CUISlider::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    if (m_nInteractive == 0)
        return 0;
    switch (ev.uKind) {
    case uiinput::KIND_LEFT_DOWN:
        // With no track to press on, the slider gives up its pressed state, yet the event still
        // counts as handled.
        if (!PressAt(local))
            StopBeingPressed();
        return 1;
    case uiinput::KIND_RIGHT_DOWN:
        EscapeToWindow();
        return 1;
    case uiinput::KIND_MOVE:
        if (GetDragged() == this) {
            DragTo(local);
            return 1;
        }
        break;
    default:
        break;
    }
    // Everything else (releases, other buttons, moves while not dragged) belongs to the parent.
    CUIElement* parent = GetParent();
    if (parent == nullptr)
        return 0;
    return parent->OnMouse(ev, parent->ConvertPoint(local, this), nFlag);
}

int CUISlider::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    if (m_nInteractive == 0)
        return CUIElement::OnKeyInput(ev);
    const bool horizontal = m_nOrientation == 1;
    // This state bit lets the arrow keys of the other axis step the slider too; right and up both
    // increase the value.
    const bool both = HasControlState(kBothAxes);
    const int up = horizontal ? keys::ACTION_RIGHT : keys::ACTION_UP;
    const int down = horizontal ? keys::ACTION_LEFT : keys::ACTION_DOWN;
    const int otherUp = horizontal ? keys::ACTION_UP : keys::ACTION_RIGHT;
    const int otherDown = horizontal ? keys::ACTION_DOWN : keys::ACTION_LEFT;
    if (CUIInput::IsActionPressed(ev, up) || (both && CUIInput::IsActionPressed(ev, otherUp))) {
        StepUp();
        // Marked as handled even when the value was already at its limit.
        g_UIInput.MarkHandled(ev);
    } else if (CUIInput::IsActionPressed(ev, down) || (both && CUIInput::IsActionPressed(ev, otherDown))) {
        StepDown();
        g_UIInput.MarkHandled(ev);
    }
    return CUIElement::OnKeyInput(ev);
}

CUIPoint CUISlider::GetThumbPosition() const
{
    // A negative length is taken as zero, which keeps the thumb at the start of the track.
    const float track = GetTrackLength() > 0.0f ? GetTrackLength() : 0.0f;
    const float f = RangeFraction();
    if (m_nOrientation == 1) {
        // With the defaults this is 15 + 2 - 7 + 7 + f * 147, so a quarter of the range puts the
        // thumb at x = 53.75.
        const float x = m_ButtonSize.GetPixelX() + m_fGap - m_fTrackStartInset + m_ThumbOffset.GetPixelX() + f * track;
        // A positive cross offset places the thumb relative to the track's edge; otherwise it is
        // centred on the track's thickness, 14 / 2 + 3 - 7 = 3 with the defaults.
        const float y = m_fThumbCrossOffset > 0.0f ? m_fTrackOffset - m_fThumbCrossOffset
                                                   : m_fTrackThickness / 2.0f + m_fTrackOffset - m_ThumbOffset.GetPixelY();
        return CUIPoint(x, y);
    }
    const float y =
        m_ButtonSize.GetPixelY() + m_fGap - m_fTrackStartInset + m_ThumbOffset.GetPixelY() + (1.0f - f) * track;
    const float x = m_fThumbCrossOffset > 0.0f ? m_fTrackOffset - m_fThumbCrossOffset
                                               : m_fTrackThickness / 2.0f + m_fTrackOffset - m_ThumbOffset.GetPixelX();
    return CUIPoint(x, y);
}

// Replaces the gauge's drawing without calling it. The order matters: the thumb covers the track,
// and the text lies over both.
void CUISlider::Draw()
{
    const CColor32 white = CColor32::FromArgb(0xFFFFFFFFu);
    const bool horizontal = m_nOrientation == 1;
    if (m_GaugeSkin.IsValid()) {
        if (horizontal)
            DrawFrameSkin(m_GaugeSkin, CUIPoint(m_ButtonSize.GetPixelX() + m_fGap, m_fTrackOffset),
                          CUIPoint(GetSpan(), m_fTrackThickness), white);
        else
            DrawFrameSkin(m_GaugeSkin, CUIPoint(m_fTrackOffset, m_ButtonSize.GetPixelY() + m_fGap),
                          CUIPoint(m_fTrackThickness, GetSpan()), white);
    }
    // A texture id of -1 means no thumb image; the focus glow, which is drawn around the thumb, is
    // then left out as well.
    if (m_ThumbImage.nTextureId != -1) {
        const CUIPoint at = GetThumbPosition();
        DrawImageAtOwnSize(m_ThumbImage, at, white);
        if (GetFocus() == this)
            DrawGlow(at, CUIPoint(m_ThumbImage.nWidth, m_ThumbImage.nHeight));
    }
    // The value text is drawn on horizontal sliders alone, starting 3 pixels into the track.
    if (horizontal && m_nTextShown != 0)
        DrawText(m_awcText, m_Tint, CUIPoint(m_ButtonSize.GetPixelX() + m_fGap + 3.0f, 2.0f),
                 m_fTextSize, 0);
}
