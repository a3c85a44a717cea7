#pragma once
// Small helpers the collision mesh queries share: an unaligned read of the mesh's index lists
// and the visited-set bits that keep a query from testing an edge or triangle twice.
#include <cstdint>
#include <cstring>
#include <vector>

// A uint16 at p, which need not be aligned.
inline uint16_t CollisionReadU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Marks bit i of the visited set; false when it was set already.
inline bool CollisionMarkVisited(std::vector<uint8_t>& set, uint32_t i)
{
    uint8_t& byte = set[i >> 3];
    const uint8_t bit = static_cast<uint8_t>(1u << (i & 7));
    if (byte & bit)
        return false;
    byte |= bit;
    return true;
}
