#pragma once
// World points that effect commands carry by value: a sender stores the point here and puts the
// handle it gets in the message, so that a copy of the message delivered later, or delivered
// more than once, still names the point and never an address. A point is stored for a number of
// deliveries; each delivery takes one. Handles carry a generation, so a handle whose point was
// used up or whose slot has since been reused, or one that was never handed out, finds nothing.
#include <cstdint>

class CLaunchPointTable {
public:
    static constexpr uint32_t kSlotCount = 64;

    // Stores (x, y, z) for that many deliveries (at least one) and returns its handle, never 0.
    // The slot after the last one used is taken, so the oldest point gives way when all are in
    // use.
    uint32_t Store(int32_t x, int32_t y, int32_t z, uint32_t deliveries);
    // Copies the point of a live handle into out and uses up one of its deliveries; false, and
    // out untouched, for any other handle.
    bool Take(uint32_t handle, int32_t (&out)[3]);
    // Every point is forgotten; handles handed out before find nothing.
    void Clear();

private:
    struct S_SLOT {
        int32_t anPoint[3] = {0, 0, 0};
        uint32_t nDeliveriesLeft = 0;
        uint32_t nGeneration = 0;
    };

    S_SLOT m_aSlots[kSlotCount];
    uint32_t m_nNextSlot = 0;
};

// The program's table, shared by the effect-command senders and the effect-command task.
CLaunchPointTable& GetLaunchPointTable();
