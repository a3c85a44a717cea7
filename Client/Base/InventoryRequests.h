#pragma once
// The sub-ids of the request router's group 14 (the own player's item requests, request ids
// 14336..15359). d[k] is parameter word k of the request's block (Client/Base/RequestBlock.h):
// inventory slots 0..70, counts, quick slots and list bounds; sub-id 13 has the address of a
// zero-terminated UTF-16 text in d[1], sub-id 14 the address of the page order in d[4], sub-id
// 15 the address of a 64-bit value in d[1].
#include "Client/Base/RequestBlock.h"

#include <cstdint>

// Sub-ids of group 14 (request id - 14336).
enum : int32_t {
    INVENTORY_REQ_EQUIP = 2,
    INVENTORY_REQ_UNEQUIP = 3,
    INVENTORY_REQ_USE = 4,
    INVENTORY_REQ_MOVE = 5,
    INVENTORY_REQ_USE_ON = 6,
    INVENTORY_REQ_QUICK_SET = 7,
    INVENTORY_REQ_QUICK_CLEAR = 8,
    INVENTORY_REQ_QUICK_SWAP = 9,
    INVENTORY_REQ_DETAILS = 10,
    INVENTORY_REQ_LONG_DETAILS = 11,
    INVENTORY_REQ_COMBINE = 12,
    INVENTORY_REQ_TEXT = 13,
    INVENTORY_REQ_ORDER = 14,
    INVENTORY_REQ_VALUE = 15,
};
