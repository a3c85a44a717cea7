/*
 * Connects entry events, server replies and player actions with the entry list, the detail panel,
 * the tracker slots and the confirmation boxes. Messages enter through OnCommand and control
 * actions through OnBoundControl; both mainly notify bindings, and Notify runs Fill on the
 * controls registered under each one. Fill can notify further bindings before it returns, so the
 * calls nest. Entry records, slots and pairs live in the entry tracker source, while the
 * controller keeps the current, pending and last removed ids, which must be set before the
 * bindings that read them are notified.
 */
#include "Client/UI/Windows/EntryTracker/EntryTrackerController.h"

#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Windows/KeyedTableRow.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/EntryTracker/EntryCountPanel.h"
#include "Client/UI/Windows/EntryTracker/EntryDetailPanel.h"
#include "Client/UI/Windows/EntryTracker/EntryList.h"
#include "Client/UI/Windows/EntryTracker/EntryTimePanel.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerPanel.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerSource.h"
#include "Client/UI/Windows/Inventory/InventoryController.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <new>
#include <vector>

namespace {

constexpr uint32_t kKindTable = 0x2FEC2A68u;
constexpr int kFocusChangeText = 1172;
constexpr int kAnnouncedBanner = 2074;
constexpr int kRemovedBanner = 1857;
constexpr int kAnnouncedTrack = 51;
constexpr int kRemoved3Track = 52;
constexpr int kRemoved2Track = 53;
constexpr int kConfirmSound = 102;
constexpr int32_t kFirstTrackerPanel = 0x300A0;
constexpr int kBoxTextUnits = 512;
// The effect on the own player when an entry is finished: effect 3038 for 5 seconds.
constexpr int32_t kRemovalEffect = 3038;
constexpr float kRemovalEffectTime = 5.0f;

IEntryTrackerSource& Source()
{
    return GetEntryTrackerSource();
}

bool IsType(const CUIElement& control, int32_t typeCode)
{
    return control.GetTypeCode() == typeCode;
}

// Gathers the list's entry items and answers how many of their boxes are checked.
int GatherBoxes(CUIKeyedList& list, std::vector<CEntryListItem*>& items)
{
    items.clear();
    int checked = 0;
    // The count runs over all groups of the list, so the limit on checked boxes applies to the
    // whole list and not to a single group.
    for (int g = 0; g < list.GetGroupCount(); ++g)
        for (CUIKeyedListItem* other : list.GetGroup(g)->entries)
            if (auto* e = dynamic_cast<CEntryListItem*>(other)) {
                items.push_back(e);
                checked += e->IsBoxChecked() ? 1 : 0;
            }
    return checked;
}

// The unchecked boxes are usable while fewer than the most boxes are checked.
void EnableUncheckedBoxes(const std::vector<CEntryListItem*>& items, int checked)
{
    // Checked boxes are left alone, so they stay usable for clearing when the limit is reached.
    for (CEntryListItem* e : items)
        if (!e->IsBoxChecked())
            e->SetBoxEnabled(checked < CEntryTrackerController::kMaxChecked);
}

// A combo box key of 0, -1 or 0x80000000 means that no group is chosen.
bool HasSelectedGroup(int32_t key)
{
    return key != 0 && key != -1 && key != static_cast<int32_t>(0x80000000u);
}

} // namespace

CEntryTrackerController::CEntryTrackerController() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId)
{
    Reset();
}

CEntryTrackerController::~CEntryTrackerController() = default;

CUIController* MakeEntryTrackerController(int32_t controllerId)
{
    return controllerId == CEntryTrackerController::kControllerId ? new (std::nothrow) CEntryTrackerController() : nullptr;
}

CEntryTrackerController* FindEntryTrackerController()
{
    return dynamic_cast<CEntryTrackerController*>(g_UIControllerManager.GetController(CEntryTrackerController::kControllerId));
}

// Forgets the ids and rows of an earlier use; it runs on construction and again on each
// activation.
void CEntryTrackerController::Reset()
{
    m_nCurrentEntry = 0;
    m_nLastRemoved = 0;
    m_nPendingEntry = 0;
    m_nBoxOpen = 0;
    m_ListSource.Clear();
}

void CEntryTrackerController::Activate()
{
    CUIController::Activate();
    Reset();
}

void CEntryTrackerController::SubscribeEvents()
{
    static constexpr struct {
        S_EVENT_ID event;
        int32_t command;
    } kEvents[] = {
        {kEventEntryAdded, CMD_ENTRY_ADDED},          {kEventEntryDetailed, CMD_ENTRY_ANNOUNCED},
        {kEventEntryFinished, CMD_ENTRY_REMOVED_2},   {kEventEntryRemoved, CMD_ENTRY_REMOVED_3},
        {kEventEntryProgress, CMD_ENTRY_PROGRESS},    {kEventEntryConditions, CMD_ENTRY_CONDITIONS},
        {kEventFinishedIds, CMD_GROUPS_CHANGED},
    };
    // Each bus event is turned into a data message to this controller, so events arrive in
    // OnCommand like any other command.
    for (const auto& row : kEvents)
        g_EventBus.Subscribe(row.event, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, row.command), 1);
}

// Calls OnCommand directly instead of posting, so the command has been carried out when this
// returns.
void CEntryTrackerController::SendSelf(int32_t command, int32_t w0, int32_t w1)
{
    S_TASK_MESSAGE msg(GetAddress(), TASK_KIND_DATA, command, w0, w1);
    OnCommand(msg);
}

void CEntryTrackerController::SendRequest(int32_t requestId, int32_t reply, const int32_t* args, int32_t count)
{
    // The router reads the block before the send returns: the count, then the arguments.
    const CRequestBlock block = CRequestBlock().AddWords(args, count);
    // The request names this controller by class code and id together with the reply command,
    // under which OnCommand handles the answer.
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, GetClassCode(), GetId(), reply, 1,
                           RequestBlockWord(&block));
    SendTaskMessage(request);
}

int CEntryTrackerController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    const int32_t w0 = static_cast<int32_t>(msg.anParam[0]);
    const int32_t w1 = static_cast<int32_t>(msg.anParam[1]);
    // The replies for slot and tracker carry their result in parameter 6, where 1 means success.
    const bool success = msg.anParam[6] == 1;
    IEntryTrackerSource& source = Source();
    switch (msg.nSubId) {
    case CMD_REQUEST_DETAILS:
        if (w0 == 0)
            break;
        SendRequest(REQUEST_DETAILS, REPLY_DETAILS, &w0, 1);
        // Once the request is out, the box controls and the buttons are disabled; REPLY_DETAILS
        // enables the box controls again.
        NotifyN(B_OPEN_BOX_CLOSE);
        NotifyN(B_FOCUS_BOX_CLOSE);
        NotifyN(B_BUTTON_DISABLE);
        break;
    case CMD_REQUEST_SLOT:
    case CMD_REQUEST_TRACKER: {
        if (w0 == 0)
            break;
        const int32_t args[2] = {w0, w1};
        if (msg.nSubId == CMD_REQUEST_SLOT)
            SendRequest(REQUEST_SLOT, REPLY_SLOT, args, 2);
        else
            SendRequest(REQUEST_TRACKER, REPLY_TRACKER, args, 2);
        break;
    }
    case CMD_REQUEST_GROUP:
        if (w0 != 0)
            SendRequest(REQUEST_GROUP, REPLY_GROUP, &w0, 1);
        break;
    case REPLY_DETAILS:
        NotifyN(B_OPEN_BOX);
        NotifyN(B_FOCUS_BOX);
        NotifyN(B_REMOVED_3);
        break;
    case REPLY_SLOT:
        if (success)
            NotifyN(B_TAKE_SELECTION);
        break;
    case REPLY_TRACKER: {
        S_TRACKED_ENTRY entry;
        if (!success || w1 < 0 || w1 >= kSlots || !source.GetEntry(w0, entry))
            break;
        // The slot can have changed hands while the request was under way. If slot 0 now belongs
        // to another entry, the reply is dropped. If it belongs to this entry, its tracker is
        // shown and filled. If it has no holder, the entry is recorded as tracked without showing
        // anything here.
        const int32_t holder = source.GetEntryBySlot(w1);
        if (holder != 0 && holder != w0)
            break;
        if (holder != 0) {
            NotifyN(B_TRACKER_SHOW + w1);
            NotifyN(B_TRACKER_FILL + w1);
        }
        source.SetTrackedEntry(w1, w0);
        break;
    }
    case CMD_ENTRY_REMOVED_3:
        NotifyN(B_REMOVED_3);
        break;
    case CMD_ENTRY_ADDED:
        NotifyN(B_NEW_ENTRY);
        break;
    case CMD_ENTRY_ANNOUNCED:
        NotifyN(B_ANNOUNCED);
        // Taking the selection again refills the detail panel, which stayed empty while the
        // details were outstanding.
        NotifyN(B_TAKE_SELECTION);
        break;
    case CMD_ENTRY_REMOVED_2:
        NotifyN(B_REMOVED_2);
        NotifyN(B_GROUP_LIST);
        break;
    case CMD_ENTRY_PROGRESS:
    case CMD_ENTRY_CONDITIONS: {
        NotifyN(B_TAKE_SELECTION_2);
        const int32_t changed = source.TakeChangedEntry();
        // Slot -1 stands for no changed entry, and the range check below turns it away together
        // with an entry that has no tracker.
        const int32_t slot = changed != 0 ? source.GetTrackerSlot(changed) : -1;
        if (slot >= 0 && slot < kSlots)
            NotifyN(B_TRACKER_FILL + slot);
        break;
    }
    case CMD_GROUPS_CHANGED:
        NotifyN(B_GROUP_LIST);
        break;
    case CMD_CONFIRM_OPEN:
        // With no pending entry the id is 0 and the command sends nothing. The pending id is
        // cleared afterwards so that one confirmation serves one request.
        SendSelf(CMD_REQUEST_DETAILS, m_nPendingEntry);
        m_nPendingEntry = 0;
        break;
    case CMD_CONFIRM_FOCUS: {
        // The old focus is read before it is replaced, because the choice of binding depends on
        // it: a change from 0 to 5 notifies B_MARK_TARGETS, confirming 5 while 5 has the focus
        // notifies B_MARK_TARGETS_SAME.
        const int32_t previous = source.GetFocusedEntry();
        source.SetFocusedEntry(m_nPendingEntry);
        NotifyN(previous == m_nPendingEntry ? B_MARK_TARGETS_SAME : B_MARK_TARGETS);
        m_nPendingEntry = 0;
        break;
    }
    case CMD_CONFIRM_NO:
        m_nPendingEntry = 0;
        break;
    default:
        break;
    }
    return 1;
}

int CEntryTrackerController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // For the box bindings this is the entry id that AddEntry stored in the item's values; for
    // B_TRACKER_CLOSE it is a tracker slot.
    const int32_t value = entry.anValues[VALUE_1];
    IEntryTrackerSource& source = Source();
    switch (entry.nBindingId - Binding(0)) {
    case 0x02:
        NotifyN(B_CLOSE_WINDOW);
        NotifyN(B_CLOSE_WINDOW_2);
        break;
    case B_ITEM_TOOLTIP:
        ShowItemTooltip(entry);
        break;
    case 0x04:
        NotifyN(B_TAKE_SELECTION);
        break;
    case B_BOX_CHECKED:
        CheckEntry(value);
        // The boxes are refreshed last because CheckEntry can clear the box again, which changes
        // the count.
        RefreshListBoxes();
        break;
    case B_BOX_CLEARED: {
        // The slot is looked up before it is released, since the tracker to hide is found by it.
        const int32_t slot = source.GetTrackerSlot(value);
        if (slot >= 0 && slot < kSlots)
            NotifyN(B_TRACKER_HIDE + slot);
        source.ReleaseTrackerSlot(value);
        RefreshListBoxes();
        break;
    }
    case B_TRACKER_CLOSE: {
        if (value < 0 || value >= kSlots)
            break;
        NotifyN(B_TRACKER_HIDE + value);
        // Closing a tracker also clears the box of the item paired with its slot. The cleared box
        // comes back as B_BOX_CLEARED, and that case releases the slot.
        const int32_t pair = source.FindPairBySlot(value);
        if (pair >= 0 && pair < kPairs)
            NotifyN(B_ITEM_CLEAR + pair);
        break;
    }
    case 0x08:
    case 0x09:
        NotifyN(B_GROUP_CHOSEN);
        break;
    case 0x0A:
        NotifyN(B_SHOW_HIDDEN);
        break;
    case 0x0B:
        NotifyN(B_SHOW_WINDOW);
        break;
    // These numbers work in two directions: coming from a control they start or close a
    // confirmation, while in Fill the same numbers enable or disable the controls bound to them.
    case B_OPEN_BOX:
        StartConfirmation(entry, false);
        break;
    case B_FOCUS_BOX:
        StartConfirmation(entry, true);
        break;
    case B_OPEN_BOX_CLOSE:
    case B_FOCUS_BOX_CLOSE:
        CloseConfirmation();
        break;
    default:
        break;
    }
    return 1;
}

void CEntryTrackerController::Notify(int32_t bindingId, int force)
{
    const int32_t n = bindingId - Binding(0);
    // The offset must fit the 16 bits of a binding number; ids of other controllers are ignored.
    if (n < 0 || n > 0xFFFF)
        return;
    for (CUIElement* control : g_UIControllerManager.GetRegistry().ControlsOf(bindingId))
        Fill(*control, n, force);
}

// Applies binding number n to one control. The casts give null for a control of another class, so
// a binding has an effect just on the classes its case handles, and one number can serve several
// kinds of control.
void CEntryTrackerController::Fill(CUIElement& control, int32_t n, int force)
{
    IEntryTrackerSource& source = Source();
    auto* list = dynamic_cast<CUIKeyedList*>(&control);
    auto* item = dynamic_cast<CEntryListItem*>(&control);
    auto* tracker = dynamic_cast<CEntryTrackerPanel*>(&control);
    auto* window = IsType(control, UI_CONTROL_WINDOW) ? dynamic_cast<CUIWindow*>(&control) : nullptr;
    auto* number = dynamic_cast<CUINumberLabel*>(&control);
    auto* detail = dynamic_cast<CEntryDetailPanel*>(&control);

    if (n >= B_ITEM_CHECK && n < B_ITEM_CHECK + kPairs) {
        // A box already in the wanted state is skipped; setting it would otherwise risk running
        // the check handling a second time.
        if (force && item != nullptr && !item->IsBoxChecked())
            item->SetBoxChecked(true);
        return;
    }
    if (n >= B_ITEM_CLEAR && n < B_ITEM_CLEAR + kPairs) {
        if (force && item != nullptr && item->IsBoxChecked())
            item->SetBoxChecked(false);
        return;
    }
    if (n >= B_TRACKER_SHOW && n < B_TRACKER_SHOW + kSlots) {
        if (force && tracker != nullptr && tracker->IsOwnHidden()) {
            tracker->Show();
            tracker->Layout();
        }
        return;
    }
    if (n >= B_TRACKER_HIDE && n < B_TRACKER_HIDE + kSlots) {
        if (force && tracker != nullptr) {
            if (!tracker->IsOwnHidden())
                tracker->Hide();
            // The tracked entry is dropped from the source even when the tracker was already
            // hidden.
            source.SetTrackedEntry(n - B_TRACKER_HIDE, 0);
        }
        return;
    }
    if (n >= B_TRACKER_FILL && n < B_TRACKER_FILL + kSlots) {
        S_TRACKED_ENTRY entry;
        const int32_t id = source.GetEntryBySlot(n - B_TRACKER_FILL);
        // Without a holder or its record the tracker keeps its former content.
        if (tracker != nullptr && id != 0 && source.GetEntry(id, entry)) {
            tracker->SetEntry(id, entry.szName);
            tracker->Layout();
        }
        return;
    }

    switch (n) {
    case B_NEW_ENTRY:
        if (list != nullptr)
            AddEntry(*list);
        break;
    case B_ANNOUNCED: {
        const int32_t id = source.TakeAnnouncedEntry();
        if (id == 0)
            break;
        if (id == source.GetFocusedEntry())
            NotifyN(B_MARK_TARGETS_SAME);
        source.ShowBanner(kAnnouncedBanner);
        source.PlayMusicLocked(kAnnouncedTrack);
        break;
    }
    case B_REMOVED_3:
    case B_REMOVED_2: {
        const int32_t id = n == B_REMOVED_3 ? source.TakeRemovedEntry3() : source.TakeRemovedEntry2();
        // This is stored before AnnounceRemoval, because RemoveEntry reads the id from here when
        // B_REMOVE_ENTRY reaches the list.
        m_nLastRemoved = id;
        if (id != 0)
            AnnounceRemoval(id, n == B_REMOVED_2);
        break;
    }
    case B_BAG_CHANGED:
        if (auto* counts = dynamic_cast<CEntryCountPanel*>(&control))
            counts->RefreshCounts();
        else if (auto* time = dynamic_cast<CEntryTimePanel*>(&control))
            time->RefreshConditions();
        break;
    case B_DETAIL_FILL:
        // With a current entry whose record is gone the panel is emptied; with no current entry it
        // is left as it is, and B_DETAIL_CLEAR does the emptying.
        if (detail != nullptr && m_nCurrentEntry != 0) {
            S_TRACKED_ENTRY entry;
            if (source.GetEntry(m_nCurrentEntry, entry))
                detail->Fill(entry);
            else
                detail->Empty();
        }
        break;
    case B_DETAIL_TOP:
        if (detail != nullptr)
            detail->ResetScroll();
        break;
    case B_DETAIL_CLEAR:
        if (detail != nullptr)
            detail->Empty();
        break;
    case B_TIME:
        if (auto* time = dynamic_cast<CEntryTimePanel*>(&control))
            time->ShowTime();
        break;
    case B_ENTRY_COUNT:
        if (number != nullptr)
            number->SetValue(source.GetEntryCount());
        break;
    case B_BUTTON_ENABLE:
    case B_BUTTON_DISABLE:
        if (IsType(control, UI_CONTROL_TEXT_BUTTON))
            control.SetDisabled(n == B_BUTTON_DISABLE);
        break;
    case B_OPEN_BOX:
    case B_FOCUS_BOX:
    case B_OPEN_BOX_CLOSE:
    case B_FOCUS_BOX_CLOSE:
        // The opening numbers enable the control and the closing ones disable it, whatever its
        // class.
        control.SetDisabled(n == B_OPEN_BOX_CLOSE || n == B_FOCUS_BOX_CLOSE);
        break;
    case B_TAKE_SELECTION:
    case B_TAKE_SELECTION_2:
        if (list != nullptr)
            TakeSelection(*list);
        break;
    case B_CLEAR_SELECTION:
        if (list != nullptr)
            list->SelectEntry(-1);
        break;
    case B_REMOVE_ENTRY:
        if (list != nullptr)
            RemoveEntry(*list);
        break;
    case B_LIST_SOURCE:
        if (auto* view = dynamic_cast<CUIListView*>(&control)) {
            // The view is given the address of the controller's own source, emptied first so that
            // it starts without rows.
            m_ListSource.Clear();
            view->SetDataSource(&m_ListSource);
        }
        break;
    case B_LIST_COUNT:
        if (number != nullptr)
            number->SetValue(m_ListSource.GetCount());
        break;
    case B_GROUP_LIST:
        // One binding serves both controls: the combo box supplies the group key and refills the
        // rows, and the list view goes back to its first row.
        if (auto* view = dynamic_cast<CUIListView*>(&control)) {
            view->ScrollToRow(0);
        } else if (auto* combo = dynamic_cast<CUIComboBox*>(&control)) {
            const int32_t key = combo->GetSelectedEntryId();
            if (HasSelectedGroup(key)) {
                m_ListSource.Refill(key);
                NotifyN(B_LIST_COUNT);
            }
        }
        break;
    case B_GROUP_CHOSEN:
        if (auto* combo = force ? dynamic_cast<CUIComboBox*>(&control) : nullptr) {
            const int32_t key = combo->GetSelectedEntryId();
            if (!HasSelectedGroup(key))
                break;
            // A group whose flag is set is listed from the source at once; any other group is
            // requested first. The key is remembered in both cases.
            if (source.GetGroupFlag(key) != 0)
                NotifyN(B_GROUP_LIST);
            else
                SendSelf(CMD_REQUEST_GROUP, key);
            source.SetLastGroupKey(key);
        }
        break;
    case B_MARK_TARGETS:
    case B_MARK_TARGETS_SAME:
        MarkTargets();
        break;
    case B_SHOW_HIDDEN:
        if (control.IsOwnHidden())
            control.Show();
        break;
    case B_CLOSE_WINDOW:
    case B_CLOSE_WINDOW_2:
        if (force && window != nullptr && !window->IsOwnHidden())
            window->RequestClose();
        break;
    case B_SHOW_WINDOW:
        if (force && window != nullptr && window->IsOwnHidden())
            window->RequestShow();
        break;
    default:
        break;
    }
}

// Takes a removed entry out of the list, then gives up the focus if the entry had it. Removal by
// the second notice also brings a banner, its own music track and the effect on the own player;
// the other one changes just the music.
void CEntryTrackerController::AnnounceRemoval(int32_t entryId, bool byNotice2)
{
    IEntryTrackerSource& source = Source();
    NotifyN(B_REMOVE_ENTRY);
    if (entryId == source.GetFocusedEntry()) {
        // The focus is cleared before the targets are marked, so that the marking no longer finds
        // the removed entry in focus.
        source.SetFocusedEntry(0);
        NotifyN(B_MARK_TARGETS_SAME);
    }
    if (byNotice2) {
        source.ShowBanner(kRemovedBanner);
        source.PlayMusicLocked(kRemoved2Track);
        SendRemovalEffect();
    } else {
        source.PlayMusicLocked(kRemoved3Track);
    }
}

void CEntryTrackerController::SendRemovalEffect()
{
    int32_t own = 0;
    if (!Source().GetOwnPlayerId(own))
        return;
    S_TASK_MESSAGE msg;
    // Nothing is sent when the builder cannot make the command, just as without an own player.
    if (MakeEffectCommand32(own, 0, kRemovalEffect, 1, 8, kRemovalEffectTime, msg))
        SendTaskMessage(msg);
}

// Lists the newly reported entry, creating and binding its item if needed, then switches its box.
// Without a new id or a record nothing changes.
void CEntryTrackerController::AddEntry(CUIKeyedList& list)
{
    IEntryTrackerSource& source = Source();
    const int32_t id = source.TakeNewEntry();
    S_TRACKED_ENTRY entry;
    if (id == 0 || !source.GetEntry(id, entry))
        return;
    CUIKeyedListItem* found = list.FindEntry(id);
    auto* item = dynamic_cast<CEntryListItem*>(found);
    if (found == nullptr) {
        const CTableRowRef kind = FindKeyedTableRow(kKindTable, entry.nKind);
        // A kind without a row has no caption to list the entry under, so the entry is not added.
        if (!kind.IsValid())
            return;
        const std::wstring caption = kind.GetText(0);
        item = dynamic_cast<CEntryListItem*>(list.AddEntry(caption.c_str(), id, kind.GetInt(1), 1));
        if (item == nullptr)
            return;
        item->SetLabel(entry.szName);
        // Without a free pair the item stays untracked: it is bound to nothing rather than to
        // the removal binding that a pair index of -1 would make.
        const int32_t pair = source.AddPair(id);
        if (pair >= 0 && pair < kPairs) {
            g_UIControllerManager.Bind(Binding(B_ITEM_CHECK + pair), item);
            g_UIControllerManager.Bind(Binding(B_ITEM_CLEAR + pair), item);
        }
        // The entry id is at index 4, where OnBoundControl picks it up as the value; the elements
        // not given here are 0.
        const int32_t values[9] = {item->GetClassCode(), item->GetId(), -1, -1, id};
        item->SetNotifyBinding(CEntryListItem::kNotifyChecked, Binding(B_BOX_CHECKED), values);
        item->SetNotifyBinding(CEntryListItem::kNotifyCleared, Binding(B_BOX_CLEARED), values);
    }
    if (item == nullptr)
        return;
    // One count serves both the new box and the unchecked ones; it follows the box as it ends up.
    std::vector<CEntryListItem*> items;
    // The boxes are gathered after the item was added, so the list includes the new box.
    int checked = GatherBoxes(list, items);
    const bool wasChecked = item->IsBoxChecked();
    // The entry's box is switched: a checked one is cleared, an unchecked one is checked while the
    // limit allows. Either change fires the item's notification, which assigns or releases a
    // tracker slot.
    if (wasChecked)
        item->SetBoxChecked(false);
    else if (checked < kMaxChecked)
        item->SetBoxChecked(true);
    // The box is read again because the check handling may have cleared it. From 2 checked boxes,
    // a new box that stays checked gives 2 + 1 - 0 = 3, and one that was checked and is now
    // cleared gives 2 + 0 - 1 = 1.
    checked += (item->IsBoxChecked() ? 1 : 0) - (wasChecked ? 1 : 0);
    EnableUncheckedBoxes(items, checked);
    // An entry added after a removal may take a freed, lower control id: it goes to its place.
    list.SortEntriesById();
    list.Arrange();
    NotifyN(B_ENTRY_COUNT);
}

// A box checked or cleared by the player changes the count of checked boxes as an added entry
// does: the unchecked boxes follow at once, so that clearing one box makes the others usable.
void CEntryTrackerController::RefreshListBoxes()
{
    // The entry lists are found as the keyed lists bound to B_NEW_ENTRY, the binding through which
    // entries are added.
    for (CUIElement* control : g_UIControllerManager.GetRegistry().ControlsOf(Binding(B_NEW_ENTRY)))
        if (auto* list = dynamic_cast<CUIKeyedList*>(control))
            RefreshUncheckedBoxes(*list);
}

void CEntryTrackerController::RefreshUncheckedBoxes(CUIKeyedList& list)
{
    std::vector<CEntryListItem*> items;
    const int checked = GatherBoxes(list, items);
    EnableUncheckedBoxes(items, checked);
}

// Requests an entry's details once. The result is false when the requests have just been sent, and
// true when there was nothing to ask: the entry is unknown, or its details state shows that they
// were asked for or received.
bool CEntryTrackerController::AskDetailsOnce(int32_t entryId, int32_t slot)
{
    IEntryTrackerSource& source = Source();
    S_TRACKED_ENTRY entry;
    if (!source.GetEntry(entryId, entry))
        return true;
    if (entry.nDetailsState != 0)
        return true;
    // The state changes before the requests go out, so a further call for the same entry finds it
    // nonzero and sends nothing.
    source.SetDetailsState(entryId, 1);
    SendSelf(CMD_REQUEST_SLOT, entryId, slot);
    SendSelf(CMD_REQUEST_TRACKER, entryId, slot);
    return false;
}

// Gives a checked entry a tracker slot and decides whether its tracker can be shown now. The
// details are requested even if no slot was available.
void CEntryTrackerController::CheckEntry(int32_t entryId)
{
    IEntryTrackerSource& source = Source();
    const int32_t slot = source.AssignTrackerSlot(entryId);
    const bool askedBefore = AskDetailsOnce(entryId, slot);
    if (slot < 0 || slot >= kSlots)
        return;
    if (askedBefore) {
        S_TRACKED_ENTRY entry;
        // An entry asked for earlier is shown if it has progress above 0. Otherwise its tracker is
        // hidden and its box cleared again; with progress 0 a click on the box therefore does not
        // keep it checked.
        if (source.GetEntry(entryId, entry) && entry.nProgress > 0) {
            NotifyN(B_TRACKER_SHOW + slot);
            NotifyN(B_TRACKER_FILL + slot);
            source.SetTrackedEntry(slot, entryId);
        } else {
            NotifyN(B_TRACKER_HIDE + slot);
            const int32_t pair = source.FindPairBySlot(slot);
            if (pair >= 0 && pair < kPairs)
                NotifyN(B_ITEM_CLEAR + pair);
        }
        return;
    }
    // The tracker is shown when the reply of 0x3C2D arrives; its HUD panel keeps the entry id.
    if (auto* panel = dynamic_cast<CUIElement*>(g_RootTask.FindTask(kTaskClassPanel, kFirstTrackerPanel + slot)))
        panel->SetLinkedObject(entryId);
}

void CEntryTrackerController::TakeSelection(CUIKeyedList& list)
{
    if (CUIKeyedListItem* selected = list.GetSelectedEntry()) {
        // The current entry is set first, because B_DETAIL_FILL reads it.
        m_nCurrentEntry = selected->GetKey();
        // Slot -1 asks for details without a tracker; a tracker reply carrying it fails the slot
        // range check. On a first selection the details state becomes 1, so the fill below leaves
        // the panel empty until CMD_ENTRY_ANNOUNCED takes the selection again.
        AskDetailsOnce(m_nCurrentEntry, -1);
        NotifyN(B_DETAIL_TOP);
        NotifyN(B_DETAIL_FILL);
        // While a confirmation box is open, a new selection must not enable the buttons.
        if (m_nBoxOpen == 0)
            NotifyN(B_BUTTON_ENABLE);
        return;
    }
    m_nCurrentEntry = 0;
    NotifyN(B_DETAIL_TOP);
    NotifyN(B_DETAIL_CLEAR);
    NotifyN(B_BUTTON_DISABLE);
}

// Removes every trace of the last removed entry from the interface: an open confirmation about it,
// its tracker, its list item and its pair.
void CEntryTrackerController::RemoveEntry(CUIKeyedList& list)
{
    IEntryTrackerSource& source = Source();
    const int32_t id = m_nLastRemoved;
    if (id == 0)
        return;
    if (id == m_nPendingEntry) {
        NotifyN(B_CLOSE_WINDOW_2);
        NotifyN(B_CLOSE_WINDOW);
    }
    const int32_t slot = source.GetTrackerSlot(id);
    if (slot >= 0 && slot < kSlots)
        NotifyN(B_TRACKER_HIDE + slot);
    if (CUIKeyedListItem* item = list.FindEntry(id)) {
        // The item's bindings are dropped while it still exists; after the list has removed it,
        // the registry must not hold it any more.
        g_UIControllerManager.GetRegistry().RemoveControl(item);
        list.RemoveEntry(id, true);
    }
    source.DropPair(id);
    // A removed item may have been checked, which can bring the count below the limit and make the
    // other boxes usable.
    RefreshUncheckedBoxes(list);
    NotifyN(B_ENTRY_COUNT);
    // If a selection remains, the detail panel keeps showing it; otherwise the panel is cleared
    // and the buttons are disabled.
    if (source.GetEntryCount() > 0 && list.GetSelectedEntry() != nullptr)
        return;
    NotifyN(B_DETAIL_TOP);
    NotifyN(B_DETAIL_CLEAR);
    NotifyN(B_BUTTON_DISABLE);
}

void CEntryTrackerController::StartConfirmation(const S_BINDING_ENTRY& entry, bool focusChange)
{
    // The binding values carry two control addresses: the first names the box, the second the list
    // whose selection is to be confirmed.
    auto* box = dynamic_cast<CUIElement*>(g_RootTask.FindTask(entry.anValues[VALUE_FIRST_CLASS], entry.anValues[VALUE_FIRST_ID]));
    auto* list = dynamic_cast<CUIKeyedList*>(
        g_RootTask.FindTask(entry.anValues[VALUE_SECOND_CLASS], entry.anValues[VALUE_SECOND_ID]));
    if (box == nullptr || list == nullptr)
        return;
    CUIKeyedListItem* selected = list->GetSelectedEntry();
    if (selected == nullptr)
        return;
    // The choice is fixed here, so a later change of selection does not alter what the
    // confirmation applies to.
    m_nPendingEntry = selected->GetKey();
    NotifyN(B_OPEN_BOX_CLOSE);
    NotifyN(B_FOCUS_BOX_CLOSE);
    NotifyN(B_BUTTON_DISABLE);
    const auto centre = [&]() {
        const CUIPoint& p = list->GetPosition();
        const CUIPoint& s = list->GetSize();
        const CUIPoint& b = box->GetSize();
        // Centres the box on the list: a list at x 100 with width 300 and a box 200 wide give 100
        // + 150 - 100 = 150.
        box->SetPosition(CUIPoint(p.GetPixelX() + s.GetPixelX() / 2.0f - b.GetPixelX() / 2.0f,
                                  p.GetPixelY() + s.GetPixelY() / 2.0f - b.GetPixelY() / 2.0f));
        box->Layout();
        m_nBoxOpen = 1;
    };
    if (!focusChange) {
        centre();
        return;
    }
    IEntryTrackerSource& source = Source();
    const int32_t focused = source.GetFocusedEntry();
    // A question is needed when a different entry has the focus. With focus 5 and pending 7 the
    // box names entry 5; with focus 0 or 7 the change is carried out at once below.
    if (focused != 0 && focused != m_nPendingEntry) {
        S_TRACKED_ENTRY focusedEntry;
        // If the focused entry has no record, the question is shown with an empty name.
        const wchar_t* name = source.GetEntry(focused, focusedEntry) ? focusedEntry.szName : L"";
        const wchar_t* format = GetText3(kFocusChangeText);
        wchar_t text[kBoxTextUnits];
        FormatText(text, format != nullptr ? format : L"", name);
        m_strBoxText = text;
        if (auto* message = dynamic_cast<CUIMessageBox*>(box))
            message->SetMessage(text);
        PlayUISound(kConfirmSound, false);
        centre();
        return;
    }
    box->Hide();
    SendSelf(CMD_CONFIRM_FOCUS, m_nPendingEntry);
}

void CEntryTrackerController::CloseConfirmation()
{
    NotifyN(B_OPEN_BOX);
    NotifyN(B_FOCUS_BOX);
    // The selection is read from the list panel: enable the buttons only while it has one.
    for (CUIElement* control : g_UIControllerManager.GetRegistry().ControlsOf(Binding(B_TAKE_SELECTION)))
        if (auto* list = dynamic_cast<CUIKeyedList*>(control))
            if (list->GetSelectedEntry() != nullptr) {
                NotifyN(B_BUTTON_ENABLE);
                m_nBoxOpen = 0;
                return;
            }
}

void CEntryTrackerController::ShowItemTooltip(const S_BINDING_ENTRY& entry)
{
    CTooltipPopup* popup = CTooltipPopup::Find();
    // A control without an item carries id 0, which hides the popup.
    const int32_t itemId = entry.anValues[VALUE_2];
    if (itemId == 0) {
        if (popup != nullptr)
            popup->Hide();
        return;
    }
    // The record is kept in a member because the inventory controller and the popup receive plain
    // pointers to it; a local one would be gone when this method returns.
    m_pTooltipItem = GetTooltipSources().CreateRecord(static_cast<uint32_t>(itemId));
    if (!m_pTooltipItem)
        return;
    // The compare item is set before the tooltip is shown, so that it is in place when the popup
    // is built.
    if (CInventoryController* inventory = FindInventoryController())
        inventory->SetCompareItem(m_pTooltipItem.get());
    // The comparison follows the tooltip-compare option, as every other item tooltip does.
    CTooltipPopup::ShowItemTooltip(0, static_cast<uint32_t>(entry.anValues[VALUE_1]), m_pTooltipItem.get());
}
