/*
 * Encodes combat and target notices in two ways. The Write functions build a fresh record from a
 * two-byte head and return its bytes. The Add functions return nothing: they append one item, its
 * code first, to a run the caller owns, so the order of the calls is the order of the items. In
 * both, the order of the chained field calls and their widths fix the offsets a reader relies on.
 */
#include "tools/DataWriters/Messages/TargetNoticeWriters.h"

#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

std::vector<uint8_t> WriteTargetNotice(int32_t actorId, int32_t status1, int32_t status3)
{
    return CProtocolRecordWriter::Notice(143, 1).I32(actorId).I32(status1).I32(status3).Record();
}

std::vector<uint8_t> WriteTargetNoticeWithTail(int32_t actorId, int32_t status1, int32_t status3, int32_t status2,
                                               int32_t status4, int32_t value6, int32_t value7, int32_t value8)
{
    // The first three fields match WriteTargetNotice, so their offsets hold in both forms; the
    // five extra values lengthen the record from 14 to 34 bytes.
    return CProtocolRecordWriter::Notice(143, 1)
        .I32(actorId).I32(status1).I32(status3)
        .I32(status2).I32(status4).I32(value6).I32(value7).I32(value8)
        .Record();
}

std::vector<uint8_t> WriteAttackStoppedNotice(int32_t actorId)
{
    return CProtocolRecordWriter::Notice(143, 3).I32(actorId).Record();
}

std::vector<uint8_t> WriteActionTargetClearedNotice()
{
    return CProtocolRecordWriter::Notice(143, 4).Record();
}

std::vector<uint8_t> WriteActorLineNotice(int16_t actorIndex, const std::string& utf8)
{
    return CProtocolRecordWriter::Notice(143, 14).I16(actorIndex).Text(utf8).Record();
}

std::vector<uint8_t> WriteActorItemNotice(int32_t actorId, int32_t itemId, int32_t count)
{
    return CProtocolRecordWriter::Notice(143, 32).I32(actorId).I32(itemId).I32(count).Record();
}

std::vector<uint8_t> WriteSignalNotice(int16_t value1)
{
    return CProtocolRecordWriter::Notice(143, 37).I16(value1).Record();
}

std::vector<uint8_t> WriteTargetCallNotice(int32_t actorId, int32_t value2)
{
    return CProtocolRecordWriter::Notice(143, 39).I32(actorId).I32(value2).Record();
}

std::vector<uint8_t> WriteTargetFixedNotice(int32_t actorId)
{
    return CProtocolRecordWriter::Notice(143, 40).I32(actorId).Record();
}

std::vector<uint8_t> WriteTargetReleasedNotice()
{
    return CProtocolRecordWriter::Notice(143, 41).Record();
}

std::vector<uint8_t> WriteServerTextNotice(const std::string& utf8)
{
    return CProtocolRecordWriter::Notice(143, 45).Text(utf8).Record();
}

void AddStrikeItem(CPackedRunWriter& run, int16_t a, int16_t b, int16_t value, uint8_t kind)
{
    run.Item(51).I16(a).I16(b).I16(value).U8(kind);
}

void AddDefeatItem(CPackedRunWriter& run, int16_t a, int16_t b)
{
    run.Item(52).I16(a).I16(b);
}

void AddMoneyItem(CPackedRunWriter& run, int16_t value1, int32_t change)
{
    // A negative change keeps its sign in two's complement: -5 is written as FF FF FF FB.
    run.Item(53).I16(value1).I32(change);
}

void AddSeatedItem(CPackedRunWriter& run, int16_t a)
{
    run.Item(54).I16(a);
}

void AddStoodItem(CPackedRunWriter& run, int16_t a)
{
    run.Item(55).I16(a);
}

void AddKind3EffectItem(CPackedRunWriter& run, int16_t a)
{
    run.Item(61).I16(a);
}

void AddSkillResultItem(CPackedRunWriter& run, int16_t a, int16_t b, int16_t skillId, int16_t value, uint8_t kind)
{
    // Here the skill id comes before a 16-bit value, while item 57 has a 32-bit value before the
    // skill id; the two layouts are not interchangeable.
    run.Item(56).I16(a).I16(b).I16(skillId).I16(value).U8(kind);
}

void AddSkillHitItem(CPackedRunWriter& run, int16_t a, int16_t b, uint8_t byte, int32_t value, int16_t skillId)
{
    run.Item(57).I16(a).I16(b).U8(byte).I32(value).I16(skillId);
}

void AddConditionItem(CPackedRunWriter& run, int16_t a, int16_t b, int16_t skillId, int16_t duration, uint8_t level,
                      uint8_t type, uint8_t slot)
{
    run.Item(58).I16(a).I16(b).I16(skillId).I16(duration).U8(level).U8(type).U8(slot);
}

void AddConditionEndItem(CPackedRunWriter& run, int16_t a, int16_t b, int16_t skillId, uint8_t level, uint8_t slot)
{
    // Unlike item 58 there is no duration or type, so level moves from +9 to +7 and slot from +11
    // to +8.
    run.Item(59).I16(a).I16(b).I16(skillId).U8(level).U8(slot);
}

void AddScenePlayItem(CPackedRunWriter& run, int16_t a, int16_t b, int32_t value)
{
    run.Item(60).I16(a).I16(b).I32(value);
}

void AddStrikeItem62(CPackedRunWriter& run, int16_t a, int16_t b, int16_t value, int16_t unread, uint8_t kind)
{
    // The extra 16-bit field sits before the kind, which moves the kind from +7 in item 51 to +9
    // here.
    run.Item(62).I16(a).I16(b).I16(value).I16(unread).U8(kind);
}

void AddCombatSignalItem(CPackedRunWriter& run, const int16_t values[4], uint8_t value5, int16_t value6)
{
    // The array parameter is really a pointer and its size is not checked, so the caller must pass
    // at least four values. The item takes 1 + 8 + 1 + 2 = 12 bytes.
    run.Item(63).I16(values[0]).I16(values[1]).I16(values[2]).I16(values[3]).U8(value5).I16(value6);
}

} // namespace tools
