#include "tools/DataWriters/Messages/OwnNoticeWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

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

std::vector<uint8_t> WriteSubAreaNotice()
{
    return CProtocolRecordWriter::Notice(129, 67).Record();
}

std::vector<uint8_t> WriteModeEndNotice(int32_t actorId)
{
    return CProtocolRecordWriter::Notice(129, 74).I32(actorId).U8(0).Record();
}

} // namespace tools
