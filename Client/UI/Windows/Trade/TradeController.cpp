/*
 * Drives the player sale over the trade grid. Commands reach OnCommand from the queue, from
 * subscribed events or directly through RunCommand, and either become a request to the router or
 * refresh the bound controls through notifies. A request names the command its reply comes back
 * under, so opening, pricing and buying are each split into a sending half and a reply half. The
 * grid, its prices and its slot states live in the source; the controller keeps only the selected
 * bag position and m_nClosing, which must be set before windows are closed for a sale that is
 * already over.
 */
#include "Client/UI/Windows/Trade/TradeController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Inventory/InventoryController.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

namespace {

// The router's replies carry the status in the last payload word; 1 is success.
constexpr int kStatusWord = 6;
constexpr int32_t kSuccess = 1;
constexpr int32_t kLastBagPage = 2;
constexpr int32_t kLastBagSlot = 19;
constexpr int32_t kPlayerKindA = 1;
constexpr int32_t kPlayerKindB = 2;
constexpr int32_t kSalePanelHiddenFlag = 0x10;
constexpr int32_t kPanelBusy = 0x300CE;
constexpr int32_t kInventoryRefreshCommand = 0x6001C;
constexpr int32_t kTooltipShownCommand = 0x50084;
constexpr int32_t kSalePanelCommand = 0x50081;
constexpr int32_t kItemPanelId = 9;
constexpr int kTooltipPopupKind = 3;

// Sends a message built in place.
void Post(S_TASK_MESSAGE msg)
{
    SendTaskMessage(msg);
}

// Narrows the payload word back to 32 bits. RunCommand fills the last word with 0, so a reply
// command run through it would read as a failure.
int32_t StatusOf(const S_TASK_MESSAGE& msg)
{
    return static_cast<int32_t>(msg.anParam[kStatusWord]);
}

bool IsPlayerKind(int32_t kind)
{
    return kind == kPlayerKindA || kind == kPlayerKindB;
}

} // namespace

CUIController* MakeTradeController(int32_t)
{
    return new CTradeController();
}

CTradeController* FindTradeController()
{
    return dynamic_cast<CTradeController*>(g_UIControllerManager.GetController(CTradeController::kControllerId));
}

CTradeController::CTradeController() : CUIController(kTaskTradeController.nClassCode, kControllerId) {}

// Each event is tied to a ready-made message, so that it arrives in OnCommand as the command of
// its row; an event added here needs a matching case there.
void CTradeController::SubscribeEvents()
{
    const struct {
        S_EVENT_ID event;
        int32_t command;
    } rows[] = {
        {kEventTradeSaleEnded, CMD_SALE_ENDED},
        {kEventTradeSlotRefused, CMD_SLOT_REFUSED},
        {kEventTradeOwnSlotsChanged, CMD_OWN_SLOTS_CHANGED},
        {kEventTradeOtherSlotsChanged, CMD_OTHER_SLOTS_CHANGED},
        {kEventTradeGridTitle, CMD_TITLE_CHANGED},
    };
    for (const auto& row : rows)
        g_EventBus.Subscribe(row.event, S_TASK_MESSAGE(kTaskTradeController, TASK_KIND_DATA, row.command), 1);
}

// Starts with no selected item and with close requests allowed: the 0x04 fill sends CMD_CLOSE_OWN
// only while m_nClosing is 0.
void CTradeController::Activate()
{
    CUIController::Activate();
    m_nSelectedPage = 0;
    m_nSelectedSlot = 0;
    m_nClosing = 0;
}

void CTradeController::NotifyAll(std::initializer_list<int32_t> ns)
{
    // The controller's own notifies are forced: only the hub's first fill of a newly bound
    // control is not, so that binding a window neither shows nor closes it.
    for (int32_t n : ns)
        Notify(Binding(n), 1);
}

// The command runs nested inside the caller, so its notifies have been carried out when this
// returns.
void CTradeController::RunCommand(int32_t code, TaskPayloadWord w0, TaskPayloadWord w1, TaskPayloadWord w2)
{
    // Given to this controller at once, like a command that arrived through the queue.
    S_TASK_MESSAGE msg(kTaskTradeController, TASK_KIND_DATA, code, w0, w1, w2, 0, 0, 0, 0);
    OnCommand(msg);
}

// Words 0 to 2 tell the router where the reply goes: this controller's class code and id, and the
// command to answer with. Word 4 carries the block's address.
void CTradeController::SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock& block)
{
    // The block may live on the caller's stack: the router consumes it during the call.
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, requestId, kTaskTradeController.nClassCode,
                       kTaskTradeController.nId, replyCommand, 1, RequestBlockWord(&block), 0, 0);
    SendTaskMessage(msg);
}

void CTradeController::SendItemRecordRequest(int32_t slot)
{
    S_TRADE_SLOT_VIEW view;
    if (!Source().GetSlot(0, slot, view) || !view.bHasItem)
        return;
    // The bag position travels as one 64-bit value: page in the low word, slot in the high one.
    const S_TRADE_POSITION position = view.position;
    SendRequest(REQ_ITEM_RECORD, CMD_ITEM_RECORD_REPLY, CRequestBlock().AddAddress(&position));
}

void CTradeController::ShowFailure(int32_t code)
{
    ShowError(GetIndexedText(code), GetIndexedKind(code));
}

// ---------------------------------------------------------------- commands

int CTradeController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    const TaskPayloadWord w0 = msg.anParam[0];
    const TaskPayloadWord w1 = msg.anParam[1];
    const TaskPayloadWord w2 = msg.anParam[2];
    switch (msg.nSubId) {
    case CMD_OPEN_OWN: OpenSale(true); break;
    case CMD_SET_PRICE:
        SetPrice(reinterpret_cast<const S_TRADE_POSITION*>(w0), static_cast<int32_t>(w1));
        break;
    case CMD_SEND_TITLE:
        SendRequest(REQ_TITLE, CMD_TITLE_REPLY, CRequestBlock().AddAddress(Source().GetSaleTitle()));
        break;
    case CMD_CLOSE_OWN: SendRequest(REQ_CLOSE_OWN, CMD_CLOSE_OWN_REPLY, CRequestBlock()); break;
    case CMD_OPEN_OWN_REPLY: OnOpenReply(true, StatusOf(msg)); break;
    case CMD_OPEN_OTHER_REPLY: OnOpenReply(false, StatusOf(msg)); break;
    case CMD_PRICE_REPLY:
        if (StatusOf(msg) != kSuccess)
            ShowFailure(StatusOf(msg));
        RefreshOwn();
        break;
    case CMD_TITLE_REPLY:
        if (StatusOf(msg) != kSuccess)
            ShowFailure(StatusOf(msg));
        // Runs after a refusal too, so the label shows the confirmed title again and not the
        // refused one.
        Notify(Binding(0x08), 1);
        if (!Source().IsHudPanelVisible(kPanelBusy))
            NotifyAll({0x09, 0x06, 0x0B});
        break;
    // m_nClosing has to be set before the windows close: while it is 1, a 0x04 fill drops the
    // sale's link without requesting the close of a sale that has already ended.
    case CMD_SALE_ENDED:
        m_nClosing = 1;
        Notify(Binding(0x02), 1);
        break;
    case CMD_OWN_SLOTS_CHANGED: NotifyAll({0x05, 0x06}); break;
    case CMD_OTHER_SLOTS_CHANGED: NotifyAll({0x13, 0x14}); break;
    case CMD_OPEN_OTHER: OpenSale(false); break;
    case CMD_CLOSE_OTHER: SendRequest(REQ_CLOSE_OTHER, CMD_CLOSE_OTHER_REPLY, CRequestBlock()); break;
    case CMD_SLOT_REFUSED: Notify(Binding(0x12), 1); break;
    case CMD_TITLE_CHANGED: Notify(Binding(0x15), 1); break;
    case CMD_BUY:
        SendRequest(REQ_BUY, CMD_BUY_REPLY,
                    CRequestBlock().AddAddress(reinterpret_cast<const void*>(w0)).AddWord(static_cast<int32_t>(w1)));
        break;
    case CMD_BUY_REPLY: OnBuyReply(reinterpret_cast<const S_TRADE_POSITION*>(w0), StatusOf(msg)); break;
    case CMD_SHOW_HELP: Notify(Binding(0x19), 1); break;
    case CMD_CLEAR_PRICE: ClearPrice(static_cast<int32_t>(w2)); break;
    case CMD_ITEM_RECORD: SendItemRecordRequest(static_cast<int32_t>(w2)); break;
    case CMD_ITEM_RECORD_REPLY:
        OnItemRecordReply(static_cast<int32_t>(w0), static_cast<int32_t>(w1), StatusOf(msg));
        break;
    case CMD_OPEN_SALE_PANEL:
        if ((Source().GetOwnFlags() & kSalePanelHiddenFlag) == 0)
            Post(S_TASK_MESSAGE(kTaskHudSalePanel, TASK_KIND_DATA, kSalePanelCommand));
        break;
    default: break;
    }
    return 1;
}

// Both openings send the same request with a player id, the own one or the selected target's; only
// the reply command tells them apart afterwards.
void CTradeController::OpenSale(bool own)
{
    S_TRADE_PLAYER player;
    const bool found = own ? Source().GetOwnPlayer(player) : Source().GetSelectedTarget(player);
    // Only a player character has a sale.
    if (!found || !IsPlayerKind(player.nKind))
        return;
    SendRequest(REQ_OPEN, own ? CMD_OPEN_OWN_REPLY : CMD_OPEN_OTHER_REPLY, CRequestBlock().AddWord(player.nId));
}

// A refused own sale closes its windows with m_nClosing set, so that no close request follows. For
// the other player's sale a refusal only shows the error; on success the 0x11 windows are opened
// first and then given their list, cells and title.
void CTradeController::OnOpenReply(bool own, int32_t status)
{
    if (status != kSuccess) {
        ShowFailure(status);
        if (own) {
            m_nClosing = 1;
            Notify(Binding(0x02), 1);
        }
        return;
    }
    if (own)
        NotifyAll({0x05, 0x06});
    else
        NotifyAll({0x11, 0x13, 0x14, 0x15});
}

// Sends a request only when the position names an own slot with an item whose price differs. For
// an item priced 500, a price of 500 sends nothing and takes the path below, while 600 sends the
// request and leaves the refresh to CMD_PRICE_REPLY.
void CTradeController::SetPrice(const S_TRADE_POSITION* position, int32_t price)
{
    int32_t side = -1;
    int32_t slot = -1;
    S_TRADE_SLOT_VIEW view;
    if (position != nullptr && Source().FindPosition(*position, side, slot) && side == 0 &&
        Source().GetSlot(side, slot, view) && view.bHasItem && view.nPrice != price) {
        SendRequest(REQ_SET_PRICE, CMD_PRICE_REPLY, CRequestBlock().AddAddress(position).AddWord(price));
        return;
    }
    // The position argument may point at this same current pair, so the pair is emptied only after
    // its last use. Page 0, slot 0 stands for no selection.
    Source().SetCurrentPair(S_TRADE_POSITION());
    m_nSelectedPage = 0;
    m_nSelectedSlot = 0;
    RefreshOwn();
}

// Clearing a price is setting it to 0. The buttons are disabled first; RefreshOwn enables 0x09 and
// 0x0B again, at once when the price was already 0, otherwise with the reply, and only while the
// kPanelBusy panel is hidden.
void CTradeController::ClearPrice(int32_t slot)
{
    if (slot == -1)
        return;
    NotifyAll({0x0C, 0x0A, 0x0E, 0x10});
    S_TRADE_SLOT_VIEW view;
    if (!Source().GetSlot(0, slot, view))
        return;
    S_TRADE_POSITION* current = Source().SetCurrentPair(view.position);
    RunCommand(CMD_SET_PRICE, reinterpret_cast<TaskPayloadWord>(current), 0);
}

void CTradeController::RefreshOwn()
{
    NotifyAll({0x07, 0x06});
    if (!Source().IsHudPanelVisible(kPanelBusy))
        NotifyAll({0x09, 0x0B});
}

// A failed buy still runs on after its error, because the pending pair has to be freed whatever
// the status; otherwise the pairs would run out and further clicks could not buy.
void CTradeController::OnBuyReply(const S_TRADE_POSITION* pair, int32_t status)
{
    if (status != kSuccess)
        ShowFailure(status);
    if (pair == nullptr)
        return;
    // The pointer is valid only while the pair is pending, so the position is copied before the
    // pair is removed.
    const S_TRADE_POSITION position = *pair;
    Source().RemovePendingPair(position);
    int32_t side = -1;
    int32_t slot = -1;
    if (!Source().FindPosition(position, side, slot))
        return;
    CTooltipPopup* popup = CTooltipPopup::Find();
    if (popup == nullptr || !popup->IsVisible())
        return;
    const int kind = side == 1 ? TOOLTIP_OTHER : TOOLTIP_OWN;
    const uint32_t id = popup->GetId();
    // The popup is redrawn only if it still shows this item. For side 1, slot 7 it must be of kind
    // 10 with id 7 or -1; with id 8 it shows another item and is left alone.
    if (popup->GetKind() != kind || (id != static_cast<uint32_t>(-1) && id != static_cast<uint32_t>(slot)))
        return;
    std::unique_ptr<ITooltipItemRecord> record = Source().MakeTooltipRecord(side, slot);
    if (!record)
        return;
    popup->ShowTooltip(kind, id, record.get(), Source().GetTooltipCompare());
    if (side == 0)
        Post(S_TASK_MESSAGE(kTaskHudItemPanel, TASK_KIND_DATA, kTooltipShownCommand, kItemPanelId, id));
}

void CTradeController::OnItemRecordReply(int32_t page, int32_t slot, int32_t status)
{
    // Only a real bag position goes on to the inventory: pages 0-2, slots 0-19.
    if (status != kSuccess || page < 0 || page > kLastBagPage || slot < 0 || slot > kLastBagSlot)
        return;
    Post(S_TASK_MESSAGE(kTaskInventoryController, TASK_KIND_DATA, kInventoryRefreshCommand, page, slot));
}

void CTradeController::ClickOffered(int32_t side, int32_t slot)
{
    S_TRADE_SLOT_VIEW view;
    CTooltipPopup* popup = CTooltipPopup::Find();
    const int kind = side == 1 ? TOOLTIP_OTHER : TOOLTIP_OWN;
    if (!Source().GetSlot(side, slot, view) || !view.bHasItem || view.nState > 1) {
        g_UIPopupHost.Hide(kTooltipPopupKind);
        return;
    }
    if (view.nState == 1) {
        std::unique_ptr<ITooltipItemRecord> record = Source().MakeTooltipRecord(side, slot);
        if (popup != nullptr && record)
            popup->ShowTooltip(kind, static_cast<uint32_t>(slot), record.get(), Source().GetTooltipCompare());
        if (side == 0)
            Post(S_TASK_MESSAGE(kTaskHudItemPanel, TASK_KIND_DATA, kTooltipShownCommand, kItemPanelId, slot));
        return;
    }
    g_UIPopupHost.Hide(kTooltipPopupKind);
    S_TRADE_PLAYER player;
    const bool found = side == 1 ? Source().GetOtherPlayer(player) : Source().GetOwnPlayer(player);
    // The request carries the pair's address and the reply hands a pair back, so it needs storage
    // that outlives this call, which the local view does not. With all pairs in use the click buys
    // nothing.
    S_TRADE_POSITION* pair = Source().AddPendingPair(view.position);
    if (pair == nullptr)
        return;
    RunCommand(CMD_BUY, reinterpret_cast<TaskPayloadWord>(pair), found ? player.nId : 0);
    // State 2 sends further clicks on this slot into the first branch above, so the item is not
    // requested twice while the reply is outstanding.
    Source().SetSlotState(view.position, 2);
    std::unique_ptr<ITooltipItemRecord> record = Source().MakeTooltipRecord(side, slot);
    if (!record)
        return;
    // The item being bought is compared with what the player wears in its slot.
    if (CInventoryController* inventory = FindInventoryController())
        inventory->SetCompareItem(record.get());
    if (popup != nullptr)
        popup->ShowNameTooltip(kind, slot, record.get());
}
