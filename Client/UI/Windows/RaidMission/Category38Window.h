#pragma once
// The score window of controller 0x5001D (type code 64): one entry panel per category-38 score
// entry that has a row in the score table 0x6C2134F9 (its number and text), coloured by the
// entry's kind, over a frame sized to the stack; an empty notice when nothing is listed. Without
// the show-all flag only entries of kinds 3 and 4 are listed. The owner builds the frame, the
// stack (with its panels) and the notice as children and hands them over.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUIEntryStack;

class CCategory38Window : public CUIWindow {
public:
    static constexpr int32_t kTypeCode = 64;

    CCategory38Window(int32_t classCode, int32_t id);

    void SetParts(CUIElement* frame, CUIEntryStack* stack, CUIElement* emptyNotice);
    void Fill(bool showAll);

private:
    void ShowEmpty();

    CUIElement* m_pFrame = nullptr;
    CUIEntryStack* m_pStack = nullptr;
    CUIElement* m_pEmptyNotice = nullptr;
};
