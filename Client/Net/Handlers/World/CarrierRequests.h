#pragma once
// The request router's group 31: the seated object's requests (category 33). Payload word 4 of a
// phase request points to its block (Client/Base/RequestBlock.h), whose words 1 to 3 are the
// arguments (word 0 is not read). The detail request (31756) carries the object id and the wanted
// groups in payload words 0 and 1 instead.
#include "Client/Base/RequestBlock.h"

// The result a group-31 requester gets at once when nothing was sent or registered.
constexpr int32_t kCarrierRequestFailed = 4400;
