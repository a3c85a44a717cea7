#pragma once
// The clan relation controller (7, 0x50014): asks for the own clan's relation with another clan,
// declares, answers and ends relations, sets the relation text, loads the list of clans with a
// relation, reports each relation step as a system message and keeps the buttons and lists bound
// to it current. Game data comes through IClanRelationControllerSource; requests go to the
// request router's relation group.
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Clan/ClanController.h"

#include <cstdint>
#include <initializer_list>

class CRequestBlock;

class CClanRelationController : public CUIController {
public:
    static constexpr int32_t kId = CClanController::kRelationControllerId;
    // Reply results that the error step leaves silent.
    static constexpr int32_t kSilentResult = 5431;
    // The result that forgets the waiting relation step before it is shown.
    static constexpr int32_t kStepWithdrawn = 5425;

    // Commands (task messages of kind 3, the command as sub-id).
    enum : int32_t {
        REPLY_OVERVIEW = 0x60002,
        REPLY_SET_TEXT = 0x60003,
        REPLY_CLEAR_TEXT = 0x60004,
        REPLY_TEXT = 0x60005,
        REPLY_END = 0x60006,
        REPLY_ANSWER = 0x60007,
        REPLY_WITHDRAW = 0x60008,
        REPLY_DECLARE_A = 0x60009,
        REPLY_DECLARE = 0x6000A,
        REPLY_LIST = 0x6000B,
        CMD_SUMMARIES = 0x6000C,
        CMD_COUNTS = 0x6000D,
        CMD_MEMBER_KEY = 0x6000E,
        CMD_STATE = 0x6000F,
        CMD_RELATION = 0x60010,
        CMD_DECLARED = 0x60011,
        CMD_NAMED = 0x60012,
        CMD_CANCELLED = 0x60013,
        CMD_REFUSED_BY = 0x60014,
        CMD_NAMED_STATE3 = 0x60015,
        CMD_ANSWERED = 0x60016,
        CMD_CLEARED = 0x60017,
        CMD_WITHDRAWN = 0x60018,
        CMD_VALUE = 0x60019,
        CMD_ENDED = 0x6001A,
        CMD_TEXT_CLEARED = 0x6001B,
    };

    // Binding ids (0x120000 | n).
    enum : int32_t {
        B_COUNTS = 0x00,
        B_DECLARATION = 0x01,
        B_STATUS = 0x02,
        B_LIST = 0x03,
        B_FLAGS = 0x04,
        B_DECLARE = 0x05,
        B_DIALOG = 0x06,
        B_SET_TEXT = 0x07,
        B_DISABLE_LAST = 0x08,
        B_ENABLE_FIRST = 0x09,
        B_ENABLE_LAST = 0x0D,
        B_DIALOG_OPEN_DECLARE = 0x0E,
        B_DIALOG_OPEN_INPUT = 0x0F,
        B_DIALOG_CLOSE_DECLARE = 0x10,
        B_DIALOG_CLOSE_INPUT = 0x11,
        B_DECLARE_WINDOW = 0x12,
        B_CLOSE_DECLARE_WINDOW = 0x13,
        B_WINDOW_SHOWN = 0x14,
    };

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kId, n); }

    CClanRelationController();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    // The relation window was shown: the first opening asks for the overview, later ones for the
    // changed text and the waiting relation.
    void Open();
    // Asks the server for the own clan's relations (the overview of request 30722).
    void RequestRelations();
    // Refreshes binding 0x120014 and answers whether a bound declaration window is shown (a
    // declaration under way).
    int32_t IsWindowShown();
    void SetWindowOpen(int32_t open) { m_nWindowOpen = open; }
    int32_t IsWindowOpen() const { return m_nWindowOpen; }
    int32_t IsFirstOpen() const { return m_nFirstOpen; }
    int32_t IsListDirty() const { return m_nListDirty; }

    // Shows a result code: nothing for 5431, else its indexed text as an error.
    void ErrorStep(int32_t code);

private:
    void HandOwnerToMatchMap(int32_t ownerId);
    // Block null: a request without one.
    void SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock* block);
    void SendWithoutReply(int32_t requestId);
    void NameMessage(int32_t textId, const wchar_t* first, const wchar_t* second);
    void NameMessage(int32_t textId, const wchar_t* name);
    void NotifyAll(std::initializer_list<int32_t> ns, int force = 0);
    void RefreshStep();
    void Declare(CUIElement& form);

    int32_t m_nFirstOpen = 1;
    int32_t m_nWindowOpen = 0;
    int32_t m_nWindowShown = 0;
    int32_t m_nListDirty = 0;
};

CUIController* MakeClanRelationController(int32_t controllerId);
