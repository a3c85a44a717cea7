#pragma once
// The formation controller (7, 0x50010): the raid's formation grid of five groups (rows 0..4) of
// five member slots (columns 0..4), filled from the raid notices while the party manager is in
// raid mode. It keeps the controls bound to its binding ids (0x0E0000 | n) filled, lets the user
// select a cell and tick up to five members into a list, runs the raid actions after a
// confirmation as raid requests (request group 6) and keeps two entry lists (offers received and
// requests sent). The party controller hands it the raid variants of its commands.
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Formation/FormationEntryList.h"
#include "Client/UI/Windows/Formation/FormationSource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CRequestBlock;
class CFormationMemberCard;
class CUIElement;
class CUIMessageBox;

class CFormationController : public CUIController {
public:
    static constexpr int32_t kControllerId = kTaskFormationController.nId;
    static constexpr int kRows = 5;
    static constexpr int kColumns = 5;
    static constexpr int kCells = kRows * kColumns;
    static constexpr int kMaxTicked = 5;
    static constexpr int kNameUnits = 24;
    static constexpr uint32_t kBlinkMs = 1000;
    static constexpr int32_t kCellDragKind = 17;
    static constexpr int32_t kTextDragEnded = 77;

    // Action bits of the action buttons.
    enum : uint32_t {
        BIT_START = 1u << 1,    // 0xE0003
        BIT_HEAD = 1u << 2,     // 0xE0004
        BIT_LEAVE_GROUP = 1u << 3, // 0xE0006
        BIT_LEAVE = 1u << 4,    // 0xE0007
        BIT_KICK = 1u << 5,     // 0xE0008
        BIT_REMOVE_GROUP = 1u << 6, // 0xE0009
        BIT_CANCEL = 1u << 7,   // 0xE0005
    };

    // Commands (events, replies and the confirmation).
    enum : int32_t {
        CMD_INVITE_ENDED = 0x60002,
        CMD_INVITE_INFO = 0x60003,
        CMD_RAID_CREATED = 0x60004,
        CMD_RAID_STATE = 0x60005,
        CMD_RAID_STATUS = 0x60006,
        CMD_MEMBERS_JOINED = 0x60007,
        CMD_RAID_LEFT = 0x60008,
        CMD_RAID_DISSOLVED = 0x60009,
        CMD_CHANGE_A = 0x6000A,
        CMD_CHANGE_B = 0x6000B,
        CMD_CHANGE_C = 0x6000C,
        CMD_CHANGE_D = 0x6000D,
        CMD_NEW_HEAD = 0x6000E,
        CMD_EXCHANGE = 0x6000F,
        CMD_OFFER = 0x60010,
        CMD_OFFER_GONE = 0x60011,
        CMD_REQUEST_REFUSED = 0x60012,
        CMD_REQUEST_ENDED = 0x60013,
        CMD_REQUEST_CHANGED = 0x60014,
        CMD_ASK_ID = 0x60015,
        REPLY_INVITE = 0x60016,
        REPLY_INVITE_BY_NAME = 0x60017,
        REPLY_ACCEPT = 0x60018,
        REPLY_DECLINE = 0x60019,
        REPLY_LEAVE_GROUP_START = 0x6001A,
        REPLY_START = 0x6001B,
        REPLY_HEAD = 0x6001C,
        REPLY_CANCEL = 0x6001D,
        REPLY_LEAVE_GROUP = 0x6001E,
        REPLY_LEAVE = 0x6001F,
        REPLY_KICK = 0x60020,
        REPLY_REMOVE_GROUP = 0x60021,
        REPLY_SOUND = 0x60022,
        REPLY_ASK_ID = 0x60023,
        REPLY_OFFER_A = 0x60024,
        REPLY_CLEAR_A = 0x60025,
        REPLY_OFFER_B = 0x60026,
        REPLY_CLEAR_B = 0x60027,
        REPLY_REQUEST_GONE = 0x60028,
        CMD_CONFIRM = 0x60029,
    };

    // Binding offsets (0x0E0000 + n).
    enum : int32_t {
        B_ACCEPT = 0x01, B_DECLINE = 0x02, B_START = 0x03, B_HEAD = 0x04, B_CANCEL = 0x05, B_LEAVE_GROUP = 0x06,
        B_LEAVE = 0x07, B_KICK = 0x08, B_REMOVE_GROUP = 0x09, B_CONFIRM = 0x0A, B_CONFIRM_CLOSE = 0x0B,
        B_SELECTED = 0x0C, B_CARD = 0x26, B_NAME = 0x40, B_RANK = 0x5A, B_GAUGE1 = 0x74, B_GAUGE2 = 0x8E,
        B_MARK = 0xA8, B_COND_A = 0xC2, B_COND_B = 0xDC, B_TICK_BOX = 0xF6, B_LIST_NAME = 0x110,
        B_LIST_RANK = 0x115, B_LIST_GAUGE1 = 0x11A, B_LIST_GAUGE2 = 0x11F, B_LIST_MARK = 0x124,
        B_LIST_COND_A = 0x129, B_LIST_COND_B = 0x12E, B_WINDOW = 0x133, B_OFFERS = 0x134, B_BLINK = 0x135,
        B_OFFERS_BUTTON = 0x136, B_REQUESTS = 0x137, B_REQUEST_LIST = 0x138, B_FORMATION_BUTTON = 0x139,
        B_EXTRA = 0x13A, B_PANEL_BOX = 0x13F,
        // Control actions.
        A_SELECT_ROW = 0x10, A_CELL = 0x15, A_TICK = 0x2F, A_UNTICK = 0x49, A_TOGGLE = 0x63, A_LIST_ROW = 0x7D,
        A_CLEAR_A = 0x82, A_CLEAR_B = 0x83, A_OPTION_OFF = 0x84, A_OPTION_ON = 0x85, A_WINDOW_OPEN = 0x86,
        A_WINDOW_CLOSE = 0x87,
    };

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }

    struct S_CELL
    {
        int32_t row = -1;
        int32_t column = -1;
    };

    CFormationController();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    void Deactivate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;
    void UpdateState() override;

    // The raid variants of the party controller's commands.
    void InviteCharacter(int32_t id);
    void InviteByName(const wchar_t* name);
    void CancelInvitationByName(const wchar_t* name);
    void KickByName(const wchar_t* name);
    void ChangeLeaderByName(const wchar_t* name);
    void RemovePartyByName(const wchar_t* name);
    void LeaveOwnRaidParty();
    void LeaveRaid();
    // The result display: nothing for 2622, 2635 and 2636, text 506 for 2628, else the code's
    // indexed text.
    void ShowErrorCode(int32_t code);

    // Grid work.
    void RefreshRow(int row);
    void RefreshRows();
    void Rebuild();
    void Reset();
    void SelectCell(int row, int column);
    int32_t CheckInvite(int32_t id) const;
    // A confirmed name action (0xE0004, 0xE0005, 0xE0008, 0xE0009 as binding offsets).
    void RunNameAction(int32_t action, const wchar_t* name);
    void TickMember(int cell, bool on);
    // The text a member card of a cell shows for a reserved block (empty otherwise).
    std::wstring GetReservedText(int row, int column) const;

    // What the controller holds (read by tests and the formation skill controller).
    int32_t GetOwnGroup() const { return m_nOwnGroup; }
    const S_CELL& GetOwnCell() const { return m_OwnCell; }
    const S_CELL& GetSelectedCell() const { return m_Selected; }
    uint32_t GetActionBits() const { return m_nActionBits; }
    bool IsRequestPending() const { return m_nRequestPending != 0; }
    int32_t GetPendingAction() const { return m_nPendingAction; }
    const wchar_t* GetPendingName() const { return m_szPendingName; }
    const std::map<int32_t, S_CELL>& GetTicked() const { return m_Ticked; }
    CFormationEntryList* GetOffers() const { return m_pOffers.get(); }
    CFormationEntryList* GetRequests() const { return m_pRequests.get(); }
    bool IsBlinking() const { return m_bBlink || m_bBlinkTimer; }

private:
    void SendRequest(int32_t requestId, int32_t reply, const CRequestBlock& block);
    void ShowText(int32_t textId, const wchar_t* name = nullptr, bool useNoName = false);
    void NotifyAll(std::initializer_list<int32_t> ns);
    void NotifyOther(int32_t controllerId, int32_t n);
    void RefreshNeighbours(bool summary);
    void RevalidateTicked();
    void NotifyListRows();
    bool IsOwnHead() const;
    // The first cell, row by row, whose member matches.
    bool FindCell(const std::function<bool(const S_FORMATION_MEMBER&)>& match, int& row, int& column) const;
    bool FindByName(const wchar_t* name, int& row, int& column) const;
    // The cell of the character with this id (a member or a reservation's invited character).
    bool FindById(int32_t id, int& row, int& column) const;
    void FormationChange(int32_t command);
    void NewHead(bool fromReply);
    void OnEvent(int32_t command);
    void OnReply(int32_t command, const S_TASK_MESSAGE& msg);
    void RunPendingAction();
    void CloseConfirmation() { Notify(Binding(B_CONFIRM_CLOSE), 0); }
    // Closes the confirmation a member's leaving made stale: a head change or kick whose member is
    // no longer in the grid, or a group removal of the named member (the group's head).
    void CloseConfirmationOfGone(const wchar_t* name);
    // The UI manager's drag of a grid cell (kind 17, its value the cell it started from): true
    // while one runs, with its origin in the drag state.
    bool FindCellDrag();
    void CancelCellDrag();
    bool GetCellMember(int row, int column, S_FORMATION_MEMBER& member) const;
    // Fills by binding range.
    void FillMemberPart(CUIElement& control, int32_t part, const S_FORMATION_MEMBER& member, int32_t state);
    // The member card of a cell, by the cell's slot state.
    void FillMemberCard(CFormationMemberCard& card, int row, int column);
    void FillActionButton(CUIElement& control, int32_t n);
    void ShowConfirm(CUIMessageBox& box, int force);

    int32_t m_nOnce = 0;
    S_CELL m_OwnCell;
    int32_t m_nOwnGroup = -1;
    int32_t m_nNextRow = 0;
    S_CELL m_Selected{0, 0};
    S_CELL m_Drag;
    int32_t m_nDragActive = 0;
    int32_t m_nPendingAction = 0;
    wchar_t m_szPendingName[kNameUnits + 1] = {};
    int32_t m_nRequestPending = 0;
    std::map<int32_t, S_CELL> m_Ticked;
    std::unique_ptr<CFormationEntryList> m_pOffers;
    std::unique_ptr<CFormationEntryList> m_pRequests;
    int32_t m_nWindowOpen = 0;
    bool m_bBlink = false;
    bool m_bBlinkTimer = false;
    uint32_t m_nBlinkStart = 0;
    uint32_t m_nActionBits = 0;
};

CUIController* MakeFormationController(int32_t controllerId);
// The controller in the hub's table, null when another class answers for 0x50010.
CFormationController* FindFormationController();
