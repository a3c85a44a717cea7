#pragma once
// The party controller (7, 0x5000E): keeps the party window and the five member frames filled
// (who stands in which frame, names, levels, classes, gauges, locations, the leader marker and the
// characters this player invited who have not answered yet), shows the invitation this player
// received, sends the party requests of request group 5 and reports each party change as a
// system message. Game data comes through IPartyControllerSource; in a raid most commands go to
// the formation controller through the same source.
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Party/PartyControllerSource.h"

#include <cstdint>
#include <vector>

class CRequestBlock;
class CUIElement;
class CUIMessageBox;

class CPartyController : public CUIController {
public:
    static constexpr int32_t kId = kTaskPartyController.nId;
    static constexpr int kFrames = 5;
    static constexpr int kShortNameUnits = 9;    // 8 characters and a terminator
    static constexpr int kNameUnits = 25;

    // Enable bits of the action buttons.
    enum : uint32_t {
        FLAG_ACCEPT = 0x2,
        FLAG_DECLINE = 0x4,
        FLAG_CANCEL_INVITE = 0x100,
        FLAG_LEAVE = 0x200,
        FLAG_KICK = 0x400,
        FLAG_CHANGE_LEADER = 0x800,
    };

    // Commands (task messages of kind 3, the command as sub-id).
    enum : int32_t {
        CMD_INVITED = 0x60002,
        CMD_RAID_INVITED = 0x60003,
        CMD_INVITE_REFUSED = 0x60004,
        CMD_INVITE_WITHDRAWN = 0x60005,
        CMD_PARTY_FORMED = 0x60006,
        CMD_PARTY_DISSOLVED = 0x60007,
        CMD_MEMBER_JOINED = 0x60008,
        CMD_MEMBER_LEFT = 0x60009,
        CMD_MEMBER_REMOVED = 0x6000A,
        CMD_LEADER_CHANGED = 0x6000B,
        CMD_INVITE_MENU = 0x6000C,
        CMD_INVITE_ID = 0x6000D,
        CMD_INVITE_WORD = 0x6000E,
        CMD_CANCEL_INVITE_WORD = 0x6000F,
        CMD_CHANGE_LEADER_WORD = 0x60010,
        CMD_LEAVE_PARTY_WORD = 0x60011,
        CMD_LEAVE_RAID_WORD = 0x60012,
        CMD_KICK_WORD = 0x60013,
        CMD_KICK_PARTY_WORD = 0x60014,
        REPLY_INVITE = 0x60015,
        REPLY_INVITE_BY_NAME = 0x60016,
        REPLY_ACCEPT = 0x60017,
        REPLY_DECLINE = 0x60018,
        REPLY_LEAVE = 0x60019,
        REPLY_CANCEL_INVITE = 0x6001A,
        REPLY_KICK = 0x6001B,
        REPLY_CHANGE_LEADER = 0x6001C,
        CMD_CONFIRM_OK = 0x6001D,
    };

    // Binding ids (0x0C0000 + n).
    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kId, n); }

    struct S_PENDING_INVITEE
    {
        wchar_t name[kShortNameUnits] = {};
        int32_t id = 0;
    };
    struct S_FRAME
    {
        int32_t id = 0;
        int32_t state = 0;
    };

    CPartyController();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    void Deactivate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;
    void UpdateState() override;

    // Member display.
    void RebuildMemberList();
    void RefreshMemberFrames();
    int FindLeaderSlot(int32_t mode) const;
    bool GetFrameCharacter(int index, S_PARTY_CHARACTER_VIEW& view) const;
    // In a raid: the character in column 0-4 of the own raid party.
    bool GetRaidCharacter(int column, S_PARTY_CHARACTER_VIEW& view) const;
    // A click on status icon `index` of member frame `frame`: the skill popup (kind 5) shows the
    // condition's skill.
    void ShowConditionPopup(int32_t frame, int32_t index);

    // Invitations and commands.
    void InviteCharacter(const S_PARTY_CHARACTER_VIEW& character);
    int CheckInviteTarget(const S_PARTY_CHARACTER_VIEW& character) const;
    void InviteByName(const wchar_t* name);
    void InviteTarget();
    void InviteById(int32_t id);
    void CancelInvitationByName(const wchar_t* name);
    void KickMemberByName(const wchar_t* name);
    void ChangeLeaderByName(const wchar_t* name);
    void LeaveParty();
    void AcceptInvitation();
    void DeclineInvitation();
    void SelectFrame(int32_t index);
    void ResetActionButtons(int keep);
    void ClearInvitation();
    void ShowWithdrawnText(int32_t reason, const wchar_t* name);
    void ShowRefusedText(int32_t reason, const wchar_t* name);
    bool ConfirmMatchesKick(const wchar_t* name, int kind);
    bool ConfirmMatchesDeparture(const wchar_t* name, int kind);
    // The open confirmation against a raid change or a raid event of this kind; false for the
    // kinds without a row.
    bool ConfirmMatchesRaidChange(const wchar_t* name, int kind);
    bool ConfirmMatchesRaidEvent(const wchar_t* name, int kind);

    // What the controller holds (read by tests and the formation controller).
    const std::vector<S_PENDING_INVITEE>& GetPendingInvitees() const { return m_Invitees; }
    const S_FRAME& GetFrame(int index) const { return m_aFrames[index]; }
    uint32_t GetFlags() const { return m_nFlags; }
    int32_t GetInviterId() const { return m_nInviterId; }
    const wchar_t* GetInviterName() const { return m_szInviterName; }
    int32_t GetInvitationKind() const { return m_nInvitationKind; }
    int32_t GetConfirmAction() const { return m_nConfirmAction; }
    const wchar_t* GetConfirmName() const { return m_szConfirmName; }
    int32_t GetSelectedFrame() const { return m_nSelectedFrame; }

private:
    // Which name a by-name command checks, and what it sends.
    enum ENameCommand { NAME_CANCEL_INVITE, NAME_KICK, NAME_CHANGE_LEADER };
    void RunNameCommand(ENameCommand command, const wchar_t* name);
    bool LeaderElsewhere() const;
    void SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock& block);
    void ShowText3(int32_t textId, const wchar_t* name = nullptr, bool twice = false);
    void ShowErrorCode(int32_t code);
    void NotifyAll(std::initializer_list<int32_t> bindings);
    void NotifyOther(int32_t controllerId, int32_t n);
    void CloseConfirmation();
    void AddPendingInvitee(const wchar_t* name, int32_t id);
    int FindInvitee(int32_t id) const;
    void OnInviteReply(const wchar_t* name, int32_t id, int32_t status);
    void OnInvitationRefused();
    void OnPartyFormed();
    void OnPartyDissolved();
    void OnMemberJoined();
    void OnMemberLeft();
    void OnMemberRemoved();
    void OnLeaderChanged();
    void OnLeaveReply(int32_t status);
    void OnCancelInvitationReply(int32_t id, int32_t status);
    void OnKickReply(const wchar_t* name, int32_t status);
    void CloseInvitation();
    int32_t MemberCount() const;
    // Fills of Notify by binding range.
    void FillMemberEntry(CUIElement& control, int k);
    void FillMemberLevel(CUIElement& control, int k);
    void FillCursorBinding(CUIElement& control, int32_t n);
    void FillActionBinding(CUIElement& control, int32_t n, int force);
    // The binding an invitation button's click goes to: accept or decline of the open
    // invitation's kind, -1 without one.
    int32_t InvitationAnswerBinding(bool accept) const;
    void FillInvitationText(CUIElement& control);
    void ShowConfirm(CUIMessageBox& box, int force);

    std::vector<S_PENDING_INVITEE> m_Invitees;
    wchar_t m_szInviterName[kShortNameUnits] = {};
    int32_t m_nInviterId = 0;
    int32_t m_nInvitationKind = 0;
    uint32_t m_nFlags = 0;
    int32_t m_nSelectedFrame = -1;
    int32_t m_nConfirmAction = 0;
    wchar_t m_szConfirmName[kNameUnits] = {};
    bool m_bHasCursor = false;
    S_PARTY_CHARACTER_VIEW m_Cursor;
    int32_t m_nSameArea = 1;
    S_FRAME m_aFrames[kFrames];
};

CUIController* MakePartyController(int32_t controllerId);
