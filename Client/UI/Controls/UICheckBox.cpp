/*
 * Lays out and drives check boxes, radio buttons, their group and a tab control. A check box
 * places its caption at the first draw after a change of size, mode or gap. A radio button passes
 * its clicks and focus to its group, which holds the selection, unchecks the old member before it
 * checks the new one and sends the notification. The tab control selects a tab's button through
 * the group and shows the page that belongs to it. Buttons and group point at each other, so
 * whichever goes first clears the link.
 */
#include "Client/UI/Controls/UICheckBox.h"

#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Controls/UILabel.h"

#include <algorithm>
#include <new>

namespace {
// Arrow-key actions of the fixed action table.
constexpr int kActionUp = 39;
constexpr int kActionDown = 40;
constexpr int kActionLeft = 41;
constexpr int kActionRight = 42;
constexpr int kSoundMove = 109;
constexpr float kCaptionTextSize = 14.0f;
// Notification of a radio button: the pointer left it while it held the capture.
constexpr int kNotifyLeftWhileCaptured = 11;
} // namespace

// ---------------------------------------------------------------- check box

CUICheckBox::CUICheckBox()
{
    // Named with its class because a constructor does not reach an override in a derived class; a
    // radio button gets these defaults first and then sets its own.
    CUICheckBox::InitDefaults();
}

void CUICheckBox::InitDefaults()
{
    CUITextButton::InitDefaults();
    SetToggleMode(1);
    m_nCaptionMode = UI_CAPTION_RIGHT;
    SetTypeCode(UI_CONTROL_CHECK_BOX);
    const CColor32 caption = CColor32::FromArgb(kCaptionColour);
    const CColor32 unset = CColor32::FromArgb(UI_BUTTON_COLOUR_UNSET);
    SetStateColours(caption, unset, unset, unset);
    SetControlStateBits(UI_CHECK_BOX_EXTENT, true);
    m_fCaptionGap = 0.0f;
    m_nCaptionPlaced = 0;
    ClearStateSkins();
}

void CUICheckBox::CreateCaption()
{
    auto* pLabel = new (std::nothrow) CUILabel();
    if (pLabel == nullptr)
        return;
    pLabel->SetTextSize(kCaptionTextSize);
    pLabel->SetControlState(UI_LABEL_NOT_OWNED | UI_LABEL_CENTRE_Y);
    m_pCaption = pLabel;
    AddChild(pLabel);
    m_nCaptionPlaced = 0;
}

void CUICheckBox::SetSize(const CUIPoint& size)
{
    CUIElement::SetSize(size);
    m_nCaptionPlaced = 0;
}

void CUICheckBox::Draw()
{
    if (m_pCaption != nullptr && !m_nCaptionPlaced) {
        // LayoutCaption moves the box itself in the left, above and below modes, so the flag keeps
        // it to one run until a setter clears it.
        LayoutCaption();
        m_nCaptionPlaced = 1;
    }
    CUITextButton::Draw();
}

float CUICheckBox::GetCaptionWidth() const
{
    if (m_pCaption == nullptr)
        return 0.0f;
    return m_pCaption->MeasureText(m_pCaption->GetText());
}

CUIPoint CUICheckBox::GetAnchor() const
{
    if (m_nCaptionMode == UI_CAPTION_RIGHT && m_pCaption != nullptr) {
        // The caption is a child placed relative to the box, so the two positions are added.
        const CUIPoint& c = m_pCaption->GetPosition();
        return CUIPoint(m_Position.GetPixelX() + c.GetPixelX(), m_Position.GetPixelY() + c.GetPixelY());
    }
    return CUIPoint(m_Position.GetPixelX(), m_Position.GetPixelY());
}

CUIPoint CUICheckBox::GetExtent() const
{
    const float w = GetCaptionWidth(), g = m_fCaptionGap;
    const float bw = m_Size.GetPixelX(), bh = m_Size.GetPixelY();
    const float cs = m_pCaption != nullptr ? m_pCaption->GetTextSize() : kCaptionTextSize;
    switch (m_nCaptionMode) {
    case UI_CAPTION_RIGHT: return CUIPoint(bw + w + g, bh);
    // For a centred caption the width runs from the box's left edge to the text's right edge: box
    // 20 and text 60 give 20 + 30 - 10 = 40.
    case UI_CAPTION_ABOVE: return CUIPoint(bw + w / 2 - bw / 2, bh);
    case UI_CAPTION_BELOW: return CUIPoint(bw + w / 2 - bw / 2, bh + g + cs);
    default: return CUIPoint(bw, bh);
    }
}

void CUICheckBox::LayoutCaption()
{
    if (m_pCaption == nullptr)
        return;
    const float w = GetCaptionWidth(), g = m_fCaptionGap;
    const float bw = m_Size.GetPixelX(), bh = m_Size.GetPixelY();
    const float cs = m_pCaption->GetTextSize();
    CUILabel& c = *m_pCaption;
    switch (m_nCaptionMode) {
    case UI_CAPTION_LEFT:
        // The box moves right by text and gap and the caption takes the same distance as a
        // negative offset, so its left edge stands where the box's was: text 60 and gap 4 give +64
        // and -64.
        MoveBy(CUIPoint(w + g, 0.0f));
        // FitToText has to run before GetSize is used to centre the label on the box's height.
        c.FitToText();
        c.SetPosition(CUIPoint(-(w + g), (bh - c.GetSize().GetPixelY()) / 2));
        break;
    case UI_CAPTION_RIGHT:
        c.FitToText();
        c.SetPosition(CUIPoint(bw + g, (bh - c.GetSize().GetPixelY()) / 2));
        break;
    case UI_CAPTION_INSIDE:
        c.SetPosition(m_CaptionPos);
        // Without a size of its own the caption gets the box less 3 by 4: a box of 100 by 24 gives
        // 97 by 20.
        c.SetSize(m_CaptionSize.x == 0.0f && m_CaptionSize.y == 0.0f ? CUIPoint(bw - 3.0f, bh - 4.0f) : m_CaptionSize);
        c.SetControlStateBits(UI_LABEL_CENTRE_X | UI_LABEL_CENTRE_Y, true);
        break;
    case UI_CAPTION_ABOVE:
        // With box width 20, text 60, gap 4 and text size 14, the box moves by (20, 18) and the
        // caption sits at (-20, -18), back at the box's old corner.
        MoveBy(CUIPoint(w / 2 - bw / 2, g + cs));
        c.SetPosition(CUIPoint(-(w / 2 - bw / 2), -(cs + g)));
        c.SetControlStateBits(UI_LABEL_CENTRE_Y, true);
        break;
    case UI_CAPTION_BELOW:
        MoveBy(CUIPoint(w / 2 - bw / 2, 0.0f));
        c.SetPosition(CUIPoint(-(w / 2 - bw / 2), bh + g));
        c.SetControlStateBits(UI_LABEL_CENTRE_Y, true);
        break;
    default:
        break;
    }
}

int CUICheckBox::GetAnchorPoint(int nKind, CUIPoint* pOut, CUIElement** ppBlocking)
{
    if ((nKind != 3 && nKind != 4) || !HasControlState(UI_CHECK_BOX_EXTENT))
        return CUITextButton::GetAnchorPoint(nKind, pOut, ppBlocking);
    const float w = GetCaptionWidth(), g = m_fCaptionGap;
    const float bw = m_Size.GetPixelX(), bh = m_Size.GetPixelY();
    const float cs = m_pCaption != nullptr ? m_pCaption->GetTextSize() : kCaptionTextSize;
    CUIPoint p;
    // Kind 3 is the upper left corner of box and caption together, relative to the box, and kind 4
    // the lower right. A box of 20 by 20 with text 60, gap 4 and text size 14 gives (-20, 0) and
    // (40, 38) in the below mode.
    if (nKind == 3) {
        float x = 0.0f, y = 0.0f;
        switch (m_nCaptionMode) {
        case UI_CAPTION_LEFT: x = -(w + g); break;
        case UI_CAPTION_ABOVE: x = -(w / 2 - bw / 2); y = -(g + cs); break;
        case UI_CAPTION_BELOW: x = -(w / 2 - bw / 2); break;
        default: break;
        }
        p = CUIPoint(x, y);
    } else {
        float x = bw, y = bh;
        switch (m_nCaptionMode) {
        case UI_CAPTION_RIGHT: x += w + g; break;
        case UI_CAPTION_ABOVE: x += w / 2 - bw / 2; break;
        case UI_CAPTION_BELOW: x += w / 2 - bw / 2; y += g + cs; break;
        default: break;
        }
        p = CUIPoint(x, y);
    }
    if (pOut)
        *pOut = p;
    return 0;
}

int CUICheckBox::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    if (IsDisabled()) {
        // A control disabled while pressed would otherwise keep the mouse, so it lets go before it
        // turns the event down.
        if (GetPressed() == this)
            ReleaseMouse();
        return 0;
    }
    const bool inside = ContainsPoint(local);
    if (!inside || (ev.uKind != uiinput::KIND_MOVE && ev.uKind != uiinput::KIND_POSITION))
        return CUITextButton::OnMouse(ev, local, nFlag);
    m_nHover = 1;
    const float x = local.GetPixelX(), y = local.GetPixelY(), bw = m_Size.GetPixelX();
    // A point beside the box but level with it lies on neither box nor caption, so hover is taken
    // back there. In the above mode with box width 20 and gap 4, (30, 5) clears it, while (30,
    // -10) beside the caption's lower edge keeps it.
    const bool besideBox = x < 0.0f || x > bw;
    if (m_nCaptionMode == UI_CAPTION_ABOVE && y >= -m_fCaptionGap && besideBox)
        m_nHover = 0;
    if (m_nCaptionMode == UI_CAPTION_BELOW && y <= m_Size.GetPixelY() && besideBox)
        m_nHover = 0;
    return CUIControl::OnMouse(ev, local, nFlag);
}

// ---------------------------------------------------------------- radio button

CUIRadioButton::CUIRadioButton()
{
    m_fCaptionGap = 4.0f;
    SetLinkedObject(0);
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kFrameSkin));
}

CUIRadioButton::~CUIRadioButton()
{
    LeaveGroup();
}

void CUIRadioButton::LeaveGroup()
{
    if (m_pGroup != nullptr) {
        // The link is cleared before the group is told. OnDestroy and the destructor both come
        // here, and the second call finds no group and does nothing.
        CUIRadioGroup* pGroup = m_pGroup;
        m_pGroup = nullptr;
        pGroup->RemoveMember(this);
    }
}

void CUIRadioButton::OnDestroy()
{
    LeaveGroup();
    CUICheckBox::OnDestroy();
}

void CUIRadioButton::Click()
{
    if (m_pGroup != nullptr) {
        // A click on the selected button changes nothing and makes no sound, so a grouped radio
        // button cannot be unchecked by clicking it.
        if (m_pGroup->GetSelected() != this) {
            m_pGroup->SelectMember(this);
            if (m_nClickSound)
                PlayUISound(UI_SOUND_BUTTON_CLICK, false);
        }
        return;
    }
    if (!IsChecked())
        SetChecked(true);
}

int CUIRadioButton::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // The arrow keys are read by the group, so a member hands the focus on to it; the inner test
    // spares a request when the group has it already.
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == UI_EVENT_FOCUS_GAINED && m_pGroup != nullptr) {
        if (GetFocus() != m_pGroup)
            SetFocus(m_pGroup, false);
        return 1;
    }
    return CUICheckBox::HandleMessage(msg);
}

int32_t CUIRadioButton::GetLinkedObject() const
{
    // The group sets the stored value on all members at once, and the check here lets only a
    // checked one report 1.
    return (m_nLinkedObject != 0 && IsChecked()) ? 1 : 0;
}

int CUIRadioButton::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    const int result = CUICheckBox::OnMouse(ev, local, nFlag);
    if (ev.uKind == uiinput::KIND_MOVE && GetCapture() == this && HitPart(local) == 0)
        FireNotify(kNotifyLeftWhileCaptured);
    return result;
}

// ---------------------------------------------------------------- radio group

CUIRadioGroup::CUIRadioGroup()
{
    SetTypeCode(UI_CONTROL_RADIO_GROUP);
    AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
}

CUIRadioGroup::~CUIRadioGroup()
{
    // A member that outlives the group must not reach back into it through LeaveGroup.
    for (CUIRadioButton* p : m_Members)
        p->SetGroup(nullptr);
}

CUIRadioButton* CUIRadioGroup::CreateButton(const wchar_t* caption)
{
    auto* pButton = new (std::nothrow) CUIRadioButton();
    if (pButton == nullptr)
        return nullptr;
    pButton->SetCaption(caption);
    m_Members.push_back(pButton);
    pButton->SetGroup(this);
    AddChild(pButton);
    return pButton;
}

void CUIRadioGroup::AddButton(CUIRadioButton* pButton, int index)
{
    if (pButton == nullptr)
        return;
    if (index < 0 || index >= static_cast<int>(m_Members.size()))
        m_Members.push_back(pButton);
    else
        m_Members.insert(m_Members.begin() + index, pButton);
    pButton->SetGroup(this);
    AddChild(pButton);
}

CUIRadioButton* CUIRadioGroup::GetMember(int i) const
{
    return (i >= 0 && i < static_cast<int>(m_Members.size())) ? m_Members[i] : nullptr;
}

CUIRadioButton* CUIRadioGroup::GetSelected() const
{
    return GetMember(m_nSelectedIndex);
}

void CUIRadioGroup::NotifySelection(int index)
{
    SetNotifyArg(kNotifySelection, 0, index);
    // This argument reads m_nSelectedIndex, so callers store the new index before they call.
    SetNotifyBindingArg(kNotifySelection, 0, m_nSelectedIndex);
    FireNotify(kNotifySelection);
}

void CUIRadioGroup::Select(int index)
{
    // A negative index means no selection: the old member is unchecked and the notification still
    // goes out. An index past the end is ignored.
    if (index < 0) {
        if (m_pSelected != nullptr)
            m_pSelected->SetChecked(false);
        m_pSelected = nullptr;
        m_nSelectedIndex = index;
        NotifySelection(index);
        return;
    }
    if (index >= static_cast<int>(m_Members.size()))
        return;
    if (m_pSelected != nullptr)
        m_pSelected->SetChecked(false);
    CUIRadioButton* pMember = m_Members[index];
    if (pMember == nullptr)
        return;
    m_nSelectedIndex = index;
    pMember->SetChecked(true);
    m_pSelected = pMember;
    NotifySelection(index);
}

void CUIRadioGroup::SelectMember(CUIRadioButton* pButton)
{
    if (pButton == nullptr)
        return;
    if (m_pSelected != nullptr && m_pSelected != pButton)
        m_pSelected->SetChecked(false);
    m_pSelected = pButton;
    auto it = std::find(m_Members.begin(), m_Members.end(), pButton);
    if (it != m_Members.end()) {
        m_nSelectedIndex = static_cast<int32_t>(it - m_Members.begin());
        NotifySelection(m_nSelectedIndex);
    }
    pButton->SetChecked(true);
}

void CUIRadioGroup::RemoveMember(CUIRadioButton* pButton)
{
    auto it = std::find(m_Members.begin(), m_Members.end(), pButton);
    if (it == m_Members.end()) {
        if (m_pSelected == pButton)
            m_pSelected = nullptr;
        return;
    }
    // The erase moves later members down by one, so the index follows its member: selected 3,
    // removed 1, now 2. Losing the selected member gives -1 without a notification.
    const int index = static_cast<int>(it - m_Members.begin());
    m_Members.erase(it);
    if (m_pSelected == pButton) {
        m_pSelected = nullptr;
        m_nSelectedIndex = -1;
    } else if (m_nSelectedIndex > index) {
        --m_nSelectedIndex;
    }
}

void CUIRadioGroup::Draw()
{
    CColor32 white;
    white.SetWhite();
    if (GetFrameSkin().IsValid())
        DrawFrameSkin(GetFrameSkin(), CUIPoint(0.0f, 0.0f), GetSize(), white);
    if (GetFocus() == this)
        DrawGlow();
}

int CUIRadioGroup::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    if (ev.uKind == uiinput::KIND_RIGHT_DOWN) {
        EscapeToWindow();
        return 1;
    }
    return CUIControl::OnMouse(ev, local, nFlag);
}

int CUIRadioGroup::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case UI_EVENT_FOCUS_GAINED:
            for (CUIRadioButton* p : m_Members)
                p->SetLinkedObject(1);
            FireNotify(kNotifyFocus);
            return 1;
        case UI_EVENT_FOCUS_LOST:
            for (CUIRadioButton* p : m_Members)
                p->SetLinkedObject(0);
            return 1;
        case UI_EVENT_ESCAPE:
            EscapeToWindow();
            return 1;
        default:
            break;
        }
    }
    return CUIControl::HandleMessage(msg);
}

int CUIRadioGroup::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    // The group's own checked bit picks the key pair: left and right when set, up and down
    // otherwise.
    const bool horizontal = HasControlState(UI_CONTROL_CHECKED);
    const int next = horizontal ? kActionRight : kActionDown;
    const int previous = horizontal ? kActionLeft : kActionUp;
    const int before = m_nSelectedIndex;
    const int count = static_cast<int>(m_Members.size());
    auto usable = [&](int i) { return m_Members[i] != nullptr && !m_Members[i]->IsDisabled(); };
    if (CUIInput::IsActionPressed(ev, next)) {
        // Searches from the selection to the end, then from the start up to it, skipping null and
        // disabled members. With 4 members, 2 selected and 3 disabled, it lands on 0 if that is
        // usable. The test for i >= 0 covers indices below -1, which Select stores as given.
        int pick = -1;
        for (int i = m_nSelectedIndex + 1; i < count && pick < 0; ++i)
            if (i >= 0 && usable(i))
                pick = i;
        for (int i = 0; i < m_nSelectedIndex && i < count && pick < 0; ++i)
            if (usable(i))
                pick = i;
        if (pick >= 0)
            Select(pick);
        // The key counts as handled even when no member can be picked.
        ev.uFlags |= uiinput::FLAG_HANDLED;
    } else if (CUIInput::IsActionPressed(ev, previous)) {
        int pick = -1;
        // The same walk backwards: with nothing selected the first loop is empty and the second
        // starts at the last member.
        for (int i = std::min(m_nSelectedIndex, count) - 1; i >= 0 && pick < 0; --i)
            if (usable(i))
                pick = i;
        for (int i = count - 1; i > m_nSelectedIndex && pick < 0; --i)
            if (usable(i))
                pick = i;
        if (pick >= 0)
            Select(pick);
        ev.uFlags |= uiinput::FLAG_HANDLED;
    }
    if (m_nSelectedIndex != before) {
        CUIRadioButton* pSelected = GetSelected();
        if (pSelected != nullptr && pSelected->HasClickSound())
            PlayUISound(kSoundMove, false);
    }
    return CUIControl::OnKeyInput(ev);
}

void CUIRadioGroup::OnDestroy()
{
    // The links are cut before the base class tears down, so a member destroyed later does not
    // call RemoveMember here.
    for (CUIRadioButton* p : m_Members)
        p->SetGroup(nullptr);
    m_Members.clear();
    m_pSelected = nullptr;
    CUIControl::OnDestroy();
}

// ---------------------------------------------------------------- tab control

CUITabControl::CUITabControl()
{
    SetTypeCode(UI_CONTROL_TAB_CONTROL);
    m_pGroup = new (std::nothrow) CUIRadioGroup();
    if (m_pGroup != nullptr)
        AddChild(m_pGroup);
}

CUITabControl::~CUITabControl()
{
    // OnDestroy empties the list, so each record is deleted once whichever path runs. Only the
    // records are deleted here, not the buttons or pages they point to.
    for (S_TAB* p : m_Tabs)
        delete p;
}

void CUITabControl::OnDestroy()
{
    for (S_TAB* p : m_Tabs)
        delete p;
    m_Tabs.clear();
    m_pGroup = nullptr;
    CUIControl::OnDestroy();
}

CUIRadioButton* CUITabControl::AddTab(const wchar_t* caption, CUIElement* pPage)
{
    if (m_pGroup == nullptr)
        return nullptr;
    CUIRadioButton* pButton = m_pGroup->CreateButton(caption);
    if (pButton == nullptr)
        return nullptr;
    m_Tabs.push_back(new S_TAB{pButton, pPage});
    return pButton;
}

int32_t CUITabControl::SelectTab(int n)
{
    if (m_Tabs.empty())
        return -1;
    const int count = static_cast<int>(m_Tabs.size());
    // Limited to the tabs there are: with 3 tabs, 7 selects tab 2 and -5 selects tab 0.
    n = n < 0 ? 0 : (n >= count ? count - 1 : n);
    S_TAB* pTab = m_Tabs[n];
    if (pTab == nullptr || m_pGroup == nullptr)
        return m_pGroup != nullptr ? m_pGroup->GetSelectedIndex() : -1;
    m_pGroup->SelectMember(pTab->pButton);
    // One pass hides the old tab's page and shows the new one; tabs without a page are skipped.
    for (S_TAB* p : m_Tabs)
        if (p != nullptr && p->pPage != nullptr)
            p->pPage->SetVisible(p == pTab);
    // This is the button's place in the group, which need not equal n when buttons were also added
    // to the group directly.
    return m_pGroup->GetSelectedIndex();
}
