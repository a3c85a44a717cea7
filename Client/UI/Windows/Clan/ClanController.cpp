/*
 * Runs the clan actions of the player between the clan windows, the request router and the clan
 * events. Pressed controls enter through OnBoundControl, and chat words, replies and subscribed
 * events through OnCommand; checks come from the clan source, and what passes them leaves through
 * SendRequest with the command its reply will carry. Results go back to the windows through
 * Notify, which finds the controls registered under a binding id. The pending action is the shared
 * state: it ties a chosen member action to its confirmation dialog and also keeps a closing
 * creation window from asking for a second withdrawal.
 */
#include "Client/UI/Windows/Clan/ClanController.h"

#include "Client/Base/ClanRequests.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/GameClock.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/Windows/Clan/ClanCreateWindow.h"
#include "Client/UI/Windows/Clan/ClanHeaderPanel.h"
#include "Client/UI/Windows/Clan/ClanInviteWindow.h"
#include "Client/UI/Windows/Clan/ClanMessageWindow.h"
#include "Client/UI/Windows/Clan/ClanWindow.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationController.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationWindow.h"
#include "Client/UI/Windows/Commands/WideSpace.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr int kTextUnits = 1024;
// Replies carry the result in the last payload word.
constexpr int kResultWord = 6;
constexpr int32_t kChatPanelWhisperCommand = 0x5005F;
constexpr int32_t kInventoryMoneyCommand = 0x6000F;
constexpr int32_t kNoticeDeclinedValue = 254;
constexpr int32_t kActorKindObject = 3;
constexpr int32_t kActorKindPlayer = 2;
constexpr int32_t kClanPanelCommand = 0x50082;
// Text 33 of text table 2: a name must not hold a space.
constexpr int32_t kNameSpaceText = 33;

// Silent results of the clan-error rule.
constexpr int32_t kSilentError1 = 1009;
// The codes 1009 and 1021 are dropped by ShowClanError before any text is looked up.
constexpr int32_t kSilentError2 = 1021;

// Texts of text table 3.
enum : int32_t {
    T_RANK_1 = 635,
    T_CONFIRM_PROMOTE = 639,
    T_CONFIRM_DEMOTE = 640,
    T_CONFIRM_LEADER = 641,
    T_CONFIRM_KICK = 642,
    T_CONFIRM_LEAVE = 643,
    T_FOUNDED = 645,
    T_CLAN_ENDED = 646,
    T_OWN_HEAD = 648,
    T_OTHER_HEAD = 649,
    T_OTHER_RAISED = 650,
    T_OWN_RAISED = 651,
    T_OTHER_LOWERED = 652,
    T_OWN_LOWERED = 653,
    T_OTHER_EXPELLED = 654,
    T_OWN_EXPELLED = 655,
    T_MEMBER_REMOVED = 656,
    T_LEFT = 657,
    T_INVITED = 658,
    T_NAME_CODE = 659,
    T_MEMBER_JOINED = 660,
    T_JOINED = 661,
    T_NAME = 1461,
    T_HANDED_OVER = 647,
};

// Refusals of an invitation: texts of text table 3 shown as errors of type 1.
enum : int32_t {
    T_NO_CHARACTER = 253,
    T_SELF = 1316,
    T_OBJECT = 1317,
};

// Indexed message ids.
enum : int32_t {
    M_WIDE_SPACE = 1058,
};

// The member actions: binding offset, confirmation text and title, request, reply command, and the
// refusal when a name is not listed.
struct S_MEMBER_ACTION
{
    // The offset has two uses: it names the action in the pending state and in RunCheck, and it is
    // the binding that is notified once the request is out.
    int32_t binding;
    int32_t text;
    int32_t title;
    int32_t request;
    int32_t reply;
    // Leaving has 0 here, since it looks up no name and returns before this field would be read.
    int32_t notListed;
};
constexpr S_MEMBER_ACTION kActions[] = {
    {CClanController::B_PROMOTE, T_CONFIRM_PROMOTE, 1012, kClanRequestRank2, CClanController::REPLY_PROMOTE, 1044},
    {CClanController::B_DEMOTE, T_CONFIRM_DEMOTE, 1013, kClanRequestRank3, CClanController::REPLY_DEMOTE, 1048},
    {CClanController::B_CHANGE_LEADER, T_CONFIRM_LEADER, 1015, kClanRequestHandOver,
     CClanController::REPLY_CHANGE_LEADER, 1040},
    {CClanController::B_KICK, T_CONFIRM_KICK, 1014, kClanRequestExpel, CClanController::REPLY_KICK, 1051},
    {CClanController::B_LEAVE, T_CONFIRM_LEAVE, 1025, kClanRequestLeave, CClanController::REPLY_LEAVE, 0},
};

// Null for an offset that is no member action. B_FOUND and B_WITHDRAW, which are also stored as
// pending for a moment, therefore give no confirmation text and send no member request.
const S_MEMBER_ACTION* FindAction(int32_t binding)
{
    for (const S_MEMBER_ACTION& action : kActions)
        if (action.binding == binding)
            return &action;
    return nullptr;
}

constexpr int32_t B(int32_t n)
{
    return CClanController::Binding(n);
}

bool IsEmpty(const wchar_t* text)
{
    return !text || text[0] == 0;
}

const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

template <int N>
void CopyName(wchar_t (&dest)[N], const wchar_t* source, int chars)
{
    // Filling the whole array first ends the copy with a zero whatever its length, as at most N -
    // 1 characters are written. A null source leaves an empty name.
    std::fill(std::begin(dest), std::end(dest), L'\0');
    const int n = std::min(chars, N - 1);
    for (int i = 0; source && i < n && source[i] != 0; ++i)
        dest[i] = source[i];
}

const wchar_t* RankText(int32_t rank)
{
    // The three rank texts follow one another: rank 1 is text 635, rank 2 is 636 and rank 3 is
    // 637. Another rank gives an empty string instead of a neighbouring text.
    return rank >= 1 && rank <= 3 ? OrEmpty(GetText3(T_RANK_1 + rank - 1)) : L"";
}

} // namespace

CClanController::CClanController() : CUIController(UI_CONTROLLER_CLASS_CODE, kId) {}

CUIController* MakeClanController(int32_t controllerId)
{
    return controllerId == CClanController::kId ? new CClanController() : nullptr;
}

uint32_t CClanController::RightsOfRank(int32_t rank)
{
    // The rights are bits: rank 1 has 1, 2 and 4, rank 2 has 2 and 4, rank 3 has only 4.
    // ReenableButtons tests them with 1 for rank changes and handing over, 2 for expelling and 4
    // for leaving.
    switch (rank) {
    case 1: return 7;
    case 2: return 6;
    case 3: return 4;
    default: return 0;
    }
}

// ---------------------------------------------------------------- life cycle

void CClanController::SubscribeEvents()
{
    // Each event is turned into a data message with its own command for this controller, so events
    // and request replies meet in the switch of OnCommand. A new event needs a row here and a case
    // there.
    const struct { S_EVENT_ID event; int32_t command; } rows[] = {
        {kEventClanFoundingOffer, CMD_FOUNDING_OFFER}, {kEventClanValue, CMD_CLAN_VALUE},
        {kEventClanState, CMD_CLAN_STATE},             {kEventClanNameCode, CMD_NAME_CODE},
        {kEventClanName, CMD_NAME},                    {kEventClanInvited, CMD_INVITED},
        {kEventClanMemberJoined, CMD_MEMBER_JOINED},   {kEventClanMemberRemoved, CMD_MEMBER_REMOVED},
        {kEventClanRankRaised, CMD_RANK_RAISED},       {kEventClanRankLowered, CMD_RANK_LOWERED},
        {kEventClanHeadChanged, CMD_HEAD_CHANGED},     {kEventClanMemberLeft, CMD_MEMBER_LEFT},
        {kEventClanMemberPage, CMD_MEMBER_PAGE},       {kEventClanStatusPage, CMD_STATUS_PAGE},
    };
    for (const auto& row : rows)
        g_EventBus.Subscribe(row.event, S_TASK_MESSAGE(kTaskClanController, TASK_KIND_DATA, row.command), 1);
}

void CClanController::Activate()
{
    // Zero means "nothing pending" and "no list asked for yet", so the first list request is not
    // held back by the interval. The stored member name may stay, because without a pending action
    // it is not shown.
    CUIController::Activate();
    m_nPendingAction = 0;
    m_nMemberId = 0;
    m_nLastListRequest = 0;
    m_bWindowOpen = false;
}

// ---------------------------------------------------------------- helpers

void CClanController::SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock& block)
{
    // The router reads the block before the send returns.
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, UI_CONTROLLER_CLASS_CODE, kId, replyCommand,
                           1, RequestBlockWord(&block));
    // The block travels as an address, not as a copy. Callers pass temporaries, which live until
    // the end of their SendRequest statement and so outlast this call.
    SendTaskMessage(request);
}

void CClanController::ShowText(int32_t textId)
{
    ShowInfo(OrEmpty(GetText3(textId)), 1);
}

void CClanController::ShowText(int32_t textId, const wchar_t* a)
{
    // Null arguments and missing texts are replaced by empty strings before formatting, so callers
    // may pass a name that was not found.
    wchar_t text[kTextUnits] = {};
    FormatText(text, OrEmpty(GetText3(textId)), OrEmpty(a));
    ShowInfo(text, 1);
}

void CClanController::ShowText(int32_t textId, const wchar_t* a, const wchar_t* b)
{
    wchar_t text[kTextUnits] = {};
    FormatText(text, OrEmpty(GetText3(textId)), OrEmpty(a), OrEmpty(b));
    ShowInfo(text, 1);
}

void CClanController::ShowInviteRefusal(int32_t textId)
{
    ShowError(OrEmpty(GetText3(textId)), 1);
}

void CClanController::ShowClanError(int32_t code)
{
    // Besides refusals from the checks, reply statuses other than 1 come here too, so these two
    // codes stay silent on both paths.
    if (code == kSilentError1 || code == kSilentError2)
        return;
    ShowError(OrEmpty(GetIndexedText(code)), GetIndexedKind(code));
}

void CClanController::NotifyAll(std::initializer_list<int32_t> ns, int force)
{
    // The order of the list is the order of the notifications: Refresh has the member rows updated
    // before the windows are filled.
    for (int32_t n : ns)
        Notify(B(n), force);
}

void CClanController::NotifyForcedAndFill(int32_t n)
{
    // The creation window's and the notice window's rows act only when forced.
    Notify(B(n), 1);
    Notify(B(B_FILL), 0);
}

void CClanController::Refresh()
{
    NotifyAll({B_MEMBERS, B_FILL});
}

void CClanController::NotifyRelations(bool all)
{
    CUIController* relations = g_UIControllerManager.GetController(kRelationControllerId);
    if (!relations)
        return;
    // With the flag offsets 0, 1 and 2 are notified, otherwise only 1 and 2. The full set is used
    // where the player's clan may have begun or ended, the short one for changes of rank or head.
    for (int32_t n = all ? 0 : 1; n <= 2; ++n)
        relations->Notify(MakeBindingId(kRelationControllerId, n), 0);
}

void CClanController::TellClanPanel()
{
    S_TASK_MESSAGE message(kTaskHudClanPanel, TASK_KIND_DATA, kClanPanelCommand);
    SendTaskMessage(message);
}

bool CClanController::IsOwnName(const wchar_t* name) const
{
    const wchar_t* own = GetClanControllerSource().GetOwnName();
    // The comparison is exact, including case. An empty name on either side is no match, so an
    // unknown own name does not turn another player's notice into one's own.
    return !IsEmpty(name) && !IsEmpty(own) && std::wcscmp(name, own) == 0;
}

bool CClanController::HasNoticeSubject() const
{
    const IClanControllerSource& source = GetClanControllerSource();
    // The rank, head and expulsion notices need both an own player and a named subject; without
    // them they show nothing, though their callers still update the windows.
    return source.GetOwnPlayerId() != 0 && !IsEmpty(source.GetInfoName());
}

int32_t CClanController::RunCheck(int32_t action, int32_t memberId) const
{
    const IClanControllerSource& source = GetClanControllerSource();
    // A result of 1 allows the action; another value is the code the caller hands to
    // ShowClanError. The member id plays no part in leaving.
    switch (action) {
    case B_PROMOTE: return source.CheckPromote(memberId);
    case B_DEMOTE: return source.CheckDemote(memberId);
    case B_CHANGE_LEADER: return source.CheckChangeLeader(memberId);
    case B_KICK: return source.CheckKick(memberId);
    case B_LEAVE: return source.CheckLeave();
    default: return 1;
    }
}

void CClanController::SendMemberRequest(int32_t action, int32_t memberId)
{
    const S_MEMBER_ACTION* row = FindAction(action);
    if (!row)
        return;
    // Leaving concerns the player alone and sends an empty block, while the other actions carry
    // the member's id as their one word.
    if (action == B_LEAVE)
        SendRequest(row->request, row->reply, CRequestBlock());
    else
        SendRequest(row->request, row->reply, CRequestBlock().AddWord(memberId));
}

void CClanController::ReenableButtons(uint32_t bit, int32_t n)
{
    // The rank is read when the reply has arrived, so a rank lost by the action itself no longer
    // counts. With rank 2, for example, the rights are 6: bit 2 passes, bit 1 does not and the
    // buttons stay as they are.
    if (RightsOfRank(GetClanControllerSource().GetRank()) & bit)
        Notify(B(n), 0);
}

// ---------------------------------------------------------------- operations

void CClanController::RequestMemberList()
{
    if (!GetClanControllerSource().HasClan())
        return;
    const uint32_t now = GetAppTimeMs();
    // The unsigned difference stays right when the millisecond clock wraps: a last request at
    // 0xFFFFFFFB and a clock of 5 are 10 ms apart. A request at exactly the interval is still held
    // back, and a stored 0 skips the test.
    if (m_nLastListRequest != 0 && now - m_nLastListRequest <= kListRequestIntervalMs)
        return;
    SendRequest(kClanRequestStatusCheck, REPLY_STATUS_CHECK, CRequestBlock());
    // Noted only after a request has really gone out, so calls that were held back do not push the
    // next one further away.
    m_nLastListRequest = now;
}

void CClanController::Invite(const wchar_t* name)
{
    // An empty name is no error here; it means that the selected target is to be invited.
    if (!IsEmpty(name) && HasWideSpace(name)) {
        ShowClanError(M_WIDE_SPACE);
        return;
    }
    const IClanControllerSource& source = GetClanControllerSource();
    S_CLAN_CHARACTER_VIEW character;
    bool found = false;
    if (!IsEmpty(name)) {
        // Inviting oneself shows text 1316 whichever way the player is named, typed as here or
        // picked as the target below.
        if (IsOwnName(name)) {
            ShowInviteRefusal(T_SELF);
            return;
        }
        found = source.FindCharacterByName(name, character);
    } else {
        if (!source.GetTargetCharacter(character)) {
            ShowInviteRefusal(T_NO_CHARACTER);
            return;
        }
        found = true;
    }
    if (found) {
        // The target branch has not compared names yet, and a lookup by name can still end at the
        // player's own id, so both ways are checked here by id and by name.
        if (character.nId == source.GetOwnPlayerId() || IsOwnName(character.pName)) {
            ShowInviteRefusal(T_SELF);
            return;
        }
        // A selected target of that kind is refused; a character named by the user is asked
        // for as any other.
        if (IsEmpty(name) && character.nKind == kActorKindObject) {
            ShowInviteRefusal(T_OBJECT);
            return;
        }
        // A character the client can find is invited by id; one it cannot find goes out by name
        // below, leaving the lookup to the receiver of the request.
        SendRequest(kClanRequestInvite, REPLY_INVITE, CRequestBlock().AddWord(character.nId));
        return;
    }
    SendRequest(kClanRequestInviteByName, REPLY_INVITE_BY_NAME, CRequestBlock().AddAddress(name));
}

void CClanController::MemberActionByName(int32_t action, const wchar_t* name)
{
    IClanControllerSource& source = GetClanControllerSource();
    if (!source.HasClan()) {
        ShowClanError(IClanControllerSource::kNoClan);
        return;
    }
    // Leaving names no member, so it is handled before the name lookup. As with the other typed
    // commands, the request goes out without a confirmation dialog.
    if (action == B_LEAVE) {
        const int32_t check = RunCheck(B_LEAVE, 0);
        if (check != 1) {
            ShowClanError(check);
            return;
        }
        Notify(B(B_CONFIRM_CLOSE), 1);
        SendRequest(kClanRequestLeave, REPLY_LEAVE, CRequestBlock());
        Notify(B(B_WHISPER), 0);
        m_nPendingAction = 0;
        return;
    }
    const S_MEMBER_ACTION* row = FindAction(action);
    if (!row)
        return;
    S_CLAN_MEMBER_VIEW member;
    // The name must match a listed member, because the checks and the request work with the
    // member's id. A missing or unlisted name shows the action's own refusal from the table.
    if (IsEmpty(name) || !source.FindMemberByName(name, member)) {
        ShowClanError(row->notListed);
        m_nPendingAction = 0;
        return;
    }
    const int32_t check = RunCheck(action, member.nId);
    if (check != 1) {
        ShowClanError(check);
        m_nPendingAction = 0;
        return;
    }
    // A dialog still open for an earlier choice is closed first, and its pending action is cleared
    // at the end, so it cannot be confirmed after this request.
    Notify(B(B_CONFIRM_CLOSE), 1);
    SendMemberRequest(action, member.nId);
    Notify(B(action), 0);
    m_nPendingAction = 0;
}

void CClanController::ChooseMemberAction(int32_t action, int32_t memberIndex)
{
    S_CLAN_MEMBER_VIEW member;
    if (memberIndex >= 0 && GetClanControllerSource().GetMember(memberIndex, member)) {
        m_nMemberId = member.nId;
        // Id and name are kept as copies, since the dialog is answered later and the member's
        // index may stand for someone else after a list update.
        CopyName(m_szMemberName, member.pName, kMemberNameChars);
    } else {
        // Without a selected member the check still runs, with id 0: leaving needs no member, and
        // for the other actions the source's check decides.
        m_nMemberId = 0;
        CopyName(m_szMemberName, nullptr, 0);
    }
    const int32_t check = RunCheck(action, m_nMemberId);
    if (check != 1) {
        ShowClanError(check);
        return;
    }
    // Must be set before the notification: opening the dialog calls GetConfirmation, which finds
    // title and text through the pending action and would return empty strings without it.
    m_nPendingAction = action;
    Notify(B(B_CONFIRM_OPEN), 1);
}

void CClanController::Confirm(bool yes)
{
    Notify(B(B_CONFIRM_CLOSE), 1);
    // The answer only acts on a pending action. It is cleared below for yes and no alike, so a
    // second press of yes sends nothing.
    if (yes && m_nPendingAction != 0) {
        if (m_nPendingAction == B_LEAVE) {
            SendRequest(kClanRequestLeave, REPLY_LEAVE, CRequestBlock());
            Notify(B(B_WHISPER), 0);
        } else if (FindAction(m_nPendingAction)) {
            SendMemberRequest(m_nPendingAction, m_nMemberId);
            // The action's own offset is notified after sending; Notify disables the text buttons
            // bound under offsets up to B_LEAVE, and the reply turns to a later offset to enable
            // buttons again.
            Notify(B(m_nPendingAction), 0);
        }
    }
    m_nPendingAction = 0;
}

void CClanController::Found(const wchar_t* name, int32_t selection)
{
    if (IsEmpty(name))
        return;
    // A name with a space is the creation window's to refuse; nothing goes out.
    if (HasWideSpace(name))
        return;
    const int32_t check = GetClanControllerSource().CheckCreate();
    if (check != 1) {
        ShowClanError(check);
        return;
    }
    // Only the low byte of the selection is sent: 258 would go out as 2 and -1 as 255.
    SendRequest(kClanRequestFound, REPLY_FOUND, CRequestBlock().AddWord(selection & 0xFF).AddAddress(name));
    Notify(B(B_LEAVE), 0);
}

void CClanController::GetConfirmation(wchar_t* title, int titleUnits, wchar_t* text, int textUnits) const
{
    // Both buffers are ended first, so a caller that ignores the pending state reads empty strings
    // and not leftovers of its uninitialised arrays.
    if (titleUnits > 0)
        title[0] = 0;
    if (textUnits > 0)
        text[0] = 0;
    const S_MEMBER_ACTION* row = FindAction(m_nPendingAction);
    if (!row)
        return;
    FormatText(title, static_cast<size_t>(std::max(0, titleUnits)), OrEmpty(GetText3(row->title)));
    // The leave text is formatted without an argument, as no member is named; the other texts
    // receive the name stored by ChooseMemberAction.
    if (m_nPendingAction == B_LEAVE)
        FormatText(text, static_cast<size_t>(std::max(0, textUnits)), OrEmpty(GetText3(row->text)));
    else
        FormatText(text, static_cast<size_t>(std::max(0, textUnits)), OrEmpty(GetText3(row->text)),
                   static_cast<const wchar_t*>(m_szMemberName));
}

// ---------------------------------------------------------------- notices and replies

void CClanController::OnCreationNotice()
{
    IClanControllerSource& source = GetClanControllerSource();
    // Here 1 reports the end of the clan, and another value is an error code to show.
    const int32_t value = source.GetInfoValue();
    if (value == 1) {
        // The clan has ended by now: its name is the one kept at the end.
        ShowText(T_CLAN_ENDED, source.HasClan() ? source.GetClanName() : source.GetLastClanName());
        // Back to 0, so that the first list request in a new clan goes out at once and does not
        // wait for the interval of the old one.
        m_nLastListRequest = 0;
        Refresh();
        NotifyRelations(true);
    } else {
        ShowClanError(value);
    }
    if (!source.HasClan())
        Notify(B(B_CLOSE_WINDOWS), 0);
    TellClanPanel();
}

void CClanController::OnRankNotice(bool raised)
{
    if (!HasNoticeSubject())
        return;
    const IClanControllerSource& source = GetClanControllerSource();
    const int32_t rank = source.GetInfoValue();
    const wchar_t* name = source.GetInfoName();
    if (rank < 1 || rank > 3) {
        ShowInfo(L"", 1);
        return;
    }
    // The own texts take only the rank, the others take the member's name first and then the rank.
    // Rank 2 reaches the text as the string of entry 636.
    if (IsOwnName(name))
        ShowText(raised ? T_OWN_RAISED : T_OWN_LOWERED, RankText(rank));
    else
        ShowText(raised ? T_OTHER_RAISED : T_OTHER_LOWERED, name, RankText(rank));
}

void CClanController::OnHeadNotice()
{
    if (!HasNoticeSubject())
        return;
    const IClanControllerSource& source = GetClanControllerSource();
    const wchar_t* name = source.GetInfoName();
    if (IsOwnName(name))
        ShowText(T_OWN_HEAD, source.GetClanName());
    else
        ShowText(T_OTHER_HEAD, name, source.GetClanName());
}

void CClanController::OnExpelNotice()
{
    if (!HasNoticeSubject())
        return;
    const wchar_t* name = GetClanControllerSource().GetInfoName();
    if (IsOwnName(name)) {
        ShowText(T_OWN_EXPELLED);
        // Only the player's own expulsion resets the time; when another member goes, the interval
        // for list requests keeps running.
        m_nLastListRequest = 0;
    } else {
        ShowText(T_OTHER_EXPELLED, name);
    }
}

void CClanController::OnFoundReply(int32_t status)
{
    if (status == 1) {
        // Goes out only on success, ahead of the notice, while the creation window is closed after
        // it.
        S_TASK_MESSAGE message(kTaskInventoryController, TASK_KIND_DATA, kInventoryMoneyCommand);
        SendTaskMessage(message);
        ShowText(T_FOUNDED);
        // Pending while the window closes: the founding needs no withdrawal.
        m_nPendingAction = B_FOUND;
        // The forced notification makes a visible creation window close. If that close comes back
        // as B_CLOSE_WINDOWS, the non-zero pending action stops the withdrawal request, so the
        // value must be set before this call and cleared after it.
        Notify(B(B_WITHDRAW), 1);
        m_nPendingAction = 0;
    } else {
        ShowClanError(status);
    }
    Notify(B(B_DECLINE), 0);
}

void CClanController::OnLeaveReply(int32_t status)
{
    if (status == 1) {
        const IClanControllerSource& source = GetClanControllerSource();
        // The reply may come before or after the clan data is gone, so the name is taken from the
        // current clan if there is one and otherwise from the kept last name.
        ShowText(T_LEFT, source.HasClan() ? source.GetClanName() : source.GetLastClanName());
        m_nLastListRequest = 0;
    } else {
        ShowClanError(status);
    }
    ReenableButtons(4, B_ACCEPT);
}

void CClanController::OnRankReply(int32_t status, bool raised)
{
    if (status == 1) {
        const IClanControllerSource& source = GetClanControllerSource();
        // The texts of the other member's rank change serve here, because the player who receives
        // this reply is the one who asked for the change. A failed status shows no message, yet
        // the buttons and windows below are still brought up to date.
        ShowText(raised ? T_OTHER_RAISED : T_OTHER_LOWERED, source.GetInfoName(), RankText(source.GetInfoValue()));
    }
    ReenableButtons(1, raised ? B_CONFIRM_YES : B_CONFIRM_NO);
    Notify(B(B_FILL), 0);
}

int CClanController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    IClanControllerSource& source = GetClanControllerSource();
    // The first payload word is a name's address for the typed commands and the invitation by
    // name, but a plain id for other replies. It must not be read as text before the command is
    // known.
    const auto* word0 = reinterpret_cast<const wchar_t*>(msg.anParam[0]);
    // Meaningful for replies only; the event commands take their values from the source and do not
    // look at it.
    const int32_t status = static_cast<int32_t>(msg.anParam[kResultWord]);
    switch (msg.nSubId) {
    case CMD_INVITE_MENU: {
        S_CLAN_CHARACTER_VIEW character;
        if (source.GetTargetCharacter(character) && character.nId != 0)
            SendRequest(kClanRequestInvite, REPLY_INVITE, CRequestBlock().AddWord(character.nId));
        break;
    }
    case CMD_INVITE_WORD: Invite(word0); break;
    case CMD_LEAVE_WORD: MemberActionByName(B_LEAVE, nullptr); break;
    case CMD_KICK_WORD: MemberActionByName(B_KICK, word0); break;
    case CMD_CHANGE_LEADER_WORD: MemberActionByName(B_CHANGE_LEADER, word0); break;
    case CMD_PROMOTE_WORD: MemberActionByName(B_PROMOTE, word0); break;
    case CMD_DEMOTE_WORD: MemberActionByName(B_DEMOTE, word0); break;
    case REPLY_FOUND:
        OnFoundReply(status);
        // These updates follow the reply whatever its status, so a refused founding also leaves
        // the windows showing the current state.
        Refresh();
        NotifyRelations(true);
        TellClanPanel();
        break;
    case REPLY_WITHDRAW:
    case REPLY_OTHER:
        if (status != 1)
            ShowClanError(status);
        Notify(B(B_FILL), 0);
        break;
    case REPLY_INVITE_BY_NAME:
        if (status == 1)
            ShowText(T_INVITED, word0);
        Notify(B(B_FILL), 0);
        break;
    case REPLY_INVITE:
        if (status == 1) {
            S_CLAN_CHARACTER_VIEW character;
            // This reply carries the invited character's id, so the name for the message has to be
            // looked up, unlike the reply to an invitation by name.
            source.FindCharacter(static_cast<int32_t>(msg.anParam[0]), character);
            ShowText(T_INVITED, character.pName);
        }
        Notify(B(B_FILL), 0);
        break;
    case REPLY_ACCEPT:
        if (status == 1)
            ShowText(T_JOINED, source.GetClanName());
        Notify(B(B_FILL), 0);
        // A member of a clan learns its clan's relations at once.
        if (source.HasClan())
            if (auto* relations = dynamic_cast<CClanRelationController*>(
                    g_UIControllerManager.GetController(kRelationControllerId)))
                relations->RequestRelations();
        TellClanPanel();
        break;
    case REPLY_DECLINE: Notify(B(B_FILL), 0); break;
    case REPLY_LEAVE:
        OnLeaveReply(status);
        Refresh();
        NotifyRelations(true);
        if (!source.HasClan())
            Notify(B(B_CLOSE_WINDOWS), 0);
        TellClanPanel();
        break;
    case REPLY_PROMOTE: OnRankReply(status, true); break;
    case REPLY_DEMOTE: OnRankReply(status, false); break;
    case REPLY_CHANGE_LEADER: {
        if (status == 1) {
            S_CLAN_MEMBER_VIEW member;
            const int32_t id = static_cast<int32_t>(msg.anParam[0]);
            const wchar_t* name = nullptr;
            // The reply names the new head by id only, so the name comes from the member list. If
            // the id is not listed, the name stays null and ShowText puts an empty string in its
            // place.
            for (int i = 0; i < source.GetMemberCount(); ++i)
                if (source.GetMember(i, member) && member.nId == id)
                    name = member.pName;
            ShowText(T_HANDED_OVER, name);
        }
        ReenableButtons(1, B_INVITE_SEND);
        Notify(B(B_FILL), 0);
        NotifyRelations(false);
        break;
    }
    case REPLY_KICK:
        if (status == 1)
            ShowText(T_OTHER_EXPELLED, source.GetInfoName());
        ReenableButtons(2, B_INVITE_CLOSE);
        Refresh();
        TellClanPanel();
        break;
    case REPLY_STATUS_CHECK:
        if (status != 1)
            ShowClanError(status);
        Refresh();
        break;
    case CMD_FOUNDING_OFFER: NotifyForcedAndFill(B_FOUND); break;
    case CMD_CLAN_VALUE: NotifyForcedAndFill(B_WITHDRAW); break;
    case CMD_CLAN_STATE: OnCreationNotice(); break;
    case CMD_NAME_CODE: {
        const wchar_t* name = source.GetInfoName();
        // This one value has its text in table 4, which ShowText does not read, so it is formatted
        // here.
        if (source.GetInfoValue() == kNoticeDeclinedValue) {
            wchar_t text[kTextUnits] = {};
            FormatText(text, OrEmpty(GetText4(388)), OrEmpty(name));
            ShowInfo(text, 1);
        } else {
            ShowText(T_NAME_CODE, name);
        }
        Notify(B(B_FILL), 0);
        break;
    }
    case CMD_NAME:
        ShowText(T_NAME, source.GetInfoName());
        NotifyForcedAndFill(B_NOTICE_CLOSE);
        break;
    case CMD_INVITED: NotifyForcedAndFill(B_NOTICE_SHOW); break;
    case CMD_MEMBER_JOINED:
        ShowText(T_MEMBER_JOINED, source.GetInfoName());
        Refresh();
        TellClanPanel();
        break;
    case CMD_MEMBER_REMOVED:
        if (!IsEmpty(source.GetInfoName()))
            ShowText(T_MEMBER_REMOVED, source.GetInfoName());
        Refresh();
        TellClanPanel();
        break;
    case CMD_RANK_RAISED:
    case CMD_RANK_LOWERED:
        // Both commands share the notice and the updates; the command itself is the only sign of
        // the direction.
        OnRankNotice(msg.nSubId == CMD_RANK_RAISED);
        Notify(B(B_FILL), 0);
        NotifyRelations(false);
        break;
    case CMD_HEAD_CHANGED:
        OnHeadNotice();
        Notify(B(B_FILL), 0);
        NotifyRelations(false);
        break;
    case CMD_MEMBER_LEFT:
        OnExpelNotice();
        Refresh();
        NotifyRelations(true);
        // After the player's own removal there is no clan left to show, so open clan windows are
        // closed; when another member was removed they stay open.
        if (!source.HasClan())
            Notify(B(B_CLOSE_WINDOWS), 0);
        TellClanPanel();
        break;
    case CMD_MEMBER_PAGE:
    case CMD_STATUS_PAGE:
        // An arriving page restarts the interval too, so opening the list right after it sends no
        // further request.
        m_nLastListRequest = GetAppTimeMs();
        Refresh();
        break;
    default: break;
    }
    return 1;
}

// ---------------------------------------------------------------- bound controls

int CClanController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // The offset within this controller's ids; B(0) is the first of them, so a binding of B(0) + 5
    // gives 5.
    const int32_t n = entry.nBindingId - B(0);
    switch (n) {
    case B_LIST_REQUEST: RequestMemberList(); break;
    case B_PROMOTE:
    case B_DEMOTE:
    case B_CHANGE_LEADER:
    case B_KICK:
    case B_LEAVE:
        // The window that owns the control names its selected member in value 2.
        ChooseMemberAction(n, entry.anValues[2]);
        break;
    case B_WHISPER: {
        S_CLAN_MEMBER_VIEW member;
        // An index without a member, such as a negative one when nothing is selected, should
        // simply send nothing, so the whisper depends on this lookup.
        if (GetClanControllerSource().GetMember(entry.anValues[2], member)) {
            S_TASK_MESSAGE message(kTaskHudPanel30009, TASK_KIND_DATA, kChatPanelWhisperCommand,
                                   reinterpret_cast<TaskPayloadWord>(member.pName));
            SendTaskMessage(message);
        }
        break;
    }
    case B_INVITE: {
        // The room in the list is checked before the window opens, so a full list is reported
        // before a name is typed.
        const int32_t check = GetClanControllerSource().CheckListRoom();
        if (check == 1)
            Notify(B(B_INVITE_OPEN), 1);
        else
            ShowClanError(check);
        break;
    }
    case B_CONFIRM_YES: Confirm(true); break;
    case B_CONFIRM_NO: Confirm(false); break;
    case B_INVITE_SEND: InviteFromWindow(entry); break;
    case B_INVITE_CLOSE: Notify(B(B_INVITE_CLOSED), 1); break;
    case B_FOUND: FoundFromWindow(entry); break;
    case B_ACCEPT:
        SendRequest(kClanRequestAccept, REPLY_ACCEPT, CRequestBlock());
        // The notice closes as soon as the answer is sent, without waiting for the reply.
        Notify(B(B_NOTICE_CLOSE), 1);
        break;
    case B_DECLINE:
        SendRequest(kClanRequestDecline, REPLY_DECLINE, CRequestBlock().AddWord(0));
        Notify(B(B_NOTICE_CLOSE), 1);
        break;
    case B_WITHDRAW:
        // Pending while the creation window closes: a close that reaches B_CLOSE_WINDOWS must
        // not ask for the withdrawal a second time.
        m_nPendingAction = B_WITHDRAW;
        SendRequest(kClanRequestWithdraw, REPLY_WITHDRAW, CRequestBlock());
        Notify(B(B_WITHDRAW), 1);
        m_nPendingAction = 0;
        break;
    case B_CLOSE_WINDOWS:
        // A pending action means either that the close was started by founding or withdrawing, or
        // that a member action awaits its answer; the withdrawal is asked for in neither case.
        if (m_nPendingAction == 0)
            SendRequest(kClanRequestWithdraw, REPLY_WITHDRAW, CRequestBlock());
        break;
    default: break;
    }
    return 1;
}

void CClanController::Notify(int32_t bindingId, int force)
{
    // An id under which no control is registered gives null, so notifying for windows that were
    // not built does nothing.
    const std::vector<S_UI_BINDING_REF>* controls = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (!controls)
        return;
    const int32_t n = bindingId - B(0);
    const IClanControllerSource& source = GetClanControllerSource();
    for (const S_UI_BINDING_REF& ref : *controls) {
        CUIElement& control = *ref.pControl;
        const int32_t type = control.GetTypeCode();
        if (type == UI_CONTROL_TEXT_BUTTON && n >= B_LIST_REQUEST && n <= B_DECLINE) {
            // For text buttons the offset itself is the switch: up to B_LEAVE it disables, from
            // there up to B_DECLINE it enables. The button needs nothing else, so the window
            // handling below is skipped.
            control.SetDisabled(n <= B_LEAVE);
            continue;
        }
        NotifyWindow(control, n, force);
        if (!force)
            continue;
        if (n == B_FOUND && type == UI_CONTROL_NUMBER_LABEL) {
            auto& label = static_cast<CUINumberLabel&>(control);
            label.SetValue(source.GetCreationCost());
            // The label is fitted after the value is set, since its size follows the new digits.
            label.FitToText();
        } else if (n == B_CONFIRM_OPEN && type == UI_CONTROL_TEXT_VIEW) {
            wchar_t title[kTextUnits];
            wchar_t text[kTextUnits];
            // Reads the pending action and stored name, so the text matches the title that the
            // message window takes from the same call.
            GetConfirmation(title, kTextUnits, text, kTextUnits);
            static_cast<CUITextView&>(control).SetText(text);
        }
    }
}

void CClanController::NotifyWindow(CUIElement& control, int32_t n, int force)
{
    const IClanControllerSource& source = GetClanControllerSource();
    switch (control.GetTypeCode()) {
    case CClanWindow::kTypeCode: {
        auto* window = dynamic_cast<CClanWindow*>(&control);
        if (window == nullptr)
            return;
        // Toggle would open a hidden window, so closing acts only on one that is showing. This and
        // the two fills below work without force; the dialog states need it.
        if (n == B_CLOSE_WINDOWS && !window->IsOwnHidden())
            window->Toggle();
        else if (n == B_FILL)
            window->Fill(source.GetRank());
        else if (n == B_MEMBERS)
            window->RefreshMembers();
        else if (force && n == B_CONFIRM_OPEN)
            window->SetDialogState(1, 0);
        else if (force && n == B_CONFIRM_CLOSE)
            window->SetDialogState(0, 0);
        else if (force && n == B_INVITE_OPEN) {
            // The first argument opens with 1 and closes with 0; the second chooses the dialog, 0
            // for the confirmation and 1 for the invitation.
            window->SetDialogState(1, 1);
            // The selected target's name when it is another player's character.
            S_CLAN_CHARACTER_VIEW target;
            const bool named = source.GetTargetCharacter(target) && target.nKind == kActorKindPlayer;
            // For no target or one of another kind the name is emptied, so the name of an earlier
            // invitation does not stay in the field.
            if (CClanInviteWindow* invite = window->GetInviteWindow())
                invite->SetName(named ? target.pName : L"");
        } else if (force && n == B_INVITE_CLOSED)
            window->SetDialogState(0, 1);
        return;
    }
    case CClanRelationWindow::kTypeCode:
        if (n == B_CLOSE_WINDOWS && !control.IsOwnHidden())
            if (auto* window = dynamic_cast<CClanRelationWindow*>(&control))
                window->Toggle();
        return;
    case CClanHeaderPanel::kTypeCode:
        if (n == B_FILL)
            if (auto* panel = dynamic_cast<CClanHeaderPanel*>(&control))
                panel->Fill();
        return;
    case CClanCreateWindow::kTypeCode:
        if (auto* window = dynamic_cast<CClanCreateWindow*>(&control)) {
            // Only forced notifications count here: B_FOUND fills the emblems, and B_WITHDRAW
            // closes the window if it is visible, which covers both a finished founding and a
            // withdrawal.
            if (force && n == B_FOUND)
                window->FillEmblems();
            else if (force && n == B_WITHDRAW && window->IsVisible())
                window->RequestClose();
        }
        return;
    // One class serves as two windows told apart by type code: this one takes the confirmation's
    // title and text, the other shows and closes the notice.
    case CClanMessageWindow::kConfirmTypeCode:
        if (force && n == B_CONFIRM_OPEN)
            if (auto* window = dynamic_cast<CClanMessageWindow*>(&control)) {
                wchar_t title[kTextUnits];
                wchar_t text[kTextUnits];
                GetConfirmation(title, kTextUnits, text, kTextUnits);
                window->SetTitle(title);
                window->SetMessage(text);
            }
        return;
    case CClanMessageWindow::kNoticeTypeCode:
        if (auto* window = dynamic_cast<CClanMessageWindow*>(&control)) {
            if (force && n == B_NOTICE_SHOW)
                window->ShowNotice();
            else if (force && n == B_NOTICE_CLOSE)
                window->RequestClose();
        }
        return;
    default: return;
    }
}

namespace {

// The window of a type that holds the control bound under the binding id, preferring the one
// that owns the entry's control.
template <class W>
W* FindOwningWindow(int32_t bindingId, const CUIElement::S_BINDING_ENTRY& entry)
{
    const std::vector<S_UI_BINDING_REF>* controls = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (!controls)
        return nullptr;
    W* first = nullptr;
    for (const S_UI_BINDING_REF& ref : *controls)
        for (CTaskNode* node = ref.pControl; node != nullptr; node = node->GetParent())
            if (auto* window = dynamic_cast<W*>(node)) {
                // Value 1 of the entry is the id to match, either the window's own or that of its
                // direct parent. This finds the window the press came from when several windows
                // hold a control with the same binding.
                if (window->GetId() == entry.anValues[1])
                    return window;
                if (auto* owner = dynamic_cast<CUIElement*>(window->GetParent()))
                    if (owner->GetId() == entry.anValues[1])
                        return window;
                if (first == nullptr)
                    first = window;
                // The climb stops at the nearest window of the type, so an outer one of the same
                // type is not considered for this control.
                break;
            }
    // Without a match by id the first window found serves; null means that no registered control
    // sits in a window of this type.
    return first;
}

} // namespace

void CClanController::InviteFromWindow(const S_BINDING_ENTRY& entry)
{
    CClanInviteWindow* window = FindOwningWindow<CClanInviteWindow>(entry.nBindingId, entry);
    if (window == nullptr)
        return;
    const wchar_t* name = window->GetName();
    if (!IsEmpty(name)) {
        // A name with a space sends nothing, but like the other cases it still ends with the
        // window closing below.
        if (HasWideSpace(name)) {
            ShowClanError(M_WIDE_SPACE);
        } else {
            S_CLAN_CHARACTER_VIEW character;
            if (GetClanControllerSource().FindCharacterByName(name, character))
                SendRequest(kClanRequestInvite, REPLY_INVITE, CRequestBlock().AddWord(character.nId));
            else
                SendRequest(kClanRequestInviteByName, REPLY_INVITE_BY_NAME, CRequestBlock().AddAddress(name));
        }
    }
    Notify(B(B_INVITE_CLOSED), 1);
}

void CClanController::FoundFromWindow(const S_BINDING_ENTRY& entry)
{
    CClanCreateWindow* window = FindOwningWindow<CClanCreateWindow>(entry.nBindingId, entry);
    if (window == nullptr)
        return;
    const wchar_t* name = window->GetName();
    if (IsEmpty(name))
        return;
    if (HasWideSpace(name)) {
        // The refusal appears on the creation window itself and returns before Found, which would
        // drop such a name without a message. The window stays open for another try.
        const wchar_t* text = GetText2(kNameSpaceText);
        window->ShowMessageBox(text ? text : L"", -1, 255);
        return;
    }
    // Found does the remaining check and sends the request; the creation window is closed only
    // when a successful reply reaches OnFoundReply.
    Found(name, window->GetSelectedEmblem());
}
