/*
 * Builds the requests and replies of category 31, one finished byte vector per call. Requests go
 * through one helper that puts the serial behind a notice's head, so their own fields start at
 * offset 4, while reply fields start at offset 6, after serial and status. The functions share no
 * state, and the order of the append calls is the wire order.
 */
#include "tools/DataWriters/Messages/LocationListMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(31, id);
    // The cast changes the signedness, not the bits: serial 65535 becomes -1 and still travels as
    // FF FF.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

// The codes have no terminator, so the count must go first. Two codes take 1 + 2 * 4 = 9 bytes.
void Codes(CProtocolRecordWriter& w, const std::vector<int32_t>& codes)
{
    w.Count(static_cast<uint32_t>(codes.size()));
    for (int32_t code : codes)
        w.I32(code);
}

} // namespace

std::vector<uint8_t> WriteLocationCodesRequest(uint16_t serial)
{
    return Request(1, serial).Record();
}

std::vector<uint8_t> WriteLocationFetchRequest(uint16_t serial, const LocationFilter& filter)
{
    CProtocolRecordWriter w = Request(2, serial);
    w.I32(filter.value1).I16(filter.value2).I16(filter.value3);
    for (uint8_t b : filter.b)
        w.U8(b);
    return w.Record();
}

std::vector<uint8_t> WriteLocationBatchRequest(uint16_t serial, uint8_t kind, const std::vector<int32_t>& codes)
{
    CProtocolRecordWriter w = Request(3, serial);
    w.U8(kind);
    Codes(w, codes);
    return w.Record();
}

std::vector<uint8_t> WriteLocationDetailRequest(uint16_t serial, uint8_t kind, int32_t entryId)
{
    return Request(4, serial).U8(kind).I32(entryId).Record();
}

std::vector<uint8_t> WriteLocationCodesReply(uint16_t serial, int16_t status, const std::vector<int32_t>& codes)
{
    // With a status other than 1 the record ends after its six head bytes, even if codes were
    // passed in.
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(31, 1, serial, status);
    if (status == 1)
        Codes(w, codes);
    return w.Record();
}

std::vector<uint8_t> WriteLocationFetchReply(uint16_t serial, int16_t status, const std::vector<int32_t>& codes,
                                             uint8_t kind)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(31, 2, serial, status);
    if (status == 1) {
        Codes(w, codes);
        // The kind has no fixed offset because the array before it varies: with two codes it lands
        // at 6 + 9 = 15.
        w.U8(kind);
    }
    return w.Record();
}

std::vector<uint8_t> WriteLocationRecordsReply(uint16_t serial, int16_t status, int32_t value,
                                               const std::vector<LocationEntry>& entries)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(31, 3, serial, status);
    if (status != 1)
        return w.Record();
    // This count is a full int32, unlike the count Codes writes, so the first entry starts at 14.
    // An entry is 20 fixed bytes plus its two texts, so entries can only be read in sequence.
    w.I32(value).I32(static_cast<int32_t>(entries.size()));
    for (const LocationEntry& e : entries) {
        w.I32(e.e1).I32(e.e2).I32(e.e3).I16(e.e4);
        for (uint8_t c : e.c)
            w.U8(c);
        w.Text(e.name1).Text(e.name2);
    }
    return w.Record();
}

std::vector<uint8_t> WriteLocationDetailReply(uint16_t serial, int16_t status, const std::string& name,
                                              const std::string& text)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(31, 4, serial, status);
    if (status == 1)
        w.Text(name).Text(text);
    return w.Record();
}

} // namespace tools
