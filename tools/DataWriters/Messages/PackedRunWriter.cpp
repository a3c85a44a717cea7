/*
 * The class collects a run in one byte vector behind the leading 253. Item() closes the item
 * before it, comparing the bytes written since m_nItemStart with kLengths, and then opens the
 * next; the named methods chain Item() with the field writers. A mismatch only clears m_bValid,
 * and the bytes stay in the run. The last item is checked by Bytes(), so IsValid() covers the
 * whole run only after that call. The free functions at the end build separate records through
 * CProtocolRecordWriter and share no state with the class.
 */
#include "tools/DataWriters/Messages/PackedRunWriter.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

// Item lengths including the code byte, by code (0 refused; 71 follows from its lists).
constexpr int kLengths[75] = {
    0,  4,  15, 16, 10, 1,  1,  16, 16, 16, 12, 13, 10, 13, 14, 10, 20, 10, 16, 9,  9,  1,  15, 15, 16,
    5,  31, 7,  7,  4,  4,  13, 13, 3,  15, 5,  7,  4,  4,  3,  6,  0,  0,  0,  0,  0,  9,  9,  7,  13,
    5,  8,  5,  7,  3,  3,  10, 12, 12, 9,  9,  3,  10, 12, 9,  6,  10, 5,  7,  9,  16, -1, 4,  20, 29,
};

} // namespace

int CPackedRunWriter::FixedLength(uint8_t code)
{
    // The bound keeps codes from 75 up out of the table; they get 0, the same answer as the
    // refused codes 0 and 41 to 45.
    return code < 75 ? kLengths[code] : 0;
}

CPackedRunWriter::CPackedRunWriter()
{
    m_Bytes.push_back(253);
    // The start is set just past the 253, equal to the size, which is how CloseItem() recognises
    // that no item is open.
    m_nItemStart = m_Bytes.size();
}

void CPackedRunWriter::CloseItem()
{
    // Nothing has been written since the last close, as in an empty run or after Bytes(), so there
    // is no code byte to read.
    if (m_nItemStart >= m_Bytes.size())
        return;
    // The first byte after the start is taken as the code, so field writers may be called only
    // after Item().
    const int length = FixedLength(m_Bytes[m_nItemStart]);
    const size_t written = m_Bytes.size() - m_nItemStart;
    // Zero fails whatever was written, and -1 (code 71) skips the size comparison. Turn() writes 1
    // + 2 + 1 = 4 bytes, which matches kLengths[1]. The flag is never set back to true, so one bad
    // item marks the whole run.
    if (length == 0 || (length > 0 && written != static_cast<size_t>(length)))
        m_bValid = false;
}

CPackedRunWriter& CPackedRunWriter::Item(uint8_t code)
{
    // The previous item must be closed before m_nItemStart moves, or its length could no longer be
    // measured.
    CloseItem();
    m_nItemStart = m_Bytes.size();
    m_Bytes.push_back(code);
    // Items are counted as they start, so a refused code or an item of the wrong length is counted
    // too.
    ++m_nItems;
    return *this;
}

CPackedRunWriter& CPackedRunWriter::U8(uint8_t v)
{
    m_Bytes.push_back(v);
    return *this;
}

CPackedRunWriter& CPackedRunWriter::I16(int16_t v)
{
    // The value is shifted as unsigned so that the bit pattern goes out unchanged: -2 becomes
    // 0xFFFE and is written as FF, FE.
    const uint16_t u = static_cast<uint16_t>(v);
    m_Bytes.push_back(static_cast<uint8_t>(u >> 8));
    m_Bytes.push_back(static_cast<uint8_t>(u));
    return *this;
}

CPackedRunWriter& CPackedRunWriter::I32(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    // The shifts 24, 16, 8 and 0 put the high byte first: 0x01020304 is written as 01, 02, 03, 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        m_Bytes.push_back(static_cast<uint8_t>(u >> shift));
    return *this;
}

std::vector<uint8_t> CPackedRunWriter::Bytes()
{
    CloseItem();
    // Moving the start to the end stops a second call from checking the same item again. New items
    // may still be added afterwards, but further fields for the closed item may not: their first
    // byte would be read as a code.
    m_nItemStart = m_Bytes.size();
    return m_Bytes;
}

CPackedRunWriter& CPackedRunWriter::Turn(int16_t index, uint8_t heading)
{
    return Item(1).I16(index).U8(heading);
}

CPackedRunWriter& CPackedRunWriter::Reference(int16_t index, int32_t x, int32_t y, int32_t z)
{
    return Item(2).I16(index).I32(x).I32(y).I32(z);
}

CPackedRunWriter& CPackedRunWriter::Place(int16_t index, int32_t x, int32_t y, int32_t z, uint8_t heading)
{
    return Item(3).I16(index).I32(x).I32(y).I32(z).U8(heading);
}

CPackedRunWriter& CPackedRunWriter::ForcedMove(int32_t x, int32_t z, uint8_t heading)
{
    // There is no y in this item: the code, two int32 and the heading make 10 bytes.
    return Item(4).I32(x).I32(z).U8(heading);
}

CPackedRunWriter& CPackedRunWriter::ForcedMovePause()
{
    return Item(5);
}

CPackedRunWriter& CPackedRunWriter::ForcedMoveEnd()
{
    return Item(6);
}

CPackedRunWriter& CPackedRunWriter::ControlsTaken(int32_t x, int32_t y, int32_t z)
{
    return Item(31).I32(x).I32(y).I32(z);
}

CPackedRunWriter& CPackedRunWriter::ControlsGiven(int32_t x, int32_t y, int32_t z)
{
    return Item(32).I32(x).I32(y).I32(z);
}

CPackedRunWriter& CPackedRunWriter::PositionQuery()
{
    return Item(21);
}

CPackedRunWriter& CPackedRunWriter::Course(bool fast, const int16_t offset[3], uint16_t serial)
{
    // The pace is carried by the code alone, and both codes have the same 9-byte layout. The cast
    // of the serial keeps its bits, so 65535 goes out as FF, FF. The offset must point to three
    // readable values.
    return Item(fast ? 20 : 19).I16(offset[0]).I16(offset[1]).I16(offset[2]).I16(static_cast<int16_t>(serial));
}

CPackedRunWriter& CPackedRunWriter::Board(int16_t index, int32_t carrierId, const int16_t offset[3], uint8_t heading,
                                          uint8_t mode)
{
    return Item(23).I16(index).I32(carrierId).I16(offset[0]).I16(offset[1]).I16(offset[2]).U8(heading).U8(mode);
}

CPackedRunWriter& CPackedRunWriter::LeaveCarrier(int16_t index, int32_t x, int32_t y, int32_t z, uint8_t heading)
{
    return Item(24).I16(index).I32(x).I32(y).I32(z).U8(heading);
}

CPackedRunWriter& CPackedRunWriter::Relocate(int32_t carrierId, const int32_t serverPoint[3], const int32_t point[3],
                                             uint8_t heading, uint8_t mode)
{
    Item(26).I32(carrierId);
    // The server point goes out whole before the other point; the two are not interleaved. With
    // the code, carrier id, heading and mode this makes 1 + 4 + 12 + 12 + 2 = 31 bytes.
    for (int i = 0; i < 3; ++i)
        I32(serverPoint[i]);
    for (int i = 0; i < 3; ++i)
        I32(point[i]);
    return U8(heading).U8(mode);
}

CPackedRunWriter& CPackedRunWriter::Leap(bool forward, int16_t index, int16_t distance, int16_t height)
{
    return Item(forward ? 27 : 28).I16(index).I16(distance).I16(height);
}

CPackedRunWriter& CPackedRunWriter::CarrierTurn(bool flag, int16_t index, uint8_t heading)
{
    return Item(flag ? 29 : 30).I16(index).U8(heading);
}

CPackedRunWriter& CPackedRunWriter::Step10(int16_t index, const int16_t d[3], uint8_t heading, uint16_t speed)
{
    return Item(10).I16(index).I16(d[0]).I16(d[1]).I16(d[2]).U8(heading).I16(static_cast<int16_t>(speed));
}

CPackedRunWriter& CPackedRunWriter::Step11(int16_t index, const int16_t d[3], uint8_t heading, uint8_t turn,
                                           uint16_t speed)
{
    // The turn byte sits between heading and speed, making this item 13 bytes against 12 for
    // Step10().
    return Item(11).I16(index).I16(d[0]).I16(d[1]).I16(d[2]).U8(heading).U8(turn).I16(static_cast<int16_t>(speed));
}

CPackedRunWriter& CPackedRunWriter::Move12(int16_t index, const int16_t d[3], uint8_t heading)
{
    return Item(12).I16(index).I16(d[0]).I16(d[1]).I16(d[2]).U8(heading);
}

CPackedRunWriter& CPackedRunWriter::Step13(int16_t index, const int16_t d[3], uint8_t facing, uint8_t direction,
                                           uint16_t speed)
{
    // This item is also 13 bytes long, like Step11(), so the length check cannot tell the two
    // apart if their codes are swapped.
    return Item(13).I16(index).I16(d[0]).I16(d[1]).I16(d[2]).U8(facing).U8(direction).I16(static_cast<int16_t>(speed));
}

CPackedRunWriter& CPackedRunWriter::Step14(int16_t index, const int16_t d[3], uint8_t facing, uint8_t direction,
                                           uint8_t turn, uint16_t speed)
{
    return Item(14).I16(index).I16(d[0]).I16(d[1]).I16(d[2]).U8(facing).U8(direction).U8(turn)
        .I16(static_cast<int16_t>(speed));
}

CPackedRunWriter& CPackedRunWriter::Chase(int16_t index, int32_t x, int32_t y, int32_t z)
{
    return Item(22).I16(index).I32(x).I32(y).I32(z);
}

CPackedRunWriter& CPackedRunWriter::Cast(uint16_t caster, uint16_t target, uint16_t skillId, uint8_t castTime,
                                         uint8_t mode)
{
    return Item(46).I16(static_cast<int16_t>(caster)).I16(static_cast<int16_t>(target))
        .I16(static_cast<int16_t>(skillId)).U8(castTime).U8(mode);
}

CPackedRunWriter& CPackedRunWriter::Action(uint16_t actor, uint16_t skillId, int16_t value, uint16_t target)
{
    // The target comes last here, while Cast() puts it second. Both items are 9 bytes long, so a
    // mix-up of the order would pass the length check.
    return Item(47).I16(static_cast<int16_t>(actor)).I16(static_cast<int16_t>(skillId)).I16(value)
        .I16(static_cast<int16_t>(target));
}

CPackedRunWriter& CPackedRunWriter::Result(uint16_t source, uint16_t target, uint16_t skillId, int16_t value,
                                           int16_t kind, int16_t value2)
{
    return Item(49).I16(static_cast<int16_t>(source)).I16(static_cast<int16_t>(target))
        .I16(static_cast<int16_t>(skillId)).I16(value).I16(kind).I16(value2);
}

CPackedRunWriter& CPackedRunWriter::Effect(uint16_t actor, uint16_t target, uint16_t key, int16_t mode)
{
    return Item(64).I16(static_cast<int16_t>(actor)).I16(static_cast<int16_t>(target)).I16(static_cast<int16_t>(key))
        .I16(mode);
}

CPackedRunWriter& CPackedRunWriter::PositionReply(uint16_t serial, int16_t dx, int16_t dy, int16_t dz,
                                                  uint8_t heading)
{
    // Unlike the stand-alone WritePositionReply(), this item carries no status and its fields are
    // always present.
    return Item(66).I16(static_cast<int16_t>(serial)).I16(dx).I16(dy).I16(dz).U8(heading);
}

CPackedRunWriter& CPackedRunWriter::ActorRemoved(int32_t id)
{
    return Item(67).I32(id);
}

CPackedRunWriter& CPackedRunWriter::ActorIndexed(int32_t id, int16_t index)
{
    return Item(68).I32(id).I16(index);
}

CPackedRunWriter& CPackedRunWriter::WorldValue(int32_t id, int32_t value)
{
    return Item(69).I32(id).I32(value);
}

CPackedRunWriter& CPackedRunWriter::ServerPositionReply(uint16_t serial, int32_t x, int32_t y, int32_t z,
                                                        uint8_t heading)
{
    return Item(70).I16(static_cast<int16_t>(serial)).I32(x).I32(y).I32(z).U8(heading);
}

CPackedRunWriter& CPackedRunWriter::ItemList(int32_t value1, const std::vector<int32_t>& ids,
                                             const std::vector<int32_t>& counts, const std::vector<int32_t>& values)
{
    Item(71).I32(value1);
    // The lists may differ in length, since each has its own count. Two ids and two empty lists
    // give 1 + 4 + 9 + 1 + 1 = 16 bytes.
    for (const std::vector<int32_t>* list : {&ids, &counts, &values}) {
        // This is the only size check for code 71, because CloseItem() accepts any length for it.
        // An oversized list is still written in full, but the run is marked invalid.
        if (list->size() > 8)
            m_bValid = false;
        U8(static_cast<uint8_t>(list->size()));
        for (int32_t v : *list)
            I32(v);
    }
    return *this;
}

std::vector<uint8_t> WriteActorListNotice(uint8_t id, const std::vector<int32_t>& actorIds)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(153, id);
    // The count is taken from the list itself, so it agrees with the ids that follow; an empty
    // list sends just the count.
    w.Count(static_cast<uint32_t>(actorIds.size()));
    for (int32_t actorId : actorIds)
        w.I32(actorId);
    return w.Record();
}

std::vector<uint8_t> WritePathPointNotice(int16_t index, uint8_t shape, int32_t x, int32_t y, int32_t z)
{
    return CProtocolRecordWriter::Notice(133, 128).I16(index).U8(shape).I32(x).I32(y).I32(z).Record();
}

std::vector<uint8_t> WriteFaceTargetNotice(int16_t index, uint16_t targetIndex)
{
    return CProtocolRecordWriter::Notice(133, 130).I16(index).I16(static_cast<int16_t>(targetIndex)).Record();
}

std::vector<uint8_t> WritePositionReply(uint16_t serial, int16_t status, int16_t dx, int16_t dy, int16_t dz,
                                        uint8_t heading)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(6, 26, serial, status);
    // With any other status the record ends after the status, and the position arguments are
    // ignored.
    if (status == 1)
        w.I16(dx).I16(dy).I16(dz).U8(heading);
    return w.Record();
}

std::vector<uint8_t> WriteServerPositionReply(uint16_t serial, int16_t status, int32_t x, int32_t y, int32_t z,
                                              uint8_t heading)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(6, 48, serial, status);
    // The same status rule applies as in WritePositionReply(), but the coordinates are full int32
    // values instead of 16-bit offsets.
    if (status == 1)
        w.I32(x).I32(y).I32(z).U8(heading);
    return w.Record();
}

} // namespace tools
