/*
 * Keeps the player's party display up to date: it takes party events, replies and commands as
 * messages, sends requests, and fills the bound party, invitation and confirmation controls.
 * OnCommand receives the messages; handlers of membership changes rebuild m_aFrames from the
 * source first, then show a text and refresh the controls. OnBoundControl takes clicks, while
 * Notify works the other way and fills the controls bound to a number. m_nFlags decides which
 * buttons are enabled, m_Invitees holds pending invitations, and m_Cursor carries one member to
 * the fill functions during a refresh.
 */
#include "Client/UI/Windows/Party/PartyController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/Party/PartyInvitationWindow.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Popups/SkillInfoPopup.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

constexpr int32_t kFormationControllerId = 0x50010;
constexpr int32_t kFieldMapControllerId = 0x5000C;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xFF808080u;
constexpr int kTextUnits = 1024;
// The invitation window's message: a party or a raid invitation from the inviter.
constexpr int32_t kTextPartyInvitation = 6;
// A member frame's class icon: UI image 239 + class for classes 1-6, image 246 for a member
// elsewhere or of another class.
constexpr int32_t kClassCount = 6;
// Class 1 gives image 240 and class 6 gives 245, so 246 stays free for the far icon.
constexpr int kFirstClassIcon = 239;
constexpr int kFarIcon = 246;
constexpr float kClassIconWidth = 30.0f;
constexpr float kClassIconHeight = 28.0f;
constexpr int32_t kTextRaidInvitation = 7;
constexpr int32_t kTextNoName = 508;
constexpr int kInvitationSound = 104;
// Captions of the leave and change-leader buttons, in a party and in a raid.
constexpr int32_t kTextLeave = 8;
constexpr int32_t kTextLeaveRaidParty = 17;
constexpr int32_t kTextChangeLeader = 9;
constexpr int32_t kTextRaidPartyLeader = 14;
// The formation controller's answers to a raid invitation.
constexpr int32_t kRaidAccept = 0x01;
constexpr int32_t kRaidDecline = 0x02;

// Binding offsets of the Parts' table (0x0C0000 + n).
enum : int32_t {
    // A per-member number is a base plus the member's index. The bases lie five apart, as in 0x1D
    // and 0x22, so a kFrames above 5 would run into the next block. A number's meaning also
    // depends on direction: 0x0B is the leader action when OnBoundControl receives it, and the
    // first level label when Notify does.
    B_INVITATION = 0x00, B_INVITATION_TEXT = 0x01, B_ACCEPT = 0x02, B_DECLINE = 0x03, B_ACCEPT2 = 0x04,
    B_DECLINE2 = 0x05, B_ENTRY = 0x06, B_ACTION_LEAVE = 0x08, B_ACTION_CANCEL = 0x09, B_ACTION_KICK = 0x0A,
    B_ACTION_LEADER = 0x0B, B_LEVEL = 0x0B, B_GROUP_AGREES = 0x10, B_RADIO = 0x11, B_CANCEL_BUTTON = 0x12,
    B_LEAVE_BUTTON = 0x13, B_KICK_BUTTON = 0x14, B_LEADER_BUTTON = 0x15, B_CONFIRM = 0x16, B_CONFIRM_CLOSE = 0x17,
    B_FRAME_WINDOW = 0x18, B_NAME = 0x1D, B_LEVEL_NUMBER = 0x22, B_CLASS_ICON = 0x27, B_GAUGE1 = 0x2C,
    B_GAUGE2 = 0x31, B_STATUS1 = 0x36, B_STATUS2 = 0x3B, B_LOCATION = 0x40, B_LEADER_MARK = 0x45,
    B_SHOW_WINDOW = 0x4A, B_HIDE_WINDOW = 0x4B,
};

constexpr int32_t B(int32_t n)
{
    return CPartyController::Binding(n);
}

// The whole array is cleared first, so the copy is terminated even when the name is cut at
// kShortNameUnits - 1 units. A null source gives an empty name.
void CopyShort(wchar_t (&dest)[CPartyController::kShortNameUnits], const wchar_t* source)
{
    std::fill(std::begin(dest), std::end(dest), L'\0');
    for (int i = 0; source && i < CPartyController::kShortNameUnits - 1 && source[i] != 0; ++i)
        dest[i] = source[i];
}

void CopyName(wchar_t (&dest)[CPartyController::kNameUnits], const wchar_t* source)
{
    std::fill(std::begin(dest), std::end(dest), L'\0');
    for (int i = 0; source && i < CPartyController::kNameUnits - 1 && source[i] != 0; ++i)
        dest[i] = source[i];
}

bool IsEmpty(const wchar_t* text)
{
    return !text || text[0] == 0;
}

// Exact comparison; two null pointers do not count as the same name.
bool SameName(const wchar_t* a, const wchar_t* b)
{
    return a && b && std::wcscmp(a, b) == 0;
}

bool SameNameIgnoringCase(const wchar_t* a, const wchar_t* b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b)
        if (std::towlower(*a) != std::towlower(*b))
            return false;
    // The loop stops when either text ends, so this is true just when both ended together: abc
    // against abcd compares 0 with d and fails.
    return *a == *b;
}

const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

// The info and error texts of the party's results; an empty entry is 0.
struct S_REASON_TEXTS
{
    int32_t reason;
    int32_t withdrawn;
    int32_t refused;
};
// Reasons 5 and 9 have no refused text, which sends ShowRefusedText on to its empty message.
constexpr S_REASON_TEXTS kReasonTexts[] = {
    {1, 29, 28}, {2, 31, 30}, {3, 37, 36}, {4, 27, 41}, {5, 685, 0}, {6, 34, 32}, {7, 35, 33},
    {8, 27, 41}, {9, 1085, 0}, {10, 1064, 1063},
};

} // namespace

CPartyController::CPartyController() : CUIController(UI_CONTROLLER_CLASS_CODE, kId) {}

CUIController* MakePartyController(int32_t controllerId)
{
    return controllerId == CPartyController::kId ? new CPartyController() : nullptr;
}

// ---------------------------------------------------------------- life cycle

void CPartyController::SubscribeEvents()
{
    // Each event comes back to this controller as a data message carrying the command beside it,
    // so a new event needs a row here and a case in OnCommand.
    const struct { S_EVENT_ID event; int32_t command; } rows[] = {
        {kEventPartyInvited, CMD_INVITED},
        {kEventPartyInviteRefused, CMD_INVITE_REFUSED},
        {kEventPartyInviteWithdrawn, CMD_INVITE_WITHDRAWN},
        {kEventPartyFormed, CMD_PARTY_FORMED},
        {kEventPartyDissolved, CMD_PARTY_DISSOLVED},
        {kEventPartyMemberJoined, CMD_MEMBER_JOINED},
        {kEventPartyMemberLeft, CMD_MEMBER_LEFT},
        {kEventPartyMemberRemoved, CMD_MEMBER_REMOVED},
        {kEventPartyLeaderChanged, CMD_LEADER_CHANGED},
        {kEventRaidInvited, CMD_RAID_INVITED},
    };
    for (const auto& row : rows)
        g_EventBus.Subscribe(row.event, S_TASK_MESSAGE(kTaskPartyController, TASK_KIND_DATA, row.command), 1);
}

// Starts with no row selected (-1), no flags and empty frames. The pending invitees are not
// cleared here; Deactivate empties them.
void CPartyController::Activate()
{
    CUIController::Activate();
    m_nInvitationKind = 0;
    m_nFlags = 0;
    m_nSelectedFrame = -1;
    m_nConfirmAction = 0;
    m_bHasCursor = false;
    m_nSameArea = 1;
    for (S_FRAME& frame : m_aFrames)
        frame = S_FRAME{};
}

void CPartyController::Deactivate()
{
    m_Invitees.clear();
    for (S_FRAME& frame : m_aFrames)
        frame = S_FRAME{};
    CUIController::Deactivate();
}

// ---------------------------------------------------------------- member list

int32_t CPartyController::MemberCount() const
{
    return GetPartyControllerSource().CountPartyMembers();
}

// Puts the own player in frame 0 whatever slot they hold: party slots 7, 3, 9 with own id 3 give
// frames 3, 7, 9. Frame numbers therefore differ from party slot numbers, and the two must not be
// mixed.
void CPartyController::RebuildMemberList()
{
    const IPartyControllerSource& source = GetPartyControllerSource();
    for (S_FRAME& frame : m_aFrames)
        frame = S_FRAME{};
    auto add = [this](int32_t id) {
        for (S_FRAME& frame : m_aFrames) {
            // An id of 0 marks a free frame; when none is free, the member is left out.
            if (frame.id == 0) {
                frame = {id, 1};
                return;
            }
        }
    };
    // Two numberings are in use: GetPartyMode gives 1 for a party and 2 for a raid, while
    // GetOwnGroupMode gives 2 for a party and 1 for a raid. In any other party mode the frames
    // stay empty.
    const int32_t mode = source.GetPartyMode();
    const int32_t own = source.GetOwnPlayerId();
    if (mode == 1) {
        add(own);
        for (int slot = 0; slot < kFrames; ++slot) {
            const int32_t id = source.GetPartySlotId(slot);
            // The first empty slot ends the list, so this relies on the slots being filled without
            // gaps.
            if (id == 0)
                break;
            if (id != own)
                add(id);
        }
    } else if (mode == 2) {
        // The own raid party's present members after the own player, in column order.
        add(own);
        int row = -1;
        int ownColumn = -1;
        if (!source.GetOwnRaidPosition(row, ownColumn))
            return;
        for (int column = 0; column < kFrames && source.GetRaidSlotState(row, column) == 1; ++column) {
            const int32_t id = source.GetRaidSlotId(row, column);
            if (column != ownColumn && id != 0)
                add(id);
        }
    }
}

// Looks up the member in a frame. On false, for an index out of range, an empty frame or a
// character not found, the view must not be used.
bool CPartyController::GetFrameCharacter(int index, S_PARTY_CHARACTER_VIEW& view) const
{
    if (index < 0 || index >= kFrames || m_aFrames[index].id == 0)
        return false;
    return GetPartyControllerSource().FindCharacter(m_aFrames[index].id, view);
}

// Goes by column of the own raid row and not by frame, so the own player can turn up at any
// column.
bool CPartyController::GetRaidCharacter(int column, S_PARTY_CHARACTER_VIEW& view) const
{
    const IPartyControllerSource& source = GetPartyControllerSource();
    int row = -1;
    int ownColumn = -1;
    if (column < 0 || column >= kFrames || !source.GetOwnRaidPosition(row, ownColumn))
        return false;
    const int32_t id = source.GetRaidSlotId(row, column);
    return id != 0 && source.FindCharacter(id, view);
}

// Returns the leader's frame, not a party slot. 0 means that the own player leads or that no
// leader is known. A leader missing from the frames gives the first free frame, or kFrames when
// none is free, which callers read as someone else. That needs rebuilt frames: with empty ones a
// missing leader would give 0 too.
int CPartyController::FindLeaderSlot(int32_t mode) const
{
    const IPartyControllerSource& source = GetPartyControllerSource();
    int32_t leader = 0;
    if (mode == 1) {
        leader = source.GetPartySlotId(0);
    } else if (mode == 2) {
        // Slot 0 of the own raid party; the own player always stands in frame 0.
        int row = -1;
        int ownColumn = -1;
        if (source.GetOwnRaidPosition(row, ownColumn)) {
            if (ownColumn == 0)
                return 0;
            leader = source.GetRaidSlotId(row, 0);
        }
    }
    if (leader == 0)
        return 0;
    for (int i = 0; i < kFrames; ++i)
        if (m_aFrames[i].id == leader)
            return i;
    for (int i = 0; i < kFrames; ++i)
        if (m_aFrames[i].id == 0)
            return i;
    return kFrames;
}

// True when a party leader is known and is not the own player. It relies on frame 0 holding the
// own player, so RebuildMemberList has to run before it after a change of members.
bool CPartyController::LeaderElsewhere() const
{
    return GetPartyControllerSource().GetPartySlotId(0) != 0 && FindLeaderSlot(1) != 0;
}

// Redraws the member rows and frames. m_Cursor is loaded before each group of notifications,
// because FillCursorBinding takes the member from there. A frame past the member count gets no
// cursor, and its window is hidden.
void CPartyController::RefreshMemberFrames()
{
    const int32_t ownMode = GetPartyControllerSource().GetOwnGroupMode();
    const int32_t count = MemberCount();
    for (int k = 0; k < kFrames; ++k) {
        m_bHasCursor = false;
        if ((ownMode == 1 || ownMode == 2) && k < count)
            m_bHasCursor = GetFrameCharacter(k, m_Cursor);
        NotifyAll({B(B_ENTRY + k), B(B_LEVEL + k), B(B_FRAME_WINDOW + k), B(B_NAME + k), B(B_LEADER_MARK + k)});
    }
    Notify(B(B_GROUP_AGREES), 0);
    // Runs after the rows, because FillMemberEntry drops invitees who have joined and the button
    // flags depend on how many are left.
    SelectFrame(m_nSelectedFrame);
    m_bHasCursor = false;
}

// Updates the values of the members, such as level, gauges and location, without showing or hiding
// their frames. A member who is not found keeps the values last shown.
void CPartyController::UpdateState()
{
    const IPartyControllerSource& source = GetPartyControllerSource();
    const int32_t ownMode = source.GetOwnGroupMode();
    if (ownMode != 1 && ownMode != 2)
        return;
    for (int k = 0; k < MemberCount() && k < kFrames; ++k) {
        m_bHasCursor = GetFrameCharacter(k, m_Cursor);
        if (m_bHasCursor) {
            m_nSameArea = source.GetOwnLocation() == m_Cursor.nLocation ? 1 : 0;
            NotifyAll({B(B_LEVEL + k), B(B_LEVEL_NUMBER + k), B(B_CLASS_ICON + k), B(B_GAUGE1 + k), B(B_GAUGE2 + k),
                       B(B_STATUS1 + k), B(B_STATUS2 + k), B(B_LOCATION + k)});
        }
        m_bHasCursor = false;
        // With the cursor off this leaves the name's text and just recolours it. m_nSameArea then
        // goes back to 0, so that a next member who is not found gets a grey name.
        Notify(B(B_NAME + k), 0);
        m_nSameArea = 0;
    }
}

// ---------------------------------------------------------------- texts

void CPartyController::ShowText3(int32_t textId, const wchar_t* name, bool twice)
{
    // The flag twice is for texts that take the name in two places. A null text or name is passed
    // on as an empty one.
    wchar_t text[kTextUnits] = {};
    const wchar_t* format = GetText3(textId);
    if (twice)
        FormatText(text, kTextUnits, OrEmpty(format), OrEmpty(name), OrEmpty(name));
    else
        FormatText(text, kTextUnits, OrEmpty(format), OrEmpty(name));
    ShowInfo(text, 1);
}

void CPartyController::ShowErrorCode(int32_t code)
{
    ShowError(OrEmpty(GetIndexedText(code)), 1);
}

void CPartyController::ShowWithdrawnText(int32_t reason, const wchar_t* name)
{
    for (const S_REASON_TEXTS& row : kReasonTexts) {
        if (row.reason != reason)
            continue;
        // The texts for reasons 5, 9 and 10 are given the name twice. A reason outside the table
        // ends at the empty message below.
        ShowText3(row.withdrawn, name, reason == 5 || reason == 9 || reason == 10);
        return;
    }
    ShowInfo(L"", 1);
}

void CPartyController::ShowRefusedText(int32_t reason, const wchar_t* name)
{
    // This reason has no row in the table; its text comes from table 4.
    if (reason == 254) {
        wchar_t text[kTextUnits] = {};
        FormatText(text, kTextUnits, OrEmpty(GetText4(388)), OrEmpty(name));
        ShowInfo(text, 1);
        return;
    }
    for (const S_REASON_TEXTS& row : kReasonTexts) {
        if (row.reason == reason && row.refused != 0) {
            ShowText3(row.refused, name);
            return;
        }
    }
    ShowInfo(L"", 1);
}

// ---------------------------------------------------------------- requests

void CPartyController::SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock& block)
{
    // The router reads the block before the send returns.
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, UI_CONTROLLER_CLASS_CODE, kId, replyCommand, 1,
                           RequestBlockWord(&block));
    // The reply reaches OnCommand under replyCommand, with its status in parameter 6. Since the
    // block is finished with when this call returns, callers may pass a temporary one, and a name
    // address in it has to stay valid just as long.
    SendTaskMessage(request);
}

// Returns 1 when the invitation may be sent, otherwise the code of an error text. The order of the
// tests decides which error is shown when several apply: a player who is not the leader is told so
// before hearing that the party is full.
int CPartyController::CheckInviteTarget(const S_PARTY_CHARACTER_VIEW& character) const
{
    const IPartyControllerSource& source = GetPartyControllerSource();
    if (character.nKind == 3)
        return 2416;
    if (character.nId == source.GetOwnPlayerId())
        return 2412;
    if (LeaderElsewhere())
        return 2408;
    // Pending invitations take up places too: 2 members and 2 pending make 4 and pass, while 2
    // members and 3 pending make 5 and are refused.
    if (static_cast<int>(m_Invitees.size()) + MemberCount() > 4)
        return 2409;
    if (FindInvitee(character.nId) >= 0)
        return 2404;
    for (int slot = 0; slot < MemberCount(); ++slot)
        if (source.GetPartySlotId(slot) == character.nId)
            return 2405;
    return 1;
}

// In a raid the character goes to the source without the checks made here. In the party case an id
// of 0 or below is dropped without a message.
void CPartyController::InviteCharacter(const S_PARTY_CHARACTER_VIEW& character)
{
    if (GetPartyControllerSource().GetOwnGroupMode() == 1) {
        GetPartyControllerSource().RaidInviteCharacter(character.nId);
        return;
    }
    const int code = CheckInviteTarget(character);
    if (code != 1) {
        ShowErrorCode(code);
        return;
    }
    if (character.nId > 0)
        SendRequest(5122, REPLY_INVITE, CRequestBlock().AddWord(character.nId));
}

// A character known here with loaded details is invited by id and passes through CheckInviteTarget
// first. Any other name is sent as it is, without those checks, and an empty one is ignored.
void CPartyController::InviteByName(const wchar_t* name)
{
    if (IsEmpty(name))
        return;
    IPartyControllerSource& source = GetPartyControllerSource();
    S_PARTY_CHARACTER_VIEW character;
    if (source.FindCharacterByName(name, character) && character.nId != 0 && character.bDetailsLoaded) {
        InviteCharacter(character);
        return;
    }
    if (source.GetOwnGroupMode() == 1)
        source.RaidInviteByName(name);
    else
        SendRequest(5123, REPLY_INVITE_BY_NAME, CRequestBlock().AddAddress(name));
}

void CPartyController::InviteTarget()
{
    IPartyControllerSource& source = GetPartyControllerSource();
    S_PARTY_CHARACTER_VIEW target;
    if (source.GetTargetCharacter(target)) {
        if (source.GetOwnGroupMode() == 1)
            source.RaidInviteCharacter(target.nId);
        else
            InviteCharacter(target);
        return;
    }
    // The missing target is reported by this controller for a party; in a raid, and also without
    // any group, the source reports it.
    if (source.GetOwnGroupMode() == 2)
        ShowErrorCode(2403);
    else
        source.RaidShowNoTargetError();
}

void CPartyController::InviteById(int32_t id)
{
    S_PARTY_CHARACTER_VIEW character;
    if (GetPartyControllerSource().FindCharacter(id, character))
        InviteCharacter(character);
}

// Common path of cancelling, kicking and changing the leader by name. The order matters: a raid
// goes to the source before the party checks, code 2420 covers a party mode of raid while the own
// group mode says otherwise, and a player who is not the leader is stopped before the name is
// searched.
void CPartyController::RunNameCommand(ENameCommand command, const wchar_t* name)
{
    IPartyControllerSource& source = GetPartyControllerSource();
    if (IsEmpty(name)) {
        ShowErrorCode(2403);
        return;
    }
    if (source.GetOwnGroupMode() == 1) {
        switch (command) {
        case NAME_CANCEL_INVITE: source.RaidCancelInvitationByName(name); break;
        case NAME_KICK: source.RaidKickByName(name); break;
        default: source.RaidChangeLeaderByName(name); break;
        }
        return;
    }
    if (source.GetPartyMode() == 2) {
        ShowErrorCode(2420);
        return;
    }
    if (LeaderElsewhere()) {
        ShowErrorCode(2408);
        return;
    }
    if (command == NAME_CANCEL_INVITE) {
        // Case is ignored in the match. A name that fits no pending invitee ends without a
        // message, while the member search below reports 2419.
        for (const S_PENDING_INVITEE& invitee : m_Invitees) {
            if (SameNameIgnoringCase(invitee.name, name)) {
                SendRequest(5125, REPLY_CANCEL_INVITE, CRequestBlock().AddWord(invitee.id));
                return;
            }
        }
        return;
    }
    for (int slot = 0; slot < MemberCount(); ++slot) {
        S_PARTY_CHARACTER_VIEW member;
        if (source.FindCharacter(source.GetPartySlotId(slot), member) && SameNameIgnoringCase(member.pName, name)) {
            if (command == NAME_KICK)
                SendRequest(5131, REPLY_KICK, CRequestBlock().AddWord(member.nId));
            else
                SendRequest(5130, REPLY_CHANGE_LEADER, CRequestBlock().AddWord(member.nId));
            return;
        }
    }
    ShowErrorCode(2419);
}

void CPartyController::CancelInvitationByName(const wchar_t* name)
{
    RunNameCommand(NAME_CANCEL_INVITE, name);
}

void CPartyController::KickMemberByName(const wchar_t* name)
{
    RunNameCommand(NAME_KICK, name);
}

void CPartyController::ChangeLeaderByName(const wchar_t* name)
{
    RunNameCommand(NAME_CHANGE_LEADER, name);
}

// Sends the request; the member list changes when the answer arrives. The leave flag is cleared at
// once so that the button cannot send a second request, and OnLeaveReply sets it again on failure.
void CPartyController::LeaveParty()
{
    IPartyControllerSource& source = GetPartyControllerSource();
    const int32_t mode = source.GetPartyMode();
    if (mode == 1) {
        SendRequest(5129, REPLY_LEAVE, CRequestBlock());
    } else if (mode == 2) {
        source.RaidLeaveOwnParty();
    } else {
        ShowErrorCode(2407);
        return;
    }
    m_nFlags &= ~static_cast<uint32_t>(FLAG_LEAVE);
    Notify(B(B_LEAVE_BUTTON), 0);
}

// Keeps the inviter's id and name after sending, because the reply handler still shows the name
// and then calls CloseInvitation. Both answer buttons are disabled in the meantime, so that the
// invitation gets one answer.
void CPartyController::AcceptInvitation()
{
    if (m_nInviterId == 0)
        return;
    SendRequest(5128, REPLY_ACCEPT, CRequestBlock().AddWord(m_nInviterId));
    m_nFlags &= ~static_cast<uint32_t>(FLAG_ACCEPT | FLAG_DECLINE);
    NotifyAll({B(B_ACCEPT2), B(B_DECLINE2)});
}

void CPartyController::DeclineInvitation()
{
    if (m_nInviterId == 0)
        return;
    SendRequest(5124, REPLY_DECLINE, CRequestBlock().AddWord(m_nInviterId).AddWord(0));
    m_nFlags &= ~static_cast<uint32_t>(FLAG_ACCEPT | FLAG_DECLINE);
    NotifyAll({B(B_ACCEPT2), B(B_DECLINE2)});
}

void CPartyController::CloseInvitation()
{
    // The id has to be cleared before the notification, since FillActionBinding hides the
    // invitation window when no inviter is set. The two flags are then set again, ready for the
    // next invitation.
    m_nInviterId = 0;
    std::fill(std::begin(m_szInviterName), std::end(m_szInviterName), L'\0');
    Notify(B(B_INVITATION), 0);
    m_nFlags |= FLAG_ACCEPT | FLAG_DECLINE;
    NotifyAll({B(B_ACCEPT2), B(B_DECLINE2)});
}

// Forgets the inviter without a notification, so an open invitation window stays until
// B_INVITATION is next notified.
void CPartyController::ClearInvitation()
{
    m_nInviterId = 0;
    std::fill(std::begin(m_szInviterName), std::end(m_szInviterName), L'\0');
}

// Works out which action buttons the chosen list row allows. A negative index clears those flags
// but leaves m_nSelectedFrame as it was.
void CPartyController::SelectFrame(int32_t index)
{
    m_nFlags &= ~static_cast<uint32_t>(FLAG_CANCEL_INVITE | FLAG_KICK | FLAG_CHANGE_LEADER);
    // Notified here as well as at the end, because the early returns below would otherwise leave
    // buttons enabled for the previous row.
    NotifyAll({B(B_CANCEL_BUTTON), B(B_KICK_BUTTON), B(B_LEADER_BUTTON), B(B_LEAVE_BUTTON)});
    if (index < 0)
        return;
    m_nSelectedFrame = index;
    const IPartyControllerSource& source = GetPartyControllerSource();
    // In a raid only the raid's leader manages members and invitations here.
    if (source.GetPartyMode() == 2 && !source.IsPlayerRaidPartyLeader())
        return;
    const int32_t count = MemberCount();
    const int32_t pending = static_cast<int32_t>(m_Invitees.size());
    // Without a party, row 0 is the own player and the pending invitees start at row 1.
    if (count == 0) {
        if (index >= 1 && index - 1 < pending)
            m_nFlags |= FLAG_CANCEL_INVITE;
    } else if (count >= 2 && !LeaderElsewhere() && source.GetPartySlotId(0) == source.GetOwnPlayerId()) {
        // With 3 members and 1 invitee, rows 1 and 2 allow kicking and a leader change, row 3
        // allows cancelling and row 4 nothing. Row 0 is the own player, who holds slot 0 as
        // leader.
        if (index >= 1 && index <= count - 1)
            m_nFlags |= FLAG_KICK | FLAG_CHANGE_LEADER;
        else if (index >= count && index - count < pending)
            m_nFlags |= FLAG_CANCEL_INVITE;
    }
    NotifyAll({B(B_CANCEL_BUTTON), B(B_KICK_BUTTON), B(B_LEADER_BUTTON), B(B_LEAVE_BUTTON)});
}

// With keep at 0 all flags and the radio selection are cleared; any other value just brings the
// leave flag in line with the party mode. Clearing also drops the accept and decline flags, which
// B_INVITATION sets again when an invitation is shown.
void CPartyController::ResetActionButtons(int keep)
{
    if (keep == 0) {
        m_nFlags = 0;
        Notify(B(B_RADIO), 0);
    }
    const int32_t mode = GetPartyControllerSource().GetPartyMode();
    if (mode == 1 || mode == 2)
        m_nFlags |= FLAG_LEAVE;
    else
        m_nFlags &= ~static_cast<uint32_t>(FLAG_LEAVE);
    NotifyAll({B(B_CANCEL_BUTTON), B(B_LEADER_BUTTON), B(B_LEAVE_BUTTON), B(B_KICK_BUTTON)});
}

// ---------------------------------------------------------------- confirmations

void CPartyController::CloseConfirmation()
{
    Notify(B(B_CONFIRM_CLOSE), 0);
}

// Tells whether an event has made the open confirmation pointless, so that the caller can close
// it. The kind picks the rule, and an unlisted kind gives false. The name is compared with the one
// stored when the box was opened.
bool CPartyController::ConfirmMatchesKick(const wchar_t* name, int kind)
{
    const bool equal = SameName(name, m_szConfirmName);
    switch (kind) {
    case 5: return m_nConfirmAction == B(B_ACTION_CANCEL) && equal;
    // The range test relies on the cancel, kick and leader actions having consecutive numbers,
    // 0x09 to 0x0B.
    case 10: return m_nConfirmAction >= B(B_ACTION_CANCEL) && m_nConfirmAction <= B(B_ACTION_LEADER);
    case 11:
        // This test also acts: outside a plain party it notifies the formation controller, even
        // when the result is then false.
        if (GetPartyControllerSource().GetPartyMode() != 1)
            NotifyOther(kFormationControllerId, 0x0B);
        return (m_nConfirmAction == B(B_ACTION_KICK) || m_nConfirmAction == B(B_ACTION_LEADER)) && equal;
    default: return false;
    }
}

// The same question for a member who goes. OnMemberLeft uses kind 9, which asks whether a kick or
// leader change of that very member is being confirmed, and brings the notification in
// ConfirmMatchesKick with it.
bool CPartyController::ConfirmMatchesDeparture(const wchar_t* name, int kind)
{
    switch (kind) {
    case 4:
    case 8: return m_nConfirmAction == B(B_ACTION_CANCEL) && SameName(name, m_szConfirmName);
    case 6: return true;
    case 9: return ConfirmMatchesKick(name, 11);
    case 11: return m_nConfirmAction == B(B_ACTION_LEAVE) && GetPartyControllerSource().GetPartyMode() != 1;
    default: return false;
    }
}

bool CPartyController::ConfirmMatchesRaidChange(const wchar_t* name, int kind)
{
    const int32_t action = m_nConfirmAction;
    switch (kind) {
    // Kinds 2 and 13 go by the action alone; the name counts in kind 14.
    case 2: return action == B(B_ACTION_CANCEL);
    case 13: return action >= B(B_ACTION_CANCEL) && action <= B(B_ACTION_LEADER);
    case 14: return (action == B(B_ACTION_KICK) || action == B(B_ACTION_LEADER)) && SameName(name, m_szConfirmName);
    default: return false;
    }
}

bool CPartyController::ConfirmMatchesRaidEvent(const wchar_t* name, int kind)
{
    const IPartyControllerSource& source = GetPartyControllerSource();
    const int32_t action = m_nConfirmAction;
    const int32_t mode = source.GetPartyMode();
    const bool onMember = action == B(B_ACTION_KICK) || action == B(B_ACTION_LEADER);
    switch (kind) {
    case 9: return action >= B(B_ACTION_CANCEL) && action <= B(B_ACTION_LEADER);
    case 10: return onMember && SameName(name, m_szConfirmName);
    // The range runs from the leave action up to the leader action, 0x08 to 0x0B, and so covers
    // the four questions the box can ask.
    case 12: return action >= B(B_ACTION_LEAVE) && action <= B(B_ACTION_LEADER) && mode != 1;
    case 14: return action == B(B_ACTION_LEAVE) && mode != 2;
    case 15: return action == B(B_ACTION_LEAVE) && mode != 1 && mode != 2;
    case 16: {
        if (!onMember)
            return false;
        // A kick or leader change is pointless once the named member holds no party slot, so
        // finding the name means that the box stays.
        for (int slot = 0; slot < MemberCount(); ++slot) {
            S_PARTY_CHARACTER_VIEW member;
            if (source.FindCharacter(source.GetPartySlotId(slot), member) && SameName(member.pName, m_szConfirmName))
                return false;
        }
        return true;
    }
    default: return false;
    }
}

// ---------------------------------------------------------------- invitees

int CPartyController::FindInvitee(int32_t id) const
{
    for (size_t i = 0; i < m_Invitees.size(); ++i)
        if (m_Invitees[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Adds a row for an invitation that was sent. Without a name the character is looked up by id, and
// when that fails nothing is added. It does not test for duplicates; OnInviteReply does so before
// the call.
void CPartyController::AddPendingInvitee(const wchar_t* name, int32_t id)
{
    S_PENDING_INVITEE invitee;
    invitee.id = id;
    if (!IsEmpty(name)) {
        CopyShort(invitee.name, name);
    } else {
        S_PARTY_CHARACTER_VIEW character;
        if (!GetPartyControllerSource().FindCharacter(id, character))
            return;
        CopyShort(invitee.name, IsEmpty(character.pName) ? GetText3(kTextNoName) : character.pName);
    }
    m_Invitees.push_back(invitee);
    ShowText3(25, invitee.name);
    RefreshMemberFrames();
}

void CPartyController::OnInviteReply(const wchar_t* name, int32_t id, int32_t status)
{
    // Status 1 is success and other values serve as error text codes, except 2421 and 2422, whose
    // texts 404 and 405 are in table 4.
    if (status != 1) {
        if (status == 2421 || status == 2422) {
            ShowError(OrEmpty(GetText4(status == 2421 ? 404 : 405)), 1);
            return;
        }
        ShowErrorCode(status);
        return;
    }
    // A second reply for an invitee already listed adds no second row.
    if (id != 0 && FindInvitee(id) < 0)
        AddPendingInvitee(name, id);
}

// ---------------------------------------------------------------- event commands

void CPartyController::OnInvitationRefused()
{
    int32_t id = 0;
    int32_t reason = 0;
    GetPartyControllerSource().GetSubject(id, reason);
    const int index = FindInvitee(id);
    if (index < 0)
        return;
    // A copy, so that the name does not depend on the list while controls are being notified.
    const S_PENDING_INVITEE invitee = m_Invitees[static_cast<size_t>(index)];
    ShowRefusedText(reason, invitee.name);
    // A box that asks whether to cancel this same invitation has nothing left to cancel.
    if (m_nConfirmAction == B(B_ACTION_CANCEL) && SameName(invitee.name, m_szConfirmName))
        CloseConfirmation();
    m_Invitees.erase(m_Invitees.begin() + index);
    RefreshMemberFrames();
}

void CPartyController::OnPartyFormed()
{
    // The frames come first, because FindLeaderSlot searches them. Text 48 is shown when the own
    // player leads or no leader is known.
    RebuildMemberList();
    if (GetPartyControllerSource().GetPartySlotId(0) == 0 || FindLeaderSlot(1) == 0)
        ShowText3(48);
    // Set before the refresh, whose SelectFrame call notifies the leave button.
    m_nFlags |= FLAG_LEAVE;
    RefreshMemberFrames();
    NotifyOther(kFormationControllerId, 0x03);
    Notify(B(B_SHOW_WINDOW), 0);
    GetPartyControllerSource().OnGroupChanged();
    GetPartyControllerSource().RequestBoard();
    CloseConfirmation();
}

void CPartyController::OnPartyDissolved()
{
    RebuildMemberList();
    ShowText3(49);
    Notify(B(B_RADIO), 0);
    // Cleared before the refresh, so that the action buttons are drawn disabled. The pending
    // invitees are kept, and without a group the refresh lists them below the own player.
    m_nFlags = 0;
    RefreshMemberFrames();
    NotifyAll({B(B_HIDE_WINDOW), B(B_CONFIRM_CLOSE)});
    NotifyOther(kFormationControllerId, 0x0B);
    NotifyOther(kFormationControllerId, 0x03);
    GetPartyControllerSource().OnGroupChanged();
}

// The newcomer's entry in m_Invitees is not removed here: FillMemberEntry does it during the
// refresh. A box asking to cancel that invitation is closed.
void CPartyController::OnMemberJoined()
{
    int32_t id = 0;
    int32_t reason = 0;
    const wchar_t* subject = GetPartyControllerSource().GetSubject(id, reason);
    RebuildMemberList();
    ShowText3(39, subject);
    if (m_nConfirmAction == B(B_ACTION_CANCEL) && SameName(subject, m_szConfirmName))
        CloseConfirmation();
    m_nFlags |= FLAG_LEAVE;
    RefreshMemberFrames();
}

void CPartyController::OnMemberLeft()
{
    int32_t id = 0;
    int32_t reason = 0;
    const wchar_t* subject = GetPartyControllerSource().GetSubject(id, reason);
    RebuildMemberList();
    ShowText3(43, subject);
    if (ConfirmMatchesDeparture(subject, 9))
        CloseConfirmation();
    RefreshMemberFrames();
    NotifyOther(kFieldMapControllerId, 0x02);
}

void CPartyController::OnMemberRemoved()
{
    int32_t id = 0;
    int32_t reason = 0;
    IPartyControllerSource& source = GetPartyControllerSource();
    const wchar_t* subject = source.GetSubject(id, reason);
    RebuildMemberList();
    // If the party still exists, another member was removed and the text names them. Otherwise the
    // own player is out, so the flags and the radio selection are cleared.
    if (source.GetPartyMode() == 1) {
        ShowText3(45, subject);
        NotifyOther(kFieldMapControllerId, 0x02);
    } else {
        ShowText3(44);
        m_nFlags = 0;
        Notify(B(B_RADIO), 0);
        source.OnGroupChanged();
    }
    RefreshMemberFrames();
    // The question whether to leave is void once the party is gone.
    if (m_nConfirmAction == B(B_ACTION_LEAVE) && source.GetPartyMode() != 1)
        CloseConfirmation();
}

// Serves both the event and the successful reply to the player's own request. When someone else
// leads, an open cancel, kick or leader question is closed, because those are the leader's
// actions, and leaving is the one action still enabled.
void CPartyController::OnLeaderChanged()
{
    IPartyControllerSource& source = GetPartyControllerSource();
    RebuildMemberList();
    if (LeaderElsewhere()) {
        S_PARTY_CHARACTER_VIEW leader;
        if (source.FindCharacter(source.GetPartySlotId(0), leader)) {
            if (m_nConfirmAction >= B(B_ACTION_CANCEL) && m_nConfirmAction <= B(B_ACTION_LEADER))
                CloseConfirmation();
            if (!IsEmpty(leader.pName))
                ShowText3(47, leader.pName);
        }
        m_nFlags = FLAG_LEAVE;
        Notify(B(B_RADIO), 0);
    } else {
        ShowText3(46);
    }
    RefreshMemberFrames();
    NotifyOther(kFormationControllerId, 0x03);
    NotifyOther(kFieldMapControllerId, 0x02);
}

void CPartyController::OnLeaveReply(int32_t status)
{
    // A refusal gives back the leave button that LeaveParty disabled.
    if (status != 1) {
        ShowErrorCode(status);
        m_nFlags |= FLAG_LEAVE;
        Notify(B(B_LEAVE_BUTTON), 0);
        return;
    }
    RebuildMemberList();
    ShowText3(42);
    Notify(B(B_RADIO), 0);
    m_nFlags = 0;
    RefreshMemberFrames();
    NotifyOther(kFormationControllerId, 0x03);
    GetPartyControllerSource().OnGroupChanged();
    Notify(B(B_CONFIRM_CLOSE), 0);
    NotifyOther(kFormationControllerId, 0x0B);
}

// The invitee is dropped when the reply confirms it and not when the request is sent, so a failed
// cancel leaves the row in place.
void CPartyController::OnCancelInvitationReply(int32_t id, int32_t status)
{
    if (status != 1) {
        ShowErrorCode(status);
        return;
    }
    const int index = FindInvitee(id);
    if (index < 0)
        return;
    const S_PENDING_INVITEE invitee = m_Invitees[static_cast<size_t>(index)];
    ShowText3(26, invitee.name);
    if (m_nConfirmAction == B(B_ACTION_CANCEL) && SameName(invitee.name, m_szConfirmName))
        CloseConfirmation();
    m_Invitees.erase(m_Invitees.begin() + index);
    RefreshMemberFrames();
}

void CPartyController::OnKickReply(const wchar_t* name, int32_t status)
{
    if (status != 1) {
        ShowErrorCode(status);
        return;
    }
    RebuildMemberList();
    // The text and the check of the open box need the name; the rebuild and the refresh are done
    // without it too.
    if (!IsEmpty(name)) {
        ShowText3(45, name);
        if (ConfirmMatchesKick(name, 11))
            CloseConfirmation();
    }
    RefreshMemberFrames();
}

int CPartyController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    IPartyControllerSource& source = GetPartyControllerSource();
    // Usable as a text pointer just for commands that pass a name. Others, such as CMD_INVITE_ID,
    // carry a number in the same parameter, so it must not be read before the command is known.
    const auto* word0 = reinterpret_cast<const wchar_t*>(msg.anParam[0]);
    const int32_t status = static_cast<int32_t>(msg.anParam[6]);
    int32_t subjectId = 0;
    int32_t reason = 0;
    switch (msg.nSubId) {
    case CMD_INVITED:
    case CMD_RAID_INVITED: {
        const wchar_t* subject = source.GetSubject(subjectId, reason);
        m_nInvitationKind = msg.nSubId == CMD_INVITED ? 1 : 2;
        if (msg.nSubId == CMD_RAID_INVITED && subjectId == 0)
            break;
        m_nInviterId = subjectId;
        CopyShort(m_szInviterName, IsEmpty(subject) ? GetText3(kTextNoName) : subject);
        if (msg.nSubId == CMD_INVITED)
            ShowText3(23, m_szInviterName);
        else
            ShowText3(58, IsEmpty(subject) ? GetText3(kTextNoName) : subject);
        Notify(B(B_INVITATION), 0);
        break;
    }
    case CMD_INVITE_REFUSED: OnInvitationRefused(); break;
    case CMD_INVITE_WITHDRAWN:
        source.GetSubject(subjectId, reason);
        // A withdrawal counts when it comes from the inviter now shown and for a party; one that
        // belongs to an earlier invitation is ignored. With the id cleared, the notification hides
        // the window.
        if (m_nInvitationKind == 1 && subjectId == m_nInviterId) {
            ShowWithdrawnText(reason, m_szInviterName);
            m_nInviterId = 0;
            Notify(B(B_INVITATION), 0);
        }
        break;
    case CMD_PARTY_FORMED: OnPartyFormed(); break;
    case CMD_PARTY_DISSOLVED: OnPartyDissolved(); break;
    case CMD_MEMBER_JOINED: OnMemberJoined(); break;
    case CMD_MEMBER_LEFT: OnMemberLeft(); break;
    case CMD_MEMBER_REMOVED: OnMemberRemoved(); break;
    case CMD_LEADER_CHANGED: OnLeaderChanged(); break;
    case CMD_INVITE_MENU:
    case CMD_INVITE_WORD:
        if (!IsEmpty(word0))
            InviteByName(word0);
        else
            InviteTarget();
        break;
    case CMD_INVITE_ID: InviteById(static_cast<int32_t>(msg.anParam[0])); break;
    case CMD_CANCEL_INVITE_WORD: CancelInvitationByName(word0); break;
    case CMD_CHANGE_LEADER_WORD: ChangeLeaderByName(word0); break;
    case CMD_LEAVE_PARTY_WORD:
        if (source.GetOwnGroupMode() == 2)
            LeaveParty();
        else if (source.GetOwnGroupMode() == 1)
            source.RaidLeaveOwnParty();
        break;
    case CMD_LEAVE_RAID_WORD: source.RaidLeave(); break;
    case CMD_KICK_WORD: KickMemberByName(word0); break;
    case CMD_KICK_PARTY_WORD: source.RaidRemoveParty(word0); break;
    case REPLY_INVITE: OnInviteReply(nullptr, static_cast<int32_t>(msg.anParam[0]), status); break;
    case REPLY_INVITE_BY_NAME: OnInviteReply(word0, static_cast<int32_t>(msg.anParam[1]), status); break;
    case REPLY_ACCEPT:
        // The text is shown before CloseInvitation, which wipes the inviter's name.
        if (status == 1)
            ShowText3(38, m_szInviterName);
        else if (status == 2421 || status == 2422)
            ShowError(OrEmpty(GetText4(403)), 1);
        else
            ShowErrorCode(status);
        CloseInvitation();
        break;
    case REPLY_DECLINE:
        if (status == 1)
            ShowText3(40, m_szInviterName);
        else
            ShowErrorCode(status);
        CloseInvitation();
        break;
    case REPLY_LEAVE: OnLeaveReply(status); break;
    case REPLY_CANCEL_INVITE: OnCancelInvitationReply(static_cast<int32_t>(msg.anParam[0]), status); break;
    case REPLY_KICK: OnKickReply(reinterpret_cast<const wchar_t*>(msg.anParam[1]), status); break;
    case REPLY_CHANGE_LEADER:
        if (status == 1) {
            OnLeaderChanged();
            NotifyOther(kFormationControllerId, 0x0B);
        } else {
            ShowErrorCode(status);
        }
        break;
    case CMD_CONFIRM_OK:
        // Acts on the name stored by ShowConfirm and not on the row now selected, so a list that
        // has shifted while the box was open does not turn the action on someone else.
        if (m_nConfirmAction == B(B_ACTION_LEAVE))
            LeaveParty();
        else if (m_nConfirmAction == B(B_ACTION_CANCEL))
            CancelInvitationByName(m_szConfirmName);
        else if (m_nConfirmAction == B(B_ACTION_KICK))
            KickMemberByName(m_szConfirmName);
        else if (m_nConfirmAction == B(B_ACTION_LEADER))
            ChangeLeaderByName(m_szConfirmName);
        break;
    default: break;
    }
    return 1;
}

// ---------------------------------------------------------------- controls

int CPartyController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // These are the numbers of incoming clicks, so the constants stand for other things than in
    // Notify: 0 accepts and 1 declines, as InvitationAnswerBinding assigns them, 2 chooses a list
    // row, and 3 to 7 are the member frames.
    const int32_t n = entry.nBindingId - B(0);
    IPartyControllerSource& source = GetPartyControllerSource();
    if (n == B_INVITATION) {
        AcceptInvitation();
    } else if (n == B_INVITATION_TEXT) {
        DeclineInvitation();
    } else if (n == B_ACCEPT) {
        SelectFrame(entry.anValues[0]);
    } else if (n >= 0x03 && n <= 0x07) {
        const int k = n - 0x03;
        const int32_t ownMode = source.GetOwnGroupMode();
        S_PARTY_CHARACTER_VIEW character;
        if (((ownMode == 2 && k < MemberCount()) || ownMode == 1) && GetFrameCharacter(k, character)) {
            if (CUIMode::Get().GetMode() == UI_MODE_TARGET_1) {
                // A skill or item waits for its target: the member becomes it.
                if (CSkillSlotController* slots = FindSkillSlotController())
                    slots->OnTargetChosen(character.nId);
            } else if (character.nLocation == source.GetOwnLocation()) {
                // A plain click makes the member the target when both are at the same location; a
                // member elsewhere is ignored.
                source.SelectTarget(character.nId);
            }
        }
    } else if (n == 0x0C || n == 0x0D) {
        ShowConditionPopup(entry.anValues[0], entry.anValues[1]);
    } else if (n >= B_ACTION_LEAVE && n <= B_ACTION_LEADER) {
        m_nConfirmAction = entry.nBindingId;
        // The 1 asks for the box to open. If it is open already, ShowConfirm closes it instead.
        Notify(B(B_CONFIRM), 1);
    }
    return 1;
}

void CPartyController::ShowConditionPopup(int32_t frame, int32_t index)
{
    const IPartyControllerSource& source = GetPartyControllerSource();
    const int32_t ownMode = source.GetOwnGroupMode();
    S_PARTY_CHARACTER_VIEW character;
    if ((ownMode != 1 && ownMode != 2) || !GetFrameCharacter(frame, character))
        return;
    // Skill 0 means that there is nothing to show for this index, and the popup is then left as it
    // is.
    const int32_t skill = source.GetConditionSkill(character.nId, index);
    auto* popup = dynamic_cast<CSkillInfoPopup*>(g_UIPopupHost.GetPopup(CSkillInfoPopup::kPopupKind));
    if (skill != 0 && popup != nullptr)
        popup->Fill(skill, 1);
}

void CPartyController::NotifyAll(std::initializer_list<int32_t> bindings)
{
    for (int32_t binding : bindings)
        Notify(binding, 0);
}

void CPartyController::NotifyOther(int32_t controllerId, int32_t n)
{
    // The number is combined with the other controller's id, so it counts in that controller's own
    // table. Without such a controller nothing happens.
    if (CUIController* other = g_UIControllerManager.GetController(controllerId))
        other->Notify(MakeBindingId(controllerId, n), 0);
}

// Fills list row k: members first, then pending invitees in grey. With no group, row 1 is invitee
// 0; with 3 members, row 4 is invitee 1. A party's members are taken by slot and not by frame,
// which matches the rows used in SelectFrame and ShowConfirm.
void CPartyController::FillMemberEntry(CUIElement& control, int k)
{
    const IPartyControllerSource& source = GetPartyControllerSource();
    const int32_t ownMode = source.GetOwnGroupMode();
    const wchar_t* name = nullptr;
    uint32_t colour = kWhite;
    S_PARTY_CHARACTER_VIEW character;
    const int32_t count = MemberCount();
    if (ownMode == 0) {
        if (k == 0) {
            if (source.FindCharacter(source.GetOwnPlayerId(), character))
                name = character.pName;
        } else if (k - 1 < static_cast<int>(m_Invitees.size())) {
            name = m_Invitees[static_cast<size_t>(k - 1)].name;
            colour = kGrey;
        }
    } else if (ownMode == 2) {
        if (k < count) {
            const int32_t id = source.GetPartySlotId(k);
            if (source.FindCharacter(id, character))
                name = character.pName;
            const int invitee = FindInvitee(id);
            // An invitee who now holds a slot is no longer pending. RefreshMemberFrames notifies
            // the rows in rising order, so the member rows have cleaned the list before the first
            // pending row reads it.
            if (invitee >= 0)
                m_Invitees.erase(m_Invitees.begin() + invitee);
        } else if (k - count < static_cast<int>(m_Invitees.size())) {
            name = m_Invitees[static_cast<size_t>(k - count)].name;
            colour = kGrey;
        }
    } else if (ownMode == 1) {
        if (k < count && GetRaidCharacter(k, character))
            name = character.pName;
    } else {
        return;
    }
    // A row without a name is hidden whatever its control type; the text and colour below go to
    // labels alone.
    if (IsEmpty(name)) {
        control.SetVisible(false);
        return;
    }
    if (control.GetTypeCode() == UI_CONTROL_LABEL) {
        auto& label = static_cast<CUILabel&>(control);
        label.SetText(name);
        label.SetTextColour(CColor32::FromArgb(colour));
    }
    control.SetVisible(true);
}

void CPartyController::FillMemberLevel(CUIElement& control, int k)
{
    if (control.GetTypeCode() != UI_CONTROL_LABEL)
        return;
    const IPartyControllerSource& source = GetPartyControllerSource();
    const int32_t ownMode = source.GetOwnGroupMode();
    S_PARTY_CHARACTER_VIEW character;
    bool found = false;
    if (ownMode == 0)
        found = k == 0 && source.FindCharacter(source.GetOwnPlayerId(), character);
    else if (ownMode == 2)
        found = source.FindCharacter(source.GetPartySlotId(k), character);
    else if (ownMode == 1)
        found = GetRaidCharacter(k, character);
    // Level 0 is treated as unknown and hides the label instead of showing a zero.
    if (!found || character.nLevel == 0) {
        control.SetVisible(false);
        return;
    }
    wchar_t text[64] = {};
    FormatText(text, 64, OrEmpty(GetText3(379)), character.nLevel);
    static_cast<CUILabel&>(control).SetText(text);
    control.SetVisible(true);
}

// Fills one control from m_Cursor, which RefreshMemberFrames or UpdateState has loaded. Without a
// cursor the values stay as they are and just the text colours change.
void CPartyController::FillCursorBinding(CUIElement& control, int32_t n)
{
    const IPartyControllerSource& source = GetPartyControllerSource();
    const int32_t type = control.GetTypeCode();
    const CColor32 colour = CColor32::FromArgb(m_nSameArea ? kWhite : kGrey);
    if (n >= B_NAME && n < B_NAME + kFrames) {
        if (type != UI_CONTROL_LABEL)
            return;
        auto& label = static_cast<CUILabel&>(control);
        if (m_bHasCursor)
            label.SetText(OrEmpty(m_Cursor.pName));
        label.SetTextColour(colour);
    } else if (n >= B_LEVEL_NUMBER && n < B_LEVEL_NUMBER + kFrames) {
        if (type == UI_CONTROL_NUMBER_LABEL && m_bHasCursor)
            static_cast<CUINumberLabel&>(control).SetValue(m_Cursor.nLevel);
        if (type == UI_CONTROL_NUMBER_LABEL || type == UI_CONTROL_LABEL)
            static_cast<CUILabel&>(control).SetTextColour(colour);
    } else if ((n >= B_GAUGE1 && n < B_GAUGE1 + kFrames) || (n >= B_GAUGE2 && n < B_GAUGE2 + kFrames)) {
        if (type != UI_CONTROL_GAUGE || !m_bHasCursor)
            return;
        const bool first = n < B_GAUGE2;
        const int32_t value = first ? m_Cursor.nGauge1 : m_Cursor.nGauge2;
        const int32_t maximum = first ? m_Cursor.nGauge1Max : m_Cursor.nGauge2Max;
        auto& gauge = static_cast<CUIGauge&>(control);
        // The gauge of a member elsewhere is emptied. Otherwise a negative value leaves the gauge
        // alone, and a maximum of 0 or less keeps the former one. The maximum is set before the
        // value, so that the value meets the right range.
        if (!m_nSameArea) {
            gauge.SetValue(0);
            return;
        }
        if (value < 0)
            return;
        if (maximum > 0)
            gauge.SetMax(maximum);
        gauge.SetValue(value);
    } else if (n >= B_CLASS_ICON && n < B_CLASS_ICON + kFrames) {
        if (type != UI_CONTROL_IMAGE_BUTTON || !m_bHasCursor)
            return;
        const bool known = m_Cursor.nClass >= 1 && m_Cursor.nClass <= kClassCount;
        const int image = m_nSameArea && known ? kFirstClassIcon + m_Cursor.nClass : kFarIcon;
        static_cast<CUIImageButton&>(control).SetIconById(image, kClassIconWidth, kClassIconHeight);
    } else if (n >= B_LOCATION && n < B_LOCATION + kFrames) {
        if (type != UI_CONTROL_LABEL || !m_bHasCursor)
            return;
        if (m_nSameArea) {
            control.SetVisible(false);
            return;
        }
        wchar_t mapName[64] = {};
        wchar_t text[256] = {};
        // The map number sits in bits 20 and up, and the low 14 bits hold a second number:
        // 0x00500003 gives map 5 and number 3. When the map has no name, the text stays empty and
        // the label is still shown.
        if (source.GetMapName(m_Cursor.nLocation >> 20, mapName, 64))
            FormatText(text, 256, OrEmpty(GetText3(536)), static_cast<const wchar_t*>(mapName),
                       static_cast<int32_t>(m_Cursor.nLocation & 0x3FFF));
        static_cast<CUILabel&>(control).SetText(text);
        control.SetVisible(true);
    }
    // The status-effect controls of type code 29 are not filled here: no control of this
    // program carries that type.
}

void CPartyController::FillActionBinding(CUIElement& control, int32_t n, int force)
{
    const IPartyControllerSource& source = GetPartyControllerSource();
    const int32_t type = control.GetTypeCode();
    auto enable = [&](uint32_t flag) {
        // A cleared flag disables the button; a control of another type is left alone.
        if (type == UI_CONTROL_TEXT_BUTTON)
            static_cast<CUITextButton&>(control).SetDisabled((m_nFlags & flag) == 0);
    };
    switch (n) {
    case B_INVITATION:
        if (type != UI_CONTROL_WINDOW)
            return;
        // The window follows the state: it opens when a kind and an inviter are set and hides
        // otherwise. The flags are set before the buttons are notified, because their enabling
        // reads them. Each further notification while the invitation stands plays the sound again.
        if (m_nInvitationKind != 0 && m_nInviterId != 0) {
            Notify(B(B_INVITATION_TEXT), 0);
            m_nFlags |= FLAG_ACCEPT | FLAG_DECLINE;
            NotifyAll({B(B_ACCEPT), B(B_DECLINE)});
            control.SetVisible(true);
            PlayUISound(kInvitationSound, false);
        } else {
            control.SetVisible(false);
        }
        break;
    case B_INVITATION_TEXT:
        FillInvitationText(control);
        break;
    case B_ACCEPT:
    case B_DECLINE:
        control.SetVisible(true);
        // The click answers the open invitation: this controller's accept or decline for a
        // party, the formation controller's for a raid, nothing without one.
        control.SetNotifyBindingId(UI_BUTTON_NOTIFY_CLICK, InvitationAnswerBinding(n == B_ACCEPT));
        enable(n == B_ACCEPT ? FLAG_ACCEPT : FLAG_DECLINE);
        break;
    case B_ACCEPT2: enable(FLAG_ACCEPT); break;
    case B_DECLINE2: enable(FLAG_DECLINE); break;
    case B_RADIO:
        if (type == UI_CONTROL_RADIO_GROUP)
            static_cast<CUIRadioGroup&>(control).Select(-1);
        break;
    case B_CANCEL_BUTTON: enable(FLAG_CANCEL_INVITE); break;
    case B_LEAVE_BUTTON:
    case B_LEADER_BUTTON: {
        if (type != UI_CONTROL_TEXT_BUTTON)
            return;
        // In a raid the buttons act on the own raid party and say so.
        const bool raid = source.GetPartyMode() == 2;
        const bool leave = n == B_LEAVE_BUTTON;
        const int32_t caption = leave ? (raid ? kTextLeaveRaidParty : kTextLeave)
                                      : (raid ? kTextRaidPartyLeader : kTextChangeLeader);
        static_cast<CUITextButton&>(control).SetCaption(GetText3(caption));
        enable(leave ? FLAG_LEAVE : FLAG_CHANGE_LEADER);
        break;
    }
    case B_KICK_BUTTON: enable(FLAG_KICK); break;
    case B_GROUP_AGREES: {
        const int32_t own = source.GetOwnGroupMode();
        const int32_t mode = source.GetPartyMode();
        // The two modes number party and raid the opposite way round, so these are the pairs in
        // which they agree. Without a group the control is hidden.
        control.SetVisible((own == 1 && mode == 2) || (own == 2 && mode == 1));
        break;
    }
    case B_SHOW_WINDOW:
        if (type == UI_CONTROL_WINDOW && !control.IsVisible())
            control.SetVisible(true);
        break;
    case B_HIDE_WINDOW:
        if (type == UI_CONTROL_WINDOW && control.IsVisible())
            control.SetVisible(false);
        break;
    case B_CONFIRM_CLOSE:
        if (type == CUIMessageBox::kTypeCode)
            control.SetVisible(false);
        break;
    case B_CONFIRM:
        if (type == CUIMessageBox::kTypeCode)
            ShowConfirm(static_cast<CUIMessageBox&>(control), force);
        break;
    default: break;
    }
}

int32_t CPartyController::InvitationAnswerBinding(bool accept) const
{
    if (m_nInvitationKind == 1)
        return B(accept ? B_INVITATION : B_INVITATION_TEXT);
    if (m_nInvitationKind == 2)
        return MakeBindingId(kFormationControllerId, accept ? kRaidAccept : kRaidDecline);
    // No invitation is known, so the click gets no binding.
    return -1;
}

void CPartyController::ShowConfirm(CUIMessageBox& box, int force)
{
    // Works as a switch: a second press on an action closes the open box, and a notification
    // without force hides it.
    if (!force || box.IsVisible()) {
        box.SetVisible(false);
        return;
    }
    const IPartyControllerSource& source = GetPartyControllerSource();
    const int32_t count = MemberCount();
    const int32_t i = m_nSelectedFrame;
    wchar_t message[kTextUnits] = {};
    const wchar_t* name = nullptr;
    int32_t title = 0;
    int32_t text = 0;
    S_PARTY_CHARACTER_VIEW member;
    if (m_nConfirmAction == B(B_ACTION_LEAVE)) {
        title = 1398;
        text = 1352;
    } else if (m_nConfirmAction == B(B_ACTION_CANCEL)) {
        title = 1397;
        // The first pending row is at least 1, because row 0 is the own player even without a
        // party. With no members row 2 is invitee 1, and with 3 members row 4 is. SelectFrame
        // counts the same way, and the two have to stay in step.
        const int32_t first = std::max(count, 1);
        if (i >= first && i - first < static_cast<int32_t>(m_Invitees.size())) {
            text = 1350;
            name = m_Invitees[static_cast<size_t>(i - first)].name;
        }
    } else if (m_nConfirmAction == B(B_ACTION_KICK) || m_nConfirmAction == B(B_ACTION_LEADER)) {
        const bool kick = m_nConfirmAction == B(B_ACTION_KICK);
        title = kick ? 1400 : 1399;
        if (i >= 0 && i < count && source.FindCharacter(source.GetPartySlotId(i), member)) {
            text = kick ? 1353 : 1351;
            name = member.pName;
        }
    }
    if (title != 0)
        box.SetTitle(OrEmpty(GetText3(title)));
    if (text != 0) {
        FormatText(message, kTextUnits, OrEmpty(GetText3(text)), OrEmpty(name));
        box.SetMessage(message);
        // Stored for CMD_CONFIRM_OK and the ConfirmMatches tests, which can run after the
        // selection has changed.
        if (name)
            CopyName(m_szConfirmName, name);
    }
    box.SetVisible(true);
    box.CenterInParent();
}

void CPartyController::FillInvitationText(CUIElement& control)
{
    // Without an inviter the control keeps its former text.
    if (IsEmpty(m_szInviterName))
        return;
    wchar_t text[kTextUnits] = {};
    const int32_t textId = m_nInvitationKind == 1 ? kTextPartyInvitation
                           : m_nInvitationKind == 2 ? kTextRaidInvitation
                                                    : 0;
    if (textId != 0)
        FormatText(text, kTextUnits, OrEmpty(GetText3(textId)), static_cast<const wchar_t*>(m_szInviterName));
    if (control.GetTypeCode() == UI_CONTROL_TEXT_VIEW) {
        static_cast<CUITextView&>(control).SetText(text);
    } else if (control.GetTypeCode() == UI_CONTROL_WINDOW) {
        // Only the invitation window lays itself out around the message.
        if (auto* window = dynamic_cast<CPartyInvitationWindow*>(&control))
            window->SetInvitationMessage(text);
    }
}

// Refreshes the controls bound to an id by passing them to the fill function for its number; an id
// without controls is ignored. The force value matters to B_CONFIRM alone, where it opens the box.
void CPartyController::Notify(int32_t bindingId, int force)
{
    const std::vector<S_UI_BINDING_REF>* controls = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (!controls)
        return;
    const int32_t n = bindingId - B(0);
    const IPartyControllerSource& source = GetPartyControllerSource();
    const int32_t ownMode = source.GetOwnGroupMode();
    // The list belongs to the registry and is walked in place, so a fill function must not bind or
    // unbind controls under this id.
    for (const S_UI_BINDING_REF& ref : *controls) {
        CUIElement& control = *ref.pControl;
        if (n >= B_ENTRY && n < B_ENTRY + kFrames) {
            FillMemberEntry(control, n - B_ENTRY);
        } else if (n >= B_LEVEL && n < B_LEVEL + kFrames) {
            FillMemberLevel(control, n - B_LEVEL);
        } else if (n >= B_FRAME_WINDOW && n < B_FRAME_WINDOW + kFrames) {
            if (control.GetTypeCode() == UI_CONTROL_WINDOW)
                control.SetVisible((ownMode == 1 || ownMode == 2) && n - B_FRAME_WINDOW < MemberCount());
        } else if (n >= B_LEADER_MARK && n < B_LEADER_MARK + kFrames) {
            const int k = n - B_LEADER_MARK;
            // FindLeaderSlot expects the numbering of GetPartyMode, so an own group mode of 2 asks
            // with 1, and 1 asks with 2.
            const bool shown = k < MemberCount() && ((ownMode == 2 && k == FindLeaderSlot(1)) ||
                                                     (ownMode == 1 && k == FindLeaderSlot(2)));
            control.SetVisible(shown);
        } else if (n >= B_NAME && n < B_LOCATION + kFrames) {
            // One range covers the blocks from the names to the locations. The status numbers fall
            // into it as well and change nothing.
            FillCursorBinding(control, n);
        } else {
            FillActionBinding(control, n, force);
        }
    }
}
