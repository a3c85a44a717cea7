#pragma once
// The request router's groups 19 and 20: the category-16 requests and the category-17 text, each
// sent with the reply the asking task waits for filed under its serial.
#include "Client/Base/TaskMessage.h"

// The argument block that payload word 4 of a group-19 or group-20 request points to: word k is
// d[k] (d[0] is not read). Words are pointer-sized, so a text address fits whole.
struct S_CATEGORY16_REQUEST_BLOCK
{
    TaskPayloadWord d[4];
};
