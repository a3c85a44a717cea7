#pragma once
// The library's small owned heap block and the zero-terminated text built on it.
#include <cstdint>

class CSndByteBuffer {
public:
    CSndByteBuffer() = default;
    CSndByteBuffer(const CSndByteBuffer&) = delete;
    CSndByteBuffer& operator=(const CSndByteBuffer&) = delete;
    virtual ~CSndByteBuffer();

    // Makes room for at least nBytes; keeps nothing of the old contents. False when out of memory.
    bool Reserve(uint32_t nBytes);
    uint8_t* Data() const { return m_pData; }
    uint32_t Capacity() const { return m_nCapacity; }

protected:
    uint8_t* m_pData = nullptr;
    uint32_t m_nCapacity = 0;
};

class CSndString : public CSndByteBuffer {
public:
    // A null text is taken as the empty text. False when out of memory (the text is then empty).
    bool Assign(const char* pszText);
    const char* Text() const { return m_pData ? reinterpret_cast<const char*>(m_pData) : ""; }
    uint32_t Length() const;
};
