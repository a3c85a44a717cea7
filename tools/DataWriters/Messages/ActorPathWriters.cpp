/*
 * Builds the records of an actor's path and of an object's state change, each function returning
 * one complete record.
 */
#include "tools/DataWriters/Messages/ActorPathWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

std::vector<uint8_t> WritePathStartReply(uint16_t serial, int16_t status, const PathStart& path)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(6, 128, serial, status);
    if (status != 1)
        return w.Record();
    // The points are regrouped by axis: a count byte and five int32 make 21 bytes, so x starts at
    // 6, y at 27 and z at 48.
    for (int axis = 0; axis < 3; ++axis) {
        w.Count(5);
        for (int i = 0; i < 5; ++i)
            w.I32(path.points[i][axis]);
    }
    w.U8(path.curveFlags);
    for (int16_t parameter : path.parameters)
        w.I16(parameter);
    // The cast keeps the bits: 40000 travels as 0x9C40.
    w.I16(static_cast<int16_t>(path.timeTenths));
    return w.Record();
}

std::vector<uint8_t> WritePathGoNotice(int16_t index)
{
    return CProtocolRecordWriter::Notice(133, 129).I16(index).Record();
}

std::vector<uint8_t> WriteObjectStateNotice(int32_t actorId, uint8_t state, uint8_t variant)
{
    return CProtocolRecordWriter::Notice(153, 6).I32(actorId).U8(state).U8(variant).Record();
}

} // namespace tools
