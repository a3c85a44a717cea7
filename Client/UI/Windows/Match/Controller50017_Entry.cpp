// The entry half of the match controller: the two entry lists, the application for an entry and
// its confirmation, and the group window.
#include "Client/UI/Windows/Match/Controller50017.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Controls/UISlotPanel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/KeyedTableRow.h"
#include "Client/UI/Windows/Match/MatchControllerSource.h"
#include "Client/UI/Windows/Popups/EntryInfoPopup.h"

namespace {

constexpr int kTextUnits = 512;
constexpr uint32_t kEntryTable = 0xF5BD1197u;
constexpr int kEntryInfoPopupKind = 10;
constexpr int32_t kHudPlacementCommand = 0x5004B;
constexpr int32_t kPlacementArg = 1000;
constexpr int32_t kStatusEntryMask = 0x300;
// Blocked means 0x100 set with 0x200 clear: a status of 0x100 is refused, while 0x300 and 0x200
// pass.
constexpr int32_t kStatusEntryBlocked = 0x100;
constexpr int kSelectSound = 109;
constexpr int kGroupSound = 113;

constexpr int32_t B(int32_t n)
{
    return CController50017::Binding(n);
}

const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

// The test for 0 matters because the own id and the leader both read 0 when there is no player and
// no group, and the two would otherwise match.
bool IsLeader(const IMatchControllerSource& source)
{
    return source.GetOwnId() != 0 && source.GetOwnId() == source.GetGroupLeader();
}

} // namespace

// The reply code goes out with the request and is the sub-id that OnEntryCommand later switches
// on. Without a value the count is 0 and the block stays empty.
void CController50017::SendRequest(int32_t requestId, int32_t reply, bool withValue, int32_t value)
{
    // The router reads the block before the send returns: the count, then the value.
    CRequestBlock block;
    if (withValue)
        block.AddWord(value);
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, GetClassCode(), GetId(), reply,
                           withValue ? 1 : 0, RequestBlockWord(&block));
    SendTaskMessage(request);
}

// Rebuilds both lists from nothing, in table order. Column 2 picks the list (1 or 2), a row with
// another number lands in neither, and a missing table leaves both empty.
void CController50017::BuildLists()
{
    m_ListA.clear();
    m_ListB.clear();
    const CDataTable* table = g_DataTableRegistry.GetTable(kEntryTable);
    if (table == nullptr)
        return;
    for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
        CTableRowRef row;
        row.m_pTable = table;
        row.m_nRow = static_cast<int32_t>(r);
        const int32_t list = row.GetInt(2);
        if (list == 1)
            m_ListA.push_back(table->GetKey(r, 0));
        else if (list == 2)
            m_ListB.push_back(table->GetKey(r, 0));
    }
}

void CController50017::SetIndicators()
{
    m_nCancelLock = 1;
    NotifyAll({0x10, 0x11, 0x12, 0x13});
}

void CController50017::ResetIndicators()
{
    // While an entry request is open the lock stays as it is. The replies clear m_nBusy but not
    // the lock, so it falls at the next call after the reply.
    if (m_nBusy != 0)
        return;
    m_nCancelLock = 0;
    NotifyAll({0x10, 0x11, 0x12, 0x13});
}

// Unlike EndGroupAction this leaves the placement mode alone. The refresh lets the leader's button
// 0x15 work again if the group status is still 3.
void CController50017::CancelGroupAction()
{
    m_nGroupActionPending = 0;
    GroupRefresh();
}

// The mode is cleared only while the pending flag is set, so call this before anything else zeroes
// the flag.
void CController50017::EndGroupAction()
{
    if (m_nGroupActionPending != 0)
        CUIMode::Get().Clear(UI_MODE_GROUP_PLACEMENT);
    m_nGroupActionPending = 0;
}

// Copies the group state into the row source, which is made on the first call, and then refreshes
// bindings 0x14 to 0x19. The rows come first because 0x18 redraws its list cells.
void CController50017::GroupRefresh()
{
    const IMatchControllerSource& source = GetMatchControllerSource();
    if (!m_pGroup)
        m_pGroup = std::make_unique<CMatchGroupSource>();
    const int32_t leader = source.GetGroupLeader();
    for (int32_t i = 0; i < CMatchGroupSource::kRows; ++i) {
        const int32_t id = source.GetGroupMemberId(i);
        // An empty slot has id 0, and so does an absent leader. Without the id test every empty
        // row of a leaderless group would get the leader image.
        m_pGroup->SetRow(i, id, id != 0 ? source.FindActorName(id) : nullptr, id != 0 && id == leader);
    }
    for (int32_t n = 0x14; n <= 0x19; ++n)
        Notify(B(n), 1);
}

// What the leader's button does depends on the group status: 1 asks for the start, 3 begins the
// group action, and other statuses do nothing.
void CController50017::GroupLeaderAction()
{
    IMatchControllerSource& source = GetMatchControllerSource();
    if (!IsLeader(source))
        return;
    const int32_t status = source.GetGroupStatus();
    if (status == 1) {
        SendRequest(REQUEST_GROUP_START, REPLY_GROUP_START, false, 0);
    } else if (status == 3) {
        if (source.IsGroupTargetKind13()) {
            CUIMode& mode = CUIMode::Get();
            mode.Set(UI_MODE_GROUP_PLACEMENT, true);
            mode.SetArgs(kPlacementArg, source.GetGroupFloat(0), source.GetGroupFloat(1), source.GetGroupFloat(2));
            // The mode and its three floats are set before this command goes out, so they are
            // already in place when it is handled.
            S_TASK_MESSAGE command(kTaskHudTargetPanel, TASK_KIND_DATA, kHudPlacementCommand);
            SendTaskMessage(command);
            // Set before the refresh, because binding 0x15 reads it to keep the button disabled at
            // status 3 while the placement runs.
            m_nGroupActionPending = 1;
            GroupRefresh();
        } else {
            // No placement is needed here, so the request goes out at once and the pending flag
            // stays 0.
            SendRequest(REQUEST_GROUP_ACTION, REPLY_GROUP_ACTION, true, 0);
        }
    }
}

void CController50017::ShowEntryPopup(int32_t value)
{
    if (value < 0) {
        g_UIPopupHost.Hide(kEntryInfoPopupKind);
        return;
    }
    // The cast gives null both for a missing popup and for one of another class, and then nothing
    // is shown.
    if (auto* popup = dynamic_cast<CEntryInfoPopup*>(g_UIPopupHost.GetPopup(kEntryInfoPopupKind))) {
        popup->Fill(value);
        popup->Layout();
    }
}

// One control serves two steps. If the choice already equals this list's, the click confirms it;
// otherwise it applies for the selected cell. With CHOICE_A, binding 0x0C sends REQUEST_CONFIRM;
// with CHOICE_NONE it sends REQUEST_APPLY and the cell's key. Each early return leaves m_nBusy
// untouched, since no request went out.
void CController50017::ApplyOrConfirm(const S_BINDING_ENTRY& entry, uint8_t listChoice, int32_t applyReply,
                                      int32_t confirmReply)
{
    const IMatchControllerSource& source = GetMatchControllerSource();
    if (source.GetMatchState() == 0)
        return;
    if (m_nChoice == listChoice) {
        SendRequest(REQUEST_CONFIRM, confirmReply, false, 0);
    } else {
        const int32_t entryState = source.GetEntryStateWord();
        if (entryState == 1 || entryState == 2) {
            ShowError(OrEmpty(GetText3(502)), 1);
            return;
        }
        auto* panel = dynamic_cast<CUISlotPanel*>(g_RootTask.FindTask(entry.anValues[0], entry.anValues[1]));
        // A missing panel and a missing selection both end as -1, which gives a null cell and a
        // silent return.
        const int32_t cellIndex = panel != nullptr ? panel->GetSelectedCell() : -1;
        const CUISlot* cell = cellIndex >= 0 ? panel->GetCell(cellIndex) : nullptr;
        if (cell == nullptr)
            return;
        if ((source.GetOwnStatus() & kStatusEntryMask) == kStatusEntryBlocked) {
            ShowError(OrEmpty(GetText4(354)), 1);
            return;
        }
        SendRequest(REQUEST_APPLY, applyReply, true, cell->GetEntry());
    }
    // Reached only after a request was sent. The flag must be set before the Notify, since the
    // fill of 0x1C disables its control from it; the reply handlers reset it.
    m_nBusy = 1;
    Notify(B(0x1C), 1);
}

// The switch works on the offset from binding 0, so it relies on Binding giving consecutive ids.
// It returns 1 for unknown bindings too.
int CController50017::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    const IMatchControllerSource& source = GetMatchControllerSource();
    switch (entry.nBindingId - B(0)) {
    case 0x00: Notify(B(0x0E), 1); break;
    case 0x01:
    case 0x04: {
        const int list = entry.nBindingId == B(0x01) ? 0 : 1;
        // The page is filled here only if it has not been filled yet; FillListPage sets the flag.
        if (m_anListFilled[list] == 0)
            Notify(B(list == 0 ? 0x0C : 0x0D), 1);
        SendRequest(REQUEST_COUNTERS, REPLY_COUNTERS, false, 0);
        // Works once per fill: the flag drops to 0 here and FillListPage raises it again, so
        // repeated clicks in between only ask for the counters.
        if (m_anCounterRefresh[list] != 0) {
            Notify(B(list == 0 ? 0x20 : 0x1E), 1);
            m_anCounterRefresh[list] = 0;
        }
        break;
    }
    case 0x02:
    case 0x05: {
        const bool listA = entry.nBindingId == B(0x02);
        // A cancel request makes sense only for an application from this same list during a match.
        // In any other case the click just refreshes 0x0E or 0x0F.
        if (m_nChoice == (listA ? CHOICE_A : CHOICE_B) && source.GetMatchState() != 0) {
            SendRequest(REQUEST_CANCEL, listA ? REPLY_CANCEL_A : REPLY_CANCEL_B, false, 0);
            m_nBusy = 1;
            Notify(B(0x1C), 1);
        } else {
            Notify(B(listA ? 0x0E : 0x0F), 1);
        }
        break;
    }
    case 0x03: Notify(B(0x0F), 1); break;
    case 0x06: GroupLeaderAction(); break;
    case 0x07: SendRequest(REQUEST_GROUP_LEAVE, REPLY_GROUP_LEAVE, false, 0); break;
    case 0x09:
    case 0x0B: ShowEntryPopup(entry.anValues[3]); break;
    case 0x0A: ApplyOrConfirm(entry, CHOICE_B, REPLY_APPLY_B, REPLY_CONFIRM_B); break;
    case 0x0C: ApplyOrConfirm(entry, CHOICE_A, REPLY_APPLY_A, REPLY_CONFIRM_A); break;
    case 0x0D:
        if (source.GetMatchState() != 0)
            SendRequest(REQUEST_ENTRY_STATE, REPLY_ENTRY_STATE, false, 0);
        break;
    case 0x0E:
    case 0x0F:
        PlayUISound(kSelectSound, false);
        Notify(B(entry.nBindingId == B(0x0E) ? 0x1F : 0x21), 1);
        break;
    case 0x10:
    case 0x11:
        // Values 0 and 1 address the panel's task and value 2 is the cell. A negative value 3
        // leaves the selection as it was.
        if (entry.anValues[3] >= 0)
            if (auto* panel = dynamic_cast<CUISlotPanel*>(g_RootTask.FindTask(entry.anValues[0], entry.anValues[1])))
                panel->SelectCell(entry.anValues[2]);
        break;
    default:
        break;
    }
    return 1;
}

// Handles the server-side events and the replies to SendRequest. Parameter 6 is the result and is
// used only by the replies: ShowReplyError gets it whatever it is, and state moves on only when it
// is 1. Sub-ids not listed go to the base class.
int CController50017::OnEntryCommand(const S_TASK_MESSAGE& msg)
{
    IMatchControllerSource& source = GetMatchControllerSource();
    const int32_t result = static_cast<int32_t>(msg.anParam[6]);
    wchar_t text[kTextUnits] = {};
    switch (msg.nSubId) {
    case CMD_RECORD_DONE:
    case CMD_PAIRS:
        NotifyAll({0x1A, 0x1B});
        break;
    case REPLY_COUNTERS:
        ShowReplyError(result);
        if (result == 1)
            NotifyAll({0x1A, 0x1B});
        break;
    case CMD_GROUP_JOINED:
        ShowInformation(IsLeader(source) ? 761 : 760);
        m_nGroupActionPending = 0;
        GroupRefresh();
        break;
    case CMD_GROUP_CHANGED: GroupRefresh(); break;
    case CMD_GROUP_LEFT:
        if (source.GetGroupWord() != 1) {
            ShowInformation(766);
            // Must run before the flag is zeroed below, or the placement mode would stay on.
            EndGroupAction();
        }
        m_nGroupActionPending = 0;
        GroupRefresh();
        break;
    case CMD_GROUP_MEMBER:
        GroupRefresh();
        if (IsLeader(source))
            ShowInformation(762);
        break;
    case CMD_GROUP_COUNTDOWN:
    case CMD_GROUP_COUNTDOWN2:
        // Raised before the refresh, because the fill of 0x19 uses it up to start the gauge.
        m_nCountdownFlag = 1;
        GroupRefresh();
        break;
    case CMD_GROUP_SOUND:
        PlayUISound(kGroupSound, false);
        GroupRefresh();
        break;
    case CMD_GROUP_ENDED:
        EndGroupAction();
        GroupRefresh();
        break;
    case CMD_RESET_CHOICE: ResetChoice(); break;
    case REPLY_APPLY_A:
    case REPLY_APPLY_B: {
        const bool listA = msg.nSubId == REPLY_APPLY_A;
        // Cleared for a failed reply too, and before the Notify, so that the control bound to 0x1D
        // is enabled again.
        m_nBusy = 0;
        Notify(B(0x1D), 1);
        ShowReplyError(result);
        if (result == 1) {
            m_nChoice = listA ? CHOICE_A : CHOICE_B;
            if (listA)
                NotifyAll({0x10, 0x11});
            else
                NotifyAll({0x12, 0x13});
        }
        break;
    }
    case REPLY_CONFIRM_A:
    case REPLY_CONFIRM_B: {
        const bool listA = msg.nSubId == REPLY_CONFIRM_A;
        m_nBusy = 0;
        ShowReplyError(result);
        if (result == 1) {
            m_nChoice = CHOICE_CONFIRMED;
            if (listA)
                NotifyAll({0x10, 0x11, 0x0C, 0x0E});
            else
                NotifyAll({0x12, 0x13, 0x0D, 0x0F});
        }
        break;
    }
    case REPLY_CANCEL_A:
    case REPLY_CANCEL_B: {
        const bool listA = msg.nSubId == REPLY_CANCEL_A;
        m_nBusy = 0;
        ShowReplyError(result);
        if (result == 1) {
            m_nChoice = CHOICE_NONE;
            if (listA)
                NotifyAll({0x10, 0x11});
            else
                NotifyAll({0x12, 0x13});
        }
        break;
    }
    case REPLY_GROUP_LEAVE:
        ShowReplyError(result);
        if (result == 1) {
            EndGroupAction();
            GroupRefresh();
            ShowInformation(766);
        }
        break;
    case REPLY_GROUP_INVITE:
        ShowReplyError(result);
        if (result == 1) {
            GroupRefresh();
            // The name is null when the leader's actor is not found, and then no message appears.
            if (const wchar_t* leader = source.FindActorName(source.GetGroupLeader())) {
                FormatText(text, kTextUnits, OrEmpty(GetText3(764)), leader);
                ShowInfo(text, 1);
            }
        }
        break;
    case REPLY_GROUP_START:
    case REPLY_GROUP_ACTION:
        ShowReplyError(result);
        if (result == 1) {
            // Only the action reply ends a placement; the start reply has none to end. Both then
            // start a new countdown.
            if (msg.nSubId == REPLY_GROUP_ACTION)
                EndGroupAction();
            m_nCountdownFlag = 1;
            GroupRefresh();
        }
        break;
    case REPLY_ENTRY_STATE:
        ShowReplyError(result);
        if (result == 1)
            NotifyAll({0x00, 0x0B});
        break;
    default:
        return CUIController::OnCommand(msg);
    }
    return 1;
}

// Clearing the selection and raising the refresh flag happen on every call. The cells are
// rewritten only while the filled flag is 0, so it must be reset before a turned page or a rebuilt
// list can show.
void CController50017::FillListPage(CUISlotPanel& panel, int list)
{
    panel.SelectCell(-1);
    m_anCounterRefresh[list] = 1;
    if (m_anListFilled[list] != 0)
        return;
    m_anListFilled[list] = 1;
    const std::vector<int32_t>& entries = list == 0 ? m_ListA : m_ListB;
    panel.SetItemCount(static_cast<int32_t>(entries.size()));
    const CUISlotGrid* grid = panel.GetGrid();
    // Without a grid there are 0 cells and the loop below does nothing.
    const int32_t cells = grid != nullptr ? grid->GetCount() : 0;
    // The current page is the number the panel's pager shows (1 without a pager); the window
    // that owns the panel turns it with the pager's buttons.
    const CUINumberLabel* pager = panel.GetPageLabel();
    const double shown = pager != nullptr ? pager->GetNumber() : 1.0;
    // A number no page can have (out of range or not a number) shows no entry.
    const int64_t page = shown >= -2147483648.0 && shown <= 2147483647.0 ? static_cast<int64_t>(shown) : 0;
    // Pages count from 1: with 10 cells, page 3 starts at entry 20. Page 0 gives -10, so each
    // index is negative and all cells are blanked. The product is 64-bit because a large page
    // number would overflow 32 bits.
    const int64_t first = static_cast<int64_t>(cells) * (page - 1);
    for (int32_t i = 0; i < cells; ++i) {
        CUISlot* cell = panel.GetCell(i);
        if (cell == nullptr)
            continue;
        CUIImageButton* button = cell->GetButton();
        const int64_t index = first + i;
        // With 25 entries and 10 cells, page 3 fills cells 0 to 4 and blanks 5 to 9. A blanked
        // cell gets entry -1 and no click selection, which wipes what the previous page left
        // there.
        if (index < 0 || index >= static_cast<int64_t>(entries.size())) {
            if (button != nullptr)
                button->SetIcon(g_EmptyUIImage);
            cell->SetEntry(-1);
            cell->SetClickSelects(false);
            continue;
        }
        const int32_t key = entries[static_cast<size_t>(index)];
        const CTableRowRef row = FindKeyedTableRow(kEntryTable, key);
        // A key without a table row only loses its icon; the cell still carries the key and can be
        // selected.
        const int image = row.IsValid() ? GetIconImageD(row.GetInt(0)) : -1;
        if (button != nullptr) {
            if (image >= 0)
                button->SetIconById(image);
            else
                button->SetIcon(g_EmptyUIImage);
        }
        cell->SetEntry(key);
        cell->SetClickSelects(true);
    }
}

// Fills one control for binding n from the current state. Controls of different types may share a
// binding, as 0x10 and 0x12 show, so the type code is checked before each static_cast.
void CController50017::FillEntry(CUIElement& control, int32_t n)
{
    const IMatchControllerSource& source = GetMatchControllerSource();
    const int32_t type = control.GetTypeCode();
    switch (n) {
    case 0x0C:
    case 0x0D:
        if (type == UI_CONTROL_SLOT_PANEL)
            FillListPage(static_cast<CUISlotPanel&>(control), n == 0x0C ? 0 : 1);
        break;
    case 0x10:
    case 0x12: {
        const uint8_t own = n == 0x10 ? CHOICE_A : CHOICE_B;
        // A confirmed choice no longer tells which list it came from, so it counts as applied for
        // both.
        const bool applied = m_nChoice == own || m_nChoice == CHOICE_CONFIRMED;
        if (type == UI_CONTROL_TEXT_BUTTON) {
            auto& button = static_cast<CUITextButton&>(control);
            button.SetCaption(OrEmpty(GetText3(applied ? 279 : 280)));
            // The cancel lock bites only on an applied entry; a button that still offers to apply
            // stays enabled.
            button.SetDisabled(applied && m_nCancelLock != 0);
        } else if (type == UI_CONTROL_SLOT_PANEL) {
            // Dragging is off only while this list's application awaits confirmation;
            // CHOICE_CONFIRMED differs from both list values and turns it on again.
            static_cast<CUISlotPanel&>(control).SetCellsDragEnabled(m_nChoice != own);
        }
        break;
    }
    case 0x11:
    case 0x13:
        if (type == UI_CONTROL_TEXT_BUTTON)
            static_cast<CUITextButton&>(control).SetCaption(OrEmpty(GetText1(1)));
        break;
    case 0x14:
        if (type == UI_CONTROL_WINDOW)
            control.SetVisible(source.GetGroupWord() == 1);
        break;
    case 0x15:
        if (type == UI_CONTROL_TEXT_BUTTON) {
            auto& button = static_cast<CUITextButton&>(control);
            // The order decides: disabled first, enabled for status 1 or for 3 with no placement
            // pending, and disabled again for anyone but the leader.
            button.SetDisabled(true);
            // Indexed by group status, so 0 shows text 385 and 4 shows 283. A status outside 0 to
            // 4 keeps the old caption.
            static const int32_t kCaptions[] = {385, 281, 282, 284, 283};
            const int32_t status = source.GetGroupStatus();
            if (status >= 0 && status <= 4)
                button.SetCaption(OrEmpty(GetText3(kCaptions[status])));
            if (status == 1 || (status == 3 && m_nGroupActionPending == 0))
                button.SetDisabled(false);
            if (!IsLeader(source))
                button.SetDisabled(true);
        }
        break;
    case 0x16:
        control.SetDisabled(source.GetGroupWord() != 1);
        break;
    case 0x17:
        // Needs the leader and at least two members; a leader alone finds it disabled.
        control.SetDisabled(!(IsLeader(source) && source.GetGroupMemberCount() > 1));
        break;
    case 0x18:
        if (type == UI_CONTROL_PAGED_LIST)
            static_cast<CUIPagedList&>(control).RefreshCells();
        break;
    case 0x19:
        if (type == UI_CONTROL_GAUGE) {
            auto& gauge = static_cast<CUIGauge&>(control);
            // The flag is used once, so later refreshes of the group do not start the running
            // countdown anew.
            if (m_nCountdownFlag != 0) {
                gauge.StartCountdown(source.GetGroupSeconds(), source.GetGroupMaximum());
                m_nCountdownFlag = 0;
            }
            const int32_t status = source.GetGroupStatus();
            control.SetVisible(status == 2 || status == 4);
        }
        break;
    case 0x1A:
    case 0x1B:
        if (type == UI_CONTROL_NUMBER_LABEL) {
            auto& label = static_cast<CUINumberLabel&>(control);
            if (source.GetMatchState() != 0)
                label.SetValue(source.GetCount(n - 0x1A));
            else
                label.SetText(OrEmpty(GetText3(388)));
        }
        break;
    case 0x1C:
    case 0x1D:
        control.SetDisabled(m_nBusy != 0);
        break;
    case 0x1E:
    case 0x20:
        if (type == UI_CONTROL_TEXT_BUTTON)
            control.SetDisabled(true);
        break;
    case 0x1F:
    case 0x21:
        // Undoes the disabling done by 0x1E and 0x20, but only while no entry is applied or
        // confirmed.
        if (type == UI_CONTROL_TEXT_BUTTON && control.IsDisabled() && m_nChoice == CHOICE_NONE)
            control.SetDisabled(false);
        break;
    default:
        break;
    }
}
