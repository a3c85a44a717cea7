/*
 * Builds list items made of a check box and a name label, and the list that creates them. The box
 * reports to its item, which turns the two box events into its own notifications 1 and 2; bindings
 * set on the item therefore fire for clicks as well as for SetBoxChecked.
 */
#include "Client/UI/Windows/EntryTracker/EntryList.h"

#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UILabel.h"

#include <new>

namespace {
constexpr float kBoxSize = 14.0f;
constexpr float kLabelGap = 4.0f;
} // namespace

CEntryListItem::CEntryListItem()
{
    m_pBox = new (std::nothrow) CUICheckBox();
    if (m_pBox != nullptr) {
        AddChild(m_pBox);
        m_pBox->SetSize(CUIPoint(kBoxSize, kBoxSize));
        m_pBox->SetListener(this);
        // The box's notifications 7 and 8 arrive in HandleMessage as data messages with these
        // event ids.
        m_pBox->SetNotifyCommand(7, EVENT_BOX_CHECKED);
        m_pBox->SetNotifyCommand(8, EVENT_BOX_CLEARED);
        m_pBox->Show();
    }
    m_pLabel = new (std::nothrow) CUILabel();
    if (m_pLabel != nullptr) {
        AddChild(m_pLabel);
        m_pLabel->SetPosition(CUIPoint(kBoxSize + kLabelGap, 0.0f));
        m_pLabel->Show();
    }
}

int CEntryListItem::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // The comma expression fires the notification and then returns 1; other messages go on to the
    // base class.
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == EVENT_BOX_CHECKED)
        return FireNotify(kNotifyChecked), 1;
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == EVENT_BOX_CLEARED)
        return FireNotify(kNotifyCleared), 1;
    return CUIKeyedListItem::HandleMessage(msg);
}

void CEntryListItem::SetSize(const CUIPoint& size)
{
    CUIKeyedListItem::SetSize(size);
    // The label gets what the box and the gap leave over: an item 200 wide gives it 182.
    if (m_pLabel != nullptr)
        m_pLabel->SetSize(CUIPoint(size.GetPixelX() - kBoxSize - kLabelGap, size.GetPixelY()));
}

void CEntryListItem::SetLabel(const wchar_t* text)
{
    if (m_pLabel != nullptr)
        m_pLabel->SetText(text);
}

const wchar_t* CEntryListItem::GetLabel() const
{
    return m_pLabel != nullptr ? m_pLabel->GetText() : L"";
}

bool CEntryListItem::IsBoxChecked() const
{
    return m_pBox != nullptr && m_pBox->IsChecked();
}

void CEntryListItem::SetBoxChecked(bool checked)
{
    if (m_pBox != nullptr)
        m_pBox->SetChecked(checked);
}

void CEntryListItem::SetBoxEnabled(bool enabled)
{
    if (m_pBox != nullptr)
        m_pBox->SetDisabled(!enabled);
}

bool CEntryListItem::IsBoxEnabled() const
{
    // Without a box the item counts as not enabled.
    return m_pBox != nullptr && (m_pBox->GetStateWord() & UI_WORD_DISABLED) == 0;
}

CUIKeyedListItem* CEntryList::CreateItem()
{
    return new (std::nothrow) CEntryListItem();
}
