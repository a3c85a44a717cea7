/*
 * Encodes trade, skill slot and trade grid messages as byte vectors. Requests start from the local
 * Request helper, replies and notices from CProtocolRecordWriter; fields are then appended in wire
 * order and Record gives the bytes. Small helpers cover the repeated shapes: a fixed number of
 * values, a counted array and a two-part item key. Values are written without range checks, and
 * some counts come from the caller rather than from the list beside them, so records that
 * contradict themselves can be built.
 */
#include "tools/DataWriters/Messages/TradeMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

// Returns the writer by value with four bytes already laid down, so a caller's first field lands
// at +4. The unnamed namespace keeps this helper from clashing at link time with a Request defined
// in another source file.
CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(11, id);
    // Only the type changes, not the bits, so serials above 32767 survive.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

// Writes exactly n values whatever the list's size: a short list is padded with zeros and extra
// entries are dropped. With {5, 6} and n = 4 the output is 5, 6, 0, 0. This keeps the fields that
// follow at fixed offsets.
void Values(CProtocolRecordWriter& w, const std::vector<int32_t>& values, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        w.I32(i < values.size() ? values[i] : 0);
}

// Unlike Values, this takes the length from the list and writes it first, so an empty list still
// leaves its count and the next array can be found.
void Array(CProtocolRecordWriter& w, const std::vector<int32_t>& values)
{
    w.Count(static_cast<uint32_t>(values.size()));
    for (int32_t v : values)
        w.I32(v);
}

// The parameters come low first but the high word is written first, making the eight bytes one
// big-endian 64-bit number: low 2 and high 1 give 00 00 00 01 00 00 00 02.
void Key(CProtocolRecordWriter& w, uint32_t low, uint32_t high)
{
    w.I32(static_cast<int32_t>(high)).I32(static_cast<int32_t>(low));
}

} // namespace

std::vector<uint8_t> WriteTradeOneRequest(uint8_t id, uint16_t serial, int32_t value)
{
    return Request(id, serial).I32(value).Record();
}

std::vector<uint8_t> WriteTradeByteRequest(uint8_t id, uint16_t serial, int32_t value, uint8_t byte)
{
    return Request(id, serial).I32(value).U8(byte).Record();
}

std::vector<uint8_t> WriteTradeTwoRequest(uint8_t id, uint16_t serial, int32_t value1, int32_t value2)
{
    return Request(id, serial).I32(value1).I32(value2).Record();
}

std::vector<uint8_t> WriteTradeOfferRequest(uint16_t serial, int32_t partner, int32_t index, int16_t page, int32_t count,
                                            int32_t offerSlot)
{
    // The count is 32 bits wide here, but 16 bits in the pick and sale requests; changing a width
    // would shift the fields after it.
    return Request(4, serial).I32(partner).I32(index).I16(page).I32(count).I32(offerSlot).Record();
}

std::vector<uint8_t> WriteTradeOfferAllRequest(uint16_t serial, int32_t partner, int32_t index, int16_t page,
                                               int32_t offerSlot)
{
    return Request(5, serial).I32(partner).I32(index).I16(page).I32(offerSlot).Record();
}

std::vector<uint8_t> WriteTradePickRequest(uint16_t serial, int32_t value1, int32_t listSlot, int16_t count)
{
    return Request(14, serial).I32(value1).I32(listSlot).I16(count).Record();
}

std::vector<uint8_t> WriteTradeUnpickRequest(uint16_t serial, int32_t value1, int32_t entry, int32_t mode)
{
    return Request(15, serial).I32(value1).I32(entry).I32(mode).Record();
}

std::vector<uint8_t> WriteTradeSaleRequest(uint16_t serial, int32_t value1, int32_t index, int16_t page, int16_t count)
{
    return Request(18, serial).I32(value1).I32(index).I16(page).I16(count).Record();
}

std::vector<uint8_t> WriteSkillSlotRequest(uint16_t serial, int32_t value1, int32_t skillSlot, uint8_t flag)
{
    return Request(40, serial).I32(value1).I32(skillSlot).U8(flag).Record();
}

std::vector<uint8_t> WriteGridPriceRequest(uint16_t serial, uint32_t keyLow, uint32_t keyHigh, int32_t value1)
{
    // Key returns nothing and so cannot join a call chain, which is why the writer is a named
    // variable here.
    CProtocolRecordWriter w = Request(45, serial);
    Key(w, keyLow, keyHigh);
    return w.I32(value1).Record();
}

std::vector<uint8_t> WriteGridDetailsRequest(uint16_t serial, int32_t value1, uint32_t keyLow, uint32_t keyHigh)
{
    CProtocolRecordWriter w = Request(47, serial);
    // The value precedes the key, the reverse of request 45.
    w.I32(value1);
    Key(w, keyLow, keyHigh);
    return w.Record();
}

std::vector<uint8_t> WriteGridEmptyRequest(uint16_t serial)
{
    return Request(49, serial).Record();
}

std::vector<uint8_t> WriteGridTitleRequest(uint16_t serial, const std::string& title)
{
    return Request(51, serial).Text(title).Record();
}

std::vector<uint8_t> WriteTradeStatusReply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(11, id, serial, status).Record();
}

std::vector<uint8_t> WriteTradeSaleReply(uint16_t serial, int16_t status, int32_t price)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(11, 18, serial, status);
    // The price is ignored unless the status is 1.
    if (status == 1)
        w.I32(price);
    return w.Record();
}

std::vector<uint8_t> WriteTradeCountPairsReply(uint16_t serial, int16_t status, int32_t value1, int32_t count,
                                               const std::vector<std::pair<int16_t, int16_t>>& pairs)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(11, 42, serial, status);
    // A failed status returns early with the head alone, so value1, count and pairs are not looked
    // at.
    if (status != 1)
        return w.Record();
    // The count is not taken from pairs.size(); a count of 5 with two pairs is written as such,
    // and the record then ends after the second pair.
    w.I32(value1).I32(count);
    for (const auto& p : pairs)
        w.I16(p.first).I16(p.second);
    return w.Record();
}

std::vector<uint8_t> WriteGridReply(uint16_t serial, int16_t status, const std::string& title, int32_t count,
                                    const std::vector<S_TRADE_GRID_FIELDS>& entries)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(11, 46, serial, status);
    if (status != 1)
        return w.Record();
    // As with the pairs, the count is independent of entries.size(). The title's length varies, so
    // the count and entries have no fixed offset.
    w.Text(title).I32(count);
    for (const S_TRADE_GRID_FIELDS& e : entries) {
        // An entry takes 8 + 2 + 2 + 4 = 16 bytes, and entries follow one another with no
        // separator.
        Key(w, e.keyLow, e.keyHigh);
        w.I16(e.itemId).I16(e.count).I32(e.price);
    }
    return w.Record();
}

std::vector<uint8_t> WriteGridDetailsReply(uint16_t serial, int16_t status, const std::vector<int32_t>& values,
                                           const std::string& text, bool withValue30, int32_t value30)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(11, 47, serial, status);
    if (status != 1)
        return w.Record();
    // The fixed 29 values fill 116 bytes, which puts the text at 6 + 116 = 122 even when fewer are
    // passed.
    Values(w, values, 29);
    w.Text(text);
    // This value follows the text, so its offset depends on the text's length: an empty text is
    // one byte and puts it at +123. Without the flag the record ends at the text.
    if (withValue30)
        w.I32(value30);
    return w.Record();
}

std::vector<uint8_t> WriteTradeOneNotice(uint8_t id, int32_t characterId)
{
    return CProtocolRecordWriter::Notice(138, id).I32(characterId).Record();
}

std::vector<uint8_t> WriteTradeAnswerNotice(int32_t characterId, uint8_t result)
{
    return CProtocolRecordWriter::Notice(138, 2).I32(characterId).U8(result).Record();
}

std::vector<uint8_t> WriteTradeTwoNotice(uint8_t id, int32_t characterId, int32_t value)
{
    return CProtocolRecordWriter::Notice(138, id).I32(characterId).I32(value).Record();
}

std::vector<uint8_t> WritePartnerItemNotice(int32_t partner, int32_t offerSlot, int32_t count, int32_t itemId,
                                            const std::vector<int32_t>& values, const std::string& text)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(138, 4);
    w.I32(partner).I32(offerSlot).I32(count).I32(itemId);
    // Nine values are 36 bytes, so the text starts at 18 + 36 = 54 for a list of any size.
    Values(w, values, 9);
    return w.Text(text).Record();
}

std::vector<uint8_t> WriteOfferedListNotice(int32_t owner, const std::vector<int32_t>& itemIds,
                                            const std::vector<int32_t>& counts, const std::vector<int32_t>& prices,
                                            const std::vector<int32_t>& looks)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(138, 11);
    w.I32(owner);
    // The arrays are told apart by position alone, so their order must stay. Their lengths are not
    // compared, and a longer array pushes the later ones further back.
    Array(w, itemIds);
    Array(w, counts);
    Array(w, prices);
    Array(w, looks);
    return w.Record();
}

std::vector<uint8_t> WriteTradeEmptyNotice(uint8_t id)
{
    return CProtocolRecordWriter::Notice(138, id).Record();
}

std::vector<uint8_t> WriteSkillSlotsNotice(int32_t value1, const std::vector<int32_t>& list1,
                                           const std::vector<int32_t>& list2, const std::vector<int32_t>& list3)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(138, 39);
    // The value has a fixed place at +2; where the second and third lists start depends on the
    // lengths of those before them.
    w.I32(value1);
    Array(w, list1);
    Array(w, list2);
    Array(w, list3);
    return w.Record();
}

std::vector<uint8_t> WriteGridTitleNotice(int16_t actorIndex, const std::string& title)
{
    // The index takes 16 bits, not the 32 of the character ids in the other notices, so the title
    // starts at +4.
    return CProtocolRecordWriter::Notice(138, 51).I16(actorIndex).Text(title).Record();
}

} // namespace tools
