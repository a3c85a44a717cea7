#pragma once
// The item tooltip of a server prompt's item slot: the pointer resting on a slot with an item
// shows the item in the tooltip popup; a slot without one hides the popup.
#include <cstdint>

// 1 when the tooltip is shown.
int ShowInfoItemTooltip(int32_t slot, int32_t itemId);
