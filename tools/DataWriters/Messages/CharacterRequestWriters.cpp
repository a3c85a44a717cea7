/*
 * Builds the new character request (2/2) by appending each field in wire order to a hand-made
 * request head.
 */
#include "tools/DataWriters/Messages/CharacterRequestWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

std::vector<uint8_t> WriteNewCharacterRequest(const NewCharacterRequest& r)
{
    // Header: category, id, the serial high byte first.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(2, 2);
    w.I16(static_cast<int16_t>(r.serial));
    w.Text(r.nameFirst).Text(r.nameSecond).Text(r.text3);
    w.I32(r.sex).I16(r.lookWord).I16(r.value23);
    // The pairs differ in order: equip9 sends its id first, equip8 its value first. All are single
    // bytes, so a swap would still compile.
    w.U8(r.look3).U8(r.look4).U8(r.equip9Id).U8(r.equip9Value).U8(r.equip8Value).U8(r.equip8Id);
    w.U8(r.look5).U8(r.look6).U8(r.equip10Value).U8(r.bodyType).U8(r.look7).U8(r.option);
    return w.Record();
}

} // namespace tools
