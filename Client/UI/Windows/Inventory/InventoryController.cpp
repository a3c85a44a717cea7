/*
 * Keeps the client's working state for the bag, the worn equipment and the quick slots: flags,
 * predicted contents, and open split, discard or combine steps, laid over the slot data read from
 * Source(). Bus events, panel commands and request replies arrive in OnCommand, which changes that
 * state and then notifies binding ids so that the views read it again. Requests leave through
 * SendRequest with a reply command that leads back to OnCommand. Slot numbers cover equipment
 * first and bag cells from kFirstBagSlot on. Activate resets the state before use, and item
 * tooltips go through one shared popup.
 */
#include "Client/UI/Windows/Inventory/InventoryController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/TextTables.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <algorithm>
#include <cwchar>

namespace {

// Result codes that ShowResultError drops without telling the player.
constexpr int32_t kSilentCodes[] = {2033, 2044, 2047};
constexpr float kPageWidth = 264.0f;
constexpr float kPageHeight = 284.0f;

constexpr int32_t kHoverShow = 0x5007C;
constexpr int32_t kHoverHide = 0x5007D;
constexpr int32_t kTooltipShown = 0x50084;
constexpr int32_t kBagChanged = 0x50099;
constexpr int32_t kBagListBinding = 0x0D0005;
constexpr int32_t kActionListBinding = 0x03000C;

constexpr int kSoundItemChanged = 125;

constexpr int32_t kTextItemReceived = 1123;
constexpr int32_t kTextItemWorn = 1122;
constexpr int32_t kTextQuickSet = 1239;

// Tooltip kinds of the item tooltip popup.
constexpr int kTooltipBag = 1;
constexpr int kTooltipEquipment = 2;
constexpr int kTooltipListed = 4;
constexpr int kTooltipQuick = 7;
constexpr int kTooltipItemType = 8;

// Pairs a bus event with the command id under which it reaches OnCommand.
struct S_SUBSCRIPTION {
    S_EVENT_ID event;
    int32_t nCommand;
};

// The received and the detailed event share one command, so both run the full item-received path,
// including recount and sound.
constexpr S_SUBSCRIPTION kSubscriptions[] = {
    {kEventItemReceived, CInventoryController::CMD_ITEM_RECEIVED},
    {kEventOwnEquipmentChanged, CInventoryController::CMD_EQUIPMENT_CHANGED},
    {kEventItemDetailed, CInventoryController::CMD_ITEM_RECEIVED},
    {kEventItemRemoved, CInventoryController::CMD_ITEM_REMOVED},
    {kEventItemGroupReceived, CInventoryController::CMD_ITEM_GROUP},
    {kEventMoneyChanged, CInventoryController::CMD_MONEY_CHANGED},
    {kEventItemCondition, CInventoryController::CMD_ITEM_CONDITION},
};

} // namespace

CInventoryController::CInventoryController() : CUIController(kTaskInventoryController.nClassCode, kControllerId)
{
    ResetState();
}

CInventoryController::~CInventoryController()
{
    for (CUIKeyedEntrySource& source : m_aPageSources)
        source.Clear();
}

// Each call creates a new object that the caller takes over; any other id gives null.
CUIController* MakeInventoryController(int32_t controllerId)
{
    return controllerId == CInventoryController::kControllerId ? new CInventoryController() : nullptr;
}

// Gives null if no controller is registered under the id or if it has another type, so callers
// have to test the result.
CInventoryController* FindInventoryController()
{
    return dynamic_cast<CInventoryController*>(g_UIControllerManager.GetController(CInventoryController::kControllerId));
}

// ---------------------------------------------------------------- state

void CInventoryController::ResetState()
{
    for (S_CELL& cell : m_aCells) {
        // The record is carried over the reset: its item id is zeroed below, while its other
        // fields keep their values.
        const S_UI_ITEM_RECORD keep = cell.record;
        cell = S_CELL();
        cell.record = keep;
        cell.record.nItemId = 0;
    }
    for (S_EQUIPMENT& slot : m_aEquipment)
        slot = S_EQUIPMENT();
    for (S_QUICK_SLOT& quick : m_aQuickSlots)
        quick = S_QUICK_SLOT();
    // For slots, -1 means none, since 0 is a real equipment slot.
    m_nDiscardSlot = -1;
    m_nDiscardCount = 0;
    m_nSplitSlot = -1;
    m_SplitPos = CUIPoint();
    m_DiscardPos = CUIPoint();
    m_nCooldownShown = 0;
    m_nWeaponNoticeShown = 0;
    m_nStateAtRequest = 0;
    m_nBlockedSlotA = m_nBlockedSlotB = -1;
    m_nBlockedKind = 0;
    m_nTargetModeSlot = -1;
    m_nCombineMode = 0;
    m_nCombineSlotA = m_nCombineSlotB = -1;
    m_nEnchantSource = m_nEnchantTarget = m_nEnchantValue = 0;
    m_szMessage[0] = L'\0';
    m_nPendingSlot = -1;
    for (int p = 0; p < kPages; ++p) {
        // Row c of a page's list is the entry whose key is the cell's slot.
        m_aPageSources[p].Clear();
        m_aPageSources[p].SetKeyBase(SlotOf(p, 0));
        m_aPageSizes[p] = CUIPoint(kPageWidth, kPageHeight);
        m_aSortLists[p] = S_SORT_LIST();
    }
    m_nMerged = 0;
    m_nCompareSlot = -1;
    m_nCompareItemId = 0;
}

// The reset comes after the base step, so flags or selections left from an earlier activation do
// not carry over.
void CInventoryController::Activate()
{
    CUIController::Activate();
    ResetState();
}

// Only the page lists are emptied here. Flags and predictions stay until the next Activate resets
// them.
void CInventoryController::Deactivate()
{
    for (int p = 0; p < kPages; ++p) {
        m_aPageSources[p].Clear();
        m_aPageSources[p].SetKeyBase(SlotOf(p, 0));
    }
    CUIController::Deactivate();
}

// Each event is turned into a data message addressed to this controller, carrying nothing but the
// command id. Handlers fetch the details from the source.
void CInventoryController::SubscribeEvents()
{
    for (const S_SUBSCRIPTION& s : kSubscriptions)
        g_EventBus.Subscribe(s.event, S_TASK_MESSAGE(kTaskInventoryController, TASK_KIND_DATA, s.nCommand), 1);
}

// Returns null for equipment slots and numbers outside the bag. Callers use that as their test for
// a bag slot, so it must not fall back to some default cell.
CInventoryController::S_CELL* CInventoryController::CellOf(int32_t slot)
{
    return IsBagSlot(slot) ? &m_aCells[slot - kFirstBagSlot] : nullptr;
}

const CInventoryController::S_CELL* CInventoryController::CellOf(int32_t slot) const
{
    return IsBagSlot(slot) ? &m_aCells[slot - kFirstBagSlot] : nullptr;
}

// Callers need to test only bHasItem: a failed read gives an empty view, and a count of 0 hides a
// leftover item. A count of -1 still counts as an item; RecountQuickItems takes it as a single
// piece.
S_INVENTORY_SLOT_VIEW CInventoryController::ReadSlot(int32_t slot) const
{
    S_INVENTORY_SLOT_VIEW view;
    if (!Source().GetSlot(slot, view))
        view = S_INVENTORY_SLOT_VIEW();
    // An item is only read while the slot holds one.
    if (view.nCount == 0)
        view.bHasItem = false;
    return view;
}

uint16_t CInventoryController::GetCellFlags(int32_t slot) const
{
    const S_CELL* cell = CellOf(slot);
    return cell ? cell->uFlags : 0;
}

uint16_t CInventoryController::GetEquipmentFlags(int32_t equipmentSlot) const
{
    return equipmentSlot >= 0 && equipmentSlot < kEquipmentSlots ? m_aEquipment[equipmentSlot].uFlags : 0;
}

// A result of 0 can mean no prediction or a slot predicted to be empty; the CELL_PREDICTED flag
// tells them apart.
int32_t CInventoryController::GetPredictedIcon(int32_t slot) const
{
    if (slot >= 0 && slot < kEquipmentSlots)
        return m_aEquipment[slot].nPredictedIcon;
    const S_CELL* cell = CellOf(slot);
    return cell ? cell->nPredictedIcon : 0;
}

int32_t CInventoryController::GetPredictedCount(int32_t slot) const
{
    if (slot >= 0 && slot < kEquipmentSlots)
        return m_aEquipment[slot].nPredictedCount;
    const S_CELL* cell = CellOf(slot);
    return cell ? cell->nPredictedCount : 0;
}

const wchar_t* CInventoryController::GetPredictedName(int32_t slot) const
{
    const S_CELL* cell = CellOf(slot);
    return cell ? cell->szPredictedName : L"";
}

int32_t CInventoryController::GetQuickItemType(int32_t q) const
{
    return q >= 0 && q < kQuickSlots ? m_aQuickSlots[q].nItemType : 0;
}

// An index out of range gives -1, not 0, because 0 would name an equipment slot.
int32_t CInventoryController::GetQuickFirstSlot(int32_t q) const
{
    return q >= 0 && q < kQuickSlots ? m_aQuickSlots[q].nFirstSlot : -1;
}

int32_t CInventoryController::GetQuickTotal(int32_t q) const
{
    return q >= 0 && q < kQuickSlots ? m_aQuickSlots[q].nTotal : 0;
}

int32_t CInventoryController::GetQuickIndexOfSlot(int32_t slot) const
{
    const S_CELL* cell = CellOf(slot);
    return cell ? cell->nQuickIndex : -1;
}

int32_t CInventoryController::GetPageCapacity(int32_t page)
{
    if (page == 0)
        return kCellsPerPage;
    if (page != 1 && page != 2)
        return 0;
    // Pages 1 and 2 open as far as the bags worn in equipment slots 9 and 10 hold.
    const S_INVENTORY_SLOT_VIEW bag = ReadSlot(page == 1 ? 9 : 10);
    if (!bag.bHasItem)
        return 0;
    // A bag that claims more cells than a page has is cut to the page, and a negative capacity
    // closes it.
    return std::max(0, std::min(kCellsPerPage, bag.item.nBagCapacity));
}

float CInventoryController::ListHeight(int32_t page, int32_t capacity)
{
    if (page < 0 || page >= kPages)
        return kPageHeight;
    const int32_t n = std::max(0, std::min(kCellsPerPage, capacity));
    // Rounds up to full rows of five: 11 cells give 15 / 5 = 3 rows, 10 give 14 / 5 = 2. Each row
    // adds 5 * 24 = 120 to the height returned below.
    const int32_t rows = (n + 4) / 5;
    return 572.0f - 24.0f * static_cast<float>(kCellsPerPage - 5 * rows);
}

// ---------------------------------------------------------------- texts

void CInventoryController::ShowResultError(int32_t code)
{
    if (std::find(std::begin(kSilentCodes), std::end(kSilentCodes), code) != std::end(kSilentCodes))
        return;
    ShowError(GetIndexedText(code), GetIndexedKind(code));
}

// A null name is formatted as an empty text, so callers may pass a name they could not find.
void CInventoryController::ShowTextWithName(int32_t textId, const wchar_t* name, bool error)
{
    wchar_t text[kTextBufferUnits];
    FormatText(text, GetText3(textId), name != nullptr ? name : L"");
    if (error)
        ShowError(text, 2);
    else
        ShowInfo(text, 1);
}

// The name is read when the text is shown, so a slot emptied in the meantime gives the text
// without a name.
void CInventoryController::ShowSlotText(int32_t textId, int32_t slot)
{
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
    ShowTextWithName(textId, view.bHasItem ? view.item.szName : L"");
}

// ---------------------------------------------------------------- requests and messages

void CInventoryController::SendRequest(int32_t requestId, int32_t replyCommand, const int32_t* values, int count,
                                       const void* data)
{
    // The block lives on this stack: the router consumes it during the call. An address (the
    // sort's swap list) follows the values.
    CRequestBlock block;
    block.AddWords(values, count);
    if (data)
        block.AddAddress(data);
    // The sender's class code, id and reply command travel with the request; that is how the
    // answer finds its way back into OnCommand.
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, requestId, kTaskInventoryController.nClassCode,
                       kTaskInventoryController.nId, replyCommand, 1, RequestBlockWord(&block), 0, 0);
    SendTaskMessage(msg);
}

// Sends only while the info state is 0. Tooltip code may call this on every refresh without
// repeating a request once the state has moved on.
void CInventoryController::RequestInfo(int32_t slot)
{
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
    if (!view.bHasItem || view.nInfoState != 0)
        return;
    // Items with neither an equipment class nor a flag byte use the short request. Both forms are
    // answered through CMD_INFO_REPLY.
    const bool shortForm = view.item.nEquipClass == 0 && view.item.nFlagByte == 0;
    const int32_t values[1] = {slot};
    SendRequest(shortForm ? REQ_INFO : REQ_LONG_INFO, CMD_INFO_REPLY, values, 1);
}

// Fetches the worn counterpart needed for comparing. Classes 1 to 9 map to equipment slots 0 to 8,
// so class 3 asks about slot 2; other classes have no counterpart here.
void CInventoryController::RequestEquippedInfo(int32_t equipClass)
{
    if (equipClass < 1 || equipClass > 9)
        return;
    const S_INVENTORY_SLOT_VIEW worn = ReadSlot(equipClass - 1);
    if (worn.bHasItem && worn.nInfoState != 1)
        RequestInfo(equipClass - 1);
}

void CInventoryController::SendToPanel(S_TASK_ADDRESS panel, int32_t command, TaskPayloadWord w0, TaskPayloadWord w1,
                                       TaskPayloadWord w2, TaskPayloadWord w3, TaskPayloadWord w4, TaskPayloadWord w5)
{
    S_TASK_MESSAGE msg(panel, TASK_KIND_DATA, command, w0, w1, w2, w3, w4, w5, 0);
    SendTaskMessage(msg);
}

void CInventoryController::NotifyOtherController(int32_t controllerId, int32_t bindingId)
{
    if (CUIController* other = g_UIControllerManager.GetController(controllerId))
        other->Notify(bindingId, 0);
}

// ---------------------------------------------------------------- refreshing

bool CInventoryController::IsPageBusy(int32_t page) const
{
    if (page < 0 || page >= kPages)
        return false;
    // One flagged cell is enough to make the whole page busy.
    for (int c = 0; c < kCellsPerPage; ++c)
        if (m_aCells[page * kCellsPerPage + c].uFlags & (CELL_BUSY | CELL_IN_USE))
            return true;
    return false;
}

// Busy and idle use separate bindings for each page: page 1 notifies 0x78 while busy and 0x75
// otherwise.
void CInventoryController::NotifyPageEnable(int32_t page)
{
    Notify(MakeBindingId(kControllerId, (IsPageBusy(page) ? 0x77 : 0x74) + page), 0);
}

void CInventoryController::NotifyCell(int32_t page, int32_t cell)
{
    if (!IsCell(page, cell))
        return;
    // Each page has its own run of cell bindings: page 1, cell 3 is 0x16 + 3 = 0x19.
    static constexpr int32_t kFirstCellBinding[kPages] = {0x01, 0x16, 0x2B};
    Notify(MakeBindingId(kControllerId, kFirstCellBinding[page] + cell), 0);
    // A cell's flags feed IsPageBusy, so the page's state is announced along with the cell.
    NotifyPageEnable(page);
}

void CInventoryController::RefreshEquipmentSlot(int32_t equipmentSlot)
{
    if (equipmentSlot >= 0 && equipmentSlot < kEquipmentSlots)
        Notify(MakeBindingId(kControllerId, 0x4E + equipmentSlot), 0);
}

// Turns a slot number into its equipment or cell binding. The tooltip follows because it may be
// showing this very slot.
void CInventoryController::RefreshSlot(int32_t slot)
{
    if (slot >= 0 && slot < kEquipmentSlots)
        RefreshEquipmentSlot(slot);
    else if (IsBagSlot(slot))
        NotifyCell((slot - kFirstBagSlot) / kCellsPerPage, (slot - kFirstBagSlot) % kCellsPerPage);
    RefreshTooltip();
}

void CInventoryController::RefreshSlotZeroColour()
{
    S_EQUIPMENT& slot = m_aEquipment[0];
    // The tint is a pulse: set before the notice and removed after it, so listeners have to read
    // the flags during the notice. If the bits stayed, a later change would leave both tints set
    // at once.
    slot.uFlags |= Source().GetSlotStateFlag(0) ? SLOT_TINT_CLEAR : SLOT_TINT_MARKED;
    Notify(MakeBindingId(kControllerId, 0x4E), 0);
    slot.uFlags &= static_cast<uint16_t>(~(SLOT_TINT_CLEAR | SLOT_TINT_MARKED));
}

// Uses the same pulse as slot 0, with a separate flag for an empty slot. The final mask removes
// all four bits, whichever branch set them.
void CInventoryController::RefreshSlotOneState()
{
    S_EQUIPMENT& slot = m_aEquipment[1];
    if (ReadSlot(1).bHasItem)
        slot.uFlags |= SLOT_RELEASE | (Source().GetSlotStateFlag(1) ? SLOT_TINT_CLEAR : SLOT_TINT_MARKED);
    else
        slot.uFlags |= SLOT_NO_ITEM;
    Notify(MakeBindingId(kControllerId, 0x4F), 0);
    slot.uFlags &= static_cast<uint16_t>(~(SLOT_TINT_CLEAR | SLOT_TINT_MARKED | SLOT_NO_ITEM | SLOT_RELEASE));
}

void CInventoryController::RefreshOccupancy()
{
    for (int p = 0; p < kPages; ++p)
        Notify(MakeBindingId(kControllerId, 0x42 + p), 0);
}

void CInventoryController::RefreshMoney()
{
    Notify(MakeBindingId(kControllerId, 0x40), 0);
    Notify(MakeBindingId(kControllerId, 0x41), 0);
}

// The recount comes first, so that those notified afterwards find current quick totals. The bag
// list, the action list and the HUD bag panel depend on the bag too and are told from here.
void CInventoryController::RefreshCounters()
{
    RecountQuickItems();
    RefreshOccupancy();
    Notify(MakeBindingId(kControllerId, 0x46), 0);
    Notify(MakeBindingId(kControllerId, 0x47), 0);
    NotifyOtherController(kTaskBagListController.nId, kBagListBinding);
    NotifyOtherController(kTaskActionListController.nId, kActionListBinding);
    SendToPanel(kTaskHudBagPanel, kBagChanged);
}

// Uses NotifyCell rather than RefreshSlot, which would rebuild the tooltip once per cell instead
// of once at the end.
void CInventoryController::RefreshAll()
{
    RefreshCounters();
    for (int p = 0; p < kPages; ++p)
        for (int c = 0; c < kCellsPerPage; ++c)
            NotifyCell(p, c);
    RefreshTooltip();
}

void CInventoryController::OpenBagPages()
{
    Notify(MakeBindingId(kControllerId, 0x69), 1);
}

void CInventoryController::CloseBagPages()
{
    Notify(MakeBindingId(kControllerId, 0x6A), 1);
}

// ---------------------------------------------------------------- flag operations

void CInventoryController::MarkSlotBusy(int32_t slot)
{
    // Bag cells and equipment keep their flags in different arrays but share the CELL_BUSY bit.
    // Other slot numbers are ignored.
    if (S_CELL* cell = CellOf(slot)) {
        cell->uFlags |= CELL_BUSY;
        RefreshSlot(slot);
    } else if (slot >= 0 && slot < kEquipmentSlots) {
        m_aEquipment[slot].uFlags |= CELL_BUSY;
        RefreshSlot(slot);
    }
}

void CInventoryController::ClearSlotBusy(int32_t slot)
{
    if (S_CELL* cell = CellOf(slot)) {
        cell->uFlags &= static_cast<uint16_t>(~CELL_BUSY);
        RefreshSlot(slot);
    } else if (slot >= 0 && slot < kEquipmentSlots) {
        m_aEquipment[slot].uFlags &= static_cast<uint16_t>(~CELL_BUSY);
        RefreshSlot(slot);
    }
}

// This mark exists for bag cells only; an equipment slot is ignored.
void CInventoryController::MarkSlotInUse(int32_t slot)
{
    if (S_CELL* cell = CellOf(slot)) {
        cell->uFlags |= CELL_IN_USE;
        RefreshSlot(slot);
    }
}

void CInventoryController::ClearSlotInUse(int32_t slot)
{
    if (S_CELL* cell = CellOf(slot)) {
        cell->uFlags &= static_cast<uint16_t>(~CELL_IN_USE);
        RefreshSlot(slot);
    }
}

// Covers the bag, not the equipment. Cells that are already busy are skipped, which saves their
// notices.
void CInventoryController::MarkAllSlotsBusy()
{
    for (int i = 0; i < kCells; ++i) {
        if (m_aCells[i].uFlags & CELL_BUSY)
            continue;
        m_aCells[i].uFlags |= CELL_BUSY;
        NotifyCell(i / kCellsPerPage, i % kCellsPerPage);
    }
}

// The bit keeps no count, so this also frees cells that had been marked one by one before
// MarkAllSlotsBusy.
void CInventoryController::ClearAllSlotsBusy()
{
    for (int i = 0; i < kCells; ++i) {
        if (!(m_aCells[i].uFlags & CELL_BUSY))
            continue;
        m_aCells[i].uFlags &= static_cast<uint16_t>(~CELL_BUSY);
        NotifyCell(i / kCellsPerPage, i % kCellsPerPage);
    }
}

// Lays an expected icon, count and name over a bag cell and marks it busy until
// ClearPredictedSlot. An icon of 0 predicts an empty cell, for which ShowBagTooltip hides the
// tooltip even if the slot data still holds an item.
void CInventoryController::SetPredictedSlot(int32_t slot, int32_t iconId, int32_t count, const wchar_t* name)
{
    S_CELL* cell = CellOf(slot);
    if (!cell)
        return;
    cell->uFlags |= CELL_PREDICTED | CELL_BUSY;
    cell->nPredictedIcon = iconId;
    cell->nPredictedCount = count;
    // Names come from item records and other windows: copied bounded and always terminated.
    size_t n = 0;
    if (name)
        while (n < static_cast<size_t>(kNameUnits) && name[n] != L'\0') {
            cell->szPredictedName[n] = name[n];
            ++n;
        }
    // Blanks the whole rest of the buffer, so no tail of an earlier, longer name remains. A null
    // name ends up as an empty text.
    std::fill(cell->szPredictedName + n, std::end(cell->szPredictedName), L'\0');
    RefreshSlot(slot);
}

// Removes the busy bit together with the prediction, also where MarkSlotBusy had set it.
void CInventoryController::ClearPredictedSlot(int32_t slot)
{
    S_CELL* cell = CellOf(slot);
    if (!cell)
        return;
    cell->uFlags &= static_cast<uint16_t>(~(CELL_PREDICTED | CELL_BUSY));
    cell->nPredictedIcon = 0;
    cell->nPredictedCount = 0;
    cell->szPredictedName[0] = L'\0';
    RefreshSlot(slot);
}

void CInventoryController::SetPendingSlot(int32_t slot)
{
    // Refusing other slots keeps m_nPendingSlot at -1 or a bag slot, so ClearPendingSlot can take
    // a null cell as nothing pending.
    if (!CellOf(slot))
        return;
    m_nPendingSlot = slot;
    MarkSlotBusy(slot);
}

void CInventoryController::ClearPendingSlot(bool recount)
{
    S_CELL* cell = CellOf(m_nPendingSlot);
    if (!cell)
        return;
    const int32_t slot = m_nPendingSlot;
    cell->uFlags &= static_cast<uint16_t>(~CELL_BUSY);
    RefreshSlot(slot);
    RefreshSlot(slot);
    // A recount is needed only if the cell belongs to a quick slot; -1 means it does not.
    if (recount && cell->nQuickIndex >= 0)
        RecountQuickItems();
    m_nPendingSlot = -1;
}

// ---------------------------------------------------------------- selection

void CInventoryController::ResetSelection()
{
    // Drops the split, discard, blocked and combine steps together, so a new action does not start
    // on top of a half-finished one. Fields are reset before their binding is notified, so that
    // listeners read the cleared values.
    m_nSplitSlot = -1;
    Notify(MakeBindingId(kControllerId, 0x49), 0);
    m_nDiscardSlot = -1;
    m_nDiscardCount = 0;
    Notify(MakeBindingId(kControllerId, 0x48), 0);
    CancelBlockedAction();
    m_nCombineMode = 0;
    m_nCombineSlotA = m_nCombineSlotB = -1;
    Notify(MakeBindingId(kControllerId, 0x4A), 0);
    Notify(MakeBindingId(kControllerId, 0x4B), 0);
    Source().ResetStorageSelection();
}

// ---------------------------------------------------------------- quick item slots

void CInventoryController::RecountQuickItems()
{
    // Links are rebuilt from nothing; otherwise a cell would keep its quick index after its item
    // had left.
    for (S_CELL& cell : m_aCells)
        cell.nQuickIndex = -1;
    for (int q = 0; q < kQuickSlots; ++q) {
        S_QUICK_SLOT& quick = m_aQuickSlots[q];
        if (quick.nItemType == 0)
            continue;
        quick.nTotal = 0;
        quick.nFirstSlot = -1;
        for (int32_t slot = kFirstBagSlot; slot <= kLastSlot; ++slot) {
            const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
            if (!view.bHasItem || view.item.nItemId != quick.nItemType)
                continue;
            // A count of -1 is one piece that does not stack, while positive counts are added up:
            // stacks of 20 and 5 give a total of 25. The flag keeps the kind of the last match.
            if (view.nCount == -1) {
                quick.nTotal += 1;
                quick.nStackFlag = 0;
            } else if (view.nCount >= 1) {
                quick.nTotal += view.nCount;
                quick.nStackFlag = 1;
            } else {
                continue;
            }
            // The scan goes upwards, so this is the lowest slot holding the item; the quick
            // tooltip takes its record from there.
            if (quick.nFirstSlot < 0)
                quick.nFirstSlot = slot;
            // The loop stays inside the bag range, which is why CellOf is used without a null
            // test.
            CellOf(slot)->nQuickIndex = q;
        }
        Notify(MakeBindingId(kControllerId, 0x5F + q), 0);
    }
}

void CInventoryController::UseQuickItem(int32_t quickIndex, bool /*withTargetPicking*/)
{
    if (quickIndex < 0 || quickIndex >= kQuickSlots)
        return;
    // A quick item is used through the quick item panel and the UI manager's message window; no
    // message window is ever attached, so nothing is used from here.
    if (!CUIManager::GetBuilt().HasMessageWindow())
        return;
}

// ---------------------------------------------------------------- cooldowns

void CInventoryController::CooldownPass(uint16_t bit)
{
    for (int p = 0; p < kPages; ++p)
        for (int c = 0; c < kCellsPerPage; ++c) {
            S_CELL& cell = m_aCells[p * kCellsPerPage + c];
            // Set for the length of one notice and removed again, so later notices of the cell do
            // not repeat the cooldown step.
            cell.uFlags |= bit;
            NotifyCell(p, c);
            cell.uFlags &= static_cast<uint16_t>(~bit);
        }
    for (int q = 0; q < kQuickSlots; ++q) {
        m_aQuickSlots[q].uFlags |= bit;
        Notify(MakeBindingId(kControllerId, 0x5F + q), 0);
        m_aQuickSlots[q].uFlags &= static_cast<uint16_t>(~bit);
    }
}

void CInventoryController::UpdateState()
{
    if (g_KeyBindings.TakeChangedNotice2())
        for (int i = 0; i < kQuickSlots; ++i)
            Notify(MakeBindingId(kControllerId, 0x64 + i), 0);
    // While a cooldown runs, each call refreshes the cells and quick slots, and m_nCooldownShown
    // records that there is something to clear.
    if (Source().IsCooldownRunning()) {
        CooldownPass(CELL_COOLDOWN_REFRESH);
        m_nCooldownShown = 1;
    } else if (m_nCooldownShown == 1) {
        // One clearing pass after the cooldown ends; setting the marker to 0 then stops further
        // passes until the next cooldown.
        CooldownPass(CELL_COOLDOWN_CLEAR);
        m_nCooldownShown = 0;
    }
}

// ---------------------------------------------------------------- tooltips

int CInventoryController::GetBagTooltipCompare()
{
    // Bag items compare with what is worn as the user's TooltipCompare option says.
    return g_UserOptions.OptionBytes[CTooltipPopup::kTooltipCompareOption];
}

void CInventoryController::HideTooltip()
{
    if (CTooltipPopup* popup = CTooltipPopup::Find())
        popup->Hide();
}

// Builds the record for a slot and shows it under the given kind and id. The record is destroyed
// on return, so the pointer passed to the popup is good for that call only. Bag tooltips take the
// comparison setting from the user's option and ignore the compare argument.
void CInventoryController::ShowTooltipFor(int kind, uint32_t id, int32_t slot, bool compare)
{
    CTooltipPopup* popup = CTooltipPopup::Find();
    if (!popup)
        return;
    const std::unique_ptr<ITooltipItemRecord> record = Source().MakeTooltipRecord(slot);
    if (!record) {
        popup->Hide();
        return;
    }
    popup->ShowTooltip(kind, id, record.get(), kind == kTooltipBag ? GetBagTooltipCompare() : (compare ? 1 : 0));
}

void CInventoryController::ShowBagTooltip(int32_t slot)
{
    const S_CELL* cell = CellOf(slot);
    if (!cell)
        return;
    // The cell is predicted to be empty, so the item still present in the slot data must not be
    // described.
    if ((cell->uFlags & CELL_PREDICTED) && cell->nPredictedIcon == 0) {
        HideTooltip();
    } else {
        const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
        if (!view.bHasItem) {
            HideTooltip();
        } else {
            // Missing information is asked for; the popup waits and refreshes when it arrives.
            if (view.nInfoState != 1)
                RequestInfo(slot);
            // The worn item's details are requested as well, since the bag tooltip may compare
            // against it.
            RequestEquippedInfo(view.item.nEquipClass);
            ShowTooltipFor(kTooltipBag, static_cast<uint32_t>(slot), slot, false);
        }
    }
    // Sent even if the tooltip was hidden. The first word names the origin: 0 for the bag, 1 for
    // equipment, 8 for a quick slot.
    SendToPanel(kTaskHudItemPanel, kTooltipShown, 0, slot);
}

// Works like the bag tooltip, but asks for no counterpart, because this item is itself the worn
// one.
void CInventoryController::ShowEquipmentTooltip(int32_t e)
{
    if (e < 0 || e >= kEquipmentSlots)
        return;
    if ((m_aEquipment[e].uFlags & CELL_PREDICTED) && m_aEquipment[e].nPredictedIcon == 0) {
        HideTooltip();
    } else {
        const S_INVENTORY_SLOT_VIEW view = ReadSlot(e);
        if (!view.bHasItem) {
            HideTooltip();
        } else {
            if (view.nInfoState != 1)
                RequestInfo(e);
            ShowTooltipFor(kTooltipEquipment, static_cast<uint32_t>(e), e, false);
        }
    }
    SendToPanel(kTaskHudItemPanel, kTooltipShown, 1, e);
}

void CInventoryController::ShowQuickTooltip(int32_t q)
{
    if (q < 0 || q >= kQuickSlots)
        return;
    const S_QUICK_SLOT& quick = m_aQuickSlots[q];
    // None of the item is in the bag. An assigned quick slot is then described by its item type
    // alone, without a record.
    if (quick.nFirstSlot < 0) {
        CTooltipPopup* popup = CTooltipPopup::Find();
        if (quick.nItemType != 0 && popup)
            popup->ShowTooltip(kTooltipItemType, static_cast<uint32_t>(quick.nItemType), nullptr, 0);
        else
            HideTooltip();
    } else {
        const S_INVENTORY_SLOT_VIEW view = ReadSlot(quick.nFirstSlot);
        if (!view.bHasItem) {
            HideTooltip();
        } else {
            if (view.nInfoState != 1)
                RequestInfo(quick.nFirstSlot);
            // The popup's id is the quick index, while the record comes from the first slot.
            // OnInfoReply has to match such a tooltip through nFirstSlot for that reason.
            ShowTooltipFor(kTooltipQuick, static_cast<uint32_t>(q), quick.nFirstSlot, false);
        }
    }
    SendToPanel(kTaskHudItemPanel, kTooltipShown, 8, q);
}

void CInventoryController::SetCompareItem(const ITooltipItemRecord* item)
{
    constexpr int32_t kLastComparedType = 9;
    const int32_t type = item != nullptr ? item->GetEquipmentType() : 0;
    // Types 1 to 9 are worn in slots 0 to 8, so type 4 gives slot 3. Null or another type gives
    // -1, and then no id is looked up.
    m_nCompareSlot = type >= 1 && type <= kLastComparedType ? type - 1 : -1;
    m_nCompareItemId = 0;
    S_INVENTORY_SLOT_VIEW worn;
    if (m_nCompareSlot >= 0 && Source().GetSlot(m_nCompareSlot, worn) && worn.bHasItem)
        m_nCompareItemId = worn.item.nItemId;
}

void CInventoryController::RefreshTooltip()
{
    CTooltipPopup* popup = CTooltipPopup::Find();
    if (!popup || !popup->IsVisible())
        return;
    const int kind = popup->GetKind();
    // Tooltips of other kinds are not rebuilt from here and are left as they are.
    if (kind != kTooltipBag && kind != kTooltipEquipment && kind != kTooltipQuick)
        return;
    popup->SetPosition(CUIManager::GetBuilt().GetCursorClientPos());
    // The id is a bag slot, an equipment slot or a quick index, depending on the kind. The show
    // methods hide the popup if the item has gone in the meantime.
    const int32_t id = static_cast<int32_t>(popup->GetId());
    if (kind == kTooltipBag)
        ShowBagTooltip(id);
    else if (kind == kTooltipEquipment)
        ShowEquipmentTooltip(id);
    else
        ShowQuickTooltip(id);
}

void CInventoryController::OnInfoReply(const S_TASK_MESSAGE& msg)
{
    // Word 6 has to be 1 for the reply to count; word 0 is the slot it describes.
    if (msg.anParam[6] != 1)
        return;
    const int32_t slot = static_cast<int32_t>(msg.anParam[0]);
    if (m_nCombineMode == 1)
        Notify(MakeBindingId(kControllerId, 0x4A), 0);
    CTooltipPopup* popup = CTooltipPopup::Find();
    if (!popup || !popup->IsVisible())
        return;
    const int kind = popup->GetKind();
    const int32_t id = static_cast<int32_t>(popup->GetId());
    // Redraws only if the visible tooltip shows the answered slot. ShowTooltipFor is called
    // directly, because ShowBagTooltip and its siblings could send new info requests from within a
    // reply.
    if (kind == kTooltipBag && id == slot) {
        ShowTooltipFor(kTooltipBag, static_cast<uint32_t>(slot), slot, false);
    } else if (kind == kTooltipEquipment && id == slot) {
        ShowTooltipFor(kTooltipEquipment, static_cast<uint32_t>(slot), slot, false);
    } else if (kind == kTooltipQuick && id >= 0 && id < kQuickSlots && m_aQuickSlots[id].nFirstSlot == slot) {
        ShowTooltipFor(kTooltipQuick, static_cast<uint32_t>(id), slot, true);
    } else if (kind == kTooltipListed && id >= 0 && id <= 9 && Source().GetListedItemSlot(id) == slot) {
        ShowTooltipFor(kTooltipListed, static_cast<uint32_t>(id), slot, true);
    } else {
        // The slot is not the one on show, but it may be the item compared with, so the popup gets
        // its fresh record for that part.
        const std::unique_ptr<ITooltipItemRecord> record = Source().MakeTooltipRecord(slot);
        popup->RefreshComparison(static_cast<uint32_t>(slot), record.get());
    }
}

// ---------------------------------------------------------------- commands

void CInventoryController::RefreshChangedSlot(int32_t slot)
{
    RefreshSlot(slot);
}

// The skill lists filter by what the bag holds, so the notices that change the bag's contents
// (an item received, the whole item group, an item removed: the ones that recount the bag) end
// with the skill-slot controller's bag-changed step. An equipment change and an item's condition
// leave the bag as it was.
void CInventoryController::OnChangedSlotEvent(int32_t command)
{
    IInventoryControllerSource& source = Source();
    // The event message holds only a command, so the slot and the flag of the notice come from the
    // source.
    const int32_t slot = source.GetNoticeSlot();
    switch (command) {
    case CMD_ITEM_RECEIVED: {
        const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
        if (source.GetNoticeFlag() && view.bHasItem)
            ShowTextWithName(kTextItemReceived, view.item.szName);
        RefreshSlot(slot);
        // An item that lands in an equipment slot changes what is worn, so the equipment list has
        // to follow.
        if (slot >= 0 && slot < kEquipmentSlots)
            source.RefreshEquipmentList();
        RefreshTooltip();
        RefreshCounters();
        PlayUISound(kSoundItemChanged, false);
        source.RefreshSkillSlotLists();
        break;
    }
    case CMD_EQUIPMENT_CHANGED:
        RefreshSlot(slot);
        RefreshTooltip();
        // Slots 0 and 1 carry state tints beyond their plain contents and are refreshed on an
        // equipment change in whichever slot.
        RefreshSlotZeroColour();
        RefreshSlotOneState();
        break;
    case CMD_ITEM_GROUP:
        RefreshCounters();
        // A group notice is not tied to one slot, so every cell is announced.
        for (int p = 0; p < kPages; ++p)
            for (int c = 0; c < kCellsPerPage; ++c)
                NotifyCell(p, c);
        RefreshTooltip();
        RefreshCounters();
        PlayUISound(kSoundItemChanged, false);
        source.RefreshSkillSlotLists();
        break;
    case CMD_ITEM_REMOVED:
        RefreshSlot(slot);
        RefreshTooltip();
        RefreshCounters();
        source.RefreshSkillSlotLists();
        break;
    case CMD_ITEM_CONDITION: {
        const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
        // With the item gone there is nothing to report, and the case ends without a refresh.
        if (!view.bHasItem)
            break;
        if (source.GetNoticeFlag())
            ShowTextWithName(kTextItemReceived, view.item.szName);
        if (view.item.anMarks[0] < 1)
            ShowTextWithName(kTextItemWorn, view.item.szName);
        RefreshSlot(slot);
        RefreshSlotOneState();
        source.RefreshSkillSlotTotals();
        break;
    }
    default: break;
    }
}

// Dispatches panel commands, replies and bus events. For cell commands words 0 and 1 are page and
// cell; word 2 is a slot or quick index. The result is 1 even for an unknown command.
int CInventoryController::OnCommand(const S_TASK_MESSAGE& msg)
{
    const int32_t w0 = static_cast<int32_t>(msg.anParam[0]);
    const int32_t w1 = static_cast<int32_t>(msg.anParam[1]);
    const int32_t w2 = static_cast<int32_t>(msg.anParam[2]);
    // Word 3 is an address only for the split and discard commands. Other commands must not follow
    // this pointer.
    const auto* point = reinterpret_cast<const CUIPoint*>(msg.anParam[3]);
    CUIManager& ui = CUIManager::GetBuilt();
    switch (msg.nSubId) {
    case CMD_DRAG_ENDED:
        // Only drag kinds 5 and 6 are handled here; other drags pass without effect.
        if (ui.GetDragKind() == 5 || ui.GetDragKind() == 6)
            EndCellDrag(ui.GetDragInfo().nValue);
        break;
    case CMD_DRAG_RELEASED:
        if (ui.GetDragKind() == 5 || ui.GetDragKind() == 6) {
            m_DiscardPos = ui.GetCursorClientPos();
            const S_UI_DRAG_INFO drag = ui.GetDragInfo();
            DiscardStep(drag.nValue, drag.nCount);
        }
        break;
    case CMD_USE_QUICK: UseQuickItem(w0, false); break;
    case CMD_USE_QUICK_TARGET: UseQuickItem(w0, true); break;
    case CMD_INVENTORY_USEITEM:
        // This command counts quick slots from 1, with 0 for none: a 3 uses index 2.
        if (w0 != 0)
            UseQuickItem(w0 - 1, false);
        break;
    case CMD_MOVE_REPLY: OnMoveReply(msg); break;
    case CMD_DISCARD_REPLY: OnDiscardReply(msg); break;
    case CMD_EQUIP_REPLY: OnEquipReply(msg, true); break;
    case CMD_UNEQUIP_REPLY: OnEquipReply(msg, false); break;
    case CMD_INFO_REPLY: OnInfoReply(msg); break;
    case CMD_COMBINE_REPLY: OnCombineReply(msg); break;
    case CMD_ITEM_RECEIVED:
    case CMD_EQUIPMENT_CHANGED:
    case CMD_ITEM_GROUP:
    case CMD_ITEM_REMOVED:
    case CMD_ITEM_CONDITION: OnChangedSlotEvent(msg.nSubId); break;
    case CMD_MONEY_CHANGED: RefreshMoney(); break;
    case CMD_QUICK_SET_REPLY: ShowSlotText(kTextQuickSet, w0); break;
    case CMD_SORT_REPLY: OnSortReply(msg); break;
    case CMD_USE_CELL:
        if (IsCell(w0, w1)) {
            ResetSelection();
            UseItem(SlotOf(w0, w1), false);
        }
        break;
    case CMD_EQUIP_CELL:
        if (IsCell(w0, w1)) {
            ResetSelection();
            Equip(w0, w1);
        }
        break;
    case CMD_QUICK_PUT:
        // Puts the item into the first free quick slot, unless the bag slot is empty or its item
        // type is already assigned. With the first two slots taken by other types, it goes to
        // index 2.
        for (int q = 0; q < kQuickSlots; ++q) {
            const S_INVENTORY_SLOT_VIEW view = ReadSlot(w2);
            if (!view.bHasItem)
                break;
            bool tracked = false;
            for (const S_QUICK_SLOT& quick : m_aQuickSlots)
                tracked = tracked || quick.nItemType == view.item.nItemId;
            if (tracked)
                break;
            if (m_aQuickSlots[q].nItemType == 0) {
                PutQuickItem(w2, q);
                break;
            }
        }
        break;
    case CMD_SPLIT_CELL:
        if (IsCell(w0, w1)) {
            ResetSelection();
            OpenSplitDialog(SlotOf(w0, w1), point ? *point : CUIPoint(100.0f, 100.0f));
        }
        break;
    case CMD_DISCARD_SLOT:
        // Tests for a count other than 0, not above 0, so that single items with a count of -1 can
        // be discarded too.
        if (ReadSlot(w2).nCount != 0) {
            ResetSelection();
            m_DiscardPos = point ? *point : CUIPoint(100.0f, 100.0f);
            DiscardStep(w2, ReadSlot(w2).nCount);
        }
        break;
    case CMD_DEPOSIT_CELL:
    case CMD_PANEL_3001F_CELL:
    case CMD_PANEL_30033_CELL: {
        if (!IsCell(w0, w1))
            break;
        const int32_t slot = SlotOf(w0, w1);
        // Checked before ResetSelection, so a command for an empty cell leaves an open selection
        // alone.
        if (!ReadSlot(slot).bHasItem)
            break;
        ResetSelection();
        if (msg.nSubId == CMD_DEPOSIT_CELL)
            Source().DepositToStorage(slot);
        else
            SendToPanel(msg.nSubId == CMD_PANEL_3001F_CELL ? kTaskHudPanel3001F : kTaskHudPanel30033,
                        msg.nSubId == CMD_PANEL_3001F_CELL ? 0x50057 : 0x50092, slot);
        break;
    }
    case CMD_UNEQUIP_SLOT:
        ResetSelection();
        Unequip(w2);
        break;
    case CMD_USE_QUICK_SLOT:
    case CMD_USE_QUICK_SLOT_TARGET:
        // The unsigned comparison rejects negative indexes too: -1 becomes 4294967295.
        if (static_cast<uint32_t>(w2) < static_cast<uint32_t>(kQuickSlots))
            UseQuickItem(w2, msg.nSubId == CMD_USE_QUICK_SLOT_TARGET);
        break;
    case CMD_QUICK_CLEAR: ClearQuickSlot(w2); break;
    case CMD_ENCHANT_OK: EnchantConfirmed(); break;
    case CMD_ENCHANT_CANCEL: Notify(MakeBindingId(kControllerId, 0x7E), 0); break;
    default: break;
    }
    return 1;
}
