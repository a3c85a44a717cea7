/*
 * Builds the dialog and board records: requests and replies under category 12, notices under
 * category 139. Each writer starts the head, appends its fields in wire order and returns the
 * bytes from Record(). Entry, Pairs and Detail hold the layouts that several records share, so a
 * change in one of them reaches each record that uses it. Lists appear in three forms, with a
 * four-byte count, with a Count prefix or with no count at all, and a reader must know which one a
 * record uses.
 */
#include "tools/DataWriters/Messages/DialogMessageWriters.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

namespace tools {

namespace {

// Used for replies as well as requests, despite the name.
constexpr uint8_t kRequestCategory = 12;
constexpr uint8_t kNoticeCategory = 139;

CProtocolRecordWriter Request(uint8_t id, uint16_t serial)
{
    // A request's head is laid out as a notice's with the serial following.
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kRequestCategory, id);
    // Notice stops after category and id, so the serial that completes the 4-byte request head is
    // added here, ahead of any field.
    w.I16(static_cast<int16_t>(serial));
    return w;
}

// One board entry, shared by reply 48 and notice 30: 8 fixed bytes, then two texts, so entries
// vary in length and have to be read in sequence. It returns the writer so that calls can be
// chained.
CProtocolRecordWriter& Entry(CProtocolRecordWriter& w, const S_MARKER_ENTRY_DESC& e)
{
    return w.U8(e.entryId).I16(e.x).I16(e.y).U8(e.kind).U8(e.link1).U8(e.link2).Text(e.label).Text(e.name);
}

// The count takes four bytes and each pair eight, so two pairs need 20 bytes and an empty list
// still needs 4.
CProtocolRecordWriter& Pairs(CProtocolRecordWriter& w, const std::vector<S_PAIR_DESC>& pairs)
{
    w.I32(static_cast<int32_t>(pairs.size()));
    for (const S_PAIR_DESC& p : pairs)
        w.I32(p.first).I32(p.second);
    return w;
}

// The common front part of reply 8 and notice 1. It leaves out the pair lists, because the two
// records decide differently whether those follow.
CProtocolRecordWriter& Detail(CProtocolRecordWriter& w, int16_t entryId, int32_t value2, int32_t value3,
                              const std::string& text1, const std::string& text2, const std::string& text3)
{
    return w.I16(entryId).I32(value2).I32(value3).Text(text1).Text(text2).Text(text3);
}

} // namespace

std::vector<uint8_t> WriteDialogRequestHead(uint8_t id, uint16_t serial)
{
    return Request(id, serial).Record();
}

std::vector<uint8_t> WriteDialogRequestI16(uint8_t id, uint16_t serial, int16_t value)
{
    return Request(id, serial).I16(value).Record();
}

std::vector<uint8_t> WriteDialogRequestI32(uint8_t id, uint16_t serial, int32_t value)
{
    return Request(id, serial).I32(value).Record();
}

std::vector<uint8_t> WriteDialogRequestU8(uint8_t id, uint16_t serial, uint8_t value)
{
    return Request(id, serial).U8(value).Record();
}

// The values go out without a count, so the reader has to know their number from the id or the
// record's length. Three values make a 10-byte record, and none leaves just the head.
std::vector<uint8_t> WriteDialogRequestI16s(uint8_t id, uint16_t serial, const std::vector<int16_t>& values)
{
    CProtocolRecordWriter w = Request(id, serial);
    for (int16_t v : values)
        w.I16(v);
    return w.Record();
}

// After the head the fields match those of WriteOneRowNotice, which has the same id 36.
std::vector<uint8_t> WriteBoardEntryTextRequest(uint16_t serial, uint8_t entryId, uint8_t value2,
                                                const std::string& label, const std::string& name)
{
    return Request(36, serial).U8(entryId).U8(value2).Text(label).Text(name).Record();
}

std::vector<uint8_t> WriteTypedAnswerRequest(uint16_t serial, const std::string& text)
{
    return Request(10, serial).Text(text).Record();
}

std::vector<uint8_t> WritePositionsRequest(uint16_t serial, const std::vector<S_MARKER_ENTRY_DESC>& positions,
                                           uint8_t value1)
{
    CProtocolRecordWriter w = Request(32, serial);
    w.I32(static_cast<int32_t>(positions.size()));
    // Only the id and point of each entry are used, 5 bytes in all; the kind, links and texts of
    // the struct are ignored here.
    for (const S_MARKER_ENTRY_DESC& p : positions)
        w.U8(p.entryId).I16(p.x).I16(p.y);
    // Sent even when the list is empty. With two positions the count is at +4, the entries at +8
    // and +13, and this byte at +18.
    return w.U8(value1).Record();
}

std::vector<uint8_t> WriteByteAndPointRequest(uint8_t id, uint16_t serial, uint8_t value1, int16_t value2,
                                              int16_t value3)
{
    return Request(id, serial).U8(value1).I16(value2).I16(value3).Record();
}

// Writes the head alone even for status 1; replies 8 and 48 have their own writers for the
// successful body.
std::vector<uint8_t> WriteDialogStatusReply(uint8_t id, uint16_t serial, int16_t status)
{
    return CProtocolRecordWriter::Reply(kRequestCategory, id, serial, status).Record();
}

std::vector<uint8_t> WriteEntryDetailReply(uint16_t serial, int16_t status, int16_t entryId, int32_t value2,
                                           int32_t value3, const std::string& text1, const std::string& text2,
                                           const std::string& text3, const std::vector<S_PAIR_DESC>& pairsA,
                                           const std::vector<S_PAIR_DESC>& pairsB)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kRequestCategory, 8, serial, status);
    if (status != 1)
        return w.Record();
    Detail(w, entryId, value2, value3, text1, text2, text3);
    // The pair lists follow once value2 has reached value3: 3 of 5 leaves them out, 5 of 5 and 6
    // of 5 send them. The comparison is unsigned, so a value2 of -1 counts as 4294967295 and sends
    // them too.
    if (static_cast<uint32_t>(value2) >= static_cast<uint32_t>(value3)) {
        // Both lists go out together, A before B, and an empty one still writes its zero count, so
        // B can be found after A.
        Pairs(w, pairsA);
        Pairs(w, pairsB);
    }
    return w.Record();
}

std::vector<uint8_t> WriteBoardReply(uint16_t serial, int16_t status, int32_t value1, int16_t value2,
                                     const std::vector<S_MARKER_ENTRY_DESC>& entries)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Reply(kRequestCategory, 48, serial, status);
    if (status != 1)
        return w.Record();
    // These put value1 at +6, value2 at +10, the entry count at +12 and the first entry at +16.
    w.I32(value1).I16(value2).I32(static_cast<int32_t>(entries.size()));
    for (const S_MARKER_ENTRY_DESC& e : entries)
        Entry(w, e);
    return w.Record();
}

std::vector<uint8_t> WriteEntryNotice(uint8_t id, int16_t entryId)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, id).I16(entryId).Record();
}

std::vector<uint8_t> WriteEntryDetailNotice(int16_t entryId, int32_t value2, int32_t value3,
                                            const std::string& text1, const std::string& text2,
                                            const std::string& text3, const std::vector<S_PAIR_DESC>& pairsA,
                                            const std::vector<S_PAIR_DESC>& pairsB)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kNoticeCategory, 1);
    Detail(w, entryId, value2, value3, text1, text2, text3);
    // Tests for equality, where reply 8 accepts anything from value3 up: 6 of 5 sends the lists in
    // the reply but not here. Pairs passed with unequal values are ignored.
    if (value2 == value3) {
        Pairs(w, pairsA);
        Pairs(w, pairsB);
    }
    return w.Record();
}

std::vector<uint8_t> WritePromptNotice(uint8_t id, const std::string& text1, const std::string& text2)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, id).Text(text1).Text(text2).Record();
}

std::vector<uint8_t> WritePromptTextNotice(uint8_t id, const std::string& text)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, id).Text(text).Record();
}

// The byte comes after both texts, so its offset depends on their lengths.
std::vector<uint8_t> WriteMessageNotice(const std::string& text1, const std::string& text2, uint8_t value)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, 13).Text(text1).Text(text2).U8(value).Record();
}

std::vector<uint8_t> WriteValueTextNotice(int32_t value, const std::string& text)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, 14).I32(value).Text(text).Record();
}

std::vector<uint8_t> WriteHeaderNotice(uint8_t id)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, id).Record();
}

std::vector<uint8_t> WriteByteNotice(uint8_t id, uint8_t value)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, id).U8(value).Record();
}

std::vector<uint8_t> WriteAnswerNotice(uint8_t value1, int32_t value2)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, 17).U8(value1).I32(value2).Record();
}

// As in WriteDialogRequestI16s there is no count: the caller must pass exactly as many values as
// the notice with this id holds.
std::vector<uint8_t> WriteShortsNotice(uint8_t id, const std::vector<int16_t>& values)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kNoticeCategory, id);
    for (int16_t v : values)
        w.I16(v);
    return w.Record();
}

// The four-byte counterpart of WriteShortsNotice, also without a count: two values make a 10-byte
// record.
std::vector<uint8_t> WriteIntsNotice(uint8_t id, const std::vector<int32_t>& values)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kNoticeCategory, id);
    for (int32_t v : values)
        w.I32(v);
    return w.Record();
}

std::vector<uint8_t> WriteBoardNotice(int32_t value1, int16_t value2, const std::vector<S_MARKER_ENTRY_DESC>& entries)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kNoticeCategory, 30);
    // The same body as reply 48, but the notice head is 4 bytes shorter: value1 is at +2, the
    // count at +8 and the first entry at +12.
    w.I32(value1).I16(value2).I32(static_cast<int32_t>(entries.size()));
    for (const S_MARKER_ENTRY_DESC& e : entries)
        Entry(w, e);
    return w.Record();
}

std::vector<uint8_t> WriteByteAndPointNotice(uint8_t id, uint8_t value1, int16_t value2, int16_t value3)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, id).U8(value1).I16(value2).I16(value3).Record();
}

std::vector<uint8_t> WritePositionsNotice(const std::vector<S_MARKER_ENTRY_DESC>& positions, bool withValue,
                                          uint8_t value)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kNoticeCategory, 32);
    w.I32(static_cast<int32_t>(positions.size()));
    for (const S_MARKER_ENTRY_DESC& p : positions)
        w.U8(p.entryId).I16(p.x).I16(p.y);
    // Optional here, while request 32 always sends its closing byte. The flag isn't written, so
    // the record is simply one byte shorter without it.
    if (withValue)
        w.U8(value);
    return w.Record();
}

std::vector<uint8_t> WriteBlockNotice(const std::vector<uint8_t>& block)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, 34).Bytes(block).Record();
}

std::vector<uint8_t> WriteOneRowNotice(uint8_t entryId, uint8_t value2, const std::string& label,
                                       const std::string& name)
{
    return CProtocolRecordWriter::Notice(kNoticeCategory, 36).U8(entryId).U8(value2).Text(label).Text(name).Record();
}

std::vector<uint8_t> WriteTextListNotice(const std::string& text, int32_t value1,
                                         const std::vector<std::pair<std::string, int32_t>>& items)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kNoticeCategory, 40);
    // The text comes first, so value1 and the item count shift with its length. The count is
    // written even when there are no items.
    w.Text(text).I32(value1).I32(static_cast<int32_t>(items.size()));
    for (const auto& item : items)
        w.Text(item.first).I32(item.second);
    return w.Record();
}

std::vector<uint8_t> WriteValueSheetNotice(int16_t value1, const std::string& text, const std::vector<int32_t>& values,
                                           const std::vector<S_PAIR_DESC>& pairs, int32_t value2, int32_t value3)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kNoticeCategory, 43);
    // Two count forms meet in this record: the values use the Count prefix, the pairs below a
    // four-byte count. Using one form for both would shift everything after it.
    w.I16(value1).Text(text).Count(static_cast<uint32_t>(values.size()));
    for (int32_t v : values)
        w.I32(v);
    Pairs(w, pairs);
    // These close the record behind two lists of varying length, so they can be reached only by
    // reading both lists first.
    w.I32(value2).I32(value3);
    return w.Record();
}

std::vector<uint8_t> WritePairListNotice(const std::string& text, const std::vector<S_PAIR_DESC>& pairs)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kNoticeCategory, 44);
    w.Text(text);
    Pairs(w, pairs);
    return w.Record();
}

std::vector<uint8_t> WriteSlotNotice(bool withFields, int16_t entryId, uint8_t value2, uint8_t value3, uint8_t value4)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kNoticeCategory, 45);
    // Without the fields the notice is its 2-byte head, and the other arguments are ignored; with
    // them it has 7 bytes.
    if (withFields)
        w.I16(entryId).U8(value2).U8(value3).U8(value4);
    return w.Record();
}

std::vector<uint8_t> WriteConditionsNotice(int16_t entryId, const std::vector<S_CONDITION_DESC>& rows)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kNoticeCategory, 46);
    w.I16(entryId).I32(static_cast<int32_t>(rows.size()));
    // The text leads each row, with 6 fixed bytes behind it, so a row's length is known only once
    // its text has been read.
    for (const S_CONDITION_DESC& r : rows)
        w.Text(r.text).U8(r.code).I32(r.value).U8(r.target);
    return w.Record();
}

std::vector<uint8_t> WriteFinishedIdsNotice(int32_t key, const std::vector<int16_t>& ids)
{
    CProtocolRecordWriter w = CProtocolRecordWriter::Notice(kNoticeCategory, 49);
    // The ids are counted with the Count prefix, unlike the four-byte counts of most lists here.
    // For three ids the count is at +6 and the ids at +7, +9 and +11.
    w.I32(key).Count(static_cast<uint32_t>(ids.size()));
    for (int16_t id : ids)
        w.I16(id);
    return w.Record();
}

} // namespace tools
