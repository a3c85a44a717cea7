#pragma once
// The fill of the HUD panel (9, 0x30093) that confirms the player-status controller's paid
// requests 3113 and 3114: a text and four cost labels picked from a fixed table by the request
// and the player's choice state. The panel itself is a HUD window that implements the interface.
#include <cstddef>
#include <cstdint>

struct S_REQUEST_CONFIRM_FILL {
    int32_t nCommand = 0;      // value 2 of the confirm control's binding entry 6
    int32_t nTextId = 0;       // text-view text, 0 to leave the text as it is
    int32_t anValues[4] = {};  // -1: the label shows text 954
};

// The fill for command c (0x60008 or 0x60009): stateFlag is the category-30 state word being
// nonzero, choiceFlag2 the player's second choice flag.
S_REQUEST_CONFIRM_FILL MakeRequestConfirmFill(int32_t command, bool stateFlag, bool choiceFlag2);

// The label text of value t at label i into out: text 954 below 0, else text 815 (label 0) or
// 816 (labels 1-3) formatted with t.
void FormatRequestConfirmLabel(wchar_t* out, size_t capacity, int index, int32_t value);

class IRequestConfirmPanel {
public:
    virtual ~IRequestConfirmPanel() = default;
    virtual void ApplyConfirmFill(const S_REQUEST_CONFIRM_FILL& fill) = 0;
};
