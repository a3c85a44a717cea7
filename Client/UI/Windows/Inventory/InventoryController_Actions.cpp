// The inventory controller's item actions: each runs the inventory's check, shows its prediction
// in the cells it touches while the request is outstanding, and ends with the reply command.
#include "Client/UI/Windows/Inventory/InventoryController.h"

#include "Client/Base/RootTask.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIMode.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kBlockedEquipTable = 0x5D266BF6u;
constexpr uint32_t kEnchantValueTable = 0xEC37AF07u;
constexpr int kDiscardConfirmOption = 45;   // Option45 (option block byte 45): 1 opens the discard dialog first
constexpr int32_t kMaxEnchant = 99;
constexpr int kSoundQuickSlot = 129;  // an item type put into or moved between quick item slots

constexpr int32_t kKindCombine = 56;
constexpr int32_t kKindNoQuickSlot = 57;
constexpr int32_t kKindEnchant = 59;

constexpr int32_t kDragEquipment = 4;
// The whole stack and a part are separate kinds because equipment slots and quick slots take only
// the whole stack, while bag cells take both.
constexpr int32_t kDragStack = 5;
constexpr int32_t kDragPart = 6;
constexpr int32_t kDragQuickSlot = 7;
constexpr int32_t kDragStorageA = 10;
constexpr int32_t kDragStorageB = 11;
constexpr int32_t kDragOtherWindow = 16;

// Results that object to an equip or unequip without ruling it out. Callers offer them to
// ShowBlockedAction first and go on with the action when it returns false.
bool IsBlocking(int32_t r)
{
    return r == 2040 || r == 2041 || r == 2042 || r == 2053;
}

// Reply results that end an action without an error text. The reply handlers still release the
// cells, so silence here never leaves a cell waiting.
bool IsSilent(int32_t r)
{
    return r == 2033 || r == 2044 || r == 2047;
}

// Column 0 of a one-key row of a table; false without the table or the row.
bool FindRowText(uint32_t tableId, int32_t key, std::wstring& text)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    if (!table)
        return false;
    const int32_t keys[1] = {key};
    const CTableRowRef row = table->FindRow(keys);
    if (!row.IsValid())
        return false;
    text = row.GetText(0);
    return true;
}

// Takes the equipment slot, not the item's class, which is one higher: an item of class 3 goes
// into slot 2 and plays 131.
int EquipSound(int32_t equipmentSlot)
{
    switch (equipmentSlot) {
    case 0:
    case 1: return 130;
    case 2:
    case 4:
    case 6:
    case 7: return 131;
    default: return 132;
    }
}

} // namespace

// ---------------------------------------------------------------- equip and unequip

int32_t CInventoryController::FindEquipSlot(int32_t bagSlot, int32_t equipClass, int32_t& equipmentSlot,
                                            int32_t& slotX, int32_t& slotY)
{
    // Stays -1 unless a slot can be used, so callers test the slot first and treat the result as
    // an error only when the slot is negative. A blocking result does set the slot, because the
    // action may still go ahead.
    equipmentSlot = -1;
    if (equipClass == 10) {
        // The answer when slots 9 and 10 are both occupied, since the loop then asks no check. If
        // a free slot refuses, its code replaces this one, and with two refusals the one from slot
        // 10 is returned.
        int32_t last = 2052;
        for (int32_t e : {9, 10}) {
            if (ReadSlot(e).nCount != 0)
                continue;
            const int32_t r = Source().CheckEquip(bagSlot, e, slotX, slotY);
            if (r == 1 || r == 2040 || r == 2041 || r == 2042 || r == 2053) {
                equipmentSlot = e;
                return r;
            }
            last = r;
        }
        return last;
    }
    if (equipClass == 0)
        return 2045;
    if (equipClass >= 1 && equipClass <= 9) {
        // Class 1 maps to slot 0 and class 9 to slot 8. Unlike the bag branch, an occupied slot is
        // not skipped here: the check decides, and SendEquip predicts an exchange with the worn
        // item.
        const int32_t r = Source().CheckEquip(bagSlot, equipClass - 1, slotX, slotY);
        if (r == 1 || IsBlocking(r))
            equipmentSlot = equipClass - 1;
        return r;
    }
    // Reached for a class below 0 or above 10. Equip turns this code into text 245 instead of a
    // result error.
    return 2000;
}

// Remembers whether slot 0 was empty or had its state flag set when the request was made.
// ShowSlotZeroNotice compares this with the state after the reply, so it has to be taken before
// each equip or unequip request.
void CInventoryController::TakeStateAtRequest()
{
    m_nStateAtRequest = (ReadSlot(0).nCount == 0 || Source().GetSlotStateFlag(0)) ? 1 : 0;
}

// Shows the exchange at once and leaves OnEquipReply to remove the prediction. It checks nothing
// itself: the caller must pass an occupied bag slot and an equipment slot in range, because e
// indexes m_aEquipment directly.
void CInventoryController::SendEquip(int32_t bagSlot, int32_t e)
{
    const S_INVENTORY_SLOT_VIEW bag = ReadSlot(bagSlot);
    const S_INVENTORY_SLOT_VIEW worn = ReadSlot(e);
    S_EQUIPMENT& slot = m_aEquipment[e];
    slot.uFlags |= CELL_PREDICTED | CELL_BUSY;
    slot.nPredictedIcon = bag.item.nIconId;
    slot.nPredictedCount = -1;
    RefreshEquipmentSlot(e);
    // With nothing worn, the bag cell is predicted with icon 0 and no name, so it looks empty.
    // Otherwise it shows the item coming off.
    SetPredictedSlot(bagSlot, worn.bHasItem ? worn.item.nIconId : 0, -1, worn.bHasItem ? worn.item.szName : L"");
    TakeStateAtRequest();
    // An equip sends the bag slot first and an unequip the equipment slot first. OnEquipReply
    // reads the echoed pair in the same two orders, so both sides must change together.
    const int32_t values[2] = {bagSlot, e};
    SendRequest(REQ_EQUIP, CMD_EQUIP_REPLY, values, 2);
}

// The reverse prediction: the equipment slot goes blank and the bag cell takes the worn item's
// icon and name. The caller has already made sure that the equipment slot is occupied. The drag is
// ended here, whereas for an equip the drop handler ends it.
void CInventoryController::SendUnequip(int32_t e, int32_t bagSlot)
{
    const S_INVENTORY_SLOT_VIEW worn = ReadSlot(e);
    S_EQUIPMENT& slot = m_aEquipment[e];
    slot.uFlags |= CELL_PREDICTED | CELL_BUSY;
    slot.nPredictedIcon = 0;
    slot.nPredictedCount = -1;
    RefreshEquipmentSlot(e);
    SetPredictedSlot(bagSlot, worn.item.nIconId, -1, worn.item.szName);
    CUIManager::GetBuilt().CancelDrag();
    TakeStateAtRequest();
    const int32_t values[2] = {e, bagSlot};
    SendRequest(REQ_UNEQUIP, CMD_UNEQUIP_REPLY, values, 2);
}

void CInventoryController::Equip(int32_t page, int32_t cell)
{
    // An unanswered box from an earlier action is dropped first, so its bag cell does not stay
    // busy while a new action starts.
    CancelBlockedAction();
    if (!IsCell(page, cell))
        return;
    const int32_t bagSlot = SlotOf(page, cell);
    const S_INVENTORY_SLOT_VIEW bag = ReadSlot(bagSlot);
    if (!bag.bHasItem)
        return;
    int32_t e = -1, x = -1, y = -1;
    const int32_t r = FindEquipSlot(bagSlot, bag.item.nEquipClass, e, x, y);
    // A negative slot means that nothing can take the item, and r holds the reason. With a valid
    // slot, r is 1 or a blocking code.
    if (e < 0) {
        if (r == 2000)
            ShowTextWithName(245, nullptr, true);
        else
            ShowResultError(r);
        return;
    }
    // A box that opens takes over and nothing is sent now. If it cannot be filled, the equip
    // continues as though the check had passed.
    if (IsBlocking(r) && ShowBlockedAction(r, x, y, 1, bagSlot))
        return;
    SendEquip(bagSlot, e);
}

// Tries the slot under the cursor first and falls back to the search that Equip uses, so an item
// dropped on the wrong slot still ends up in the one its class belongs to. Only a whole-stack drag
// is accepted.
void CInventoryController::DropOnEquipmentSlot(int32_t e)
{
    CUIManager& ui = CUIManager::GetBuilt();
    if (ui.GetDragKind() != kDragStack || e < 0 || e >= kEquipmentSlots)
        return;
    const int32_t bagSlot = ui.GetDragInfo().nValue;
    const S_INVENTORY_SLOT_VIEW bag = ReadSlot(bagSlot);
    if (!bag.bHasItem || !IsBagSlot(bagSlot))
        return;
    const int32_t k = bag.item.nEquipClass;
    int32_t x = -1, y = -1;
    // A starting value that is neither 1 nor blocking, so a class that does not fit the slot falls
    // through to the search. Class 3 dropped on slot 5 fails the test, as 3 - 1 is 2, and
    // FindEquipSlot then tries slot 2.
    int32_t r = 2048;
    if ((k >= 1 && k <= 9 && e == k - 1) || (k == 10 && (e == 9 || e == 10)))
        r = Source().CheckEquip(bagSlot, e, x, y);
    int32_t target = e;
    if (IsBlocking(r)) {
        if (ShowBlockedAction(r, x, y, 1, bagSlot))
            return;
    } else if (r != 1) {
        // The search resets target to -1 before anything else, so the slot dropped on does not
        // survive a failed search.
        r = FindEquipSlot(bagSlot, k, target, x, y);
        if (target < 0) {
            ShowResultError(r);
            return;
        }
        if (IsBlocking(r) && ShowBlockedAction(r, x, y, 1, bagSlot))
            return;
    }
    ResetSelection();
    ui.CancelDrag();
    SendEquip(bagSlot, target);
}

// Scans the pages in order and returns the first free cell, or -1 when none is left.
int32_t CInventoryController::FindFreeBagSlot(int32_t e)
{
    for (int32_t page = 0; page < kPages; ++page) {
        // A bag taken off slot 9 is not put on page 1, nor one from slot 10 on page 2. The
        // remaining pages stay open to it, and other equipment may go to all of them.
        if ((page == 1 && e == 9) || (page == 2 && e == 10))
            continue;
        const int32_t capacity = GetPageCapacity(page);
        for (int32_t cell = 0; cell < capacity; ++cell) {
            const int32_t slot = SlotOf(page, cell);
            // A cell waiting for a reply is not free, whatever the inventory holds there now.
            if (ReadSlot(slot).nCount == 0 && !(CellOf(slot)->uFlags & (CELL_BUSY | CELL_IN_USE)))
                return slot;
        }
    }
    return -1;
}

// Shared by Unequip, which picks the cell itself, and by a drop on a bag cell. The two differ in
// the text shown for result 2000, 245 or 246, which is why the caller passes it in.
void CInventoryController::UnequipInto(int32_t e, int32_t bagSlot, int32_t refusedText)
{
    if (e < 0 || e >= kEquipmentSlots || !IsBagSlot(bagSlot) || ReadSlot(e).nCount == 0)
        return;
    int32_t x = -1, y = -1;
    const int32_t r = Source().CheckUnequip(e, bagSlot, x, y);
    if (IsBlocking(r)) {
        // When no box can be shown, control leaves the chain and the unequip is sent, just as for
        // result 1.
        if (ShowBlockedAction(r, x, y, 2, bagSlot))
            return;
    } else if (r == 2000) {
        ShowTextWithName(refusedText, nullptr, true);
        return;
    } else if (r != 1) {
        ShowResultError(r);
        return;
    }
    ResetSelection();
    SendUnequip(e, bagSlot);
}

void CInventoryController::Unequip(int32_t e)
{
    if (e < 0 || e >= kEquipmentSlots || ReadSlot(e).nCount == 0)
        return;
    const int32_t target = FindFreeBagSlot(e);
    // A full inventory is caught here with its own text, before a check is asked.
    if (target < 0) {
        ShowTextWithName(247, nullptr, true);
        return;
    }
    UnequipInto(e, target, 245);
}

// Prepares the message and the state of the blocked-action box. True means that the box is open
// and the caller must stop; false means that nothing was changed and the caller may go on. Kind 1
// stands for an equip and 2 for an unequip, and in both cases actingSlot is the bag slot.
bool CInventoryController::ShowBlockedAction(int32_t r, int32_t slotX, int32_t slotY, int32_t kind,
                                             int32_t actingSlot)
{
    wchar_t text[kTextBufferUnits];
    // This result names no items, so its box opens whatever the two slots hold. The other codes
    // need slot data and can fail below.
    if (r == 2053) {
        FormatText(text, GetText3(1345));
    } else {
        const S_INVENTORY_SLOT_VIEW x = ReadSlot(slotX);
        const S_INVENTORY_SLOT_VIEW y = ReadSlot(slotY);
        std::wstring rowText;
        // A missing item or row shows nothing and lets the action go ahead.
        if (!y.bHasItem || !FindRowText(kBlockedEquipTable, y.item.nBlockRowKey, rowText))
            return false;
        // The text for 2042 names only the item in slotY, so a missing item in slotX matters just
        // for 2040 and 2041.
        if (r != 2042 && !x.bHasItem)
            return false;
        // The three texts take their names in different orders, so the argument lists must not be
        // made uniform.
        if (r == 2040)
            FormatText(text, GetText3(476), x.item.szName, y.item.szName, rowText.c_str());
        else if (r == 2041)
            FormatText(text, GetText3(477), y.item.szName, rowText.c_str(), x.item.szName);
        else
            FormatText(text, GetText3(478), rowText.c_str(), y.item.szName);
    }
    // A longer message is cut to kMessageUnits characters. The terminator then goes at index n, so
    // m_szMessage needs room for one unit more than that.
    const size_t n = std::min(std::wcslen(text), static_cast<size_t>(kMessageUnits));
    std::copy(text, text + n, m_szMessage);
    m_szMessage[n] = L'\0';
    m_nBlockedSlotA = slotX;
    m_nBlockedSlotB = slotY;
    m_nBlockedKind = kind;
    m_nBlockedActingSlot = actingSlot;
    // Keeps the bag cell from being used or chosen as a free cell while the box waits for an
    // answer. CancelBlockedAction releases it through the stored acting slot.
    MarkSlotBusy(actingSlot);
    CUIManager::GetBuilt().CancelDrag();
    Notify(MakeBindingId(kControllerId, 0x5A), 0);
    Notify(MakeBindingId(kControllerId, 0x5B), 0);
    return true;
}

// Kind 0 means that no box is pending, so this can be called at any time and a second call does
// nothing.
void CInventoryController::CancelBlockedAction()
{
    if (m_nBlockedKind == 0)
        return;
    // An equip releases the first slot named by the check and an unequip the second.
    ClearSlotBusy(m_nBlockedKind == 1 ? m_nBlockedSlotA : m_nBlockedSlotB);
    // The bag cell that was marked for the box is released too, whichever slot the check named.
    if (m_nBlockedActingSlot >= 0)
        ClearSlotBusy(m_nBlockedActingSlot);
    m_nBlockedKind = 0;
    m_nBlockedActingSlot = -1;
    Notify(MakeBindingId(kControllerId, 0x5A), 0);
    Notify(MakeBindingId(kControllerId, 0x5B), 0);
}

// Reports a change in whether the item in slot 0 is usable. Usable before and not now gives 1003,
// and not usable before but usable now gives 1004. Not usable both times gives 1003 only while no
// such notice has been recorded, and usable both times gives nothing.
void CInventoryController::ShowSlotZeroNotice()
{
    const S_INVENTORY_SLOT_VIEW slot0 = ReadSlot(0);
    // An empty slot counts as usable, matching TakeStateAtRequest, but it never produces a text
    // because there is no item to name.
    const bool usable = slot0.nCount == 0 || Source().GetSlotStateFlag(0);
    int32_t text = 0;
    if (m_nStateAtRequest != 0) {
        if (!usable && slot0.bHasItem)
            text = 1003;
    } else if (slot0.bHasItem) {
        if (usable)
            text = 1004;
        else if (m_nWeaponNoticeShown == 0)
            text = 1003;
    }
    if (text != 0) {
        ShowTextWithName(text, slot0.item.szName);
        // Set after either text, so repeated changes of other equipment do not bring up 1003 again
        // for an item that simply stays unusable.
        m_nWeaponNoticeShown = 1;
    }
}

// Finishes both kinds of request. The predictions are removed before the result is looked at, so a
// refused action goes back to showing the real contents of both cells.
void CInventoryController::OnEquipReply(const S_TASK_MESSAGE& msg, bool equip)
{
    const int32_t e = static_cast<int32_t>(equip ? msg.anParam[1] : msg.anParam[0]);
    const int32_t bagSlot = static_cast<int32_t>(equip ? msg.anParam[0] : msg.anParam[1]);
    const int32_t received = static_cast<int32_t>(msg.anParam[2]);
    const int32_t result = static_cast<int32_t>(msg.anParam[6]);
    // The slot comes from a message, so it is range-checked before it indexes the array.
    if (e >= 0 && e < kEquipmentSlots) {
        S_EQUIPMENT& slot = m_aEquipment[e];
        // The complement is computed as an int, so the cast brings it back to the 16 bits of the
        // flag word. Flags other than these two keep their state.
        slot.uFlags &= static_cast<uint16_t>(~(CELL_PREDICTED | CELL_BUSY));
        slot.nPredictedIcon = 0;
        slot.nPredictedCount = 0;
        RefreshEquipmentSlot(e);
    }
    ClearPredictedSlot(bagSlot);
    RefreshSlotZeroColour();
    RefreshSlotOneState();
    RefreshTooltip();
    // Results 2010 to 2013 count as success alongside 1 and continue to the sounds and notices.
    if (result != 1 && !(result >= 2010 && result <= 2013)) {
        ShowResultError(result);
        return;
    }
    if (equip) {
        PlayUISound(EquipSound(e), false);
        ShowSlotText(1001, e);
    } else {
        ShowSlotText(1002, bagSlot);
    }
    const S_INVENTORY_SLOT_VIEW slot1 = ReadSlot(1);
    if (slot1.bHasItem && Source().GetNoticeSlot() != 0)
        ShowTextWithName(Source().GetSlotStateFlag(1) ? 1004 : 1003, slot1.item.szName);
    ShowSlotZeroNotice();
    // A negative value means that the reply names no further slot; otherwise that slot is redrawn
    // too.
    if (received >= 0) {
        RefreshSlot(received);
        Notify(MakeBindingId(kControllerId, 0x4F), 1);
    }
    RefreshSlotOneState();
    RefreshCounters();
    Source().RefreshSkillSlotTotals();
    Source().RefreshEquipmentList();
    if (!equip)
        PlayUISound(125, false);
}

// ---------------------------------------------------------------- moving stacks

CInventoryController::S_MOVE_PREVIEW CInventoryController::PredictStackMove(int32_t sourceType, int32_t a,
                                                                           int32_t targetType, int32_t b,
                                                                           int32_t n, int32_t m)
{
    // Works from its arguments alone. The types are item ids with 0 for an empty slot, a and b are
    // the source and target counts, n is the count to move, with -1 for an item that does not
    // stack, and m is the stack limit.
    S_MOVE_PREVIEW p;
    if (n == 0 || sourceType == 0)
        return p;
    p.bChanged = true;
    if (targetType == 0) {
        // Moving everything into an empty cell. With a = 5, n = 5 and m = 100 the source becomes 0
        // and the target 5. With n = -1 the test m >= n holds, so the target keeps the -1 that
        // marks a single item.
        if (n == -1 || n >= a) {
            if (m >= n) {
                p.nSourceCount = 0;
                p.nTargetCount = n;
                p.nSourceShows = PREVIEW_NONE;
            } else {
                // More than one stack may hold: with a = n = 5 and m = 3 the target takes 3 and 2
                // stay behind.
                p.nSourceCount = a - m;
                p.nTargetCount = m;
                p.nSourceShows = PREVIEW_SOURCE;
            }
        } else {
            // A split: taking 4 from 10 leaves 6, and both cells show the same item.
            p.nSourceCount = a - n;
            p.nTargetCount = n;
            p.nSourceShows = PREVIEW_SOURCE;
        }
        p.nTargetShows = PREVIEW_SOURCE;
        return p;
    }
    // Both counts must be positive, so two equal items that do not stack (-1) skip the merge and
    // are exchanged below.
    if (a > 0 && b > 0 && sourceType == targetType) {
        p.nTargetShows = PREVIEW_SOURCE;
        // With m = 100, moving 30 onto a full 100 gives a source of 100 and a target of 30.
        if (b == m) {
            // A full target: the counts change places.
            p.nSourceCount = b;
            p.nTargetCount = a;
            p.nSourceShows = PREVIEW_SOURCE;
        } else if (m >= b + n) {
            // Everything moved fits. With a = 50, b = 60, n = 30 and m = 100 the target becomes 90
            // and the source 20. With n = a the source is left empty.
            p.nTargetCount = b + n;
            p.nSourceCount = n == a ? 0 : a - n;
            p.nSourceShows = n == a ? PREVIEW_NONE : PREVIEW_SOURCE;
            p.bMerged = true;
        } else {
            // The target fills up, so n drops out and only the total counts. With a = 50, b = 80
            // and m = 100 the target is 100 and the source keeps 30, whether n was 30 or 50.
            p.nSourceCount = a + b - m;
            p.nTargetCount = m;
            p.nSourceShows = PREVIEW_SOURCE;
        }
        return p;
    }
    // Different items, or items that do not stack, change places with their full counts; n has no
    // influence here.
    p.nSourceCount = b;
    p.nTargetCount = a;
    p.nSourceShows = PREVIEW_TARGET;
    p.nTargetShows = PREVIEW_SOURCE;
    return p;
}

void CInventoryController::MoveStack(int32_t from, int32_t to, int32_t count)
{
    CUIManager& ui = CUIManager::GetBuilt();
    if (!IsBagSlot(from) || !IsBagSlot(to))
        return;
    // A stack dropped back on its own cell is simply put down, without a check or a request.
    if (from == to) {
        CellOf(from)->uFlags &= static_cast<uint16_t>(~CELL_PICKED);
        RefreshSlot(from);
        ui.CancelDrag();
        return;
    }
    const int32_t r = Source().CheckMove(from, to, count);
    if (r != 1) {
        ShowResultError(r);
        return;
    }
    const S_INVENTORY_SLOT_VIEW s = ReadSlot(from);
    const S_INVENTORY_SLOT_VIEW t = ReadSlot(to);
    const S_MOVE_PREVIEW p = PredictStackMove(s.bHasItem ? s.item.nItemId : 0, s.nCount, t.bHasItem ? t.item.nItemId : 0,
                                              t.nCount, count, kStackLimit);
    // When no change is predicted, the cells stay as they are but the request below is still sent.
    if (p.bChanged) {
        auto iconOf = [&](int32_t shows) {
            return shows == PREVIEW_SOURCE ? s.item.nIconId : shows == PREVIEW_TARGET ? t.item.nIconId : 0;
        };
        // Kept until OnMoveReply, because the merge text may be shown only after the move has been
        // accepted.
        if (p.bMerged)
            m_nMerged = 1;
        CellOf(from)->uFlags &= static_cast<uint16_t>(~CELL_PICKED);
        SetPredictedSlot(from, iconOf(p.nSourceShows), p.nSourceCount, t.bHasItem ? t.item.szName : L"");
        SetPredictedSlot(to, iconOf(p.nTargetShows), p.nTargetCount, s.item.szName);
    }
    ui.CancelDrag();
    const int32_t values[3] = {from, to, count};
    SendRequest(REQ_MOVE, CMD_MOVE_REPLY, values, 3);
}

void CInventoryController::OnMoveReply(const S_TASK_MESSAGE& msg)
{
    const int32_t from = static_cast<int32_t>(msg.anParam[0]);
    const int32_t to = static_cast<int32_t>(msg.anParam[1]);
    const int32_t result = static_cast<int32_t>(msg.anParam[6]);
    if (result == 1) {
        RefreshCounters();
        PlayUISound(129, false);
        if (m_nMerged != 0)
            ShowSlotText(1241, to);
    } else if (!IsSilent(result)) {
        ShowResultError(result);
    }
    // A refused merge must not leave its text for the next move.
    m_nMerged = 0;
    // Done for refused moves as well, since the predictions were drawn before the answer was
    // known.
    ClearPredictedSlot(from);
    ClearPredictedSlot(to);
    RefreshTooltip();
}

// ---------------------------------------------------------------- using items

void CInventoryController::UseItem(int32_t slot, bool withTargetPicking)
{
    // The pointer is null for a slot without a cell; it is tested together with the item before
    // either is used.
    const S_CELL* cell = CellOf(slot);
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
    if (!cell || !view.bHasItem)
        return;
    // A cell that already waits for a reply or is in use gets message 2001, and the check is not
    // asked.
    if (cell->uFlags & (CELL_BUSY | CELL_IN_USE)) {
        ShowError(GetIndexedText(2001), GetIndexedKind(2001));
        return;
    }
    const int32_t r = Source().CheckUse(slot);
    if (r != 1) {
        ShowResultError(r);
        return;
    }
    // Materials need a second item, so nothing is used yet. The material's slot is remembered and
    // the next item clicked arrives in TargetClick, which chooses between combining and enchanting
    // by the same kind code.
    if (view.item.nKindCode == kKindCombine || view.item.nKindCode == kKindEnchant) {
        CUIMode::Get().Set(UI_MODE_NO_CANCEL, true);
        m_nTargetModeSlot = slot;
        return;
    }
    if (withTargetPicking)
        Source().BeginItemSkillTargeting(slot, view.item.nSkillId, view.item.nSkillLevel);
    else
        Source().UseItemSkill(slot, view.item.nSkillId, view.item.nSkillLevel);
}

namespace {
// The cast yields null both for a task that does not exist and for one that is no UI element, so
// either counts as not shown.
bool IsPanelShown(S_TASK_ADDRESS address)
{
    const auto* panel = dynamic_cast<const CUIElement*>(g_RootTask.FindTask(address));
    return panel != nullptr && panel->IsVisible();
}
} // namespace

// Sends an item to whichever window is open, and the first match wins. With panel 3001F visible
// and storage open, only the panel gets the slot. Equipping happens when none of the three
// destinations is open.
void CInventoryController::ContextAction(int32_t slot)
{
    if (!ReadSlot(slot).bHasItem || !IsBagSlot(slot))
        return;
    if (IsPanelShown(kTaskHudPanel3001F)) {
        SendToPanel(kTaskHudPanel3001F, 0x50057, slot);
    } else if (Source().IsStorageOpen()) {
        Source().DepositToStorage(slot);
    } else if (!IsPanelShown(kTaskHudPanel30040)) {
        // Splits the absolute slot into page and cell, which Equip joins again through SlotOf.
        Equip((slot - kFirstBagSlot) / kCellsPerPage, (slot - kFirstBagSlot) % kCellsPerPage);
    } else {
        SendToPanel(kTaskHudPanel30033, 0x50092, slot);
    }
}

// ---------------------------------------------------------------- splitting and discarding

void CInventoryController::OpenSplitDialog(int32_t slot, const CUIPoint& pos)
{
    m_SplitPos = pos;
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
    // A count of at least 2 rules out empty slots, single items and the -1 of items that do not
    // stack.
    if (IsBagSlot(slot) && view.bHasItem && view.nCount >= 2) {
        ResetSelection();
        m_nSplitSlot = slot;
    } else {
        m_nSplitSlot = -1;
    }
    // Sent in both cases, because the split slot has changed even when it was set to -1.
    Notify(MakeBindingId(kControllerId, 0x49), 0);
}

// Sends no request: it starts a drag carrying the chosen count, and the move follows when that
// drag is dropped on a cell. From a stack of 10, choosing 4 drags a part and choosing 10 drags the
// whole stack, while 0 or 11 starts no drag.
void CInventoryController::SplitOk(int32_t n)
{
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(m_nSplitSlot);
    if (IsBagSlot(m_nSplitSlot) && view.bHasItem) {
        const int32_t d = view.nCount;
        if (n > 0 && n <= d) {
            CUIManager::GetBuilt().SetDrag(g_UIImageTable.GetImage(CUIIconButton::kItemIconBase + view.item.nIconId),
                                           n < d ? kDragPart : kDragStack, m_nSplitSlot, n,
                                           kTaskInventoryController.nClassCode, kTaskInventoryController.nId);
            PlayUISound(128, false);
            CellOf(m_nSplitSlot)->uFlags |= CELL_PICKED;
            RefreshSlot(m_nSplitSlot);
        }
        ShowTextWithName(1242, view.item.szName);
    }
    m_nSplitSlot = -1;
    Notify(MakeBindingId(kControllerId, 0x49), 0);
}

void CInventoryController::EndCellDrag(int32_t slot)
{
    if (S_CELL* cell = CellOf(slot)) {
        cell->uFlags &= static_cast<uint16_t>(~CELL_PICKED);
        RefreshSlot(slot);
    }
}

void CInventoryController::StartCellDrag(int32_t slot)
{
    if (!CellOf(slot))
        return;
    SendToPanel(kTaskHudItemPanel, 0x5007D, 0);
    ResetSelection();
    // The drag the slot started carries this bag slot and its count.
    CUIManager& ui = CUIManager::GetBuilt();
    // Icon, kind and origin are copied from the running drag, and only its value and count are
    // replaced. A slot beyond kLastSlot has no inventory entry to read, so its count is 0.
    const S_UI_DRAG_INFO drag = ui.GetDragInfo();
    if (drag.nKind != 0 && drag.pIcon != nullptr)
        ui.SetDrag(drag.pIcon->GetIcon(), drag.nKind, slot, slot > kLastSlot ? 0 : ReadSlot(slot).nCount,
                   drag.nSourceClassCode, drag.nSourceId);
    CellOf(slot)->uFlags |= CELL_PICKED;
    RefreshSlot(slot);
}

// The first half of a discard: it checks, stores slot and count, then either opens the dialog or
// goes straight to DiscardSend. Both routes read the stored values, so they must be set before the
// option is tested.
void CInventoryController::DiscardStep(int32_t slot, int32_t count)
{
    if (!IsBagSlot(slot))
        return;
    const int32_t r = Source().CheckDiscard(slot, count);
    if (r != 1) {
        ShowResultError(r);
        return;
    }
    CUIManager& ui = CUIManager::GetBuilt();
    // Only a drag of this very slot is ended; a drag that started from another cell goes on.
    if ((ui.GetDragKind() == kDragStack || ui.GetDragKind() == kDragPart) && ui.GetDragInfo().nValue == slot) {
        EndCellDrag(slot);
        ui.CancelDrag();
    }
    m_nDiscardSlot = slot;
    m_nDiscardCount = count;
    if (g_UserOptions.OptionBytes[kDiscardConfirmOption] != 0)
        Notify(MakeBindingId(kControllerId, 0x48), 0);
    else
        DiscardSend();
}

void CInventoryController::DiscardSend()
{
    // Stops when no discard is pending, since the slot is then -1, and when the count is neither
    // -1 nor positive.
    if (!IsBagSlot(m_nDiscardSlot) || !(m_nDiscardCount == -1 || m_nDiscardCount > 0))
        return;
    // Copied because the members are reset before the request is built from these values.
    const int32_t slot = m_nDiscardSlot;
    const int32_t count = m_nDiscardCount;
    // Checked again because the inventory may have changed while the dialog was open.
    const int32_t r = Source().CheckDiscard(slot, count);
    if (r != 1) {
        ShowResultError(r);
        return;
    }
    MarkSlotBusy(slot);
    m_nDiscardSlot = -1;
    m_nDiscardCount = 0;
    const int32_t values[2] = {slot, count};
    SendRequest(REQ_DISCARD, CMD_DISCARD_REPLY, values, 2);
    Notify(MakeBindingId(kControllerId, 0x48), 0);
}

void CInventoryController::DiscardCancel()
{
    m_nDiscardSlot = -1;
    m_nDiscardCount = 0;
    Notify(MakeBindingId(kControllerId, 0x48), 0);
}

void CInventoryController::OnDiscardReply(const S_TASK_MESSAGE& msg)
{
    const int32_t slot = static_cast<int32_t>(msg.anParam[0]);
    const int32_t result = static_cast<int32_t>(msg.anParam[6]);
    if (result == 1) {
        PlayUISound(127, false);
        // The recount is needed only when the discarded slot's item is tied to a quick slot.
        if (GetQuickIndexOfSlot(slot) >= 0)
            RecountQuickItems();
        NotifyOtherController(kTaskBagListController.nId, 0x0D0005);
        NotifyOtherController(kTaskActionListController.nId, 0x03000C);
        SendToPanel(kTaskHudBagPanel, 0x50099);
    } else if (!IsSilent(result)) {
        ShowResultError(result);
    }
    // Also reached after a refusal, so the cell marked by DiscardSend becomes usable again.
    ClearSlotBusy(slot);
    RefreshTooltip();
}

// ---------------------------------------------------------------- combining and enchanting

void CInventoryController::TargetClick(int32_t slot)
{
    // The mode ends with this click even if it hit an empty cell, so it is cleared before the
    // items are tested.
    CUIMode::Get().Clear(UI_MODE_NO_CANCEL);
    const S_INVENTORY_SLOT_VIEW m = ReadSlot(m_nTargetModeSlot);
    const S_INVENTORY_SLOT_VIEW t = ReadSlot(slot);
    if (!m.bHasItem || !t.bHasItem)
        return;
    // Stays 1 when the remembered slot no longer holds either kind of material, so the click then
    // ends without an error text.
    int32_t r = 1;
    if (m.item.nKindCode == kKindCombine) {
        r = Source().CheckCombine(m_nTargetModeSlot, slot);
        if (r == 1) {
            // Asked through the controller's own request table (RequestInfo: 0x380A for an item
            // of equipment class 0 with flag byte 0, 0x380B otherwise) rather than 0x380B for
            // both: an item is then asked in the same form whichever step asks first, and a plain
            // item is never asked for the long details it does not have.
            if (m.nInfoState == 0)
                RequestInfo(m_nTargetModeSlot);
            if (t.nInfoState == 0)
                RequestInfo(slot);
            CUIMode::Get().Clear(UI_MODE_NO_CANCEL);
            Notify(MakeBindingId(kControllerId, 0x7D), 0);
            // Mode 2 needs the combine flag on both items and puts an extra step in front:
            // CombineOk sends only in mode 1, and CombineContinue is what turns 2 into 1.
            m_nCombineMode = (m.item.nCombineFlag != 0 && t.item.nCombineFlag != 0) ? 2 : 1;
            m_nCombineSlotA = m_nTargetModeSlot;
            m_nCombineSlotB = slot;
            Notify(MakeBindingId(kControllerId, 0x4A), 0);
            Notify(MakeBindingId(kControllerId, 0x4B), 0);
        }
    } else if (m.item.nKindCode == kKindEnchant) {
        r = Source().CheckEnchant(m_nTargetModeSlot, slot);
        if (r == 1) {
            m_nEnchantSource = m_nTargetModeSlot;
            m_nEnchantTarget = slot;
            // Read from the material now, because OnCombineReply applies it later, when the
            // material may no longer be in its slot.
            m_nEnchantValue = m.item.nEnchantValue;
            Notify(MakeBindingId(kControllerId, 0x7D), 0);
            Notify(MakeBindingId(kControllerId, 0x7C), 1);
        }
    }
    // Results 5810 and 6402 end the click without an error text from here.
    if (r != 1 && r != 5810 && r != 6402)
        ShowResultError(r);
}

void CInventoryController::CombineContinue()
{
    // The mode is closed before the new check, so a refusal leaves no combine step open. Success
    // opens it again as mode 1.
    m_nCombineMode = 0;
    Notify(MakeBindingId(kControllerId, 0x4A), 0);
    Notify(MakeBindingId(kControllerId, 0x4B), 0);
    const int32_t r = Source().CheckCombine(m_nCombineSlotA, m_nCombineSlotB);
    if (r == 1) {
        CUIMode::Get().Clear(UI_MODE_NO_CANCEL);
        m_nCombineMode = 1;
        Notify(MakeBindingId(kControllerId, 0x4A), 0);
        Notify(MakeBindingId(kControllerId, 0x7D), 0);
    } else if (r != 5810) {
        ShowResultError(r);
    }
}

void CInventoryController::CombineOk()
{
    // Local copies, because the members are set to -1 before the cells are marked and the request
    // is built.
    const int32_t a = m_nCombineSlotA;
    const int32_t b = m_nCombineSlotB;
    const int32_t r = Source().CheckCombine(a, b);
    if (r != 1) {
        ShowResultError(r);
        return;
    }
    if (m_nCombineMode != 1)
        return;
    m_nCombineMode = 0;
    m_nCombineSlotA = m_nCombineSlotB = -1;
    Notify(MakeBindingId(kControllerId, 0x4A), 0);
    MarkSlotBusy(a);
    MarkSlotBusy(b);
    // The third value separates the two uses of this request: 0 for a combine, 1 for an enchant.
    // It returns in the reply, where OnCombineReply uses it to decide whether an enchant value
    // must be stored.
    const int32_t values[3] = {a, b, 0};
    SendRequest(REQ_COMBINE, CMD_COMBINE_REPLY, values, 3);
}

// There are no busy cells to release, because they are marked only once a request is being sent.
void CInventoryController::CombineCancel()
{
    m_nCombineMode = 0;
    m_nCombineSlotA = m_nCombineSlotB = -1;
    Notify(MakeBindingId(kControllerId, 0x4A), 0);
    Notify(MakeBindingId(kControllerId, 0x4B), 0);
    Notify(MakeBindingId(kControllerId, 0x7E), 0);
}

void CInventoryController::EnchantConfirmed()
{
    Notify(MakeBindingId(kControllerId, 0x7E), 0);
    const int32_t r = Source().CheckEnchant(m_nEnchantSource, m_nEnchantTarget);
    if (r != 1) {
        ShowResultError(r);
        return;
    }
    // The slot is read again because it may hold a different item since the target was chosen.
    if (ReadSlot(m_nEnchantSource).item.nKindCode != kKindEnchant)
        return;
    // The enchant members are kept, unlike the combine slots, because the reply handler still
    // needs the target and the value.
    MarkSlotBusy(m_nEnchantSource);
    MarkSlotBusy(m_nEnchantTarget);
    const int32_t values[3] = {m_nEnchantSource, m_nEnchantTarget, 1};
    SendRequest(REQ_COMBINE, CMD_COMBINE_REPLY, values, 3);
}

void CInventoryController::OnCombineReply(const S_TASK_MESSAGE& msg)
{
    const int32_t a = static_cast<int32_t>(msg.anParam[0]);
    const int32_t b = static_cast<int32_t>(msg.anParam[1]);
    const int32_t flag = static_cast<int32_t>(msg.anParam[2]);
    const int32_t result = static_cast<int32_t>(msg.anParam[6]);
    ClearSlotBusy(a);
    ClearSlotBusy(b);
    // A combine carries flag 0 and skips this block. For an enchant the new value goes to the
    // remembered target before the slot is read for the message.
    if (result == 1 && flag == 1) {
        Source().SetEnchantValue(m_nEnchantTarget, m_nEnchantValue);
        const S_INVENTORY_SLOT_VIEW target = ReadSlot(m_nEnchantTarget);
        // The highest value has a text of its own and needs no table row. For other values the row
        // supplies the wording, and without it no message is shown.
        if (m_nEnchantValue == kMaxEnchant) {
            ShowTextWithName(1446, target.item.szName);
        } else {
            std::wstring valueText;
            if (FindRowText(kEnchantValueTable, m_nEnchantValue, valueText)) {
                wchar_t text[kTextBufferUnits];
                FormatText(text, GetText3(1376), target.item.szName, valueText.c_str());
                ShowInfo(text, 1);
            }
        }
    }
    if (result != 1 && !IsSilent(result))
        ShowResultError(result);
    Notify(MakeBindingId(kControllerId, 0x7E), 0);
}

// ---------------------------------------------------------------- quick item slots

bool CInventoryController::PutQuickItem(int32_t slot, int32_t q)
{
    // Returns true when the item's type ends up in quick slot q, including when it was already
    // there. On false, DropOnQuickSlot leaves the drag running.
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
    // The unsigned comparison covers both ends of the range, as a negative q turns into a very
    // large number.
    if (!IsBagSlot(slot) || !view.bHasItem || static_cast<uint32_t>(q) >= static_cast<uint32_t>(kQuickSlots))
        return false;
    if (view.item.nQuickWord == 0 || view.item.nKindCode == kKindNoQuickSlot || view.item.nFlagByte != 0) {
        ShowTextWithName(482, nullptr, true);
        return false;
    }
    // Looks for the quick slot that already holds this item type, so that putting it elsewhere
    // moves it instead of listing it twice.
    int32_t r = -1;
    for (int32_t i = 0; i < kQuickSlots; ++i)
        if (m_aQuickSlots[i].nItemType == view.item.nItemId)
            r = i;
    if (r == q)
        return true;
    // The previous type in q is dropped, not exchanged; an exchange happens only when one quick
    // slot is dragged onto another.
    m_aQuickSlots[q] = S_QUICK_SLOT();
    m_aQuickSlots[q].nItemType = view.item.nItemId;
    // A new type is announced with its bag slot, a known one as a move between quick slots. Going
    // from 1 to 0 empties slot 1, notifies binding 0x60 and sends {1, 0}.
    if (r < 0) {
        const int32_t values[2] = {slot, q};
        SendRequest(REQ_QUICK_SET, CMD_QUICK_SET_REPLY, values, 2);
    } else {
        m_aQuickSlots[r] = S_QUICK_SLOT();
        Notify(MakeBindingId(kControllerId, 0x5F + r), 0);
        const int32_t values[2] = {r, q};
        SendRequest(REQ_QUICK_MOVE, CMD_QUICK_MOVE_REPLY, values, 2);
    }
    PlayUISound(kSoundQuickSlot, false);
    RecountQuickItems();
    return true;
}

void CInventoryController::DropOnQuickSlot(int32_t q)
{
    CUIManager& ui = CUIManager::GetBuilt();
    // The index comes from a control's entry values.
    if (static_cast<uint32_t>(q) >= static_cast<uint32_t>(kQuickSlots))
        return;
    const S_UI_DRAG_INFO drag = ui.GetDragInfo();
    if (drag.nKind == kDragStack) {
        if (!PutQuickItem(drag.nValue, q))
            return;
    } else if (drag.nKind == kDragQuickSlot) {
        const int32_t p = drag.nValue;
        // Dropping a quick slot on itself changes and sends nothing, but the drag still ends
        // below.
        if (static_cast<uint32_t>(p) < static_cast<uint32_t>(kQuickSlots) && p != q) {
            std::swap(m_aQuickSlots[p].nItemType, m_aQuickSlots[q].nItemType);
            const int32_t values[2] = {p, q};
            SendRequest(REQ_QUICK_MOVE, CMD_QUICK_MOVE_REPLY, values, 2);
            PlayUISound(kSoundQuickSlot, false);
            Notify(MakeBindingId(kControllerId, 0x5F + p), 0);
            Notify(MakeBindingId(kControllerId, 0x5F + q), 0);
            RecountQuickItems();
        }
    } else {
        // Other drag kinds are not meant for quick slots and carry on untouched.
        return;
    }
    ui.CancelDrag();
}

void CInventoryController::ClearQuickSlot(int32_t q)
{
    if (static_cast<uint32_t>(q) >= static_cast<uint32_t>(kQuickSlots) || m_aQuickSlots[q].nItemType == 0)
        return;
    // The name comes from the item text table by type, so it is found even when the bag holds no
    // such item. It has to be read before the slot is reset, which erases the type. Without a row
    // the name stays empty.
    std::wstring name;
    const CDataTable* names = g_DataTableRegistry.GetItemTextTable();
    if (names) {
        const int32_t keys[1] = {m_aQuickSlots[q].nItemType};
        const CTableRowRef row = names->FindRow(keys);
        if (row.IsValid())
            name = row.GetText(0);
    }
    ShowTextWithName(1240, name.c_str());
    m_aQuickSlots[q] = S_QUICK_SLOT();
    Notify(MakeBindingId(kControllerId, 0x5F + q), 0);
    const int32_t values[1] = {q};
    SendRequest(REQ_QUICK_CLEAR, CMD_QUICK_CLEAR_REPLY, values, 1);
    RecountQuickItems();
}

// ---------------------------------------------------------------- sorting

void CInventoryController::SortPage(int32_t page)
{
    // Asks the source for a swap list, withdraws whatever depends on slot positions, locks the
    // page and sends the list. The cells stay locked until OnSortReply.
    if (page < 0 || page >= kPages)
        return;
    if (IsPageBusy(page)) {
        Notify(MakeBindingId(kControllerId, 0x77 + page), 0);
        return;
    }
    S_SORT_LIST& list = m_aSortLists[page];
    list = S_SORT_LIST();
    // The cap keeps the loop below within this page's share of m_aCells.
    const int32_t capacity = std::min(GetPageCapacity(page), static_cast<int32_t>(kCellsPerPage));
    const int32_t start = SlotOf(page, 0);
    const int32_t end = start + capacity;
    // False means that the page is already in order, so open dialogs and drags are left alone and
    // no request goes out.
    if (!Source().SortSlots(list.anSlots, start, end))
        return;
    CUIManager& ui = CUIManager::GetBuilt();
    // From here to the combine reset, pending actions are withdrawn because they remember slot
    // numbers, and after the sort those could name other items.
    if (ui.GetDragKind() == kDragStack || ui.GetDragKind() == kDragPart)
        ui.CancelDrag();
    Source().CancelSkillSlotAction();
    CUIMode::Get().Clear(UI_MODE_NO_CANCEL);
    m_nSplitSlot = -1;
    Notify(MakeBindingId(kControllerId, 0x49), 0);
    m_nDiscardSlot = -1;
    m_nDiscardCount = 0;
    Notify(MakeBindingId(kControllerId, 0x48), 0);
    m_nCombineMode = 0;
    m_nCombineSlotA = m_nCombineSlotB = -1;
    Notify(MakeBindingId(kControllerId, 0x4A), 0);
    Notify(MakeBindingId(kControllerId, 0x4B), 0);
    for (int32_t c = 0; c < capacity; ++c) {
        // All cells within the capacity are locked, not just those in the swap list, so nothing on
        // the page can be moved while its order is changing.
        m_aCells[page * kCellsPerPage + c].uFlags |= CELL_BUSY;
        NotifyCell(page, c);
    }
    Notify(MakeBindingId(kControllerId, 0x77 + page), 0);
    const int32_t values[3] = {page, start, end};
    SendRequest(REQ_SORT, CMD_SORT_REPLY, values, 3, list.anSlots);
}

void CInventoryController::OnSortReply(const S_TASK_MESSAGE& msg)
{
    const int32_t page = static_cast<int32_t>(msg.anParam[0]);
    if (page < 0 || page >= kPages)
        return;
    // The same bound as in SortPage, so the loop covers the range that was marked busy there.
    const int32_t capacity = std::min(GetPageCapacity(page), static_cast<int32_t>(kCellsPerPage));
    for (int32_t c = 0; c < capacity; ++c) {
        m_aCells[page * kCellsPerPage + c].uFlags &= static_cast<uint16_t>(~CELL_BUSY);
        NotifyCell(page, c);
    }
    Notify(MakeBindingId(kControllerId, 0x74 + page), 0);
    if (msg.anParam[6] == 1)
        for (int32_t c = 0; c < capacity; ++c)
            NotifyCell(page, c);
    // The swap list is finished with whether the sort was accepted or refused.
    m_aSortLists[page] = S_SORT_LIST();
    RecountQuickItems();
}

// ---------------------------------------------------------------- drops on a bag cell

void CInventoryController::DropOnCell(int32_t slot)
{
    CUIManager& ui = CUIManager::GetBuilt();
    const S_UI_DRAG_INFO drag = ui.GetDragInfo();
    // The drag's value depends on its kind: a bag slot for stacks and parts, an equipment slot for
    // equipment, a storage slot for the two storage kinds. A quick-slot drag falls to the default,
    // so dropping one on a bag cell changes nothing.
    switch (drag.nKind) {
    case kDragStack:
    case kDragPart: MoveStack(drag.nValue, slot, drag.nCount); break;
    case kDragEquipment: UnequipInto(drag.nValue, slot, 246); break;
    case kDragOtherWindow: SendToPanel(kTaskHudPanel30034, 0x50054, slot); break;
    case kDragStorageA:
    case kDragStorageB: Source().TakeOutOfStorage(drag.nValue, slot, drag.nCount); break;
    default: break;
    }
}
