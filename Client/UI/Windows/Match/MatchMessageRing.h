#pragma once
// The match controller's queue of match messages: 16 slots of {type, value, used}, a read index
// and a write index that is -1 while every slot is taken.
#include <cstdint>

struct S_MATCH_MESSAGE
{
    int32_t nType = 0;
    int32_t nValue = 0;
    int32_t nUsed = 0;
};

class CMatchMessageRing
{
public:
    static constexpr int kSlots = 16;

    void Clear();
    // False when the ring is full.
    bool Push(int32_t type, int32_t value);
    // False when the ring is empty.
    bool Pop();
    int Count() const;
    bool IsEmpty() const { return m_nRead == m_nWrite; }
    const S_MATCH_MESSAGE& Head() const { return m_aSlots[m_nRead]; }

private:
    S_MATCH_MESSAGE m_aSlots[kSlots];
    int m_nRead = 0;
    int m_nWrite = 0;
};
