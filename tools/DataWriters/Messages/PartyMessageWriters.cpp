/*
 * These functions build the party records: requests and replies in category 4, notices in category
 * 131. Requests go through Request(), which adds the serial to a notice head; replies and notices
 * start directly from CProtocolRecordWriter. Member() writes the full member entry wherever one is
 * needed. Nothing is kept between calls, and ids, statuses and counts are written as passed in,
 * without a check.
 */
#include "tools/DataWriters/Messages/PartyMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

// Returns the writer by value so that callers can chain their fields straight onto the head.
CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(4, id);
    w.I16(static_cast<int16_t>(serial));
    return w;
}

// The list and join notices share this layout, so a change here alters both. Eight int32 fields
// take 32 bytes, and the name after them makes the entry's length vary.
void Member(CProtocolRecordWriter& w, const S_PARTY_MEMBER_FIELDS& m)
{
    w.I32(m.id).I32(m.level).I32(m.location).I32(m.gauge1).I32(m.gauge2).I32(m.gauge1Max).I32(m.gauge2Max);
    w.I32(m.classCode).Text(m.name);
}

} // namespace

std::vector<uint8_t> WritePartyIdRequest(uint8_t id, uint16_t serial, int32_t actorId)
{
    return Request(id, serial).I32(actorId).Record();
}

std::vector<uint8_t> WritePartyNameRequest(uint16_t serial, const std::string& name)
{
    return Request(2, serial).Text(name).Record();
}

std::vector<uint8_t> WritePartyDeclineRequest(uint16_t serial, int32_t inviterId, uint8_t answer)
{
    return Request(3, serial).I32(inviterId).U8(answer).Record();
}

std::vector<uint8_t> WritePartyLeaveRequest(uint16_t serial)
{
    return Request(8, serial).Record();
}

std::vector<uint8_t> WritePartyStatusReply(uint8_t id, uint16_t serial, int16_t status)
{
    // No fields follow, even when the status is 1.
    return CProtocolRecordWriter::Reply(4, id, serial, status).Record();
}

std::vector<uint8_t> WritePartyInviteByNameReply(uint16_t serial, int16_t status, int32_t invitedId)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(4, 2, serial, status);
    // For any other status invitedId is ignored and the record ends after the status.
    if (status == 1)
        w.I32(invitedId);
    return w.Record();
}

std::vector<uint8_t> WritePartyIdNotice(uint8_t id, int32_t actorId)
{
    return CProtocolRecordWriter::Notice(131, id).I32(actorId).Record();
}

std::vector<uint8_t> WritePartyNamedInviteNotice(int32_t inviterId, const std::string& name)
{
    return CProtocolRecordWriter::Notice(131, 2).I32(inviterId).Text(name).Record();
}

std::vector<uint8_t> WritePartyIdCodeNotice(uint8_t id, int32_t actorId, uint8_t code)
{
    return CProtocolRecordWriter::Notice(131, id).I32(actorId).U8(code).Record();
}

std::vector<uint8_t> WritePartyListNotice(int32_t count, const std::vector<S_PARTY_MEMBER_FIELDS>& members)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(131, 5);
    // The count is not compared with members.size(); a caller that wants them to agree must pass
    // matching values.
    w.I32(count);
    for (const S_PARTY_MEMBER_FIELDS& m : members)
        Member(w, m);
    return w.Record();
}

std::vector<uint8_t> WritePartyDissolvedNotice()
{
    return CProtocolRecordWriter::Notice(131, 6).Record();
}

std::vector<uint8_t> WritePartyJoinNotice(int32_t slot, const S_PARTY_MEMBER_FIELDS& member)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(131, 7);
    w.I32(slot);
    Member(w, member);
    return w.Record();
}

std::vector<uint8_t> WritePartyLocationNotice(int32_t actorId, int32_t location)
{
    return CProtocolRecordWriter::Notice(131, 11).I32(actorId).I32(location).Record();
}

std::vector<uint8_t> WritePartyStatusNotice(int32_t count, const std::vector<S_PARTY_MEMBER_FIELDS>& members)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(131, 12);
    w.I32(count);
    // Member() is not used here because this entry leaves out the location and the name. Seven
    // int32 fields make a fixed 28 bytes, so the third entry starts at 6 + 2 * 28 = 62.
    for (const S_PARTY_MEMBER_FIELDS& m : members)
        w.I32(m.id).I32(m.level).I32(m.gauge1).I32(m.gauge2).I32(m.gauge1Max).I32(m.gauge2Max).I32(m.classCode);
    return w.Record();
}

} // namespace tools
