#pragma once
// The sub-ids of the request router's group 14 live with the task messages, where their senders
// reach them too.
#include "Client/Base/InventoryRequests.h"
