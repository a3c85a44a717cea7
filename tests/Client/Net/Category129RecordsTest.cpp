// Category-129 notices and category-1 records: golden bytes to fields, and the wire size of each.
#include "Client/Net/Messages/Category1.h"
#include "Client/Net/Messages/Category129.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds hand-written byte sequences, with integers high byte first, to the decoder and checks the
// resulting fields. Records that should decode pass through the template below, which expects
// success, a computed size equal to the input length and the type's own category and id, then
// returns the record for field checks. Its expectations do not stop the test, so a record comes
// back even after a failed decode.
template <class R>
R DecodeGolden(const Bytes& data)
{
    R rec;
    ConstructRecord(rec);
    EXPECT_EQ(DecodeRecord(rec, data.data(), static_cast<int>(data.size())), 0) << int(R::kId);
    EXPECT_EQ(GetRecordSize(rec), static_cast<int>(data.size())) << int(R::kId);
    EXPECT_EQ(rec.category, R::kCategory);
    EXPECT_EQ(rec.id, R::kId);
    return rec;
}

} // namespace

TEST(Category129Records, FixedLayoutsDecodeFromGoldenBytes)
{
    EXPECT_EQ(DecodeGolden<S_NTF_129_1>({129, 1, 0, 0, 2, 0x72}).code, 626);
    DecodeGolden<S_NTF_129_6>({129, 6});
    const auto n29 = DecodeGolden<S_NTF_129_29>({129, 29, 0, 0, 0, 7, 0x80, 0, 0, 1});
    EXPECT_EQ(n29.actorId, 7);
    EXPECT_EQ(n29.stateWord, 0x80000001u);
    // FF FF FF FE has to come out as -2, so amount is read as signed, while stateWord above keeps
    // its top bit as an unsigned value.
    const auto n35 = DecodeGolden<S_NTF_129_35>({129, 35, 0xFF, 0xFF, 0xFF, 0xFE, 3, 9});
    EXPECT_EQ(n35.amount, -2);
    EXPECT_EQ(n35.mode, 3);
    EXPECT_EQ(n35.value, 9);
    const auto n37 = DecodeGolden<S_NTF_129_37>({129, 37, 0, 0, 1, 0, 0xAB, 0xCD});
    EXPECT_EQ(n37.actorId, 256);
    EXPECT_EQ(n37.flagsWord, 0xABCD);
    DecodeGolden<S_NTF_129_50>({129, 50});
    const auto n54 = DecodeGolden<S_NTF_129_54>({129, 54, 0, 0, 0, 1, 2, 3});
    EXPECT_EQ(n54.relationCode, 2);
    EXPECT_EQ(n54.value, 3);
    const auto n59 = DecodeGolden<S_NTF_129_59>({129, 59, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4});
    EXPECT_EQ(n59.markerValue, 1);
    EXPECT_EQ(n59.z, 4);
    EXPECT_EQ(DecodeGolden<S_NTF_129_60>({129, 60, 0, 0, 0, 5}).value, 5);
    EXPECT_EQ(DecodeGolden<S_NTF_129_61>({129, 61, 0x0F, 0xA0}).actorIndex, 4000);
    EXPECT_EQ(DecodeGolden<S_NTF_129_65>({129, 65, 0, 0, 0, 6}).value, 6);
    DecodeGolden<S_NTF_129_67>({129, 67});
    DecodeGolden<S_NTF_129_70>({129, 70});
}

TEST(Category129Records, TextNoticesKeepTheirParts)
{
    const auto n64 = DecodeGolden<S_NTF_129_64>({129, 64, 0, 0, 0, 3, 2, 'A', 'b', 0});
    EXPECT_EQ(n64.actorId, 3);
    EXPECT_STREQ(n64.nameFirst.text, "Ab");
    EXPECT_EQ(n64.nameSecond.length, 0);

    // FD announces a four-byte length: 0x0401 is 1025, the longest text accepted. The terminator
    // then sits at index 1025.
    Bytes longText{129, 71, 0xFD, 0x00, 0x00, 0x04, 0x01};
    longText.insert(longText.end(), 1025, 'q');
    const auto n71 = DecodeGolden<S_NTF_129_71>(longText);
    EXPECT_EQ(n71.text.length, 1025);
    EXPECT_EQ(n71.text.text[1025], 0);

    // 0x0402 is 1026, one above the limit. All 1026 characters are present, so -2 comes from the
    // length and not from cut data.
    Bytes tooLong{129, 71, 0xFD, 0x00, 0x00, 0x04, 0x02};
    tooLong.insert(tooLong.end(), 1026, 'q');
    S_NTF_129_71 rec;
    ConstructRecord(rec);
    EXPECT_EQ(DecodeRecord(rec, tooLong.data(), static_cast<int>(tooLong.size())), -2);
    EXPECT_EQ(rec.text.length, 0);
}

TEST(Category1Records, LoginReplyCarriesAccountValue)
{
    // Serial and status take two bytes each, accountValue one.
    const auto r = DecodeGolden<S_RES_1_1>({1, 1, 0x7F, 0xFF, 0, 1, 0x2A});
    EXPECT_EQ(r.serial, 0x7FFF);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.accountValue, 0x2A);
}

}  // namespace CALYXO_TEST_FILE
