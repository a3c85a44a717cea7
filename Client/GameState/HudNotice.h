#pragma once
// HUD notice messages: a notice type 1 to 11 and up to five words of a notice's record, sent to
// the HUD task that shows that type.
#include <cstdint>

#include "Client/Base/TaskMessage.h"

constexpr int32_t kHudNoticeSentController = 0x50062;   // sent or posted at once
constexpr int32_t kHudNoticeKeptController = 0x50063;   // kept by the caller and delivered later

// Fills the message from the record's 32-bit words w0..w4; false, and nothing written, for a type
// outside 1 to 11.
bool MakeNoticeMessage(const int32_t* record, int32_t controllerId, int32_t type, S_TASK_MESSAGE& out);
// The message a caller keeps (controller 0x50063).
bool BuildNoticeMessage(S_TASK_MESSAGE& out, int32_t type, const int32_t* record);
// Sends the message at once when atOnce is set, else posts it (controller 0x50062).
void SendNoticeMessage(int32_t type, const int32_t* record, bool atOnce);
