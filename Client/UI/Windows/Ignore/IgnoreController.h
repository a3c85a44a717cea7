#pragma once
// The ignore list's window controller (7, 0x50009): adds characters (by name, by id or as the
// selected target), removes them, switches an entry between its two kinds, asks for the list,
// answers the replies with system messages and drives the ignore windows and buttons bound under
// its binding ids 0x70000 | n. A removal or kind change is first asked in a message box bound by
// the window's builder; its buttons send the confirming commands 0x6000D / 0x6000E.
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIController.h"

class CIgnoreWindow;
class CRequestBlock;

class CIgnoreController : public CUIController {
public:
    static constexpr int32_t kControllerId = kTaskIgnoreController.nId;

    // Commands (kind 3).
    enum ECommand : int32_t {
        CMD_REQUEST_LIST = 0x60002,
        CMD_ADD = 0x60003,           // slash command "ignore" (word 0 = the name or none), character menu
        CMD_ADD_BY_ID = 0x60004,     // word 0 = character id
        CMD_ADD_BY_NAME = 0x60005,   // word 0 = the name (from the name field)
        CMD_REMOVE = 0x60006,        // word 0 = entry id
        CMD_CHANGE_KIND = 0x60007,   // word 0 = entry id, word 1 = its current kind
        CMD_LIST_REPLY = 0x60008,
        CMD_ADD_ID_REPLY = 0x60009,
        CMD_ADD_NAME_REPLY = 0x6000A,
        CMD_REMOVE_REPLY = 0x6000B,
        CMD_KIND_REPLY = 0x6000C,
        CMD_CONFIRM_REMOVAL = 0x6000D,
        CMD_CONFIRM_KIND = 0x6000E,
    };

    CIgnoreController();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override {}
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    // Binding value n of this controller (0x70000 | n).
    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }

    int32_t GetPendingRemoval() const { return m_nPendingRemoval; }
    int32_t GetPendingKindChange() const { return m_nPendingKindChange; }

    void AddSelectedTarget();
    void AddById(int32_t id);
    void AddByName(const wchar_t* name);
    void Remove(int32_t id);
    void ChangeKind(int32_t id, int32_t currentKind);

private:
    // Sends a request to the router with this controller as the reply target.
    void SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock& block);
    // A notification this controller sends itself: forced, so that the forced cases act.
    void N(int32_t n) { Notify(Binding(n), 1); }
    void CloseAddWindows();
    void Ask(const S_BINDING_ENTRY& entry, bool removal);
    void Cancel(const S_BINDING_ENTRY& entry);
    void NotifyControl(CUIElement& control, int32_t n, int force);

    int32_t m_nPendingRemoval = 0;
    int32_t m_nPendingKindChange = 0;
};

// The factory the application registers with the controller hub.
CUIController* MakeIgnoreController(int32_t controllerId);
