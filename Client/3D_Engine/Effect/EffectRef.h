#pragma once
// 4-byte reference slots of records whose layout stays the same on every build: a slot holds
// the signed distance from itself to its target (0 = none), so a record keeps its width and
// needs no address of its own.
#include <cstdint>

namespace qel2 {

template <class T> inline T* RefGet(const int32_t& slot)
{
    if (slot == 0)
        return nullptr;
    // Through an integer: the target lies outside the slot's own record.
    return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(&slot) + static_cast<intptr_t>(slot));
}

// False (slot cleared) when the target lies beyond a 32-bit distance or on the slot itself.
inline bool RefSet(int32_t& slot, const void* target)
{
    if (!target) {
        slot = 0;
        return true;
    }
    const int64_t d = reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(&slot);
    if (d == 0 || d < INT32_MIN || d > INT32_MAX) {
        slot = 0;
        return false;
    }
    slot = static_cast<int32_t>(d);
    return true;
}

} // namespace qel2
