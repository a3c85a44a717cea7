#pragma once
// The inventory controller (7, 0x5000A): it stands behind the inventory windows (eleven
// equipment slots, three bag pages of twenty cells, four quick item slots, the split and discard
// dialogs, the combine panels and the enchant box). It fills the controls bound under its
// binding ids 0x080000 | n from the own inventory, turns the user's clicks and drags into item
// requests of group 14 through the request router, shows the predicted outcome of a move while
// its request is outstanding, and keeps the cooldown sweeps running. The storage, skill-slot and
// HUD controllers call its public operations.
//
// Aspect files: InventoryController.cpp (state, commands, events, requests, refreshing,
// cooldowns, tooltips), InventoryController_Actions.cpp (the item actions),
// InventoryController_Notify.cpp (what each binding id fills) and
// InventoryController_Entries.cpp (what each bound control's entry starts).
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Lists/UIKeyedEntrySource.h"
#include "Client/UI/UIController.h"
#include "Client/UI/UIPoint.h"
#include "Client/UI/Windows/Inventory/InventoryControllerSource.h"

#include <cstdint>

class CItemPreviewWindow;
class CUIElement;

class CInventoryController : public CUIController {
public:
    static constexpr int32_t kControllerId = kTaskInventoryController.nId;
    static constexpr int kPages = 3;
    static constexpr int kCellsPerPage = 20;
    static constexpr int kCells = kPages * kCellsPerPage;
    static constexpr int kEquipmentSlots = 11;
    static constexpr int kQuickSlots = 4;
    static constexpr int32_t kFirstBagSlot = 11;
    static constexpr int32_t kLastSlot = 70;
    static constexpr int32_t kStackLimit = 99;
    static constexpr int kNameUnits = 32;
    static constexpr int kMessageUnits = 255;
    static constexpr size_t kTextBufferUnits = 1024;

    // Cell and slot flag bits.
    enum : uint16_t {
        CELL_BUSY = 0x0001,
        CELL_IN_USE = 0x0002,
        CELL_PREDICTED = 0x0004,
        CELL_PICKED = 0x0008,
        SLOT_TINT_CLEAR = 0x0020,
        SLOT_TINT_MARKED = 0x0040,
        CELL_COOLDOWN_REFRESH = 0x0080,
        CELL_COOLDOWN_CLEAR = 0x0100,
        SLOT_NO_ITEM = 0x0200,
        SLOT_RELEASE = 0x0400,
    };

    // Request ids of group 14 and the commands their replies come back as.
    enum : int32_t {
        REQ_EQUIP = 0x3802,
        REQ_UNEQUIP = 0x3803,
        REQ_DISCARD = 0x3804,
        REQ_MOVE = 0x3805,
        REQ_QUICK_SET = 0x3807,
        REQ_QUICK_CLEAR = 0x3808,
        REQ_QUICK_MOVE = 0x3809,
        REQ_INFO = 0x380A,
        REQ_LONG_INFO = 0x380B,
        REQ_COMBINE = 0x380C,
        REQ_SORT = 0x380E,
    };
    enum : int32_t {
        CMD_DRAG_ENDED = 0x10015,
        CMD_DRAG_RELEASED = 0x50039,
        CMD_USE_QUICK = 0x60002,
        CMD_USE_QUICK_TARGET = 0x60003,
        CMD_INVENTORY_USEITEM = 0x60004,
        CMD_MOVE_REPLY = 0x60005,
        CMD_DISCARD_REPLY = 0x60006,
        CMD_EQUIP_REPLY = 0x60007,
        CMD_UNEQUIP_REPLY = 0x60008,
        CMD_INFO_REPLY = 0x60009,
        CMD_COMBINE_REPLY = 0x6000A,
        CMD_ITEM_RECEIVED = 0x6000B,
        CMD_EQUIPMENT_CHANGED = 0x6000C,
        CMD_ITEM_GROUP = 0x6000D,
        CMD_ITEM_REMOVED = 0x6000E,
        CMD_MONEY_CHANGED = 0x6000F,
        CMD_ITEM_CONDITION = 0x60010,
        CMD_QUICK_SET_REPLY = 0x60011,
        CMD_QUICK_CLEAR_REPLY = 0x60012,
        CMD_QUICK_MOVE_REPLY = 0x60013,
        CMD_SORT_REPLY = 0x60014,
        CMD_USE_CELL = 0x60015,
        CMD_EQUIP_CELL = 0x60016,
        CMD_QUICK_PUT = 0x60017,
        CMD_SPLIT_CELL = 0x60018,
        CMD_DISCARD_SLOT = 0x60019,
        CMD_DEPOSIT_CELL = 0x6001A,
        CMD_PANEL_3001F_CELL = 0x6001B,
        CMD_PANEL_30033_CELL = 0x6001C,
        CMD_UNEQUIP_SLOT = 0x6001E,
        CMD_USE_QUICK_SLOT = 0x6001F,
        CMD_USE_QUICK_SLOT_TARGET = 0x60020,
        CMD_QUICK_CLEAR = 0x60021,
        CMD_ENCHANT_OK = 0x60023,
        CMD_ENCHANT_CANCEL = 0x60024,
    };

    // What a cell shows of a predicted move: nothing, the source's item or the target's.
    enum : int32_t { PREVIEW_NONE = 0, PREVIEW_SOURCE = 1, PREVIEW_TARGET = 2 };
    struct S_MOVE_PREVIEW {
        bool bChanged = false;
        bool bMerged = false;
        int32_t nSourceCount = 0;
        int32_t nTargetCount = 0;
        int32_t nSourceShows = PREVIEW_NONE;
        int32_t nTargetShows = PREVIEW_NONE;
    };
    // The predicted outcome of moving `moved` of a source stack (type, count) onto a target
    // (type, count; type 0 for an empty target) with stacks of at most `limit`.
    static S_MOVE_PREVIEW PredictStackMove(int32_t sourceType, int32_t sourceCount, int32_t targetType,
                                           int32_t targetCount, int32_t moved, int32_t limit);
    static S_MOVE_PREVIEW ComputeMovePreview(int32_t sourceType, int32_t sourceCount, int32_t targetType,
                                             int32_t targetCount, int32_t moved, int32_t limit)
    {
        return PredictStackMove(sourceType, sourceCount, targetType, targetCount, moved, limit);
    }

    CInventoryController();
    ~CInventoryController() override;

    // ---- CUIController ----
    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    void Deactivate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;
    void UpdateState() override;

    // ---- operations other controllers call (slots 0..70) ----
    void ResetSelection();
    void MarkSlotBusy(int32_t slot);
    void ClearSlotBusy(int32_t slot);
    void MarkSlotInUse(int32_t slot);
    void ClearSlotInUse(int32_t slot);
    void MarkAllSlotsBusy();
    void ClearAllSlotsBusy();
    void SetPredictedSlot(int32_t slot, int32_t iconId, int32_t count, const wchar_t* name);
    void ClearPredictedSlot(int32_t slot);
    void SetPendingSlot(int32_t slot);
    void ClearPendingSlot(bool recount);
    void RefreshSlot(int32_t slot);
    void RefreshAll();
    void RefreshOccupancy();
    void RefreshMoney();
    void RefreshTooltip();
    // An item a tooltip is about to compare: the item worn in its equipment slot (types 1..9 are
    // worn in slot type - 1) becomes the comparison item; any other item, or none, leaves none.
    void SetCompareItem(const ITooltipItemRecord* item);
    void RecountQuickItems();
    void OpenBagPages();
    void CloseBagPages();
    int32_t GetPageCapacity(int32_t page);
    void ShowResultError(int32_t code);
    void RequestEquippedInfo(int32_t equipClass);
    void UseItem(int32_t slot, bool withTargetPicking);
    void UseQuickItem(int32_t quickIndex, bool withTargetPicking);
    void Equip(int32_t page, int32_t cell);
    void Unequip(int32_t equipmentSlot);

    // The same operations under the names the storage window uses.
    void LockBagSlot(int32_t slot) { MarkSlotBusy(slot); }
    void UnlockBagSlot(int32_t slot) { ClearSlotBusy(slot); }
    void LockAllBagSlots() { MarkAllSlotsBusy(); }
    void UnlockAllBagSlots() { ClearAllSlotsBusy(); }
    void SetBagSlotPreview(int32_t slot, int32_t iconId, int32_t count, const wchar_t* name)
    {
        SetPredictedSlot(slot, iconId, count, name);
    }
    void ClearBagSlotPreview(int32_t slot) { ClearPredictedSlot(slot); }
    void NotifyStorageOpened() { OpenBagPages(); }
    void NotifyStorageClosed() { CloseBagPages(); }
    void RefreshBag() { RefreshAll(); }
    void RefreshBagSlot(int32_t slot) { RefreshSlot(slot); }
    void RefreshBagAndTooltip() { RefreshAll(); }

    // ---- what tests and the bound windows read ----
    uint16_t GetCellFlags(int32_t slot) const;
    uint16_t GetEquipmentFlags(int32_t equipmentSlot) const;
    int32_t GetPredictedIcon(int32_t slot) const;
    int32_t GetPredictedCount(int32_t slot) const;
    const wchar_t* GetPredictedName(int32_t slot) const;
    int32_t GetQuickItemType(int32_t quickIndex) const;
    int32_t GetQuickFirstSlot(int32_t quickIndex) const;
    int32_t GetQuickTotal(int32_t quickIndex) const;
    int32_t GetQuickIndexOfSlot(int32_t slot) const;
    int32_t GetSplitSlot() const { return m_nSplitSlot; }
    int32_t GetDiscardSlot() const { return m_nDiscardSlot; }
    int32_t GetDiscardCount() const { return m_nDiscardCount; }
    int32_t GetCombineMode() const { return m_nCombineMode; }
    int32_t GetTargetModeSlot() const { return m_nTargetModeSlot; }
    int32_t GetBlockedKind() const { return m_nBlockedKind; }
    int32_t GetPendingSlot() const { return m_nPendingSlot; }
    bool IsMerged() const { return m_nMerged != 0; }
    // The equipment slot of the comparison item (-1 for none) and the item worn there (0 when
    // the slot is empty).
    int32_t GetCompareSlot() const { return m_nCompareSlot; }
    int32_t GetCompareItemId() const { return m_nCompareItemId; }
    const CUIPoint& GetPageListSize(int page) const { return m_aPageSizes[page < 0 ? 0 : (page > 2 ? 2 : page)]; }
    CUIKeyedEntrySource& GetPageSource(int page) { return m_aPageSources[page < 0 ? 0 : (page > 2 ? 2 : page)]; }

    // The comparison flag bag item tooltips are shown with: the TooltipCompare option.
    static int GetBagTooltipCompare();
    // The list height of a page of the given capacity in list presentation.
    static float ListHeight(int32_t page, int32_t capacity);

private:
    struct S_CELL {
        uint16_t uFlags = 0;
        int32_t nPredictedIcon = 0;
        int32_t nPredictedCount = 0;
        wchar_t szPredictedName[kNameUnits + 1] = {};
        int32_t nQuickIndex = -1;
        // What the cell's list row shows of the slot's item; the row keeps a pointer to it.
        wchar_t szShownName[kNameUnits + 1] = {};
        S_UI_ITEM_RECORD record;
    };
    struct S_EQUIPMENT {
        uint16_t uFlags = 0;
        int32_t nPredictedIcon = 0;
        int32_t nPredictedCount = 0;
    };
    struct S_QUICK_SLOT {
        int32_t nItemType = 0;
        int32_t nFirstSlot = -1;
        int32_t nTotal = 0;
        int32_t nStackFlag = 0;
        uint16_t uFlags = 0;
    };
    struct S_SORT_LIST {
        uint8_t anSlots[kCellsPerPage] = {};
    };

    static bool IsBagSlot(int32_t slot) { return slot >= kFirstBagSlot && slot <= kLastSlot; }
    static int32_t SlotOf(int32_t page, int32_t cell) { return kFirstBagSlot + kCellsPerPage * page + cell; }
    static bool IsCell(int32_t page, int32_t cell)
    {
        return page >= 0 && page < kPages && cell >= 0 && cell < kCellsPerPage;
    }
    S_CELL* CellOf(int32_t slot);
    const S_CELL* CellOf(int32_t slot) const;
    S_INVENTORY_SLOT_VIEW ReadSlot(int32_t slot) const;
    IInventoryControllerSource& Source() const { return GetInventoryControllerSource(); }

    // InventoryController.cpp
    void ResetState();
    void NotifyCell(int32_t page, int32_t cell);
    void NotifyPageEnable(int32_t page);
    bool IsPageBusy(int32_t page) const;
    void RefreshEquipmentSlot(int32_t equipmentSlot);
    void RefreshSlotZeroColour();
    void RefreshSlotOneState();
    void RefreshCounters();
    void RefreshChangedSlot(int32_t slot);
    void CooldownPass(uint16_t bit);
    void SendRequest(int32_t requestId, int32_t replyCommand, const int32_t* values, int count,
                     const void* data = nullptr);
    void RequestInfo(int32_t slot);
    void SendToPanel(S_TASK_ADDRESS panel, int32_t command, TaskPayloadWord w0 = 0, TaskPayloadWord w1 = 0,
                     TaskPayloadWord w2 = 0, TaskPayloadWord w3 = 0, TaskPayloadWord w4 = 0, TaskPayloadWord w5 = 0);
    void NotifyOtherController(int32_t controllerId, int32_t bindingId);
    void ShowTextWithName(int32_t textId, const wchar_t* name, bool error = false);
    void ShowSlotText(int32_t textId, int32_t slot);
    void ShowBagTooltip(int32_t slot);
    void ShowEquipmentTooltip(int32_t equipmentSlot);
    void ShowQuickTooltip(int32_t quickIndex);
    void ShowTooltipFor(int kind, uint32_t id, int32_t slot, bool compare);
    void HideTooltip();
    void OnInfoReply(const S_TASK_MESSAGE& msg);
    void OnChangedSlotEvent(int32_t command);

    // InventoryController_Actions.cpp
    int32_t FindEquipSlot(int32_t bagSlot, int32_t equipClass, int32_t& equipmentSlot, int32_t& slotX,
                          int32_t& slotY);
    int32_t FindFreeBagSlot(int32_t equipmentSlot);
    void CancelBlockedAction();
    bool ShowBlockedAction(int32_t result, int32_t slotX, int32_t slotY, int32_t kind, int32_t actingSlot);
    void SendEquip(int32_t bagSlot, int32_t equipmentSlot);
    void SendUnequip(int32_t equipmentSlot, int32_t bagSlot);
    void TakeStateAtRequest();
    void DropOnEquipmentSlot(int32_t equipmentSlot);
    void UnequipInto(int32_t equipmentSlot, int32_t bagSlot, int32_t refusedText);
    void OnEquipReply(const S_TASK_MESSAGE& msg, bool equip);
    void ShowSlotZeroNotice();
    void MoveStack(int32_t from, int32_t to, int32_t count);
    void OnMoveReply(const S_TASK_MESSAGE& msg);
    void ContextAction(int32_t slot);
    void OpenSplitDialog(int32_t slot, const CUIPoint& pos);
    void SplitOk(int32_t value);
    void DiscardStep(int32_t slot, int32_t count);
    void DiscardSend();
    void DiscardCancel();
    void OnDiscardReply(const S_TASK_MESSAGE& msg);
    void TargetClick(int32_t slot);
    void CombineContinue();
    void CombineOk();
    void CombineCancel();
    void EnchantConfirmed();
    void OnCombineReply(const S_TASK_MESSAGE& msg);
    bool PutQuickItem(int32_t slot, int32_t quickIndex);
    void DropOnQuickSlot(int32_t quickIndex);
    void ClearQuickSlot(int32_t quickIndex);
    void SortPage(int32_t page);
    void OnSortReply(const S_TASK_MESSAGE& msg);
    void DropOnCell(int32_t slot);
    void StartCellDrag(int32_t slot);
    void EndCellDrag(int32_t slot);

    // InventoryController_Notify.cpp
    void FillCell(CUIElement* control, int32_t page, int32_t cell);
    void FillEquipmentSlot(CUIElement* control, int32_t equipmentSlot);
    void FillQuickSlot(CUIElement* control, int32_t quickIndex);
    void FillKeyText(CUIElement* control, int32_t index);
    void FillCapacity(CUIElement* control, int32_t page);
    void FillDialog(CUIElement* control, int32_t slot, const CUIPoint& pos, bool split);
    void FillListPresentation(CUIElement* control, int32_t page);
    void FillGridPresentation(CUIElement* control, int32_t page);
    void FillPageList(CUIElement* control, int32_t page);
    void FillEnchantBox(CUIElement* control, int force);
    void FillBlockedBox(CUIElement* control, int32_t kind);
    void FillCombinePanel(CUIElement* control, int32_t mode);
    // The item preview of the two-slot selection: the second slot's item as the first would
    // change it.
    void FillPreview(CItemPreviewWindow& preview);
    void FillPlainSlot(CUIElement* control, int32_t slot);

    // InventoryController_Entries.cpp
    void OnCellEntry(int32_t entryId, const S_BINDING_ENTRY& entry, int32_t page, int32_t cell);

    S_CELL m_aCells[kCells];
    S_EQUIPMENT m_aEquipment[kEquipmentSlots];
    S_QUICK_SLOT m_aQuickSlots[kQuickSlots];
    int32_t m_nDiscardSlot = -1;
    int32_t m_nDiscardCount = 0;
    int32_t m_nSplitSlot = -1;
    CUIPoint m_SplitPos;
    CUIPoint m_DiscardPos;
    int32_t m_nCooldownShown = 0;
    int32_t m_nWeaponNoticeShown = 0;
    int32_t m_nStateAtRequest = 0;
    int32_t m_nBlockedSlotA = -1;
    int32_t m_nBlockedSlotB = -1;
    int32_t m_nBlockedKind = 0;
    int32_t m_nBlockedActingSlot = -1;
    int32_t m_nTargetModeSlot = -1;
    int32_t m_nCombineMode = 0;
    int32_t m_nCombineSlotA = -1;
    int32_t m_nCombineSlotB = -1;
    int32_t m_nEnchantSource = 0;
    int32_t m_nEnchantTarget = 0;
    int32_t m_nEnchantValue = 0;
    wchar_t m_szMessage[kMessageUnits + 1] = {};
    int32_t m_nPendingSlot = -1;
    CUIKeyedEntrySource m_aPageSources[kPages];
    CUIPoint m_aPageSizes[kPages];
    S_SORT_LIST m_aSortLists[kPages];
    int32_t m_nMerged = 0;
    int32_t m_nCompareSlot = -1;
    int32_t m_nCompareItemId = 0;
};

// The factory the controller hub registers for 0x5000A.
CUIController* MakeInventoryController(int32_t controllerId);
// The hub's inventory controller; null while another class holds its id.
CInventoryController* FindInventoryController();
