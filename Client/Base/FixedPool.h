#pragma once
// A fixed pool of equal-sized slots with a stack of free indices, falling back to the heap
// once every slot is in use. The storage is static and has no destructor, so objects destroyed
// at exit may still hand their slots back, whatever the order of static destruction.
#include <cstddef>
#include <cstdint>
#include <new>

template <size_t SlotSize, int32_t Count>
class CFixedPool {
public:
    constexpr CFixedPool() = default;

    void Init()
    {
        for (int32_t i = 0; i < Count; ++i)
            m_anFree[i] = Count - 1 - i; // index 0 is handed out first
        m_nFree = Count;
        m_nUsed = 0;
        m_bReady = true;
    }

    void* Alloc()
    {
        if (!m_bReady)
            Init();
        if (m_nFree == 0)
            return ::operator new(SlotSize, std::nothrow);
        const int32_t index = m_anFree[--m_nFree];
        ++m_nUsed;
        return &m_anStorage[static_cast<size_t>(index) * SlotSize];
    }

    void Free(void* p)
    {
        if (!p)
            return;
        auto* bytes = static_cast<unsigned char*>(p);
        if (bytes >= m_anStorage && bytes < m_anStorage + sizeof(m_anStorage)) {
            m_anFree[m_nFree++] = static_cast<int32_t>((bytes - m_anStorage) / SlotSize);
            --m_nUsed;
        } else {
            ::operator delete(p);
        }
    }

    int32_t InUse() const { return m_nUsed; }
    int32_t FreeCount() const { return m_bReady ? m_nFree : Count; }
    static constexpr int32_t Capacity() { return Count; }
    static constexpr size_t Slot() { return SlotSize; }

private:
    alignas(16) unsigned char m_anStorage[SlotSize * Count] = {};
    int32_t m_anFree[Count] = {};
    int32_t m_nFree = 0;
    int32_t m_nUsed = 0;
    bool m_bReady = false;
};
