/*
 * Builds item storage records and returns each as its own byte vector. Requests and replies use
 * category 11, notices 138. Besides fixed chains of fields there are optional ones, which a flag
 * or the status leaves out entirely instead of writing as 0. Value lists are different: they are
 * filled up with zeros to a fixed length, so the fields after them keep their offsets.
 */
#include "tools/DataWriters/Messages/StorageMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

// The unnamed namespace keeps this helper apart from the one with the same signature in
// RaidMessageWriters.cpp, which writes category 5.
CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(11, id);
    w.I16(static_cast<int16_t>(serial));
    return w;
}

// Writes exactly n values: missing ones become 0 and surplus ones are left out. With n = 5, the
// list {7, 8} goes out as 7, 8, 0, 0, 0.
void Values(CProtocolRecordWriter& w, const std::vector<int32_t>& values, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        w.I32(i < values.size() ? values[i] : 0);
}

} // namespace

std::vector<uint8_t> WriteStoragePairRequest(uint8_t id, uint16_t serial, int32_t value1, int32_t value2)
{
    return Request(id, serial).I32(value1).I32(value2).Record();
}

std::vector<uint8_t> WriteStoragePutRequest(uint16_t serial, int32_t value1, int32_t index, int16_t page,
                                            int32_t storageSlot, int32_t count)
{
    return Request(26, serial).I32(value1).I32(index).I16(page).I32(storageSlot).I32(count).Record();
}

std::vector<uint8_t> WriteStoragePutAllRequest(uint16_t serial, int32_t value1, int32_t index, int16_t page)
{
    return Request(27, serial).I32(value1).I32(index).I16(page).Record();
}

std::vector<uint8_t> WriteStorageTakeRequest(uint16_t serial, int32_t value1, int32_t storageSlot, int32_t index,
                                             int16_t page, int32_t count)
{
    // The storage slot comes before index and page here but after them in WriteStoragePutRequest;
    // count stands at +18 in both.
    return Request(28, serial).I32(value1).I32(storageSlot).I32(index).I16(page).I32(count).Record();
}

std::vector<uint8_t> WriteStorageMoveRequest(uint16_t serial, int32_t value1, int32_t from, int32_t to, int32_t count)
{
    return Request(30, serial).I32(value1).I32(from).I32(to).I32(count).Record();
}

std::vector<uint8_t> WriteStorageCloseRequest(uint16_t serial, int32_t value1)
{
    return Request(33, serial).I32(value1).Record();
}

std::vector<uint8_t> WriteStorageOrderRequest(uint16_t serial, const std::vector<uint8_t>& order)
{
    // Bytes puts the count first, so an empty order still sends one 0 byte and the record has 5
    // bytes.
    return Request(34, serial).Bytes(order).Record();
}

std::vector<uint8_t> WriteStorageStatusReply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(11, id, serial, status).Record();
}

std::vector<uint8_t> WriteStorageDetailsReply(uint16_t serial, int16_t status, const std::vector<int32_t>& values,
                                              const std::string& text, bool withTail)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(11, 31, serial, status);
    // Any other status ends the record at 6 bytes, whatever values, text and withTail hold.
    if (status != 1)
        return w.Record();
    Values(w, values, 5);
    w.Text(text);
    // The tail continues the same list at indexes 5 and 6, with 0 for a missing one. With an empty
    // text T is 1, so the two values stand at +27 and +31.
    if (withTail)
        w.I32(values.size() > 5 ? values[5] : 0).I32(values.size() > 6 ? values[6] : 0);
    return w.Record();
}

std::vector<uint8_t> WriteStorageListNotice(int32_t value1, int32_t money, int32_t value2, int32_t count,
                                            const std::vector<S_STORED_ITEM_FIELDS>& entries)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(138, 22);
    w.I32(value1).I32(money).I32(value2).I32(count);
    for (const S_STORED_ITEM_FIELDS& e : entries) {
        // High word first makes the two halves one big-endian 64-bit key: keyHigh 1 and keyLow 2
        // give 00 00 00 01 00 00 00 02.
        w.I32(static_cast<int32_t>(e.keyHigh)).I32(static_cast<int32_t>(e.keyLow));
        w.I16(e.count).U8(e.slot).I32(e.itemId);
        w.I32(e.condition).I32(e.maxCondition).I32(e.lookId).I32(e.lookValue).U8(e.lookVariant);
        // An entry takes 40 bytes with the pair and 32 without. The flag itself is not written, so
        // the entry holds no mark of which form it has.
        if (e.withPair)
            w.I32(e.filled).I32(e.capacity);
    }
    return w.Record();
}

std::vector<uint8_t> WriteStorageClosedNotice()
{
    return CProtocolRecordWriter::Notice(138, 33).Record();
}

std::vector<uint8_t> WriteStorageItemNotice(int32_t slot, int32_t count, int32_t itemId,
                                            const std::vector<int32_t>& values, const std::string& text,
                                            bool withValue10, int16_t value10)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(138, 36);
    w.I32(slot).I32(count).I32(itemId);
    // Nine values are written even from a shorter list, which fixes the text at 14 + 9 * 4 = +50.
    Values(w, values, 9);
    w.Text(text);
    if (withValue10)
        w.I16(value10);
    return w.Record();
}

std::vector<uint8_t> WriteStorageSlotEmptiedNotice(int32_t slot, bool withValue1, int16_t value1)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(138, 38);
    w.I32(slot);
    // The record's length shows whether the value is present: 8 bytes with it, 6 without.
    if (withValue1)
        w.I16(value1);
    return w.Record();
}

} // namespace tools
