// Record framework: golden bytes for the record families, both directions, and the codec's codes.
#include "Client/Net/Messages/Category1.h"
#include "Client/Net/Messages/Category129.h"
#include "Client/Net/Messages/RecordCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;

// Small record types that show one framework feature each.
struct S_REQ_TEST_EMPTY : S_REQUEST_BASE<4, 9>
{
    // The buffer is exactly the four header bytes (category, id, two serial bytes), so a single
    // extra byte written would make the encode fail.
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

struct S_REQ_TEST_ALL : S_REQUEST_BASE<11, 3>
{
    static constexpr int kBufferSize = 64;
    int8_t a;
    int16_t b;
    uint32_t c;
    // The two halves are stored low word first but travel high word first: S_INT64{2, 1} goes out
    // as 0 0 0 1 0 0 0 2.
    S_INT64 d;
    S_BYTES<4> e;
    S_I16_ARRAY<3> f;
    S_I32_ARRAY<2> g;
    S_UTF8<5> h;
    // The visiting order is the wire order, and encoding and sizing both walk this one list.
    // Moving a line here changes the expected bytes of the tests below.
    template <class V>
    void Fields(V& v)
    {
        v.I8(a);
        v.I16(b);
        v.U32(c);
        v.I64(d);
        v.Bytes(e);
        v.Array16(f);
        v.Array32(g);
        v.Text(h);
    }
};

struct S_GROUP_ENTRY
{
    int32_t value1;
    uint8_t value2;
};

struct S_RES_TEST_GROUP : S_REPLY_BASE<2, 200>
{
    // Takes two big-endian bytes on the wire, unlike the one-byte counts of the S_REQ_TEST_ALL
    // arrays.
    int16_t count;
    S_GROUP_ENTRY entries[3];
    template <class V>
    void Fields(V& v)
    {
        // The lambda runs once per entry and takes the visitor as auto&, so the same body serves
        // whichever walk calls it. An entry is 5 bytes on the wire, without the padding the struct
        // may have in memory.
        v.Group(count, entries, [](auto& f, S_GROUP_ENTRY& e) {
            f.I32(e.value1);
            f.U8(e.value2);
        });
    }
};

struct S_NTF_TEST_TEXT : S_NOTICE_BASE<130, 7>
{
    S_UTF8<17> text;
    // Shows where the walk stands after the text: it reads correctly only if the whole announced
    // text length was consumed.
    int32_t after;
    template <class V> void Fields(V& v) { v.Text(text); v.I32(after); }
};

template <class R>
Bytes Encode(R& rec)
{
    uint8_t buf[R::kBufferSize];
    int len = 0;
    EXPECT_EQ(EncodeRecord(rec, buf, R::kBufferSize, &len), 0);
    // On failure len holds a negative code, which would make an invalid range. It is clamped to 0,
    // so the caller compares against an empty result.
    return Bytes(buf, buf + (len > 0 ? len : 0));
}

} // namespace

TEST(RecordCodec, RequestWithoutFieldsIsFourBytes)
{
    S_REQ_TEST_EMPTY rec;
    ConstructRecord(rec, 0x1234);
    EXPECT_EQ(Encode(rec), (Bytes{4, 9, 0x12, 0x34}));
}

TEST(RecordCodec, LoginRequestGoldenBytes)
{
    S_REQ_1_1 rec;
    ConstructRecord(rec, 2);
    rec.worldId = 7;
    rec.loginKind = 2;
    SetRequestText(rec.accountId, "ab");
    SetRequestText(rec.password, "");
    rec.clientValue = -1;
    // Header, two four-byte integers, then each text as a length byte and its characters without a
    // terminator. The empty password is a lone 0.
    EXPECT_EQ(Encode(rec), (Bytes{1, 1, 0, 2, 0, 0, 0, 7, 0, 0, 0, 2, 2, 'a', 'b', 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(RecordCodec, RequestTextLongerThanCapacityGoesOutEmpty)
{
    S_REQ_1_1 rec;
    ConstructRecord(rec, 3);
    SetRequestText(rec.accountId, std::string(34, 'x').c_str());
    SetRequestText(rec.password, std::string(33, 'p').c_str());
    const Bytes out = Encode(rec);
    // Header 4, two integers 8, empty account 1, password 1 + 33, last integer 4: 51 bytes.
    ASSERT_EQ(out.size(), 4u + 8u + 1u + 34u + 4u);
    EXPECT_EQ(out[12], 0);     // account: the single byte 0
    EXPECT_EQ(out[13], 33);    // the password still goes out whole
}

TEST(RecordCodec, EveryFieldKindEncodesAndSizesAlike)
{
    S_REQ_TEST_ALL rec;
    ConstructRecord(rec, 1);
    rec.a = -1;
    rec.b = 0x0102;
    rec.c = 0xA0B0C0D0u;
    rec.d = S_INT64{2, 1};
    rec.e.length = 2;
    rec.e.data[0] = 0xEE;
    rec.e.data[1] = 0xFF;
    rec.f.count = 1;
    rec.f.values[0] = -2;
    rec.g.count = 0;
    SetRequestText(rec.h, "hi");
    const Bytes expect{11, 3, 0, 1, 0xFF, 1, 2, 0xA0, 0xB0, 0xC0, 0xD0, 0, 0, 0, 1, 0, 0, 0, 2,
                       2, 0xEE, 0xFF, 1, 0xFF, 0xFE, 0, 2, 'h', 'i'};
    EXPECT_EQ(Encode(rec), expect);
    // The size is computed without a buffer and must match the encoder: 4 + 1 + 2 + 4 + 8 + 3 + 3
    // + 1 + 3 = 29.
    EXPECT_EQ(GetRecordSize(rec), static_cast<int>(expect.size()));
}

TEST(RecordCodec, EncodeErrorsEndTheWalkWithTheirCodes)
{
    S_REQ_TEST_ALL rec;
    ConstructRecord(rec, 1);
    uint8_t buf[64];
    int len = 99;
    EXPECT_EQ(EncodeRecord(rec, nullptr, 64, &len), -7);
    EXPECT_EQ(EncodeRecord(rec, buf, 0, &len), -7);
    // The header, a and b take 7 bytes. The four bytes of c would end at 11, past the 10
    // available, so the walk stops there with -2.
    EXPECT_EQ(EncodeRecord(rec, buf, 10, &len), -2);
    // The length output receives the error code too, replacing the 99 set above.
    EXPECT_EQ(len, -2);
    // A negative length has its own code, -6, distinct from the -2 for data that does not fit.
    rec.e.length = -1;
    EXPECT_EQ(EncodeRecord(rec, buf, 64, &len), -6);
    rec.e.length = 5;   // beyond the buffer's 4 bytes: never read past it
    EXPECT_EQ(EncodeRecord(rec, buf, 64, &len), -2);
}

TEST(RecordCodec, TextWithZeroLengthAndLeftoverBytesEncodesAsOneZero)
{
    S_REQ_1_1 rec;
    ConstructRecord(rec, 1);
    std::memcpy(rec.accountId.text, "old", 4);
    // The length alone decides what is sent. If the leftover text counted, out[13] would not be
    // the password's 0.
    rec.accountId.length = 0;
    const Bytes out = Encode(rec);
    EXPECT_EQ(out[12], 0);
    EXPECT_EQ(out[13], 0);
}

TEST(RecordCodec, ReplyWithFailedStatusKeepsOnlyHeader)
{
    // Bytes 4 and 5 are the big-endian status, here 0. The 0x55 behind it must stay unread.
    const uint8_t data[] = {1, 1, 0, 9, 0, 0, 0x55};
    S_RES_1_1 rec;
    ConstructRecord(rec);
    // The result tells whether the bytes parsed, not whether the request succeeded, so a failed
    // status still returns 0.
    EXPECT_EQ(DecodeRecord(rec, data, sizeof data), 0);
    EXPECT_EQ(rec.serial, 9);
    EXPECT_EQ(rec.status, 0);
    EXPECT_EQ(rec.accountValue, 0);
}

TEST(RecordCodec, ReplyCutInsideFirstFieldKeepsSerialAndStatus)
{
    const uint8_t data[] = {1, 1, 0, 9, 0, 1};
    S_RES_1_1 rec;
    ConstructRecord(rec);
    // The header is stored before the first field is tried, so serial and status survive the -2.
    EXPECT_EQ(DecodeRecord(rec, data, sizeof data), -2);
    EXPECT_EQ(rec.serial, 9);
    EXPECT_EQ(rec.status, 1);
    EXPECT_EQ(DecodeRecord(rec, nullptr, 6), -7);
    EXPECT_EQ(DecodeRecord(rec, data, 0), -7);
}

TEST(RecordCodec, NoticeFieldsRoundTripFromOffsetTwo)
{
    // A notice has no serial or status, so its fields start right after category and id. FF FF FC
    // 18 is -1000 in two's complement, and 03 E8 is 1000.
    const uint8_t data[] = {129, 51, 0, 0, 0, 5, 0xFF, 0xFF, 0xFC, 0x18, 0, 0, 0, 0, 0, 0, 0x03, 0xE8, 0xD3};
    S_NTF_129_51 rec;
    ConstructRecord(rec);
    ASSERT_EQ(DecodeRecord(rec, data, sizeof data), 0);
    EXPECT_EQ(rec.worldStamp, 5);
    EXPECT_EQ(rec.x, -1000);
    EXPECT_EQ(rec.z, 1000);
    EXPECT_EQ(rec.direction, 0xD3);
    EXPECT_EQ(GetRecordSize(rec), static_cast<int>(sizeof data));
}

TEST(RecordCodec, TextStopsAtEmbeddedZeroAndOverlongTextKeepsEarlierText)
{
    S_NTF_TEST_TEXT rec;
    ConstructRecord(rec);
    // Four text bytes are announced, with a zero as the second. Only "a" is kept, yet all four are
    // skipped, so the next field reads 1 and not leftover text.
    const uint8_t withZero[] = {130, 7, 4, 'a', 0, 'b', 'c', 0, 0, 0, 1};
    ASSERT_EQ(DecodeRecord(rec, withZero, sizeof withZero), 0);
    EXPECT_EQ(rec.text.length, 1);
    EXPECT_STREQ(rec.text.text, "a");
    EXPECT_EQ(rec.after, 1);

    // 18 is one more than the capacity of 17. The record is reused on purpose: the refused text
    // must leave both the characters and the length from the first decode alone.
    Bytes tooLong{130, 7, 18};
    tooLong.insert(tooLong.end(), 18, 'z');
    EXPECT_EQ(DecodeRecord(rec, tooLong.data(), static_cast<int>(tooLong.size())), -2);
    EXPECT_STREQ(rec.text.text, "a");
    EXPECT_EQ(rec.text.length, 1);
}

TEST(RecordCodec, OptionalTailReadsZeroWhenAbsent)
{
    const uint8_t without[] = {129, 66, 0, 0, 0, 1, 0, 0, 0, 2};
    S_NTF_129_66 rec;
    ConstructRecord(rec);
    // Data that ends exactly before an optional field is a success, whereas a required field cut
    // short gives -2.
    ASSERT_EQ(DecodeRecord(rec, without, sizeof without), 0);
    EXPECT_EQ(rec.clanId, 2);
    EXPECT_EQ(rec.clanValue, 0);
    const uint8_t with[] = {129, 66, 0, 0, 0, 1, 0, 0, 0, 2, 7};
    ASSERT_EQ(DecodeRecord(rec, with, sizeof with), 0);
    EXPECT_EQ(rec.clanValue, 7);
}

TEST(RecordCodec, KindByteSelectsConditionalFields)
{
    const uint8_t flag0[] = {129, 74, 0, 0, 0, 9, 0};
    S_NTF_129_74 rec;
    ConstructRecord(rec);
    ASSERT_EQ(DecodeRecord(rec, flag0, sizeof flag0), 0);
    // The size follows the flag stored in the record: 2 + 4 + 1 = 7 when it is 0. With flag 1,
    // three integers and a byte add 13, giving 20.
    EXPECT_EQ(GetRecordSize(rec), 7);
    const uint8_t flag1[] = {129, 74, 0, 0, 0, 9, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 4};
    ASSERT_EQ(DecodeRecord(rec, flag1, sizeof flag1), 0);
    EXPECT_EQ(rec.value3, 3);
    EXPECT_EQ(rec.value4, 4);
    EXPECT_EQ(GetRecordSize(rec), static_cast<int>(sizeof flag1));
    // Once the flag is 1 the extra fields are required, so two bytes of the first integer are an
    // error and not an absent tail.
    const uint8_t cut[] = {129, 74, 0, 0, 0, 9, 1, 0, 0};
    EXPECT_EQ(DecodeRecord(rec, cut, sizeof cut), -2);
}

// One row per group decoder: a count above the group's capacity or below 0 fails with -2, no
// entry is written and the count left in the record is 0, never more than the group holds.
TEST(RecordCodec, GroupCountOutsideCapacityFailsWithoutWritingEntries)
{
    struct Case { int16_t count; int result; };
    // Exactly the capacity, one above it, and a negative count, which travels as FF FF.
    const Case cases[] = {{3, 0}, {4, -2}, {-1, -2}};
    for (const Case& c : cases) {
        // The status is 1 because a reply with status 0 would end at the header and never reach
        // the count.
        Bytes data{2, 200, 0, 1, 0, 1, uint8_t(c.count >> 8), uint8_t(c.count)};
        // Four entries are present in each case, so a count of 4 fails on capacity and not for
        // want of data. With a count of 3, the last five bytes are left over and the decode still
        // returns 0.
        for (int i = 0; i < 4; ++i) {
            const Bytes e{0, 0, 0, uint8_t(10 + i), uint8_t(i)};
            data.insert(data.end(), e.begin(), e.end());
        }
        S_RES_TEST_GROUP rec;
        ConstructRecord(rec);
        EXPECT_EQ(DecodeRecord(rec, data.data(), static_cast<int>(data.size())), c.result) << c.count;
        EXPECT_EQ(rec.count, c.result == 0 ? c.count : 0);
        if (c.result == 0) {
            EXPECT_EQ(rec.entries[2].value1, 12);
            EXPECT_EQ(rec.entries[2].value2, 2);
        } else {
            EXPECT_EQ(rec.entries[0].value1, 0);
        }
    }
}

TEST(RecordCodec, ConstructedRecordsAreZeroFilled)
{
    S_REQ_1_1 rec;
    // Filling with a nonzero pattern first exposes any byte that ConstructRecord fails to clear.
    std::memset(&rec, 0xCD, sizeof rec);
    ConstructRecord(rec, 5);
    EXPECT_EQ(rec.category, 1);
    EXPECT_EQ(rec.id, 1);
    EXPECT_EQ(rec.serial, 5);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&rec);
    // Raw bytes are checked instead of fields, so padding and unused text space must be zero as
    // well. The header is skipped because it holds category, id and serial.
    for (size_t i = sizeof(S_MSG_HEADER); i < sizeof rec; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

}  // namespace CALYXO_TEST_FILE
