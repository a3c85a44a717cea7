/*
 * Turns filled-in structs into the bytes of category 2 replies. Each function opens a writer with
 * the reply head and the fixed status 1, appends the fields in wire order and returns the finished
 * bytes from Record(). The order of the calls is the wire format: reordering the struct members
 * changes no bytes, while moving a call here changes the record.
 */
#include "tools/DataWriters/Messages/CharacterReplyWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

void Array32(CProtocolRecordWriter& w, const std::vector<int32_t>& values)
{
    w.Count(static_cast<uint32_t>(values.size()));
    for (int32_t v : values)
        w.I32(v);
}

void Array16(CProtocolRecordWriter& w, const std::vector<int16_t>& values)
{
    w.Count(static_cast<uint32_t>(values.size()));
    for (int16_t v : values)
        w.I16(v);
}

} // namespace

std::vector<uint8_t> WriteOwnPlayerInfoReply(const OwnPlayerInfo& r)
{
    // The head takes 6 bytes, so value1 is at +6, the gauges at +14 to +29 and clanId at +30. The
    // first counted list starts at +70, and offsets after it depend on list lengths.
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(2, 4, r.serial, 1);
    w.I32(r.value1).I32(r.value2);
    for (int32_t g : r.gauges)
        w.I32(g);
    w.I32(r.clanId).I32(r.worldStamp).I32(r.x).I32(r.y).I32(r.z);
    w.I32(r.money).I32(r.moveSpeed).I32(r.stateWord).I32(r.value15).I32(r.value16);
    Array32(w, r.codeValues);
    Array32(w, r.list5);
    Array32(w, r.list4);
    w.I16(r.shapeWord).I16(r.bodyWord).I16(r.titleWord);
    for (int16_t v : r.levelWords)
        w.I16(v);
    Array16(w, r.conditionIds);
    Array16(w, r.conditionValues);
    w.U8(r.sex).U8(r.look3).U8(r.look4);
    for (uint8_t b : r.lookBytes)
        w.U8(b);
    w.U8(r.bodyType).U8(r.levelByte).U8(r.showFlagA).U8(r.direction).U8(r.showFlagB).U8(r.clanMark).U8(r.clanRank);
    w.Bytes(r.codeBytes).Bytes(r.conditionBytes).Bytes(r.bytes47).Bytes(r.block25);
    // A four-byte count goes here instead of the Count prefix, so Array16 can't be used for this
    // list.
    w.I32(static_cast<int32_t>(r.list.size()));
    for (int16_t v : r.list)
        w.I16(v);
    w.U8(r.value50);
    w.Text(r.nameFirst).Text(r.nameSecond).Text(r.text53).Text(r.text11).Text(r.text41).Text(r.ownText);
    w.Text(r.clanName).Text(r.titleText);
    w.Bytes(r.bytes59);
    // The flag itself isn't sent; without the index the record just ends two bytes sooner.
    if (r.hasOwnIndex)
        w.I16(r.ownIndex);
    return w.Record();
}

std::vector<uint8_t> WriteOwnStateValueReply(uint16_t serial, int16_t value)
{
    return CProtocolRecordWriter::Reply(2, 5, serial, 1).I16(value).Record();
}

std::vector<uint8_t> WriteCharacterListReply(uint16_t serial, const std::vector<CharacterListEntry>& entries)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(2, 7, serial, 1);
    w.I32(static_cast<int32_t>(entries.size()));
    // An entry has 62 fixed bytes before its texts: the first has its id at +10, slot at +71 and
    // nameFirst from +72. Later entries start wherever the previous texts end.
    for (const CharacterListEntry& e : entries) {
        w.I32(e.characterId).I32(e.detailValue).I32(e.locationCode);
        for (int32_t id : e.equipment)
            w.I32(id);
        w.I32(e.value).I16(e.shapeWord).I16(e.bodyWord);
        for (uint8_t b : e.lookBytes)
            w.U8(b);
        w.U8(e.slot).Text(e.nameFirst).Text(e.nameSecond).Text(e.text3);
    }
    return w.Record();
}

std::vector<uint8_t> WriteSkillSlotsReply(const SkillSlotsReply& r)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(2, 34, r.serial, 1);
    w.I32(r.page);
    // All eight skill lists go out before the first level list, so a page's skills and levels
    // aren't adjacent. An empty page still writes its count.
    for (const auto& page : r.pageSkills)
        Array32(w, page);
    for (const auto& page : r.pageLevels)
        w.Bytes(page);
    Array32(w, r.slotValues);
    w.I32(static_cast<int32_t>(r.marks.size()));
    for (const auto& m : r.marks)
        w.I32(m.skillId).I32(m.value2).I32(m.value3).U8(m.level);
    // Both tail blocks are written or neither is.
    if (r.hasTail)
        w.Bytes(r.bytes7).Bytes(r.bytes5);
    return w.Record();
}

} // namespace tools
