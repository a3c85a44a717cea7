/*
 * Runs a push or toggle button from mouse events, messages and a regular update. OnMouse records
 * hover and starts clicks, UpdateState reduces disabled, held, checked and hover to one skin
 * state, and Draw takes the skin and caption colour from it. Mouse, Enter and auto-repeat all end
 * in Click, which picks the notification by toggle mode. The caption label is created on first
 * use, so code that touches it has to allow for null.
 */
#include "Client/UI/Controls/UITextButton.h"

#include "Client/Base/GameClock.h"
#include "Client/UI/Controls/UILabel.h"

namespace {
// An exact test is enough because zero serves as a marker: a zero caption size means "follow the
// button", and a zero button size means nothing is drawn.
bool IsZero(const CUIPoint& p)
{
    return p.x == 0.0f && p.y == 0.0f;
}
} // namespace

CUITextButton::CUITextButton()
    : m_pCaption(nullptr), m_nHover(0), m_nSkinState(UI_BUTTON_NORMAL), m_aStates{}, m_nToggleMode(0),
      m_fRepeatTimer(kRepeatStart), m_nClickSound(1)
{
    // Called from a constructor, so this class's version runs even when a derived class overrides
    // it.
    InitDefaults();
}

void CUITextButton::InitDefaults()
{
    SetTypeCode(UI_CONTROL_TEXT_BUTTON);
    AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
    static const uint32_t s_auColours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFC0C0C0u};
    static const int s_anSkins[4] = {kSkinNormal, kSkinHover, kSkinPressed, kSkinDisabled};
    for (int i = 0; i < 4; ++i) {
        m_aStates[i].captionColour = CColor32::FromArgb(s_auColours[i]);
        m_aStates[i].skin = g_UIImageTable.GetFrameSkin(s_anSkins[i]);
    }
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kSkinGlow));
    for (int n = 0; n < UI_NOTIFY_COUNT_TEXT_BUTTON; ++n)
        SetNotifyCommand(n, -1, -1);
    m_fRepeatTimer = kRepeatStart;
    m_nToggleMode = 0;
    m_pCaption = nullptr;
    SetDisabled(false);
    // Replaces all the bits, so checked and auto-repeat are off afterwards. A derived class has to
    // set its own bits after this has run, as the arrow button does.
    m_uControlState = UI_BUTTON_CLICK_ON_RELEASE;
}

// ---------------------------------------------------------------- caption

CUIPoint CUITextButton::GetEffectiveCaptionSize() const
{
    if (!IsZero(m_CaptionSize))
        return m_CaptionSize;
    // A 20 x 20 button gets a 17 x 16 caption.
    return CUIPoint(m_Size.GetPixelX() - 3.0f, m_Size.GetPixelY() - 4.0f);
}

// Called on every size change; a caption with a size of its own keeps it, while one without
// follows the button.
void CUITextButton::ApplyCaptionGeometry()
{
    if (m_pCaption == nullptr)
        return;
    m_pCaption->SetSize(GetEffectiveCaptionSize());
}

void CUITextButton::CreateCaption()
{
    CUILabel* pLabel = new CUILabel();
    pLabel->SetPosition(m_CaptionPos);
    pLabel->SetSize(GetEffectiveCaptionSize());
    pLabel->SetTextSize(kCaptionTextSize);
    pLabel->SetControlState(UI_LABEL_NOT_OWNED | UI_LABEL_CENTRE_X | UI_LABEL_CENTRE_Y);
    m_pCaption = pLabel;
    AddChild(pLabel);
}

void CUITextButton::SetCaption(const wchar_t* text)
{
    if (m_pCaption == nullptr)
        CreateCaption();
    // Tested again because CreateCaption is virtual and an override might create no label.
    if (m_pCaption != nullptr)
        m_pCaption->SetText(text);
}

void CUITextButton::SetValue(const S_TASK_MESSAGE& msg)
{
    // The word holds a pointer, so the sender's text has to stay alive at least until SetText
    // returns.
    if (m_pCaption != nullptr)
        m_pCaption->SetText(reinterpret_cast<const wchar_t*>(msg.anParam[0]));
}

void CUITextButton::SetCaptionSize(const CUIPoint& size)
{
    m_CaptionSize = size;
    ApplyCaptionGeometry();
}

void CUITextButton::SetCaptionPos(float x, float y, int32_t unit)
{
    m_CaptionPos = CUIPoint(x, y, unit);
    if (m_pCaption != nullptr)
        m_pCaption->SetPosition(m_CaptionPos);
}

void CUITextButton::SetCaptionTextSize(float size)
{
    if (m_pCaption == nullptr)
        CreateCaption();
    if (m_pCaption != nullptr)
        m_pCaption->SetTextSize(size);
}

void CUITextButton::SetCaptionFontStyle(int32_t style)
{
    if (m_pCaption == nullptr)
        CreateCaption();
    if (m_pCaption != nullptr)
        m_pCaption->SetFontStyle(style);
}

const wchar_t* CUITextButton::GetCaptionText() const
{
    return m_pCaption != nullptr ? m_pCaption->GetText() : nullptr;
}

// ---------------------------------------------------------------- skins and state

void CUITextButton::SetStateSkins(const S_UI_FRAME_SKIN& normal, const S_UI_FRAME_SKIN& hover,
                                  const S_UI_FRAME_SKIN& pressed, const S_UI_FRAME_SKIN& disabled)
{
    m_aStates[0].skin = normal;
    m_aStates[1].skin = hover;
    m_aStates[2].skin = pressed;
    m_aStates[3].skin = disabled;
}

void CUITextButton::SetStateColours(CColor32 normal, CColor32 hover, CColor32 pressed, CColor32 disabled)
{
    m_aStates[0].captionColour = normal;
    m_aStates[1].captionColour = hover;
    m_aStates[2].captionColour = pressed;
    m_aStates[3].captionColour = disabled;
}

void CUITextButton::ClearStateSkins()
{
    for (S_STATE_RECORD& s : m_aStates)
        s.skin = GetDefaultFrameSkin();
    ClearFrameSkin();
}

void CUITextButton::SetPosition(const CUIPoint& pos)
{
    CUIElement::SetPosition(pos);
    m_HomePos = pos;
}

void CUITextButton::SetSize(const CUIPoint& size)
{
    CUIElement::SetSize(size);
    ApplyCaptionGeometry();
}

void CUITextButton::SetVisibleResetRepeat(bool visible)
{
    // A button shown again starts a hold with the full first delay, not with time left from an
    // earlier one.
    m_fRepeatTimer = kRepeatStart;
    SetVisible(visible);
}

void CUITextButton::Click()
{
    if (m_nToggleMode == 0) {
        FireNotify(UI_BUTTON_NOTIFY_CLICK);
    } else if (m_nToggleMode == 1) {
        // The bit is flipped before the notification, so a listener that reads the checked state
        // sees the new value. Modes other than 0 and 1 fire nothing.
        const bool bChecked = !HasControlState(UI_BUTTON_CHECKED);
        SetControlStateBits(UI_BUTTON_CHECKED, bChecked);
        FireNotify(bChecked ? UI_BUTTON_NOTIFY_CHECKED : UI_BUTTON_NOTIFY_UNCHECKED);
    }
    if (m_aStates[UI_BUTTON_PRESSED].skin.IsValid() && m_nClickSound != 0)
        PlayUISound(UI_SOUND_BUTTON_CLICK, false);
}

// The order of the tests is the priority: disabled, then held, then checked, then hover. A toggle
// button held under the pointer skips the held branch, so it shows its checked or hover state and
// does not auto-repeat.
void CUITextButton::UpdateState()
{
    if (IsDisabled()) {
        m_nSkinState = UI_BUTTON_DISABLED;
    } else if (GetPressed() == this && (m_nHover == 0 || m_nToggleMode == 0)) {
        if (m_nHover == 0) {
            // Held, but the pointer is off the button: it looks released, and the repeat timer
            // stands still until the pointer returns.
            m_nSkinState = UI_BUTTON_NORMAL;
        } else {
            m_nSkinState = UI_BUTTON_PRESSED;
            if (HasControlState(UI_BUTTON_AUTO_REPEAT)) {
                // Starts at -0.4: the first repeat comes 0.5 s after the press, then one every 0.1 s.
                m_fRepeatTimer += g_afFrameDelta[0];
                if (m_fRepeatTimer > kRepeatInterval) {
                    Click();
                    // Time beyond the interval is dropped. With frames of 0.016 s, six add up to
                    // 0.096 and the seventh to 0.112, so a repeat comes every seventh frame.
                    m_fRepeatTimer = 0.0f;
                }
            }
        }
    } else if (m_nToggleMode == 1 && HasControlState(UI_BUTTON_CHECKED)) {
        m_nSkinState = UI_BUTTON_PRESSED;
    } else {
        m_nSkinState = m_nHover != 0 ? UI_BUTTON_HOVER : UI_BUTTON_NORMAL;
    }
    // The next mouse move or position refresh sets it again.
    m_nHover = 0;
    CUIColorBox::UpdateState();
}

// ---------------------------------------------------------------- input

int CUITextButton::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    // A disabled button also ignores moves, so it gathers no hover, and a release fires nothing.
    if (IsDisabled())
        return 0;
    switch (ev.uKind) {
    case uiinput::KIND_MOVE:
    case uiinput::KIND_POSITION:
        m_nHover = ContainsPoint(local) ? 1 : 0;
        return 0;
    case uiinput::KIND_LEFT_DOWN:
        // Without click-on-release the click notification goes out before the press notification.
        if (!HasControlState(UI_BUTTON_CLICK_ON_RELEASE))
            Click();
        FireNotify(UI_BUTTON_NOTIFY_LEFT_PRESS);
        return 1;
    case uiinput::KIND_LEFT_UP:
        m_fRepeatTimer = kRepeatStart;
        // A dragged button goes back to the place last given to SetPosition.
        if (GetDragged() == this)
            CUIElement::SetPosition(m_HomePos);
        // The delivery clears the pressed element after this handler has run.
        if (GetPressed() == this && ContainsPoint(local) && HasControlState(UI_BUTTON_CLICK_ON_RELEASE))
            Click();
        // Fires even when the pointer has left the button and no click took place; after a click
        // it follows the click notification.
        FireNotify(UI_BUTTON_NOTIFY_LEFT_RELEASE);
        return 1;
    case uiinput::KIND_RIGHT_DOWN:
        // A right press counts as handled only when something is bound to its slot; otherwise 0 is
        // returned.
        if (!HasNotify(UI_BUTTON_NOTIFY_RIGHT_PRESS))
            return 0;
        FireNotify(UI_BUTTON_NOTIFY_RIGHT_PRESS);
        return 1;
    case uiinput::KIND_RIGHT_UP:
        FireNotify(UI_BUTTON_NOTIFY_RIGHT_RELEASE);
        return HasNotify(UI_BUTTON_NOTIFY_RIGHT_RELEASE) ? 1 : 0;
    default:
        return CUIColorBox::OnMouse(ev, local, nFlag);
    }
}

void CUITextButton::OnMouseLeave()
{
    m_nHover = 0;
    CUIColorBox::OnMouseLeave();
}

int CUITextButton::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case UI_EVENT_FOCUS_GAINED: {
            // The argument is 32 bits wide: it names the element that had the focus by its id.
            const CUIElement* pPrevious = reinterpret_cast<const CUIElement*>(msg.anParam[0]);
            // Id 0 stands for no previous focus. The same id goes into the notification argument
            // and the binding argument.
            const int32_t nPrevious = pPrevious != nullptr ? pPrevious->GetId() : 0;
            SetNotifyArg(UI_BUTTON_NOTIFY_FOCUS, 0, nPrevious);
            SetNotifyBindingArg(UI_BUTTON_NOTIFY_FOCUS, 0, nPrevious);
            FireNotify(UI_BUTTON_NOTIFY_FOCUS);
            return 1;
        }
        case UI_EVENT_ENTER:
            // Enter clicks directly, without the press and release notifications a mouse click
            // brings.
            Click();
            return 1;
        case UI_EVENT_ESCAPE:
            EscapeToWindow();
            return 1;
        default:
            break;
        }
    }
    return CUIColorBox::HandleMessage(msg);
}

// ---------------------------------------------------------------- drawing

CColor32 CUITextButton::GetCurrentCaptionColour() const
{
    // Hover and disabled colours apply in push mode only. A toggle button's caption uses the
    // pressed colour while checked and the normal one otherwise; a colour marked as unset also
    // falls back to normal.
    const CColor32 normal = m_aStates[UI_BUTTON_NORMAL].captionColour;
    int state = UI_BUTTON_NORMAL;
    if (m_nToggleMode == 0)
        state = m_nSkinState;
    else if (m_nToggleMode == 1 && HasControlState(UI_BUTTON_CHECKED))
        state = UI_BUTTON_PRESSED;
    const CColor32 c = GetStateRecord(state).captionColour;
    return c.ToArgb() == UI_BUTTON_COLOUR_UNSET ? normal : c;
}

const S_UI_FRAME_SKIN& CUITextButton::GetCurrentSkin() const
{
    // Unlike the caption colour, the skin of an unchecked toggle button still follows hover and
    // disabled. Checked overrides them all.
    int state = m_nSkinState;
    if (m_nToggleMode == 1 && HasControlState(UI_BUTTON_CHECKED))
        state = UI_BUTTON_PRESSED;
    const S_UI_FRAME_SKIN& skin = GetStateRecord(state).skin;
    if (skin.IsValid())
        return skin;
    // This skin may be invalid as well, so Draw tests the result and can fall back to a border
    // box.
    return m_aStates[UI_BUTTON_NORMAL].skin;
}

void CUITextButton::Draw()
{
    if (IsZero(m_Size))
        return;
    const CColor32 captionColour = GetCurrentCaptionColour();
    const S_UI_FRAME_SKIN& skin = GetCurrentSkin();
    if (skin.IsValid())
        DrawFrameSkin(skin, CUIPoint(0, 0), m_Size, m_ControlColour);
    else if (m_BorderColour.ToArgb() != 0)
        DrawBox(CUIPoint(0, 0), m_Size, m_aCorners[0], m_BorderColour);
    if (m_pCaption != nullptr) {
        m_pCaption->SetTextColour(captionColour);
        if (m_nToggleMode == 0) {
            // A pressed push button moves its caption one pixel right and down: (4, 3) becomes (5,
            // 4). The shift is added to the stored m_CaptionPos, which stays unchanged, so it
            // cannot build up from frame to frame.
            const float shift = m_nSkinState == UI_BUTTON_PRESSED ? 1.0f : 0.0f;
            const CUIPoint place(m_CaptionPos.GetPixelX() + shift, m_CaptionPos.GetPixelY() + shift);
            // The label is moved only when its place or unit really differs, not on each draw.
            if (m_pCaption->GetPosition().NotEqual(place) || m_pCaption->GetPosition().unit != place.unit)
                m_pCaption->SetPosition(place);
        }
    }
    if (GetLinkedObject() != 0 || GetFocus() == this)
        DrawGlow();
}

// ---------------------------------------------------------------- arrow button

CUIArrowButton::CUIArrowButton(bool up)
{
    // The base constructor has already set click-on-release and the tab stop, so both are taken
    // back here. The left press then clicks at once, and UpdateState repeats the click while the
    // button is held.
    SetControlStateBits(UI_BUTTON_CLICK_ON_RELEASE, false);
    SetControlStateBits(UI_BUTTON_AUTO_REPEAT, true);
    RemoveStyle(UI_STYLE_TAB_STOP);
    m_aNotify[UI_BUTTON_NOTIFY_CLICK].nCode = up ? UI_PART_ARROW_UP : UI_PART_ARROW_DOWN;
}
