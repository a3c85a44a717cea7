#pragma once
// The friend list's window controller (7, 0x50007): adds friends (by name or the selected
// target), moves a friend to another group, sends new group names, answers the friend notices
// with system messages and drives the friend windows bound under its binding ids 0x50000 | n.
// It keeps no state of its own: everything comes from the friend list source when it is needed.
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIController.h"

class CFriendWindow;
class CRequestBlock;

class CFriendController : public CUIController {
public:
    static constexpr int32_t kControllerId = kTaskFriendController.nId;

    // Commands (kind 3).
    enum ECommand : int32_t {
        CMD_ADD_TARGET = 0x60002,       // the character menu's add action
        CMD_ADD_NAMED = 0x60003,        // slash command "friend": word 0 = the name or none
        CMD_TOGGLE_LIST = 0x60004,      // slash command "friendlist"
        CMD_GROUP_CHANGE_DONE = 0x60005,
        CMD_NAME_INPUT_DONE = 0x60006,
        CMD_ADD_REPLY = 0x60007,
        CMD_ANSWER_REPLY = 0x60008,
        CMD_REMOVE_REPLY = 0x60009,
        CMD_MOVE_REPLY = 0x6000A,
        CMD_RENAME_REPLY = 0x6000B,
        CMD_ASKED = 0x6000C,            // events 3 and 2
        CMD_OWN_ASK_ACCEPTED = 0x6000D, // event 6
        CMD_OWN_ASK_ANSWERED = 0x6000E, // event 5
        CMD_REMOVED_PLAYER = 0x6000F,   // event 7
        CMD_WENT_OFFLINE = 0x60010,     // event 9
        CMD_CAME_ONLINE = 0x60011,      // event 8
        CMD_ASK_WITHDRAWN = 0x60012,    // event 4
    };

    CFriendController();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    // Binding value n of this controller (0x50000 | n).
    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }

private:
    void AddSelectedTarget();
    void AddByName(const wchar_t* name);
    // Sends a request to the router with this controller as the reply target.
    void SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock& block);
    void NotifyWindow(CFriendWindow& window, int32_t bindingId);
    void NotifyOnly(int32_t command);
};

// The factory the application registers with the controller hub.
CUIController* MakeFriendController(int32_t controllerId);
