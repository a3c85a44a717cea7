// What the inventory controller does when a bound control fires a notification whose binding
// entry names one of its binding ids. The entry values are set by the window that built the
// control: page and cell in values 2 and 3, an equipment slot in value 2, a quick index in value
// 3, a window or control in values 0 and 1, a list row in value 2 with its rectangle in 5..8.
#include "Client/UI/Windows/Inventory/InventoryController.h"

#include "Client/Base/RootTask.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIWindow.h"

namespace {

// Goes to the item panel with a word naming the kind of place hovered: 0 for a bag cell, 1 for an
// equipment slot, 8 for a quick slot. A hide must carry the same word as the show it ends.
constexpr int32_t kHoverShow = 0x5007C;
constexpr int32_t kHoverHide = 0x5007D;

CUIElement* ElementOf(int32_t classCode, int32_t id)
{
    // Null when the task is not found or is no UI element, so callers have to test the result
    // before using it.
    return dynamic_cast<CUIElement*>(g_RootTask.FindTask(classCode, id));
}

// The screen rectangle of cell `index` of a slot grid, or of the element itself when it is no
// grid or has no such cell.
void CellRect(CUIElement* owner, int32_t index, CUIPoint& pos, CUIPoint& size)
{
    // Starts from the owner and narrows to a cell only if one is found; a null owner leaves both
    // outputs at their default points.
    CUIElement* cell = owner;
    if (auto* grid = dynamic_cast<CUISlotGrid*>(owner))
        if (CUISlot* slot = grid->GetCell(index))
            cell = slot;
    pos = cell != nullptr ? cell->GetScreenPosition() : CUIPoint();
    size = cell != nullptr ? cell->GetSize() : CUIPoint();
}

} // namespace

// Returns 1 when the id was dealt with, even if an empty slot meant that nothing happened, and 0
// for an unknown id or for a page, cell or row slot that fails its check.
int CInventoryController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    const int32_t n = entry.nBindingId & 0xFFFF;
    const int32_t* v = entry.anValues;
    CUIManager& ui = CUIManager::GetBuilt();

    // The list variants name the row in value 2; its entry id is the bag slot.
    if (n >= 0x25 && n <= 0x2C) {
        // The list is the entry's own owner here; values 0 and 1 are not read for the row
        // variants.
        auto* list = dynamic_cast<CUIListView*>(ElementOf(entry.nOwnerClassCode, entry.nOwnerId));
        IUIDataSource* source = list != nullptr ? list->GetDataSource() : nullptr;
        if (source == nullptr)
            return 0;
        const int32_t slot = source->GetEntryId(v[2]);
        // Must come before the division below, since an id outside the bag would give a page and
        // cell that do not exist.
        if (!IsBagSlot(slot))
            return 0;
        // Offset 0 from kFirstBagSlot is page 0, cell 0, and offset kCellsPerPage is page 1, cell
        // 0. OnCellEntry turns the pair back into a slot through SlotOf.
        const int32_t page = (slot - kFirstBagSlot) / kCellsPerPage;
        const int32_t cell = (slot - kFirstBagSlot) % kCellsPerPage;
        switch (n) {
        // Row ids are translated to the matching cell ids. Only 0x29 and 0x2A are handled in
        // place, because their position comes from the row rectangle in values 5 to 8, which
        // CellRect cannot supply.
        case 0x25: OnCellEntry(0x01, entry, page, cell); break;
        case 0x26: OnCellEntry(0x02, entry, page, cell); break;
        case 0x27: OnCellEntry(0x03, entry, page, cell); break;
        case 0x28: OnCellEntry(0x04, entry, page, cell); break;
        case 0x29:
            if (ReadSlot(slot).bHasItem) {
                CUIPoint pos(static_cast<float>(v[5]), static_cast<float>(v[6]));
                CUIPoint size(static_cast<float>(v[7]), static_cast<float>(v[8]));
                // The rectangle travels as two addresses of locals, so the panel has to read it
                // before SendToPanel returns.
                SendToPanel(kTaskHudItemPanel, kHoverShow, 0, page, cell, slot, reinterpret_cast<TaskPayloadWord>(&pos),
                            reinterpret_cast<TaskPayloadWord>(&size));
            }
            break;
        case 0x2A:
            if (!ui.IsDragging())
                OpenSplitDialog(slot, CUIPoint(static_cast<float>(v[5]), static_cast<float>(v[6])));
            break;
        case 0x2B: OnCellEntry(0x07, entry, page, cell); break;
        case 0x2C: OnCellEntry(0x0E, entry, page, cell); break;
        default: break;
        }
        return 1;
    }

    switch (n) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x0D:
    case 0x0E:
    case 0x10:
        // OnCellEntry does not check its page and cell, so values set by the control are tested
        // here first.
        if (!IsCell(v[2], v[3]))
            return 0;
        OnCellEntry(n, entry, v[2], v[3]);
        return 1;
    case 0x09:
        // An id that names no window is ignored but still counts as handled.
        if (auto* window = dynamic_cast<CUIWindow*>(ElementOf(v[0], v[1])))
            window->RequestClose();
        return 1;
    case 0x0A: CombineOk(); return 1;
    case 0x0B: CombineContinue(); return 1;
    case 0x0C: CombineCancel(); return 1;
    case 0x11: {
        // The amount is read from the box only at confirmation; without a box, SplitOk gets 0.
        const auto* box = dynamic_cast<CUINumberEditBox*>(ElementOf(v[0], v[1]));
        SplitOk(box != nullptr ? box->GetInt() : 0);
        return 1;
    }
    case 0x12:
        // Reset before the notification, because FillDialog reads this slot to decide whether the
        // split dialog stays open.
        m_nSplitSlot = -1;
        Notify(MakeBindingId(kControllerId, 0x49), 0);
        return 1;
    case 0x13: DiscardSend(); return 1;
    case 0x14: DiscardCancel(); return 1;
    case 0x15: DropOnEquipmentSlot(v[2]); return 1;
    case 0x16: Unequip(v[2]); return 1;
    case 0x17: ShowEquipmentTooltip(v[2]); return 1;
    case 0x19:
        ResetSelection();
        SendToPanel(kTaskHudItemPanel, kHoverHide, 1);
        return 1;
    case 0x1B: TargetClick(v[2]); return 1;
    case 0x1C:
        // Equipment slots share the numbering of ReadSlot from 0 upwards, so value 2 serves as
        // both the range-checked index and the slot.
        if (v[2] >= 0 && v[2] < kEquipmentSlots && ReadSlot(v[2]).bHasItem) {
            CUIElement* owner = ElementOf(v[0], v[1]);
            CUIPoint pos = owner != nullptr ? owner->GetScreenPosition() : CUIPoint();
            CUIPoint size = owner != nullptr ? owner->GetSize() : CUIPoint();
            SendToPanel(kTaskHudItemPanel, kHoverShow, 1, 0, v[2], v[2], reinterpret_cast<TaskPayloadWord>(&pos),
                        reinterpret_cast<TaskPayloadWord>(&size));
        }
        return 1;
    case 0x1D: DropOnQuickSlot(v[3]); return 1;
    case 0x1E: SendToPanel(kTaskHudItemPanel, kHoverHide, 8); return 1;
    case 0x1F: ShowQuickTooltip(v[3]); return 1;
    case 0x21: UseQuickItem(v[3], false); return 1;
    case 0x22: UseQuickItem(v[3], true); return 1;
    case 0x23:
        ClearQuickSlot(v[3]);
        ui.CancelDrag();
        return 1;
    // Comparing as unsigned rejects both ends at once: -1 becomes 0xFFFFFFFF. The test stands left
    // of the && so that GetQuickItemType sees only a valid index.
    case 0x24:
        // The index comes from the control's entry: only 0..3 name a quick item slot.
        if (static_cast<uint32_t>(v[3]) < static_cast<uint32_t>(kQuickSlots) && GetQuickItemType(v[3]) != 0) {
            CUIPoint pos, size;
            CellRect(ElementOf(v[0], v[1]), v[3], pos, size);
            SendToPanel(kTaskHudItemPanel, kHoverShow, 8, 0, v[3], v[3], reinterpret_cast<TaskPayloadWord>(&pos),
                        reinterpret_cast<TaskPayloadWord>(&size));
        }
        return 1;
    case 0x2D:
    case 0x2E:
        if (v[2] < 0 || v[2] >= kPages)
            return 0;
        // For page 1, id 0x2D sends 0x6F (list form) and 0x2E sends 0x72 (grid form). Both then
        // send 0x46, so that FillCapacity sizes the page after its form has changed.
        Notify(MakeBindingId(kControllerId, (n == 0x2D ? 0x6E : 0x71) + v[2]), 0);
        Notify(MakeBindingId(kControllerId, 0x45 + v[2]), 0);
        return 1;
    case 0x2F:
    case 0x30:
    case 0x31: SortPage(v[2]); return 1;
    default: return 0;
    }
}

// Shared by grid cells and list rows. The caller guarantees a valid page and cell; ids without a
// case are ignored.
void CInventoryController::OnCellEntry(int32_t entryId, const S_BINDING_ENTRY& entry, int32_t page, int32_t cell)
{
    const int32_t slot = SlotOf(page, cell);
    const int32_t* v = entry.anValues;
    CUIManager& ui = CUIManager::GetBuilt();
    switch (entryId) {
    case 0x01: StartCellDrag(slot); break;
    case 0x02: DropOnCell(slot); break;
    case 0x03: EndCellDrag(slot); break;
    case 0x04: ShowBagTooltip(slot); break;
    case 0x05: ContextAction(slot); break;
    case 0x06: UseItem(slot, false); break;
    case 0x07: TargetClick(slot); break;
    case 0x0D:
        if (ReadSlot(slot).bHasItem) {
            CUIPoint pos, size;
            CellRect(ElementOf(v[0], v[1]), cell, pos, size);
            SendToPanel(kTaskHudItemPanel, kHoverShow, 0, page, cell, slot, reinterpret_cast<TaskPayloadWord>(&pos),
                        reinterpret_cast<TaskPayloadWord>(&size));
        }
        break;
    case 0x0E: {
        // With a dragged count of 0 there is nothing to discard, and the stored discard position
        // stays untouched.
        const int32_t count = ui.GetDragInfo().nCount;
        if (count == 0)
            break;
        // Stored before DiscardStep, since FillDialog places the discard window from this
        // position.
        m_DiscardPos = ui.GetCursorClientPos();
        DiscardStep(slot, count);
        break;
    }
    case 0x10:
        if (!ui.IsDragging()) {
            CUIPoint pos(100.0f, 100.0f), size;
            // The cell is looked up in the entry's owner, not in the element of values 0 and 1 as
            // for 0x0D.
            CellRect(ElementOf(entry.nOwnerClassCode, entry.nOwnerId), cell, pos, size);
            OpenSplitDialog(slot, pos);
        }
        break;
    default: break;
    }
}
