#pragma once
// The option pages as constant data: nine tables of rows, each row a label, a help text, a
// control kind and a descriptor that ties the control to one byte of the user option block
// through an accessor, with its range or choices, its reset value, whether a change takes effect
// at once ("live") and the apply function that carries a new value into the running program.
#include <cstdint>
#include <string>
#include <vector>

using OptionAccessor = uint8_t* (*)();
using OptionApply = void (*)(int32_t);
// Fills the item texts and returns their count.
using OptionItemProvider = int (*)(const std::vector<std::wstring>** items);

enum EOptionKind : int32_t {
    OPTION_SLIDER = 1,
    OPTION_CHOICE = 2,
    OPTION_CHECKS = 3,
    OPTION_COMBO = 4,
};

// A reset value that stands for the byte's built-in default.
constexpr int32_t kOptionResetDefault = -1;

struct S_OPTION_SLIDER {
    int32_t nMinimum;
    int32_t nMaximum;
    int32_t nStep;
    OptionAccessor pAccessor;
    OptionApply pApply;
    int32_t nReset;
    int32_t bLive;
};

struct S_OPTION_CHOICE {
    int32_t nCount;
    int32_t nList; // list of text table 1
    OptionAccessor pAccessor;
    OptionApply pApply;
    int32_t nReserved;
    int32_t nReset;
    int32_t bLive;
};

struct S_OPTION_CHECKS {
    int32_t nCount;
    int32_t nList;
    OptionAccessor pAccessor; // the first of nCount bytes
    OptionApply pApply;
    int32_t nResetMask;       // bit i: box i checked
    int32_t bLive;
};

struct S_OPTION_COMBO {
    int32_t nCount;
    int32_t nList; // -1 when the provider gives the items
    OptionItemProvider pProvider;
    OptionAccessor pAccessor;
    OptionApply pApply;
    int32_t nReset;
    int32_t bLive;
};

struct S_OPTION_ROW {
    int32_t nLabel;            // string of list 142; -1 continues the row above
    const void* pDescriptor;
    int32_t nKind;             // EOptionKind
    int32_t nHelp;             // text of table 1 shown as the label's tooltip; -1 none
};

constexpr int kOptionPageCount = 9;
constexpr int kOptionLabelList = 142;

// The rows of page p (0..8) and their count; null and 0 outside.
const S_OPTION_ROW* GetOptionPageRows(int page);
int GetOptionRowCount(int page);

// The reset value of a slider, choice or drop-down row with kOptionResetDefault resolved to
// the byte's built-in default.
int32_t ResolveOptionReset(OptionAccessor accessor, int32_t reset);
// The item provider of the display-mode drop-down: the mode labels and their count (0 and no
// list while there are none).
int GetDisplayModeNames(const std::vector<std::wstring>** items);
