/*
 * Builds the requests and replies of categories 16 and 17 and the notices of category 142.
 * Requests share one helper for their head, while replies and notices start on the record writer
 * directly. Texts vary in length, so a field that follows one has no fixed offset and is found
 * only by reading the text's count.
 */
#include "tools/DataWriters/Messages/Category16MessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

CProtocolRecordWriter Request(uint8_t category, uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(category, id);
    // Stored through a signed type with its bits unchanged, so serials above 32767 survive.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

} // namespace

std::vector<uint8_t> WriteCategory16ValueTextsRequest(uint16_t serial, int32_t value1, const std::string& text1,
                                                      const std::string& text2)
{
    // text2 starts where text1 ends: at +9 when text1 is empty, since that takes one byte from +8.
    return Request(16, 1, serial).I32(value1).Text(text1).Text(text2).Record();
}

std::vector<uint8_t> WriteCategory16TextRequest(uint8_t id, uint16_t serial, const std::string& text)
{
    return Request(16, id, serial).Text(text).Record();
}

std::vector<uint8_t> WriteCategory16EmptyRequest(uint8_t id, uint16_t serial)
{
    return Request(16, id, serial).Record();
}

std::vector<uint8_t> WriteCategory16ValuesReply(uint16_t serial, int16_t status, int32_t value1, int32_t value2,
                                                int32_t value3, const std::string& text)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(16, 1, serial, status);
    // With another status the values and the text are ignored, and not even an empty text's zero
    // byte is written.
    if (status == 1)
        w.I32(value1).I32(value2).I32(value3).Text(text);
    return w.Record();
}

std::vector<uint8_t> WriteCategory16ValueReply(uint16_t serial, int16_t status, int32_t value)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(16, 4, serial, status);
    if (status == 1)
        w.I32(value);
    return w.Record();
}

// Can also give a status 1 reply without its fields for ids 1 and 4, which the two writers above
// never produce.
std::vector<uint8_t> WriteCategory16StatusReply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(16, id, serial, status).Record();
}

std::vector<uint8_t> WriteNamedMessageNotice(const std::string& name, const std::string& text)
{
    // The name must come first, as nothing but the order tells the two texts apart.
    return CProtocolRecordWriter::Notice(142, 5).Text(name).Text(text).Record();
}

std::vector<uint8_t> WritePlainMessageNotice(const std::string& text)
{
    return CProtocolRecordWriter::Notice(142, 6).Text(text).Record();
}

std::vector<uint8_t> WriteCategory17TextRequest(uint16_t serial, const std::string& text)
{
    return Request(17, 1, serial).Text(text).Record();
}

std::vector<uint8_t> WriteCategory17Reply(uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(17, 1, serial, status).Record();
}

} // namespace tools
