#pragma once
// The paged text controller (7, 0x5001F): pages through the text list that starts at text 1178
// of table 3 in a paged window while the board notices' paged text record is in mode 1, enables
// its page buttons, shows the selected entry in the entry panel, and on closing with the check
// box ticked tells the server (request 0x3C2F with the mode).
#include "Client/UI/UIController.h"

#include <cstdint>

class CUIElement;

class CController5001F : public CUIController {
public:
    static constexpr int32_t kControllerId = 0x5001F;
    static constexpr int kPageList = 1178;
    static constexpr int32_t kRequestClosed = 0x3C2F;
    static constexpr int kSoundShow = 104;
    static constexpr int kSoundHide = 103;

    enum : int32_t {
        CMD_SEND_CLOSED = 0x60002,
        REPLY_CLOSED = 0x60003,
        CMD_MODE = 0x60004,
        CMD_SELECTION = 0x60005,
    };

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }

    CController5001F();

    void SubscribeEvents() override;
    int OnCommand(const S_TASK_MESSAGE& msg) override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    // The pages of the current mode: the list's length in mode 1, none in other modes.
    static int32_t GetPageCount();

private:
    void NotifyAll(std::initializer_list<int32_t> ns);
    void Fill(CUIElement& control, int32_t n, bool forced);
    void FillPage(CUIElement& control);
};

CUIController* MakeController5001F(int32_t controllerId);
