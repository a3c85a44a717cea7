// Golden images of the target and item offer records: written by hand field by field, produced
// byte for byte by the writers and read back by the program's record codec, with the edge cases
// of their optional tails and counted arrays.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category143Offer.h"
#include "Client/Net/Messages/Category20.h"
#include "tools/DataWriters/Messages/TargetMessageWriters.h"

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

using golden::Decoded;

namespace {

TEST(TargetMessageGolden, StatusReplyWithItsTailMatchesTheHandMadeImageAndDecodes)
{
    const Bytes image = {
        0x14, 0x01, 0x00, 0x07, 0x00, 0x01, // reply 20/1, serial 7, status 1
        0x01,                               // mode 1
        0x00, 0x00, 0x00, 0x64,             // status value 1: 100
        0x00, 0x00, 0x00, 0x32,             // status value 3: 50
        0xC0, 0x00, 0x00, 0x05,             // actor id
        0x00, 0x00, 0x00, 0xC8,             // status value 2: 200
        0x00, 0x00, 0x00, 0x96,             // status value 4: 150
    };
    EXPECT_TRUE(SameBytes(image, tools::WriteTargetStatusReply(7, 1, 1, 100, 50, static_cast<int32_t>(0xC0000005u),
                                                               {200, 150})));
    const S_RES_20_1 reply = Decoded<S_RES_20_1>(image);
    EXPECT_EQ(1, reply.mode);
    EXPECT_EQ(100, reply.status1);
    EXPECT_EQ(50, reply.status3);
    EXPECT_EQ(static_cast<int32_t>(0xC0000005u), reply.actorId);
    EXPECT_EQ(200, reply.status2);
    EXPECT_EQ(150, reply.status4);
}

// The tail is optional as a whole: a reply that ends after the actor id keeps values 2 and 4 at
// 0, one that ends between them fails.
TEST(TargetMessageGolden, StatusReplyEndingAfterTheIdOrAfterValueTwo)
{
    const Bytes afterId = {
        0x14, 0x01, 0x00, 0x07, 0x00, 0x01, // reply 20/1, serial 7, status 1
        0x02,                               // mode 2
        0x00, 0x00, 0x00, 0x01,             // status value 1
        0x00, 0x00, 0x00, 0x03,             // status value 3
        0x00, 0x00, 0x00, 0x09,             // actor id 9
    };
    EXPECT_TRUE(SameBytes(afterId, tools::WriteTargetStatusReply(7, 1, 2, 1, 3, 9, {})));
    const S_RES_20_1 shortReply = Decoded<S_RES_20_1>(afterId);
    EXPECT_EQ(9, shortReply.actorId);
    EXPECT_EQ(0, shortReply.status2);
    EXPECT_EQ(0, shortReply.status4);

    Bytes afterValue2 = afterId;
    afterValue2.insert(afterValue2.end(), {0x00, 0x00, 0x00, 0x02});   // status value 2 only
    EXPECT_TRUE(SameBytes(afterValue2, tools::WriteTargetStatusReply(7, 1, 2, 1, 3, 9, {2})));
    Decoded<S_RES_20_1>(afterValue2, MSG_E_SPACE);

    // A failed reply is serial and status only.
    const Bytes failed = {0x14, 0x01, 0x00, 0x07, 0x01, 0x9E};   // status 414
    EXPECT_TRUE(SameBytes(failed, tools::WriteTargetStatusReply(7, 414, 1, 1, 3, 9, {2, 4})));
    EXPECT_EQ(414, Decoded<S_RES_20_1>(failed).status);
}

TEST(TargetMessageGolden, ChoiceAndClearRepliesMatchTheHandMadeImagesAndDecode)
{
    const Bytes choice = {
        0x14, 0x0F, 0x00, 0x02, 0x00, 0x01, // reply 20/15, serial 2, status 1
        0x00, 0x00, 0x01, 0x00,             // actor id 256
        0x02,                               // value1: secondary
        0x00, 0x00, 0x00, 0x0A,             // status value 1
        0x00, 0x00, 0x00, 0x0B,             // status value 3
    };
    EXPECT_TRUE(SameBytes(choice, tools::WriteTargetChoiceReply(2, 1, 256, 2, 10, 11, {})));
    const S_RES_20_15 r15 = Decoded<S_RES_20_15>(choice);
    EXPECT_EQ(256, r15.actorId);
    EXPECT_EQ(2, r15.value1);
    EXPECT_EQ(10, r15.status1);
    EXPECT_EQ(11, r15.status3);
    EXPECT_EQ(0, r15.status2);

    const Bytes clear = {0x14, 0x10, 0x00, 0x03, 0x00, 0x01, 0x02};   // reply 20/16, mode 2
    EXPECT_TRUE(SameBytes(clear, tools::WriteTargetClearReply(3, 1, 2)));
    EXPECT_EQ(2, Decoded<S_RES_20_16>(clear).mode);

    const Bytes answer = {0x14, 0x26, 0x00, 0x04, 0x01, 0xB3};   // reply 20/38, status 435
    EXPECT_TRUE(SameBytes(answer, tools::WriteTargetAnswerReply(38, 4, 435)));
    EXPECT_EQ(435, Decoded<S_RES_20_38>(answer).status);
}

TEST(TargetMessageGolden, OfferRepliesCarryTheOfferIdOnlyWhenBytesRemain)
{
    const Bytes withId = {
        0x14, 0x19, 0x00, 0x05, 0x00, 0x01, // reply 20/25, serial 5, status 1
        0x00, 0x00, 0x30, 0x39,             // offer id 12345
    };
    EXPECT_TRUE(SameBytes(withId, tools::WriteOfferReply(25, 5, 1, true, 12345)));
    EXPECT_EQ(12345, Decoded<S_RES_20_25>(withId).offerId);

    const Bytes withoutId = {0x14, 0x1C, 0x00, 0x05, 0x00, 0x01};   // reply 20/28, no offer id
    EXPECT_TRUE(SameBytes(withoutId, tools::WriteOfferReply(28, 5, 1, false, 12345)));
    EXPECT_EQ(0, Decoded<S_RES_20_28>(withoutId).offerId);
}

TEST(TargetMessageGolden, OfferListNoticeMatchesTheHandMadeImageAndDecodes)
{
    const Bytes image = {
        0x8F, 0x16,                         // notice 143/22
        0x00, 0x00, 0x00, 0x2A,             // offer id 42
        0x02,                               // two item ids
        0x00, 0x00, 0x03, 0xE9,             //   1001
        0x00, 0x00, 0x03, 0xEA,             //   1002
        0x02,                               // two counts
        0x00, 0x00, 0x00, 0x05,             //   5
        0x00, 0x00, 0x00, 0x01,             //   1
        0x01,                               // one value
        0x00, 0x00, 0x00, 0x03,             //   3
    };
    EXPECT_TRUE(SameBytes(image, tools::WriteOfferListNotice(22, 42, {1001, 1002}, {5, 1}, {3})));
    const S_NTF_143_22 notice = Decoded<S_NTF_143_22>(image);
    EXPECT_EQ(42, notice.offerId);
    ASSERT_EQ(2, notice.itemIds.count);
    EXPECT_EQ(1001, notice.itemIds.values[0]);
    EXPECT_EQ(1002, notice.itemIds.values[1]);
    ASSERT_EQ(2, notice.counts.count);
    EXPECT_EQ(5, notice.counts.values[0]);
    ASSERT_EQ(1, notice.values.count);
    EXPECT_EQ(3, notice.values.values[0]);

    Bytes taken = image;
    taken[1] = 0x17;   // notice 143/23: the same fields
    EXPECT_TRUE(SameBytes(taken, tools::WriteOfferListNotice(23, 42, {1001, 1002}, {5, 1}, {3})));
    EXPECT_EQ(1002, Decoded<S_NTF_143_23>(taken).itemIds.values[1]);
}

// Nine item ids fail the decode after the offer id; the arrays stay empty.
TEST(TargetMessageGolden, OfferListWithNineValuesFailsAfterTheOfferId)
{
    Bytes image = {
        0x8F, 0x16,                         // notice 143/22
        0x00, 0x00, 0x00, 0x2A,             // offer id 42
        0x09,                               // nine item ids
    };
    for (int i = 1; i <= 9; ++i)
        image.insert(image.end(), {0x00, 0x00, 0x00, static_cast<uint8_t>(i)});
    image.insert(image.end(), {0x00, 0x00});   // no counts, no values
    EXPECT_TRUE(SameBytes(image, tools::WriteOfferListNotice(22, 42, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {})));
    const S_NTF_143_22 notice = Decoded<S_NTF_143_22>(image, MSG_E_SPACE);
    EXPECT_EQ(42, notice.offerId);
    EXPECT_EQ(0, notice.itemIds.count);
}

TEST(TargetMessageGolden, OfferEndAndEndMarkNoticesMatchTheHandMadeImages)
{
    const Bytes headerOnly = {0x8F, 0x1D};   // notice 143/29 of 2 bytes
    EXPECT_TRUE(SameBytes(headerOnly, tools::WriteOfferEndNotice(false, 42)));
    EXPECT_EQ(0, Decoded<S_NTF_143_29>(headerOnly).offerId);

    const Bytes withId = {0x8F, 0x1D, 0x00, 0x00, 0x00, 0x2A};   // offer id 42
    EXPECT_TRUE(SameBytes(withId, tools::WriteOfferEndNotice(true, 42)));
    EXPECT_EQ(42, Decoded<S_NTF_143_29>(withId).offerId);

    const Bytes endMark = {0x8F, 0x1E, 0x00, 0x01, 0x00, 0x02};   // notice 143/30, actor 0x10002
    EXPECT_TRUE(SameBytes(endMark, tools::WriteEndMarkNotice(0x10002)));
    EXPECT_EQ(0x10002, Decoded<S_NTF_143_30>(endMark).actorId);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
