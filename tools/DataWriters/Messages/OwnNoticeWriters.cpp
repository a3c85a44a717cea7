/*
 * Each function turns its arguments, or a filled struct, into the bytes of one notice of category
 * 129. It starts a CProtocolRecordWriter with the category and id, appends the fields in wire
 * order and returns Record(); no state is kept between calls. Where a struct has a mask, the mask
 * goes out first and the later fields depend on its bits, so the order of the checks is itself the
 * wire format and must not be rearranged.
 */
#include "tools/DataWriters/Messages/OwnNoticeWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

#include <utility>

namespace tools {

std::vector<uint8_t> WriteOwnModeNotice(int32_t amount, uint8_t mode, uint8_t value)
{
    return CProtocolRecordWriter::Notice(129, 35).I32(amount).U8(mode).U8(value).Record();
}

std::vector<uint8_t> WriteOwnValuesNotice(const OwnValues& v)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(129, 57);
    w.I32(static_cast<int32_t>(v.mask));
    auto has = [&v](int bit) { return (v.mask & (1u << bit)) != 0; };
    // The checks follow wire order, not bit order: mask 0x05 writes value23 for bit 2, then
    // value40 for bit 0. Bits above 6 still travel in the mask but add no field.
    if (has(2))
        w.I16(v.value23);
    if (has(3))
        w.I16(v.value24);
    if (has(4))
        w.I16(v.value25);
    if (has(0))
        w.U8(v.value40);
    if (has(1))
        w.U8(v.value42);
    if (has(5))
        w.U8(v.value57);
    if (has(6))
        w.U8(v.code).U8(v.codeValue);
    return w.Record();
}

std::vector<uint8_t> WriteSessionCodeNotice(int32_t code)
{
    return CProtocolRecordWriter::Notice(129, 1).I32(code).Record();
}

std::vector<uint8_t> WriteOwnStatsNotice(const OwnStats& s)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(129, 48);
    w.I32(static_cast<int32_t>(s.mask));
    // One bit can gate two fields far apart in the record. Bit 4 sends value6 here and bonus0
    // later; bit 9 sends stat[1] and later bonus[2].
    auto has = [&s](int bit) { return (s.mask & (1u << bit)) != 0; };
    // (bit, int32 field) of the first part.
    const std::pair<int, int32_t> words[] = {{2, s.value4}, {1, s.value3}, {4, s.value6}, {3, s.value5}, {0, s.value1}};
    for (const auto& word : words)
        if (has(word.first))
            w.I32(word.second);
    // (bit, stat number) of the stat words, in wire order.
    const std::pair<int, int> stats[] = {{9, 1},   {10, 2},  {8, 4},   {12, 8},  {13, 10}, {14, 7},
                                         {15, 9},  {18, 12}, {19, 13}, {11, 6},  {16, 14}};
    for (const auto& stat : stats)
        if (has(stat.first))
            w.I16(s.stat[stat.second]);
    if (has(17))
        w.I32(s.value12);
    // stat[3] and stat[5] have bits of their own, 7 and 23, with no bonus paired to them.
    if (has(7))
        w.I16(s.stat[3]);
    if (has(23))
        w.I16(s.stat[5]);
    if (has(4))
        w.I32(s.bonus0);
    if (has(3))
        w.I32(s.bonus1);
    // (bit, bonus number) of the 16-bit bonuses, in wire order.
    const std::pair<int, int> bonuses[] = {{9, 2},  {10, 3},  {8, 4},   {12, 5},  {13, 6}, {14, 7},
                                           {15, 8}, {18, 10}, {19, 11}, {11, 12}, {16, 13}};
    for (const auto& bonus : bonuses)
        if (has(bonus.first))
            w.I16(s.bonus[bonus.second]);
    // Clearing withTail drops the pair while bit 22 stays set in the mask already written, so the
    // record ends early.
    if (has(22) && s.withTail)
        w.I16(s.stat[11]).I16(s.bonus[9]);
    return w.Record();
}

std::vector<uint8_t> WriteInspectNotice(const InspectNotice& n)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(129, 58);
    w.I32(n.actorId).I32(n.value2).I32(n.value3);
    w.U8(n.look3).U8(n.look4).U8(n.value42).U8(n.valueB).U8(n.valueC);
    w.Text(n.text1).Text(n.text2).Text(n.text3);
    w.I32(static_cast<int32_t>(n.entries.size()));
    for (const InspectEntry& e : n.entries) {
        w.I32(e.slot).I32(e.count).I32(e.itemId);
        // All 26 values go out with no count before them, so the size of the array is part of the
        // format.
        for (int32_t value : e.values)
            w.I32(value);
        w.Text(e.name);
        // No flag for this choice is written; an entry without value30 is simply four bytes
        // shorter.
        if (e.withValue30)
            w.I32(e.value30);
    }
    if (n.withSex)
        w.U8(n.sex);
    return w.Record();
}

std::vector<uint8_t> WritePointMarkerNotice(int32_t markerValue, int32_t x, int32_t value3, int32_t z)
{
    return CProtocolRecordWriter::Notice(129, 59).I32(markerValue).I32(x).I32(value3).I32(z).Record();
}

std::vector<uint8_t> WriteOwnAppearanceNotice(const OwnAppearance& a)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(129, 76);
    w.I32(static_cast<int32_t>(a.mask));
    if (a.mask & 1u) {
        w.I16(a.value1).I16(a.value2).I16(a.value3).U8(a.kind);
        // A kind outside 1 to 4 matches no branch, so the kind byte ends the group.
        if (a.kind == 1 || a.kind == 4) {
            w.I16(a.lookA).U8(a.bytes[0]).I16(a.lookC).I16(a.lookD);
        } else if (a.kind == 2) {
            w.I16(a.lookA);
            // Kind 2 sends bytes[0] to bytes[8] and leaves out bytes[9]; kind 3 sends all ten.
            for (int i = 0; i < 9; ++i)
                w.U8(a.bytes[i]);
            w.I16(a.lookC).I16(a.lookD);
        } else if (a.kind == 3) {
            for (uint8_t b : a.bytes)
                w.U8(b);
            w.Count(static_cast<uint32_t>(a.equipment.size()));
            for (int16_t id : a.equipment)
                w.I16(id);
        }
    }
    if (a.mask & (1u << 2))
        w.Text(a.nameFirst).Text(a.nameSecond);
    if (a.mask & (1u << 3))
        w.U8(a.value8);
    // Bit 4 maps to bitValues[0] and bit 7 to bitValues[3], so the loop bounds must match the
    // array's four elements.
    for (int bit = 4; bit <= 7; ++bit)
        if (a.mask & (1u << bit))
            w.I32(a.bitValues[bit - 4]);
    if (a.mask & (1u << 9))
        w.I32(a.value9);
    return w.Record();
}

std::vector<uint8_t> WriteSubAreaNotice()
{
    return CProtocolRecordWriter::Notice(129, 67).Record();
}

std::vector<uint8_t> WriteModeEndNotice(int32_t actorId)
{
    return CProtocolRecordWriter::Notice(129, 74).I32(actorId).U8(0).Record();
}

} // namespace tools
