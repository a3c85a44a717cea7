/*
 * Builds and fills a bar of ten slot cells with a page number to their left and key names below
 * them. Build creates the child controls; Refresh then reads the page back from the label, looks
 * up each cell's macro in the registered controller's slot table and passes it to SetSlot or
 * ClearSlot. The bar keeps no copy of the slot table or the page, so whoever changes the page has
 * to set the label before calling Refresh. The child pointers are null before Build and again
 * after OnDestroy, which is why the refreshing methods check them.
 */
#include "Client/UI/Windows/Macro/MacroBar.h"

#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Input/KeyBindingText.h"
#include "Client/UI/Windows/Macro/MacroController.h"

#include <cmath>
#include <new>
#include <string>

namespace {

constexpr int kSlotSkin = 84;        // the icon slots' background
constexpr int kHighlightSkin = 85;
constexpr int kBarSkin = 129;
constexpr float kCellSize = 46.0f;
constexpr float kIconOffset = 3.0f;
constexpr float kFirstCellX = 34.0f;

// The macro controller whose slot table the bar shows; null when none is registered.
const CMacroController* Controller()
{
    // Looked up on each call, so the bar holds no pointer that could outlive the controller.
    return dynamic_cast<const CMacroController*>(g_UIControllerManager.GetController(CMacroController::kControllerId));
}

} // namespace

// ---------------------------------------------------------------- cells

bool CMacroSlot::Create()
{
    // A second call keeps the existing button instead of adding another child.
    if (m_pButton != nullptr)
        return true;
    auto* button = new (std::nothrow) CMacroSlotButton();
    if (button == nullptr)
        return false;
    m_pButton = button;
    AddChild(button);
    button->SetPosition(CUIPoint(kIconOffset, kIconOffset));
    // The button is inset by 3 on each side: 46 - 2 x 3 = 40 square.
    button->SetSize(CUIPoint(kCellSize - 2.0f * kIconOffset, kCellSize - 2.0f * kIconOffset));
    // The highlight has the size of the whole cell, so its offset of -3 takes back the button's
    // inset.
    button->SetHighlightSkin(g_UIImageTable.GetFrameSkin(kHighlightSkin), CUIPoint(kCellSize, kCellSize),
                             CUIPoint(-kIconOffset, -kIconOffset));
    button->Show();
    SetSize(CUIPoint(kCellSize, kCellSize));
    m_OverlaySkin = g_UIImageTable.GetFrameSkin(kSlotSkin);
    return true;
}

CMacroSlotButton* CMacroSlot::GetMacroButton() const
{
    return dynamic_cast<CMacroSlotButton*>(m_pButton);
}

CUISlot* CMacroSlotGrid::CreateCell()
{
    auto* cell = new (std::nothrow) CMacroSlot();
    // A cell that fails to create its button is deleted here, so the grid gets either a complete
    // cell or null.
    if (cell != nullptr && !cell->Create()) {
        delete cell;
        return nullptr;
    }
    return cell;
}

// ---------------------------------------------------------------- bar

CMacroBar::CMacroBar(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
    SetTypeCode(kTypeCode);
}

void CMacroBar::OnDestroy()
{
    // The pointers are nulled before the base class tears the window down, so a later Refresh or
    // ShowKeys finds null rather than a dead control.
    m_pPageLabel = nullptr;
    m_pGrid = nullptr;
    for (CUILabel*& label : m_apKeyLabels)
        label = nullptr;
    CUIWindow::OnDestroy();
}

bool CMacroBar::Build()
{
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kBarSkin));
    // Width is 34 + 10 x (46 + 2) + 6 = 520, height 46 + 26 = 72.
    SetSize(CUIPoint(kFirstCellX + kCells * (kCellSize + 2.0f) + 6.0f, kCellSize + 26.0f));

    m_pPageLabel = new (std::nothrow) CUINumberLabel();
    if (m_pPageLabel == nullptr)
        return false;
    AddChild(m_pPageLabel);
    // Centres the 16 high label on the cell row: 6 + 23 - 8 = 21.
    m_pPageLabel->SetPosition(CUIPoint(6.0f, 6.0f + kCellSize / 2.0f - 8.0f));
    m_pPageLabel->SetSize(CUIPoint(22.0f, 16.0f));
    m_pPageLabel->SetValue(1);
    m_pPageLabel->Show();

    m_pGrid = new (std::nothrow) CMacroSlotGrid();
    if (m_pGrid == nullptr)
        return false;
    AddChild(m_pGrid);
    m_pGrid->SetCellSize(CUIPoint(kCellSize, kCellSize));
    m_pGrid->SetSpacing(CUIPoint(2.0f, 2.0f));
    if (!m_pGrid->Create(kCells, kCells, kBarSlotDragKind, 0))
        return false;
    m_pGrid->SetPosition(CUIPoint(kFirstCellX, 6.0f));
    m_pGrid->SetSize(m_pGrid->GetGridSize());
    m_pGrid->LayoutCells();
    m_pGrid->Show();

    for (int i = 0; i < kCells; ++i) {
        auto* label = new (std::nothrow) CUILabel();
        if (label == nullptr)
            return false;
        AddChild(label);
        m_apKeyLabels[i] = label;
        // The step of 46 + 2 matches the grid's cell size and spacing, so label i sits under cell
        // i: label 3 starts at 34 + 3 x 48 = 178.
        label->SetPosition(CUIPoint(kFirstCellX + float(i) * (kCellSize + 2.0f), 8.0f + kCellSize));
        label->SetSize(CUIPoint(kCellSize, 14.0f));
        label->Show();
    }
    return true;
}

void CMacroBar::ClearSlot(CUIElement* slot)
{
    // The cast yields null for a null slot too, so Refresh can pass the result of GetCell
    // unchecked.
    auto* cell = dynamic_cast<CMacroSlot*>(slot);
    if (cell == nullptr)
        return;
    cell->SetTooltipText(L"");
    if (CMacroSlotButton* button = cell->GetMacroButton()) {
        button->SetTooltipText(L"");
        button->ClearIcon();
        button->SetMacroIndex(-1);
    }
}

void CMacroBar::SetSlot(int n, int32_t macro)
{
    CUISlot* cell = m_pGrid != nullptr ? m_pGrid->GetCell(n) : nullptr;
    auto* macroCell = dynamic_cast<CMacroSlot*>(cell);
    if (macroCell == nullptr)
        return;
    // An index outside the macro store yields null, which is how a caller empties a cell through
    // this method.
    const S_MACRO* record = CMacroController::GetMacro(macro);
    if (record == nullptr) {
        ClearSlot(macroCell);
        return;
    }
    CMacroSlotButton* button = macroCell->GetMacroButton();
    if (button == nullptr)
        return;
    // The record's name is terminated within its field.
    macroCell->SetTooltipText(record->szName);
    button->SetTooltipText(record->szName);
    button->SetPosition(CUIPoint(kIconOffset, kIconOffset));
    button->SetIconById(record->nIcon + kIconImageBase);
    button->SetMacroIndex(macro + 1);
}

void CMacroBar::Refresh()
{
    const CMacroController* controller = Controller();
    // The label holds the page as a number; the cells read page (page - 1) x 10 + n of the table.
    const double value = m_pPageLabel != nullptr ? m_pPageLabel->GetNumber() : 0.0;
    // Truncation drops a fraction, so 2.9 gives page 2. Without a label the page is 0, which fails
    // the range check below and clears the cells.
    const auto page = static_cast<int32_t>(std::trunc(value));
    for (int n = kCells - 1; n >= 0; --n) {
        const bool onTable = controller != nullptr && page >= 1 && page <= CMacroController::kPages;
        // Page 3, cell 4 reads entry (3 - 1) x 10 + 4 = 24.
        const int32_t macro = onTable ? controller->GetSlotAt((page - 1) * CMacroController::kSlotsPerPage + n) : -1;
        // The unsigned comparison turns -1 into a huge number, so one test rejects both an empty
        // slot and an index past the store.
        if (static_cast<uint32_t>(macro) < static_cast<uint32_t>(CMacroController::kMacroCount))
            SetSlot(n, macro);
        else if (m_pGrid != nullptr)
            ClearSlot(m_pGrid->GetCell(n));
    }
    ShowKeys();
}

void CMacroBar::ShowKeys()
{
    for (int i = 0; i < kCells; ++i) {
        std::wstring text;
        // Labels from the stopping point on keep the text they had before.
        if (!BuildKeyBindingText(kFirstKeyAction + i, text) || m_apKeyLabels[i] == nullptr)
            return;
        m_apKeyLabels[i]->SetText(text.c_str());
    }
}
