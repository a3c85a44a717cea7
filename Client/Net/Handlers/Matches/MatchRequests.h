#pragma once
// The request router's groups 29 (the match feature, category 30) and 34 (the category-38
// registration). Payload word 4 of a request points to its argument block: word k is d[k] (d[0]
// is not read); words are pointer-sized, so the id list of a page fits whole.
#include "Client/Base/TaskMessage.h"

struct S_MATCH_REQUEST_BLOCK
{
    TaskPayloadWord d[4];
};

// The result a group-29 requester gets at once when nothing was sent.
constexpr int32_t kMatchRequestFailed = 3400;
