/*
 * Encodes the timer's requests, replies and notices as byte vectors. Requests go through a local
 * helper that adds the serial to a two-byte head, while replies and notices start straight from
 * CProtocolRecordWriter. Optional fields come last, so leaving one out shortens the record without
 * moving the others.
 */
#include "tools/DataWriters/Messages/TimerMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(37, id);
    // The cast keeps all 16 bits: serial 40000 becomes -25536, and both are the bytes 9C 40.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

} // namespace

std::vector<uint8_t> WriteTimerStartRequest(uint16_t serial, int32_t value1, int16_t value2, int32_t value3)
{
    return Request(1, serial).I32(value1).I16(value2).I32(value3).Record();
}

std::vector<uint8_t> WriteTimerStopRequest(uint16_t serial)
{
    return Request(3, serial).Record();
}

std::vector<uint8_t> WriteTimerStartReply(uint16_t serial, int16_t status, uint32_t duration)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(37, 1, serial, status);
    // A status other than 1 drops the duration, leaving the six-byte head.
    if (status == 1)
        w.I32(static_cast<int32_t>(duration));
    return w.Record();
}

std::vector<uint8_t> WriteTimerStopReply(uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(37, 3, serial, status).Record();
}

std::vector<uint8_t> WriteTimerSetNotice(int32_t value1, int32_t value2, uint8_t value3, bool withValue4,
                                         int32_t value4)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(156, 2);
    w.I32(value1).I32(value2).U8(value3);
    // The flag decides, not the value, so a value4 of 0 can still be sent: 15 bytes with it, 11
    // without.
    if (withValue4)
        w.I32(value4);
    return w.Record();
}

std::vector<uint8_t> WriteTimerClearNotice(bool withValue, int16_t value)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(156, 3);
    if (withValue)
        w.I16(value);
    return w.Record();
}

std::vector<uint8_t> WriteTimerBareNotice(uint8_t id)
{
    return CProtocolRecordWriter::Notice(156, id).Record();
}

} // namespace tools
