/*
 * Serialises sparse actor and object descriptions, in which a 32-bit mask tells the reader which
 * field groups follow. The reply writers send the mask first and then test its bits one by one,
 * appending a group only when its bit is set, with no filler for absent ones. Some groups also
 * contain a kind, flag or id that decides what comes after it, so such a selector has to precede
 * the fields it governs. The mask is taken as the caller set it and is not derived from the filled
 * fields.
 */
#include "tools/DataWriters/Models/ActorDetailWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

// The bit number must lie between 0 and 31, since a shift by 32 or more is undefined for a 32-bit
// value. Mask 0x12 answers true for bits 1 and 4.
bool Bit(uint32_t mask, int bit)
{
    return (mask >> bit) & 1u;
}

void Shorts(CProtocolRecordWriter& w, const std::vector<int16_t>& values)
{
    w.Count(static_cast<uint32_t>(values.size()));
    for (int16_t v : values)
        w.I16(v);
}

} // namespace

std::vector<uint8_t> WriteActorDetailRequest(uint8_t category, uint8_t id, uint16_t serial, int32_t actorId,
                                             int32_t mask)
{
    // A request has no status, so the writer starts empty and the leading fields are appended by
    // hand. The cast of serial to int16 keeps its 16 bits: 0xFFFF goes in as -1.
    CProtocolRecordWriter w;
    w.U8(category).U8(id).I16(static_cast<int16_t>(serial)).I32(actorId).I32(mask);
    return w.Record();
}

std::vector<uint8_t> WriteActorQueryRequest(uint8_t id, uint16_t serial, int32_t actorId)
{
    CProtocolRecordWriter w;
    w.U8(6).U8(id).I16(static_cast<int16_t>(serial)).I32(actorId);
    return w.Record();
}

std::vector<uint8_t> WriteActorDetailsReply(const ActorDetails& d)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(2, 75, d.serial, d.status);
    // Any status but 1 ends the reply here, without even the mask.
    if (d.status != 1)
        return w.Record();
    const uint32_t m = d.mask;
    w.I32(static_cast<int32_t>(m));
    if (Bit(m, 0)) {
        w.I16(d.look[0]).I16(d.look[1]).I16(d.look[2]).U8(d.appearanceKind);
        // The kind byte just written tells the reader how long this part is: 7 bytes for kinds 1
        // and 4, 15 for kind 2, 9 for kind 3 and none for other kinds.
        switch (d.appearanceKind) {
        case 1:
        case 4: w.I16(d.formShort1).U8(d.formByte).I16(d.formShort2).I16(d.formShort3); break;
        case 2:
            w.I16(d.formShort1);
            for (uint8_t b : d.formBytes)
                w.U8(b);
            w.I16(d.formShort2).I16(d.formShort3);
            break;
        case 3:
            for (uint8_t b : d.formBytes)
                w.U8(b);
            break;
        default: break;
        }
    }
    if (Bit(m, 1))
        w.U8(d.kept1[0]).U8(d.kept1[1]);
    if (Bit(m, 2))
        w.Text(d.nameFirst).Text(d.nameSecond);
    if (Bit(m, 3))
        w.U8(d.valueA);
    // Bit 4 + i selects words[i]. With bits 4 and 7 set, words[0] and words[3] follow each other
    // directly.
    for (int i = 0; i < 6; ++i)
        if (Bit(m, 4 + i))
            w.I32(d.words[i]);
    if (Bit(m, 10))
        Shorts(w, d.equipment);
    if (Bit(m, 11)) {
        w.I32(d.clanId);
        // A clanId of 0 ends the group, and clanName and clanValue are then not sent.
        if (d.clanId != 0)
            w.Text(d.clanName).U8(d.clanValue);
    }
    for (int i = 0; i < 3; ++i)
        if (Bit(m, 12 + i))
            w.U8(d.bytes12to14[i]);
    if (Bit(m, 15)) {
        w.I16(static_cast<int16_t>(d.flagsWord));
        // This tests a bit of flagsWord, not of the mask, so the text needs both mask bit 15 and
        // 0x10 in the word.
        if (d.flagsWord & 0x10)
            w.Text(d.flagsText);
    }
    if (Bit(m, 16))
        w.I32(d.kept16);
    if (Bit(m, 17))
        w.U8(d.kept17);
    if (Bit(m, 18))
        w.I32(d.stateWord);
    if (Bit(m, 19)) {
        // The ids and values are two separate counted lists. Their lengths are not compared, so
        // the caller must keep them in step.
        Shorts(w, d.conditionIds);
        Shorts(w, d.conditionValues);
        w.Bytes(d.conditionBytes);
    }
    if (Bit(m, 20)) {
        w.I32(d.position[0]).I32(d.position[1]).I32(d.position[2]);
        w.I16(d.delta[0]).I16(d.delta[1]).I16(d.delta[2]);
        w.U8(d.moveKind).I16(d.value20).U8(d.direction).I32(d.pathValue);
        // moveKind picks the blocks that follow. Kind 2 passes two tests and gets kind2Byte, then
        // moveValue and moveByte, so the order of these tests matters.
        if (d.moveKind == 3)
            w.I32(d.kind3Word).I16(d.kind3Shorts[0]).I16(d.kind3Shorts[1]);
        if (d.moveKind == 2)
            w.U8(d.kind2Byte);
        if (d.moveKind == 1 || d.moveKind == 2)
            w.I16(d.moveValue).U8(d.moveByte);
        if (d.moveKind == 4 || d.moveKind == 5)
            w.I32(d.target[0]).I32(d.target[1]).I32(d.target[2]);
        // Depends on pathValue alone, so these 8 bytes can follow any moveKind.
        if (d.pathValue != 0)
            w.I16(d.pathPoint[0]).I16(d.pathPoint[1]).I16(d.pathPoint[2]).U8(d.pathBytes[0]).U8(d.pathBytes[1]);
    }
    if (Bit(m, 21)) {
        w.U8(d.actionFlag);
        if (d.actionFlag != 0)
            w.I32(d.actionValue).U8(d.actionByte);
        w.U8(d.linkFlag);
        if (d.linkFlag != 0)
            w.I32(d.linkValue).I32(d.linkedIndex);
    }
    return w.Record();
}

std::vector<uint8_t> WriteObjectDetailsReply(const ObjectDetails& d)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(33, 19, d.serial, d.status);
    if (d.status != 1)
        return w.Record();
    const uint32_t f = d.flags;
    w.I32(static_cast<int32_t>(f));
    if (Bit(f, 0))
        w.I32(d.position[0]).I32(d.position[1]).I32(d.position[2]);
    if (Bit(f, 1))
        w.U8(d.q1);
    if (Bit(f, 2))
        w.Text(d.name);
    if (Bit(f, 3))
        w.I16(d.r1).I16(d.r2);
    if (Bit(f, 4))
        w.U8(d.sideValue);
    if (Bit(f, 5))
        w.U8(d.q3);
    if (Bit(f, 6))
        w.U8(d.mode);
    if (Bit(f, 7))
        w.I32(d.g1);
    if (Bit(f, 8))
        w.I32(d.g2);
    if (Bit(f, 9))
        w.I32(d.objectId);
    if (Bit(f, 10))
        w.U8(d.marked);
    if (Bit(f, 12)) {
        Shorts(w, d.conditionIds);
        Shorts(w, d.conditionValues);
        w.Bytes(d.conditionBytes);
    }
    if (Bit(f, 11))
        w.U8(d.relation);
    if (Bit(f, 13)) {
        w.U8(d.seatMask);
        // The occupant count comes from the list and is not checked against seatMask.
        w.Count(static_cast<uint32_t>(d.occupants.size()));
        for (int32_t v : d.occupants)
            w.I32(v);
    }
    if (Bit(f, 14))
        w.I32(d.phaseA).I32(d.phaseB).U8(d.phase);
    if (Bit(f, 15))
        w.U8(d.sideNumber);
    if (Bit(f, 16))
        w.U8(d.q9);
    // These two bytes have no flag: with flags 0 the reply still carries the flags word and both
    // of them.
    w.U8(d.q10).U8(d.q11);
    // mode reaches the reader only through bit 6, so the bit is tested along with the value. The
    // pair comes after q10 and q11, apart from the mode byte.
    if (Bit(f, 6) && d.mode == 1)
        w.I16(d.r3).I16(d.r4);
    if (Bit(f, 17))
        for (int32_t v : d.w)
            w.I32(v);
    return w.Record();
}

} // namespace tools
