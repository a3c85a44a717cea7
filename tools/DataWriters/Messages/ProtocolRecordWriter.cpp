/*
 * Builds a record by appending to one byte vector. Notice or Reply lays down the head, and each
 * appender returns the same writer, so the order of the chained calls is the order on the wire.
 * Bytes and Text put their length first through Count.
 */
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

CProtocolRecordWriter CProtocolRecordWriter::Notice(uint8_t category, uint8_t id)
{
    CProtocolRecordWriter w;
    w.U8(category).U8(id);
    return w;
}

CProtocolRecordWriter CProtocolRecordWriter::Reply(uint8_t category, uint8_t id, uint16_t serial, int16_t status)
{
    CProtocolRecordWriter w;
    // The cast keeps the serial's 16 bits: 40000 still goes out as 9C 40.
    w.U8(category).U8(id).I16(static_cast<int16_t>(serial)).I16(status);
    return w;
}

CProtocolRecordWriter& CProtocolRecordWriter::U8(uint8_t v)
{
    m_Bytes.push_back(v);
    return *this;
}

CProtocolRecordWriter& CProtocolRecordWriter::I16(int16_t v)
{
    const uint16_t u = static_cast<uint16_t>(v);
    m_Bytes.push_back(static_cast<uint8_t>(u >> 8));
    m_Bytes.push_back(static_cast<uint8_t>(u));
    return *this;
}

CProtocolRecordWriter& CProtocolRecordWriter::I32(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8)
        m_Bytes.push_back(static_cast<uint8_t>(u >> shift));
    return *this;
}

CProtocolRecordWriter& CProtocolRecordWriter::Count(uint32_t n)
{
    // 252 goes out as FC alone; 253 would read as the 0xFD mark, so it goes out as FD 00 00 00 FD.
    if (n < 253)
        return U8(static_cast<uint8_t>(n));
    U8(0xFD);
    return I32(static_cast<int32_t>(n));
}

CProtocolRecordWriter& CProtocolRecordWriter::Bytes(const std::vector<uint8_t>& bytes)
{
    Count(static_cast<uint32_t>(bytes.size()));
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

CProtocolRecordWriter& CProtocolRecordWriter::Text(const std::string& utf8)
{
    if (utf8.empty())
        return U8(0);
    return Bytes(std::vector<uint8_t>(utf8.begin(), utf8.end()));
}

} // namespace tools
