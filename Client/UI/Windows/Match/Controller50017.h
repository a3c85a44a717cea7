#pragma once
// The match controller (7, 0x50017): follows the category-30 match (sides, scores, time, result),
// shows match events one at a time in a fading message line and as information messages, shows
// the start banner and the result picture with their music, and asks to leave a match on Escape.
// Its second half keeps the two entry lists, the entry choice and the group window.
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Match/MatchGroupSource.h"
#include "Client/UI/Windows/Match/MatchMessageRing.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class CUIElement;
class CUISlotPanel;

class CController50017 : public CUIController {
public:
    static constexpr int32_t kControllerId = 0x50017;
    // The own player's status bit that keeps a match leave pending.
    static constexpr uint32_t kStatusMatchLeave = 0x2000000u;

    enum : int32_t {
        CMD_TIME = 0x60002,
        CMD_SCORES = 0x60003,
        CMD_SECONDS = 0x60004,
        CMD_PHASE = 0x60005,
        CMD_RECORD = 0x60006,
        CMD_SIDE_CHANGED = 0x60007,
        CMD_PLACE = 0x60008,
        CMD_TARGET = 0x60009,
        CMD_RECORD_DONE = 0x6000A,
        CMD_PAIRS = 0x6000B,
        CMD_SUBJECT = 0x6000C,
        CMD_KIND6 = 0x6000D,
        CMD_GROUP_JOINED = 0x6000E,
        CMD_GROUP_CHANGED = 0x6000F,
        CMD_GROUP_LEFT = 0x60010,
        CMD_GROUP_MEMBER = 0x60011,
        CMD_GROUP_COUNTDOWN = 0x60012,
        CMD_GROUP_SOUND = 0x60013,
        CMD_GROUP_COUNTDOWN2 = 0x60014,
        CMD_GROUP_ENDED = 0x60015,
        CMD_RESULT = 0x60016,
        CMD_OWN_STATE = 0x60017,
        CMD_RESET_CHOICE = 0x60018,
        CMD_EVENT = 0x60019,
        CMD_QUEUE_1 = 0x6001A,
        CMD_QUEUE_2 = 0x6001B,
        CMD_QUEUE_3 = 0x6001C,
        CMD_QUEUE_4 = 0x6001D,
        REPLY_APPLY_A = 0x6001F,
        REPLY_CONFIRM_A = 0x60020,
        REPLY_CANCEL_A = 0x60021,
        REPLY_APPLY_B = 0x60022,
        REPLY_CONFIRM_B = 0x60023,
        REPLY_CANCEL_B = 0x60024,
        REPLY_GROUP_LEAVE = 0x60025,
        REPLY_GROUP_INVITE = 0x60026,
        REPLY_GROUP_START = 0x60027,
        REPLY_GROUP_ACTION = 0x60028,
        REPLY_ENTRY_STATE = 0x60029,
        REPLY_LEAVE = 0x6002A,
        REPLY_COUNTERS = 0x6002B,
    };

    enum : int32_t {
        REQUEST_ENTRY_STATE = 0x740C,
        REQUEST_APPLY = 0x7414,
        REQUEST_CANCEL = 0x7415,
        REQUEST_CONFIRM = 0x7416,
        REQUEST_COUNTERS = 0x7419,
        REQUEST_LEAVE = 0x741C,
        REQUEST_GROUP_LEAVE = 0x7C04,
        REQUEST_GROUP_START = 0x7C06,
        REQUEST_GROUP_ACTION = 0x7C08,
    };

    // Entry choice: none, applied from list A or B, confirmed.
    enum : uint8_t { CHOICE_NONE = 0, CHOICE_CONFIRMED = 1, CHOICE_A = 2, CHOICE_B = 3 };

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }

    CController50017();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    void Deactivate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;
    void UpdateState() override;
    void OnDestroy() override;

    // Queues a match message (type 0..5, value) for the message line.
    void QueueMessage(int32_t type, int32_t value);
    // The text of a message; false when the type has none.
    bool FormatMessage(int32_t type, int32_t value, wchar_t* out, size_t capacity) const;
    // Escape: asks to leave the running match unless a leave is pending.
    void RequestLeave();
    // Entry choice none; the entry buttons and panels are refreshed.
    void ResetChoice();
    // The group leader's placement action ended without a result.
    void CancelGroupAction();
    // The cancel lock: set by the own player's update when its place is invalid, cleared when it
    // is valid again (unless an entry request is open).
    void SetIndicators();
    void ResetIndicators();
    // The own player died: a pending leave is forgotten (the entry choice and requests stay).
    void ClearPending();

    uint8_t GetChoice() const { return m_nChoice; }
    bool IsBusy() const { return m_nBusy != 0; }
    bool IsLeavePending() const { return m_nLeavePending != 0; }
    bool IsCancelLocked() const { return m_nCancelLock != 0; }
    bool IsGroupActionPending() const { return m_nGroupActionPending != 0; }
    float GetMessageTimer() const { return m_fMessageTimer; }
    const CMatchMessageRing& GetMessages() const { return m_Messages; }
    const std::vector<int32_t>& GetList(int index) const { return index == 0 ? m_ListA : m_ListB; }
    CMatchGroupSource* GetGroupSource() const { return m_pGroup.get(); }

private:
    void NotifyAll(std::initializer_list<int32_t> ns);
    void SendRequest(int32_t requestId, int32_t reply, bool withValue, int32_t value);
    void ShowReplyError(int32_t result);
    void ShowInformation(int32_t textId);
    void ShowHeadMessage();
    void ShowSubjectMessage(int32_t textId);
    void OnMatchEvent();
    void ShowStartBanner();
    void PlayMatchMusic();
    void ShowResult();
    void ShowSideMessage();
    bool IsMessageSuppressed(int32_t type, int32_t value) const;
    // A side's name (side id 1..4 in the side name table, else text 385).
    void SideName(int32_t sideId, wchar_t* out, size_t capacity) const;
    // The reason text and the name of message type 5 and events 20, 21.
    void ReasonAndName(int32_t value, wchar_t* reason, size_t reasonCapacity, wchar_t* name, size_t nameCapacity) const;
    void Fill(CUIElement& control, int32_t n);
    void FillMessageLine(CUIElement& control);
    // The result text of the result kind: for the own side (0x150035) or by the winning side.
    void ResultText(wchar_t* out, size_t capacity, bool ownSide) const;
    void FillEntry(CUIElement& control, int32_t n);

    // Entry half.
    int OnEntryCommand(const S_TASK_MESSAGE& msg);
    void BuildLists();
    void ApplyOrConfirm(const S_BINDING_ENTRY& entry, uint8_t listChoice, int32_t applyReply, int32_t confirmReply);
    void FillListPage(CUISlotPanel& panel, int list);
    void GroupRefresh();
    void EndGroupAction();
    void GroupLeaderAction();
    void ShowEntryPopup(int32_t value);

    uint8_t m_nChoice = CHOICE_NONE;
    int32_t m_nBusy = 0;
    int32_t m_anCounterRefresh[2] = {1, 1};
    int32_t m_anListFilled[2] = {};
    int32_t m_nGroupActionPending = 0;
    int32_t m_nCountdownFlag = 0;
    int32_t m_nShownMinutes = 0;
    CMatchMessageRing m_Messages;
    float m_fMessageTimer = 0.0f;
    int32_t m_nLeavePending = 0;
    int32_t m_nCancelLock = 0;
    std::vector<int32_t> m_ListA;
    std::vector<int32_t> m_ListB;
    std::unique_ptr<CMatchGroupSource> m_pGroup;
};

CUIController* MakeController50017(int32_t controllerId);
// The controller in the hub's table, null when another class answers for 0x50017.
CController50017* FindController50017();
