#pragma once
// The controls of a macro editing window that the macro controller reads when a macro is saved
// (entry 0xB0000) and when the pointer rests on the macro list (entry 0xB000A). The window that
// holds them is built by whoever offers macro editing; the controller finds it among the task
// nodes by the entry's values 0 and 1 and asks it for its parts (null when a part is missing).
#include <cstdint>

class CUIEditBox;
class CUILabel;
class CUIPagedList;

class IMacroWindowParts {
public:
    static constexpr int kLineFields = 5;

    virtual ~IMacroWindowParts() = default;
    virtual CUIEditBox* GetNameField() = 0;
    // Line fields 0..4.
    virtual CUIEditBox* GetLineField(int line) = 0;
    // Its value (word 0 of GetValue) is the edited macro's number, 1..100.
    virtual CUILabel* GetNumberControl() = 0;
    virtual CUIPagedList* GetMacroList() = 0;
    // Its value (word 0 of GetValue) is the chosen icon number.
    virtual CUILabel* GetIconChooser() = 0;
};
