#pragma once
// The entry tracker (7, 0x5000F): the entries of the category-12 state in a list with a check box
// each, a per-group id list, five tracker slots shown on the HUD, one focused entry whose targets
// are marked on the field map's boards, confirmation boxes, and the announcements that follow the
// category-139 notices (banners, music, an effect on the own player). It sends requests 0x3C05,
// 0x3C07, 0x3C2D and 0x3C2E (request group 15).
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/EntryTracker/EntryListSource.h"

#include <cstdint>
#include <memory>
#include <string>

class CUIElement;
class CUIKeyedList;
class CEntryListItem;
class ITooltipItemRecord;
struct S_TRACKED_ENTRY;

class CEntryTrackerController : public CUIController {
public:
    static constexpr int32_t kControllerId = 0x5000F;
    static constexpr int kMaxChecked = 5;
    static constexpr int kPairs = 20;
    static constexpr int kSlots = 5;

    enum : int32_t {
        CMD_REQUEST_DETAILS = 0x60002,
        CMD_REQUEST_SLOT = 0x60003,
        CMD_REQUEST_TRACKER = 0x60004,
        CMD_REQUEST_GROUP = 0x60005,
        REPLY_DETAILS = 0x60006,
        REPLY_SLOT = 0x60007,
        REPLY_TRACKER = 0x60008,
        REPLY_GROUP = 0x60009,
        CMD_ENTRY_REMOVED_3 = 0x6000A,
        CMD_ENTRY_ADDED = 0x6000B,
        CMD_ENTRY_ANNOUNCED = 0x6000C,
        CMD_ENTRY_REMOVED_2 = 0x6000D,
        CMD_ENTRY_PROGRESS = 0x6000E,
        CMD_ENTRY_CONDITIONS = 0x6000F,
        CMD_GROUPS_CHANGED = 0x60010,
        CMD_CONFIRM_OPEN = 0x60011,
        CMD_CONFIRM_FOCUS = 0x60012,
        CMD_CONFIRM_NO = 0x60013,
    };
    enum : int32_t {
        REQUEST_DETAILS = 0x3C05,
        REQUEST_SLOT = 0x3C07,
        REQUEST_TRACKER = 0x3C2D,
        REQUEST_GROUP = 0x3C2E,
    };
    // Binding numbers n (binding id = 0x0D0000 + n).
    enum : int32_t {
        B_NEW_ENTRY = 0x01,
        B_ANNOUNCED = 0x02,
        B_REMOVED_3 = 0x03,
        B_REMOVED_2 = 0x04,
        B_ITEM_TOOLTIP = 0x03,
        B_BOX_CHECKED = 0x05,
        B_BAG_CHANGED = 0x05,
        B_ENTRY_COUNT = 0x06,
        B_BOX_CLEARED = 0x06,
        B_BUTTON_ENABLE = 0x07,
        B_TRACKER_CLOSE = 0x07,
        B_BUTTON_DISABLE = 0x08,
        B_DETAIL_FILL = 0x09,
        B_DETAIL_TOP = 0x0A,
        B_DETAIL_CLEAR = 0x0B,
        B_OPEN_BOX = 0x0C,
        B_OPEN_BOX_CLOSE = 0x0D,
        B_FOCUS_BOX = 0x0E,
        B_FOCUS_BOX_CLOSE = 0x0F,
        B_TAKE_SELECTION = 0x10,
        B_TAKE_SELECTION_2 = 0x11,
        B_CLEAR_SELECTION = 0x12,
        B_REMOVE_ENTRY = 0x13,
        B_ITEM_CHECK = 0x14,
        B_ITEM_CLEAR = 0x29,
        B_TRACKER_SHOW = 0x3E,
        B_TRACKER_HIDE = 0x44,
        B_TRACKER_FILL = 0x4A,
        B_LIST_SOURCE = 0x50,
        B_LIST_COUNT = 0x51,
        B_GROUP_LIST = 0x52,
        B_GROUP_CHOSEN = 0x53,
        B_TIME = 0x54,
        B_MARK_TARGETS = 0x55,
        B_MARK_TARGETS_SAME = 0x56,
        B_SHOW_HIDDEN = 0x57,
        B_CLOSE_WINDOW = 0x58,
        B_SHOW_WINDOW = 0x59,
        B_CLOSE_WINDOW_2 = 0x5A,
    };
    // Where a binding entry carries its values: the first and second control address, then the
    // two values.
    enum { VALUE_FIRST_CLASS = 0, VALUE_FIRST_ID = 1, VALUE_SECOND_CLASS = 2, VALUE_SECOND_ID = 3, VALUE_1 = 4,
           VALUE_2 = 5 };

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }

    CEntryTrackerController();
    ~CEntryTrackerController() override;

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    int32_t GetCurrentEntry() const { return m_nCurrentEntry; }
    int32_t GetLastRemoved() const { return m_nLastRemoved; }
    int32_t GetPendingEntry() const { return m_nPendingEntry; }
    int32_t GetBoxOpen() const { return m_nBoxOpen; }
    CEntryListSource& GetListSource() { return m_ListSource; }
    // The text the focus-change box was given last.
    const std::wstring& GetBoxText() const { return m_strBoxText; }

    // Every target marker taken off the boards, then the focused entry's targets marked.
    void MarkTargets();
    // The markers of one target key on its map boards; the first map id, or 0 when nothing was
    // placed.
    int32_t PlaceTargetMarkers(int32_t targetKey);

private:
    void Reset();
    void NotifyN(int32_t n) { Notify(Binding(n), 1); }
    void SendSelf(int32_t command, int32_t w0, int32_t w1 = 0);
    void SendRequest(int32_t requestId, int32_t reply, const int32_t* args, int32_t count);
    void Fill(CUIElement& control, int32_t n, int force);
    void AddEntry(CUIKeyedList& list);
    void CheckEntry(int32_t entryId);
    // 1 when the details had been asked before, 0 when they were asked now.
    bool AskDetailsOnce(int32_t entryId, int32_t slot);
    void TakeSelection(CUIKeyedList& list);
    void RemoveEntry(CUIKeyedList& list);
    void StartConfirmation(const S_BINDING_ENTRY& entry, bool focusChange);
    void CloseConfirmation();
    void ShowItemTooltip(const S_BINDING_ENTRY& entry);
    void AnnounceRemoval(int32_t entryId, bool byNotice2);
    void RefreshUncheckedBoxes(CUIKeyedList& list);
    void RefreshListBoxes();
    void SendRemovalEffect();

    int32_t m_nCurrentEntry = 0;
    int32_t m_nLastRemoved = 0;
    int32_t m_nPendingEntry = 0;
    int32_t m_nBoxOpen = 0;
    CEntryListSource m_ListSource;
    std::wstring m_strBoxText;
    // The record the item tooltip and the inventory's comparison show.
    std::unique_ptr<ITooltipItemRecord> m_pTooltipItem;
};

CUIController* MakeEntryTrackerController(int32_t controllerId);
// The controller in the hub's table, null when another class answers for 0x5000F.
CEntryTrackerController* FindEntryTrackerController();
