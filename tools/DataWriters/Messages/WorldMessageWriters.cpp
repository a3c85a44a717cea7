/*
 * Turns plain values into finished byte records, one stateless function per record kind. A
 * function starts a CProtocolRecordWriter with Reply, which takes two ids, a serial and a status,
 * or with Notice, which takes the two ids alone, then appends fields and returns Record(). The
 * order of the append calls is the layout, so exchanging two of them changes the bytes even where
 * the types match. WriteSceneEffectNotice is a special case that fills a SceneEventNotice and
 * passes it to WriteSceneEventNotice.
 */
#include "tools/DataWriters/Messages/WorldMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

std::vector<uint8_t> WriteLoginReply(uint16_t serial, int16_t status, uint8_t accountValue)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(1, 1, serial, status);
    // With another status, such as 0, accountValue is ignored and the record has no byte for it.
    if (status == 1)
        w.U8(accountValue);
    return w.Record();
}

std::vector<uint8_t> WriteWeatherReply(uint16_t serial, int32_t weather)
{
    return CProtocolRecordWriter::Reply(34, 1, serial, 1).I32(weather).Record();
}

std::vector<uint8_t> WriteMoveAnswerReply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(6, id, serial, status).Record();
}

std::vector<uint8_t> WriteWeatherNotice(int32_t weather)
{
    return CProtocolRecordWriter::Notice(151, 1).I32(weather).Record();
}

std::vector<uint8_t> WriteWorldTimeReply(uint16_t serial, int32_t value1, int32_t day, int16_t minute, int16_t hour)
{
    // value1 and day are both int32, so exchanging them would compile and keep the length while
    // changing the meaning.
    return CProtocolRecordWriter::Reply(24, 1, serial, 1).I32(value1).I32(day).I16(minute).I16(hour).Record();
}

std::vector<uint8_t> WriteWorldTimeNotice(int32_t day, int16_t minute, int16_t hour)
{
    return CProtocolRecordWriter::Notice(146, 1).I32(day).I16(minute).I16(hour).Record();
}

std::vector<uint8_t> WriteWorldTimeValueNotice(int32_t day, int32_t value1, int16_t minute, int16_t hour)
{
    return CProtocolRecordWriter::Notice(146, 2).I32(day).I32(value1).I16(minute).I16(hour).Record();
}

std::vector<uint8_t> WriteIndexTableReply(uint16_t serial, const std::vector<IndexPair>& pairs)
{
    // Two columns, each with its own count, not interleaved pairs: {7, 1} and {9, 2} give count 2,
    // 7, 9, count 2, 1, 2. An empty list still writes both counts as 0.
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(2, 52, serial, 1);
    w.Count(static_cast<uint32_t>(pairs.size()));
    for (const IndexPair& p : pairs)
        w.I32(p.actorId);
    w.Count(static_cast<uint32_t>(pairs.size()));
    for (const IndexPair& p : pairs)
        w.I16(p.index);
    return w.Record();
}

std::vector<uint8_t> WriteInventoryListReply(uint8_t id, uint16_t serial, int32_t word1, int32_t word2,
                                             const std::vector<InventoryEntry>& entries)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(2, id, serial, 1);
    // For other ids word1 and word2 are dropped and the entry count comes first.
    if (id == 43)
        w.I32(word1).I32(word2);
    w.I32(static_cast<int32_t>(entries.size()));
    for (const InventoryEntry& e : entries) {
        // The High half goes ahead of the Low half, so a single little-endian 64-bit write can't
        // replace the two calls.
        w.I32(static_cast<int32_t>(e.value0High)).I32(static_cast<int32_t>(e.value0Low));
        w.I16(e.value1).U8(e.slot).I32(e.itemId).I32(e.value3).I32(e.value4).I32(e.value5).I32(e.value6).U8(e.value7);
        // An entry takes 32 bytes without the tail and 40 with it. hasTail itself is not written,
        // so the reader must know the entry's length by other means.
        if (e.hasTail)
            w.I32(e.value8).I32(e.value9);
    }
    return w.Record();
}

std::vector<uint8_t> WriteChatFromActor(uint8_t id, int32_t senderId, const std::string& text)
{
    return CProtocolRecordWriter::Notice(130, id).I32(senderId).Text(text).Record();
}

std::vector<uint8_t> WriteChatFromName(uint8_t id, const std::string& senderName, const std::string& text)
{
    return CProtocolRecordWriter::Notice(130, id).Text(senderName).Text(text).Record();
}

std::vector<uint8_t> WriteSystemChat(const std::string& text, bool hasCode, uint8_t code)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(130, 11);
    w.Text(text);
    // Without a code the byte is left out, not written as 0, so the record ends after the text.
    if (hasCode)
        w.U8(code);
    return w.Record();
}

std::vector<uint8_t> WriteNamedChatWithId(const std::string& senderName, const std::string& text, int32_t senderId)
{
    return CProtocolRecordWriter::Notice(130, 12).Text(senderName).Text(text).I32(senderId).Record();
}

std::vector<uint8_t> WriteWorldChat(const std::string& text)
{
    return CProtocolRecordWriter::Notice(130, 14).Text(text).Record();
}

std::vector<uint8_t> WriteStateWordNotice(int32_t actorId, uint32_t stateWord)
{
    return CProtocolRecordWriter::Notice(129, 29).I32(actorId).I32(static_cast<int32_t>(stateWord)).Record();
}

std::vector<uint8_t> WriteSceneEventNotice(const SceneEventNotice& n)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(139, 39);
    w.I32(n.actorId).I32(n.secondId).Text(n.text).U8(n.kind).U8(n.flags).Count(static_cast<uint32_t>(n.values.size()));
    for (int32_t v : n.values)
        w.I32(v);
    return w.Record();
}

std::vector<uint8_t> WriteSceneEffectNotice(int32_t definition, int32_t x, int32_t y, int32_t z)
{
    // The fields not set here keep their defaults and are still written: both ids 0, an empty text
    // and flags 0. The values count is 4.
    SceneEventNotice n;
    n.kind = 8;
    n.values = {definition, x, y, z};
    return WriteSceneEventNotice(n);
}

} // namespace tools
