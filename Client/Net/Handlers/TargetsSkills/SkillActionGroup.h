#pragma once
// The skill requests the request router takes for category 29 (request ids 28672 to 29695, group
// 28): payload word 4 of the request points to its block (Client/Base/RequestBlock.h), whose
// word 0 holds the number of values that follow and is not read; the coordinates of a point are
// floats.
#include <cstdint>

// The result codes of the skill requests (text ids the requester shows).
enum : int
{
    SKILL_OK = 1,
    SKILL_REFUSED = 2800,
    SKILL_RESTING = 2801,
    SKILL_MOVING = 2802,
    SKILL_ACTING = 2803,
    SKILL_COUNTING_DOWN = 2806,
    SKILL_DOWN = 2808,
    SKILL_GAUGE_LOW = 2809,
    SKILL_UNUSABLE = 2810,
    SKILL_WAITING = 2811,
    SKILL_OUT_OF_RANGE = 2813,
    SKILL_NOT_IN_SIGHT = 2814,
    SKILL_NOT_HOSTILE = 2815,
    SKILL_TYPE_DISABLED = 2825,
    SKILL_NO_RESTRICTION_ROW = 2826,
    SKILL_RESTRICTED = 2827,
    SKILL_RESTRICTED_SEATED = 2828,
    SKILL_OBJECT_TARGET = 2836,
    SKILL_BOUND = 2837,
    SKILL_UNLEARN_BLOCKED = 2840,
    SKILL_BAG_FULL = 2841,
    SKILL_STATE_BLOCKED = 2849,
    SKILL_STATE_HELD = 3409,
    SKILL_CONDITION_20000S = 433,
    SKILL_CONDITION_25000S = 434,
};
