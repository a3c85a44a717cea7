/*
 * Builds the clan relation records: requests and replies under one category, notices under
 * another. Requests go through the local Request helper, while replies and notices start straight
 * from the writer class; fields are then appended in wire order and Record() yields the bytes. A
 * reply's body depends on status 1, and some bodies end in an optional value whose flag is not
 * sent, so only the record's length shows whether it is there. Each call builds its own record and
 * keeps no state.
 */
#include "tools/DataWriters/Messages/ClanRelationMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

// Shared by requests and replies, so changing it moves both. What tells their layouts apart is the
// status that a reply has after its serial.
constexpr uint8_t kCategory = 36;
constexpr uint8_t kNoticeCategory = 155;

CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kCategory, id);
    // Must come before any field, since callers append theirs straight after the head. The cast
    // keeps the serial's bits: 65535 is passed as -1 and written as FF FF.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

// Appends to the caller's writer, so it has to be called at the point where the list belongs. An
// empty list leaves just its count.
void Ids(CProtocolRecordWriter& w, const std::vector<int32_t>& ids)
{
    w.Count(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids)
        w.I32(id);
}

} // namespace

std::vector<uint8_t> WriteRelationRequest(uint8_t id, uint16_t serial)
{
    return Request(id, serial).Record();
}

std::vector<uint8_t> WriteRelationTextRequest(uint16_t serial, const std::string& text)
{
    return Request(3, serial).Text(text).Record();
}

std::vector<uint8_t> WriteRelationListRequest(uint16_t serial, uint8_t value)
{
    return Request(9, serial).U8(value).Record();
}

std::vector<uint8_t> WriteRelationPageRequest(uint16_t serial, const std::vector<int32_t>& ids)
{
    CProtocolRecordWriter w = Request(10, serial);
    Ids(w, ids);
    return w.Record();
}

std::vector<uint8_t> WriteRelationByIdRequest(uint16_t serial, int32_t clanId, int32_t value1, int16_t value2,
                                              uint8_t value3)
{
    return Request(11, serial).I32(clanId).I32(value1).I16(value2).U8(value3).Record();
}

std::vector<uint8_t> WriteRelationByNameRequest(uint16_t serial, const std::string& clanName, int32_t value1,
                                                int16_t value2, uint8_t value3)
{
    // The same three values as in request 11, but their offsets follow the name: after a five-byte
    // name value1 is at +10, value2 at +14 and value3 at +16.
    return Request(12, serial).Text(clanName).I32(value1).I16(value2).U8(value3).Record();
}

std::vector<uint8_t> WriteRelationStatusReply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(kCategory, id, serial, status).Record();
}

// The reference to an array of four makes the compiler reject an array of another length; a plain
// pointer would lose that check.
std::vector<uint8_t> WriteRelationOverviewReply(uint16_t serial, int16_t status, const int32_t (&values)[4],
                                                uint8_t stateByte, const std::string& text)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kCategory, 1, serial, status);
    if (status == 1)
        w.I32(values[0]).I32(values[1]).I32(values[2]).I32(values[3]).U8(stateByte).Text(text);
    return w.Record();
}

std::vector<uint8_t> WriteRelationTextReply(uint16_t serial, int16_t status, uint8_t flag, const std::string& text)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kCategory, 5, serial, status);
    if (status == 1)
        w.U8(flag).Text(text);
    return w.Record();
}

std::vector<uint8_t> WriteRelationReply(uint16_t serial, int16_t status, const RelationInfo& r)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kCategory, 7, serial, status);
    if (status != 1)
        return w.Record();
    // The name comes before the clan id, so the id has no fixed offset: with a three-byte name it
    // is at +11, followed by value1 at +15, value2 at +19 and value3 at +21.
    w.U8(r.state).Text(r.clanName).I32(r.clanId).I32(r.value1).I16(r.value2).U8(r.value3);
    // Being last, value4 can be dropped without moving another field. RelationInfo has it switched
    // on by default.
    if (r.hasValue4)
        w.U8(r.value4);
    return w.Record();
}

std::vector<uint8_t> WriteRelationIdsReply(uint16_t serial, int16_t status, const std::vector<int32_t>& ids)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kCategory, 9, serial, status);
    if (status == 1)
        Ids(w, ids);
    return w.Record();
}

std::vector<uint8_t> WriteRelationSummariesReply(uint16_t serial, int16_t status,
                                                 const std::vector<RelationSummary>& summaries, int32_t count)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kCategory, 10, serial, status);
    if (status != 1)
        return w.Record();
    // Any negative count, not just -1, means the real number of summaries. Zero is written as 0
    // even when summaries follow, and count 5 with two summaries writes 5 and then two entries.
    w.I32(count < 0 ? static_cast<int32_t>(summaries.size()) : count);
    for (const RelationSummary& s : summaries)
        w.I32(s.clanId).Text(s.clanName).I32(s.value1).I32(s.value2).U8(s.value3).U8(s.value4).Text(s.text);
    return w.Record();
}

std::vector<uint8_t> WriteRelationByIdReply(uint16_t serial, int16_t status, bool hasValue, uint8_t value)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kCategory, 11, serial, status);
    // Status 1 without a value gives a 6-byte record, the same length as a refusal, so only the
    // status tells them apart.
    if (status == 1 && hasValue)
        w.U8(value);
    return w.Record();
}

std::vector<uint8_t> WriteRelationByNameReply(uint16_t serial, int16_t status, int32_t clanId, bool hasValue,
                                              uint8_t value)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kCategory, 12, serial, status);
    if (status != 1)
        return w.Record();
    // The clan id is sent on every success, value or not, so a successful record has 10 or 11
    // bytes.
    w.I32(clanId);
    if (hasValue)
        w.U8(value);
    return w.Record();
}

std::vector<uint8_t> WriteRelationCountsNotice(const int32_t (&values)[4])
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, 2).I32(values[0]).I32(values[1]).I32(values[2]).I32(values[3]).Record();
}

std::vector<uint8_t> WriteRelationValueNotice(uint8_t id, int32_t value)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, id).I32(value).Record();
}

std::vector<uint8_t> WriteRelationTextClearedNotice()
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, 6).Record();
}

std::vector<uint8_t> WriteRelationStateNotice(uint8_t state)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, 8).U8(state).Record();
}

std::vector<uint8_t> WriteRelationKeyClanNotice(uint8_t id, int32_t key, const std::string& clanName)
{
    // The key goes first so that it stays at +2 however long the name is.
    return CProtocolRecordWriter::Notice(kNoticeCategory, id).I32(key).Text(clanName).Record();
}

std::vector<uint8_t> WriteRelationNamesNotice(uint8_t id, const std::string& name, const std::string& clanName)
{
    // Both arguments are strings, so swapping them compiles and sends the names in the wrong
    // order.
    return CProtocolRecordWriter::Notice(kNoticeCategory, id).Text(name).Text(clanName).Record();
}

std::vector<uint8_t> WriteRelationClanNotice(uint8_t id, const std::string& clanName)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, id).Text(clanName).Record();
}

std::vector<uint8_t> WriteRelationEndNotice(const std::string& clanName, bool hasValue, int16_t value)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kNoticeCategory, 21);
    w.Text(clanName);
    // A value of 0 with hasValue set still takes its two bytes; only a cleared flag leaves them
    // out.
    if (hasValue)
        w.I16(value);
    return w.Record();
}

} // namespace tools
