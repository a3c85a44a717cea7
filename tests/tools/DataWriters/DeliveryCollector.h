#pragma once
// A socket that keeps a copy of every record its receive path delivers, for the tests that feed
// written streams through the program's parser and read the records back.
#include "GoldenImage.h"

#include "Client/Net/GameClientSocket.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace golden {

class CDeliveryCollector : public CGameClientSocket {
public:
    struct S_DELIVERED {
        int category, id;
        Bytes record;
    };
    // Each delivered record is copied for its first recordBytes bytes.
    explicit CDeliveryCollector(size_t recordBytes) : m_nRecordBytes(recordBytes) {}
    int Deliver(int, int category, int id, int, intptr_t payload) override
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(payload);
        m_Delivered.push_back({category, id, Bytes(p, p + m_nRecordBytes)});
        return 0;
    }
    std::vector<S_DELIVERED> m_Delivered;

private:
    size_t m_nRecordBytes;
};

// A delivered record's bytes as the record type.
template <class R>
R As(const Bytes& bytes)
{
    R r;
    std::memcpy(&r, bytes.data(), sizeof r);
    return r;
}

} // namespace golden
