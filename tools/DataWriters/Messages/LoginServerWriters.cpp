/*
 * Serializes the login and secure server records, each starting with its type number, and adds the
 * length prefix in a separate step. The writers return unframed records, so one has to pass
 * through FrameRecord once before it goes on a stream.
 */
#include "tools/DataWriters/Messages/LoginServerWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

#include <algorithm>

namespace tools {

namespace {

std::vector<uint8_t> AsBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

std::vector<uint8_t> WriteLoginServerEntry(const LoginServerEntry& e)
{
    CProtocolRecordWriter w;
    w.U8(30).I16(e.id).I16(e.value2).I32(e.value3);
    w.Bytes(AsBytes(e.name)).U8(e.value4).Bytes(AsBytes(e.text2));
    w.I16(e.value5).U8(e.value7).I16(e.value8).Bytes(e.value10);
    // The optional fields sit at the end and nest: value9 follows value6, so hasValue9 has no
    // effect while hasValue6 is false.
    if (e.hasValue6) {
        w.U8(e.value6);
        if (e.hasValue9)
            w.I16(e.value9);
    }
    return w.Record();
}

std::vector<uint8_t> WriteLoginServerCount(int16_t count)
{
    CProtocolRecordWriter w;
    w.U8(31).I16(count);
    return w.Record();
}

std::vector<uint8_t> WriteLoginServerListEnd()
{
    return {32};
}

std::vector<uint8_t> WriteLoginRequestResult(const LoginRequestResult& r)
{
    CProtocolRecordWriter w;
    w.U8(34).I32(r.key).I32(r.id).I32(r.status).U8(r.total).U8(r.received);
    w.Bytes(r.data).Bytes(AsBytes(r.text1)).Bytes(AsBytes(r.text2));
    return w.Record();
}

std::vector<uint8_t> WriteLoginFlag(uint8_t flag)
{
    return {38, flag};
}

std::vector<uint8_t> WriteSecureReply(uint8_t type, int32_t value1, int32_t value2)
{
    CProtocolRecordWriter w;
    w.U8(type).I32(value1).I32(value2);
    return w.Record();
}

// The length counts the record without its own two bytes: 300 bytes give the prefix 01 2C and 302
// bytes of output. Only the low 16 bits are kept, so a record must not exceed 65535 bytes.
std::vector<uint8_t> FrameRecord(const std::vector<uint8_t>& record)
{
    std::vector<uint8_t> out(record.size() + 2);
    out[0] = static_cast<uint8_t>(record.size() >> 8);
    out[1] = static_cast<uint8_t>(record.size());
    std::copy(record.begin(), record.end(), out.begin() + 2);
    return out;
}

} // namespace tools
