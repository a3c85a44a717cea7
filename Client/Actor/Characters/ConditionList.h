#pragma once
// The conditions lying on an actor: up to 30 timed skill effects, addressed by the slot number
// the server gives; the entries in use are the first count ones.
#include <cstdint>

struct S_CONDITION {
    int32_t nSkillId = 0;      // 0 when free
    float fRemaining = 0.0f;   // seconds left; counts down to 0 and stays there
    uint8_t nLevel = 0;
    uint8_t nFreeMarker = 0;   // 255 once Remove freed the entry
    int32_t nValue1 = 0;
    int32_t nValue2 = 0;
};

class CConditionList {
public:
    static constexpr int kCapacity = 30;

    void Clear();
    // Puts a condition at a slot. A slot already in use is replaced without counting, and an
    // add that would pass the capacity is refused, so the count never leaves 0..30.
    void Add(uint32_t slot, int32_t skillId, uint8_t level, int16_t duration);
    // Bit 7 clear: the last entry in use moves into the removed slot; set: the entry at
    // slot & 0x7F is freed in place. The count falls by one either way.
    void Remove(uint8_t slot);
    S_CONDITION* Find(int32_t skillId);
    S_CONDITION* GetEntry(int32_t index);
    const S_CONDITION* GetEntry(int32_t index) const
    {
        return index >= 0 && index < m_nCount ? &m_aEntries[index] : nullptr;
    }
    S_CONDITION* GetEntryBySlot(int32_t slot);
    void Tick(float seconds);
    int32_t GetCount() const { return m_nCount; }
    // The entries in use whose skill, looked up in the own skill book, has 1 (respectively 2)
    // in column 4 of its row; a skill the book does not know counts for neither.
    int32_t CountClass1() const { return CountClass(1); }
    int32_t CountClass2() const { return CountClass(2); }

private:
    int32_t CountClass(int32_t value) const;

    S_CONDITION m_aEntries[kCapacity];
    int32_t m_nCount = 0;
};
