#pragma once
// The request router's group 15: the answers of server dialogs and the marker board's requests,
// each sent as a category-12 request whose reply context is filed under its serial.
// Payload word 4 of a request points to its block (Client/Base/RequestBlock.h); d[k] is its
// parameter word k, and d[0] is not read.
#include "Client/Base/RequestBlock.h"
