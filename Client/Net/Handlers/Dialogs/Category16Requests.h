#pragma once
// The request router's groups 19 and 20: the category-16 requests and the category-17 text, each
// sent with the reply the asking task waits for filed under its serial.
// Payload word 4 of a request points to its block (Client/Base/RequestBlock.h); d[k] is its
// parameter word k, and d[0] is not read.
#include "Client/Base/RequestBlock.h"
