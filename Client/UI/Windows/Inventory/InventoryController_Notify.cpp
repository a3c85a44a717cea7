// What the inventory controller puts into the controls registered under its binding ids. Every
// case acts only on the control types it names and leaves other controls unchanged; the cases
// for a paged list (12), a slot grid with a visible cell count (25) and a bag-page opener (47)
// have nothing to act on, since no control carries those types.
#include "Client/UI/Windows/Inventory/InventoryController.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Input/KeyBindingText.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Tooltip/ItemPreviewWindow.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compared with GetTypeCode before a control is cast to CUIWindow with static_cast, which checks
// nothing itself.
constexpr int32_t kTypeWindow = 36;
// A slot's information state once its details have arrived.
constexpr int32_t kInfoLoaded = 1;
constexpr uint32_t kEnchantValueTable = 0xEC37AF07u;
constexpr int32_t kMaxEnchant = 99;
constexpr uint32_t kVerticalResizeStyle = 0x4000;
constexpr uint32_t kFeeShortColour = 0xFFFF6C6Cu;
constexpr uint32_t kPlainColour = 0xFFFFFFFFu;
constexpr float kPageWidth = 264.0f;
constexpr float kPageHeight = 284.0f;
constexpr float kGridHeight = 272.0f;
constexpr int kFirstQuickAction = 140;

CUIIconButton* IconButtonOf(CUIElement* control)
{
    // Null when the control is no slot or the slot's button is no icon button. Each fill that uses
    // it then leaves the icon alone.
    auto* slot = dynamic_cast<CUISlot*>(control);
    return slot != nullptr ? dynamic_cast<CUIIconButton*>(slot->GetButton()) : nullptr;
}

void SetTakesInput(CUIElement* control, bool takes)
{
    // The state bit has the opposite sense: taking input means clearing the transparent bit.
    control->SetStateBits(UI_STATE_MOUSE_TRANSPARENT, !takes);
}

void ShowToFront(CUIElement* window, int sound)
{
    // The sound plays only on the change from hidden to shown, so refreshing an open dialog raises
    // it silently.
    if (window->IsOwnHidden()) {
        window->Show();
        window->RaiseToTop();
        PlayUISound(sound, false);
    } else {
        window->RaiseToTop();
    }
}

void CentreOnScreen(CUIElement* window)
{
    window->SetPositionAligned(CUIPoint(0.5f, 0.5f, CUIPoint::UNIT_SCREEN), 0.5f, 0.5f);
}

int32_t RoundedRows(int32_t capacity)
{
    // Rounds up to rows of five after clamping to 0..20: 0 gives 0, 1 gives 1, 12 gives 16 / 5 =
    // 3, and both 20 and 30 give 4.
    return (std::max(0, std::min(20, capacity)) + 4) / 5;
}

} // namespace

// Refills every control registered under one id from the controller's current state, so state has
// to be changed before the call. The low 16 bits choose the fill and the high 16 must be this
// controller's. Only FillEnchantBox uses force.
void CInventoryController::Notify(int32_t bindingId, int force)
{
    const std::vector<S_UI_BINDING_REF>* found = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (found == nullptr || (bindingId >> 16) != (MakeBindingId(kControllerId, 0) >> 16))
        return;
    // A fill may show or hide windows; the list is copied so that it cannot change under the loop.
    const std::vector<S_UI_BINDING_REF> controls = *found;
    const int32_t n = bindingId & 0xFFFF;
    for (const S_UI_BINDING_REF& ref : controls) {
        CUIElement* control = ref.pControl;
        if (control == nullptr)
            continue;
        const int32_t type = control->GetTypeCode();
        // Each bag page has 20 consecutive ids, one per cell, with one id left out between pages.
        // Id 0x1B falls in the second range and gives 0x1B - 0x16 = 5, so page 1, cell 5.
        if (n >= 0x01 && n <= 0x14) {
            FillCell(control, 0, n - 0x01);
        } else if (n >= 0x16 && n <= 0x29) {
            FillCell(control, 1, n - 0x16);
        } else if (n >= 0x2B && n <= 0x3E) {
            FillCell(control, 2, n - 0x2B);
        } else if (n == 0x40) {
            if (type == UI_CONTROL_NUMBER_LABEL)
                static_cast<CUINumberLabel*>(control)->SetUnsignedValue(Source().GetMoney());
        } else if (n == 0x41) {
            if (type == UI_CONTROL_NUMBER_LABEL) {
                auto* label = static_cast<CUINumberLabel*>(control);
                // Read once, so that the number shown and the colour chosen come from the same
                // fee.
                const uint32_t fee = Source().GetFeeAmount();
                label->SetUnsignedValue(fee);
                // The test is strict: with a fee of 500, money of 500 keeps the plain colour and
                // 499 turns it to the short colour.
                label->SetTextColour(CColor32::FromArgb(Source().GetMoney() < fee ? kFeeShortColour : kPlainColour));
            }
        } else if (n >= 0x42 && n <= 0x44) {
            if (type == UI_CONTROL_NUMBER_LABEL) {
                const int32_t page = n - 0x42;
                int32_t occupied = 0;
                // Counts all cells of the page, whatever its capacity, and adds 1 per occupied
                // cell rather than its item count.
                for (int32_t c = 0; c < kCellsPerPage; ++c)
                    occupied += ReadSlot(SlotOf(page, c)).nCount != 0 ? 1 : 0;
                // The page's capacity goes through SetSecondValue in FillCapacity, so a label that
                // shows both needs both ids.
                static_cast<CUINumberLabel*>(control)->SetValue(occupied);
            }
        } else if (n >= 0x45 && n <= 0x47) {
            FillCapacity(control, n - 0x45);
        } else if (n == 0x48) {
            FillDialog(control, m_nDiscardSlot, m_DiscardPos, false);
        } else if (n == 0x49) {
            FillDialog(control, m_nSplitSlot, m_SplitPos, true);
        } else if (n == 0x4A || n == 0x4B) {
            FillCombinePanel(control, n == 0x4A ? 1 : 2);
        } else if (n >= 0x4E && n <= 0x58) {
            FillEquipmentSlot(control, n - 0x4E);
        } else if (n == 0x59) {
            FillPlainSlot(control, kFirstBagSlot);
        } else if (n == 0x5A || n == 0x5B) {
            FillBlockedBox(control, n == 0x5A ? 1 : 2);
        } else if (n >= 0x5F && n <= 0x62) {
            FillQuickSlot(control, n - 0x5F);
        } else if (n >= 0x64 && n <= 0x68) {
            FillKeyText(control, n - 0x64);
        } else if (n >= 0x6B && n <= 0x6D) {
            FillPageList(control, n - 0x6B);
        } else if (n >= 0x6E && n <= 0x70) {
            FillListPresentation(control, n - 0x6E);
        } else if (n >= 0x71 && n <= 0x73) {
            FillGridPresentation(control, n - 0x71);
        } else if (n >= 0x74 && n <= 0x76) {
            // This range and the next test no control type and do not use the page: whatever is
            // registered under them is enabled here or disabled below.
            control->SetDisabled(false);
        } else if (n >= 0x77 && n <= 0x79) {
            control->SetDisabled(true);
        } else if (n == 0x7C) {
            FillEnchantBox(control, force);
        } else if (n == 0x7D) {
            // FillCombinePanel sends this id when it opens the mode 1 panel, which disables the
            // windows bound to it; 0x7E enables them again. Windows already in the wanted state
            // are skipped.
            if (type == kTypeWindow && !control->IsDisabled())
                control->SetDisabled(true);
        } else if (n == 0x7E) {
            if (type == kTypeWindow && control->IsDisabled())
                control->SetDisabled(false);
        }
        // 0x080069 and 0x08006A act on bag-page openers (type 47) only: nothing to do.
    }
}

// ---------------------------------------------------------------- cells and slots

void CInventoryController::FillCell(CUIElement* control, int32_t page, int32_t cell)
{
    // Two numberings are in use: the slot addresses the inventory through ReadSlot, while m_aCells
    // runs from 0 over all pages, so that page 1, cell 0 is entry kCellsPerPage.
    const int32_t slot = SlotOf(page, cell);
    S_CELL& state = m_aCells[page * kCellsPerPage + cell];
    // While this flag is set, the predicted icon and count are shown instead of what ReadSlot
    // returns.
    const bool predicted = (state.uFlags & CELL_PREDICTED) != 0;
    const bool busy = (state.uFlags & (CELL_BUSY | CELL_IN_USE)) != 0;
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
    const int32_t type = control->GetTypeCode();
    if (type == UI_CONTROL_LIST_VIEW) {
        // For a list the fill writes to the page's source, keyed by slot, and not to the control
        // itself.
        CUIKeyedEntrySource& source = m_aPageSources[page];
        if (predicted) {
            // The row draws its own image as UI image 414 + n, as an icon slot draws item icon n.
            source.SetEntry(slot, state.nPredictedIcon, state.nPredictedCount, state.szPredictedName);
        } else {
            // The record keeps only a pointer to its name. The name is therefore copied into the
            // cell state, which outlives this call, whereas view is gone on return. The last unit
            // is left out of the copy and set to the terminator below.
            std::copy(std::begin(view.item.szName), std::end(view.item.szName) - 1, state.szShownName);
            state.szShownName[kNameUnits] = L'\0';
            state.record.nItemId = view.bHasItem ? view.item.nItemId : 0;
            state.record.pszName = state.szShownName;
            // Despite its name this call also fills the row: an occupied slot passes its record
            // and count, an empty one null and 0.
            source.ClearEntry(slot, view.bHasItem ? &state.record : nullptr, view.bHasItem ? view.nCount : 0);
        }
        // Set after either branch, so a predicted row is marked busy in the same way: 0 for busy,
        // 1 for free.
        source.SetEntryValue(slot, busy ? 0 : 1);
        return;
    }
    if (type != UI_CONTROL_ICON_SLOT)
        return;
    auto* slotControl = static_cast<CUISlot*>(control);
    CUIIconButton* button = IconButtonOf(control);
    if (button == nullptr)
        return;
    // A prediction comes before the real item, and it is drawn without the item's two marks, which
    // are known only from the view.
    if (predicted)
        button->SetItemIconEx(state.nPredictedIcon, state.nPredictedCount, 0, false);
    else if (view.bHasItem)
        button->SetItemIcon(view.item.nIconId, view.nCount, view.item.anMarks[0], view.item.anMarks[1], false);
    else
        button->ClearItemIcon();
    slotControl->SetSelected((state.uFlags & CELL_PICKED) != 0);
    // A busy cell lets the mouse through and is dimmed. Both are set on each fill, so a cell that
    // is no longer busy recovers at the next notification.
    SetTakesInput(control, !busy);
    if (busy)
        button->SetIconTintDimmed();
    else
        button->SetIconTintNormal();
    // A predicted icon is skipped, because the cooldown is read from the slot's real contents,
    // which may be another item.
    if (!predicted && (state.uFlags & CELL_COOLDOWN_REFRESH)) {
        float total = 0.0f, remaining = 0.0f;
        // Without an item or a running cooldown, zero times are sent to stop whatever the button
        // still shows.
        if (view.bHasItem && Source().GetSlotCooldown(slot, total, remaining)) {
            button->StartCooldown(total, remaining);
            if (remaining > 0.0f)
                button->EnableCooldownFlash();
        } else {
            button->StartCooldown(0.0f, 0.0f);
        }
    }
    // Checked last, so the clear wins if both flags are set. The fill does not reset either flag;
    // one left set acts again at the next notification.
    if (state.uFlags & CELL_COOLDOWN_CLEAR)
        button->StartCooldown(0.0f, 0.0f);
}

void CInventoryController::FillEquipmentSlot(CUIElement* control, int32_t e)
{
    if (control->GetTypeCode() != UI_CONTROL_ICON_SLOT)
        return;
    CUIIconButton* button = IconButtonOf(control);
    if (button == nullptr)
        return;
    // The index e serves both m_aEquipment and ReadSlot, since equipment slots have the lowest
    // slot numbers. Ids 0x4E to 0x58 give 0 to 10.
    const S_EQUIPMENT& state = m_aEquipment[e];
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(e);
    if (state.uFlags & CELL_PREDICTED) {
        button->SetItemIconEx(state.nPredictedIcon, state.nPredictedCount, 0, false);
    } else if (view.nCount != 0) {
        int32_t markA = view.item.anMarks[0];
        // The second slot's mark follows the first slot's item while that one is worn out.
        if (e == 1) {
            const S_INVENTORY_SLOT_VIEW first = ReadSlot(0);
            // Only the local copy changes: with a first mark of 0, the second slot is drawn with
            // mark 0 while its item keeps its own value.
            if (first.bHasItem && first.item.anMarks[0] < 1)
                markA = 0;
        }
        button->SetItemIcon(view.item.nIconId, view.nCount, markA, view.item.anMarks[1], false);
    } else {
        button->ClearItemIcon();
    }
    // Unlike a bag cell, an equipment slot is not shown as selected, so any earlier selection is
    // removed on each fill.
    static_cast<CUISlot*>(control)->SetSelected(false);
    const bool busy = (state.uFlags & CELL_BUSY) != 0;
    SetTakesInput(control, !busy);
    if (busy)
        button->SetIconTintDimmed();
    else
        button->SetIconTintNormal();
    // The flag tints come after the dimmed or normal tint and replace it; if both flags are set,
    // the marked tint is applied last and stays.
    if (state.uFlags & SLOT_TINT_CLEAR)
        button->SetIconTint(CColor32::FromArgb(0x00000000u));
    if (state.uFlags & SLOT_TINT_MARKED)
        button->SetIconTint(CColor32::FromArgb(CUIIconButton::kMarkColour));
    // Has to follow the busy handling, because it gives input back even to a busy slot. A slot
    // flagged as having no item is left as it was.
    if ((state.uFlags & SLOT_RELEASE) && !(state.uFlags & SLOT_NO_ITEM)) {
        static_cast<CUIControl*>(control)->SetControlState(0);
        SetTakesInput(control, true);
    }
}

void CInventoryController::FillPlainSlot(CUIElement* control, int32_t slot)
{
    if (control->GetTypeCode() != UI_CONTROL_ICON_SLOT)
        return;
    CUIIconButton* button = IconButtonOf(control);
    if (button == nullptr)
        return;
    // Shows only the real item: predictions, busy state and cooldowns that FillCell would draw are
    // not looked at.
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
    if (view.bHasItem)
        button->SetItemIcon(view.item.nIconId, view.nCount, view.item.anMarks[0], view.item.anMarks[1], false);
    else
        button->ClearItemIcon();
}

void CInventoryController::FillQuickSlot(CUIElement* control, int32_t q)
{
    if (control->GetTypeCode() != UI_CONTROL_ICON_SLOT)
        return;
    CUIIconButton* button = IconButtonOf(control);
    if (button == nullptr)
        return;
    const S_QUICK_SLOT& quick = m_aQuickSlots[q];
    // A negative first slot means that no inventory slot supplies the item. With type 0 the quick
    // slot is empty; otherwise the assigned type is still drawn, using the icon from the item
    // table.
    if (quick.nFirstSlot < 0) {
        if (quick.nItemType == 0) {
            button->ClearItemIcon();
            return;
        }
        // Stays 0 when the table or the row is missing, and the button is still set with that icon
        // and the total.
        int32_t icon = 0;
        if (const CDataTable* items = g_DataTableRegistry.GetItemTable()) {
            const int32_t keys[1] = {quick.nItemType};
            const CTableRowRef row = items->FindRow(keys);
            if (row.IsValid())
                icon = row.GetInt(0);
        }
        button->SetItemIconEx(icon, quick.nTotal, 0, true);
        // With no slot to ask for a cooldown, the time is set to zero so that none is left from an
        // earlier item.
        button->SetCooldownTime(0.0f);
        return;
    }
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(quick.nFirstSlot);
    // The icon comes from the first slot, but the number is the quick slot's own total and not
    // that slot's count.
    button->SetItemIconEx(view.item.nIconId, quick.nTotal, 0, true);
    float total = 0.0f, remaining = 0.0f;
    const bool cooling = Source().GetSlotCooldown(quick.nFirstSlot, total, remaining);
    // The cooldown length is set on each fill, but the animation starts only under the refresh
    // flag, so a mere change of count does not restart it.
    button->SetCooldownTime(cooling ? total : 0.0f);
    if (quick.uFlags & CELL_COOLDOWN_REFRESH) {
        button->StartCooldown(cooling ? total : 0.0f, cooling ? remaining : 0.0f);
        if (cooling && remaining > 0.0f)
            button->EnableCooldownFlash();
    }
    if (quick.uFlags & CELL_COOLDOWN_CLEAR)
        button->StartCooldown(0.0f, 0.0f);
}

void CInventoryController::FillKeyText(CUIElement* control, int32_t index)
{
    if (control->GetTypeCode() != UI_CONTROL_LABEL)
        return;
    // Ids 0x64 to 0x68 give index 0 to 4, so actions 140 to 144. If no text can be built, the
    // label keeps its old one.
    std::wstring text;
    if (BuildKeyBindingText(kFirstQuickAction + index, text))
        static_cast<CUILabel*>(control)->SetText(text.c_str());
}

// ---------------------------------------------------------------- pages

void CInventoryController::FillCapacity(CUIElement* control, int32_t page)
{
    // One capacity change reaches three kinds of control: a number label takes it as second value,
    // a list gains or loses rows, and a page window is resized or hidden.
    const int32_t capacity = GetPageCapacity(page);
    const int32_t type = control->GetTypeCode();
    if (type == UI_CONTROL_NUMBER_LABEL) {
        static_cast<CUINumberLabel*>(control)->SetSecondValue(capacity);
    } else if (type == UI_CONTROL_LIST_VIEW) {
        CUIKeyedEntrySource& source = m_aPageSources[page];
        // Rows are keyed by cell number on top of the key base set in FillPageList. Growing from
        // 10 to 15 adds rows 10 to 14 and shrinking removes them. The HasKey tests prevent
        // duplicate rows and leave the others with their contents.
        for (int32_t c = 0; c < kCellsPerPage; ++c) {
            const int32_t slot = SlotOf(page, c);
            if (c < capacity && !source.HasKey(c))
                source.AddEntry(0, c);
            else if (c >= capacity && source.HasKey(c))
                source.RemoveEntry(c);
            (void)slot;
        }
    } else if (type == kTypeWindow) {
        auto* window = static_cast<CUIWindow*>(control);
        // A page without cells is hidden before any size is worked out, so its size and limits
        // stay as they were.
        if (capacity == 0) {
            window->Hide();
            return;
        }
        const float listHeight = ListHeight(page, capacity);
        const CUIPoint size = window->GetSize();
        // The collapsed state marks the list form of a page window here; FillListPresentation and
        // FillGridPresentation test the same bit.
        if (window->GetWindowState() & UI_WINDOW_COLLAPSED) {
            // The list form only shrinks: at 400 high with a list height of 300, the children are
            // stretched by -100. A window that is already short enough keeps its size.
            if (size.GetPixelY() > listHeight) {
                window->StretchChildren(0, static_cast<int>(listHeight - size.GetPixelY()));
                const CUIPoint newSize(size.GetPixelX(), listHeight);
                window->SetSize(newSize);
                // Remembered so that FillListPresentation brings the list form back at the reduced
                // size and not at the old one.
                m_aPageSizes[page] = newSize;
                window->Layout();
            }
            // Only the height limit follows the capacity; the width limit is read back and kept.
            window->SetMaxSize(CUIPoint(window->GetMaxSize().GetPixelX(), listHeight));
        } else {
            window->SetMaxSize(CUIPoint(window->GetMaxSize().GetPixelX(), listHeight));
            // Takes 48 off the full height of 272 for each row short of four: capacity 20 gives
            // 272, 12 gives three rows and 224, and 5 gives one row and 128.
            window->SetSize(CUIPoint(kPageWidth, kGridHeight - 48.0f * static_cast<float>(4 - RoundedRows(capacity))));
            window->Layout();
        }
    }
}

void CInventoryController::FillPageList(CUIElement* control, int32_t page)
{
    if (control->GetTypeCode() != UI_CONTROL_LIST_VIEW)
        return;
    CUIKeyedEntrySource& source = m_aPageSources[page];
    // Emptying the source also drops its key base: row c is the cell's slot again.
    source.Clear();
    // Has to come after Clear and before the rows are added, so that cell c gets the key
    // SlotOf(page, 0) + c, under which FillCell looks for it.
    source.SetKeyBase(SlotOf(page, 0));
    static_cast<CUIListView*>(control)->SetDataSource(&source);
    const int32_t capacity = GetPageCapacity(page);
    // Creates only the rows. Their items are written by FillCell when the cells' own ids are
    // notified.
    for (int32_t c = 0; c < capacity; ++c)
        source.AddEntry(0, c);
}

void CInventoryController::FillListPresentation(CUIElement* control, int32_t page)
{
    const int32_t type = control->GetTypeCode();
    if (type == UI_CONTROL_LIST_VIEW) {
        control->Show();
        return;
    }
    if (type != kTypeWindow)
        return;
    auto* window = static_cast<CUIWindow*>(control);
    // Only a window that is already collapsed takes the list form; the bit is tested here, not
    // set.
    if (!(window->GetWindowState() & UI_WINDOW_COLLAPSED))
        return;
    const CUIPoint& listSize = m_aPageSizes[page];
    // The children are stretched by the difference between the remembered size and the fixed page
    // size: 300 x 384 against 264 x 284 gives 36 and 100. FillGridPresentation uses the same two
    // constants, so the way back undoes this exactly.
    window->StretchChildren(static_cast<int>(listSize.GetPixelX() - kPageWidth),
                            static_cast<int>(listSize.GetPixelY() - kPageHeight));
    window->SetSize(CUIPoint(listSize.GetPixelX(), listSize.GetPixelY()));
    window->AddStyle(kVerticalResizeStyle);
    // The limit is worked out afresh, since the capacity may have changed while the page was shown
    // as a grid.
    window->SetMaxSize(CUIPoint(window->GetMaxSize().GetPixelX(), ListHeight(page, GetPageCapacity(page))));
    window->Layout();
}

void CInventoryController::FillGridPresentation(CUIElement* control, int32_t page)
{
    const int32_t type = control->GetTypeCode();
    if (type == UI_CONTROL_LIST_VIEW) {
        control->Hide();
        return;
    }
    if (type != kTypeWindow)
        return;
    auto* window = static_cast<CUIWindow*>(control);
    const CUIPoint& restore = window->GetRestoreSize();
    // Acts only on a window that has left the collapsed state and has a restore size; with 0 x 0
    // there is no list size to remember.
    if ((window->GetWindowState() & UI_WINDOW_COLLAPSED) ||
        (restore.GetPixelX() == 0.0f && restore.GetPixelY() == 0.0f))
        return;
    const CUIPoint size = window->GetSize();
    // Measured from the current size, so this has to run before SetSize: a window of 300 x 384
    // stretches its children by -36 and -100.
    window->StretchChildren(static_cast<int>(kPageWidth - size.GetPixelX()), static_cast<int>(kPageHeight - size.GetPixelY()));
    // The list size remembered for FillListPresentation is the restore size, not the size the
    // window has at this moment.
    m_aPageSizes[page] = CUIPoint(restore.GetPixelX(), restore.GetPixelY());
    window->SetSize(CUIPoint(kPageWidth, kGridHeight));
    window->SetPosition(window->GetRestorePos());
    window->RemoveStyle(kVerticalResizeStyle);
    window->Layout();
}

// ---------------------------------------------------------------- dialogs and boxes

void CInventoryController::FillDialog(CUIElement* control, int32_t slot, const CUIPoint& pos, bool split)
{
    // Serves both the discard and the split dialog, each made up of several controls under one id.
    // A slot outside the bag, such as the -1 set on cancelling a split, means closed.
    const int32_t type = control->GetTypeCode();
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
    const bool open = IsBagSlot(slot);
    if (type == UI_CONTROL_NUMBER_EDIT_BOX && split) {
        // The limit is the slot's whole count, and 0 once the dialog is closed. The discard
        // dialog's number box is not touched.
        static_cast<CUINumberEditBox*>(control)->SetMaxInt(open ? view.nCount : 0);
    } else if (type == UI_CONTROL_ICON_SLOT) {
        if (CUIIconButton* button = IconButtonOf(control)) {
            // The split dialog shows the full count of the slot, the discard dialog only the
            // amount about to be thrown away.
            if (open && view.bHasItem)
                button->SetItemIconEx(view.item.nIconId, split ? view.nCount : m_nDiscardCount, 0, false);
            else
                button->ClearItemIcon();
        }
    } else if (type == kTypeWindow) {
        if (open) {
            // Puts the window 10 left of and 34 above the stored point: (200, 100) becomes (190,
            // 66). Each notification while the dialog is open moves it back there.
            control->SetPosition(CUIPoint(pos.GetPixelX() - 10.0f, pos.GetPixelY() - 34.0f));
            ShowToFront(control, 104);
        } else if (control->IsVisible()) {
            control->Hide();
        }
    }
}

void CInventoryController::FillCombinePanel(CUIElement* control, int32_t mode)
{
    if (control->GetTypeCode() != kTypeWindow)
        return;
    // Each panel is bound with its own mode, so changing m_nCombineMode and notifying both ids
    // shows one panel and hides the other.
    if (m_nCombineMode == mode) {
        if (mode == 1)
            if (auto* preview = dynamic_cast<CItemPreviewWindow*>(control))
                FillPreview(*preview);
        // Centred only when opening, so an open panel that has been moved stays in place while its
        // preview is refreshed above.
        if (control->IsOwnHidden()) {
            CentreOnScreen(control);
            control->Show();
            // This nested call is harmless to the loop in Notify, which runs over its own copy of
            // the controls.
            if (mode == 1)
                Notify(MakeBindingId(kControllerId, 0x7D), 0);
        }
    } else if (control->IsVisible()) {
        control->Hide();
    }
}

void CInventoryController::FillPreview(CItemPreviewWindow& preview)
{
    // Slot A holds the modifier, slot B the target. The differences need both items with their
    // information loaded; until then only the target's header is shown, and the information reply
    // refreshes the panel again.
    const S_INVENTORY_SLOT_VIEW a = ReadSlot(m_nCombineSlotA);
    const S_INVENTORY_SLOT_VIEW b = ReadSlot(m_nCombineSlotB);
    // The records belong to this function and are destroyed on return, so Fill may use the raw
    // pointers only during the call.
    const std::unique_ptr<ITooltipItemRecord> modifier =
        a.bHasItem ? Source().MakeTooltipRecord(m_nCombineSlotA) : nullptr;
    const std::unique_ptr<ITooltipItemRecord> target =
        b.bHasItem ? Source().MakeTooltipRecord(m_nCombineSlotB) : nullptr;
    const bool loaded = a.nInfoState == kInfoLoaded && b.nInfoState == kInfoLoaded;
    // The first argument is 1 only with two items whose details have both arrived; if just one is
    // loaded it is 0. An empty slot passes a null record.
    preview.Fill(a.bHasItem && b.bHasItem && loaded ? 1 : 0, modifier.get(), target.get());
}

void CInventoryController::FillBlockedBox(CUIElement* control, int32_t kind)
{
    const int32_t type = control->GetTypeCode();
    // The label takes the message for either kind; only the box below compares its kind with the
    // current one.
    if (type == UI_CONTROL_LABEL) {
        static_cast<CUILabel*>(control)->SetText(m_szMessage);
    } else if (type == CUIMessageBox::kTypeCode) {
        auto* box = static_cast<CUIMessageBox*>(control);
        if (m_nBlockedKind == kind) {
            // The message is replaced even while the box is open, so a second refusal of the same
            // kind updates the text without showing the box again.
            box->SetMessage(m_szMessage);
            if (box->IsOwnHidden())
                box->Show();
        } else if (!box->IsOwnHidden()) {
            box->Hide();
        }
    }
}

void CInventoryController::FillEnchantBox(CUIElement* control, int force)
{
    // Opens only on a forced notification, and an open box is left alone, so its text cannot
    // change while it waits for an answer.
    if (control->GetTypeCode() != CUIMessageBox::kTypeCode || force == 0 || !control->IsOwnHidden())
        return;
    const S_INVENTORY_SLOT_VIEW target = ReadSlot(m_nEnchantTarget);
    const S_INVENTORY_SLOT_VIEW source = ReadSlot(m_nEnchantSource);
    if (!target.bHasItem || !source.bHasItem)
        return;
    const CDataTable* names = g_DataTableRegistry.GetItemTextTable();
    if (!names)
        return;
    // The name is looked up by the target's item id. Without the table or a row the box does not
    // open, unlike a missing value text further down.
    const int32_t nameKey[1] = {target.item.nItemId};
    const CTableRowRef nameRow = names->FindRow(nameKey);
    if (!nameRow.IsValid())
        return;
    const std::wstring name = nameRow.GetText(0);
    wchar_t text[kTextBufferUnits];
    // The stored m_nEnchantValue only chooses the text: 99 takes one that names just the item. In
    // the other text the value comes from a table row found by the source item's own
    // nEnchantValue.
    if (m_nEnchantValue == kMaxEnchant) {
        FormatText(text, GetText3(1445), name.c_str());
    } else {
        // A value without a row of its own names no value, but the box still opens: the window
        // is locked until one of its buttons answers.
        std::wstring valueText;
        if (const CDataTable* values = g_DataTableRegistry.GetTable(kEnchantValueTable)) {
            const int32_t valueKey[1] = {source.item.nEnchantValue};
            const CTableRowRef valueRow = values->FindRow(valueKey);
            if (valueRow.IsValid())
                valueText = valueRow.GetText(0);
        }
        FormatText(text, GetText3(1375), name.c_str(), valueText.c_str());
    }
    auto* box = static_cast<CUIMessageBox*>(control);
    box->SetMessage(text);
    // The buttons answer through messages to the controller's task, 0 for OK and 1 for cancel, and
    // are set before Show so that no click can come without them.
    box->SetButtonMessage(0, S_TASK_MESSAGE(kTaskInventoryController, TASK_KIND_DATA, CMD_ENCHANT_OK));
    box->SetButtonMessage(1, S_TASK_MESSAGE(kTaskInventoryController, TASK_KIND_DATA, CMD_ENCHANT_CANCEL));
    box->Show();
}
