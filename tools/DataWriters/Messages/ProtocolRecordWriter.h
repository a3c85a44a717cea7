#pragma once
// Builds protocol records as they travel on the wire: big-endian integers, count-prefixed byte
// strings and texts (a count below 253 is one byte, larger counts are 0xFD and a uint32).
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class CProtocolRecordWriter {
public:
    // A notice: category and id, fields from offset 2.
    static CProtocolRecordWriter Notice(uint8_t category, uint8_t id);
    // A reply: category, id, serial and status.
    static CProtocolRecordWriter Reply(uint8_t category, uint8_t id, uint16_t serial, int16_t status);

    CProtocolRecordWriter& U8(uint8_t v);
    CProtocolRecordWriter& I16(int16_t v);
    CProtocolRecordWriter& I32(int32_t v);
    CProtocolRecordWriter& Count(uint32_t n);
    CProtocolRecordWriter& Bytes(const std::vector<uint8_t>& bytes);
    // A UTF-8 text; an empty text is the single byte 0.
    CProtocolRecordWriter& Text(const std::string& utf8);

    const std::vector<uint8_t>& Record() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

} // namespace tools
