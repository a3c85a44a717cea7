#pragma once
// The actor model's colour flash: a list of timed colour entries (the actor lights are its
// entries). Each entry swings from its first colour to its second and back over its period;
// the list's colour is the mean of its entries, with alpha the combined coverage.
#include <cstdint>
#include <vector>

#include "Client/3D_Engine/Math/VectorTypes.h"

class CTintFlash {
public:
    static constexpr size_t kPoolEntries = 64;

    // Appends an entry with a period in seconds (0 or less: a steady first colour) and writes its
    // handle (0 when the pool is used up).
    void Add(uint32_t& handle, const S_VECTOR4& first, const S_VECTOR4& second, float period);
    int32_t Remove(uint32_t handle);
    void Clear() { m_Entries.clear(); }
    bool IsActive() const { return !m_Entries.empty(); }
    void Update(float dt, S_VECTOR4& colour);

private:
    struct S_ENTRY {
        uint32_t nHandle;
        S_VECTOR4 vFirst;
        S_VECTOR4 vSecond;
        float fPeriod;
        float fTime;
    };
    std::vector<S_ENTRY> m_Entries;
    uint32_t m_nNextHandle = 1;
};
