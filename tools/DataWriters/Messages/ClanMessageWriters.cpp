/*
 * Builds the clan records: requests and replies under category 9, notices under category 136. The
 * local helpers Request, Reply and Notice start a record with its head, and each public writer
 * appends its fields in wire order and finishes with Record(). Replies that have a body add it
 * only for status 1. Writers that take an id serve several records with the same layout, and the
 * caller picks the right id. Nothing is shared between calls.
 */
#include "tools/DataWriters/Messages/ClanMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(9, id);
    // Notice writes only category and id, so the serial is added here. The cast just fits the
    // signed parameter and keeps the 16 bits: 40000 becomes -25536, which is still 9C 40 on the
    // wire.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

CProtocolRecordWriter Reply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(9, id, serial, status);
}

// Notice ids are numbered apart from request ids, because the category differs: notice 6 carries a
// name and a code, request 6 an answer byte.
CProtocolRecordWriter Notice(uint8_t id)
{
    return CProtocolRecordWriter::Notice(136, id);
}

} // namespace

std::vector<uint8_t> WriteClanFoundRequest(uint16_t serial, int32_t value, uint8_t mark, const std::string& clanName)
{
    return Request(1, serial).I32(value).U8(mark).Text(clanName).Record();
}

std::vector<uint8_t> WriteClanValueRequest(uint8_t id, uint16_t serial, int32_t value)
{
    return Request(id, serial).I32(value).Record();
}

std::vector<uint8_t> WriteClanAnswerRequest(uint16_t serial, uint8_t answer)
{
    return Request(6, serial).U8(answer).Record();
}

std::vector<uint8_t> WriteClanEmptyRequest(uint8_t id, uint16_t serial)
{
    return Request(id, serial).Record();
}

std::vector<uint8_t> WriteClanNameRequest(uint16_t serial, const std::string& name)
{
    return Request(14, serial).Text(name).Record();
}

std::vector<uint8_t> WriteClanIdsRequest(uint8_t id, uint16_t serial, const std::vector<int32_t>& ids)
{
    // Three ids give a 17-byte record: 4 for the head, 1 for the count and 12 for the ids.
    CProtocolRecordWriter w = Request(id, serial);
    w.Count(static_cast<uint32_t>(ids.size()));
    for (int32_t v : ids)
        w.I32(v);
    return w.Record();
}

// Adds no fields whatever the status is. For a successful reply 1, 7 or 18 use its own writer,
// which also sends the body.
std::vector<uint8_t> WriteClanStatusReply(uint8_t id, uint16_t serial, int16_t status)
{
    return Reply(id, serial, status).Record();
}

std::vector<uint8_t> WriteClanFoundReply(uint16_t serial, int16_t status, int32_t clanId)
{
    CProtocolRecordWriter w = Reply(1, serial, status);
    // With another status clanId is ignored and the record stays at the 6-byte head.
    if (status == 1)
        w.I32(clanId);
    return w.Record();
}

std::vector<uint8_t> WriteClanJoinReply(uint16_t serial, int16_t status, int32_t clanId, uint8_t mark)
{
    CProtocolRecordWriter w = Reply(7, serial, status);
    if (status == 1)
        w.I32(clanId).U8(mark);
    return w.Record();
}

std::vector<uint8_t> WriteClanNameReply(uint16_t serial, int16_t status, const std::string& clanName)
{
    CProtocolRecordWriter w = Reply(18, serial, status);
    if (status == 1)
        w.Text(clanName);
    return w.Record();
}

std::vector<uint8_t> WriteClanMemberIdsReply(uint16_t serial, int16_t status, int16_t valueA, int16_t valueB,
                                             const std::vector<int32_t>& ids, bool withText, const std::string& text)
{
    CProtocolRecordWriter w = Reply(19, serial, status);
    // A refusal ends after the status, so the values, ids and text are all ignored.
    if (status != 1)
        return w.Record();
    w.I16(valueA).I16(valueB).Count(static_cast<uint32_t>(ids.size()));
    for (int32_t v : ids)
        w.I32(v);
    // Leaving the text out differs from sending an empty one: the empty text still adds its 0
    // byte.
    if (withText)
        w.Text(text);
    return w.Record();
}

std::vector<uint8_t> WriteClanMemberPageReply(uint16_t serial, int16_t status, int32_t count,
                                              const std::vector<S_CLAN_MEMBER_FIELDS>& members)
{
    CProtocolRecordWriter w = Reply(20, serial, status);
    if (status != 1)
        return w.Record();
    // The count comes from the caller and not from members.size(): count 5 with two members writes
    // 5, then two entries.
    w.I32(count);
    for (const S_CLAN_MEMBER_FIELDS& m : members)
        w.I32(m.id).I32(m.value).U8(m.byteValue).U8(m.rank).U8(m.status).Text(m.name);
    return w.Record();
}

std::vector<uint8_t> WriteClanStatusPageReply(uint16_t serial, int16_t status, int32_t count,
                                              const std::vector<S_CLAN_MEMBER_FIELDS>& members)
{
    CProtocolRecordWriter w = Reply(21, serial, status);
    if (status != 1)
        return w.Record();
    w.I32(count);
    // Rank and name are left out here, which keeps the entries at a fixed size: three members fill
    // +10 to +39.
    for (const S_CLAN_MEMBER_FIELDS& m : members)
        w.I32(m.id).I32(m.value).U8(m.byteValue).U8(m.status);
    return w.Record();
}

std::vector<uint8_t> WriteClanStatusCheckReply(uint16_t serial, int16_t status, uint8_t changed, int16_t valueA,
                                               int16_t valueB)
{
    CProtocolRecordWriter w = Reply(22, serial, status);
    if (status == 1)
        w.U8(changed).I16(valueA).I16(valueB);
    return w.Record();
}

std::vector<uint8_t> WriteClanValueNotice(uint8_t id, int32_t value)
{
    return Notice(id).I32(value).Record();
}

std::vector<uint8_t> WriteClanStateNotice(int16_t code)
{
    return Notice(3).I16(code).Record();
}

std::vector<uint8_t> WriteClanInviteNotice(const std::string& inviter, const std::string& clanName)
{
    return Notice(5).Text(inviter).Text(clanName).Record();
}

// The code's offset moves with the name: for a four-byte name the count is at +2, the text at +3
// to +6 and the code at +7.
std::vector<uint8_t> WriteClanNameCodeNotice(const std::string& name, uint8_t code)
{
    return Notice(6).Text(name).U8(code).Record();
}

std::vector<uint8_t> WriteClanRankNotice(uint8_t id, int32_t memberId, uint8_t rank)
{
    return Notice(id).I32(memberId).U8(rank).Record();
}

std::vector<uint8_t> WriteClanOfferNotice(int32_t value, int32_t cost)
{
    return Notice(12).I32(value).I32(cost).Record();
}

std::vector<uint8_t> WriteClanJoinedNotice(const S_CLAN_MEMBER_FIELDS& member)
{
    // Unlike an entry of reply 20, this sends no rank and puts the status after the name. With a
    // three-byte name the status is at +15.
    return Notice(13).I32(member.id).I32(member.value).U8(member.byteValue).Text(member.name).U8(member.status).Record();
}

std::vector<uint8_t> WriteClanNameNotice(const std::string& name)
{
    return Notice(36).Text(name).Record();
}

} // namespace tools
