/*
 * Keeps points in a ring of 64 slots. Store fills the next slot and raises its generation, and
 * Take splits the handle back into slot and generation and refuses a mismatch.
 */
#include "Client/Base/LaunchPointTable.h"

namespace {

// A handle is the generation above the slot index; generations start at 1, so no handle is 0.
constexpr uint32_t kSlotBits = 6;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1u;
constexpr uint32_t kGenerationLimit = 0xFFFFFFFFu >> kSlotBits;
static_assert(CLaunchPointTable::kSlotCount == 1u << kSlotBits, "slot index fits its bits");

} // namespace

uint32_t CLaunchPointTable::Store(int32_t x, int32_t y, int32_t z, uint32_t deliveries)
{
    const uint32_t index = m_nNextSlot;
    m_nNextSlot = (m_nNextSlot + 1) % kSlotCount;
    S_SLOT& slot = m_aSlots[index];
    // Wraps to 1, so the generation never becomes 0 and always fits the 26 bits above the slot
    // index.
    slot.nGeneration = slot.nGeneration >= kGenerationLimit ? 1 : slot.nGeneration + 1;
    slot.anPoint[0] = x;
    slot.anPoint[1] = y;
    slot.anPoint[2] = z;
    slot.nDeliveriesLeft = deliveries > 0 ? deliveries : 1;
    // Slot 5 in generation 2 gives 2 * 64 + 5 = 133.
    return slot.nGeneration << kSlotBits | index;
}

bool CLaunchPointTable::Take(uint32_t handle, int32_t (&out)[3])
{
    S_SLOT& slot = m_aSlots[handle & kSlotMask];
    if (slot.nDeliveriesLeft == 0 || slot.nGeneration != handle >> kSlotBits)
        return false;
    --slot.nDeliveriesLeft;
    for (int i = 0; i < 3; ++i)
        out[i] = slot.anPoint[i];
    return true;
}

void CLaunchPointTable::Clear()
{
    // Generations stay, so a handle from before the clear cannot match the slot's next point.
    for (S_SLOT& slot : m_aSlots)
        slot.nDeliveriesLeft = 0;
}

CLaunchPointTable& GetLaunchPointTable()
{
    static CLaunchPointTable s_Table;
    return s_Table;
}
