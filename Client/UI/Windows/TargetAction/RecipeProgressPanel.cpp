/*
 * Builds the panel that shows a run in progress and fills it from two places: the target action
 * source for the gauge and count, the item tables for the icon and name. Build has to come first,
 * as the update methods skip controls that do not exist. ShowState can be repeated while the run
 * moves on; ShowItem is needed only when the item changes.
 */
#include "Client/UI/Windows/TargetAction/RecipeProgressPanel.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/TargetAction/RecipeParts.h"
#include "Client/UI/Windows/TargetAction/TargetActionSource.h"

#include <string>

namespace {

constexpr int kTextCount = 906;     // text table 3: the count still to make
constexpr int kTextStop = 1;        // text table 1: "Cancel"
constexpr uint32_t kGaugeColour = 0xFF3FA34Du;

} // namespace

CRecipeProgressPanel::CRecipeProgressPanel(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
}

void CRecipeProgressPanel::Build()
{
    SetSize(CUIPoint(270.0f, 74.0f));
    m_pIcon = AddRecipePart<CUIIconButton>(*this, 10.0f, 8.0f, 40.0f, 40.0f);
    m_pName = AddRecipePart<CUILabel>(*this, 60.0f, 8.0f, 120.0f, 18.0f);
    m_pCount = AddRecipePart<CUILabel>(*this, 60.0f, 28.0f, 120.0f, 18.0f);
    m_pGauge = AddRecipePart<CUIGauge>(*this, 10.0f, 54.0f, 250.0f, 12.0f);
    if (m_pGauge != nullptr) {
        m_pGauge->SetSizeAndLayout(CUIPoint(250.0f, 12.0f));
        m_pGauge->SetControlColour(kGaugeColour);
        m_pGauge->SetTextVisible(0);
    }
    m_pButton = AddRecipeButton(*this, GetText1(kTextStop), 190.0f, 12.0f, 70.0f, 26.0f);
}

void CRecipeProgressPanel::SetFull()
{
    if (m_pGauge == nullptr)
        return;
    // The maximum goes first so that 100 lies within the range, whatever total ShowState set
    // before.
    m_pGauge->SetMax(100);
    m_pGauge->SetValue(100);
}

void CRecipeProgressPanel::ShowState()
{
    ITargetActionSource& source = GetTargetActionSource();
    if (m_pGauge != nullptr) {
        m_pGauge->SetMax(source.GetProgressTotal());
        m_pGauge->SetValueFloat(source.GetProgress());
    }
    if (m_pCount != nullptr) {
        wchar_t text[UI_TEXT_CAPACITY];
        // Text 906 is the format string and is given one integer, so the table text has to match
        // that.
        FormatText(text, GetText3(kTextCount), source.GetProgressCount());
        m_pCount->SetText(text);
        // Fitting follows SetText because the size depends on the new text.
        m_pCount->FitToText();
    }
}

void CRecipeProgressPanel::ShowItem(int32_t itemId)
{
    const CDataTable* items = g_DataTableRegistry.GetItemTable();
    const CTableRowRef row = items != nullptr ? items->FindRow(&itemId) : CTableRowRef();
    if (m_pIcon != nullptr) {
        if (row.IsValid()) {
            m_pIcon->SetIconById(row.GetInt(0) + CUIIconButton::kItemIconBase, 40.0f, 40.0f);
            // Shown explicitly, because an earlier item without a row may have hidden the icon.
            m_pIcon->Show();
        } else {
            m_pIcon->Hide();
        }
    }
    if (m_pName != nullptr) {
        const CDataTable* texts = g_DataTableRegistry.GetItemTextTable();
        // Looked up apart from the icon's row. Without the text table the name is empty, which
        // clears the previous item's name from the label.
        std::wstring name = texts != nullptr ? texts->FindRow(&itemId).GetText(0) : std::wstring();
        if (name.size() > static_cast<size_t>(kNameUnits))
            name.resize(kNameUnits);
        m_pName->SetText(name.c_str());
    }
}
