/*
 * Builds world entries, keeps login requests with their answers, and packs and unpacks records of
 * a type byte and big-endian words. Build queues one item per pair in state 0; an item then takes
 * its answer through SetState and its bytes through AllocBuffer followed by Append. The list owns
 * its items, so pointers from the Find methods die at the next Build or Clear.
 */
#include "Client/Net/LoginRecords.h"

#include <cstdio>
#include <cstring>
#include <new>

IMPLEMENT_DYNAMIC(CWorldNotifyObj, CObject)
IMPLEMENT_DYNAMIC(CVersionNotifyObj, CObject)

S_WORLD_ENTRY S_WORLD_ENTRY::FromServerAddress(const char* host, unsigned port, int32_t value, uint32_t& counter)
{
    S_WORLD_ENTRY e;
    e.inUse = 1;
    // Takes the counter's current number and moves it on, so entries made in turn from one counter
    // get different ids.
    e.id = counter++;
    e.value2 = 0;
    char text[300];
    std::snprintf(text, sizeof text, "%s:%u", host ? host : "", port);
    e.name = CStringW(CStringA(text));
    e.text2 = host ? host : "";
    e.value5 = static_cast<int32_t>(port);
    e.value6 = value;
    e.value7 = 8;
    e.value8 = 0;
    return e;
}

void S_LOGIN_REQUEST_ITEM::SetState(int32_t newState)
{
    // Other values are ignored, 0 included, so an answered item cannot be set back to waiting
    // here.
    if (newState >= 1 && newState <= 7)
        state = newState;
}

void S_LOGIN_REQUEST_ITEM::FreeBuffer()
{
    delete[] buffer;
    buffer = nullptr;
    fill = 0;
    size = 0;
}

int S_LOGIN_REQUEST_ITEM::AllocBuffer(int32_t kilobytes)
{
    // The old block goes first, so a refused size or a failed allocation also leaves the item
    // without one.
    FreeBuffer();
    if (kilobytes <= 0 || kilobytes > kMaxKilobytes)
        return 0;
    buffer = new (std::nothrow) uint8_t[static_cast<size_t>(kilobytes) * 1024u]();
    if (!buffer)
        return 0;
    size = kilobytes * 1024;
    return 1;
}

int S_LOGIN_REQUEST_ITEM::Append(const uint8_t* data, int32_t length)
{
    // Subtracting from size avoids the overflow that fill + length could cause. With size 1024 and
    // fill 1000, 24 bytes fit and 25 are refused whole.
    if (!buffer || !data || length < 0 || length > size - fill)
        return 0;
    std::memcpy(buffer + fill, data, static_cast<size_t>(length));
    fill += length;
    return 1;
}

int CLoginRequestList::Build(int32_t value, const S_LOGIN_PAIR* pairs, int count)
{
    Clear();
    for (int i = 0; pairs && i < count; ++i) {
        auto* item = new (std::nothrow) S_LOGIN_REQUEST_ITEM;
        // Items added before memory ran out stay in the list.
        if (!item)
            return 0;
        item->value = value;
        item->id = pairs[i].first;
        m_Items.AddTail(item);
    }
    return m_Items.GetCount() > 0 ? 1 : 0;
}

S_LOGIN_REQUEST_ITEM* CLoginRequestList::Find(int32_t value, int32_t id) const
{
    for (POSITION pos = m_Items.GetHeadPosition(); pos;) {
        auto* item = static_cast<S_LOGIN_REQUEST_ITEM*>(m_Items.GetNext(pos));
        if (item->value == value && item->id == id)
            return item;
    }
    return nullptr;
}

S_LOGIN_REQUEST_ITEM* CLoginRequestList::FindFirstInState(int32_t state) const
{
    for (POSITION pos = m_Items.GetHeadPosition(); pos;) {
        auto* item = static_cast<S_LOGIN_REQUEST_ITEM*>(m_Items.GetNext(pos));
        if (item->state == state)
            return item;
    }
    return nullptr;
}

int32_t CLoginRequestList::GetWorstState(int32_t& waiting) const
{
    int32_t worst = 0;
    waiting = 0;
    for (POSITION pos = m_Items.GetHeadPosition(); pos;) {
        const auto* item = static_cast<const S_LOGIN_REQUEST_ITEM*>(m_Items.GetNext(pos));
        if (item->state > worst)
            worst = item->state;
        // State 0 is the lowest and would be hidden by any answer, hence the separate flag: states
        // 0, 3 and 1 return 3 with waiting 1.
        if (item->state == 0)
            waiting = 1;
    }
    return worst;
}

void CLoginRequestList::Clear()
{
    // GetNext moves pos on before the item is deleted; the list's nodes stay until RemoveAll.
    for (POSITION pos = m_Items.GetHeadPosition(); pos;)
        delete static_cast<S_LOGIN_REQUEST_ITEM*>(m_Items.GetNext(pos));
    m_Items.RemoveAll();
}

namespace {

void Put32(uint8_t* p, int32_t v)
{
    // Going through unsigned keeps the shifts well defined for negative values: -2 becomes FF FF
    // FF FE.
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u >> 24);
    p[1] = static_cast<uint8_t>(u >> 16);
    p[2] = static_cast<uint8_t>(u >> 8);
    p[3] = static_cast<uint8_t>(u);
}

int32_t Get32(const uint8_t* p)
{
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

int EncodeMode3(uint8_t type, int32_t word1, int32_t word2, int32_t word3, uint8_t* buffer, int size)
{
    if (!buffer || size < 13)
        return -1;
    buffer[0] = type;
    Put32(buffer + 1, word1);
    Put32(buffer + 5, word2);
    Put32(buffer + 9, word3);
    return 13;
}

// Bytes past the ninth are ignored, and on failure neither value is touched.
int DecodeMode3(uint8_t type, int32_t& value1, int32_t& value2, const uint8_t* data, int length)
{
    // A record shorter than its two words is not taken as a value.
    if (!data || length < 9 || data[0] != type)
        return -1;
    value1 = Get32(data + 1);
    value2 = Get32(data + 5);
    return 9;
}

} // namespace

int GetMode3Kind(const uint8_t* data, int length)
{
    // A type byte is 0 to 255, so -1 cannot be mistaken for one.
    return data && length >= 1 ? data[0] : -1;
}

int EncodeMode3Record10(int32_t word1, int32_t word2, int32_t word3, uint8_t* buffer, int size)
{
    return EncodeMode3(10, word1, word2, word3, buffer, size);
}

int EncodeMode3Record11(int32_t word1, int32_t word2, int32_t word3, uint8_t* buffer, int size)
{
    return EncodeMode3(11, word1, word2, word3, buffer, size);
}

int DecodeMode3Record10(int32_t& value1, int32_t& value2, const uint8_t* data, int length)
{
    return DecodeMode3(10, value1, value2, data, length);
}

int DecodeMode3Record11(int32_t& value1, int32_t& value2, const uint8_t* data, int length)
{
    return DecodeMode3(11, value1, value2, data, length);
}
