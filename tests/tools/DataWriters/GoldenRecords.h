#pragma once
// Protocol records through the program's codec for the golden-image tests: the bytes the encoder
// writes for a record, and a record decoded from a golden image with the decoder's result checked.
#include "GoldenImage.h"

#include "Client/Net/Messages/RecordCodec.h"

#include <memory>
#include <vector>

namespace golden {

// The encoded bytes of a record; empty when the encoder writes nothing.
template <class R>
Bytes Encoded(R& record)
{
    std::vector<uint8_t> buffer(R::kBufferSize);
    int length = 0;
    EXPECT_EQ(MSG_OK, EncodeRecord(record, buffer.data(), R::kBufferSize, &length));
    buffer.resize(static_cast<size_t>(length > 0 ? length : 0));
    return buffer;
}

// A record decoded from bytes; the decoder must answer `expected`.
template <class R>
R Decoded(const Bytes& bytes, int expected = MSG_OK)
{
    R record;
    ConstructRecord(record);
    EXPECT_EQ(expected, DecodeRecord(record, bytes.data(), static_cast<int>(bytes.size())));
    return record;
}

// The same on the heap, for records too large to pass around by value.
template <class R>
std::unique_ptr<R> DecodedOnHeap(const Bytes& bytes, int expected = MSG_OK)
{
    auto record = std::make_unique<R>();
    ConstructRecord(*record);
    EXPECT_EQ(expected, DecodeRecord(*record, bytes.data(), static_cast<int>(bytes.size())));
    return record;
}

} // namespace golden
