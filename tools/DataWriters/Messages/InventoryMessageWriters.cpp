/*
 * Builds item notices of category 149 and replies of category 28 as byte vectors. Notices 6 and 14
 * share one item layout through PutBagItem, while notice 7 spells out the same fields because it
 * inserts more values before the text. Fields go out in call order, and optional parts are simply
 * left off the end.
 */
#include "tools/DataWriters/Messages/InventoryMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

// Takes the low word first but writes the high word first: low 2 and high 1 give 00 00 00 01 00 00
// 00 02.
void PutKey(CProtocolRecordWriter& w, uint32_t low, uint32_t high)
{
    // A 64-bit value travels high word first.
    w.I32(static_cast<int32_t>(high)).I32(static_cast<int32_t>(low));
}

void PutBagItem(CProtocolRecordWriter& w, const S_BAG_ITEM_DESC& item)
{
    PutKey(w, item.keyLow, item.keyHigh);
    // With the 8-byte key these fields make a fixed 16-byte start, so in notice 6 the item's
    // values begin at +18.
    w.U8(item.index).U8(item.page).I16(item.count).I32(item.itemId);
    for (int32_t v : item.values)
        w.I32(v);
    w.Text(item.text);
}

} // namespace

std::vector<uint8_t> WriteEquipmentChangeNotice(int32_t actorId, int32_t itemId, int32_t variant, int32_t remove,
                                                int32_t slot)
{
    return CProtocolRecordWriter::Notice(149, 1).I32(actorId).I32(itemId).I32(variant).I32(remove).I32(slot).Record();
}

std::vector<uint8_t> WriteBagItemNotice(const S_BAG_ITEM_DESC& item, bool withSource, int16_t source)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(149, 6);
    PutBagItem(w, item);
    if (withSource)
        w.I16(source);
    return w.Record();
}

std::vector<uint8_t> WriteLongItemNotice(const S_BAG_ITEM_DESC& item, const std::vector<int32_t>& more, int32_t value29,
                                         int16_t source)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(149, 7);
    PutKey(w, item.keyLow, item.keyHigh);
    w.U8(item.index).U8(item.page).I16(item.count).I32(item.itemId);
    for (int32_t v : item.values)
        w.I32(v);
    // Exactly 19 extra values are sent, which keeps the text at a fixed offset. Missing ones
    // become 0 and surplus ones are dropped: 3 given means 16 zeros follow.
    for (size_t i = 0; i < 19; ++i)
        w.I32(i < more.size() ? more[i] : 0);
    w.Text(item.text);
    w.I32(value29).I16(source);
    return w.Record();
}

std::vector<uint8_t> WriteItemRemovalNotice(int32_t index, int16_t page, int16_t count, int16_t kind)
{
    return CProtocolRecordWriter::Notice(149, 8).I32(index).I16(page).I16(count).I16(kind).Record();
}

std::vector<uint8_t> WriteItemGroupNotice(int32_t count, const std::vector<S_BAG_ITEM_DESC>& items, int16_t source)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(149, 14);
    // The count is the caller's and is not checked against items.size(); every item given is
    // written either way.
    w.I32(count);
    for (const S_BAG_ITEM_DESC& item : items)
        PutBagItem(w, item);
    w.I16(source);
    return w.Record();
}

std::vector<uint8_t> WriteItemConditionNotice(int32_t page, int32_t index, int32_t value1, int32_t value2)
{
    // Page goes before index here and both are int32, whereas the bag item layout sends index
    // first and each as one byte.
    return CProtocolRecordWriter::Notice(149, 15).I32(page).I32(index).I32(value1).I32(value2).Record();
}

std::vector<uint8_t> WriteItemStatusReply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(28, id, serial, status).Record();
}

// The array reference accepts only five values, so they fill +6 to +25 and the text starts at +26.
// Without the tail the record ends at the text.
std::vector<uint8_t> WriteItemDetailsReply(uint16_t serial, int16_t status, const int32_t (&values)[5],
                                           const std::string& text, bool withTail, int32_t value6, int32_t value7)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(28, 12, serial, status);
    if (status != 1)
        return w.Record();
    for (int32_t v : values)
        w.I32(v);
    w.Text(text);
    if (withTail)
        w.I32(value6).I32(value7);
    return w.Record();
}

std::vector<uint8_t> WriteItemValueReply(uint16_t serial, int16_t status, uint8_t value1, uint8_t value2)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(28, 19, serial, status);
    if (status == 1)
        w.U8(value1).U8(value2);
    return w.Record();
}

} // namespace tools
