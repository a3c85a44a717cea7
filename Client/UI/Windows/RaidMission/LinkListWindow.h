#pragma once
// The link list window of controller 0x5001D (type code 63): the rows linked to the current
// mission (the game state's key of the mission table 0x5A1D3C79, its column 6 through the link
// table 0x8AEBC593 to the linked rows of 0xEC16E2FA) in two lists, kind 1 with title text 1264
// and text column 1, kind 2 with title text 1265 and text column 2; the following panels of a
// list are titled with the strings 1, 2, ... of list 387 of text table 1. The owner builds the
// frame and the stack (with its panels) as children and hands them over.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUIEntryStack;

class CLinkListWindow : public CUIWindow {
public:
    static constexpr int32_t kTypeCode = 63;
    static constexpr uint32_t kLinkTable = 0x8AEBC593u;
    static constexpr uint32_t kLinkedRowTable = 0xEC16E2FAu;
    static constexpr int kFirstTitle = 1264;
    static constexpr int kSecondTitle = 1265;
    static constexpr int kTitleList = 387;

    CLinkListWindow(int32_t classCode, int32_t id);

    void SetParts(CUIElement* frame, CUIEntryStack* stack);
    void Fill();

private:
    CUIElement* m_pFrame = nullptr;
    CUIEntryStack* m_pStack = nullptr;
};
