/*
 * Builds the item pick prompt from the source's record and answers with the index of the chosen
 * slot. Fill lays out title, prompt, slot row and buttons from top to bottom, each placed by the
 * bottom of the prompt view, and returns false as soon as a needed part is lacking. After that the
 * slot panel reports to this window, which keeps the OK button in step with the selection and
 * passes the final choice to the hub.
 */
#include "Client/UI/Windows/InfoPopup/InfoPickPopup.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Controls/UISlotPanel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/InfoPopup/InfoItemTooltip.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupText.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kTitleText = 1089;
constexpr int kOkText = 0;
constexpr int kItemPopupKind = 3;
constexpr int kHighlightSkin = 85;
constexpr int kSelectionSkin = 86;
constexpr int kThirdSkin = 145;
constexpr int kCellSkin = 84;
// Item icon n is UI image n + 414.
constexpr int kItemIconBase = 414;

} // namespace

bool CInfoPickPopup::Fill(IInfoPopupSource& source)
{
    const int n = std::clamp<int>(source.GetItemCount(), 0, kMaxItems);
    if (n == 0)
        return false;
    BeginLayout();
    const std::wstring prompt = CopyPromptText(source.GetPromptText());
    // The widest need wins: the 228 floor, the prompt, or the slots. Six slots need 6 * 44 + 42 =
    // 306, which WindowWidth rounds up to 60 + 252 = 312.
    const int width = WindowWidth(std::max({228, 60 + PromptBlock(prompt.c_str()), n * 44 + 42}));

    if (!AddTitleBar(GetText3(kTitleText), width, 12.0f, 14.0f))
        return false;
    if (!AddPromptView(prompt.c_str(), width, 14.0f, 42.0f, false))
        return false;
    const float viewBottom = PromptBottom();

    CUISlotPanel* panel = new (std::nothrow) CUISlotPanel();
    if (panel == nullptr)
        return false;
    // The panel becomes a child before Create runs, so when Create fails it is left to the window,
    // which the hub destroys after a false Fill.
    AddChild(panel);
    if (!panel->Create(1, n, kItemPopupKind))
        return false;
    m_pPanel = panel;
    m_nSlots = n;
    const CUIImageTable& t = g_UIImageTable;
    panel->Configure(CUIPoint(50.0f, 50.0f), -2.0f, -2.0f, t.GetFrameSkin(kHighlightSkin),
                     t.GetFrameSkin(kSelectionSkin), t.GetFrameSkin(kThirdSkin), CUIPoint(4.0f, 4.0f),
                     CUIPoint(54.0f, 54.0f), CUIPoint(-7.0f, -7.0f));
    if (CUISlotGrid* grid = panel->GetGrid())
        grid->SetPosition(CUIPoint(0.0f, 0.0f));
    panel->SetCellsBackground(t.GetFrameSkin(kCellSkin));
    // Slots lie 44 pixels apart. Six give a panel of 262, which starts at x = 25 in a window 312
    // wide.
    const float panelW = float(n * 44 - 2);
    panel->SetSize(CUIPoint(panelW, 50.0f));
    panel->SetPosition(CUIPoint((float(width) - panelW) * 0.5f, viewBottom + 6.0f));

    const CDataTable* items = g_DataTableRegistry.GetItemTable();
    if (items == nullptr)
        return false;
    for (int m = 0; m < n; ++m) {
        const int32_t itemId = source.GetItemId(m);
        CUISlot* cell = panel->GetCell(m);
        // An item id of 0 leaves its slot empty but in place, so the slot index stays equal to the
        // item's index in the record.
        if (itemId == 0 || cell == nullptr)
            continue;
        const int32_t key[1] = {itemId};
        const CTableRowRef row = items->FindRow(key);
        if (row.IsValid() && cell->GetButton() != nullptr) {
            cell->GetButton()->SetIconById(row.GetInt(0) + kItemIconBase, -1.0f, -1.0f);
            // An item whose table row has 0 in column 2 gets the count -1 instead of the record's
            // amount.
            cell->GetButton()->SetCount(row.GetInt(2) != 0 ? source.GetItemAmount(m) : -1);
        }
        cell->SetClickSelects(true);
        cell->SetEntry(itemId);
    }
    panel->SetNotifyCommand(0, kCommandItemHover);
    panel->SetNotifyCommand(1, kCommandSelected);
    panel->SetNotifyCommand(2, kCommandSelect);
    panel->SetNotifyCommand(3, kCommandUnselected);
    panel->SetListener(this);
    panel->Show();

    const float buttonY = viewBottom + 6.0f + 50.0f + 8.0f;
    // The pair takes 96 + 4 + 96 = 196 pixels. In a window 312 wide OK starts at 58 and Cancel at
    // 158.
    const float okX = float((width - 196) / 2);
    m_pOk = AddButton(GetText1(kOkText), okX, buttonY, kCommandOk, this);
    m_pCancel = AddCancelButton(okX + 100.0f, buttonY);
    if (m_pOk == nullptr || m_pCancel == nullptr)
        return false;
    // Nothing has been picked yet; the kCommandSelected notice enables the button.
    m_pOk->SetDisabled(true);
    AddToTabOrder(panel);
    AddToTabOrder(m_pOk);
    FinishLayout(width, buttonY + 24.0f + 14.0f);
    return true;
}

void CInfoPickPopup::Reset()
{
    m_pPanel = nullptr;
    m_pOk = nullptr;
    m_pCancel = nullptr;
    m_nSlots = 0;
}

void CInfoPickPopup::PrintRects() const
{
    for (int m = 0; m < m_nSlots && m_pPanel != nullptr; ++m)
        PrintMenuRect("info-prompt-pick", m, m_pPanel->GetCell(m));
    if (m_pOk != nullptr)
        PrintMenuRect("info-prompt-ok", m_pOk);
    if (m_pCancel != nullptr)
        PrintMenuRect("info-prompt-cancel", m_pCancel);
}

int CInfoPickPopup::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CInfoPopupContent::HandleMessage(msg);
    // Read from the panel and not from the message, so an unselected notice that arrives while
    // another slot is selected does not disable OK.
    const bool selected = m_pPanel != nullptr && m_pPanel->GetSelectedCell() >= 0;
    switch (msg.nSubId) {
    case kCommandSelected:
        if (m_pOk != nullptr && selected)
            m_pOk->SetDisabled(false);
        return 1;
    case kCommandSelect:
        if (m_pPanel != nullptr && msg.anParam[0] >= 0)
            m_pPanel->SelectCell(static_cast<int32_t>(msg.anParam[0]));
        return 1;
    case kCommandUnselected:
        if (m_pOk != nullptr && !selected)
            m_pOk->SetDisabled(true);
        return 1;
    case kCommandItemHover:
        ShowInfoItemTooltip(static_cast<int32_t>(msg.anParam[0]), static_cast<int32_t>(msg.anParam[1]));
        return 1;
    case kCommandOk:
        // The hub adds 1 to the index for its request: slot 2 goes out as 3, and -1 for no
        // selection as 0. It also closes the current prompt during this call, so no work on the
        // children should follow it.
        HandToHub(msg, m_pPanel != nullptr ? m_pPanel->GetSelectedCell() : -1);
        return 1;
    default:
        return CInfoPopupContent::HandleMessage(msg);
    }
}
