/*
 * Builds target and offer messages as finished byte vectors. Functions start a
 * CProtocolRecordWriter with Reply or Notice for the header, append fields, then take the bytes
 * with Record, so the order of the calls is the wire layout. Replies that have fields append them
 * with status 1 and otherwise stop at the header.
 */
#include "tools/DataWriters/Messages/TargetMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

// Writes bare values with no count, so their number shows only in the record's length; that is why
// both callers write them last.
void WriteValues(CProtocolRecordWriter& w, const std::vector<int32_t>& values)
{
    for (int32_t v : values)
        w.I32(v);
}

// Puts the count first, so arrays can follow one another: {7, 8} gives count 2, then 7 and 8.
void WriteArray(CProtocolRecordWriter& w, const std::vector<int32_t>& values)
{
    w.Count(static_cast<uint32_t>(values.size()));
    WriteValues(w, values);
}

} // namespace

std::vector<uint8_t> WriteTargetStatusReply(uint16_t serial, int16_t status, uint8_t mode, int32_t value1,
                                            int32_t value3, int32_t actorId, const std::vector<int32_t>& tail)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(20, 1, serial, status);
    if (status == 1) {
        // With status 1 and two tail values the record takes 6 + 1 + 12 + 8 = 27 bytes.
        w.U8(mode).I32(value1).I32(value3).I32(actorId);
        WriteValues(w, tail);
    }
    return w.Record();
}

std::vector<uint8_t> WriteTargetChoiceReply(uint16_t serial, int16_t status, int32_t actorId, uint8_t value1,
                                            int32_t statusValue1, int32_t statusValue3,
                                            const std::vector<int32_t>& tail)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(20, 15, serial, status);
    if (status == 1) {
        w.I32(actorId).U8(value1).I32(statusValue1).I32(statusValue3);
        WriteValues(w, tail);
    }
    return w.Record();
}

std::vector<uint8_t> WriteTargetClearReply(uint16_t serial, int16_t status, uint8_t mode)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(20, 16, serial, status);
    if (status == 1)
        w.U8(mode);
    return w.Record();
}

std::vector<uint8_t> WriteTargetAnswerReply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(20, id, serial, status).Record();
}

std::vector<uint8_t> WriteOfferReply(uint8_t id, uint16_t serial, int16_t status, bool hasOfferId, int32_t offerId)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(20, id, serial, status);
    // An offerId passed with another status, or without hasOfferId, is ignored.
    if (status == 1 && hasOfferId)
        w.I32(offerId);
    return w.Record();
}

std::vector<uint8_t> WriteOfferListNotice(uint8_t id, int32_t offerId, const std::vector<int32_t>& itemIds,
                                          const std::vector<int32_t>& counts, const std::vector<int32_t>& values)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(143, id);
    w.I32(offerId);
    // The three sizes are not compared; lists of unequal length go out as they are.
    WriteArray(w, itemIds);
    WriteArray(w, counts);
    WriteArray(w, values);
    return w.Record();
}

std::vector<uint8_t> WriteOfferEndNotice(bool hasOfferId, int32_t offerId)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(143, 29);
    if (hasOfferId)
        w.I32(offerId);
    return w.Record();
}

std::vector<uint8_t> WriteEndMarkNotice(int32_t actorId)
{
    return CProtocolRecordWriter::Notice(143, 30).I32(actorId).Record();
}

} // namespace tools
