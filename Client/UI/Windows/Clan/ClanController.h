#pragma once
// The clan controller (7, 0x50004): founds a clan, invites characters, promotes, demotes and
// expels members, hands the leadership over, leaves, asks for the member list (at most once in
// 30 seconds), reports each clan notice as a system message and keeps the clan panels and
// buttons current. Game data comes through IClanControllerSource; requests go to the request
// router's clan group. The clan windows it fills are those bound under its binding ids.
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Clan/ClanControllerSource.h"

#include <cstdint>
#include <initializer_list>

class CRequestBlock;

class CClanController : public CUIController {
public:
    static constexpr int32_t kId = kTaskClanController.nId;
    static constexpr int kNameUnits = 25;
    static constexpr int kMemberNameChars = 24;
    static constexpr uint32_t kListRequestIntervalMs = 30000;
    static constexpr int32_t kRelationControllerId = 0x50014;

    // Commands (task messages of kind 3, the command as sub-id).
    enum : int32_t {
        CMD_INVITE_MENU = 0x60002,
        CMD_INVITE_WORD = 0x60003,
        CMD_LEAVE_WORD = 0x60004,
        CMD_KICK_WORD = 0x60005,
        CMD_CHANGE_LEADER_WORD = 0x60006,
        CMD_PROMOTE_WORD = 0x60007,
        CMD_DEMOTE_WORD = 0x60008,
        REPLY_FOUND = 0x60009,
        REPLY_WITHDRAW = 0x6000A,
        REPLY_INVITE_BY_NAME = 0x6000B,
        REPLY_INVITE = 0x6000C,
        REPLY_ACCEPT = 0x6000D,
        REPLY_DECLINE = 0x6000E,
        REPLY_LEAVE = 0x6000F,
        REPLY_PROMOTE = 0x60010,
        REPLY_DEMOTE = 0x60011,
        REPLY_CHANGE_LEADER = 0x60012,
        REPLY_KICK = 0x60013,
        REPLY_OTHER = 0x60014,
        REPLY_STATUS_CHECK = 0x60015,
        CMD_FOUNDING_OFFER = 0x60016,
        CMD_CLAN_VALUE = 0x60017,
        CMD_CLAN_STATE = 0x60018,
        CMD_NAME_CODE = 0x60019,
        CMD_NAME = 0x6001A,
        CMD_INVITED = 0x6001B,
        CMD_MEMBER_JOINED = 0x6001C,
        CMD_MEMBER_REMOVED = 0x6001D,
        CMD_RANK_RAISED = 0x6001E,
        CMD_RANK_LOWERED = 0x6001F,
        CMD_HEAD_CHANGED = 0x60020,
        CMD_MEMBER_LEFT = 0x60021,
        CMD_MEMBER_PAGE = 0x60022,
        CMD_STATUS_PAGE = 0x60023,
    };

    // Binding ids (0x20000 | n).
    enum : int32_t {
        B_LIST_REQUEST = 0x00,
        B_PROMOTE = 0x01,
        B_DEMOTE = 0x02,
        B_CHANGE_LEADER = 0x03,
        B_KICK = 0x04,
        B_WHISPER = 0x05,
        B_LEAVE = 0x06,
        B_INVITE = 0x07,
        B_CONFIRM_YES = 0x08,
        B_CONFIRM_NO = 0x09,
        B_INVITE_SEND = 0x0A,
        B_INVITE_CLOSE = 0x0B,
        B_ACCEPT = 0x0C,
        B_DECLINE = 0x0D,
        B_FOUND = 0x0E,
        B_WITHDRAW = 0x0F,
        B_CLOSE_WINDOWS = 0x10,
        B_CONFIRM_OPEN = 0x11,
        B_CONFIRM_CLOSE = 0x12,
        B_INVITE_OPEN = 0x13,
        B_INVITE_CLOSED = 0x14,
        B_NOTICE_SHOW = 0x15,
        B_NOTICE_CLOSE = 0x16,
        B_FILL = 0x17,
        B_MEMBERS = 0x19,
    };

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kId, n); }

    // The button rights of a rank: 7 for rank 1, 6 for rank 2, 4 for rank 3, else 0.
    static uint32_t RightsOfRank(int32_t rank);

    CClanController();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    // Operations the windows and the commands share.
    void RequestMemberList();
    void Invite(const wchar_t* name);
    void MemberActionByName(int32_t action, const wchar_t* name);
    void ChooseMemberAction(int32_t action, int32_t memberIndex);
    void Confirm(bool yes);
    void Found(const wchar_t* name, int32_t selection);
    // Shows a result code by the clan-error rule (1009 and 1021 show nothing).
    void ShowClanError(int32_t code);

    int32_t GetPendingAction() const { return m_nPendingAction; }
    int32_t GetMemberId() const { return m_nMemberId; }
    const wchar_t* GetMemberName() const { return m_szMemberName; }
    uint32_t GetLastListRequest() const { return m_nLastListRequest; }
    // Whether the clan window is open (it says so when it toggles).
    bool IsWindowOpen() const { return m_bWindowOpen; }
    void SetWindowOpen(bool open) { m_bWindowOpen = open; }
    // The confirmation title and text of the pending action (empty without one).
    void GetConfirmation(wchar_t* title, int titleUnits, wchar_t* text, int textUnits) const;

private:
    int32_t RunCheck(int32_t action, int32_t memberId) const;
    void SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock& block);
    void SendMemberRequest(int32_t action, int32_t memberId);
    void ShowText(int32_t textId);
    void ShowText(int32_t textId, const wchar_t* a);
    void ShowText(int32_t textId, const wchar_t* a, const wchar_t* b);
    void ShowInviteRefusal(int32_t textId);
    void NotifyAll(std::initializer_list<int32_t> ns, int force = 0);
    void NotifyForcedAndFill(int32_t n);   // N(n) forced, then N(0x20017)
    void Refresh();                    // R
    void NotifyRelations(bool all);    // P
    void TellClanPanel();              // M
    bool IsOwnName(const wchar_t* name) const;
    bool HasNoticeSubject() const;
    void OnCreationNotice();
    void OnRankNotice(bool raised);
    void OnHeadNotice();
    void OnExpelNotice();
    void OnFoundReply(int32_t status);
    void OnLeaveReply(int32_t status);
    void OnRankReply(int32_t status, bool raised);
    void ReenableButtons(uint32_t bit, int32_t n);
    void NotifyWindow(CUIElement& control, int32_t n, int force);
    void InviteFromWindow(const S_BINDING_ENTRY& entry);
    void FoundFromWindow(const S_BINDING_ENTRY& entry);

    int32_t m_nPendingAction = 0;
    int32_t m_nMemberId = 0;
    wchar_t m_szMemberName[kNameUnits] = {};
    uint32_t m_nLastListRequest = 0;
    bool m_bWindowOpen = false;
};

CUIController* MakeClanController(int32_t controllerId);
