#pragma once
// The parameter block of a request to the request router (12, 0): payload word 4 of the request
// points to it (or is 0 for a request that has none), and the router's group reads it during the
// call, so the sender may keep it on its stack. It is a count word followed by at most twelve
// parameter words.
//
// The block is laid out as 32-bit words, but a parameter may be an address (a name, a list, an
// item key), and a 64-bit program cannot keep an address in 32 bits. So every word is
// pointer-sized, and every sender and every group of the router writes and reads blocks only
// through this class, so that no two of them can disagree on where a value lies:
// - "the 32-bit word at byte offset 4 x k" is word k (word 0 the count);
// - "the byte at offset 8" is the low byte of word 2, "the byte at offset 4" the low byte of word 1;
// - a float is its 32-bit pattern in the low half of its word;
// - a 32-bit value is written sign-extended and read back cut to 32 bits.
#include "Client/Base/TaskMessage.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

class CRequestBlock
{
public:
    static constexpr int kMaxParams = 12;

    // Each Add puts the next parameter after the last one and counts it in word 0; a thirteenth
    // parameter is dropped.
    CRequestBlock& AddWord(int32_t value) { return Add(static_cast<TaskPayloadWord>(value)); }
    CRequestBlock& AddAddress(const void* address) { return Add(reinterpret_cast<TaskPayloadWord>(address)); }
    CRequestBlock& AddWords(const int32_t* values, int count)
    {
        for (int i = 0; values && i < count; ++i)
            AddWord(values[i]);
        return *this;
    }
    CRequestBlock& AddWords(std::initializer_list<int32_t> values)
    {
        for (int32_t value : values)
            AddWord(value);
        return *this;
    }
    CRequestBlock& AddFloat(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return Add(static_cast<TaskPayloadWord>(bits));
    }

    // Word 0: the number of parameters written.
    int32_t Count() const { return static_cast<int32_t>(m_anWords[0]); }
    // Parameter word k (1..12) cut to 32 bits; 0 outside the block.
    int32_t Word(int k) const { return static_cast<int32_t>(At(k)); }
    uint8_t LowByte(int k) const { return static_cast<uint8_t>(At(k) & 0xFF); }
    uint16_t Low16(int k) const { return static_cast<uint16_t>(At(k) & 0xFFFF); }
    float Float(int k) const
    {
        const uint32_t bits = static_cast<uint32_t>(At(k));
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // The address parameter word k holds; null outside the block.
    template <class T>
    const T* Address(int k) const
    {
        return reinterpret_cast<const T*>(At(k));
    }

private:
    CRequestBlock& Add(TaskPayloadWord word)
    {
        const TaskPayloadWord count = m_anWords[0];
        if (count >= 0 && count < kMaxParams) {
            m_anWords[count + 1] = word;
            m_anWords[0] = count + 1;
        }
        return *this;
    }
    TaskPayloadWord At(int k) const { return k >= 1 && k <= kMaxParams ? m_anWords[k] : 0; }

    TaskPayloadWord m_anWords[1 + kMaxParams] = {};
};

// Payload word 4 of a request that carries the block (null: no block).
inline TaskPayloadWord RequestBlockWord(const CRequestBlock* block)
{
    return reinterpret_cast<TaskPayloadWord>(block);
}

// The block payload word 4 of a request points to, or null.
inline const CRequestBlock* RequestBlockOf(const S_TASK_MESSAGE& msg)
{
    return reinterpret_cast<const CRequestBlock*>(msg.anParam[4]);
}

// The one request whose block is not a CRequestBlock: the character delete (3080) takes typed
// fields, {not read, value1, address of the UTF-16 name}. Its sender and the router share this
// record, so the two still cannot disagree.
struct S_REQUEST_NAME_BLOCK
{
    int32_t unused;
    int32_t value1;
    const wchar_t* name;
};
