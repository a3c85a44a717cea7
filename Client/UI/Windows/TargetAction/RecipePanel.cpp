/*
 * Builds the recipe window's main panel at fixed pixel positions and fills the cells of its two
 * lists. Build has to run before the getters return controls or FillSkillChoices has anything to
 * fill. The cells are children of the panel itself, handed to the lists and also kept in vectors
 * for access by index. A cell gets its item in two ways: a refresh event from its list shows the
 * bare icon, while a direct ShowItem call can add a count and a short mark.
 */
#include "Client/UI/Windows/TargetAction/RecipePanel.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Windows/TargetAction/RecipeParts.h"
#include "Client/UI/Windows/TargetAction/TargetActionSource.h"

#include <new>
#include <string>

namespace {

constexpr int kTextAllSkills = 907;     // text table 3: the skill choice's first entry
constexpr int kTextMake = 0;            // text table 1: "OK"
constexpr int kTextFurther = 1;         // text table 1: "Cancel"
// The recipe grid of 5 by 2 cells runs from y 36 to 136 and the material grid of 4 by 2 from 146
// to 246, which leaves the button row at 256 clear. A larger pitch would make them overlap.
constexpr float kCellPitch = 50.0f;

// Returns null when the allocation fails. Build stores that null as well, so an index into the
// cell vectors still matches the place in the grid.
CRecipeItemCell* AddCell(CUIElement& owner, float x, float y)
{
    CRecipeItemCell* cell = new (std::nothrow) CRecipeItemCell();
    if (cell == nullptr)
        return nullptr;
    owner.AddChild(cell);
    cell->Create();
    cell->SetDragEnabled(false);
    cell->SetPosition(CUIPoint(x, y));
    cell->Show();
    return cell;
}

} // namespace

// ---------------------------------------------------------------- item cell

int CRecipeItemCell::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA && msg.nSubId == CUIPagedList::kRefreshEvent) {
        // The -1 and false also remove a count and short mark left by an earlier item.
        ShowItem(static_cast<int32_t>(msg.anParam[0]), -1, false);
        return 1;
    }
    return CUIIconSlot::HandleMessage(msg);
}

void CRecipeItemCell::ShowItem(int32_t itemId, int32_t count, bool bShort)
{
    // Stored before the early returns, so GetItemId and IsMarkedShort answer for the latest call
    // even when no icon could be set.
    m_nItemId = itemId;
    m_nShort = bShort ? 1 : 0;
    auto* button = dynamic_cast<CUIIconButton*>(GetButton());
    if (button == nullptr)
        return;
    const CDataTable* items = g_DataTableRegistry.GetItemTable();
    // A missing table, an id of 0 or below and an id without a row all take the same path and
    // clear the icon.
    const CTableRowRef row = items != nullptr && itemId > 0 ? items->FindRow(&itemId) : CTableRowRef();
    if (!row.IsValid()) {
        button->ClearItemIcon();
        return;
    }
    // A count of 0 is still drawn: it passes 0 and true, while -5 passes -1 and false.
    button->SetItemIconEx(row.GetInt(0), count < 0 ? -1 : count, bShort ? 1 : 0, count >= 0);
}

// ---------------------------------------------------------------- panel

CRecipePanel::CRecipePanel(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
}

void CRecipePanel::Build()
{
    SetSize(CUIPoint(270.0f, 292.0f));

    m_pSkillChoice = AddRecipePart<CUIComboBox>(*this, 10.0f, 8.0f, 180.0f, 20.0f);
    if (m_pSkillChoice != nullptr) {
        // The parts of the choice are made by Create and sized by SetSize.
        m_pSkillChoice->Create();
        m_pSkillChoice->SetSize(CUIPoint(180.0f, 20.0f));
    }

    m_pRecipeList = AddRecipePart<CRecipeList>(*this, 10.0f, 36.0f, kCellPitch * kRecipeColumns, kCellPitch * kRecipeRows);
    if (m_pRecipeList != nullptr) {
        std::vector<CUISlot*> cells;
        for (int k = 0; k < kRecipeColumns * kRecipeRows; ++k) {
            // The remainder gives the column and the quotient the row: k = 7 is column 2, row 1,
            // placed at (110, 86).
            CRecipeItemCell* cell = AddCell(*this, 10.0f + kCellPitch * float(k % kRecipeColumns),
                                            36.0f + kCellPitch * float(k / kRecipeColumns));
            m_RecipeCells.push_back(cell);
            cells.push_back(cell);
        }
        m_pRecipeList->Configure(cells, kRecipeRows, kRecipeColumns, true, nullptr);
    }

    m_pMaterialList = AddRecipePart<CUIPagedList>(*this, 10.0f, 146.0f, kCellPitch * kMaterialColumns, kCellPitch * 2.0f);
    if (m_pMaterialList != nullptr) {
        std::vector<CUISlot*> cells;
        for (int k = 0; k < kMaterialCells; ++k) {
            CRecipeItemCell* cell = AddCell(*this, 10.0f + kCellPitch * float(k % kMaterialColumns),
                                            146.0f + kCellPitch * float(k / kMaterialColumns));
            if (cell != nullptr)
                cell->SetClickSelects(false);
            m_MaterialCells.push_back(cell);
            cells.push_back(cell);
        }
        m_pMaterialList->Configure(cells, kMaterialCells / kMaterialColumns, kMaterialColumns, false, nullptr);
    }

    m_pQuantity = AddRecipePart<CUINumberLabel>(*this, 10.0f, 258.0f, 50.0f, 22.0f);
    if (m_pQuantity != nullptr)
        m_pQuantity->SetValue(1);
    m_pMakeButton = AddRecipeButton(*this, GetText1(kTextMake), 70.0f, 256.0f, 90.0f, 26.0f);
    m_pFurther = AddRecipeButton(*this, GetText1(kTextFurther), 170.0f, 256.0f, 90.0f, 26.0f);
}

void CRecipePanel::FillSkillChoices(const std::vector<int32_t>& skillIds)
{
    if (m_pSkillChoice == nullptr)
        return;
    // Added before the data checks, so this entry is there even without the skill table or book.
    // Nothing is cleared first, so a second call adds to what the choice already holds.
    m_pSkillChoice->AddItem(GetText3(kTextAllSkills), 0);
    const CDataTable* skills = g_DataTableRegistry.GetTableFD38E805();
    const CSkillBook* book = GetTargetActionSource().GetSkillBook();
    if (skills == nullptr || book == nullptr)
        return;
    for (int32_t id : skillIds) {
        const CSkillRecord* skill = book->FindSkill(static_cast<uint32_t>(id));
        if (!skills->FindRow(&id).IsValid() || skill == nullptr)
            continue;
        std::wstring name;
        skill->GetNameText(name);
        // A data table's text may be long; the entry takes a bounded copy.
        if (name.size() > static_cast<size_t>(kSkillNameUnits))
            name.resize(kSkillNameUnits);
        m_pSkillChoice->AddItem(name.c_str(), id);
    }
}

// The range is checked as int, since a negative k cast to size_t would become a huge index. An
// index in range can still give null if that cell could not be allocated.
CRecipeItemCell* CRecipePanel::GetMaterialCell(int k) const
{
    return k >= 0 && k < static_cast<int>(m_MaterialCells.size()) ? m_MaterialCells[static_cast<size_t>(k)] : nullptr;
}

CRecipeItemCell* CRecipePanel::GetRecipeCell(int k) const
{
    return k >= 0 && k < static_cast<int>(m_RecipeCells.size()) ? m_RecipeCells[static_cast<size_t>(k)] : nullptr;
}
