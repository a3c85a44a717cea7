// What the storage controller starts for each bound control's entry: drags and drops, the
// quantity dialog, the money window, the automatic take-out, the sort and the hover and tooltip.
#include "Client/UI/Windows/Storage/StorageController.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Base/StorageRequests.h"
#include "Client/Base/RootTask.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Dialogs/UIAmountWindow.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/Windows/Inventory/InventoryController.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"

#include <algorithm>

namespace {

constexpr int32_t kSourceKindStorage = 2;
constexpr int32_t kHoverCommand = 0x5007C;
constexpr int32_t kSourceCommand = 0x5007D;
constexpr int kPickSound = 128;
constexpr uint16_t kStorageDragMode = 6;
constexpr float kDefaultQuantityPosition = 100.0f;

// Null comes back both when no task is found for the pair and when the task is not a UI element.
// Callers cast on to the control type they need, and that cast passes null through, so one test
// covers every miss.
CUIElement* FindElement(int32_t classCode, int32_t id)
{
    return dynamic_cast<CUIElement*>(g_RootTask.FindTask(classCode, id));
}

bool IsDragging()
{
    return CUIManager::GetBuilt().IsDragging();
}

// The name an item shows in a preview: its own, or an empty text for an empty slot.
const wchar_t* NameOf(const S_INVENTORY_SLOT_VIEW& view)
{
    return view.bHasItem ? view.item.szName : L"";
}

// The icon a side of a predicted move shows: the source's item, the target's, or none.
int32_t ShownIcon(int32_t shows, const S_INVENTORY_SLOT_VIEW& source, const S_INVENTORY_SLOT_VIEW& target)
{
    if (shows == CInventoryController::PREVIEW_SOURCE)
        return source.bHasItem ? source.item.nIconId : 0;
    if (shows == CInventoryController::PREVIEW_TARGET)
        return target.bHasItem ? target.item.nIconId : 0;
    return 0;
}

} // namespace

int CStorageController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // Only the low 16 bits pick the case: binding id 0x10005 runs case 0x05.
    const int32_t n = entry.nBindingId & 0xFFFF;
    const int32_t* v = entry.anValues;
    switch (n) {
    case 0x00: RequestClose(); break;
    // Several actions have two entries that differ only in where the slot number sits: v[3] for
    // one, v[2] for the other. Mixing them up would act on an unrelated value.
    case 0x01: StartDrag(v[3]); break;
    case 0x0E: StartDrag(v[2]); break;
    case 0x02: DropOn(v[3]); break;
    case 0x0F: DropOn(v[2]); break;
    case 0x04: ShowSlotTooltip(v[3]); break;
    case 0x12: ShowSlotTooltip(v[2]); break;
    case 0x05: {
        CUIPoint position, size;
        // The grid is looked up by the pair in v[0] and v[1], not by the entry's owner as in case
        // 0x08. If the grid or cell is missing, both points keep their default values and the
        // hover still goes ahead.
        if (auto* grid = dynamic_cast<CUISlotGrid*>(FindElement(v[0], v[1]))) {
            if (CUISlot* cell = grid->GetCell(v[3])) {
                position = cell->GetScreenPosition();
                size = cell->GetSize();
            }
        }
        Hover(v[3], position, size);
        break;
    }
    case 0x11:
        // This entry carries its own geometry as integers, position in v[5] and v[6] and size in
        // v[7] and v[8], so no control has to be looked up.
        Hover(v[2], CUIPoint(static_cast<float>(v[5]), static_cast<float>(v[6])),
              CUIPoint(static_cast<float>(v[7]), static_cast<float>(v[8])));
        break;
    case 0x06: ConfirmQuantity(v[0], v[1]); break;
    case 0x07: CancelQuantity(); break;
    case 0x08: {
        // Confirming the dialog starts a new drag, so it must not open while another one is under
        // way.
        if (IsDragging())
            break;
        CUIPoint position(kDefaultQuantityPosition, kDefaultQuantityPosition);
        if (auto* grid = dynamic_cast<CUISlotGrid*>(FindElement(entry.nOwnerClassCode, entry.nOwnerId)))
            if (CUISlot* cell = grid->GetCell(v[3]))
                position = cell->GetScreenPosition();
        OpenQuantity(v[3], position);
        break;
    }
    case 0x09:
        // The range is tested here because WithdrawAuto has no slot test of its own.
        if (!IsDragging() && IsSlot(v[3]))
            WithdrawAuto(v[3], false);
        break;
    case 0x0A: OpenAmountWindow(v[0], v[1], MONEY_DEPOSIT); break;
    case 0x0B: OpenAmountWindow(v[0], v[1], MONEY_WITHDRAW); break;
    case 0x0C: ConfirmAmount(static_cast<uint32_t>(v[3])); break;
    case 0x0D:
        // Cleared before the notifications, so whatever they refill already sees that no money
        // mode is active.
        m_nMoneyMode = MONEY_NONE;
        Notify(Binding(0x39), 0);
        Notify(Binding(0x3B), 0);
        Notify(Binding(0x3C), 0);
        break;
    case 0x10:
        if (!IsDragging())
            OpenQuantity(v[2], CUIPoint(static_cast<float>(v[5]), static_cast<float>(v[6])));
        break;
    case 0x13:
        Notify(Binding(0x40), 0);
        Notify(Binding(0x41), 0);
        Notify(Binding(0x3E), 0);
        break;
    case 0x14:
        Notify(Binding(0x3F), 0);
        Notify(Binding(0x42), 0);
        Notify(Binding(0x43), 0);
        break;
    case 0x15: Sort(); break;
    default: break;
    }
    return 1;
}

// Sets the drag count to the whole stack. A drag of part of a stack starts in ConfirmQuantity
// instead, with the count the user typed.
void CStorageController::StartDrag(int32_t slot)
{
    if (!IsSlot(slot))
        return;
    if (CInventoryController* inventory = FindInventoryController())
        inventory->ResetSelection();
    SendToItemPanel(kSourceCommand, kSourceKindStorage);
    CUIManager::GetBuilt().SetDragCount(ReadSlot(slot).nCount);
}

// Both kinds of move follow one order: check, compute the preview from the old contents, mark the
// slots, end the drag, send the request. A refused check leaves before CancelDrag, so the user
// still holds the item and can drop it elsewhere. Drag kinds not handled here leave the result at
// 1 and change nothing.
void CStorageController::DropOn(int32_t to)
{
    CUIManager& manager = CUIManager::GetBuilt();
    if (!IsSlot(to) || !manager.IsDragging())
        return;
    // Held by value because CancelDrag runs before the request is built from drag.nCount.
    const S_UI_DRAG_INFO drag = manager.GetDragInfo();
    const S_INVENTORY_SLOT_VIEW target = ReadSlot(to);
    // May be null. The marks on the bag side are then skipped, but the request is still sent.
    CInventoryController* inventory = FindInventoryController();
    int32_t result = 1;
    switch (drag.nKind) {
    case DRAG_BAG_STACK:
    case DRAG_BAG_PART: {
        const int32_t from = drag.nValue;
        result = Source().CheckDeposit(from, to, drag.nCount);
        if (result != 1)
            break;
        S_INVENTORY_SLOT_VIEW bag;
        GetInventoryControllerSource().GetSlot(from, bag);
        if (inventory)
            inventory->LockBagSlot(from);
        const CInventoryController::S_MOVE_PREVIEW p = CInventoryController::ComputeMovePreview(
            bag.item.nItemId, bag.nCount, target.bHasItem ? target.item.nItemId : 0, target.nCount, drag.nCount,
            kStackLimit);
        SetPreview(to, ShownIcon(p.nTargetShows, bag, target), p.nTargetCount, NameOf(bag));
        SetPending(to, true);
        RefreshSlot(to);
        if (inventory)
            inventory->SetBagSlotPreview(from, ShownIcon(p.nSourceShows, bag, target), p.nSourceCount, NameOf(target));
        manager.CancelDrag();
        SendRequest(kStorageRequestPut, CMD_DEPOSIT_REPLY,
                    CRequestBlock().AddWords({m_nKeeperId, from, to, drag.nCount}));
        break;
    }
    case DRAG_STORAGE_STACK:
    case DRAG_STORAGE_PART: {
        const int32_t from = drag.nValue;
        if (from == to) {
            // A stack dropped on its own slot only ends the drag.
            manager.CancelDrag();
            break;
        }
        // The check comes before any preview or pending mark, so a refusal has nothing to undo.
        result = Source().CheckMove(from, to, drag.nCount);
        if (result != 1)
            break;
        const S_INVENTORY_SLOT_VIEW source = ReadSlot(from);
        const CInventoryController::S_MOVE_PREVIEW p = CInventoryController::ComputeMovePreview(
            source.item.nItemId, source.nCount, target.bHasItem ? target.item.nItemId : 0, target.nCount,
            drag.nCount, kStackLimit);
        SetPreview(from, ShownIcon(p.nSourceShows, source, target), p.nSourceCount, NameOf(target));
        SetPreview(to, ShownIcon(p.nTargetShows, source, target), p.nTargetCount, NameOf(source));
        // Both ends lie in the storage, so both are marked here. A deposit marks only its storage
        // end and leaves the bag end to the inventory controller.
        SetPending(from, true);
        SetPending(to, true);
        RefreshSlot(from);
        RefreshSlot(to);
        manager.CancelDrag();
        SendRequest(kStorageRequestMove, CMD_MOVE_REPLY,
                    CRequestBlock().AddWords({m_nKeeperId, from, to, drag.nCount}));
        break;
    }
    default: break;
    }
    if (result != 1)
        ShowFailure(result);
}

// Mirrors the deposit in DropOn, but takes the slots and count as arguments instead of reading the
// drag record. The storage slot is previewed and marked here, the bag slot through the inventory
// controller.
void CStorageController::WithdrawToBag(int32_t slot, int32_t bagSlot, int32_t count)
{
    const int32_t result = Source().CheckWithdraw(slot, bagSlot, count);
    if (result != 1) {
        ShowFailure(result);
        return;
    }
    const S_INVENTORY_SLOT_VIEW source = ReadSlot(slot);
    S_INVENTORY_SLOT_VIEW bag;
    GetInventoryControllerSource().GetSlot(bagSlot, bag);
    // The stack limit belongs to the receiving side: 99 for a bag slot, where DropOn passes 999
    // for a storage slot. An empty bag slot is passed as item id 0.
    const CInventoryController::S_MOVE_PREVIEW p = CInventoryController::ComputeMovePreview(
        source.item.nItemId, source.nCount, bag.bHasItem ? bag.item.nItemId : 0, bag.nCount, count, kBagStackLimit);
    SetPreview(slot, ShownIcon(p.nSourceShows, source, bag), p.nSourceCount, NameOf(bag));
    SetPending(slot, true);
    RefreshSlot(slot);
    if (CInventoryController* inventory = FindInventoryController())
        inventory->SetBagSlotPreview(bagSlot, ShownIcon(p.nTargetShows, source, bag), p.nTargetCount, NameOf(source));
    CUIManager::GetBuilt().CancelDrag();
    // After the keeper value come source, destination and count, as in the deposit; here the
    // storage slot is the source and so goes first.
    SendRequest(kStorageRequestTake, CMD_WITHDRAW_REPLY, CRequestBlock().AddWords({m_nKeeperId, slot, bagSlot, count}));
}

// The request names only the bag slot, so no storage slot is known yet: none is previewed or
// marked, and only the bag slot is locked.
void CStorageController::DepositAuto(int32_t bagSlot)
{
    const int32_t result = Source().CheckDepositAuto(bagSlot);
    if (result != 1) {
        ShowFailure(result);
        return;
    }
    if (CInventoryController* inventory = FindInventoryController())
        inventory->LockBagSlot(bagSlot);
    SendRequest(kStorageRequestPutAll, CMD_DEPOSIT_AUTO_REPLY, CRequestBlock().AddWords({m_nKeeperId, bagSlot}));
}

// The bag slot that will receive the items is not known here, so the storage slot is marked
// pending without a preview. With resetSelection set, the inventory selection is dropped only
// after the check has passed.
void CStorageController::WithdrawAuto(int32_t slot, bool resetSelection)
{
    const int32_t result = Source().CheckWithdrawAuto(slot);
    if (result != 1) {
        ShowFailure(result);
        return;
    }
    if (resetSelection)
        if (CInventoryController* inventory = FindInventoryController())
            inventory->ResetSelection();
    SetPending(slot, true);
    RefreshSlot(slot);
    SendRequest(kStorageRequestTakeAll, CMD_WITHDRAW_AUTO_REPLY, CRequestBlock().AddWords({m_nKeeperId, slot}));
}

// A stack needs at least two items to be split. With a count of 2 the slot is stored; with a count
// of 1, an empty slot or a slot out of range, m_nQuantitySlot becomes -1. The notification follows
// in both cases, so an earlier choice is also replaced.
void CStorageController::OpenQuantity(int32_t slot, const CUIPoint& position)
{
    m_QuantityPosition = position;
    if (IsSlot(slot) && ReadSlot(slot).nCount >= 2) {
        if (CInventoryController* inventory = FindInventoryController())
            inventory->ResetSelection();
        m_nQuantitySlot = slot;
    } else {
        m_nQuantitySlot = -1;
    }
    Notify(Binding(0x36), 0);
}

void CStorageController::ConfirmQuantity(int32_t ownerClass, int32_t ownerId)
{
    const int32_t slot = m_nQuantitySlot;
    // The stack is read again at this point, so the typed number is measured against the present
    // count, not the one seen when the dialog opened.
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
    auto* box = dynamic_cast<CUIEditBox*>(FindElement(ownerClass, ownerId));
    if (IsSlot(slot) && view.bHasItem && box) {
        const int32_t n = box->GetInt();
        const int32_t m = view.nCount;
        // For a stack of 10, typing 4 starts a DRAG_STORAGE_PART drag of 4 and typing 10 a
        // DRAG_STORAGE_STACK drag; 0 or 11 starts none. The dialog is cancelled in each case.
        if (n > 0 && n <= m) {
            PlayUISound(kPickSound, false);
            CUIManager::GetBuilt().SetDrag(g_UIImageTable.GetImage(CUIIconButton::kItemIconBase + view.item.nIconId),
                                           n < m ? DRAG_STORAGE_PART : DRAG_STORAGE_STACK, slot, n,
                                           kTaskStorageController.nClassCode, kTaskStorageController.nId);
        }
    }
    CancelQuantity();
}

void CStorageController::OpenAmountWindow(int32_t ownerClass, int32_t ownerId, uint8_t mode)
{
    if (auto* window = dynamic_cast<CUIAmountWindow*>(FindElement(ownerClass, ownerId))) {
        // Centred only while hidden, so a window already on screen keeps its place when the mode
        // changes. In a parent 800 wide, a window 300 wide gets x = 400 - 150 = 250.
        if (window->IsOwnHidden()) {
            if (CUIElement* parent = window->GetParent()) {
                const CUIPoint& ps = parent->GetSize();
                const CUIPoint& ws = window->GetSize();
                window->SetPosition(CUIPoint(ps.GetPixelX() / 2 - ws.GetPixelX() / 2,
                                             ps.GetPixelY() / 2 - ws.GetPixelY() / 2));
            }
        }
        // The upper bound is the money on the paying side: stored for a withdrawal, carried for a
        // deposit. It is set before CheckAmount so that the check meets the new range.
        window->SetRange(0, mode == MONEY_WITHDRAW ? Source().GetStoredMoney() : Source().GetCarriedMoney());
        window->CheckAmount();
        window->RequestShow();
    }
    // The confirming entry passes on only an amount, so this field is what tells ConfirmAmount
    // which way the money goes.
    m_nMoneyMode = mode;
    Notify(Binding(0x39), 0);
}

void CStorageController::ConfirmAmount(uint32_t amount)
{
    int32_t result = 1;
    if (m_nMoneyMode == MONEY_DEPOSIT) {
        // The request word is signed, but an amount up to kMoneyLimit, 999999999, is below
        // 2147483647 and keeps its value in the cast.
        result = Source().CheckMoneyDeposit(amount);
        if (result == 1)
            SendRequest(kStorageRequestMoneyIn, CMD_MONEY_IN_REPLY,
                        CRequestBlock().AddWords({m_nKeeperId, static_cast<int32_t>(amount)}));
    } else if (m_nMoneyMode == MONEY_WITHDRAW) {
        result = Source().CheckMoneyWithdraw(amount);
        if (result == 1)
            SendRequest(kStorageRequestMoneyOut, CMD_MONEY_OUT_REPLY,
                        CRequestBlock().AddWords({m_nKeeperId, static_cast<int32_t>(amount)}));
    } else {
        m_nMoneyMode = MONEY_NONE;
        return;
    }
    // The mode is used up by one confirmation, whether sent or refused, so a second one without
    // reopening the window takes the branch that sends nothing.
    m_nMoneyMode = MONEY_NONE;
    if (result == 1) {
        m_nMoneyPending = 1;
        Notify(Binding(0x39), 0);
        return;
    }
    // A refusal ends the attempt, so it sends the same three notifications as the cancel entry
    // 0x0D; a sent request notifies only 0x39.
    ShowFailure(result);
    m_nMoneyPending = 0;
    Notify(Binding(0x39), 0);
    Notify(Binding(0x3B), 0);
    Notify(Binding(0x3C), 0);
}

void CStorageController::Sort()
{
    // An order computed while a move is outstanding could no longer fit the slots once that move
    // is applied, so sorting waits until no slot is pending.
    if (IsAnySlotPending()) {
        Notify(Binding(0x45), 0);
        return;
    }
    // The request takes the address of this array, which is a member so that it outlives this
    // call. Clearing it first keeps bytes of an earlier sort out of the new list.
    std::fill(std::begin(m_anSortOrder), std::end(m_anSortOrder), 0);
    if (!Source().SortSlots(m_anSortOrder))
        return;
    CUIManager& manager = CUIManager::GetBuilt();
    const int32_t kind = manager.GetDragKind();
    // Only drags that began in the storage are cancelled, since sorting can put another item in
    // their slot. A drag from the bag names a bag slot and carries on.
    if (manager.IsDragging() && (kind == DRAG_STORAGE_STACK || kind == DRAG_STORAGE_PART))
        manager.CancelDrag();
    if (CSkillSlotController* slots = FindSkillSlotController())
        slots->CancelPendingAction();
    CUIMode::Get().Clear(kStorageDragMode);
    // The quantity dialog also remembers a storage slot number, which may stand for another item
    // after the sort.
    CancelQuantity();
    // Every slot is marked, even those the order leaves in place, so a further sort stops at the
    // pending test above until the marks are cleared.
    for (int32_t s = 0; s < kSlots; ++s) {
        SetPending(s, true);
        RefreshSlot(s);
    }
    Notify(Binding(0x45), 0);
    // The first slot, the end and the order bytes.
    SendRequest(kStorageRequestSort, CMD_SORT_REPLY, CRequestBlock().AddWords({0, kSlots}).AddAddress(m_anSortOrder));
}

// An empty or out-of-range slot sends nothing, so the panel hears only of slots that hold an item.
void CStorageController::Hover(int32_t slot, const CUIPoint& position, const CUIPoint& size)
{
    if (!IsSlot(slot) || !ReadSlot(slot).bHasItem)
        return;
    // The panel reads the two points during the call.
    CUIPoint where = position;
    CUIPoint extent = size;
    SendToItemPanel(kHoverCommand, kSourceKindStorage, 0, slot, slot, reinterpret_cast<TaskPayloadWord>(&where),
                    reinterpret_cast<TaskPayloadWord>(&extent));
}
