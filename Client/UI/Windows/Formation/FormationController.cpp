/*
 * Runs the raid formation window: the grid of member cells, the action buttons, the ticked members
 * and the offer and request lists. Bus events and request replies arrive in OnCommand, update the
 * cached own cell, selection and action bits, and then call Notify, which refills the bound
 * controls from that state and from the formation source. An action button stores a pending action
 * and opens a confirmation box; confirming sends the request, and its reply changes the state.
 * State must be updated before the matching Notify, and the own cell before the head test.
 */
#include "Client/UI/Windows/Formation/FormationController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/GameClock.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/Windows/Formation/FormationMemberCard.h"
#include "Client/UI/Windows/Formation/FormationSkillController.h"
#include "Client/UI/Windows/Party/PartyController.h"
#include "Client/UI/Windows/RaidMission/Controller5001D.h"

#include <cwctype>

namespace {

constexpr int kTextUnits = 1024;
constexpr int32_t kFieldMapControllerId = 0x5000C;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xFF808080u;
constexpr uint32_t kGreen = 0xFF00FF00u;
// Marks count from 1, so the base is one below the first image: mark 1 shows image 240 and mark 6
// image 245. Image 246 stands for a mark outside 1 to 6 and for a member in another location.
constexpr int kFirstMarkImage = 239;
constexpr int kFarImage = 246;
constexpr int32_t kTextNoName = 508;
constexpr int32_t kTextReserved = 1454;
constexpr int kToggleSound = 105;
constexpr int kResultSound = 129;

const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

bool IsEmpty(const wchar_t* text)
{
    return text == nullptr || *text == 0;
}

// Walks both names until one ends, then compares the two stopping characters: "Ann" against "ANNA"
// stops at the terminator and the last A, so it is no match. A null name matches nothing, not even
// another null, while two empty names do match.
bool SameNameIgnoringCase(const wchar_t* a, const wchar_t* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    for (; *a && *b; ++a, ++b)
        if (std::towlower(*a) != std::towlower(*b))
            return false;
    return *a == *b;
}

// Turns a binding number of this window into the full binding id; subtracting B(0), as Notify and
// OnBoundControl do, gives the number back. Cell and row offsets are added to the number before
// the conversion.
constexpr int32_t B(int32_t n)
{
    return CFormationController::Binding(n);
}

bool InGrid(int row, int column)
{
    return row >= 0 && row < CFormationController::kRows && column >= 0 && column < CFormationController::kColumns;
}

CPartyController* PartyController()
{
    return dynamic_cast<CPartyController*>(g_UIControllerManager.GetController(CPartyController::kId));
}

void PartyFrames()
{
    if (CPartyController* party = PartyController()) {
        party->RebuildMemberList();
        party->RefreshMemberFrames();
    }
}

void PartyRebuild()
{
    if (CPartyController* party = PartyController())
        party->RebuildMemberList();
}

// The party controller's confirmation box closes (its binding 0x0C0017); with a test, only when
// the confirmation concerns the event of that kind.
using PartyConfirmTest = bool (CPartyController::*)(const wchar_t* name, int kind);

void ClosePartyConfirmation(PartyConfirmTest concerns = nullptr, const wchar_t* name = nullptr, int kind = 0)
{
    CPartyController* party = PartyController();
    if (party && (concerns == nullptr || (party->*concerns)(name, kind)))
        party->Notify(CPartyController::Binding(0x17), 0);
}

void ClosePartyConfirmationOnEvent(const wchar_t* name, int kind)
{
    ClosePartyConfirmation(&CPartyController::ConfirmMatchesRaidEvent, name, kind);
}

void SkillMode()
{
    if (CFormationSkillController* skills = FindFormationSkillController())
        skills->UpdateMode();
}

} // namespace

CFormationController::CFormationController() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId) {}

CUIController* MakeFormationController(int32_t controllerId)
{
    return controllerId == CFormationController::kControllerId ? new CFormationController() : nullptr;
}

CFormationController* FindFormationController()
{
    return dynamic_cast<CFormationController*>(g_UIControllerManager.GetController(CFormationController::kControllerId));
}

// ---------------------------------------------------------------- life cycle

void CFormationController::SubscribeEvents()
{
    // Each row turns one bus event into a message to this controller that carries just the
    // command; the details are fetched later through GetSubject. OnCommand recognises events by
    // the range CMD_INVITE_ENDED to CMD_REQUEST_CHANGED, so a command added here must lie within
    // it.
    const struct { S_EVENT_ID event; int32_t command; } rows[] = {
        {kEventRaidInviteEnded, CMD_INVITE_ENDED}, {kEventRaidInviteInfo, CMD_INVITE_INFO},
        {kEventRaidCreated, CMD_RAID_CREATED}, {kEventRaidState, CMD_RAID_STATE},
        {kEventRaidStatus, CMD_RAID_STATUS}, {kEventRaidMembersJoined, CMD_MEMBERS_JOINED},
        {kEventRaidLeft, CMD_RAID_LEFT}, {kEventRaidDissolved, CMD_RAID_DISSOLVED},
        {kEventRaidMemberRemoved, CMD_CHANGE_A}, {kEventRaidGroupLeft, CMD_CHANGE_B},
        {kEventRaidMemberLeft, CMD_CHANGE_C}, {kEventRaidGroupRemoved, CMD_CHANGE_D},
        {kEventRaidLeaderChanged, CMD_NEW_HEAD}, {kEventRaidMemberMoved, CMD_EXCHANGE},
        {kEventRaidOffer, CMD_OFFER}, {kEventRaidNotice9, CMD_OFFER_GONE},
        {kEventRaidNotice12, CMD_REQUEST_REFUSED}, {kEventRaidNotice10, CMD_REQUEST_ENDED},
        {kEventRaidNotice14, CMD_REQUEST_CHANGED},
    };
    for (const auto& row : rows)
        g_EventBus.Subscribe(row.event, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, row.command), 1);
}

// Puts the window back to its starting state. A default S_CELL stands for no cell, but the
// selection starts at row 0, column 0, because SelectCell computes a binding number from the
// previous selection. Existing lists are emptied rather than replaced, which keeps the pointers
// given to list views valid.
void CFormationController::Activate()
{
    m_OwnCell = S_CELL();
    m_nOwnGroup = -1;
    m_Selected = S_CELL{0, 0};
    m_Drag = S_CELL();
    m_nDragActive = 0;
    m_nPendingAction = 0;
    m_szPendingName[0] = 0;
    m_nActionBits = 0;
    if (!m_pRequests)
        m_pRequests = std::make_unique<CFormationEntryList>(false);
    else
        m_pRequests->Clear();
    if (!m_pOffers)
        m_pOffers = std::make_unique<CFormationEntryList>(true);
    else
        m_pOffers->Clear();
    CUIController::Activate();
}

// The list views were given plain pointers to the offer and request lists, so the base class shuts
// down first and the lists are freed afterwards.
void CFormationController::Deactivate()
{
    CUIController::Deactivate();
    m_pOffers.reset();
    m_pRequests.reset();
    m_Ticked.clear();
}

// ---------------------------------------------------------------- helpers

void CFormationController::NotifyAll(std::initializer_list<int32_t> ns)
{
    for (int32_t n : ns)
        Notify(B(n), 0);
}

void CFormationController::NotifyOther(int32_t controllerId, int32_t n)
{
    if (CUIController* other = g_UIControllerManager.GetController(controllerId))
        other->Notify(MakeBindingId(controllerId, n), 1);
}

// The name goes to FormatText even when the caller gave none, then as an empty string, so a text
// can use at most one string placeholder. With useNoName a null or empty name is replaced by text
// 508.
void CFormationController::ShowText(int32_t textId, const wchar_t* name, bool useNoName)
{
    wchar_t text[kTextUnits] = {};
    const wchar_t* shown = name;
    if (useNoName && IsEmpty(name))
        shown = GetText3(kTextNoName);
    FormatText(text, kTextUnits, OrEmpty(GetText3(textId)), OrEmpty(shown));
    ShowInfo(text, 1);
}

// Codes 2622, 2635 and 2636 end without a message. Code 2628 shows text 506, the same message
// OnCommand gives for an id already in the request list; other codes take their text and display
// kind from the indexed table.
void CFormationController::ShowErrorCode(int32_t code)
{
    if (code == 2622 || code == 2635 || code == 2636)
        return;
    if (code == 2628) {
        ShowError(OrEmpty(GetText3(506)), 1);
        return;
    }
    ShowError(OrEmpty(GetIndexedText(code)), GetIndexedKind(code) == 2 ? 2 : 1);
}

// The message carries this controller's class code and id and the reply command, so the answer
// comes back to OnCommand and from there to OnReply. Callers pass a temporary block; the language
// keeps it alive until their whole statement ends, which is after the send has returned.
void CFormationController::SendRequest(int32_t requestId, int32_t reply, const CRequestBlock& block)
{
    // The router reads the block before the send returns.
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, GetClassCode(), GetId(), reply, 1,
                           RequestBlockWord(&block));
    SendTaskMessage(request);
}

// False outside the grid without asking the source, and member then stays as the caller made it. A
// row of -1 thus simply finds nobody.
bool CFormationController::GetCellMember(int row, int column, S_FORMATION_MEMBER& member) const
{
    return InGrid(row, column) && GetFormationSource().GetMember(row, column, member);
}

// Being head means standing in column 0 of row m_nOwnGroup. Both values are cached, so after a
// change m_nOwnGroup must be read from the source and the own cell found again by RefreshRows
// before this is asked.
bool CFormationController::IsOwnHead() const
{
    return m_OwnCell.row >= 0 && m_OwnCell.row == m_nOwnGroup && m_OwnCell.column == 0;
}

// Scans row by row and stops at the first match. Row and column are written just on success, so
// callers that preset them to -1 keep that value on a miss.
bool CFormationController::FindCell(const std::function<bool(const S_FORMATION_MEMBER&)>& match, int& row,
                                    int& column) const
{
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            S_FORMATION_MEMBER member;
            if (GetCellMember(r, c, member) && match(member)) {
                row = r;
                column = c;
                return true;
            }
        }
    return false;
}

bool CFormationController::FindByName(const wchar_t* name, int& row, int& column) const
{
    return FindCell([name](const S_FORMATION_MEMBER& m) { return SameNameIgnoringCase(m.pName, name); }, row, column);
}

bool CFormationController::FindById(int32_t id, int& row, int& column) const
{
    return id != 0 && FindCell([id](const S_FORMATION_MEMBER& m) { return m.nId == id; }, row, column);
}

// Expects the source to have dropped the members who left. A pending head or kick confirmation
// closes when its person is no longer in the grid; a pending group removal closes when its stored
// name equals the name passed in.
void CFormationController::CloseConfirmationOfGone(const wchar_t* name)
{
    int row = 0;
    int column = 0;
    const bool gone = (m_nPendingAction == B(B_HEAD) || m_nPendingAction == B(B_KICK)) &&
                      !FindByName(m_szPendingName, row, column);
    if (gone || (m_nPendingAction == B(B_REMOVE_GROUP) && SameNameIgnoringCase(m_szPendingName, name)))
        CloseConfirmation();
}

void CFormationController::RefreshNeighbours(bool summary)
{
    SkillMode();
    if (summary)
        if (CController5001D* mission = FindController5001D())
            mission->RefreshSummary();
}

// Covers seven runs of kMaxTicked bindings each, from the names to the second condition mark. The
// runs must stay adjacent and in the order of kParts in Notify, which recovers the part by
// division.
void CFormationController::NotifyListRows()
{
    for (int32_t n = B_LIST_NAME; n < B_LIST_COND_B + kMaxTicked; ++n)
        Notify(B(n), 0);
}

// Ticks are keyed by member id, so a member who moved keeps the tick and gets the new cell, while
// one who is gone loses it. Erasing returns the next iterator, hence the loop advances by hand.
// All tick boxes are redrawn, as a dropped tick can bring the count below the limit and enable
// other boxes.
void CFormationController::RevalidateTicked()
{
    for (auto it = m_Ticked.begin(); it != m_Ticked.end();) {
        int found = -1;
        for (int cell = 0; cell < kCells && found < 0; ++cell) {
            S_FORMATION_MEMBER member;
            if (GetCellMember(cell / kColumns, cell % kColumns, member) && member.nId == it->first)
                found = cell;
        }
        if (found < 0) {
            it = m_Ticked.erase(it);
            continue;
        }
        it->second = S_CELL{found / kColumns, found % kColumns};
        ++it;
    }
    for (int cell = 0; cell < kCells; ++cell)
        Notify(B(B_TICK_BOX + cell), 0);
}

// ---------------------------------------------------------------- grid

void CFormationController::RefreshRow(int row)
{
    const IFormationSource& source = GetFormationSource();
    // Outside raid mode this does nothing, so callers may run it in any state; leaving the raid is
    // drawn by Reset.
    if (source.GetPartyMode() != 2 || row < 0 || row >= kRows)
        return;
    for (int c = 0; c < kColumns; ++c) {
        S_FORMATION_MEMBER member;
        // This is where the own cell is found. It is set on a match but not cleared on a miss, so
        // a caller that may have lost the cell resets m_OwnCell first and then refreshes all rows.
        if (GetCellMember(row, c, member) && member.nId == source.GetOwnPlayerId() && member.nId != 0)
            m_OwnCell = S_CELL{row, c};
        const int32_t cell = row * kColumns + c;
        for (int32_t first : {B_CARD, B_NAME, B_RANK, B_GAUGE1, B_GAUGE2, B_MARK, B_COND_A, B_COND_B})
            Notify(B(first + cell), 0);
        if (m_Selected.row == row && m_Selected.column == c)
            Notify(B(B_SELECTED + cell), 0);
    }
    NotifyListRows();
}

void CFormationController::RefreshRows()
{
    for (int r = kRows - 1; r >= 0; --r)
        RefreshRow(r);
}

// Takes the whole formation from the source again. The order matters: row m_nOwnGroup, the own
// cell through RefreshRows, the head test, the action bits, and then the notifications that read
// the bits. The head gets BIT_START and BIT_LEAVE, another player in column 0 just BIT_LEAVE, and
// the rest neither.
void CFormationController::Rebuild()
{
    PartyRebuild();
    m_nOwnGroup = GetFormationSource().GetOwnGroup();
    m_OwnCell = S_CELL();
    RefreshRows();
    RevalidateTicked();
    if (!IsOwnHead()) {
        m_nActionBits &= ~(BIT_START | BIT_LEAVE);
        if (m_OwnCell.column == 0)
            m_nActionBits |= BIT_LEAVE;
    } else {
        m_nActionBits |= BIT_START | BIT_LEAVE;
    }
    m_nActionBits |= BIT_LEAVE_GROUP;
    NotifyAll({B_START, B_LEAVE_GROUP, B_LEAVE});
    RefreshNeighbours(true);
    // The raid's mission application may have changed with the new formation: ask for it.
    if (CController5001D* mission = FindController5001D())
        mission->RequestStatus();
}

// Copies the interface's drag into m_Drag when it is a cell drag, whose value is row times
// kColumns plus column. Any other state, including a value outside the grid, clears the copy, so
// m_Drag is current after each call.
bool CFormationController::FindCellDrag()
{
    const CUIManager& ui = CUIManager::GetBuilt();
    const int32_t cell = ui.GetDragInfo().nValue;
    if (!ui.IsDragging() || ui.GetDragKind() != kCellDragKind || cell < 0 || cell >= kCells) {
        m_Drag = S_CELL();
        m_nDragActive = 0;
        return false;
    }
    m_Drag = S_CELL{cell / kColumns, cell % kColumns};
    m_nDragActive = 1;
    return true;
}

void CFormationController::CancelCellDrag()
{
    CUIManager& ui = CUIManager::GetBuilt();
    if (ui.IsDragging() && ui.GetDragKind() == kCellDragKind)
        ui.CancelDrag();
    m_Drag = S_CELL();
    m_nDragActive = 0;
}

void CFormationController::Reset()
{
    PartyFrames();
    m_OwnCell = S_CELL();
    m_nOwnGroup = -1;
    m_Selected = S_CELL{0, 0};
    for (int cell = 0; cell < kCells; ++cell)
        for (int32_t first : {B_SELECTED, B_CARD, B_NAME, B_RANK, B_GAUGE1, B_GAUGE2, B_MARK, B_COND_A, B_COND_B, B_TICK_BOX})
            Notify(B(first + cell), 0);
    NotifyListRows();
    CancelCellDrag();
    // With no bits set, the text buttons from B_HEAD to B_REMOVE_GROUP are disabled. B_START is
    // the exception in party mode, where FillActionButton goes by the pending inviter instead.
    m_nActionBits = 0;
    for (int32_t n = B_START; n <= B_REMOVE_GROUP; ++n)
        Notify(B(n), 0);
    SkillMode();
    // Out of the formation (no own cell) the party frames are reset once more, after the skill
    // window's mode has followed the reset.
    if (m_OwnCell.row < 0)
        PartyFrames();
}

// Moves the selection. A cell outside the grid is refused, since row and column become a binding
// number. The new selection is stored before the two notifications: each card compares itself with
// m_Selected, so the first call removes the old highlight and the second sets the new one. NewHead
// also calls this with an unchanged selection to work out the action bits again.
void CFormationController::SelectCell(int row, int column)
{
    if (!InGrid(row, column))
        return;
    m_nActionBits &= ~(BIT_HEAD | BIT_KICK | BIT_REMOVE_GROUP | BIT_CANCEL);
    if (IsOwnHead() && !(row == m_nOwnGroup && column == 0)) {
        const int32_t state = GetFormationSource().GetSlotState(row, column);
        if (state == 1) {
            m_nActionBits |= BIT_KICK | BIT_CANCEL;
            if (row != m_nOwnGroup)
                m_nActionBits |= BIT_REMOVE_GROUP;
        } else if (state != 0) {
            m_nActionBits |= BIT_HEAD;
        }
    }
    const S_CELL previous = m_Selected;
    m_Selected = S_CELL{row, column};
    Notify(B(B_SELECTED + previous.row * kColumns + previous.column), 0);
    Notify(B(B_SELECTED + row * kColumns + column), 0);
    NotifyAll({B_HEAD, B_CANCEL, B_KICK, B_REMOVE_GROUP});
}

// Gives 1 when the invitation may be sent, otherwise the error code for ShowErrorCode. The first
// failing test decides, so a player who is not head sees 2617 whatever else applies.
int32_t CFormationController::CheckInvite(int32_t id) const
{
    const IFormationSource& source = GetFormationSource();
    if (!IsOwnHead())
        return 2617;
    S_FORMATION_MEMBER character;
    if (source.FindCharacter(id, character) && character.nKind == 3)
        return 2634;
    if (id == source.GetOwnPlayerId())
        return 2412;
    // A count of 24 still passes and 25 is refused.
    if (source.CountRaidMembers() > 24)
        return 2619;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            S_FORMATION_MEMBER member;
            if (!GetCellMember(r, c, member) || member.nId != id)
                continue;
            const int32_t state = source.GetSlotState(r, c);
            if (state == 1)
                return 2613;
            if (state >= 2 && state <= 4)
                return 2612;
        }
    return 1;
}

// Common path of the four actions that name a person, whether confirmed in the box or called by
// name. It checks the name, the mode, the own head position and the person's cell in that order.
// The requests carry the cell's position rather than the name, so the cell is looked up at the
// time of sending.
void CFormationController::RunNameAction(int32_t action, const wchar_t* name)
{
    const IFormationSource& source = GetFormationSource();
    if (IsEmpty(name)) {
        ShowErrorCode(2639);
        return;
    }
    // GetPartyMode gives 2 in a raid, whereas GetOwnGroupMode gives 1 there, so the two must not
    // be mixed up. In mode 1 each action stops with 2640. In a mode other than 1 and 2 a cancel
    // shows nothing here and goes on to the head test, while the rest stop with 2616.
    if (source.GetPartyMode() != 2) {
        if (source.GetPartyMode() == 1)
            ShowErrorCode(2640);
        else if (action != B_CANCEL)
            ShowErrorCode(2616);
        if (source.GetPartyMode() == 1 || action != B_CANCEL)
            return;
    }
    if (!IsOwnHead()) {
        ShowErrorCode(2617);
        return;
    }
    int row = -1;
    int column = -1;
    // A cancel whose person is not in the grid ends silently; the other actions report 2641.
    if (!FindByName(name, row, column)) {
        if (action != B_CANCEL)
            ShowErrorCode(2641);
        return;
    }
    const int32_t state = source.GetSlotState(row, column);
    S_FORMATION_MEMBER member;
    GetCellMember(row, column, member);
    switch (action) {
    case B_HEAD:
        if (state == 1 && member.nId != 0)
            SendRequest(6157, REPLY_HEAD, CRequestBlock().AddWord(row).AddWord(column));
        break;
    case B_CANCEL: {
        // An invitation can hold several places: the first has state 3 and those after it state 4.
        // With states 3, 4, 4 in columns 1 to 3 and the name found in column 3, the walk goes 3,
        // 2, 1 and the request names column 1. If it ends on another state, nothing is sent.
        int head = column;
        while (head > 0 && source.GetSlotState(row, head) == 4)
            --head;
        if (source.GetSlotState(row, head) == 3)
            SendRequest(6150, REPLY_CANCEL, CRequestBlock().AddWord(row).AddWord(head));
        break;
    }
    case B_KICK:
        // Removing oneself is refused here and not sent.
        if (row == m_OwnCell.row && column == m_OwnCell.column) {
            ShowErrorCode(2642);
            return;
        }
        SendRequest(6158, REPLY_KICK, CRequestBlock().AddWord(row).AddWord(column));
        break;
    case B_REMOVE_GROUP:
        // The group in row m_nOwnGroup cannot be removed. For another row the request goes out
        // when its column 0 is in state 1; otherwise nothing is sent and no message appears.
        if (row == m_nOwnGroup) {
            ShowErrorCode(2643);
            return;
        }
        if (source.GetSlotState(row, 0) == 1)
            SendRequest(6159, REPLY_REMOVE_GROUP, CRequestBlock().AddWord(row));
        break;
    default:
        break;
    }
}

// Adds or drops a member of the ticked list. An empty cell or a member without an id is ignored,
// and so is a new tick once kMaxTicked are set. The change can fill the list or free a place in
// it, so all tick boxes are refreshed and not just this one.
void CFormationController::TickMember(int cell, bool on)
{
    if (cell < 0 || cell >= kCells)
        return;
    S_FORMATION_MEMBER member;
    if (!GetCellMember(cell / kColumns, cell % kColumns, member) || member.nId == 0)
        return;
    if (on) {
        if (static_cast<int>(m_Ticked.size()) >= kMaxTicked)
            return;
        m_Ticked[member.nId] = S_CELL{cell / kColumns, cell % kColumns};
    } else {
        m_Ticked.erase(member.nId);
    }
    for (int c = 0; c < kCells; ++c)
        Notify(B(B_TICK_BOX + c), 0);
    NotifyListRows();
}

// Text for a place held by an invitation, empty for cells in other states. It walks back to the
// state 3 place as the cancel action does and counts from 1: with the first place in column 1,
// column 3 gives 3 - 1 + 1 = 3.
std::wstring CFormationController::GetReservedText(int row, int column) const
{
    const IFormationSource& source = GetFormationSource();
    if (!InGrid(row, column))
        return std::wstring();
    const int32_t state = source.GetSlotState(row, column);
    if (state != 3 && state != 4)
        return std::wstring();
    int head = column;
    while (head > 0 && source.GetSlotState(row, head) == 4)
        --head;
    wchar_t text[kTextUnits] = {};
    FormatText(text, kTextUnits, OrEmpty(GetText3(kTextReserved)), column - head + 1);
    return text;
}

// ---------------------------------------------------------------- the party controller's raid variants

void CFormationController::InviteCharacter(int32_t id)
{
    const int32_t result = CheckInvite(id);
    if (result != 1) {
        ShowErrorCode(result);
        return;
    }
    SendRequest(6147, REPLY_INVITE, CRequestBlock().AddWord(id));
}

// Sends the address of the name itself, which must stay valid until SendRequest returns. There is
// no id to run through CheckInvite, so errors come with the reply; outside a raid the call does
// nothing.
void CFormationController::InviteByName(const wchar_t* name)
{
    if (IsEmpty(name))
        return;
    if (GetFormationSource().GetOwnGroupMode() == 1)
        SendRequest(6148, REPLY_INVITE_BY_NAME, CRequestBlock().AddAddress(name));
}

// This and the three methods below skip the confirmation box and go straight to RunNameAction,
// which does the checks and shows the errors.
void CFormationController::CancelInvitationByName(const wchar_t* name)
{
    RunNameAction(B_CANCEL, name);
}

void CFormationController::KickByName(const wchar_t* name)
{
    RunNameAction(B_KICK, name);
}

void CFormationController::ChangeLeaderByName(const wchar_t* name)
{
    RunNameAction(B_HEAD, name);
}

void CFormationController::RemovePartyByName(const wchar_t* name)
{
    RunNameAction(B_REMOVE_GROUP, name);
}

void CFormationController::LeaveOwnRaidParty()
{
    if (GetFormationSource().GetPartyMode() != 2) {
        ShowErrorCode(2616);
        return;
    }
    SendRequest(6154, REPLY_LEAVE_GROUP, CRequestBlock());
}

void CFormationController::LeaveRaid()
{
    if (GetFormationSource().GetPartyMode() != 2) {
        ShowErrorCode(2616);
        return;
    }
    SendRequest(6155, REPLY_LEAVE, CRequestBlock());
}

// ---------------------------------------------------------------- commands

void CFormationController::FormationChange(int32_t command)
{
    const IFormationSource& source = GetFormationSource();
    int32_t id = 0;
    int32_t a = 0;
    int32_t b = 0;
    // The subject tells who the event is about, and the raid mode whether the own player is still
    // in the raid. Changes B, C and D that arrive with the raid gone end in Reset.
    const wchar_t* name = source.GetSubject(id, a, b);
    PartyRebuild();
    const bool raid = source.GetPartyMode() == 2;
    const bool pendingNamed = SameNameIgnoringCase(m_szPendingName, name);
    // A member dragged out of the grid: the drag ends when the selection left its cell (change
    // A: in row or column; change B: in both).
    if ((command == CMD_CHANGE_A || (command == CMD_CHANGE_B && raid)) && FindCellDrag()) {
        const bool rowMoved = m_Selected.row != m_Drag.row;
        const bool columnMoved = m_Selected.column != m_Drag.column;
        if (command == CMD_CHANGE_A ? (rowMoved || columnMoved) : (rowMoved && columnMoved)) {
            CancelCellDrag();
            ShowText(kTextDragEnded);
        }
    }
    if (command == CMD_CHANGE_A || raid) {
        m_OwnCell = S_CELL();
        RefreshRows();
        RevalidateTicked();
    }
    switch (command) {
    case CMD_CHANGE_A:
        if (m_OwnCell.column == 0) {
            m_nActionBits |= BIT_LEAVE;
            Notify(B(B_LEAVE), 0);
        }
        ShowText(64, name, true);
        SkillMode();
        PartyFrames();
        NotifyOther(kFieldMapControllerId, 2);
        RefreshNeighbours(true);
        if ((m_nPendingAction == B(B_HEAD) || m_nPendingAction == B(B_KICK) || m_nPendingAction == B(B_REMOVE_GROUP)) &&
            pendingNamed)
            CloseConfirmation();
        ClosePartyConfirmationOnEvent(name, 10);
        break;
    case CMD_CHANGE_B:
        if (raid) {
            ShowText(66, name);
            NotifyOther(kFieldMapControllerId, 2);
            RefreshNeighbours(true);
            CloseConfirmationOfGone(name);
        } else {
            // Text 65 for a player still in a party and 63 for one left with no group, the same
            // texts the own leave requests end with in OnReply.
            const int32_t own = source.GetOwnGroupMode();
            if (own == 2)
                ShowText(65);
            else if (own == 0)
                ShowText(63);
            Reset();
            CloseConfirmation();
        }
        break;
    case CMD_CHANGE_C:
        if (raid) {
            if (m_OwnCell.column == 0) {
                m_nActionBits |= BIT_LEAVE;
                Notify(B(B_LEAVE), 0);
            }
            ShowText(68, name, true);
            SkillMode();
            PartyFrames();
            NotifyOther(kFieldMapControllerId, 2);
            RefreshNeighbours(true);
        } else {
            ShowText(67, name);
            Reset();
            CloseConfirmation();
            ClosePartyConfirmationOnEvent(name, 14);
        }
        break;
    default: // CMD_CHANGE_D
        if (raid) {
            ShowText(70, name);
            NotifyOther(kFieldMapControllerId, 2);
        } else {
            ShowText(69, name);
            Reset();
            CloseConfirmation();
            ClosePartyConfirmationOnEvent(name, 15);
        }
        break;
    }
}

// Follows a change of head, from the event or from the reply to the own request. Row m_nOwnGroup
// is read first and the own cell found again, and after that IsOwnHead gives the new position on
// which the action bits and notifications build.
void CFormationController::NewHead(bool fromReply)
{
    const IFormationSource& source = GetFormationSource();
    m_nOwnGroup = source.GetOwnGroup();
    S_FORMATION_MEMBER head;
    const bool hasHead = GetCellMember(m_nOwnGroup, 0, head);
    m_OwnCell = S_CELL();
    RefreshRows();
    RevalidateTicked();
    SkillMode();
    const bool ownHead = IsOwnHead();
    if (!ownHead) {
        m_nActionBits &= ~(BIT_START | BIT_LEAVE);
        if (m_OwnCell.column == 0)
            m_nActionBits |= BIT_LEAVE;
    } else {
        m_nActionBits |= BIT_START | BIT_LEAVE;
    }
    // The reply to our own head change always names the head: it may arrive before the notice
    // that moves the head, while the grid still shows the own player there.
    if (fromReply || !ownHead)
        ShowText(72, hasHead ? head.pName : nullptr, true);
    else
        ShowText(71);
    // After giving the head away the player loses BIT_START and the offers. The bit is removed by
    // hand because the grid may still show the own player as head, in which case the code above
    // has just set it.
    if (fromReply) {
        m_Selected = S_CELL{m_nOwnGroup, 0};
        m_nActionBits &= ~BIT_START;
        if (m_pOffers)
            m_pOffers->Clear();
        Notify(B(B_OFFERS_BUTTON), 0);
    }
    NotifyAll({B_LEAVE, B_START});
    SelectCell(m_Selected.row, m_Selected.column);
    PartyFrames();
    NotifyOther(kFieldMapControllerId, 2);
    RefreshNeighbours(true);
}

void CFormationController::OnEvent(int32_t command)
{
    const IFormationSource& source = GetFormationSource();
    int32_t id = 0;
    int32_t a = 0;
    int32_t b = 0;
    // The event message carries no data, so the source must still hold the subject of this event.
    // The use of a and b differs by command: b is a cell number for an ended invitation and for a
    // join, while for a changed request a is the old value and b the new one.
    const wchar_t* name = source.GetSubject(id, a, b);
    const bool raid = source.GetPartyMode() == 2;
    switch (command) {
    case CMD_INVITE_ENDED:
        if (!IsEmpty(name)) {
            if (CPartyController* party = PartyController())
                party->ShowRefusedText(a, name);
            RefreshRow(b / kColumns);
        }
        if (m_nPendingAction == B(B_CANCEL) && SameNameIgnoringCase(m_szPendingName, name))
            CloseConfirmation();
        break;
    case CMD_INVITE_INFO:
        // Only the raid invitation this player holds from that member is answered.
        if (CPartyController* party = PartyController())
            if (party->GetInvitationKind() == 2 && SameNameIgnoringCase(party->GetInviterName(), name)) {
                if (a == 9)
                    ShowText(1065, name);
                else
                    party->ShowWithdrawnText(a, name);
                NotifyOther(CPartyController::kId, 0);
            }
        break;
    case CMD_RAID_CREATED:
        ShowText(56);
        Rebuild();
        break;
    case CMD_RAID_STATE: {
        Rebuild();
        S_FORMATION_MEMBER head;
        if (m_OwnCell.row >= 0 && m_OwnCell.row == m_nOwnGroup && m_OwnCell.column != 0 &&
            GetCellMember(m_nOwnGroup, 0, head))
            ShowText(60, head.pName);
        NotifyOther(CPartyController::kId, 0x4A);
        PartyFrames();
        NotifyOther(kFieldMapControllerId, 2);
        ClosePartyConfirmationOnEvent(name, 9);
        Notify(B(B_FORMATION_BUTTON), 0);
        for (int32_t n = 2; n <= 6; ++n)
            NotifyOther(CFormationSkillController::kControllerId, n);
        NotifyOther(CPartyController::kId, 0);
        break;
    }
    case CMD_RAID_STATUS:
        RefreshRows();
        PartyFrames();
        break;
    case CMD_MEMBERS_JOINED:
        PartyRebuild();
        if (raid) {
            RefreshRow(b / kColumns);
            RevalidateTicked();
        }
        if (!IsEmpty(name)) {
            // With a at 0 the joiner's own offer, if listed, is done with and leaves the list.
            if (a != 0) {
                ShowText(62, name);
            } else {
                ShowText(61, name);
                if (m_pOffers && m_pOffers->RemoveByName(name))
                    Notify(B(B_OFFERS_BUTTON), 0);
            }
        }
        if (m_OwnCell.row == b / kColumns)
            PartyFrames();
        SkillMode();
        NotifyOther(kFieldMapControllerId, 2);
        if (m_nPendingAction == B(B_CANCEL) && SameNameIgnoringCase(m_szPendingName, name))
            CloseConfirmation();
        ClosePartyConfirmation();
        break;
    case CMD_RAID_LEFT:
        ShowText(55);
        Reset();
        CloseConfirmation();
        break;
    case CMD_RAID_DISSOLVED:
        ShowText(57);
        Reset();
        CloseConfirmation();
        ClosePartyConfirmationOnEvent(name, 12);
        break;
    case CMD_CHANGE_A:
    case CMD_CHANGE_B:
    case CMD_CHANGE_C:
    case CMD_CHANGE_D:
        FormationChange(command);
        break;
    case CMD_NEW_HEAD:
        PartyRebuild();
        NewHead(false);
        break;
    case CMD_EXCHANGE:
        PartyRebuild();
        RefreshRows();
        RevalidateTicked();
        SkillMode();
        // The exchange can move the own player into column 0 or out of it, so BIT_LEAVE is set or
        // cleared here, not just added.
        if (m_OwnCell.column == 0)
            m_nActionBits |= BIT_LEAVE;
        else
            m_nActionBits &= ~BIT_LEAVE;
        Notify(B(B_LEAVE), 0);
        PartyFrames();
        NotifyOther(kFieldMapControllerId, 2);
        ClosePartyConfirmationOnEvent(name, 16);
        break;
    case CMD_OFFER:
        if (id != 0 && !IsEmpty(name) && m_pOffers) {
            m_pOffers->Add(name, a, id);
            ShowText(464, m_pOffers->At(m_pOffers->Size() - 1).szText);
        }
        // With the window open the blinking is timed and ends in UpdateState after kBlinkMs. With
        // it closed the flag stays until A_WINDOW_OPEN clears it, so the offer is still pointed
        // out later.
        if (m_nWindowOpen) {
            m_bBlinkTimer = true;
            m_nBlinkStart = GetAppTimeMs();
        } else
            m_bBlink = true;
        NotifyAll({B_OFFERS_BUTTON, B_BLINK});
        break;
    case CMD_OFFER_GONE: {
        std::wstring text;
        if (m_pOffers && m_pOffers->Remove(id, &text))
            ShowText(465, text.c_str());
        Notify(B(B_OFFERS_BUTTON), 0);
        break;
    }
    case CMD_REQUEST_REFUSED:
    case CMD_REQUEST_ENDED: {
        std::wstring text;
        const bool removed = m_pRequests && m_pRequests->Remove(id, &text);
        Notify(B(B_REQUESTS), 0);
        if (command == CMD_REQUEST_REFUSED && a == 254)
            ShowInfo(OrEmpty(GetText4(388)), 1);
        else if (removed)
            ShowText(command == CMD_REQUEST_REFUSED ? 466 : 1233, text.c_str());
        break;
    }
    case CMD_REQUEST_CHANGED:
        if (m_pRequests)
            if (S_FORMATION_ENTRY* entry = m_pRequests->FindByValue(a)) {
                entry->nValue = b;
                std::wstring copy = OrEmpty(name);
                // Copies at most kTextUnits characters and fills the rest with zeros. The loop
                // includes index kTextUnits, so that last unit holds the terminator and szText
                // must have kTextUnits + 1 units.
                for (int i = 0; i <= S_FORMATION_ENTRY::kTextUnits; ++i)
                    entry->szText[i] = i < S_FORMATION_ENTRY::kTextUnits && i < static_cast<int>(copy.size()) ? copy[i] : 0;
            }
        break;
    default:
        break;
    }
}

void CFormationController::OnReply(int32_t command, const S_TASK_MESSAGE& msg)
{
    // A reply carries what the request router filed with the request (word 0: the request's row
    // or id, or the name an invitation by name asked for) and what the reply handler added to it
    // (a name, an id); its result is in word 6.
    const int32_t result = static_cast<int32_t>(msg.anParam[6]);
    const auto valueAt = [&msg](int n) { return static_cast<int32_t>(msg.anParam[n]); };
    // Reads a word as the address of a name, so it may be applied just to words filled with one; a
    // row or id read this way would be a wild pointer.
    const auto nameAt = [&msg](int n) { return reinterpret_cast<const wchar_t*>(msg.anParam[n]); };
    const int32_t row = valueAt(0);
    const bool ok = result == 1;
    CPartyController* party = PartyController();
    switch (command) {
    case REPLY_INVITE:
    case REPLY_INVITE_BY_NAME:
        if (ok) {
            // An invitation by name carries that name and, in word 1, the invited id; an
            // invitation of a character only its id, so the name is the character's own.
            const int32_t invited = valueAt(command == REPLY_INVITE ? 0 : 1);
            const wchar_t* name = command == REPLY_INVITE_BY_NAME ? nameAt(0) : nullptr;
            S_FORMATION_MEMBER character;
            if (command == REPLY_INVITE && GetFormationSource().FindCharacter(invited, character))
                name = character.pName;
            ShowText(59, name, true);
            // The row is the one the invitation's places were reserved in.
            int invitedRow = -1;
            int invitedColumn = -1;
            if (FindById(invited, invitedRow, invitedColumn))
                RefreshRow(invitedRow);
        } else if (result == 2613) {
            std::wstring text = OrEmpty(GetText3(50));
            text += OrEmpty(GetText3(51));
            ShowInfo(text.c_str(), 1);
        } else if (result == 2645 || result == 2646) {
            ShowInfo(OrEmpty(GetText4(result == 2645 ? 404 : 405)), 1);
        } else {
            ShowErrorCode(result);
        }
        break;
    case REPLY_ACCEPT:
    case REPLY_DECLINE:
        if (command == REPLY_ACCEPT && (result == 2645 || result == 2646))
            ShowInfo(OrEmpty(GetText4(403)), 1);
        else if (command == REPLY_DECLINE && ok && party)
            ShowText(73, party->GetInviterName());
        else if (!ok)
            ShowErrorCode(result);
        // The invitation is used up whatever the result. It is cleared after the messages above,
        // because text 73 still needs the inviter's name.
        if (party) {
            party->ClearInvitation();
            for (int32_t n : {0x00, 0x04, 0x05})
                party->Notify(CPartyController::Binding(n), 0);
            if (command == REPLY_ACCEPT)
                party->Notify(CPartyController::Binding(0x17), 0);
        }
        break;
    // REPLY_LEAVE_GROUP_START answers the request sent outside a raid and ends like
    // CMD_RAID_CREATED, with text 56 and a rebuild. REPLY_START answers the one sent in a raid and
    // ends like CMD_RAID_DISSOLVED, with text 57 and Reset.
    case REPLY_LEAVE_GROUP_START:
    case REPLY_START:
        // Cleared on failure as well, otherwise RunPendingAction would ignore each later B_START.
        m_nRequestPending = 0;
        if (!ok) {
            ShowErrorCode(result);
        } else if (command == REPLY_LEAVE_GROUP_START) {
            ShowText(56);
            Rebuild();
            CloseConfirmation();
            ClosePartyConfirmation(&CPartyController::ConfirmMatchesRaidChange, nullptr, 2);
        } else {
            ShowText(57);
            Reset();
            CloseConfirmation();
        }
        break;
    case REPLY_HEAD:
        if (ok) {
            NewHead(true);
            // A pending B_LEAVE_GROUP survives the change of head, and so does a pending B_LEAVE
            // while the own player is in column 0, a cell NewHead has just updated. Any other
            // confirmation closes.
            if (!(m_nPendingAction == B(B_LEAVE_GROUP) || (m_nPendingAction == B(B_LEAVE) && m_OwnCell.column == 0)))
                CloseConfirmation();
        } else {
            ShowErrorCode(result);
        }
        break;
    case REPLY_CANCEL:
        if (ok) {
            // The reservation's invited character, named in word 2 before its places were freed.
            const wchar_t* name = nameAt(2);
            ShowText(75, name, true);
            RefreshRow(row);
            if (SameNameIgnoringCase(name, m_szPendingName))
                CloseConfirmation();
        } else {
            ShowErrorCode(result);
        }
        break;
    case REPLY_LEAVE_GROUP:
    case REPLY_LEAVE:
        if (ok) {
            ShowText(command == REPLY_LEAVE_GROUP ? 63 : 65);
            Reset();
            CloseConfirmation();
            if (command == REPLY_LEAVE_GROUP)
                ClosePartyConfirmation();
        } else {
            ShowErrorCode(result);
        }
        break;
    case REPLY_KICK:
        if (ok) {
            // The removed member, named in word 2 before it left the grid.
            const wchar_t* name = nameAt(2);
            ShowText(68, name);
            RefreshRow(row);
            RevalidateTicked();
            if (m_OwnCell.row == row)
                PartyFrames();
            if ((m_nPendingAction == B(B_HEAD) || m_nPendingAction == B(B_KICK) ||
                 m_nPendingAction == B(B_REMOVE_GROUP)) && SameNameIgnoringCase(name, m_szPendingName))
                CloseConfirmation();
        } else {
            ShowErrorCode(result);
        }
        break;
    case REPLY_REMOVE_GROUP:
        if (ok) {
            // The router's reply names the removed group's head in word 1; the group has already
            // left the grid when it arrives.
            const wchar_t* head = nameAt(1);
            ShowText(70, head);
            RefreshRow(row);
            CloseConfirmationOfGone(head);
        } else {
            ShowErrorCode(result);
        }
        break;
    case REPLY_SOUND:
        if (ok) {
            PlayUISound(kResultSound, false);
            RefreshRows();
        } else {
            ShowErrorCode(result);
        }
        break;
    case REPLY_ASK_ID:
        if (ok && m_pRequests) {
            // The character found for the id asked for: its name in word 2.
            m_pRequests->Add(nameAt(2), 0, valueAt(0));
            Notify(B(B_REQUESTS), 0);
        } else if (!ok) {
            ShowErrorCode(result);
        }
        break;
    case REPLY_OFFER_A:
    case REPLY_OFFER_B:
        // No request of this controller asks for these three replies, so no reply handler fills
        // them; the entry's name is read from word 5.
        if (ok && m_pOffers) {
            const wchar_t* name = nameAt(5);
            m_pOffers->RemoveByName(name);
            ShowText(command == REPLY_OFFER_A ? 468 : 470, name);
            Notify(B(B_OFFERS_BUTTON), 0);
        } else if (!ok) {
            ShowErrorCode(result);
        }
        break;
    case REPLY_CLEAR_A:
    case REPLY_CLEAR_B:
        if (ok && m_pOffers) {
            m_pOffers->Clear();
            Notify(B(B_OFFERS_BUTTON), 0);
            ShowText(command == REPLY_CLEAR_A ? 469 : 471);
        } else if (!ok) {
            ShowErrorCode(result);
        }
        break;
    case REPLY_REQUEST_GONE:
        if (m_pRequests)
            m_pRequests->RemoveByName(nameAt(5));
        if (!ok)
            ShowErrorCode(result);
        break;
    default:
        break;
    }
}

// Runs what the confirmation box was opened for. The pending value is a full binding id, so B(0)
// is taken off to get the action; a value of no known action does nothing.
void CFormationController::RunPendingAction()
{
    const int32_t action = m_nPendingAction - B(0);
    switch (action) {
    case B_START:
        // A second confirmation before the reply is ignored. The group mode is read now and not
        // when the box opened, so the request fits the present state: 6151 in a raid, 6146
        // otherwise.
        if (m_nRequestPending)
            return;
        m_nRequestPending = 1;
        if (GetFormationSource().GetOwnGroupMode() == 1)
            SendRequest(6151, REPLY_START, CRequestBlock());
        else
            SendRequest(6146, REPLY_LEAVE_GROUP_START, CRequestBlock());
        break;
    case B_HEAD:
    case B_CANCEL:
    case B_KICK:
    case B_REMOVE_GROUP:
        RunNameAction(action, m_szPendingName);
        break;
    case B_LEAVE_GROUP:
        SendRequest(6154, REPLY_LEAVE_GROUP, CRequestBlock());
        break;
    case B_LEAVE:
        SendRequest(6155, REPLY_LEAVE, CRequestBlock());
        break;
    default:
        break;
    }
}

// Sorts messages by the numeric range of their command: events, then CMD_ASK_ID, the replies
// strictly between it and CMD_CONFIRM, and the confirmation itself. A new command must be numbered
// inside the right range to be handled. The return value is 1 in each case.
int CFormationController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    const int32_t command = msg.nSubId;
    if (command >= CMD_INVITE_ENDED && command <= CMD_REQUEST_CHANGED) {
        OnEvent(command);
    } else if (command == CMD_ASK_ID) {
        const auto id = static_cast<int32_t>(msg.anParam[0]);
        if (m_pRequests && m_pRequests->HasId(id))
            ShowError(OrEmpty(GetText3(506)), 1);
        else
            SendRequest(6164, REPLY_ASK_ID, CRequestBlock().AddWord(id));
    } else if (command == CMD_CONFIRM) {
        RunPendingAction();
    } else if (command > CMD_ASK_ID && command < CMD_CONFIRM) {
        OnReply(command, msg);
    }
    return 1;
}

// ---------------------------------------------------------------- control actions

int CFormationController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    const int32_t n = entry.nBindingId - B(0);
    IFormationSource& source = GetFormationSource();
    if (n == B_ACCEPT || n == B_DECLINE) {
        // The answer names the inviter by id: the server's record has no name field.
        CPartyController* party = PartyController();
        const int32_t inviter = party ? party->GetInviterId() : 0;
        // Id 0 names nobody (no invitation pending): an answer to it would go to no one.
        if (inviter == 0)
            return 1;
        if (n == B_ACCEPT)
            SendRequest(6152, REPLY_ACCEPT, CRequestBlock().AddWord(inviter));
        else
            SendRequest(6149, REPLY_DECLINE, CRequestBlock().AddWord(inviter).AddWord(0));
    } else if (n >= B_START && n <= B_REMOVE_GROUP) {
        // Nothing is sent yet: the click stores the action and a forced notification opens the
        // box. CMD_CONFIRM later runs it.
        m_nPendingAction = entry.nBindingId;
        Notify(B(B_CONFIRM), 1);
    } else if (n >= B_CONFIRM && n <= 0x0F) {
        Notify(B(B_PANEL_BOX + n - B_CONFIRM), 0);
    } else if (n >= A_SELECT_ROW && n < A_SELECT_ROW + kRows) {
        // The row comes from the control number, the column from the entry's fourth value;
        // SelectCell refuses a column outside the grid.
        SelectCell(n - A_SELECT_ROW, entry.anValues[3]);
    } else if (n >= A_CELL && n < A_CELL + kCells) {
        const int cell = n - A_CELL;
        S_FORMATION_MEMBER member;
        if (source.GetSlotState(cell / kColumns, cell % kColumns) == 1 &&
            GetCellMember(cell / kColumns, cell % kColumns, member)) {
            // In UI mode 1 the click applies the pending skill to the member in whatever location;
            // otherwise it selects a target, which needs the same location.
            if (source.GetUIMode() == 1)
                source.ApplyPendingSkill(member.nId);
            else if (member.nLocation == source.GetOwnLocation())
                source.SelectTarget(member.nId);
        }
    } else if (n >= A_TICK && n < A_TICK + kCells) {
        TickMember(n - A_TICK, true);
    } else if (n >= A_UNTICK && n < A_UNTICK + kCells) {
        TickMember(n - A_UNTICK, false);
    } else if (n >= A_TOGGLE && n < A_TOGGLE + kCells) {
        PlayUISound(kToggleSound, false);
        const int cell = n - A_TOGGLE;
        S_FORMATION_MEMBER member;
        if (GetCellMember(cell / kColumns, cell % kColumns, member))
            TickMember(cell, m_Ticked.count(member.nId) == 0);
    } else if (n >= A_LIST_ROW && n < A_LIST_ROW + kMaxTicked) {
        // Counts through the ticked members in the same order as the list fill in Notify, so row n
        // here is the member shown in row n.
        int i = 0;
        for (const auto& ticked : m_Ticked) {
            S_FORMATION_MEMBER member;
            if (i++ == n - A_LIST_ROW && GetCellMember(ticked.second.row, ticked.second.column, member) &&
                member.nLocation == source.GetOwnLocation())
                source.SelectTarget(member.nId);
        }
    } else if (n == A_CLEAR_A) {
        SendRequest(6168, REPLY_CLEAR_A, CRequestBlock());
    } else if (n == A_CLEAR_B) {
        SendRequest(6170, REPLY_CLEAR_B, CRequestBlock());
    } else if (n == A_OPTION_OFF || n == A_OPTION_ON) {
        source.SetOptionFlag(n == A_OPTION_ON ? 1 : 0);
    } else if (n == A_WINDOW_OPEN) {
        m_nWindowOpen = 1;
        m_bBlink = false;
        NotifyAll({B_WINDOW, B_OFFERS_BUTTON, B_BLINK});
    } else if (n == A_WINDOW_CLOSE) {
        m_nWindowOpen = 0;
    }
    return 1;
}

// ---------------------------------------------------------------- per frame

void CFormationController::UpdateState()
{
    // Two rows are refreshed per call in turn, so gauges and marks follow the game without an
    // event and without redrawing the whole grid at once. Starting at row 0 a call takes rows 0
    // and 1 and the next one carries on from there; the remainder wraps to row 0 after the last
    // row.
    if (GetFormationSource().GetOwnGroupMode() == 1) {
        RefreshRow(m_nNextRow);
        m_nNextRow = (m_nNextRow + 1) % kRows;
        RefreshRow(m_nNextRow);
        m_nNextRow = (m_nNextRow + 1) % kRows;
        NotifyListRows();
    }
    // Ends the blinking that an offer started while the window was open. The flag is dropped
    // before the notification because the fill asks IsBlinking.
    if (m_bBlinkTimer && GetAppTimeMs() - m_nBlinkStart > kBlinkMs) {
        m_bBlinkTimer = false;
        Notify(B(B_BLINK), 0);
    }
    // Activate does not reset m_nOnce, so the six panel boxes get this first fill once for the
    // controller and not on each activation.
    if (!m_nOnce) {
        m_nOnce = 1;
        for (int i = 0; i < 6; ++i)
            Notify(B(B_PANEL_BOX + i), 0);
    }
}

// ---------------------------------------------------------------- fills

void CFormationController::FillMemberPart(CUIElement& control, int32_t part, const S_FORMATION_MEMBER& member,
                                          int32_t /*state*/)
{
    // Serves both the grid and the ticked list, which is why the part is given as the grid's
    // binding number. The type code is tested before each static_cast, as controls of several
    // types can be bound to one number. The control is made visible first because Notify hides it
    // while its slot is not in state 1.
    const IFormationSource& source = GetFormationSource();
    const bool sameArea = member.nLocation == source.GetOwnLocation();
    const CColor32 colour = CColor32::FromArgb(sameArea ? kWhite : kGrey);
    const int32_t type = control.GetTypeCode();
    control.SetVisible(true);
    switch (part) {
    case B_NAME:
        if (type == UI_CONTROL_LABEL) {
            static_cast<CUILabel&>(control).SetText(OrEmpty(member.pName));
            static_cast<CUILabel&>(control).SetTextColour(colour);
        } else if (type == UI_CONTROL_TEXT_BUTTON) {
            static_cast<CUITextButton&>(control).SetCaption(OrEmpty(member.pName));
        }
        break;
    case B_RANK:
        if (type == UI_CONTROL_NUMBER_LABEL) {
            static_cast<CUINumberLabel&>(control).SetValue(member.nRank);
            static_cast<CUINumberLabel&>(control).SetTextColour(colour);
        }
        break;
    case B_GAUGE1:
    case B_GAUGE2:
        if (type == UI_CONTROL_GAUGE) {
            auto& gauge = static_cast<CUIGauge&>(control);
            const int32_t value = part == B_GAUGE1 ? member.nGauge1 : member.nGauge2;
            const int32_t maximum = part == B_GAUGE1 ? member.nGauge1Max : member.nGauge2Max;
            // A member in another location gets an empty gauge. Otherwise the maximum is set
            // before the value, and a maximum of 0 or less or a negative value leaves that setting
            // of the gauge as it was.
            if (!sameArea) {
                gauge.SetValue(0);
            } else {
                if (maximum > 0)
                    gauge.SetMax(maximum);
                if (value >= 0)
                    gauge.SetValue(value);
            }
        }
        break;
    case B_MARK:
        if (type == UI_CONTROL_IMAGE_BUTTON)
            static_cast<CUIImageButton&>(control).SetIconById(
                sameArea && member.nMark >= 1 && member.nMark <= 6 ? kFirstMarkImage + member.nMark : kFarImage, 22.0f,
                20.0f);
        break;
    case B_COND_A:
        control.SetVisible(sameArea && member.bConditionsA);
        break;
    case B_COND_B:
        control.SetVisible(sameArea && member.bConditionsB);
        break;
    default:
        break;
    }
}

// Draws a whole card by slot state: 1 is a full member, 3 and 4 are reserved places, 0 is empty,
// and another state shows the name in grey. State 1 without a readable member leaves the card
// unchanged. Green marks the head cell, row m_nOwnGroup and column 0.
void CFormationController::FillMemberCard(CFormationMemberCard& card, int row, int column)
{
    const IFormationSource& source = GetFormationSource();
    const int32_t state = source.GetSlotState(row, column);
    S_FORMATION_MEMBER member;
    const bool has = GetCellMember(row, column, member);
    if (state == 1 && has) {
        const bool head = row == m_nOwnGroup && column == 0;
        const bool sameArea = member.nLocation == source.GetOwnLocation();
        const int icon = sameArea && member.nMark >= 1 && member.nMark <= 6 ? kFirstMarkImage + member.nMark : kFarImage;
        card.ShowMember(member.nId, OrEmpty(member.pName), CColor32::FromArgb(head ? kGreen : kWhite), member.nRank,
                        icon, m_Ticked.count(member.nId) != 0);
    } else if (state == 3 || state == 4) {
        card.ShowLine(GetReservedText(row, column).c_str(), CColor32::FromArgb(kGrey));
    } else if (state == 0) {
        card.Clear();
    } else if (has) {
        card.ShowLine(OrEmpty(member.pName), CColor32::FromArgb(kGrey));
    }
}

void CFormationController::FillActionButton(CUIElement& control, int32_t n)
{
    const int32_t mode = GetFormationSource().GetOwnGroupMode();
    const int32_t type = control.GetTypeCode();
    if (n == B_START) {
        if (type == UI_CONTROL_TEXT_BUTTON) {
            auto& button = static_cast<CUITextButton&>(control);
            button.SetDisabled(true);
            bool enabled = false;
            // In a raid the button follows BIT_START; in a party it works while no inviter is
            // pending, and also when there is no party controller. In other modes it stays
            // disabled.
            if (mode == 1)
                enabled = (m_nActionBits & BIT_START) != 0;
            else if (mode == 2)
                enabled = PartyController() == nullptr || PartyController()->GetInviterId() == 0;
            button.SetCaption(OrEmpty(GetText3(mode == 1 ? 12 : 11)));
            button.SetDisabled(!enabled);
        } else if (type == UI_CONTROL_WINDOW && mode == 1) {
            // One way only: another mode leaves the window as it is.
            control.Show();
        }
        return;
    }
    // Indexed by the distance from B_HEAD, so the order must match the binding numbers up to
    // B_REMOVE_GROUP. B_START has no entry and has returned above.
    static const uint32_t kBits[] = {BIT_HEAD, BIT_CANCEL, BIT_LEAVE_GROUP, BIT_LEAVE, BIT_KICK, BIT_REMOVE_GROUP};
    const uint32_t bit = kBits[n - B_HEAD];
    if (type == UI_CONTROL_TEXT_BUTTON)
        control.SetDisabled((m_nActionBits & bit) == 0);
    else if (type == UI_CONTROL_WINDOW && (n == B_LEAVE_GROUP || n == B_LEAVE) && mode != 1)
        control.Hide();  // one way only: mode 1 leaves the window as it is
}

void CFormationController::ShowConfirm(CUIMessageBox& box, int force)
{
    // A call without force closes the box, and so does a forced call while it is open: a second
    // click on an action button therefore closes it again.
    if (!force || box.IsVisible()) {
        box.SetVisible(false);
        return;
    }
    const int32_t action = m_nPendingAction - B(0);
    int32_t title = 0;
    int32_t text = 0;
    bool named = false;
    switch (action) {
    case B_START: {
        const bool raid = GetFormationSource().GetOwnGroupMode() == 1;
        title = raid ? 1402 : 1401;
        text = raid ? 1355 : 1354;
        break;
    }
    case B_HEAD: title = 1403; text = 1356; named = true; break;
    case B_CANCEL: title = 1397; text = 1350; named = true; break;
    case B_LEAVE_GROUP: title = 1405; text = 1359; break;
    case B_LEAVE: title = 1406; text = 1360; break;
    case B_KICK: title = 1400; text = 1357; named = true; break;
    case B_REMOVE_GROUP: title = 1404; text = 1358; named = true; break;
    default: return;
    }
    wchar_t message[kTextUnits] = {};
    // The person is taken from the selected cell now and kept by name, so moving the selection
    // while the box is open does not change the target. The tests that close the box compare
    // against this name. Unnamed actions leave the earlier name in place.
    if (named) {
        S_FORMATION_MEMBER member;
        const wchar_t* name = GetCellMember(m_Selected.row, m_Selected.column, member) ? member.pName : L"";
        // The pending name is a bounded, terminated copy of the member's name.
        int i = 0;
        for (; name != nullptr && i < kNameUnits && name[i] != 0; ++i)
            m_szPendingName[i] = name[i];
        m_szPendingName[i] = 0;
        FormatText(message, kTextUnits, OrEmpty(GetText3(text)), m_szPendingName);
    } else {
        FormatText(message, kTextUnits, OrEmpty(GetText3(text)));
    }
    box.SetTitle(OrEmpty(GetText3(title)));
    box.SetMessage(message);
    box.SetVisible(true);
    box.CenterInParent();
}

// Refills the controls bound to an id from the cached state and the source; the one field it
// changes is the pending name that ShowConfirm stores. The number is matched against runs, and
// inside a run the offset gives the cell or list row. Force matters to the confirmation box alone.
// An id without controls does nothing, so callers need not check which controls exist.
void CFormationController::Notify(int32_t bindingId, int force)
{
    const std::vector<S_UI_BINDING_REF>* controls = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (!controls)
        return;
    const int32_t n = bindingId - B(0);
    const IFormationSource& source = GetFormationSource();
    for (const S_UI_BINDING_REF& ref : *controls) {
        CUIElement& control = *ref.pControl;
        const int32_t type = control.GetTypeCode();
        if (n >= B_START && n <= B_REMOVE_GROUP) {
            FillActionButton(control, n);
        } else if (n == B_CONFIRM) {
            if (type == UI_CONTROL_MESSAGE_BOX)
                ShowConfirm(static_cast<CUIMessageBox&>(control), force);
        } else if (n == B_CONFIRM_CLOSE) {
            if (type == UI_CONTROL_MESSAGE_BOX)
                control.SetVisible(false);
        } else if (n >= B_SELECTED && n < B_SELECTED + kCells) {
            if (auto* card = dynamic_cast<CFormationMemberCard*>(&control)) {
                const int32_t cell = n - B_SELECTED;
                card->SetCardSelected(m_Selected.row * kColumns + m_Selected.column == cell);
            }
        } else if (n >= B_CARD && n < B_CARD + kCells) {
            if (auto* card = dynamic_cast<CFormationMemberCard*>(&control))
                FillMemberCard(*card, (n - B_CARD) / kColumns, (n - B_CARD) % kColumns);
        } else if (n >= B_NAME && n < B_TICK_BOX) {
            // Each part has a run of 26 numbers. An offset of 30 from B_NAME gives 30 / 26 = 1, so
            // the second run, and cell 30 - 26 = 4; numbers in a run beyond the last cell are
            // skipped.
            const int32_t part = B_NAME + ((n - B_NAME) / 26) * 26;
            const int32_t cell = n - part;
            if (cell >= kCells)
                continue;
            S_FORMATION_MEMBER member;
            const int32_t state = source.GetSlotState(cell / kColumns, cell % kColumns);
            if (state == 1 && GetCellMember(cell / kColumns, cell % kColumns, member))
                FillMemberPart(control, part, member, state);
            else
                control.SetVisible(false);
        } else if (n >= B_TICK_BOX && n < B_TICK_BOX + kCells) {
            const int cell = n - B_TICK_BOX;
            S_FORMATION_MEMBER member;
            const int32_t state = source.GetSlotState(cell / kColumns, cell % kColumns);
            const bool has = GetCellMember(cell / kColumns, cell % kColumns, member);
            const bool ticked = has && m_Ticked.count(member.nId) != 0;
            // At the limit the boxes of members not ticked are disabled, while ticked ones stay
            // usable so that a place can be freed.
            if (type == UI_CONTROL_CHECK_BOX)
                control.SetDisabled(state != 1 || (static_cast<int>(m_Ticked.size()) >= kMaxTicked && !ticked));
        } else if (n >= B_LIST_NAME && n < B_LIST_COND_B + kMaxTicked) {
            static const int32_t kParts[] = {B_NAME, B_RANK, B_GAUGE1, B_GAUGE2, B_MARK, B_COND_A, B_COND_B};
            // Undoes the numbering of NotifyListRows: the quotient picks the part and the
            // remainder the list row. An offset of kMaxTicked + 2 is index 1, B_RANK, for the
            // third ticked member.
            const int32_t index = (n - B_LIST_NAME) / kMaxTicked;
            const int i = (n - B_LIST_NAME) % kMaxTicked;
            auto it = m_Ticked.begin();
            for (int k = 0; k < i && it != m_Ticked.end(); ++k)
                ++it;
            S_FORMATION_MEMBER member;
            // A row past the last ticked member, or one whose slot is no longer in state 1, is
            // hidden; the tick itself stays until RevalidateTicked.
            if (it != m_Ticked.end() && source.GetSlotState(it->second.row, it->second.column) == 1 &&
                GetCellMember(it->second.row, it->second.column, member))
                FillMemberPart(control, kParts[index], member, 1);
            else
                control.SetVisible(false);
        } else if (n == B_WINDOW) {
            if (type == UI_CONTROL_WINDOW)
                control.SetVisible(m_nWindowOpen != 0);
        } else if (n == B_OFFERS || n == B_REQUEST_LIST) {
            if (type == UI_CONTROL_LIST_VIEW)
                static_cast<CUIListView&>(control).SetDataSource(n == B_OFFERS ? m_pOffers.get() : m_pRequests.get());
        } else if (n == B_BLINK) {
            if (type == UI_CONTROL_IMAGE_BUTTON) {
                auto& button = static_cast<CUIImageButton&>(control);
                if (IsBlinking()) {
                    button.SetVisible(true);
                    button.StartBlink(0.5f, CColor32::FromArgb(0x00000000u), CColor32::FromArgb(0xFF000000u));
                } else {
                    button.SetVisible(false);
                    button.StopBlink();
                }
            }
        } else if (n == B_OFFERS_BUTTON) {
            // The button stays visible while blinking, even if the offer has already left the
            // list.
            if (type == UI_CONTROL_TEXT_BUTTON)
                control.SetVisible(IsBlinking() || (m_pOffers && m_pOffers->Size() > 0));
        } else if (n == B_REQUESTS) {
            if (type == UI_CONTROL_WINDOW)
                control.SetVisible(m_pRequests && m_pRequests->Size() > 0);
        } else if (n == B_FORMATION_BUTTON) {
            const bool on = source.GetPartyMode() == 2 && IsOwnHead() && (!m_pOffers || m_pOffers->Size() > 0);
            if (type == UI_CONTROL_TEXT_BUTTON)
                control.SetDisabled(!on);
            else if (type == UI_CONTROL_WINDOW && !on)
                control.SetVisible(false);
        } else if (n >= B_EXTRA && n < B_EXTRA + 5) {
            // Five buttons take bits 8 to 12 of the action bits in order: B_EXTRA + 2 looks at bit
            // 10.
            if (type == UI_CONTROL_TEXT_BUTTON)
                control.SetDisabled((m_nActionBits & (1u << (8 + n - B_EXTRA))) == 0);
        } else if (n >= B_PANEL_BOX && n < B_PANEL_BOX + 6) {
            if (type == UI_CONTROL_CHECK_BOX)
                static_cast<CUITextButton&>(control).SetCheckedQuiet(source.IsHudPanelVisible(n - B_PANEL_BOX));
        }
    }
}
