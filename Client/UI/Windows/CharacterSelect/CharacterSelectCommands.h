/*
 * Gives the select screen's controls and the windows that handle their messages one shared set of
 * sub-ids, so sender and handler agree.
 */
#pragma once
// The commands of the character select screen's windows.
#include <cstdint>

enum ECharacterSelectCommand : int32_t {
    SELECT_CMD_OK = 0x50032,
    SELECT_CMD_SLOT_CHOSEN = 0x50033,
    SELECT_CMD_CREATE = 0x50034,
    SELECT_CMD_TO_MAKE = 0x50035,
    SELECT_CMD_DELETE = 0x50036,
    SELECT_CMD_DELETE_NAME = 0x50037,
    SELECT_CMD_DELETE_AGAIN = 0x50038,
    SELECT_CMD_DELETE_CANCEL = 0x50039,
    SELECT_CMD_REFRESH = 0x5003B,
    SELECT_CMD_SLOT_ENTER = 0x5003C,
    SELECT_CMD_BACK = 0x10011,
};
