#pragma once
// The request router's group 15: the answers of server dialogs and the marker board's requests,
// each sent as a category-12 request whose reply context is filed under its serial.
#include "Client/Base/TaskMessage.h"

// The argument block that payload word 4 of a group-15 request points to: word k is d[k]
// (d[0] is not read). Words are pointer-sized, so a text or list address fits whole.
struct S_DIALOG_REQUEST_BLOCK
{
    TaskPayloadWord d[13];
};
