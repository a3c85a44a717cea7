#pragma once
// The request router's groups 29 (the match feature, category 30) and 34 (the category-38
// registration). Payload word 4 of a request points to its block (Client/Base/RequestBlock.h):
// d[k] is its parameter word k, and d[0] is not read.
#include "Client/Base/RequestBlock.h"

// The result a group-29 requester gets at once when nothing was sent.
constexpr int32_t kMatchRequestFailed = 3400;
