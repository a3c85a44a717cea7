/*
 * Builds the requests and replies of category 33 and the notices of category 153. Each function
 * starts a record writer with the head and appends its fields, and the order of those calls is the
 * layout, since a field lands where the one before it ended. Requests and replies get their heads
 * from the two helpers below, while notices start on the writer directly. No state is kept between
 * calls.
 */
#include "tools/DataWriters/Messages/CarrierMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

// The serial fills bytes 2 and 3, so whatever the caller appends starts at +4 instead of a
// notice's +2.
CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(33, id);
    // Only the type changes here: serial 0xFFFE becomes -2, which has the same two bytes.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

// A reply's fields follow only with status 1.
CProtocolRecordWriter Reply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(33, id, serial, status);
}

} // namespace

// The id is not checked, so the caller must pick a request that has no fields.
std::vector<uint8_t> WriteCarrierEmptyRequest(uint8_t id, uint16_t serial)
{
    return Request(id, serial).Record();
}

std::vector<uint8_t> WriteCarrierValueRequest(uint8_t id, uint16_t serial, int32_t value)
{
    return Request(id, serial).I32(value).Record();
}

std::vector<uint8_t> WriteCarrierSetOffRequest(uint16_t serial, int32_t value1, int32_t value2, int32_t value3)
{
    // Three int32 after the four-byte head make 16 bytes.
    return Request(17, serial).I32(value1).I32(value2).I32(value3).Record();
}

std::vector<uint8_t> WriteCarrierPhase2Reply(uint16_t serial, int16_t status, int32_t phaseValue)
{
    CProtocolRecordWriter w = Reply(7, serial, status);
    // With any other status the record ends after its six-byte head and phaseValue is ignored.
    if (status == 1)
        w.I32(phaseValue);
    return w.Record();
}

std::vector<uint8_t> WriteCarrierPhase4Reply(uint16_t serial, int16_t status, int32_t value1, int32_t phaseValue)
{
    CProtocolRecordWriter w = Reply(8, serial, status);
    if (status == 1)
        w.I32(value1).I32(phaseValue);
    return w.Record();
}

// Adds no fields even for status 1, unlike the other reply writers here.
std::vector<uint8_t> WriteCarrierStatusReply(uint8_t id, uint16_t serial, int16_t status)
{
    return Reply(id, serial, status).Record();
}

std::vector<uint8_t> WriteCarrierSetOffReply(uint16_t serial, int16_t status, int32_t x, int32_t y, int32_t z,
                                             int32_t t, int32_t phaseValue)
{
    CProtocolRecordWriter w = Reply(17, serial, status);
    // All five values go in or none do: the record is 26 bytes with status 1 and 6 otherwise.
    if (status == 1)
        w.I32(x).I32(y).I32(z).I32(t).I32(phaseValue);
    return w.Record();
}

std::vector<uint8_t> WriteActorFlagValueNotice(int32_t actorId, int32_t value)
{
    return CProtocolRecordWriter::Notice(153, 5).I32(actorId).I32(value).Record();
}

std::vector<uint8_t> WriteCarrierPhase4Notice(int32_t objectId, int32_t value1, int32_t value2, int32_t phaseValue)
{
    return CProtocolRecordWriter::Notice(153, 8).I32(objectId).I32(value1).I32(value2).I32(phaseValue).Record();
}

std::vector<uint8_t> WriteCarrierEntryNotice(const CarrierEntry& e)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(153, 9);
    w.I32(e.objectId).I32(e.value1).I32(e.value2).U8(e.slot).U8(e.seat).I16(e.value3);
    // The fields so far end at byte 18 and the tail adds 9, making 27. Without the tail, time1,
    // time2 and value4 are dropped whatever they hold.
    if (e.withTail)
        w.I32(e.time1).I32(e.time2).U8(e.value4);
    return w.Record();
}

std::vector<uint8_t> WriteCarrierSeatNotice(int32_t objectId, int32_t actorId, uint8_t seat)
{
    return CProtocolRecordWriter::Notice(153, 10).I32(objectId).I32(actorId).U8(seat).Record();
}

std::vector<uint8_t> WriteCarrierOccupantNotice(int32_t occupantId)
{
    return CProtocolRecordWriter::Notice(153, 11).I32(occupantId).Record();
}

std::vector<uint8_t> WriteCarrierLeaveNotice(int32_t objectId, int32_t actorId, int32_t value1, int32_t value2,
                                             int32_t value3, uint8_t value4)
{
    return CProtocolRecordWriter::Notice(153, 12)
        .I32(objectId)
        .I32(actorId)
        .I32(value1)
        .I32(value2)
        .I32(value3)
        .U8(value4)
        .Record();
}

std::vector<uint8_t> WriteCarrierPhase2Notice(int32_t objectId, int32_t phaseValue)
{
    return CProtocolRecordWriter::Notice(153, 13).I32(objectId).I32(phaseValue).Record();
}

// Two notices share this layout, so the id is all that tells them apart.
std::vector<uint8_t> WriteCarrierObjectNotice(uint8_t id, int32_t objectId)
{
    return CProtocolRecordWriter::Notice(153, id).I32(objectId).Record();
}

std::vector<uint8_t> WriteCarrierHitNotice(int32_t value1, int32_t value2)
{
    return CProtocolRecordWriter::Notice(153, 16).I32(value1).I32(value2).Record();
}

std::vector<uint8_t> WriteCarrierSetOffNotice(int32_t objectId, int32_t x, int32_t y, int32_t z, int32_t t,
                                              int32_t phaseValue)
{
    // The object id fills the four bytes that a reply's serial and status take, so x to phaseValue
    // stand at the same offsets as in the 33/17 reply.
    return CProtocolRecordWriter::Notice(153, 17).I32(objectId).I32(x).I32(y).I32(z).I32(t).I32(phaseValue).Record();
}

} // namespace tools
