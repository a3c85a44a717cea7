#pragma once
// The storage controller (7, 0x50003): it stands behind the storage window (fifty slots beside
// the bag and the stored money). It fills the controls bound under its binding ids 0x10000 | n
// from the storage, turns the user's drags, clicks and amounts into storage requests of group 13
// through the request router, shows the expected outcome of a move while its request is
// outstanding, and keeps the quantity dialog and the money window. The inventory controller
// hands it the deposits and take-outs that start on the bag side.
//
// Aspect files: StorageController.cpp (state, commands, requests, replies, failures, tooltips),
// StorageController_Entries.cpp (what each bound control's entry starts) and
// StorageController_Notify.cpp (what each binding id fills).
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Lists/UIKeyedEntrySource.h"
#include "Client/UI/UIController.h"
#include "Client/UI/UIPoint.h"
#include "Client/UI/Windows/Storage/StorageControllerSource.h"

#include <cstdint>

class CRequestBlock;

class CStorageController : public CUIController {
public:
    static constexpr int32_t kControllerId = kTaskStorageController.nId;
    static constexpr int32_t kSlots = 50;
    static constexpr int32_t kStackLimit = 999;
    static constexpr int32_t kBagStackLimit = 99;
    static constexpr uint32_t kMoneyLimit = 999999999u;
    static constexpr int kNameUnits = 32;

    // Slot flag bits.
    enum : uint16_t {
        SLOT_PENDING = 0x0001,
        SLOT_PREVIEW = 0x0002,
    };
    // Money modes: the amount window is open for a withdrawal or a deposit.
    enum : uint8_t { MONEY_NONE = 0, MONEY_WITHDRAW = 1, MONEY_DEPOSIT = 2 };
    // Commands: the router's replies, the storage events and the calls of other UI parts.
    enum : int32_t {
        CMD_DETAIL_REPLY = 0x60002,
        CMD_CLOSE_REPLY = 0x60003,
        CMD_DEPOSIT_REPLY = 0x60004,
        CMD_WITHDRAW_REPLY = 0x60005,
        CMD_DEPOSIT_AUTO_REPLY = 0x60006,
        CMD_WITHDRAW_AUTO_REPLY = 0x60007,
        CMD_MOVE_REPLY = 0x60008,
        CMD_MONEY_OUT_REPLY = 0x60009,
        CMD_MONEY_IN_REPLY = 0x6000A,
        CMD_SORT_REPLY = 0x6000B,
        CMD_OPEN = 0x6000C,
        CMD_CLOSE = 0x6000D,
        CMD_SLOT_CHANGED = 0x6000E,
        CMD_SLOT_EMPTIED = 0x6000F,
        CMD_OPEN_QUANTITY = 0x60013,
        CMD_WITHDRAW_AUTO = 0x60014,
    };
    // Drag kinds of the UI manager's drag record.
    enum : int32_t { DRAG_BAG_STACK = 5, DRAG_BAG_PART = 6, DRAG_STORAGE_STACK = 10, DRAG_STORAGE_PART = 11 };

    CStorageController();
    ~CStorageController() override;

    // ---- CUIController ----
    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    void Deactivate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    // ---- operations the inventory controller calls ----
    void DepositAuto(int32_t bagSlot);
    void WithdrawToBag(int32_t storageSlot, int32_t bagSlot, int32_t count);
    void CancelQuantity();

    // ---- what tests and the bound windows read ----
    uint16_t GetSlotFlags(int32_t slot) const { return IsSlot(slot) ? m_auSlotFlags[slot] : 0; }
    int32_t GetPreviewIcon(int32_t slot) const { return IsSlot(slot) ? m_anPreviewIcons[slot] : 0; }
    int32_t GetPreviewCount(int32_t slot) const { return IsSlot(slot) ? m_anPreviewCounts[slot] : 0; }
    const wchar_t* GetPreviewName(int32_t slot) const { return IsSlot(slot) ? m_aPreviewNames[slot].szText : L""; }
    int32_t GetKeeperId() const { return m_nKeeperId; }
    int32_t GetQuantitySlot() const { return m_nQuantitySlot; }
    uint8_t GetMoneyMode() const { return m_nMoneyMode; }
    bool IsMoneyRequestPending() const { return m_nMoneyPending != 0; }
    bool IsCloseRequestPending() const { return m_nClosePending != 0; }
    bool IsAnySlotPending() const;
    CUIKeyedEntrySource& GetListSource() { return m_ListSource; }

private:
    struct S_NAME {
        wchar_t szText[kNameUnits + 1];
    };

    static bool IsSlot(int32_t slot) { return slot >= 0 && slot < kSlots; }
    static int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }
    IStorageControllerSource& Source() const { return GetStorageControllerSource(); }
    S_INVENTORY_SLOT_VIEW ReadSlot(int32_t slot) const;

    // StorageController.cpp
    void ResetState();
    void Open();
    void CloseView();
    void RequestClose();
    void RefreshSlot(int32_t slot);
    void RefreshChangedSlot();
    void NotifyRange(int32_t first, int32_t last);
    void SetPreview(int32_t slot, int32_t iconId, int32_t count, const wchar_t* name);
    void ClearPreview(int32_t slot);
    void SetPending(int32_t slot, bool pending);
    // A request to the router: its argument words follow the count word of the block.
    void SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock& block);
    void SendToItemPanel(int32_t command, TaskPayloadWord w0 = 0, TaskPayloadWord w1 = 0, TaskPayloadWord w2 = 0,
                         TaskPayloadWord w3 = 0, TaskPayloadWord w4 = 0, TaskPayloadWord w5 = 0);
    void ShowFailure(int32_t code);
    // A failed reply: shown while the storage is open, else the view closes.
    void ReplyFailed(int32_t code);
    void ShowSlotTooltip(int32_t slot);
    void RefreshShownTooltip();
    void OnItemReply(const S_TASK_MESSAGE& msg);
    void OnMoneyReply(int32_t result);
    void OnSortReply(int32_t result);

    // StorageController_Entries.cpp
    void StartDrag(int32_t slot);
    void DropOn(int32_t slot);
    void OpenQuantity(int32_t slot, const CUIPoint& position);
    void ConfirmQuantity(int32_t ownerClass, int32_t ownerId);
    void OpenAmountWindow(int32_t ownerClass, int32_t ownerId, uint8_t mode);
    void ConfirmAmount(uint32_t amount);
    void WithdrawAuto(int32_t slot, bool resetSelection);
    void Sort();
    void Hover(int32_t slot, const CUIPoint& position, const CUIPoint& size);

    // StorageController_Notify.cpp
    void FillSlot(CUIElement* control, int32_t slot);
    void FillEmpty(CUIElement* control);
    void FillQuantity(CUIElement* control);
    void FillList(CUIElement* control);
    void FillListShown(CUIElement* control);
    void FillListHidden(CUIElement* control);

    uint16_t m_auSlotFlags[kSlots] = {};
    int32_t m_anPreviewIcons[kSlots] = {};
    int32_t m_anPreviewCounts[kSlots] = {};
    S_NAME m_aPreviewNames[kSlots] = {};
    int32_t m_nKeeperId = 0;
    int32_t m_nQuantitySlot = -1;
    CUIPoint m_QuantityPosition;
    int32_t m_nMoneyPending = 0;
    int32_t m_nClosePending = 0;
    uint8_t m_nMoneyMode = MONEY_NONE;
    CUIKeyedEntrySource m_ListSource;
    CUIPoint m_RememberedSize;
    uint8_t m_anSortOrder[kSlots] = {};
    // The item record each list row points to while it shows the stored item.
    S_UI_ITEM_RECORD m_aShownRecords[kSlots];
    S_NAME m_aShownNames[kSlots] = {};
};

// The factory the controller hub registers for 0x50003.
CUIController* MakeStorageController(int32_t controllerId);
// The hub's storage controller; null while another class holds its id.
CStorageController* FindStorageController();
