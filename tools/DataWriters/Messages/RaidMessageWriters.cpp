/*
 * Builds complete raid records and returns each as a byte vector. A function starts a fresh
 * CProtocolRecordWriter with a head, chains the fields onto it and returns a copy of its bytes, so
 * nothing is shared between calls. Requests and replies go out under category 5, notices under
 * 132. Fields carry no tags or padding, so changing the order of a chain changes the record's
 * layout. Ids, statuses and member counts are written as passed, without checks.
 */
#include "tools/DataWriters/Messages/RaidMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(5, id);
    // Reply would not do for this head: it adds a status after the serial, which would push the
    // fields from +4 to +6.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

} // namespace

std::vector<uint8_t> WriteRaidHeadRequest(uint8_t id, uint16_t serial)
{
    // Record gives a reference into the temporary writer. The return by value copies the bytes
    // before that writer is destroyed at the end of the statement.
    return Request(id, serial).Record();
}

std::vector<uint8_t> WriteRaidValueRequest(uint8_t id, uint16_t serial, int32_t value)
{
    return Request(id, serial).I32(value).Record();
}

std::vector<uint8_t> WriteRaidNameRequest(uint8_t id, uint16_t serial, const std::string& name)
{
    // The name is the only part of variable size. An empty one still takes its 0 byte, so the
    // record has at least 5 bytes.
    return Request(id, serial).Text(name).Record();
}

std::vector<uint8_t> WriteRaidIdByteRequest(uint8_t id, uint16_t serial, int32_t actorId, uint8_t value)
{
    return Request(id, serial).I32(actorId).U8(value).Record();
}

std::vector<uint8_t> WriteRaidPositionRequest(uint8_t id, uint16_t serial, uint8_t position)
{
    return Request(id, serial).U8(position).Record();
}

std::vector<uint8_t> WriteRaidMoveRequest(uint16_t serial, int32_t memberId, uint8_t position, int32_t otherId,
                                          uint8_t target)
{
    // Ids and bytes alternate here, while WriteRaidMoveNotice writes both ids first: otherId
    // stands at +9 in this request but at +6 in that notice.
    return Request(21, serial).I32(memberId).U8(position).I32(otherId).U8(target).Record();
}

std::vector<uint8_t> WriteRaidStatusReply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(5, id, serial, status).Record();
}

std::vector<uint8_t> WriteRaidReserveReply(uint16_t serial, int16_t status, uint8_t first, uint8_t count)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(5, 3, serial, status);
    // With a status other than 1 the record ends after the status at 6 bytes, and first and count
    // are dropped; with 1 it has 8 bytes.
    if (status == 1)
        w.U8(first).U8(count);
    return w.Record();
}

std::vector<uint8_t> WriteRaidReserveByNameReply(uint16_t serial, int16_t status, int32_t invitedId, uint8_t first,
                                                 uint8_t count)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(5, 4, serial, status);
    // Success gives 12 bytes, and any other status leaves the 6-byte head without a placeholder
    // for invitedId.
    if (status == 1)
        w.I32(invitedId).U8(first).U8(count);
    return w.Record();
}

std::vector<uint8_t> WriteRaidCharacterReply(uint8_t id, uint16_t serial, int16_t status, int32_t characterId,
                                             const std::string& name)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(5, id, serial, status);
    if (status == 1)
        w.I32(characterId).Text(name);
    return w.Record();
}

std::vector<uint8_t> WriteRaidHeadNotice(uint8_t id)
{
    return CProtocolRecordWriter::Notice(132, id).Record();
}

std::vector<uint8_t> WriteRaidValueNotice(uint8_t id, int32_t value)
{
    return CProtocolRecordWriter::Notice(132, id).I32(value).Record();
}

std::vector<uint8_t> WriteRaidNamedInviteNotice(int32_t inviterId, const std::string& name)
{
    return CProtocolRecordWriter::Notice(132, 4).I32(inviterId).Text(name).Record();
}

std::vector<uint8_t> WriteRaidInviteEndedNotice(int32_t memberId, uint8_t code, uint8_t position)
{
    return CProtocolRecordWriter::Notice(132, 5).I32(memberId).U8(code).U8(position).Record();
}

std::vector<uint8_t> WriteRaidIdByteNotice(uint8_t id, int32_t value, uint8_t byte)
{
    return CProtocolRecordWriter::Notice(132, id).I32(value).U8(byte).Record();
}

std::vector<uint8_t> WriteRaidOfferNotice(int32_t actorId, const std::string& name, int32_t value1, int32_t value2)
{
    // Both values move with the name's length: a 3-byte name makes N 4, which puts value1 at +10
    // and value2 at +14.
    return CProtocolRecordWriter::Notice(132, 7).I32(actorId).Text(name).I32(value1).I32(value2).Record();
}

std::vector<uint8_t> WriteRaidValuesNameNotice(int32_t value1, int32_t value2, const std::string& name)
{
    return CProtocolRecordWriter::Notice(132, 14).I32(value1).I32(value2).Text(name).Record();
}

std::vector<uint8_t> WriteRaidJoinNotice(uint8_t first, int32_t count, const std::vector<S_PARTY_MEMBER_FIELDS>& members)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(132, 15);
    // The count is the caller's and is not compared with members.size(), so the record can
    // announce more or fewer entries than follow.
    w.U8(first).I32(count);
    for (const S_PARTY_MEMBER_FIELDS& m : members) {
        // An entry is eight 32-bit values and then the name, 32 + N bytes, so the start of an
        // entry depends on the names before it.
        w.I32(m.id).I32(m.level).I32(m.location).I32(m.gauge1).I32(m.gauge2).I32(m.gauge1Max).I32(m.gauge2Max);
        w.I32(m.classCode).Text(m.name);
    }
    return w.Record();
}

std::vector<uint8_t> WriteRaidMoveNotice(int32_t memberId, int32_t otherId, uint8_t position, uint8_t target)
{
    return CProtocolRecordWriter::Notice(132, 21).I32(memberId).I32(otherId).U8(position).U8(target).Record();
}

std::vector<uint8_t> WriteRaidStateNotice(uint8_t leaderPosition, int32_t count,
                                          const std::vector<S_RAID_MEMBER_FIELDS>& members,
                                          const std::vector<int32_t>& formations)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(132, 24);
    w.U8(leaderPosition).I32(count);
    // Location comes before level here, the reverse of WriteRaidJoinNotice. Each entry takes 13 +
    // N bytes.
    for (const S_RAID_MEMBER_FIELDS& m : members)
        w.U8(m.position).I32(m.id).I32(m.location).I32(m.level).Text(m.name);
    // Unlike the member count above, this one is taken from the vector itself, so it matches the
    // keys that follow. Count gives it one byte up to 252 keys and five from 253.
    w.Count(static_cast<uint32_t>(formations.size()));
    for (int32_t key : formations)
        w.I32(key);
    return w.Record();
}

std::vector<uint8_t> WriteRaidLocationNotice(int32_t actorId, int32_t location)
{
    return CProtocolRecordWriter::Notice(132, 26).I32(actorId).I32(location).Record();
}

std::vector<uint8_t> WriteRaidStatusNotice(int32_t count, const std::vector<uint8_t>& positions,
                                           const std::vector<S_PARTY_MEMBER_FIELDS>& members)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(132, 29);
    w.I32(count);
    for (size_t i = 0; i < members.size(); ++i) {
        const S_PARTY_MEMBER_FIELDS& m = members[i];
        // Positions are matched to members by index. A member without one gets 0, which keeps each
        // entry at 29 bytes, and surplus positions are ignored. With 3 members and 2 positions,
        // the third entry starts at 6 + 2 * 29 = +64 with a 0.
        w.U8(i < positions.size() ? positions[i] : 0);
        w.I32(m.id).I32(m.level).I32(m.gauge1).I32(m.gauge2).I32(m.gauge1Max).I32(m.gauge2Max).I32(m.classCode);
    }
    return w.Record();
}

std::vector<uint8_t> WriteRaidShortNotice(int16_t value)
{
    return CProtocolRecordWriter::Notice(132, 41).I16(value).Record();
}

std::vector<uint8_t> WriteRaidGroupNotice(uint8_t group)
{
    return CProtocolRecordWriter::Notice(132, 44).U8(group).Record();
}

} // namespace tools
