// The received-record table against the places that read or write the same (category, id)s: the
// socket's parsers and packed-run items (derived from it) deliver exactly its rows, the packed-run
// writer of the tools knows exactly its item codes with the lengths of their record types, and
// every record of the four sample runs is one of its rows and decodes as that row's type.
#include "NetTestSupport.h"

#include "Client/Net/Messages/ReceivedRecordTable.h"
#include "Client/Net/PackedRun.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <set>
#include <type_traits>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The facts of one row, read at run time.
struct S_ROW
{
    uint8_t category;
    uint8_t id;
    uint8_t arrival;
    uint8_t itemCode;
    ERecordFamily family;
    Bytes alone;   // the record on its own, zero-filled, as the server sends it
    Bytes item;    // its packed-run item, zero-filled (empty without an item code)
};

// The wire bytes of a zero-filled record's fields.
template <class R>
Bytes FieldBytes(R& record)
{
    Bytes bytes(static_cast<size_t>(GetRecordSize(record)) + 8, 0);
    CFieldEncoder encoder(bytes.data(), static_cast<int>(bytes.size()), 0);
    record.Fields(encoder);
    EXPECT_FALSE(encoder.Failed());
    bytes.resize(static_cast<size_t>(encoder.Result()));
    return bytes;
}

template <class Row>
S_ROW ReadRow()
{
    typename Row::Record record;
    ConstructRecord(record);
    S_ROW row = {Row::kCategory, Row::kId, Row::kArrival, Row::kItemCode, Row::Record::kFamily, {}, {}};
    const Bytes fields = FieldBytes(record);
    row.alone = {Row::kCategory, Row::kId};
    if (row.family == ERecordFamily::Reply)
        row.alone.insert(row.alone.end(), {0, 9, 0, 1});   // serial 9, status 1
    row.alone.insert(row.alone.end(), fields.begin(), fields.end());
    if (Row::kItemCode != 0) {
        row.item = {Row::kItemCode};
        if ((Row::kArrival & ARRIVES_COMPACT) != 0)
            row.item.insert(row.item.end(), {0, 9});   // the serial
        row.item.insert(row.item.end(), fields.begin(), fields.end());
    }
    return row;
}

template <class... Rows>
std::vector<S_ROW> ReadRows(ReceivedRecordRows<Rows...>)
{
    return {ReadRow<Rows>()...};
}

const std::vector<S_ROW>& Rows()
{
    static const std::vector<S_ROW> rows = ReadRows(ReceivedRecordTable{});
    return rows;
}

const S_ROW* FindRow(uint8_t category, uint8_t id)
{
    for (const S_ROW& row : Rows())
        if (row.category == category && row.id == id)
            return &row;
    return nullptr;
}

const S_ROW* FindItem(uint8_t code)
{
    for (const S_ROW& row : Rows())
        if (row.itemCode != 0 && row.itemCode == code)
            return &row;
    return nullptr;
}

// Decodes a record on its own as the type of its row: true when the row arrives alone and the
// record decodes whole.
template <class... Rows>
bool DecodesAsItsRow(ReceivedRecordRows<Rows...>, const Bytes& bytes)
{
    bool decoded = false;
    auto tryRow = [&](auto* tag) {
        using Row = std::remove_pointer_t<decltype(tag)>;
        if (!Row::kAlone || (Row::kArrival & ARRIVES_UNREAD) != 0 || bytes[0] != Row::kCategory ||
            bytes[1] != Row::kId)
            return false;
        auto record = std::make_unique<typename Row::Record>();
        ConstructRecord(*record);
        decoded = DecodeRecord(*record, bytes.data(), static_cast<int>(bytes.size())) == MSG_OK;
        return true;
    };
    (void)(tryRow(static_cast<Rows*>(nullptr)) || ...);
    return decoded;
}

// The length of the packed-run item at the start of the bytes, decoded as its row's type; -1 when
// no row has its code or it does not decode.
int ItemLength(const uint8_t* item, int available)
{
    return WithNewItemRecord(item[0], [&](auto& record, uint8_t arrival) {
        CFieldDecoder decoder(item, available, 1);
        if ((arrival & ARRIVES_COMPACT) != 0)
            decoder.U16(record.serial);
        record.Fields(decoder);
        return decoder.Failed() ? -1 : decoder.Result();
    });
}

class ReceivedRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(socket.Init(), 1);
        socket.SetEventSink(&app);
        app.result = 1;
    }
    void TearDown() override { socket.Close(); }

    int Dispatch(const Bytes& bytes)
    {
        app.log.clear();
        return socket.Dispatch(bytes.data(), static_cast<int>(bytes.size()));
    }

    static std::string Handled(const S_ROW& row, int serial)
    {
        return "handle 4 " + std::to_string(row.category) + "/" + std::to_string(row.id) + " 1 serial " +
               std::to_string(serial);
    }

    CCapturingClientSocket socket;
    CLoggingApp app;
};

TEST_F(ReceivedRecords, EveryRowReachesTheApplicationTheWaysItArrives)
{
    ASSERT_FALSE(Rows().empty());
    for (const S_ROW& row : Rows()) {
        SCOPED_TRACE(std::to_string(row.category) + "/" + std::to_string(row.id));
        const bool unread = (row.arrival & ARRIVES_UNREAD) != 0;
        const int serial = row.family == ERecordFamily::Reply ? 9 : 0;
        // On its own: delivered when it arrives alone, taken without a delivery when it is
        // accepted unread, refused otherwise.
        const int result = Dispatch(row.alone);
        if ((row.arrival & ARRIVES_ALONE) != 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(app.log, std::vector<std::string>{Handled(row, serial)});
        } else if (unread) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(app.log.empty());
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(app.log.empty());
        }
        // In a packed run: exactly the rows with an item code.
        EXPECT_EQ(IsPackedItemCode(row.itemCode), row.itemCode != 0);
        if (row.itemCode != 0) {
            Bytes run = {253};
            run.insert(run.end(), row.item.begin(), row.item.end());
            EXPECT_EQ(Dispatch(run), 0);
            EXPECT_EQ(app.log, std::vector<std::string>{Handled(row, serial)});
        }
    }
}

// Ids without a row are refused in every category that has rows of its own, and item codes without
// a row end the run.
TEST_F(ReceivedRecords, WhatTheTableDoesNotNameIsRefused)
{
    std::set<uint8_t> categories;
    for (const S_ROW& row : Rows())
        if ((row.arrival & (ARRIVES_ALONE | ARRIVES_UNREAD)) != 0)
            categories.insert(row.category);
    for (uint8_t category : categories) {
        for (int id = 0; id < 256; ++id) {
            const S_ROW* row = FindRow(category, static_cast<uint8_t>(id));
            if (!row || (row->arrival & (ARRIVES_ALONE | ARRIVES_UNREAD)) == 0) {
                EXPECT_EQ(Dispatch({category, static_cast<uint8_t>(id), 0, 0, 0, 0}), -1)
                    << int(category) << "/" << id;
            }
        }
    }
    for (int code = 0; code < 256; ++code) {
        const bool known = FindItem(static_cast<uint8_t>(code)) != nullptr;
        EXPECT_EQ(IsPackedItemCode(static_cast<uint8_t>(code)), known) << code;
        if (!known) {
            EXPECT_EQ(Dispatch({253, static_cast<uint8_t>(code), 0, 0, 0, 0}), -1) << code;
        }
    }
}

// The tools' packed-run writer checks the items it writes against its own list of lengths: that
// list names exactly the table's item codes, each with the length of its row's record.
TEST(ReceivedRecordTableAndWriters, ThePackedRunWriterKnowsExactlyTheTablesItemCodes)
{
    for (int code = 0; code < 256; ++code) {
        const int written = tools::CPackedRunWriter::FixedLength(static_cast<uint8_t>(code));
        const S_ROW* row = FindItem(static_cast<uint8_t>(code));
        if (written == 0) {
            EXPECT_EQ(row, nullptr) << "code " << code << " is in the table, not in the writer";
            continue;
        }
        ASSERT_NE(row, nullptr) << "code " << code << " is in the writer, not in the table";
        // -1: a length that follows from the item's counts; the table's zero-filled record holds
        // empty lists.
        if (written > 0)
            EXPECT_EQ(written, static_cast<int>(row->item.size())) << "code " << code;
        else
            EXPECT_GT(static_cast<int>(row->item.size()), 1) << "code " << code;
    }
}

// The four sample runs carry only records the table names: each record on its own decodes as its
// row's type, and each packed run is a sequence of the table's items that ends where the run ends.
TEST(ReceivedRecordTableAndWriters, EveryRecordOfTheSampleRunsIsARowOfTheTable)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const Bytes stream = tools::SampleReplayStream(run);
        int records = 0, items = 0;
        for (size_t pos = 4; pos + 5 <= stream.size();) {
            const uint8_t kind = stream[pos + 4];
            pos += 5;
            if (kind != 0) {
                pos += kind == 6 ? 24 : (kind == 7 ? 12 : (kind == 5 || kind == 1 ? 0 : 4));
                continue;
            }
            const uint32_t length = stream[pos] | stream[pos + 1] << 8 | stream[pos + 2] << 16 |
                                    static_cast<uint32_t>(stream[pos + 3]) << 24;
            ASSERT_LE(length, stream.size() - pos - 4);
            const Bytes record(stream.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                               stream.begin() + static_cast<std::ptrdiff_t>(pos + 4 + length));
            pos += 4 + length;
            ASSERT_GE(record.size(), 1u);
            ++records;
            if (record[0] == 253) {
                for (size_t at = 1; at < record.size(); ++items) {
                    const int itemLength =
                        ItemLength(record.data() + at, static_cast<int>(record.size() - at));
                    ASSERT_GT(itemLength, 0) << "item code " << int(record[at]);
                    at += static_cast<size_t>(itemLength);
                }
                continue;
            }
            ASSERT_GE(record.size(), 2u);
            EXPECT_NE(FindRow(record[0], record[1]), nullptr) << int(record[0]) << "/" << int(record[1]);
            EXPECT_TRUE(DecodesAsItsRow(ReceivedRecordTable{}, record)) << int(record[0]) << "/" << int(record[1]);
        }
        EXPECT_GT(records, 10);
        EXPECT_GT(items, 0);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
