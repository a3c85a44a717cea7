/*
 * Builds the category 14 ignore-list requests and replies as byte vectors. Requests share one head
 * helper, and the replies that carry whole characters share one character layout, so a change to
 * either helper reaches all of its records. Reply fields are added only when the status is 1.
 */
#include "tools/DataWriters/Messages/IgnoreMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

constexpr uint8_t kCategory = 14;

CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kCategory, id);
    // Must come before any other field: it occupies +2 and +3, and the cast changes the type but
    // not the bits.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

// The value byte follows the name, so its offset depends on the name's length. With an empty name
// the character takes 6 bytes: id 4, name 1, value 1.
void Character(CProtocolRecordWriter& w, const IgnoredCharacter& c)
{
    w.I32(c.id).Text(c.name).U8(c.value);
}

} // namespace

std::vector<uint8_t> WriteIgnoreListRequest(uint16_t serial)
{
    return Request(1, serial).Record();
}

std::vector<uint8_t> WriteIgnoreIdValueRequest(uint8_t id, uint16_t serial, int32_t characterId, uint8_t value)
{
    return Request(id, serial).I32(characterId).U8(value).Record();
}

std::vector<uint8_t> WriteIgnoreNameRequest(uint16_t serial, const std::string& name, uint8_t value)
{
    return Request(3, serial).Text(name).U8(value).Record();
}

std::vector<uint8_t> WriteIgnoreRemoveRequest(uint16_t serial, int32_t characterId)
{
    return Request(4, serial).I32(characterId).Record();
}

std::vector<uint8_t> WriteIgnoreListReply(uint16_t serial, int16_t status, const std::vector<IgnoredCharacter>& list,
                                          int32_t count)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kCategory, 1, serial, status);
    if (status != 1)
        return w.Record();
    // A negative count, the default, means the real list size. Zero or more is written unchanged:
    // with two characters, -1 sends 2, while 5 sends 5 and 0 sends 0, and both characters follow
    // in every case.
    w.I32(count < 0 ? static_cast<int32_t>(list.size()) : count);
    for (const IgnoredCharacter& c : list)
        Character(w, c);
    return w.Record();
}

std::vector<uint8_t> WriteIgnoreCharacterReply(uint8_t id, uint16_t serial, int16_t status,
                                               const IgnoredCharacter& character)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kCategory, id, serial, status);
    if (status == 1)
        Character(w, character);
    return w.Record();
}

std::vector<uint8_t> WriteIgnoreRemoveReply(uint16_t serial, int16_t status, int32_t characterId)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kCategory, 4, serial, status);
    if (status == 1)
        w.I32(characterId);
    return w.Record();
}

} // namespace tools
