#pragma once
// The trade controller (7, 0x5001E): it stands behind the player sale windows over the trade
// grid. Side 0 holds the own offered items, each taken from a bag position and priced; side 1
// holds what another player offers. It opens and closes the own sale, titles it, sets or clears
// an own item's price, asks for an own item's bag record, shows the other player's offer and
// buys from it, and hands the other player's name to the chat and trade panels. Its controls are
// bound under 0x1C0000 | n.
//
// Aspect files: TradeController.cpp (state, commands, requests, replies) and
// TradeController_Entries.cpp (what each bound control's entry starts, what each binding fills).
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Trade/TradeControllerSource.h"

#include <cstdint>
#include <initializer_list>

class CRequestBlock;
class CUIElement;
class CUIPagedList;

class CTradeController : public CUIController {
public:
    static constexpr int32_t kControllerId = kTaskTradeController.nId;

    enum : int32_t {
        CMD_OPEN_OWN = 0x60002,
        CMD_SET_PRICE = 0x60003,
        CMD_SEND_TITLE = 0x60004,
        CMD_CLOSE_OWN = 0x60005,
        CMD_OPEN_OWN_REPLY = 0x60006,
        CMD_PRICE_REPLY = 0x60007,
        CMD_TITLE_REPLY = 0x60008,
        CMD_CLOSE_OWN_REPLY = 0x60009,
        CMD_SALE_ENDED = 0x6000A,
        CMD_OWN_SLOTS_CHANGED = 0x6000B,
        CMD_OPEN_OTHER = 0x6000C,
        CMD_CLOSE_OTHER = 0x6000D,
        CMD_OPEN_OTHER_REPLY = 0x6000E,
        CMD_CLOSE_OTHER_REPLY = 0x6000F,
        CMD_SLOT_REFUSED = 0x60010,
        CMD_OTHER_SLOTS_CHANGED = 0x60011,
        CMD_TITLE_CHANGED = 0x60012,
        CMD_BUY = 0x60013,
        CMD_BUY_REPLY = 0x60014,
        CMD_SHOW_HELP = 0x60015,
        CMD_CLEAR_PRICE = 0x60016,
        CMD_ITEM_RECORD = 0x60017,
        CMD_ITEM_RECORD_REPLY = 0x60018,
        CMD_OPEN_SALE_PANEL = 0x60019,
    };
    enum : int32_t {
        REQ_SET_PRICE = 0x3428,
        REQ_OPEN = 0x3429,
        REQ_BUY = 0x342A,
        REQ_CLOSE_OTHER = 0x342C,
        REQ_CLOSE_OWN = 0x342D,
        REQ_TITLE = 0x3430,
        REQ_ITEM_RECORD = 0x380F,
    };
    // Tooltip kinds of the offered items.
    enum : int { TOOLTIP_OWN = 9, TOOLTIP_OTHER = 10 };
    // Looks of the slot card.
    static constexpr uint32_t kPricedColour = 0xFFFFF8D0u;
    static constexpr uint32_t kUnpricedColour = 0xFFC0C0C0u;

    CTradeController();

    // ---- CUIController ----
    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    // ---- what tests read ----
    int32_t GetSelectedPage() const { return m_nSelectedPage; }
    int32_t GetSelectedSlot() const { return m_nSelectedSlot; }
    bool IsClosing() const { return m_nClosing != 0; }

private:
    static int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }
    ITradeControllerSource& Source() const { return GetTradeControllerSource(); }
    void NotifyAll(std::initializer_list<int32_t> ns);
    void SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock& block);
    void SendItemRecordRequest(int32_t slot);
    void RunCommand(int32_t code, TaskPayloadWord w0 = 0, TaskPayloadWord w1 = 0, TaskPayloadWord w2 = 0);
    void ShowFailure(int32_t code);
    bool OwnSelected() const { return m_nSelectedPage != 0 || m_nSelectedSlot != 0; }

    // TradeController.cpp
    void OpenSale(bool own);
    void SetPrice(const S_TRADE_POSITION* position, int32_t price);
    void ClearPrice(int32_t slot);
    void RefreshOwn();
    void OnOpenReply(bool own, int32_t status);
    void OnBuyReply(const S_TRADE_POSITION* pair, int32_t status);
    void OnItemRecordReply(int32_t page, int32_t slot, int32_t status);

    // TradeController_Entries.cpp
    void ClickOffered(int32_t side, int32_t slot);
    void ShowSlotCard(CUIElement* card, int32_t side, int32_t slot);
    void RefreshButtons(CUIPagedList* list);
    void RefreshOwnList(CUIPagedList* list);
    bool SelectedItemPriced(CUIPagedList* list) const;
    void FillControl(CUIElement* control, int32_t n, int force);

    int32_t m_nSelectedPage = 0;
    int32_t m_nSelectedSlot = 0;
    int32_t m_nClosing = 0;
};

// A sale window whose sale part (the control that holds the sale's link and is bound under
// notify 0x04) may be missing; the other player's offer is closed only from a window that has it.
class ITradeSaleWindow {
public:
    virtual CUIElement* GetSalePart() = 0;

protected:
    ~ITradeSaleWindow() = default;
};

// The factory the controller hub registers for 0x5001E.
CUIController* MakeTradeController(int32_t controllerId);
// The hub's trade controller; null while another class holds its id.
CTradeController* FindTradeController();
