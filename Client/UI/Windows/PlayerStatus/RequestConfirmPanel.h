#pragma once
// The HUD panel (9, 0x30093) that confirms the player-status controller's paid requests 3113 and
// 3114: a text, four cost labels picked from a fixed table by the request and the player's choice
// state, and the confirm control, whose entry 6 hands the command back to the controller
// (binding 6). The popup host builds it hidden; nothing of this program shows it.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUILabel;
class CUITextButton;
class CUITextView;

class CRequestConfirmPanel : public CUIWindow {
public:
    static constexpr int kLabelCount = 4;
    // The confirm control's entry that carries the command.
    static constexpr int kConfirmEntry = 6;

    CRequestConfirmPanel();

    // Creates the text view, the four labels and the confirm control (a control that cannot be
    // made stays null) and hides the panel; 1.
    int Build();
    // The fill for command c (0x60008 or 0x60009): stateFlag is the category-30 state word being
    // nonzero, choiceFlag2 the player's second choice flag.
    void Fill(int32_t command, bool stateFlag, bool choiceFlag2);

    CUITextView* GetTextView() const { return m_pTextView; }
    CUILabel* GetLabel(int i) const { return i >= 0 && i < kLabelCount ? m_apLabels[i] : nullptr; }
    CUITextButton* GetConfirmControl() const { return m_pConfirm; }

private:
    CUITextView* m_pTextView = nullptr;
    CUILabel* m_apLabels[kLabelCount] = {};
    CUITextButton* m_pConfirm = nullptr;
};
