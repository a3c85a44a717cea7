/*
 * Implements the value controls of the option pages: slider, radio group, check boxes and
 * drop-down. Each is built from a description whose accessor yields the option byte or bytes it
 * edits. BindValue brings the stored value into the control. A change by the user is written and
 * applied at once in a live row, while other rows keep it in the control until CommitValue; in
 * both cases the parent page is told. The m_bCreated flag stays 0 while Create runs, so that
 * filling in the first value does not count as a change.
 */
#include "Client/UI/Windows/OptionControls.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/UIFont.h"
#include "Client/UI/UIImageTable.h"
#include "Client/UI/UIInputEvent.h"
#include "Client/UI/UINumberLabel.h"
#include "Client/UI/UITextButton.h"
#include "Shared/StandIn.h"

#include <new>

namespace {

constexpr int kTrackImage = 191;
constexpr int kTrackSkin = 116;
constexpr int kLessImages[3] = {181, 182, 183};
constexpr int kMoreImages[3] = {184, 185, 186};
constexpr int kRadioImages[2] = {69, 71};
constexpr int kCheckImages[2] = {65, 67};
constexpr int kCheckSkin = 66;
constexpr int32_t kSliderLess = 0x60040;
constexpr int32_t kSliderMore = 0x60041;

// Tells the page (the control's parent) that a control changed.
void NotifyPage(CUIElement* pControl)
{
    // A control that has no parent yet changes silently.
    if (CUIElement* pPage = pControl->GetParent())
        pPage->HandleMessage(S_TASK_MESSAGE(pControl->GetClassCode(), pControl->GetId(), TASK_KIND_DATA, OPTCMD_CHANGED));
}

S_UI_FRAME_SKIN ImageSkin(int image)
{
    S_UI_FRAME_SKIN skin;
    skin.Reset();
    skin.SetPiece(4, image, 0);
    skin.UpdateBorders();
    return skin;
}

// Builds one end button of the slider. Its click command comes back to
// COptionSlider::HandleMessage, which tells the two arrows apart by that command. Returns null
// when the allocation fails, which makes Create fail.
CUITextButton* MakeArrow(CUIElement* pParent, const int (&images)[3], float x, int32_t command)
{
    CUITextButton* pButton = new (std::nothrow) CUITextButton();
    if (pButton == nullptr)
        return nullptr;
    pParent->AddChild(pButton);
    // The fourth state has no image of its own and shows the first one again.
    pButton->SetStateSkins(ImageSkin(images[0]), ImageSkin(images[1]), ImageSkin(images[2]), ImageSkin(images[0]));
    pButton->SetPosition(CUIPoint(x, 0.0f));
    pButton->SetSize(CUIPoint(COptionSlider::kArrowWidth, COptionSlider::kHeight));
    pButton->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, command);
    pButton->Show();
    return pButton;
}

} // namespace

// ---------------------------------------------------------------- slider

COptionSlider::COptionSlider(const S_OPTION_SLIDER& desc) : m_Desc(desc)
{
    AddStyle(UI_STYLE_MOUSE_TARGET | UI_STYLE_TAB_STOP);
}

bool COptionSlider::Create()
{
    CALYXO_STAND_IN("toolkit slider: not merged, option sliders draw their own track, thumb and arrows");
    SetSize(CUIPoint(kWidth, kHeight));
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kTrackSkin));
    m_pLess = MakeArrow(this, kLessImages, 0.0f, kSliderLess);
    m_pMore = MakeArrow(this, kMoreImages, kWidth - kArrowWidth, kSliderMore);
    m_pNumber = new (std::nothrow) CUINumberLabel();
    if (m_pLess == nullptr || m_pMore == nullptr || m_pNumber == nullptr)
        return false;
    AddChild(m_pNumber);
    // The number's width is measured on four digits, so it does not depend on the current value.
    // The label lies to the right of the slider's own rectangle.
    const float width = g_UIFont.GetTextWidth(14.0f, L"9999");
    m_pNumber->SetPosition(CUIPoint(kWidth + 7.0f, 2.0f));
    m_pNumber->SetSize(CUIPoint(width, 14.0f));
    m_pNumber->Show();
    // Bound before m_bCreated is set: the value is shown, but neither the apply function nor the
    // page is called.
    BindValue();
    m_bCreated = 1;
    return true;
}

void COptionSlider::Draw()
{
    const CColor32 white(255, 255, 255, 255);
    const S_UI_IMAGE& track = g_UIImageTable.GetImage(kTrackImage);
    DrawImage(track, CUIPoint(TrackLeft(), 0.0f), CUIPoint(TrackWidth(), kHeight), white);
    // The thumb's left edge moves over the track width less one thumb width. With a range of 0 to
    // 200, the value 50 gives f = 0.25, a quarter of that travel. An empty range leaves the thumb
    // at the left end instead of dividing by zero.
    const int32_t span = m_Desc.nMaximum - m_Desc.nMinimum;
    const float f = span > 0 ? float(m_nValue - m_Desc.nMinimum) / float(span) : 0.0f;
    const float x = TrackLeft() + f * (TrackWidth() - kThumbWidth);
    DrawFrameSkin(GetFrameSkin(), CUIPoint(x, 0.0f), CUIPoint(kThumbWidth, kHeight), white);
}

int COptionSlider::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    if (IsDisabled())
        return 0;
    const bool press = ev.uKind == uiinput::KIND_LEFT_DOWN;
    // Movement counts only while this slider holds the mouse press, so passing over it with the
    // pointer changes nothing.
    const bool drag = ev.uKind == uiinput::KIND_MOVE && GetPressed() == this;
    if (!press && !drag)
        return CUIControl::OnMouse(ev, local, nFlag);
    const float usable = TrackWidth() - kThumbWidth;
    // Half a thumb width is taken off so that the middle of the thumb, not its left edge, goes to
    // the pointer. This is the inverse of the placing in Draw.
    float f = (local.GetPixelX() - TrackLeft() - 0.5f * kThumbWidth) / (usable > 0.0f ? usable : 1.0f);
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    // Adding 0.5 rounds to the nearest value, since the cast cuts off the fraction: with a range
    // of 10 to 20 and f = 0.26, 2.6 + 0.5 becomes 3 and the value 13.
    SetValue(m_Desc.nMinimum + int32_t(f * float(m_Desc.nMaximum - m_Desc.nMinimum) + 0.5f));
    return 1;
}

int COptionSlider::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && (msg.nSubId == kSliderLess || msg.nSubId == kSliderMore)) {
        // The step may lead past either end; SetValue brings it back. At 98 with a step of 5 and a
        // maximum of 100, the value becomes 100.
        SetValue(m_nValue + (msg.nSubId == kSliderMore ? m_Desc.nStep : -m_Desc.nStep));
        return 1;
    }
    return CUIControl::HandleMessage(msg);
}

void COptionSlider::SetValue(int32_t value)
{
    if (value < m_Desc.nMinimum)
        value = m_Desc.nMinimum;
    if (value > m_Desc.nMaximum)
        value = m_Desc.nMaximum;
    // An unchanged value stops here, so dragging within one value does not apply the option or
    // tell the page again.
    if (value == m_nValue && m_bCreated)
        return;
    m_nValue = value;
    if (m_pNumber != nullptr)
        m_pNumber->SetValue(value);
    if (m_bCreated)
        Changed();
}

// The path that a user's change, a reset and a later rebinding share. Rows that are not live only
// tell the page here and leave the byte to CommitValue.
void COptionSlider::Changed()
{
    // The value is stored in one byte, so the described range has to lie within 0 to 255 to
    // survive the cast.
    if (m_Desc.bLive && m_pByte != nullptr) {
        *m_pByte = static_cast<uint8_t>(m_nValue);
        if (m_Desc.pApply != nullptr)
            m_Desc.pApply(0);
    }
    NotifyPage(this);
}

// Fetches the byte's address anew on each call, pulls a stored value outside the range back to the
// nearer end, and writes that correction to the byte itself, even in a row that is not live.
void COptionSlider::BindValue()
{
    m_pByte = m_Desc.pAccessor != nullptr ? m_Desc.pAccessor() : nullptr;
    // Without a byte the slider shows half its maximum: 50 for a maximum of 100.
    int32_t value = m_Desc.nMaximum / 2;
    if (m_pByte != nullptr) {
        if (*m_pByte < m_Desc.nMinimum)
            *m_pByte = static_cast<uint8_t>(m_Desc.nMinimum);
        if (*m_pByte > m_Desc.nMaximum)
            *m_pByte = static_cast<uint8_t>(m_Desc.nMaximum);
        value = *m_pByte;
    }
    // The shown value follows the byte; a live row applies it again through the change path.
    const bool created = m_bCreated != 0;
    m_nValue = value;
    if (m_pNumber != nullptr)
        m_pNumber->SetValue(value);
    if (created)
        Changed();
}

// Writes the held value of a row that is not live. Live rows have already stored theirs, and an
// unchanged value does not run the apply function.
void COptionSlider::CommitValue()
{
    if (m_Desc.bLive || m_pByte == nullptr || *m_pByte == m_nValue)
        return;
    *m_pByte = static_cast<uint8_t>(m_nValue);
    if (m_Desc.pApply != nullptr)
        m_Desc.pApply(0);
}

void COptionSlider::ResetValue()
{
    const int32_t reset = ResolveOptionReset(m_Desc.pAccessor, m_Desc.nReset);
    // The value is set directly and not through SetValue, which would return early on an equal
    // value; a reset thus goes through Changed in every case.
    m_nValue = reset < m_Desc.nMinimum ? m_Desc.nMinimum : (reset > m_Desc.nMaximum ? m_Desc.nMaximum : reset);
    if (m_pNumber != nullptr)
        m_pNumber->SetValue(m_nValue);
    Changed();
}

// ---------------------------------------------------------------- choice

COptionRadioGroup::COptionRadioGroup(const S_OPTION_CHOICE& desc) : m_Desc(desc) {}

bool COptionRadioGroup::Create()
{
    const S_UI_FRAME_SKIN off = ImageSkin(kRadioImages[0]);
    const S_UI_FRAME_SKIN on = ImageSkin(kRadioImages[1]);
    float x = 0.0f;
    // Buttons are created in list order, so a button's index is the value stored in the byte.
    for (int i = 0; i < m_Desc.nCount; ++i) {
        CUIRadioButton* pButton = CreateButton(GetListText1(m_Desc.nList, i));
        if (pButton == nullptr)
            return false;
        // A checked button shows its pressed skin.
        pButton->SetStateSkins(off, off, on, off);
        pButton->SetSize(CUIPoint(12.0f, 12.0f));
        const CColor32 unset = CColor32::FromArgb(UI_BUTTON_COLOUR_UNSET);
        pButton->SetStateColours(CColor32(255, 255, 255, 255), unset, unset, unset);
        pButton->SetPosition(CUIPoint(x, 0.0f));
        pButton->Show();
        // Each button starts after the last one's caption: a caption 40 wide moves x by 12 + 40 +
        // 11 = 63.
        x += 12.0f + pButton->GetCaptionWidth() + 11.0f;
    }
    SetSize(CUIPoint(x, 14.0f));
    // The group listens to itself, so its selection message comes to HandleMessage below, where
    // the byte is written.
    SetListener(this);
    SetNotifyCommand(kNotifySelection, OPTCMD_CHOICE);
    BindValue();
    // A choice row applies its value once when it is created.
    if (m_Desc.pApply != nullptr)
        m_Desc.pApply(0);
    m_bCreated = 1;
    return true;
}

int COptionRadioGroup::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == OPTCMD_CHOICE) {
        // A selection made while Create is still running is taken without writing the byte or
        // telling the page.
        if (!m_bCreated)
            return 1;
        // With nothing selected the index is negative, and the cast would store -1 as 255.
        if (m_Desc.bLive && m_pByte != nullptr && GetSelectedIndex() >= 0) {
            *m_pByte = static_cast<uint8_t>(GetSelectedIndex());
            if (m_Desc.pApply != nullptr)
                m_Desc.pApply(0);
        }
        NotifyPage(this);
        return 1;
    }
    return CUIRadioGroup::HandleMessage(msg);
}

void COptionRadioGroup::BindValue()
{
    m_pByte = m_Desc.pAccessor != nullptr ? m_Desc.pAccessor() : nullptr;
    if (m_pByte == nullptr)
        return;
    // A stored value past the last choice is corrected in the byte too: 7 with three choices
    // becomes 2. An empty list leaves the byte alone, as there is no last choice.
    if (*m_pByte >= m_Desc.nCount && m_Desc.nCount > 0)
        *m_pByte = static_cast<uint8_t>(m_Desc.nCount - 1);
    Select(*m_pByte);
}

// Does nothing for live rows, for a row without a byte, with no selection, or when the byte
// already has the shown index.
void COptionRadioGroup::CommitValue()
{
    const int32_t shown = GetSelectedIndex();
    if (m_Desc.bLive || m_pByte == nullptr || shown < 0 || *m_pByte == shown)
        return;
    *m_pByte = static_cast<uint8_t>(shown);
    if (m_Desc.pApply != nullptr)
        m_Desc.pApply(0);
}

void COptionRadioGroup::ResetValue()
{
    // Nothing is stored here: the byte and the page follow from the selection message that
    // HandleMessage receives.
    Select(ResolveOptionReset(m_Desc.pAccessor, m_Desc.nReset));
}

// ---------------------------------------------------------------- check boxes

COptionCheckGroup::COptionCheckGroup(const S_OPTION_CHECKS& desc) : m_Desc(desc) {}

bool COptionCheckGroup::Create()
{
    const S_UI_FRAME_SKIN off = ImageSkin(kCheckImages[0]);
    const S_UI_FRAME_SKIN on = ImageSkin(kCheckImages[1]);
    float x = 0.0f;
    for (int i = 0; i < m_Desc.nCount; ++i) {
        CUICheckBox* pBox = new (std::nothrow) CUICheckBox();
        if (pBox == nullptr)
            return false;
        AddChild(pBox);
        pBox->SetCaption(GetListText1(m_Desc.nList, i));
        pBox->SetStateSkins(off, g_UIImageTable.GetFrameSkin(kCheckSkin), on, off);
        pBox->SetSize(CUIPoint(12.0f, 12.0f));
        pBox->SetPosition(CUIPoint(x, 5.0f));
        // Both commands carry the box's index as their first parameter, which is how HandleMessage
        // knows the box that changed.
        pBox->SetNotifyCommand(UI_BUTTON_NOTIFY_CHECKED, OPTCMD_CHECKED, i);
        pBox->SetNotifyCommand(UI_BUTTON_NOTIFY_UNCHECKED, OPTCMD_UNCHECKED, i);
        pBox->Show();
        x += 12.0f + pBox->GetCaptionWidth() + 6.0f;
        // The position in m_Boxes is also the position of the box's byte, so the order must stay
        // that of the list.
        m_Boxes.push_back(pBox);
    }
    SetSize(CUIPoint(x, 22.0f));
    BindValue();
    m_bCreated = 1;
    return true;
}

int COptionCheckGroup::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && (msg.nSubId == OPTCMD_CHECKED || msg.nSubId == OPTCMD_UNCHECKED)) {
        BoxChanged(static_cast<int>(msg.anParam[0]));
        return 1;
    }
    return CUIControl::HandleMessage(msg);
}

void COptionCheckGroup::SetBox(int i, bool checked)
{
    CUICheckBox* pBox = GetBox(i);
    if (pBox == nullptr)
        return;
    pBox->SetChecked(checked);
    // Called directly, so that a box set from code goes the same way as a clicked one.
    BoxChanged(i);
}

// Stores just the byte of the box that changed, while the apply function takes no box index and
// runs for the row as a whole.
void COptionCheckGroup::BoxChanged(int i)
{
    CUICheckBox* pBox = GetBox(i);
    if (!m_bCreated || pBox == nullptr)
        return;
    if (m_Desc.bLive && m_pBytes != nullptr) {
        m_pBytes[i] = pBox->IsChecked() ? 1 : 0;
        if (m_Desc.pApply != nullptr)
            m_Desc.pApply(0);
    }
    NotifyPage(this);
}

// The accessor has to yield as many consecutive bytes as there are boxes. Any value above 1 is
// corrected to 1 in place, so it counts as checked.
void COptionCheckGroup::BindValue()
{
    m_pBytes = m_Desc.pAccessor != nullptr ? m_Desc.pAccessor() : nullptr;
    if (m_pBytes == nullptr)
        return;
    for (int i = 0; i < GetBoxCount(); ++i) {
        if (m_pBytes[i] > 1)
            m_pBytes[i] = 1;
        m_Boxes[static_cast<size_t>(i)]->SetChecked(m_pBytes[i] == 1);
    }
}

// Writes the bytes of all boxes and runs the apply function once, without comparing with the old
// values first.
void COptionCheckGroup::CommitValue()
{
    if (m_Desc.bLive || m_pBytes == nullptr)
        return;
    for (int i = 0; i < GetBoxCount(); ++i)
        m_pBytes[i] = m_Boxes[static_cast<size_t>(i)]->IsChecked() ? 1 : 0;
    if (m_Desc.pApply != nullptr)
        m_Desc.pApply(0);
}

void COptionCheckGroup::ResetValue()
{
    // Bit i of the mask is the default of box i: a mask of 5 checks boxes 0 and 2 and clears box
    // 1. Each box goes through BoxChanged, so a live row applies once per box.
    for (int i = 0; i < GetBoxCount(); ++i)
        SetBox(i, (m_Desc.nResetMask >> i) & 1);
}

// Packs the boxes the way the reset mask is laid out, so the two can be compared: boxes 0 and 2
// checked give 1 + 4 = 5.
int32_t COptionCheckGroup::GetShownValue() const
{
    int32_t mask = 0;
    for (int i = 0; i < GetBoxCount(); ++i)
        if (m_Boxes[static_cast<size_t>(i)]->IsChecked())
            mask |= 1 << i;
    return mask;
}

// ---------------------------------------------------------------- drop-down

COptionComboBox::COptionComboBox(const S_OPTION_COMBO& desc) : m_Desc(desc) {}

bool COptionComboBox::Create()
{
    if (!CUIComboBox::Create(0))
        return false;
    SetListener(this);
    SetNotifyCommand(kNotifyChoice, OPTCMD_CHANGED);
    // The items have to be there before BindValue, which leaves an empty list without a selection.
    ReloadItems();
    BindValue();
    m_bCreated = 1;
    return true;
}

// Fills the list from the provider if there is one, otherwise from the text list. It selects
// nothing itself, so BindValue has to follow to show the stored item.
void COptionComboBox::ReloadItems()
{
    const int32_t wasCreated = m_bCreated;
    // The flag is lowered while the list is rebuilt, so that a selection message sent meanwhile
    // does not overwrite the byte. The old state is put back at the end, as this also runs inside
    // Create.
    m_bCreated = 0;
    m_Items.clear();
    if (m_Desc.pProvider != nullptr) {
        const std::vector<std::wstring>* pItems = nullptr;
        const int count = m_Desc.pProvider(&pItems);
        // Bounded by both the returned count and the vector's size, so a disagreement between them
        // cannot read past the end.
        if (pItems != nullptr)
            for (int i = 0; i < count && i < static_cast<int>(pItems->size()); ++i)
                m_Items.push_back((*pItems)[static_cast<size_t>(i)]);
    } else {
        for (int i = 0; i < m_Desc.nCount; ++i)
            m_Items.push_back(GetListText1(m_Desc.nList, i));
    }
    Clear();
    float widest = 0.0f;
    for (size_t i = 0; i < m_Items.size(); ++i) {
        AddItem(m_Items[i].c_str(), static_cast<int32_t>(i));
        const float w = g_UIFont.GetTextWidth(14.0f, m_Items[i].c_str());
        widest = w > widest ? w : widest;
    }
    // Provided items have no known length, so the box is made to fit the widest one plus 60; fixed
    // lists have one common width.
    SetSize(CUIPoint(m_Desc.pProvider != nullptr ? widest + 60.0f : 144.0f, 24.0f));
    m_bCreated = wasCreated;
}

int COptionComboBox::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // The class code and id are compared because other option controls send the same command to
    // their parent; only the box's own message is a choice made here.
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == OPTCMD_CHANGED && msg.nClassCode == GetClassCode() &&
        msg.nId == GetId()) {
        if (m_bCreated)
            Changed();
        return 1;
    }
    return CUIComboBox::HandleMessage(msg);
}

void COptionComboBox::Changed()
{
    if (m_Desc.bLive && m_pByte != nullptr && GetSelectedIndex() >= 0) {
        *m_pByte = static_cast<uint8_t>(GetSelectedIndex());
        if (m_Desc.pApply != nullptr)
            m_Desc.pApply(0);
    }
    NotifyPage(this);
}

void COptionComboBox::BindValue()
{
    m_pByte = m_Desc.pAccessor != nullptr ? m_Desc.pAccessor() : nullptr;
    // With no items (no display modes) the byte is left alone.
    if (GetItemCount() == 0)
        return;
    const int32_t value = m_pByte != nullptr ? *m_pByte : 0;
    // A byte past the end shows the last item: 9 with four items selects item 3. Without a byte,
    // item 0 is selected.
    Select(value < GetItemCount() ? value : GetItemCount() - 1);
}

void COptionComboBox::CommitValue()
{
    const int32_t shown = GetSelectedIndex();
    if (m_Desc.bLive || m_pByte == nullptr || shown < 0 || *m_pByte == shown)
        return;
    *m_pByte = static_cast<uint8_t>(shown);
    if (m_Desc.pApply != nullptr)
        m_Desc.pApply(0);
}

void COptionComboBox::ResetValue()
{
    // The content of a provided list varies, so a fixed default index would have no settled
    // meaning; the selection stays.
    if (m_Desc.pProvider != nullptr)
        return;
    Select(ResolveOptionReset(m_Desc.pAccessor, m_Desc.nReset));
}
