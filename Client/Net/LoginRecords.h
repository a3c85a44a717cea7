#pragma once
// The login server's and the third server's records: the world entries of the world list, the
// payload objects the parsers hand with events 6 and 8, the login request list that matches
// each login result to its request, and the plain mode-3 record codec.
#include "Platform/MFC/Afx.h"

#include <cstdint>

// One world of the world list (ten words).
struct S_WORLD_ENTRY
{
    int32_t inUse = 0;       // 1 for an entry in use
    uint32_t id = 0;
    int32_t value2 = 0;
    CStringW name;           // converted from the received UTF-8
    CStringA text2;
    int32_t value5 = 0;
    int32_t value6 = 0;      // -1 - id when the record does not carry it
    int32_t value7 = 0;
    int32_t value8 = 0;
    int32_t value9 = 5000;   // 5000 when the record does not carry it

    // A developer world: the next number of the running counter, "host:port" as its name.
    static S_WORLD_ENTRY FromServerAddress(const char* host, unsigned port, int32_t value, uint32_t& counter);
};

// Payload of records 30 (an entry) and 31 (the count).
class CWorldNotifyObj : public CObject
{
    DECLARE_DYNAMIC(CWorldNotifyObj)
public:
    int32_t value = 0;
    S_WORLD_ENTRY entry;
};

// Payload of record 34: the login result.
class CVersionNotifyObj : public CObject
{
    DECLARE_DYNAMIC(CVersionNotifyObj)
public:
    int32_t value1 = 0;
    int32_t value2 = 0;
    // The piece count and number of a result split into pieces, each 0..255.
    int32_t value4 = 0;
    int32_t value5 = 0;
    CByteArray data;
    CStringA text1;
    CStringA text2;
};

// One login request of record 21 and what its results brought.
struct S_LOGIN_REQUEST_ITEM
{
    static constexpr int32_t kMaxKilobytes = 255;

    int32_t state = 0;   // 0 while waiting; 1..7 once answered
    int32_t value = 0;
    int32_t id = 0;
    uint8_t* buffer = nullptr;
    int32_t fill = 0;
    int32_t size = 0;

    S_LOGIN_REQUEST_ITEM() = default;
    S_LOGIN_REQUEST_ITEM(const S_LOGIN_REQUEST_ITEM&) = delete;
    S_LOGIN_REQUEST_ITEM& operator=(const S_LOGIN_REQUEST_ITEM&) = delete;
    ~S_LOGIN_REQUEST_ITEM() { FreeBuffer(); }

    void SetState(int32_t newState);
    // kilobytes x 1024 zeroed bytes for 1..255 kilobytes; 1 on success, 0 otherwise.
    int AllocBuffer(int32_t kilobytes);
    // The bytes after the stored ones when they fit the block; 1, else 0.
    int Append(const uint8_t* data, int32_t length);
    void FreeBuffer();
};

// A pair of record 21: the item's id is the first word.
struct S_LOGIN_PAIR
{
    int32_t first;
    int32_t second;
};

class CLoginRequestList
{
public:
    CLoginRequestList() : m_Items(10) {}
    ~CLoginRequestList() { Clear(); }
    CLoginRequestList(const CLoginRequestList&) = delete;
    CLoginRequestList& operator=(const CLoginRequestList&) = delete;

    // One waiting item per pair; 1 when the list is not empty, 0 when it is or memory ran out.
    int Build(int32_t value, const S_LOGIN_PAIR* pairs, int count);
    S_LOGIN_REQUEST_ITEM* Find(int32_t value, int32_t id) const;
    // The first item in the given state, or null.
    S_LOGIN_REQUEST_ITEM* FindFirstInState(int32_t state) const;
    // The largest state (0 for none); waiting is 1 when an item still has state 0.
    int32_t GetWorstState(int32_t& waiting) const;
    void Clear();
    INT_PTR GetCount() const { return m_Items.GetCount(); }

private:
    CPtrList m_Items;
};

// Mode-3 records {type, int32 word1, int32 word2, int32 word3} and the received {type, value1,
// value2}.
int GetMode3Kind(const uint8_t* data, int length);
int EncodeMode3Record10(int32_t word1, int32_t word2, int32_t word3, uint8_t* buffer, int size);
int EncodeMode3Record11(int32_t word1, int32_t word2, int32_t word3, uint8_t* buffer, int size);
int DecodeMode3Record10(int32_t& value1, int32_t& value2, const uint8_t* data, int length);
int DecodeMode3Record11(int32_t& value1, int32_t& value2, const uint8_t* data, int length);
