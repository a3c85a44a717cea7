/*
 * Runs the storage window: it tracks pending slots and previews, sends requests to the router and
 * applies what comes back. Bus events and router replies both arrive in OnCommand as commands.
 * Item data is read from Source() when needed and not kept here; the controller's own state covers
 * what is under way. Reply handlers first release what the request had locked, then notify the
 * bindings, and then deal with a failure. A refused item or money request closes the view if the
 * storage is no longer open.
 */
#include "Client/UI/Windows/Storage/StorageController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/StorageRequests.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/Inventory/InventoryController.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <algorithm>
#include <cwchar>

namespace {

// The router's replies carry the result in the last payload word.
constexpr int kResultWord = 6;
constexpr int32_t kSourceKindStorage = 2;
constexpr int32_t kHoverCommand = 0x5007C;
constexpr int32_t kSourceCommand = 0x5007D;
constexpr int32_t kTooltipShownCommand = 0x50084;
constexpr int kTooltipKindStorage = 3;
constexpr int kDropSound = 129;
constexpr int32_t kFailurePrefixText = 486;
constexpr size_t kTextBufferUnits = 2048;
constexpr float kDefaultWidth = 264.0f;
constexpr float kDefaultHeight = 420.0f;
// Codes that fail without a word, and the two whose own text is shown alone.
constexpr int32_t kSilentCodes[] = {2004, 2033, 2047, 3000, 3080, 3081, 3083, 3084};
constexpr int32_t kPlainCodes[] = {2018, 3082};

int32_t ResultOf(const S_TASK_MESSAGE& msg)
{
    return static_cast<int32_t>(msg.anParam[kResultWord]);
}

// Can return null when there is no inventory controller, so each use tests the pointer and the
// storage side carries on without it.
CInventoryController* Inventory()
{
    return FindInventoryController();
}

} // namespace

CUIController* MakeStorageController(int32_t)
{
    // The caller receives a newly allocated object and becomes its owner.
    return new CStorageController();
}

CStorageController* FindStorageController()
{
    // Null when no controller is registered under the id or when it is of another class.
    return dynamic_cast<CStorageController*>(g_UIControllerManager.GetController(CStorageController::kControllerId));
}

CStorageController::CStorageController() : CUIController(kTaskStorageController.nClassCode, kControllerId)
{
    ResetState();
}

CStorageController::~CStorageController()
{
    m_ListSource.Clear();
}

S_INVENTORY_SLOT_VIEW CStorageController::ReadSlot(int32_t slot) const
{
    S_INVENTORY_SLOT_VIEW view;
    // A failed read may have filled part of the view, so it is replaced by a default one before it
    // is returned.
    if (!Source().GetSlot(slot, view))
        view = S_INVENTORY_SLOT_VIEW();
    return view;
}

// One pending slot is enough. RefreshSlot uses the answer to choose between two bindings for the
// window as a whole.
bool CStorageController::IsAnySlotPending() const
{
    return std::any_of(std::begin(m_auSlotFlags), std::end(m_auSlotFlags),
                       [](uint16_t f) { return (f & SLOT_PENDING) != 0; });
}

// ---------------------------------------------------------------- state

void CStorageController::ResetState()
{
    // Only the state is reset here; no binding is notified, so controls keep what they show until
    // the next notification.
    for (int32_t s = 0; s < kSlots; ++s) {
        m_auSlotFlags[s] = 0;
        m_anPreviewIcons[s] = 0;
        m_anPreviewCounts[s] = 0;
        m_aPreviewNames[s].szText[0] = L'\0';
    }
    m_nKeeperId = 0;
    m_nQuantitySlot = -1;
    m_QuantityPosition = CUIPoint();
    m_nMoneyPending = 0;
    m_nClosePending = 0;
    m_nMoneyMode = MONEY_NONE;
    m_ListSource.Clear();
    m_RememberedSize = CUIPoint(kDefaultWidth, kDefaultHeight);
    std::fill(std::begin(m_anSortOrder), std::end(m_anSortOrder), 0);
}

void CStorageController::SubscribeEvents()
{
    // Both item events and the emptied event end in RefreshChangedSlot, which asks the source for
    // the slot that changed. The event therefore needs to pass on no slot number.
    const struct {
        S_EVENT_ID event;
        int32_t command;
    } rows[] = {
        {kEventStorageOpened, CMD_OPEN},
        {kEventStorageClosed, CMD_CLOSE},
        {kEventStorageItemShort, CMD_SLOT_CHANGED},
        {kEventStorageItemLong, CMD_SLOT_CHANGED},
        {kEventStorageSlotEmptied, CMD_SLOT_EMPTIED},
    };
    for (const auto& row : rows)
        g_EventBus.Subscribe(row.event, S_TASK_MESSAGE(kTaskStorageController, TASK_KIND_DATA, row.command), 1);
}

void CStorageController::Activate()
{
    CUIController::Activate();
    ResetState();
}

void CStorageController::Deactivate()
{
    m_nKeeperId = 0;
    m_ListSource.Clear();
    CUIController::Deactivate();
}

void CStorageController::SetPreview(int32_t slot, int32_t iconId, int32_t count, const wchar_t* name)
{
    if (!IsSlot(slot))
        return;
    m_auSlotFlags[slot] |= SLOT_PREVIEW;
    m_anPreviewIcons[slot] = iconId;
    m_anPreviewCounts[slot] = count;
    // wcsncpy writes no terminator when the name fills all kNameUnits characters, so the next line
    // sets it. The buffer needs one unit more than kNameUnits.
    std::wcsncpy(m_aPreviewNames[slot].szText, name != nullptr ? name : L"", kNameUnits);
    m_aPreviewNames[slot].szText[kNameUnits] = L'\0';
}

void CStorageController::ClearPreview(int32_t slot)
{
    if (!IsSlot(slot))
        return;
    m_auSlotFlags[slot] &= static_cast<uint16_t>(~SLOT_PREVIEW);
    m_anPreviewIcons[slot] = 0;
    m_anPreviewCounts[slot] = 0;
    m_aPreviewNames[slot].szText[0] = L'\0';
}

// Changes the flag alone. The caller follows with RefreshSlot, so that the slot's control and the
// common pending state are shown again.
void CStorageController::SetPending(int32_t slot, bool pending)
{
    if (!IsSlot(slot))
        return;
    if (pending)
        m_auSlotFlags[slot] |= SLOT_PENDING;
    else
        m_auSlotFlags[slot] &= static_cast<uint16_t>(~SLOT_PENDING);
}

void CStorageController::RefreshSlot(int32_t slot)
{
    // Slot bindings start at 0x01, so slot 0 is 0x01 and slot 49 is 0x32. An invalid slot skips
    // this part, but the pending state below is still notified.
    if (IsSlot(slot))
        Notify(Binding(0x01 + slot), 0);
    // 0x45 is notified while at least one slot is pending and 0x44 when none is, so the flags must
    // be up to date before this call.
    Notify(Binding(IsAnySlotPending() ? 0x45 : 0x44), 0);
}

void CStorageController::NotifyRange(int32_t first, int32_t last)
{
    for (int32_t n = first; n <= last; ++n)
        Notify(Binding(n), 0);
}

void CStorageController::RefreshChangedSlot()
{
    RefreshSlot(Source().GetChangedSlot());
    Notify(Binding(0x34), 0);
}

// ---------------------------------------------------------------- open and close

void CStorageController::Open()
{
    // Flags and previews left from an earlier visit are dropped before the slot bindings are
    // notified; otherwise a slot could come up still locked or showing an old preview.
    for (int32_t s = 0; s < kSlots; ++s) {
        m_auSlotFlags[s] = 0;
        ClearPreview(s);
    }
    Notify(Binding(0x34), 0);
    Notify(Binding(0x35), 0);
    NotifyRange(0x01, 0x32);
    // Kept for the requests, which name the keeper in their first word. CloseView sets it back to
    // 0.
    m_nKeeperId = Source().GetKeeperId();
    m_nClosePending = 0;
    Notify(Binding(0x38), 0);
    Notify(Binding(0x37), 0);
    Notify(Binding(0x3B), 0);
    Notify(Binding(0x3C), 0);
    if (CInventoryController* inventory = Inventory())
        inventory->NotifyStorageOpened();
}

// Closes the view on this side only and sends no close request; that is RequestClose's part. An
// open quantity entry or money mode is ended as well, so neither is left over for the next visit.
void CStorageController::CloseView()
{
    m_nKeeperId = 0;
    SendToItemPanel(kSourceCommand, kSourceKindStorage);
    CancelQuantity();
    Notify(Binding(0x3A), 0);
    Notify(Binding(0x37), 0);
    if (m_nMoneyMode != MONEY_NONE) {
        m_nMoneyMode = MONEY_NONE;
        Notify(Binding(0x39), 0);
    }
}

void CStorageController::RequestClose()
{
    // Set before the notification, because the binding shows this state. The close reply clears
    // it, and so does the next Open.
    m_nClosePending = 1;
    Notify(Binding(0x38), 0);
    // The temporary block lives until the end of this statement, which is long enough because the
    // router consumes it during the call.
    SendRequest(kStorageRequestClose, CMD_CLOSE_REPLY, CRequestBlock().AddWord(m_nKeeperId));
}

void CStorageController::CancelQuantity()
{
    m_nQuantitySlot = -1;
    Notify(Binding(0x36), 0);
}

// ---------------------------------------------------------------- commands

int CStorageController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    switch (msg.nSubId) {
    case CMD_DETAIL_REPLY: {
        const int32_t slot = static_cast<int32_t>(msg.anParam[0]);
        if (ResultOf(msg) != 1) {
            ReplyFailed(ResultOf(msg));
            break;
        }
        CTooltipPopup* popup = CTooltipPopup::Find();
        // The popup may have moved on while the request was under way. The tooltip is built again
        // only if it still shows this slot; otherwise the reply would replace another one.
        if (popup && popup->IsVisible() && popup->GetKind() == kTooltipKindStorage &&
            popup->GetId() == static_cast<uint32_t>(slot))
            ShowSlotTooltip(slot);
        break;
    }
    case CMD_CLOSE_REPLY:
        m_nClosePending = 0;
        Notify(Binding(0x38), 0);
        // A granted close does nothing more here: the view goes away with CMD_CLOSE, which the
        // storage-closed event brings. A refusal closes it only if the source says the storage is
        // already closed.
        if (ResultOf(msg) != 1) {
            if (Source().IsOpen())
                ShowFailure(ResultOf(msg));
            else
                CloseView();
        }
        break;
    case CMD_DEPOSIT_REPLY:
    case CMD_WITHDRAW_REPLY:
    case CMD_DEPOSIT_AUTO_REPLY:
    case CMD_WITHDRAW_AUTO_REPLY:
    case CMD_MOVE_REPLY: OnItemReply(msg); break;
    case CMD_MONEY_OUT_REPLY:
    case CMD_MONEY_IN_REPLY: OnMoneyReply(ResultOf(msg)); break;
    case CMD_SORT_REPLY: OnSortReply(ResultOf(msg)); break;
    case CMD_OPEN: Open(); break;
    case CMD_CLOSE:
        if (CInventoryController* inventory = Inventory())
            inventory->NotifyStorageClosed();
        CloseView();
        break;
    case CMD_SLOT_CHANGED:
    case CMD_SLOT_EMPTIED: RefreshChangedSlot(); break;
    case CMD_OPEN_QUANTITY: {
        const int32_t slot = static_cast<int32_t>(msg.anParam[1]);
        const auto* point = reinterpret_cast<const CUIPoint*>(msg.anParam[3]);
        // A quantity is asked for only when there are at least two items, since a single one
        // cannot be divided. The position comes as a pointer in the payload and is used during
        // this call.
        if (IsSlot(slot) && point && !(m_auSlotFlags[slot] & SLOT_PENDING) && ReadSlot(slot).nCount >= 2)
            OpenQuantity(slot, *point);
        break;
    }
    case CMD_WITHDRAW_AUTO: {
        const int32_t slot = static_cast<int32_t>(msg.anParam[1]);
        // A slot still waiting for a reply is left alone, so that no second request is sent for
        // it.
        if (IsSlot(slot) && !(m_auSlotFlags[slot] & SLOT_PENDING))
            WithdrawAuto(slot, true);
        break;
    }
    default: break;
    }
    return 1;
}

// ---------------------------------------------------------------- requests

void CStorageController::SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock& block)
{
    // The block may live on the caller's stack: the router consumes it during the call.
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, requestId, kTaskStorageController.nClassCode,
                       kTaskStorageController.nId, replyCommand, 1, RequestBlockWord(&block), 0, 0);
    // The message names this controller and replyCommand as the place for the answer, which is how
    // replies reach OnCommand.
    SendTaskMessage(msg);
}

void CStorageController::SendToItemPanel(int32_t command, TaskPayloadWord w0, TaskPayloadWord w1, TaskPayloadWord w2,
                                         TaskPayloadWord w3, TaskPayloadWord w4, TaskPayloadWord w5)
{
    S_TASK_MESSAGE msg(kTaskHudItemPanel, TASK_KIND_DATA, command, w0, w1, w2, w3, w4, w5, 0);
    SendTaskMessage(msg);
}

// ---------------------------------------------------------------- failures

void CStorageController::ShowFailure(int32_t code)
{
    // Tested before any text is looked up, so these codes open no error at all.
    if (std::find(std::begin(kSilentCodes), std::end(kSilentCodes), code) != std::end(kSilentCodes))
        return;
    const wchar_t* own = GetIndexedText(code);
    if (std::find(std::begin(kPlainCodes), std::end(kPlainCodes), code) != std::end(kPlainCodes)) {
        ShowError(own, GetIndexedKind(code));
        return;
    }
    // The prefix and the code's own text share one bounded, terminated buffer.
    wchar_t text[kTextBufferUnits] = {};
    FormatText(text, GetText3(kFailurePrefixText));
    const size_t used = std::wcslen(text);
    // The code's text is added only if at least one unit is free besides the terminator. After a
    // prefix of 20 units, up to 2027 more fit and longer text is cut. Without a text of its own
    // the code shows the prefix alone.
    if (own != nullptr && used + 1 < kTextBufferUnits) {
        std::wcsncpy(text + used, own, kTextBufferUnits - used - 1);
        text[kTextBufferUnits - 1] = L'\0';
    }
    ShowError(text, GetIndexedKind(code));
}

void CStorageController::ReplyFailed(int32_t code)
{
    // Once the storage is closed, the error would refer to a view that has no use any more, so the
    // view is closed instead of showing it.
    if (Source().IsOpen())
        ShowFailure(code);
    else
        CloseView();
}

// ---------------------------------------------------------------- replies

void CStorageController::OnItemReply(const S_TASK_MESSAGE& msg)
{
    const int32_t result = ResultOf(msg);
    // What the two words mean depends on the command: a deposit names the bag slot first, a
    // withdrawal the storage slot first. The cases below note the order.
    const int32_t w0 = static_cast<int32_t>(msg.anParam[0]);
    const int32_t w1 = static_cast<int32_t>(msg.anParam[1]);
    CInventoryController* inventory = Inventory();
    const bool ok = result == 1;
    switch (msg.nSubId) {
    case CMD_DEPOSIT_REPLY:   // w0 bag slot, w1 storage slot
        // Preview and lock are removed before the result is looked at. A refused deposit would
        // otherwise leave both the storage slot and the bag slot blocked.
        ClearPreview(w1);
        SetPending(w1, false);
        RefreshSlot(w1);
        if (inventory) {
            inventory->ClearBagSlotPreview(w0);
            inventory->UnlockBagSlot(w0);
        }
        if (ok) {
            PlayUISound(kDropSound, false);
            Notify(Binding(0x34), 0);
            CancelQuantity();
            if (inventory) {
                inventory->RefreshBag();
                inventory->RecountQuickItems();
            }
        }
        break;
    case CMD_WITHDRAW_REPLY:   // w0 storage slot, w1 bag slot
        ClearPreview(w0);
        SetPending(w0, false);
        RefreshSlot(w0);
        // Unlike a deposit, this only takes the preview off the bag slot; no bag slot is unlocked.
        if (inventory)
            inventory->ClearBagSlotPreview(w1);
        if (ok) {
            PlayUISound(kDropSound, false);
            Notify(Binding(0x34), 0);
            if (inventory) {
                inventory->RefreshBag();
                inventory->RecountQuickItems();
            }
        }
        break;
    case CMD_DEPOSIT_AUTO_REPLY:   // w0 bag slot
        if (inventory)
            inventory->UnlockBagSlot(w0);
        if (ok) {
            // The reply names only the bag slot, not where the item went, so the whole range of
            // slot bindings is refreshed.
            NotifyRange(0x01, 0x32);
            Notify(Binding(0x34), 0);
            if (inventory) {
                inventory->RefreshBagSlot(w0);
                inventory->RecountQuickItems();
            }
            CancelQuantity();
        }
        break;
    case CMD_WITHDRAW_AUTO_REPLY:   // w0 storage slot
        SetPending(w0, false);
        RefreshSlot(w0);
        if (ok) {
            RefreshSlot(w0);
            Notify(Binding(0x34), 0);
            CancelQuantity();
            if (inventory)
                inventory->RefreshBagAndTooltip();
        }
        break;
    default:   // move: w0 from, w1 to
        // Both ends are released and redrawn whatever the result, as either may have been pending
        // or shown a preview.
        ClearPreview(w0);
        ClearPreview(w1);
        SetPending(w0, false);
        SetPending(w1, false);
        RefreshSlot(w0);
        RefreshSlot(w1);
        // The drop sound plays whatever the server answered.
        PlayUISound(kDropSound, false);
        if (ok)
            Notify(Binding(0x34), 0);
        break;
    }
    // Left until after the switch, because ReplyFailed may close the view and the slots have to be
    // released first.
    if (!ok)
        ReplyFailed(result);
    if (msg.nSubId == CMD_WITHDRAW_REPLY && inventory)
        inventory->RefreshTooltip();
    RefreshShownTooltip();
}

void CStorageController::OnMoneyReply(int32_t result)
{
    // Cleared before the three notifications for either result, so that they show the finished
    // state. The balance itself is refreshed on success alone.
    m_nMoneyPending = 0;
    Notify(Binding(0x39), 0);
    Notify(Binding(0x3B), 0);
    Notify(Binding(0x3C), 0);
    if (result == 1) {
        Notify(Binding(0x35), 0);
        if (CInventoryController* inventory = Inventory())
            inventory->RefreshMoney();
    } else {
        ReplyFailed(result);
    }
}

void CStorageController::OnSortReply(int32_t result)
{
    Notify(Binding(0x44), 0);
    for (int32_t s = 0; s < kSlots; ++s) {
        // RefreshSlot can notify 0x45 while later slots are still pending. The last pass finds
        // none, so the loop ends with 0x44.
        SetPending(s, false);
        RefreshSlot(s);
    }
    if (result == 1) {
        NotifyRange(0x01, 0x32);
        Notify(Binding(0x34), 0);
    } else {
        // A refused sort is shown even after the storage closed.
        ShowFailure(result);
    }
    // The order belongs to the request just answered and is cleared after a refusal too.
    std::fill(std::begin(m_anSortOrder), std::end(m_anSortOrder), 0);
    RefreshShownTooltip();
}

// ---------------------------------------------------------------- tooltips

void CStorageController::ShowSlotTooltip(int32_t slot)
{
    CTooltipPopup* popup = CTooltipPopup::Find();
    if (!popup || !IsSlot(slot))
        return;
    // A preview with icon 0 shows the slot as empty, so it gets no tooltip even if the source
    // still has an item there.
    if ((m_auSlotFlags[slot] & SLOT_PREVIEW) && m_anPreviewIcons[slot] == 0) {
        popup->Hide();
        return;
    }
    const S_INVENTORY_SLOT_VIEW view = ReadSlot(slot);
    if (!view.bHasItem) {
        popup->Hide();
        return;
    }
    // The record is owned here and destroyed on return. The popup and the inventory receive a
    // plain pointer that is valid during the call.
    const std::unique_ptr<ITooltipItemRecord> record = Source().MakeTooltipRecord(slot);
    if (!record) {
        popup->Hide();
        return;
    }
    // State 1 means the details are known and gives the full tooltip with the comparison. Any
    // other state shows the name alone, and state 0 also asks for the details; the reply then
    // comes back to this method through CMD_DETAIL_REPLY.
    if (view.nInfoState == 1) {
        if (CInventoryController* inventory = Inventory())
            inventory->SetCompareItem(record.get());
        popup->ShowTooltip(kTooltipKindStorage, static_cast<uint32_t>(slot), record.get(), Source().GetTooltipCompare());
        SendToItemPanel(kTooltipShownCommand, kSourceKindStorage, slot);
        return;
    }
    popup->ShowNameTooltip(kTooltipKindStorage, slot, record.get());
    SendToItemPanel(kTooltipShownCommand, kSourceKindStorage, slot);
    // Items with an equip class ask for the full details, others for the shorter request. Both
    // answers use the same reply command.
    if (view.nInfoState == 0)
        SendRequest(view.item.nEquipClass != 0 ? kStorageRequestFullDetails : kStorageRequestDetails, CMD_DETAIL_REPLY,
                    CRequestBlock().AddWords({m_nKeeperId, slot}));
}

void CStorageController::RefreshShownTooltip()
{
    CTooltipPopup* popup = CTooltipPopup::Find();
    // The popup is shared with other kinds of tooltip, so a hidden one or one of another kind is
    // left untouched.
    if (!popup || !popup->IsVisible() || popup->GetKind() != kTooltipKindStorage)
        return;
    // After a reply the slots may have moved: the popup goes back beside the hovered control
    // before its slot's tooltip is built again.
    popup->PlaceAtTooltipElement();
    ShowSlotTooltip(static_cast<int32_t>(popup->GetId()));
}
