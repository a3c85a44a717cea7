/*
 * Shows a skill's icon, name, description and, for an effect cell, its remaining time. Build
 * creates the controls once, and Fill loads a skill into them and resizes the popup to fit. While
 * the popup serves a status cell, UpdateState copies the cell's time into the time row and calls
 * Fill again when the cell changes to another effect. The stored skill id and time link the two:
 * the id reveals the change, and a time of 0 switches the tracking off.
 */
#include "Client/UI/Windows/Popups/SkillInfoPopup.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UIStatusCell.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/Popups/PopupGameSource.h"
#include "Client/UI/Windows/Popups/PopupTextView.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

float RightEdge(const CUIElement* e)
{
    return e != nullptr ? e->GetPosition().GetPixelX() + e->GetSize().GetPixelX() : 0.0f;
}

float BottomEdge(const CUIElement* e)
{
    return e != nullptr ? e->GetPosition().GetPixelY() + e->GetSize().GetPixelY() : 0.0f;
}

} // namespace

const wchar_t* GetSkillDescription(const CSkillRecord* record)
{
    // The text lives in one shared string, so the returned pointer holds only until the next call;
    // use or copy it before then. Null means there is no record or no text row.
    static std::wstring s_Description;
    if (record == nullptr || !record->m_TextRow.IsValid())
        return nullptr;
    s_Description = record->m_TextRow.GetText(2);
    return s_Description.c_str();
}

CSkillInfoPopup::CSkillInfoPopup() = default;

int CSkillInfoPopup::Build()
{
    // The icon and labels are optional: one that cannot be made stays null and the build goes on.
    // Only the description view is required.
    m_pIcon = new (std::nothrow) CUIImageButton();
    if (m_pIcon != nullptr) {
        AddChild(m_pIcon);
        m_pIcon->SetSize(CUIPoint(40, 40));
        m_pIcon->SetPosition(CUIPoint(8, 8));
        m_pIcon->SetFrameKind(3);
    }
    m_pName = new (std::nothrow) CUILabel();
    if (m_pName != nullptr) {
        AddChild(m_pName);
        m_pName->SetPosition(CUIPoint(50, 8));
    }
    float captionWidth = 0.0f;
    m_pTimeCaption = new (std::nothrow) CUILabel();
    if (m_pTimeCaption != nullptr) {
        AddChild(m_pTimeCaption);
        m_pTimeCaption->SetPosition(CUIPoint(50, 24));
        m_pTimeCaption->SetText(GetText3(kTimeCaptionText));
        m_pTimeCaption->FitToText();
        m_pTimeCaption->SetTextColour(CColor32::FromArgb(kCaptionColour));
        captionWidth = m_pTimeCaption->GetSize().GetPixelX();
    }
    m_pTime = new (std::nothrow) CUILabel();
    if (m_pTime != nullptr) {
        AddChild(m_pTime);
        // The caption starts at 50, so 55 leaves a gap of 5 after it: a caption 30 wide puts the
        // time at 85.
        m_pTime->SetPosition(CUIPoint(captionWidth + 55.0f, 24));
    }
    m_pDescriptionCaption = new (std::nothrow) CUILabel();
    if (m_pDescriptionCaption != nullptr) {
        AddChild(m_pDescriptionCaption);
        m_pDescriptionCaption->SetPosition(CUIPoint(8, 42));
        m_pDescriptionCaption->SetText(GetText3(kDescriptionCaptionText));
        m_pDescriptionCaption->FitToText();
        m_pDescriptionCaption->SetTextColour(CColor32::FromArgb(kCaptionColour));
    }
    CUITextView* view = AddPopupTextView(*this, 15, 0);
    if (view == nullptr)
        return 0;
    m_pDescription = view;
    view->SetPosition(CUIPoint(22, 60));
    view->SetMargins(CUIPoint(0, 0));
    view->SetClientWidth(222);
    // The view grows with the description, and the popup with it.
    view->SetAutoHeight(true, -1, -1);
    SetSize(CUIPoint(kMinWidth, BottomEdge(view) + 8.0f));
    return 1;
}

void CSkillInfoPopup::ShowTimeRow(bool shown)
{
    if (m_pTimeCaption != nullptr)
        m_pTimeCaption->SetVisible(shown);
    if (m_pTime != nullptr)
        m_pTime->SetVisible(shown);
}

int CSkillInfoPopup::Fill(int32_t skillId, int32_t time)
{
    // Stored before any lookup can fail. UpdateState compares this id with the cell's, so storing
    // it only on success would repeat the fill of an unknown skill on each update.
    m_nSkillId = skillId;
    m_nTime = time;
    // A skill without a time must not keep the time row of the one shown before.
    ShowTimeRow(time != 0);
    const CDataTable* skills = g_DataTableRegistry.GetTableFD38E805();
    if (m_pIcon != nullptr && skills != nullptr && skills->GetKeyColumnCount() == 1) {
        const CTableRowRef row = skills->FindRow(&skillId);
        // A skill without a row clears the icon, or the previous skill's icon would stay.
        if (row.IsValid())
            m_pIcon->SetIconById(GetIconImageC(row.GetInt(2)), 40, 40);
        else
            m_pIcon->ClearIcon();
    }
    const CSkillBook* book = GetPopupGameSource().GetSkillBook();
    const CSkillRecord* record = book != nullptr ? book->FindSkill(static_cast<uint32_t>(skillId)) : nullptr;
    // The icon and the time row are already updated here, but the name, description and size
    // remain those of the skill before.
    if (record == nullptr)
        return 0;
    if (m_pName != nullptr) {
        std::wstring name = record->m_TextRow.GetText(0);
        if (name.size() > size_t(kMaxNameChars))
            name.resize(size_t(kMaxNameChars));
        m_pName->SetText(name.c_str());
        m_pName->FitToText();
    }
    // This comes after the first ShowTimeRow and overrides it, so these skills show no time row
    // even with a time other than 0.
    if (record->GetMainRow().IsCol3In101To105())
        ShowTimeRow(false);
    if (m_pDescription != nullptr) {
        const wchar_t* description = GetSkillDescription(record);
        m_pDescription->SetText(description != nullptr ? description : L"");
    }
    // Runs last because it measures the fitted name and the view's height for the new text.
    Resize();
    return 1;
}

void CSkillInfoPopup::Resize()
{
    // Edges of null controls count as 0. A hidden time label still counts with its last width.
    float width = std::max({kMinWidth, RightEdge(m_pName), RightEdge(m_pTime), RightEdge(m_pDescription)});
    SetSize(CUIPoint(width + 8.0f, BottomEdge(m_pDescription) + 8.0f));
}

void CSkillInfoPopup::ShowTime(int32_t value)
{
    if (value == kNoTime || value < 0) {
        ShowTimeRow(false);
        return;
    }
    // Up to 59 the value is shown in seconds; above that it is value / 60 + 1 in minutes, so 60 to
    // 119 show 2. The time label must exist, which UpdateState checks before calling.
    wchar_t text[64];
    if (value <= 59)
        FormatText(text, GetText3(kSecondsText), value, GetText1(kSecondsUnitText1));
    else
        FormatText(text, GetText3(kMinutesText), (value + 60) / 60, GetText1(kMinutesUnitText1));
    m_pTime->SetText(text);
    m_pTime->FitToText();
}

void CSkillInfoPopup::UpdateState()
{
    CUIElement* tip = GetTooltipElement();
    if (!IsOwnHidden() && m_pTime != nullptr && m_nTime != 0 && tip != nullptr && tip->GetPopupKind() == kPopupKind) {
        // The popup serves an effect cell: its shown value is the remaining time.
        if (const auto* cell = dynamic_cast<const CUIStatusCell*>(tip)) {
            const int32_t value = cell->GetShownValue();
            ShowTime(value);
            // Below 1 the tracking stops. Exactly 0 also hides the popup, while a negative value
            // leaves it open with only the time row hidden.
            if (value < 1) {
                m_nTime = 0;
                if (value == 0)
                    Hide();
            }
            // The cell now holds another effect, so the popup is refilled in place. Fill sets only
            // the time row's visibility; ShowTime has already written its text.
            if (cell->GetEffectId() != m_nSkillId)
                Fill(cell->GetEffectId(), value == kNoTime ? 0 : value);
        }
    }
    CUIPanel::UpdateState();
}
