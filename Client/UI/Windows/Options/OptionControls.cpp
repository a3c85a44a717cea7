/*
 * Implements four option row controls (slider, radio choice, check boxes, drop-down) that edit
 * bytes reached through the accessor in each row's description. Create builds the control and
 * loads the byte through BindValue before m_bCreated is set, so change notices raised during
 * set-up neither write the byte nor reach the page. Afterwards a change comes back through
 * HandleMessage: a live row writes its byte and runs its apply function at once, while any other
 * row holds the new value in the control until CommitValue. In both cases the parent page is told,
 * so it can react to pending edits.
 */
#include "Client/UI/Windows/Options/OptionControls.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Input/UIInputEvent.h"
#include "Client/UI/Controls/UINumberLabel.h"

#include <new>

namespace {

constexpr int kTrackImage = 191;
constexpr int kLessImages[3] = {181, 182, 183};
constexpr int kMoreImages[3] = {184, 185, 186};
constexpr int kRadioImages[2] = {69, 71};
constexpr int kCheckImages[2] = {65, 67};
constexpr int kCheckSkin = 66;
constexpr int kThumbSkin = 116;
// The slider's own refresh notice, answered by the row itself.
constexpr int32_t kSliderRefreshed = 0x60040;

// Tells the page (the control's parent) that a control changed.
void NotifyPage(CUIElement* pControl)
{
    // The control's own class code and id go along as the sender, so the page can tell which row
    // changed. A control without a parent tells nobody.
    if (CUIElement* pPage = pControl->GetParent())
        pPage->HandleMessage(S_TASK_MESSAGE(pControl->GetClassCode(), pControl->GetId(), TASK_KIND_DATA, OPTCMD_CHANGED));
}

// Builds a skin from one image by filling piece 4 alone. Reset has to come first because the local
// skin starts uninitialised here, and the borders are updated once the piece is in place.
S_UI_FRAME_SKIN ImageSkin(int image, int16_t flags = 0)
{
    S_UI_FRAME_SKIN skin;
    skin.Reset();
    skin.SetPiece(4, image, flags);
    skin.UpdateBorders();
    return skin;
}

} // namespace

// ---------------------------------------------------------------- slider

COptionSlider::COptionSlider(const S_OPTION_SLIDER& desc) : m_Desc(desc) {}

// Must succeed before the row is used. The order matters: listener and notify command first, then
// the range under m_bShowing, then the bound value, and m_bCreated last.
bool COptionSlider::Create()
{
    SetSize(CUIPoint(kWidth, kHeight));
    InitDefaults();
    // InitDefaults is expected to have made both arrow buttons; without them the skins below have
    // nothing to go on, so creation fails.
    if (GetDecreaseButton() == nullptr || GetIncreaseButton() == nullptr)
        return false;
    SetDecreaseButtonSkins(ImageSkin(kLessImages[0]), ImageSkin(kLessImages[1]), ImageSkin(kLessImages[2]),
                           ImageSkin(kLessImages[0]));
    SetIncreaseButtonSkins(ImageSkin(kMoreImages[0]), ImageSkin(kMoreImages[1]), ImageSkin(kMoreImages[2]),
                           ImageSkin(kMoreImages[0]));
    SetButtonSize(CUIPoint(kArrowWidth, kHeight));
    // The stretch mode is packed into the high and the low byte of the flags, so the track image
    // stretches on both axes.
    SetBackgroundSkin(ImageSkin(kTrackImage, static_cast<int16_t>((UI_AXIS_STRETCH << 8) | UI_AXIS_STRETCH)));
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kThumbSkin));
    SetTextVisible(0);
    // A step of zero or less in the description becomes 1, so the arrows still move the value.
    SetStep(static_cast<float>(m_Desc.nStep > 0 ? m_Desc.nStep : 1));
    // Every refresh of the slider comes back here first; the row decides what changed.
    SetListener(this);
    SetNotifyCommand(kNotifyChanged, kSliderRefreshed);
    m_pNumber = new (std::nothrow) CUINumberLabel();
    if (m_pNumber == nullptr)
        return false;
    AddChild(m_pNumber);
    // Room for four digits is reserved to the right of the slider, so the label keeps its size
    // whatever value it shows.
    const float width = g_UIFont.GetTextWidth(14.0f, L"9999");
    m_pNumber->SetPosition(CUIPoint(kWidth + 7.0f, 2.0f));
    m_pNumber->SetSize(CUIPoint(width, 14.0f));
    m_pNumber->Show();
    // Setting the limits may move the slider's value and send a refresh. The flag makes
    // HandleMessage swallow it, so m_nValue is not taken from a half-set range.
    m_bShowing = 1;
    SetMinimum(m_Desc.nMinimum);
    SetMax(m_Desc.nMaximum);
    m_bShowing = 0;
    BindValue();
    m_bCreated = 1;
    return true;
}

// Places the thumb from the whole-number m_nValue, not the slider's float. With limits 0 and 100,
// a value of 25 gives f = 0.25; on a track of 100 the thumb's centre lies at start + 7 + 25. An
// empty range gives f = 0 instead of dividing by zero.
float COptionSlider::GetThumbLeft() const
{
    const float range = GetMaximum() - GetMinimum();
    const float f = range > 0.0f ? (static_cast<float>(m_nValue) - GetMinimum()) / range : 0.0f;
    const float track = GetTrackLength() > 0.0f ? GetTrackLength() : 0.0f;
    const float start = GetButtonSize().GetPixelX() + GetGap();
    const float end = GetSize().GetPixelX() - start - kThumbWidth;
    float x = start + 7.0f + f * track - 0.5f * kThumbWidth;
    // The right limit is applied before the left one, so on a control too narrow for both the
    // thumb stays at the left limit.
    x = x > end ? end : x;
    return x < start ? start : x;
}

void COptionSlider::Draw()
{
    // The track and the arrows are the slider's; the thumb is the row's skin.
    CUISlider::Draw();
    const CUIPoint at(GetThumbLeft(), 0.0f);
    DrawFrameSkin(GetFrameSkin(), at, CUIPoint(kThumbWidth, kHeight), CColor32::FromArgb(0xFFFFFFFFu));
    if (GetFocus() == this)
        DrawGlow(at, CUIPoint(kThumbWidth, kHeight));
}

int COptionSlider::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // Class code and id are compared too, so only this slider's own refresh is taken as a value
    // change; everything else goes to the base class.
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == kSliderRefreshed && msg.nClassCode == GetClassCode() &&
        msg.nId == GetId()) {
        // The fraction is dropped, so a drag from 12.3 to 12.8 is still 12 and causes no change.
        // Refreshes sent while ShowValue runs are ignored as well.
        const int32_t value = static_cast<int32_t>(CUISlider::GetValue());
        if (m_bShowing || value == m_nValue)
            return 1;
        m_nValue = value;
        if (m_pNumber != nullptr)
            m_pNumber->SetValue(value);
        if (m_bCreated)
            Changed();
        return 1;
    }
    return CUISlider::HandleMessage(msg);
}

// Shows a value without running the change path. The value is read back from the slider because it
// may have been clamped, and both m_nValue and the number label take the result.
void COptionSlider::ShowValue(int32_t value)
{
    m_bShowing = 1;
    CUISlider::SetValue(value);
    m_bShowing = 0;
    m_nValue = static_cast<int32_t>(CUISlider::GetValue());
    if (m_pNumber != nullptr)
        m_pNumber->SetValue(m_nValue);
}

void COptionSlider::SetValue(int32_t value)
{
    // The slider clamps and reports back through its refresh.
    CUISlider::SetValue(value);
}

// The byte is written before the apply function runs, because apply functions get a plain 0 and
// read the option byte themselves. The page is told for live and non-live rows alike.
void COptionSlider::Changed()
{
    if (m_Desc.bLive && m_pByte != nullptr) {
        *m_pByte = static_cast<uint8_t>(m_nValue);
        if (m_Desc.pApply != nullptr)
            m_Desc.pApply(0);
    }
    NotifyPage(this);
}

void COptionSlider::BindValue()
{
    // The pointer is kept for later writes in Changed and CommitValue, so the byte must stay valid
    // until the next BindValue.
    m_pByte = m_Desc.pAccessor != nullptr ? m_Desc.pAccessor() : nullptr;
    // Without a byte the row shows half the maximum, for example 50 for a maximum of 100.
    int32_t value = m_Desc.nMaximum / 2;
    if (m_pByte != nullptr) {
        // A stored byte outside the limits is corrected in place, even for a row that is not live:
        // 200 with a maximum of 100 becomes 100.
        if (*m_pByte < m_Desc.nMinimum)
            *m_pByte = static_cast<uint8_t>(m_Desc.nMinimum);
        if (*m_pByte > m_Desc.nMaximum)
            *m_pByte = static_cast<uint8_t>(m_Desc.nMaximum);
        value = *m_pByte;
    }
    // The shown value follows the byte; a live row applies it again through the change path.
    ShowValue(value);
    if (m_bCreated)
        Changed();
}

void COptionSlider::CommitValue()
{
    // A live row has already written its byte, and an unchanged value needs no second apply.
    if (m_Desc.bLive || m_pByte == nullptr || *m_pByte == m_nValue)
        return;
    *m_pByte = static_cast<uint8_t>(m_nValue);
    if (m_Desc.pApply != nullptr)
        m_Desc.pApply(0);
}

void COptionSlider::ResetValue()
{
    // ShowValue silences the slider's refresh, so Changed is called by hand. The page therefore
    // hears of a reset even when the value was already the reset value.
    ShowValue(ResolveOptionReset(m_Desc.pAccessor, m_Desc.nReset));
    Changed();
}

// ---------------------------------------------------------------- choice

COptionRadioGroup::COptionRadioGroup(const S_OPTION_CHOICE& desc) : m_Desc(desc) {}

bool COptionRadioGroup::Create()
{
    const S_UI_FRAME_SKIN off = ImageSkin(kRadioImages[0]);
    const S_UI_FRAME_SKIN on = ImageSkin(kRadioImages[1]);
    float x = 0.0f;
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
        // Buttons are laid out left to right by caption width: with a caption 40 wide the next
        // button starts 63 further on (12 + 40 + 11).
        x += 12.0f + pButton->GetCaptionWidth() + 11.0f;
    }
    SetSize(CUIPoint(x, 14.0f));
    SetListener(this);
    SetNotifyCommand(kNotifySelection, OPTCMD_CHOICE);
    // Runs while m_bCreated is still 0, so a selection notice from here is dropped in
    // HandleMessage; the apply call below is then the only one made during creation.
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
        if (!m_bCreated)
            return 1;
        // A negative index means no selection and must not be stored, since the cast to a byte
        // would turn -1 into 255.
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
    // An index past the last button is pulled back and stored: with 3 choices a byte of 7 becomes
    // 2.
    if (*m_pByte >= m_Desc.nCount && m_Desc.nCount > 0)
        *m_pByte = static_cast<uint8_t>(m_Desc.nCount - 1);
    Select(*m_pByte);
}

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
    // Unlike the slider, nothing is reported by hand here; the selection notice carries the reset
    // through HandleMessage to the byte and the page.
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
        // The box index travels as the notice's argument, which lets HandleMessage treat checking
        // and unchecking alike and read the new state from the box.
        pBox->SetNotifyCommand(UI_BUTTON_NOTIFY_CHECKED, OPTCMD_CHECKED, i);
        pBox->SetNotifyCommand(UI_BUTTON_NOTIFY_UNCHECKED, OPTCMD_UNCHECKED, i);
        pBox->Show();
        x += 12.0f + pBox->GetCaptionWidth() + 6.0f;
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

// Goes through BoxChanged, so a box set by code is stored, applied and reported like one the user
// clicked. An index without a box is ignored.
void COptionCheckGroup::SetBox(int i, bool checked)
{
    CUICheckBox* pBox = GetBox(i);
    if (pBox == nullptr)
        return;
    pBox->SetChecked(checked);
    BoxChanged(i);
}

void COptionCheckGroup::BoxChanged(int i)
{
    CUICheckBox* pBox = GetBox(i);
    if (!m_bCreated || pBox == nullptr)
        return;
    if (m_Desc.bLive && m_pBytes != nullptr) {
        // Box i owns byte i counted from the accessor's pointer, so the accessor must return the
        // first of at least as many consecutive bytes as there are boxes.
        m_pBytes[i] = pBox->IsChecked() ? 1 : 0;
        if (m_Desc.pApply != nullptr)
            m_Desc.pApply(0);
    }
    NotifyPage(this);
}

void COptionCheckGroup::BindValue()
{
    m_pBytes = m_Desc.pAccessor != nullptr ? m_Desc.pAccessor() : nullptr;
    if (m_pBytes == nullptr)
        return;
    for (int i = 0; i < GetBoxCount(); ++i) {
        // Any value above 1 is stored back as 1, so a byte of 5 counts as checked.
        if (m_pBytes[i] > 1)
            m_pBytes[i] = 1;
        m_Boxes[static_cast<size_t>(i)]->SetChecked(m_pBytes[i] == 1);
    }
}

void COptionCheckGroup::CommitValue()
{
    if (m_Desc.bLive || m_pBytes == nullptr)
        return;
    // All bytes are written before the single apply call, so the apply function sees the complete
    // new state. There is no comparison with the old bytes, so it runs even if nothing changed.
    for (int i = 0; i < GetBoxCount(); ++i)
        m_pBytes[i] = m_Boxes[static_cast<size_t>(i)]->IsChecked() ? 1 : 0;
    if (m_Desc.pApply != nullptr)
        m_Desc.pApply(0);
}

void COptionCheckGroup::ResetValue()
{
    // Bit i of the mask is the reset state of box i: a mask of 5 checks boxes 0 and 2 and clears
    // box 1. A live row applies and reports once per box.
    for (int i = 0; i < GetBoxCount(); ++i)
        SetBox(i, (m_Desc.nResetMask >> i) & 1);
}

// Packs the shown states in the same bit order as the reset mask, whether or not they are
// committed yet: boxes 0 and 2 checked give 5.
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
    // The drop-down listens to itself and uses the same command it later sends to the page;
    // HandleMessage tells its own notice by class code and id.
    SetListener(this);
    SetNotifyCommand(kNotifyChoice, OPTCMD_CHANGED);
    ReloadItems();
    BindValue();
    m_bCreated = 1;
    return true;
}

// Rebuilds the list from the provider, or from the text table when there is none. It selects
// nothing itself, so a BindValue has to follow, as in Create.
void COptionComboBox::ReloadItems()
{
    // Clearing the flag keeps notices raised while the list is rebuilt from overwriting the byte.
    // The old state is restored at the end, so a call from within Create leaves it at 0.
    const int32_t wasCreated = m_bCreated;
    m_bCreated = 0;
    m_Items.clear();
    if (m_Desc.pProvider != nullptr) {
        const std::vector<std::wstring>* pItems = nullptr;
        const int count = m_Desc.pProvider(&pItems);
        // The loop stops at the smaller of the reported count and the real list size, and a
        // provider that sets no list leaves the drop-down empty.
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
    // Provider texts vary in length, so the width follows the widest one: 80 gives 140. Lists from
    // the text table have a fixed width of 144.
    SetSize(CUIPoint(m_Desc.pProvider != nullptr ? widest + 60.0f : 144.0f, 24.0f));
    m_bCreated = wasCreated;
}

int COptionComboBox::HandleMessage(const S_TASK_MESSAGE& msg)
{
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
    // A byte past the end selects the last item, for example item 2 of 3 for a byte of 5. Without
    // a byte the first item is chosen.
    Select(value < GetItemCount() ? value : GetItemCount() - 1);
}

void COptionComboBox::CommitValue()
{
    const int32_t shown = GetSelectedIndex();
    // With nothing selected, as in an empty list, the stored byte is kept.
    if (m_Desc.bLive || m_pByte == nullptr || shown < 0 || *m_pByte == shown)
        return;
    *m_pByte = static_cast<uint8_t>(shown);
    if (m_Desc.pApply != nullptr)
        m_Desc.pApply(0);
}

void COptionComboBox::ResetValue()
{
    // A list filled by a provider has no reset and keeps its current selection.
    if (m_Desc.pProvider != nullptr)
        return;
    Select(ResolveOptionReset(m_Desc.pAccessor, m_Desc.nReset));
}
