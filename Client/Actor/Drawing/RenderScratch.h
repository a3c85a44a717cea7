#pragma once
// The per-frame drawing scratch (frame arena) that every listed actor model takes its node
// matrices from: a base, the bytes used and the capacity. The actor task resets it each frame.
#include <cstdint>

struct S_RENDER_SCRATCH {
    uint8_t* pBuffer = nullptr;
    uint32_t nUsed = 0;
    uint32_t nCapacity = 0;
};
