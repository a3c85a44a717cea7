/*
 * Builds the friend-list records of categories 13 and 140 as byte vectors, field by field, so the
 * order of the writer calls is the wire layout. Requests start from the local Request helper,
 * which adds the serial to a notice head; replies and notices start from CProtocolRecordWriter
 * directly. Each function works on its own writer and returns its Record(), so no state passes
 * between calls. Replies that carry fields append them only when the status is 1, and otherwise
 * end after the status.
 */
#include "tools/DataWriters/Messages/FriendMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(13, id);
    // The cast keeps the 16 bits unchanged: serial 65535 goes in as -1 and still travels as FF FF.
    // These two bytes fill +2 and +3, which is why request fields start at +4.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

// Writes an array's count through Count, not as the fixed int32 that the rename, details, status
// page and group name records use. Swapping the two forms would shift every id after it.
void Ids(CProtocolRecordWriter& w, const std::vector<int32_t>& ids)
{
    w.Count(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids)
        w.I32(id);
}

// Shared by replies 12 and 13, where value3 goes before value2. Reply 5 and notice 5 send value2
// first, so they write the values themselves and must not be switched to this helper.
void OnlineValues(CProtocolRecordWriter& w, const FriendValues& v)
{
    w.I32(v.value1).U8(v.value3).U8(v.value2);
}

} // namespace

std::vector<uint8_t> WriteFriendIdRequest(uint8_t id, uint16_t serial, int32_t value)
{
    return Request(id, serial).I32(value).Record();
}

std::vector<uint8_t> WriteFriendNameRequest(uint16_t serial, const std::string& name)
{
    return Request(2, serial).Text(name).Record();
}

std::vector<uint8_t> WriteFriendEmptyRequest(uint8_t id, uint16_t serial)
{
    return Request(id, serial).Record();
}

std::vector<uint8_t> WriteFriendAnswerRequest(uint16_t serial, uint8_t answer)
{
    return Request(4, serial).U8(answer).Record();
}

std::vector<uint8_t> WriteFriendMoveRequest(uint16_t serial, uint8_t group, int32_t friendId)
{
    return Request(7, serial).U8(group).I32(friendId).Record();
}

std::vector<uint8_t> WriteFriendRenameRequest(uint16_t serial, const std::vector<std::pair<uint8_t, std::string>>& renames)
{
    CProtocolRecordWriter w = Request(8, serial);
    // This count is always four bytes, so the first group byte sits at +8 even for a single
    // rename. An empty list still sends the count, as 0.
    w.I32(static_cast<int32_t>(renames.size()));
    for (const auto& r : renames)
        w.U8(r.first).Text(r.second);
    return w.Record();
}

std::vector<uint8_t> WriteFriendIdsRequest(uint8_t id, uint16_t serial, const std::vector<int32_t>& ids)
{
    CProtocolRecordWriter w = Request(id, serial);
    Ids(w, ids);
    return w.Record();
}

std::vector<uint8_t> WriteFriendStatusReply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(13, id, serial, status).Record();
}

std::vector<uint8_t> WriteFriendAddByNameReply(uint16_t serial, int16_t status, int32_t friendId)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(13, 2, serial, status);
    if (status == 1)
        w.I32(friendId);
    return w.Record();
}

// Status and online both decide the length: a failed reply is 6 bytes, status 1 with online 0
// gives 7, and status 1 with online 1 gives 13.
std::vector<uint8_t> WriteFriendAcceptReply(uint16_t serial, int16_t status, uint8_t online, const FriendValues& v)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(13, 5, serial, status);
    if (status == 1) {
        w.U8(online);
        // Only the exact value 1 adds the values. An online byte of 2 is still written, but
        // nothing follows it.
        if (online == 1)
            w.I32(v.value1).U8(v.value2).U8(v.value3);
    }
    return w.Record();
}

std::vector<uint8_t> WriteFriendIdListReply(uint16_t serial, int16_t status, const std::vector<int32_t>& ids)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(13, 11, serial, status);
    if (status == 1)
        Ids(w, ids);
    return w.Record();
}

std::vector<uint8_t> WriteFriendDetailsReply(uint16_t serial, int16_t status, const std::vector<FriendDetail>& entries)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(13, 12, serial, status);
    if (status != 1)
        return w.Record();
    w.I32(static_cast<int32_t>(entries.size()));
    // Entries vary in length, so a reader must walk them in order. With an empty name, an offline
    // entry takes 7 bytes (id 4, online 1, group 1, name 1) and an online one 13.
    for (const FriendDetail& e : entries) {
        w.I32(e.id).U8(e.online).U8(e.group);
        if (e.online == 1)
            OnlineValues(w, e.values);
        w.Text(e.name);
    }
    return w.Record();
}

std::vector<uint8_t> WriteFriendStatusPageReply(uint16_t serial, int16_t status, const std::vector<FriendStatus>& entries)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(13, 13, serial, status);
    if (status != 1)
        return w.Record();
    w.I32(static_cast<int32_t>(entries.size()));
    // Without a group or a name, an entry is 5 bytes offline and 11 online. If the first entry at
    // +10 is offline, the second starts at +15.
    for (const FriendStatus& e : entries) {
        w.I32(e.id).U8(e.online);
        if (e.online == 1)
            OnlineValues(w, e.values);
    }
    return w.Record();
}

std::vector<uint8_t> WriteFriendGroupNamesReply(uint16_t serial, int16_t status, const std::vector<std::string>& names)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(13, 14, serial, status);
    if (status != 1)
        return w.Record();
    w.I32(static_cast<int32_t>(names.size()));
    for (const std::string& name : names)
        w.Text(name);
    return w.Record();
}

std::vector<uint8_t> WriteFriendIdNotice(uint8_t id, int32_t value)
{
    return CProtocolRecordWriter::Notice(140, id).I32(value).Record();
}

std::vector<uint8_t> WriteFriendAskedByNameNotice(int32_t inviterId, const std::string& name)
{
    return CProtocolRecordWriter::Notice(140, 2).I32(inviterId).Text(name).Record();
}

std::vector<uint8_t> WriteFriendAskWithdrawnNotice()
{
    return CProtocolRecordWriter::Notice(140, 3).Record();
}

std::vector<uint8_t> WriteFriendAskAnsweredNotice(uint8_t answer)
{
    return CProtocolRecordWriter::Notice(140, 4).U8(answer).Record();
}

std::vector<uint8_t> WriteFriendAskAcceptedNotice(const FriendValues& v, uint8_t online)
{
    // Unlike reply 5, the online byte comes last and the values are written whatever it holds, so
    // this notice is always 9 bytes.
    return CProtocolRecordWriter::Notice(140, 5).I32(v.value1).U8(v.value2).U8(v.value3).U8(online).Record();
}

std::vector<uint8_t> WriteFriendOnlineNotice(int32_t friendId, int32_t value1, uint8_t value3)
{
    // Only value1 and value3 travel here; there is no value2 and no online byte.
    return CProtocolRecordWriter::Notice(140, 10).I32(friendId).I32(value1).U8(value3).Record();
}

} // namespace tools
