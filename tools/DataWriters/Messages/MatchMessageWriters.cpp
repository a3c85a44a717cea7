/*
 * Serializes the match and registration records of categories 30, 38, 152, 153 and 157, one byte
 * vector per call. Requests put the serial behind a notice's head, replies append their fields
 * only with status 1, and notices go straight from the two head bytes to their fields. Several
 * notices have optional fields chosen by a kind or a flag; an omitted field takes no space, so
 * whatever follows it moves forward. No state is kept between calls.
 */
#include "tools/DataWriters/Messages/MatchMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

CProtocolRecordWriter Request(uint8_t category, uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(category, id);
    // Only the type changes here, and the 16 bits of the serial stay as they are.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

// Used for the id lists with a short count prefix; the entry lists further down write an int32
// count instead, so the two forms are not interchangeable.
void Ids(CProtocolRecordWriter& w, const std::vector<int32_t>& ids)
{
    w.Count(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids)
        w.I32(id);
}

// Carries an unsigned value through the signed writer without changing its bits: 4294967295
// becomes -1 and travels as FF FF FF FF.
void U32(CProtocolRecordWriter& w, uint32_t v)
{
    w.I32(static_cast<int32_t>(v));
}

} // namespace

std::vector<uint8_t> WriteAreaRequest(uint16_t serial, int16_t areaKey)
{
    return Request(30, 1, serial).I16(areaKey).Record();
}

// The caller picks category and id, and nothing here checks that the pair is one whose request has
// no fields.
std::vector<uint8_t> WriteMatchEmptyRequest(uint8_t category, uint8_t id, uint16_t serial)
{
    return Request(category, id, serial).Record();
}

std::vector<uint8_t> WriteMatchValueRequest(uint8_t id, uint16_t serial, int32_t value)
{
    return Request(30, id, serial).I32(value).Record();
}

std::vector<uint8_t> WriteRegistrationByteRequest(uint16_t serial, uint8_t value)
{
    return Request(38, 1, serial).U8(value).Record();
}

std::vector<uint8_t> WriteRegistrationValueRequest(uint16_t serial, int16_t value)
{
    return Request(38, 3, serial).I16(value).Record();
}

std::vector<uint8_t> WriteRegistrationPageRequest(uint16_t serial, const std::vector<int32_t>& ids)
{
    CProtocolRecordWriter w = Request(38, 2, serial);
    Ids(w, ids);
    return w.Record();
}

std::vector<uint8_t> WriteAreaReply(uint16_t serial, int16_t status, uint16_t width, uint16_t depth, int16_t value3,
                                    int16_t value4)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(30, 1, serial, status);
    // Width and depth are unsigned and keep their bits through the cast, so a width of 40000 must
    // be read back as uint16.
    if (status == 1)
        w.I16(static_cast<int16_t>(width)).I16(static_cast<int16_t>(depth)).I16(value3).I16(value4);
    return w.Record();
}

// Writes the head alone even with status 1, so it suits only the replies that have no fields.
std::vector<uint8_t> WriteMatchStatusReply(uint8_t category, uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(category, id, serial, status).Record();
}

std::vector<uint8_t> WriteMatchValueReply(uint8_t category, uint8_t id, uint16_t serial, int16_t status, int32_t value)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(category, id, serial, status);
    if (status == 1)
        w.I32(value);
    return w.Record();
}

std::vector<uint8_t> WriteMatchPairsReply(uint16_t serial, int16_t status, int32_t value1, int32_t pair1, int32_t pair2)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(30, 7, serial, status);
    if (status == 1)
        w.I32(value1).I32(pair1).I32(pair2);
    return w.Record();
}

std::vector<uint8_t> WriteEntryDetailsReply(uint16_t serial, int16_t status, const MatchEntryDetails& details)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(30, 25, serial, status);
    if (status != 1)
        return w.Record();
    w.U8(details.entryState);
    // The array d goes out in two halves with the six t bytes between them, so one loop over all
    // eight would misplace everything from offset 15 on.
    for (int i = 0; i < 4; ++i)
        w.I16(details.d[i]);
    for (uint8_t t : details.t)
        w.U8(t);
    for (int i = 4; i < 8; ++i)
        w.I16(details.d[i]);
    w.Text(details.name);
    // These bytes follow a text of variable length: a name of 5 bytes with its count byte fills 29
    // to 34, so the first of them is at 35.
    for (uint8_t e : details.e)
        w.U8(e);
    return w.Record();
}

std::vector<uint8_t> WriteRegistrationIdListReply(uint16_t serial, int16_t status, const std::vector<int32_t>& ids)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(38, 1, serial, status);
    if (status == 1)
        Ids(w, ids);
    return w.Record();
}

std::vector<uint8_t> WriteRegistrationPageReply(uint16_t serial, int16_t status,
                                                const std::vector<RegistrationPageEntry>& entries)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(38, 2, serial, status);
    if (status != 1)
        return w.Record();
    // The count is an int32, so the first entry starts at 10. Entries differ in length with their
    // names and have to be read in order.
    w.I32(static_cast<int32_t>(entries.size()));
    for (const RegistrationPageEntry& e : entries)
        w.I32(e.id).I16(e.key).Text(e.name).U8(e.value);
    return w.Record();
}

std::vector<uint8_t> WriteRegistrationStateReply(uint16_t serial, int16_t status, uint8_t state, int16_t value,
                                                 uint8_t value2)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(38, 14, serial, status);
    if (status == 1)
        w.U8(state).I16(value).U8(value2);
    return w.Record();
}

// Several notices share this layout of two int16 values, so the id is the caller's choice.
std::vector<uint8_t> WriteMatchPairNotice(uint8_t id, int16_t value1, int16_t value2)
{
    return CProtocolRecordWriter::Notice(152, id).I16(value1).I16(value2).Record();
}

std::vector<uint8_t> WriteMatchPhaseNotice(uint8_t phase)
{
    return CProtocolRecordWriter::Notice(152, 12).U8(phase).Record();
}

std::vector<uint8_t> WriteMatchRecordNotice(const MatchRecord& r)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(152, 13);
    U32(w, r.countdown);
    w.I32(r.pair1).I32(r.pair2);
    w.I16(r.a1).I16(r.b1).I16(r.a2).I16(r.b2);
    w.U8(r.kind).U8(r.ownValue).U8(r.am);
    // Kind 1 puts ak1 between am and bm, which moves bm from offset 25 to 26.
    if (r.kind == 1)
        w.U8(r.ak1);
    w.U8(r.bm);
    if (r.kind == 1)
        w.U8(r.bk1);
    // For kind 2 both values come after bm, at 26 and 30, so the tags start at 34. They start at
    // 28 for kind 1 and at 26 for other kinds.
    if (r.kind == 2)
        w.I32(r.ak2).I32(r.bk2);
    w.Bytes(r.tag1).Bytes(r.tag2);
    U32(w, r.time2);
    // Without the tail the record stops here, so the kind's remaining fields and the final int16
    // are all left out.
    if (!r.withTail)
        return w.Record();
    if (r.kind == 1)
        w.U8(r.f1).U8(r.f2).Text(r.name);
    if (r.kind == 3)
        w.U8(r.k3a).U8(r.k3b).U8(r.k3c).I16(r.k3d).I16(r.k3e);
    // Written for any kind once withTail is set. Kind 2 has no fields of its own in this part, so
    // its tail directly follows time2.
    w.I16(r.tail);
    return w.Record();
}

std::vector<uint8_t> WriteMatchCountdownNotice(uint32_t countdown)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(152, 14);
    U32(w, countdown);
    return w.Record();
}

std::vector<uint8_t> WriteMatchPairsNotice(int32_t value1, int32_t pair1, int32_t pair2)
{
    return CProtocolRecordWriter::Notice(152, 17).I32(value1).I32(pair1).I32(pair2).Record();
}

std::vector<uint8_t> WriteMatchResultNotice(int32_t value1, int32_t value2)
{
    return CProtocolRecordWriter::Notice(152, 19).I32(value1).I32(value2).Record();
}

std::vector<uint8_t> WriteMatchSecondsNotice(int16_t value1, int16_t value2, int kind)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(152, 20);
    w.I16(value1).I16(value2);
    // The parameter is an int so that a value outside the byte range can mean no kind. Zero is a
    // real kind and is written: kind 0 gives 7 bytes, -1 gives 6.
    if (kind >= 0 && kind <= 255)
        w.U8(static_cast<uint8_t>(kind));
    return w.Record();
}

std::vector<uint8_t> WriteMatchEventNotice(const MatchEvent& e)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(152, 21);
    w.U8(e.kind).I32(e.value);
    // The conditions are split up to keep x, y, z in order while kind 20 leaves out y. Kind 4 has
    // x at 7, y at 11, z at 15, extra at 19 and the names from 20; kind 20 has x at 7, z at 11 and
    // the names from 15. Kind 5 has only k5 at 7, and for the remaining kinds the names start at
    // 7.
    if (e.kind == 4 || e.kind == 20)
        w.I32(e.x);
    if (e.kind == 4)
        w.I32(e.y);
    if (e.kind == 4 || e.kind == 20)
        w.I32(e.z);
    if (e.kind == 4)
        w.U8(e.extra);
    if (e.kind == 5)
        w.I32(e.k5);
    w.Text(e.name1).Text(e.name2);
    return w.Record();
}

std::vector<uint8_t> WriteMatchNotice23()
{
    return CProtocolRecordWriter::Notice(152, 23).Record();
}

std::vector<uint8_t> WriteMatchEntriesNotice(const std::vector<MatchEntryItem>& entries)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(152, 24);
    // An empty list still writes its count, giving a record of 6 bytes; three entries make 6 + 3 *
    // 7 = 27.
    w.I32(static_cast<int32_t>(entries.size()));
    for (const MatchEntryItem& e : entries)
        w.I32(e.id).U8(e.b1).U8(e.b2).U8(e.b3);
    return w.Record();
}

std::vector<uint8_t> WriteRegistrationMembersNotice(const std::vector<RegistrationMember>& members)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(152, 38);
    // Members have a fixed size, so member i, counted from 0, starts at 6 + 12 * i.
    w.I32(static_cast<int32_t>(members.size()));
    for (const RegistrationMember& m : members)
        w.U8(m.b0).I32(m.id).U8(m.value).I16(m.value2).I16(m.w1).I16(m.w2);
    return w.Record();
}

std::vector<uint8_t> WriteRegistrationMemberNotice(int32_t id, uint8_t value)
{
    return CProtocolRecordWriter::Notice(152, 39).I32(id).U8(value).Record();
}

std::vector<uint8_t> WriteRegistrationBlockNotice(const RegistrationBlock& b)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(152, 40);
    w.I32(b.value);
    Ids(w, b.values);
    // Only the first six values go here, because the seventh belongs behind the c bytes. With two
    // ids in the array, these begin at 15, the c bytes at 27 and the seventh value at 33.
    for (int i = 0; i < 6; ++i)
        w.I16(b.h[i]);
    for (uint8_t c : b.c)
        w.U8(c);
    // As the last field it can be dropped without moving anything else.
    if (b.withH7)
        w.I16(b.h[6]);
    return w.Record();
}

std::vector<uint8_t> WriteRegistrationValuesNotice(int32_t value, int16_t value2, int16_t value3)
{
    return CProtocolRecordWriter::Notice(152, 42).I32(value).I16(value2).I16(value3).Record();
}

std::vector<uint8_t> WriteMatchEntryLineNotice(const MatchEntryLine& l)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(152, 45);
    w.U8(l.kind);
    // Kind and subKind are tested independently, and the fields of both interleave. Kind 1 with
    // subKind 4 gives entryId at 3, subKind at 7, b2 and b3 at 8 and 9, rowKey at 10 and the name
    // from 11. Another kind with subKind 1 has subKind at 3 and number at 4, and ends after 6
    // bytes.
    if (l.kind == 1)
        w.I32(l.entryId);
    w.U8(l.subKind);
    if (l.kind == 1)
        w.U8(l.b2).U8(l.b3);
    if (l.subKind == 1)
        w.I16(l.number);
    if (l.subKind == 4)
        w.U8(l.rowKey);
    if (l.kind == 1)
        w.Text(l.name);
    return w.Record();
}

std::vector<uint8_t> WriteRegistrationNotice3(bool withValue, int16_t value)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(157, 3);
    // A separate flag decides, since any int16, zero included, can be a value to send. The record
    // is 4 bytes with it and 2 without.
    if (withValue)
        w.I16(value);
    return w.Record();
}

std::vector<uint8_t> WriteRegistrationNotice4(int16_t value)
{
    return CProtocolRecordWriter::Notice(157, 4).I16(value).Record();
}

std::vector<uint8_t> WriteRegistrationNotice5()
{
    return CProtocolRecordWriter::Notice(157, 5).Record();
}

std::vector<uint8_t> WriteRegistrationCountNotice(int32_t value)
{
    return CProtocolRecordWriter::Notice(157, 6).I32(value).Record();
}

std::vector<uint8_t> WriteRegistrationStateNotice(uint8_t state)
{
    return CProtocolRecordWriter::Notice(157, 15).U8(state).Record();
}

std::vector<uint8_t> WriteActorSideNotice(int32_t actorId, uint8_t sideValue, uint8_t relation, int sideNumber)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(153, 18);
    w.I32(actorId).U8(sideValue).U8(relation);
    // Side number 0 is written as a byte, while -1 or anything above 255 leaves the record at 8
    // bytes.
    if (sideNumber >= 0 && sideNumber <= 255)
        w.U8(static_cast<uint8_t>(sideNumber));
    return w.Record();
}

} // namespace tools
