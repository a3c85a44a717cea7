/*
 * Gives the character make windows one shared set of message numbers and the addresses they are
 * reached at. A command travels as the sub id of a data message, with its arguments in the
 * parameters, so sender and receiver must agree on both.
 */
#pragma once
// The commands of the character make screens' windows, and the windows' ids.
#include "Client/Base/TaskAddresses.h"

#include <cstdint>

// The make panel switches on these values in its HandleMessage, so the ones it handles must stay
// distinct.
enum ECharacterMakeCommand : int32_t {
    MAKE_CMD_RESET = 0x50032,
    // Handed to the confirm box that MAKE_CMD_RESET opens; the preset is applied only when this
    // comes back.
    MAKE_CMD_RESET_CONFIRMED = 0x50033,
    MAKE_CMD_OK = 0x50034,
    MAKE_CMD_SHOW_MAKE_PANEL = 0x50038,
    MAKE_CMD_PAGE = 0x50039,         // w0 = page
    MAKE_CMD_MENU = 0x5003A,         // w0 = menu button
    MAKE_CMD_CHOICE = 0x5003B,       // to the panel: page, entry, close; to the choice list: close
    MAKE_CMD_NAME_CLOSED = 0x5003C,
    MAKE_CMD_MONTH_CHANGED = 0x5003D,
    MAKE_CMD_SHAPE = 0x5003E,
    MAKE_CMD_HEIGHT = 0x5003F,
    MAKE_CMD_CELL_CLICKED = 0x50040,
    MAKE_CMD_CELL_SELECTED = 0x50041,
    MAKE_CMD_CHOICE_CANCEL = 0x50042,
    MAKE_CMD_PICKER_ENABLE = 0x50043,
    MAKE_CMD_CARD_VIEW = 0x50044,
    MAKE_CMD_VOICE_CELL = 0x50045,
    MAKE_CMD_BACK = 0x10011,
};


// Each id is an offset from the character make menu's id, so moving that base moves them together
// and the offsets must not repeat.
constexpr S_TASK_ADDRESS kTaskMakePanel{kTaskClassWindow, kTaskMenuCharacterMake.nId + 0x1};
constexpr S_TASK_ADDRESS kTaskMakeCard{kTaskClassWindow, kTaskMenuCharacterMake.nId + 0x2};
constexpr S_TASK_ADDRESS kTaskMakePickCaption{kTaskClassWindow, kTaskMenuCharacterMake.nId + 0x4};
constexpr S_TASK_ADDRESS kTaskMakeCaption{kTaskClassWindow, kTaskMenuCharacterMake.nId + 0x5};
constexpr S_TASK_ADDRESS kTaskMakeButtonBar{kTaskClassWindow, kTaskMenuCharacterMake.nId + 0x7};
constexpr S_TASK_ADDRESS kTaskMakeMenu{kTaskClassWindow, kTaskMenuCharacterMake.nId + 0x8};
constexpr S_TASK_ADDRESS kTaskLookChoice{kTaskClassWindow, kTaskMenuCharacterMake.nId + 0x9};
constexpr S_TASK_ADDRESS kTaskLookChoiceFirstPage{kTaskClassWindow, kTaskMenuCharacterMake.nId + 0xA};
constexpr S_TASK_ADDRESS kTaskNameInnerBox{kTaskClassWindow, kTaskMenuCharacterMake.nId + 0x13};
constexpr S_TASK_ADDRESS kTaskNamePanel{kTaskClassWindow, kTaskMenuCharacterMake.nId + 0x14};
constexpr S_TASK_ADDRESS kTaskPresetPick{kTaskClassWindow, kTaskMenuCharacterMake.nId + 0x15};
