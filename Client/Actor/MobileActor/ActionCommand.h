#pragma once
// The action command the action notices hand to characters: start an action or a cast, end or
// cancel it, or show its result. The setters change only the fields they name, so a caller
// clears the record first.
#include <cstdint>

struct S_ACTION_COMMAND {
    uint8_t nType = 0;      // 0 none, 2 start, 3 end, 4 result
    uint8_t nSubId = 0;     // a sub-code of the start; 0 when not given
    int32_t nActionId = 0;  // the action or skill id (the key of the action table)
    int32_t nValue = 0;     // types 2 and 4: the target's actor id; type 3: 0

    S_ACTION_COMMAND& Clear()
    {
        *this = S_ACTION_COMMAND();
        return *this;
    }
    S_ACTION_COMMAND& SetEnd(int32_t actionId)
    {
        nType = 3;
        nActionId = actionId;
        return *this;
    }
    S_ACTION_COMMAND& SetStart(int32_t actionId, int32_t value)
    {
        nType = 2;
        nActionId = actionId;
        nValue = value;
        return *this;
    }
    S_ACTION_COMMAND& SetType2(int32_t actionId, uint8_t subId, int32_t value)
    {
        SetStart(actionId, value);
        nSubId = subId;
        return *this;
    }
    S_ACTION_COMMAND& SetResult(int32_t actionId, int32_t value)
    {
        nType = 4;
        nActionId = actionId;
        nValue = value;
        return *this;
    }
};
