// Golden images of the records of categories 16, 17 and 142, written by hand field by field,
// produced byte for byte by the writers and the request encoder and read back by the program's
// decoders, with the text limits of the requests.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category142.h"
#include "Client/Net/Messages/Category16.h"
#include "Client/Net/Messages/Category17.h"
#include "tools/DataWriters/Messages/Category16MessageWriters.h"

#include <memory>
#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

using golden::Encoded;

namespace {

template <class R>
std::unique_ptr<R> Decode(const Bytes& bytes, bool complete = true)
{
    auto record = std::make_unique<R>();
    ConstructRecord(*record);
    const int result = DecodeRecord(*record, bytes.data(), static_cast<int>(bytes.size()));
    if (complete) {
        EXPECT_EQ(MSG_OK, result);
    } else {
        EXPECT_LT(result, 0);
    }
    return record;
}

template <class R>
std::unique_ptr<R> NewRequest(uint16_t serial)
{
    auto record = std::make_unique<R>();
    ConstructRecord(*record, serial);
    return record;
}

// A long text field as the Part lays it out: 0xFD, the count as four bytes, the bytes.
void AppendLongText(Bytes& out, const std::string& text)
{
    const uint32_t n = static_cast<uint32_t>(text.size());
    out.insert(out.end(), {0xFD, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    out.insert(out.end(), text.begin(), text.end());
}

const Bytes kValueTextsRequest = {
    0x10, 0x01,                   // request 16/1
    0x00, 0x07,                   // serial 7
    0x00, 0x00, 0x00, 0x04,       // value1 4
    0x02, 'h', 'i',               // text1 "hi"
    0x00,                         // text2 empty
};

const Bytes kValuesReply = {
    0x10, 0x01,                   // reply 16/1
    0x00, 0x08, 0x00, 0x01,       // serial 8, status 1
    0x00, 0x00, 0x00, 0x02,       // value1 2
    0x00, 0x00, 0x01, 0x00,       // value2 256
    0xFF, 0xFF, 0xFF, 0xFF,       // value3 -1
    0x03, 'a', 'b', 'c',          // text "abc"
};

const Bytes kValueReply = {
    0x10, 0x04,                   // reply 16/4
    0x00, 0x09, 0x00, 0x01,       // serial 9, status 1
    0x00, 0x00, 0x30, 0x39,       // value 12345
};

const Bytes kNamedMessage = {
    0x8E, 0x05,                   // notice 142/5
    0x0D, 'H', 'a', 'r', 'b', 'o', 'u', 'r', ' ', 'w', 'a', 't', 'c', 'h',   // name
    0x02, 'G', 'o',               // text "Go"
};

const Bytes kPlainMessage = {
    0x8E, 0x06,                   // notice 142/6
    0x00,                         // text empty
};

const Bytes kCategory17Reply = {
    0x11, 0x01,                   // reply 17/1
    0x00, 0x0A, 0x00, 0x03,       // serial 10, status 3
};

TEST(Category16Golden, ValueAndTextsRequestBothWays)
{
    EXPECT_TRUE(SameBytes(kValueTextsRequest, tools::WriteCategory16ValueTextsRequest(7, 4, "hi", "")));
    auto record = NewRequest<S_REQ_16_1>(7);
    record->value1 = 4;
    SetRequestText(record->text1, "hi");
    SetRequestText(record->text2, "");
    EXPECT_TRUE(SameBytes(kValueTextsRequest, Encoded(*record)));
}

// 4096 bytes go out whole; one more and that text is the single byte 0, the other text whole.
TEST(Category16Golden, ValueAndTextsRequestKeepsTextsOfAtMost4096Bytes)
{
    for (size_t length : {size_t{4096}, size_t{4097}}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'x');
        Bytes expected = {0x10, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01};
        if (length <= 4096)
            AppendLongText(expected, text);
        else
            expected.push_back(0x00);
        expected.insert(expected.end(), {0x02, 'o', 'k'});
        auto record = NewRequest<S_REQ_16_1>(2);
        record->value1 = 1;
        SetRequestText(record->text1, text.c_str());
        SetRequestText(record->text2, "ok");
        EXPECT_TRUE(SameBytes(expected, Encoded(*record)));
        EXPECT_TRUE(SameBytes(expected,
                              tools::WriteCategory16ValueTextsRequest(2, 1, length <= 4096 ? text : "", "ok")));
    }
}

TEST(Category16Golden, RequestsWithoutFieldsAreFourBytes)
{
    const Bytes request2 = {0x10, 0x02, 0x00, 0x05};   // request 16/2, serial 5
    EXPECT_TRUE(SameBytes(request2, tools::WriteCategory16EmptyRequest(2, 5)));
    auto record = NewRequest<S_REQ_16_2>(5);
    EXPECT_TRUE(SameBytes(request2, Encoded(*record)));
    const Bytes request4 = {0x10, 0x04, 0x00, 0x06};   // request 16/4, serial 6
    auto record4 = NewRequest<S_REQ_16_4>(6);
    EXPECT_TRUE(SameBytes(request4, Encoded(*record4)));
}

TEST(Category16Golden, TextRequestsBothWays)
{
    const Bytes request3 = {0x10, 0x03, 0x00, 0x01, 0x01, 'q'};   // request 16/3, serial 1, "q"
    const Bytes request5 = {0x10, 0x05, 0x00, 0x02, 0x00};        // request 16/5, serial 2, empty
    EXPECT_TRUE(SameBytes(request3, tools::WriteCategory16TextRequest(3, 1, "q")));
    EXPECT_TRUE(SameBytes(request5, tools::WriteCategory16TextRequest(5, 2, "")));
    auto record3 = NewRequest<S_REQ_16_3>(1);
    SetRequestText(record3->text, "q");
    EXPECT_TRUE(SameBytes(request3, Encoded(*record3)));
    // 513 bytes do not fit the 512 of request 5: it goes out empty.
    auto record5 = NewRequest<S_REQ_16_5>(2);
    SetRequestText(record5->text, std::string(513, 'z').c_str());
    EXPECT_TRUE(SameBytes(request5, Encoded(*record5)));
}

TEST(Category16Golden, ValuesReplyBothWays)
{
    EXPECT_TRUE(SameBytes(kValuesReply, tools::WriteCategory16ValuesReply(8, 1, 2, 256, -1, "abc")));
    auto reply = Decode<S_RES_16_1>(kValuesReply);
    EXPECT_EQ(8, reply->serial);
    EXPECT_EQ(1, reply->status);
    EXPECT_EQ(2, reply->value1);
    EXPECT_EQ(256, reply->value2);
    EXPECT_EQ(-1, reply->value3);
    EXPECT_EQ(std::string("abc"), reply->text.text);
    EXPECT_EQ(3, reply->text.length);
}

// A refused reply ends after its status; its fields stay 0.
TEST(Category16Golden, RefusedValuesReplyEndsAfterItsStatus)
{
    const Bytes refused = {0x10, 0x01, 0x00, 0x08, 0x00, 0x05};   // reply 16/1, serial 8, status 5
    EXPECT_TRUE(SameBytes(refused, tools::WriteCategory16ValuesReply(8, 5, 2, 3, 4, "x")));
    auto reply = Decode<S_RES_16_1>(refused);
    EXPECT_EQ(5, reply->status);
    EXPECT_EQ(0, reply->value1);
    EXPECT_EQ(0, reply->text.length);
}

TEST(Category16Golden, ValueReplyBothWaysAndCutAtTheValue)
{
    EXPECT_TRUE(SameBytes(kValueReply, tools::WriteCategory16ValueReply(9, 1, 12345)));
    EXPECT_EQ(12345, Decode<S_RES_16_4>(kValueReply)->value);
    // Status 1 and nothing after it: the decode fails at the value, which stays 0.
    const Bytes cut = {0x10, 0x04, 0x00, 0x09, 0x00, 0x01};
    EXPECT_TRUE(SameBytes(cut, tools::WriteCategory16StatusReply(4, 9, 1)));
    auto reply = Decode<S_RES_16_4>(cut, false);
    EXPECT_EQ(0, reply->value);
    EXPECT_EQ(1, reply->status);
}

TEST(Category142Golden, NoticesBothWays)
{
    EXPECT_TRUE(SameBytes(kNamedMessage, tools::WriteNamedMessageNotice("Harbour watch", "Go")));
    auto named = Decode<S_NTF_142_5>(kNamedMessage);
    EXPECT_EQ(std::string("Harbour watch"), named->name.text);
    EXPECT_EQ(std::string("Go"), named->text.text);
    EXPECT_TRUE(SameBytes(kPlainMessage, tools::WritePlainMessageNotice("")));
    EXPECT_EQ(0, Decode<S_NTF_142_6>(kPlainMessage)->text.length);
}

// 1025 bytes go out whole behind the 0xFD prefix; 1026 and an empty text as the single byte 0
// after the serial, five bytes in all.
TEST(Category17Golden, TextRequestKeepsAtMost1025Bytes)
{
    struct S_CASE {
        size_t length;
        bool whole;
    };
    for (const S_CASE c : {S_CASE{1025, true}, S_CASE{1026, false}, S_CASE{0, false}}) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'w');
        Bytes expected = {0x11, 0x01, 0x00, 0x03};   // request 17/1, serial 3
        if (c.whole)
            AppendLongText(expected, text);
        else
            expected.push_back(0x00);
        auto record = NewRequest<S_REQ_17_1>(3);
        record->SetText(text.c_str());
        EXPECT_TRUE(SameBytes(expected, Encoded(*record)));
        EXPECT_TRUE(SameBytes(expected, tools::WriteCategory17TextRequest(3, c.whole ? text : "")));
        if (!c.whole) {
            EXPECT_EQ(5u, expected.size());
        }
    }
}

TEST(Category17Golden, ReplyBothWays)
{
    EXPECT_TRUE(SameBytes(kCategory17Reply, tools::WriteCategory17Reply(10, 3)));
    auto reply = Decode<S_RES_17_1>(kCategory17Reply);
    EXPECT_EQ(10, reply->serial);
    EXPECT_EQ(3, reply->status);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
