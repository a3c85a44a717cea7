/*
 * Builds the skill records of one category, requests and replies alike, and returns each as its
 * own byte vector. Requests start in the local Request helper, replies in
 * CProtocolRecordWriter::Reply, and the fields are then chained in wire order. Functions that take
 * an id write the same layout for whichever id is passed, so the caller must choose one that fits.
 */
#include "tools/DataWriters/Messages/SkillActionWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

constexpr uint8_t kCategory = 29;

// Category, id and the serial (16 bits, high byte first).
CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kCategory, id);
    // The serial fills +2 and +3, so the fields of each request below start at +4.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

} // namespace

std::vector<uint8_t> WriteSkillOneValueRequest(uint8_t id, uint16_t serial, int16_t value)
{
    return Request(id, serial).I16(value).Record();
}

std::vector<uint8_t> WriteSkillSlotTargetRequest(uint16_t serial, int16_t slot, int32_t target)
{
    return Request(2, serial).I16(slot).I32(target).Record();
}

std::vector<uint8_t> WriteSkillSlotPointRequest(uint16_t serial, int16_t slot, int32_t x, int32_t y, int32_t z)
{
    return Request(3, serial).I16(slot).I32(x).I32(y).I32(z).Record();
}

std::vector<uint8_t> WriteSkillSlotAssignRequest(uint16_t serial, int32_t skillId, int16_t slot, uint8_t level)
{
    // The 32-bit skill id comes first, which puts slot at +8 and level at +10.
    return Request(5, serial).I32(skillId).I16(slot).U8(level).Record();
}

std::vector<uint8_t> WriteSkillWordRequest(uint8_t id, uint16_t serial, int32_t value)
{
    return Request(id, serial).I32(value).Record();
}

std::vector<uint8_t> WriteSkillSwapRequest(uint16_t serial, int16_t slotA, int16_t slotB)
{
    return Request(10, serial).I16(slotA).I16(slotB).Record();
}

std::vector<uint8_t> WriteSkillIndexTargetRequest(uint16_t serial, int32_t target, int16_t index)
{
    // The index follows the target, at +8, whereas the slot of request 2 comes before its target,
    // at +4.
    return Request(24, serial).I32(target).I16(index).Record();
}

std::vector<uint8_t> WriteSkillIndexPointRequest(uint16_t serial, int32_t x, int32_t y, int32_t z, int16_t index)
{
    // The three coordinates take 12 bytes, so the index lands at +16.
    return Request(25, serial).I32(x).I32(y).I32(z).I16(index).Record();
}

std::vector<uint8_t> WriteSkillTwoWordRequest(uint8_t id, uint16_t serial, int32_t first, int32_t second)
{
    // The values go out as passed. Requests 27 and 30 want opposite orders, and the caller has to
    // arrange that.
    return Request(id, serial).I32(first).I32(second).Record();
}

// Taking a reference to an array of four makes the compiler reject other lengths, so the fixed
// indexes stay in range.
std::vector<uint8_t> WriteSkillFourWordRequest(uint8_t id, uint16_t serial, const int32_t (&words)[4])
{
    return Request(id, serial).I32(words[0]).I32(words[1]).I32(words[2]).I32(words[3]).Record();
}

std::vector<uint8_t> WriteSkillUnlearnRequest(uint16_t serial, int32_t skillId, uint8_t level)
{
    return Request(35, serial).I32(skillId).U8(level).Record();
}

std::vector<uint8_t> WriteSkillUseReply(uint8_t id, uint16_t serial, int16_t status, int32_t value1, int32_t value2)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kCategory, id, serial, status);
    // The record has 14 bytes with status 1 and 6 otherwise; the two values are then ignored.
    if (status == 1)
        w.I32(value1).I32(value2);
    return w.Record();
}

std::vector<uint8_t> WriteSkillValueReply(uint16_t serial, int16_t status, int32_t value1)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kCategory, 19, serial, status);
    if (status == 1)
        w.I32(value1);
    return w.Record();
}

std::vector<uint8_t> WriteSkillStatusReply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(kCategory, id, serial, status).Record();
}

} // namespace tools
