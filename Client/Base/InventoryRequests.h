#pragma once
// The argument block of the request router's group 14 (the own player's item requests, request
// ids 14336..15359): payload word 4 of the request points to it. The inventory controller fills
// it, the router's group 14 reads it during the same call.
#include <cstdint>

struct S_INVENTORY_REQUEST_BLOCK {
    // d[0] the number of words that follow, d[1..3] the request's words (inventory slots 0..70,
    // counts, quick slots, list bounds).
    int32_t d[4] = {};
    // The pointer argument, kept apart from the 32-bit words: sub-id 13 a zero-terminated UTF-16
    // text, sub-id 14 the page order (swap list), sub-id 15 a 64-bit value.
    const void* pData = nullptr;
};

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
