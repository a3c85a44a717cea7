/*
 * Shows one table entry as a card whose height follows its description. Build creates the labels,
 * the description view and a requirement panel; Fill reads a text row and a value row with the
 * same key, then uses the value row's requirement as the key into a third table. Both finish with
 * PlacePanel, because the panel's place and the popup's height depend on where the description
 * ends. Apart from the description, a control that cannot be made is skipped and the rest is still
 * built.
 */
#include "Client/UI/Windows/Popups/EntryInfoPopup.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/Popups/PopupGameSource.h"
#include "Client/UI/Windows/Popups/PopupTextView.h"

#include <new>
#include <string>

namespace {

// A missing element counts as ending at 0, so the layout can go on without it.
float Bottom(const CUIElement* e)
{
    return e != nullptr ? e->GetPosition().GetPixelY() + e->GetSize().GetPixelY() : 0.0f;
}

CUILabel* AddLabel(CUIElement& parent, const CUIPoint& pos, uint32_t colour, int textId = -1)
{
    auto* label = new (std::nothrow) CUILabel();
    if (label == nullptr)
        return nullptr;
    parent.AddChild(label);
    label->SetPosition(pos);
    label->SetTextColour(CColor32::FromArgb(colour));
    // Without a text id the label is not fitted here, so a caller that needs its size must call
    // FitToText itself.
    if (textId >= 0) {
        label->SetText(GetText3(textId));
        label->FitToText();
    }
    return label;
}

CUINumberLabel* AddNumber(CUIElement& parent, const CUIPoint& pos)
{
    auto* number = new (std::nothrow) CUINumberLabel();
    if (number == nullptr)
        return nullptr;
    parent.AddChild(number);
    number->SetMaxChars(3);
    number->SetPosition(pos);
    return number;
}

void AddIcon(CUIElement& parent, int imageId, const CUIPoint& pos)
{
    auto* icon = new (std::nothrow) CUIImageButton();
    if (icon == nullptr)
        return;
    parent.AddChild(icon);
    icon->SetIconById(imageId, 40, 40);
    icon->SetSize(CUIPoint(40, 40));
    icon->SetPosition(pos);
}

CTableRowRef FindRow(uint32_t tableId, int32_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    // A single key value is passed by address, so a table with another number of key columns is
    // refused and gives an empty row reference.
    if (table == nullptr || table->GetKeyColumnCount() != 1)
        return CTableRowRef();
    return table->FindRow(&key);
}

} // namespace

CEntryInfoPopup::CEntryInfoPopup() = default;

int CEntryInfoPopup::Build()
{
    m_pName = AddLabel(*this, CUIPoint(8, 8), kNameColour);
    if (m_pName != nullptr)
        m_pName->FitToText();
    const float nameHeight = m_pName != nullptr ? m_pName->GetSize().GetPixelY() : 0.0f;
    m_pKind = AddLabel(*this, CUIPoint(8, nameHeight + 10.0f), kMetColour);
    const float kindY = nameHeight + 10.0f;
    // The kind label has not been fitted yet, so its text size is used in place of its height.
    const float kindTextSize = m_pKind != nullptr ? m_pKind->GetTextSize() : 0.0f;
    CUILabel* caption = AddLabel(*this, CUIPoint(8, kindY + kindTextSize + 4.0f), kCaptionColour, kKindCaptionText);

    CUITextView* view = AddPopupTextView(*this, 15, 0);
    // Stopping here leaves the popup without a requirement panel and before its size is set.
    if (view == nullptr)
        return 0;
    m_pDescription = view;
    view->SetSize(CUIPoint(280, 20));
    view->SetPosition(CUIPoint(22, Bottom(caption) + 4.0f));
    view->SetAutoHeight(true, -1, -1);

    BuildRequirementPanel();
    PlacePanel();
    return 1;
}

void CEntryInfoPopup::BuildRequirementPanel()
{
    m_pPanel = new (std::nothrow) CUIControl();
    if (m_pPanel == nullptr)
        return;
    AddChild(m_pPanel);
    CUIControl& panel = *m_pPanel;
    CUILabel* caption = AddLabel(panel, CUIPoint(8, 4), kCaptionColour, kRequirementCaptionText);
    const float captionWidth = caption != nullptr ? caption->GetSize().GetPixelX() : 0.0f;
    const float captionHeight = caption != nullptr ? caption->GetSize().GetPixelY() : 0.0f;
    m_pRequirement = AddLabel(panel, CUIPoint(captionWidth + 10.0f, 4), kUnmetColour);
    // With a caption 16 high this row starts at 24, the numbers sit at 52 and the panel becomes 24
    // + 40 + 7 = 71 high.
    const float y = captionHeight + 8.0f;
    AddLabel(panel, CUIPoint(8, y), kCaptionColour, kValuesCaptionText);
    AddIcon(panel, kFirstIcon, CUIPoint(82, y));
    m_pFirstNumber = AddNumber(panel, CUIPoint(128, y + 28.0f));
    AddIcon(panel, kSecondIcon, CUIPoint(182, y));
    m_pSecondNumber = AddNumber(panel, CUIPoint(228, y + 28.0f));
    panel.SetSize(CUIPoint(kWidth, y + 40.0f + 7.0f));
}

void CEntryInfoPopup::PlacePanel()
{
    // A description ending at 80 puts the panel at 84; a panel 71 high then makes the popup 155
    // high.
    float bottom = Bottom(m_pDescription) + 4.0f;
    if (m_pPanel != nullptr) {
        m_pPanel->SetPosition(CUIPoint(0, bottom));
        bottom = Bottom(m_pPanel);
    }
    SetSize(CUIPoint(kWidth, bottom));
}

void CEntryInfoPopup::Fill(int32_t key)
{
    const CTableRowRef texts = FindRow(kTextTable, key);
    if (m_pName != nullptr) {
        m_pName->SetText(texts.GetText(0).c_str());
        m_pName->FitToText();
    }
    if (m_pDescription != nullptr)
        m_pDescription->SetText(texts.GetText(1).c_str());
    if (m_pKind != nullptr) {
        m_pKind->SetText(texts.GetText(2).c_str());
        m_pKind->FitToText();
    }
    const CTableRowRef values = FindRow(kValueTable, key);
    if (m_pFirstNumber != nullptr)
        m_pFirstNumber->SetValue(values.GetInt(kFirstValueColumn));
    if (m_pSecondNumber != nullptr)
        m_pSecondNumber->SetValue(values.GetInt(kSecondValueColumn));
    uint8_t own = 0;
    // Without an own player the requirement label is left as it was.
    if (m_pRequirement != nullptr && GetPopupGameSource().GetOwnRequirementByte(own)) {
        // This number serves twice: as the key of the requirement row and as the lowest own byte
        // that meets it. For 5, an own byte of 4 turns the text red and 5 turns it white.
        const int32_t required = values.GetInt(kRequirementColumn);
        const CTableRowRef requirement = FindRow(kRequirementTable, required);
        if (requirement.IsValid()) {
            wchar_t text[256];
            FormatText(text, GetText3(kRequirementText), requirement.GetText(0).c_str());
            m_pRequirement->SetText(text);
            m_pRequirement->SetTextColour(CColor32::FromArgb(int32_t(own) < required ? kUnmetColour : kMetColour));
        } else {
            m_pRequirement->SetText(GetText3(kNoRequirementText));
        }
        m_pRequirement->FitToText();
    }
    // This comes last, since the new description may have changed the view's height.
    PlacePanel();
}
