#pragma once
// The argument block of the request router's group 14 lives with the task messages, where its
// senders reach it too.
#include "Client/Base/InventoryRequests.h"
