/*
 * Drives a camera setting set through its binary form: byte vectors made by the writer go into the
 * set, and the return value, the lookups by id and two counts are checked. GetCount follows the
 * count the header gave, while GetRecordCount follows the records really held, so the two differ
 * after a repeated id or a failed load. What an earlier load left behind matters too, so several
 * tests load twice into one set. A refused header leaves the old records in place, but a header
 * that is accepted drops them before the new ones are read.
 */
#include "Client/Data/Formats/CameraSettingSet.h"
#include "tools/DataWriters/World/CameraSettingsWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Fields not passed in keep the values of MakeDefaultCameraSetting, so a test names only what it
// checks.
S_CAMERA_SETTING Setting(int32_t id, float farClip, float minPitch, float maxPitch)
{
    S_CAMERA_SETTING s = MakeDefaultCameraSetting();
    s.nId = id;
    s.fFarClip = farClip;
    s.fMinPitch = minPitch;
    s.fMaxPitch = maxPitch;
    return s;
}

// Hands back the set's own result, which the tests expect to be 1 for success and 0 for failure.
int32_t Load(CCameraSettingSet& set, const std::vector<uint8_t>& bytes)
{
    return set.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
}

} // namespace

TEST(CameraSettingSet, RoundTripsEveryFieldOfEveryRecord)
{
    S_CAMERA_SETTING a = Setting(0, 30000.0f, -0.5f, 1.25f);
    a.fNearClip = 12.0f;
    a.fFovDegrees = 40.0f;
    a.fDistanceFactor = 0.75f;
    a.fMinDistance = 3.0f;
    a.fMaxDistance = 900.0f;
    // The negative id shows that ids are looked up as signed values, not as indices.
    const S_CAMERA_SETTING b = Setting(-7, 1234.5f, -1.0f, 0.25f);
    const std::vector<uint8_t> bytes = tools::WriteCameraSettings({a, b});
    // A 12-byte header and 36 bytes a record, one four-byte id and eight four-byte floats: 12 + 2
    // * 36 = 84.
    ASSERT_EQ(12u + 2 * 36u, bytes.size());

    CCameraSettingSet set;
    ASSERT_EQ(1, Load(set, bytes));
    EXPECT_EQ(2, set.GetCount());
    EXPECT_EQ(2u, set.GetRecordCount());
    const S_CAMERA_SETTING* ra = set.Find(0);
    ASSERT_NE(nullptr, ra);
    EXPECT_EQ(30000.0f, ra->fFarClip);
    EXPECT_EQ(12.0f, ra->fNearClip);
    EXPECT_EQ(40.0f, ra->fFovDegrees);
    EXPECT_EQ(0.75f, ra->fDistanceFactor);
    EXPECT_EQ(-0.5f, ra->fMinPitch);
    EXPECT_EQ(1.25f, ra->fMaxPitch);
    EXPECT_EQ(3.0f, ra->fMinDistance);
    EXPECT_EQ(900.0f, ra->fMaxDistance);
    const S_CAMERA_SETTING* rb = set.Find(-7);
    ASSERT_NE(nullptr, rb);
    EXPECT_EQ(1234.5f, rb->fFarClip);
    EXPECT_EQ(nullptr, set.Find(1));
}

TEST(CameraSettingSet, FreshSetHasVersion0100AndNoRecords)
{
    CCameraSettingSet set;
    // Stored low byte first, the value reads 30 31 30 30 in memory, the characters "0100".
    EXPECT_EQ(0x30303130u, set.GetVersion());
    EXPECT_EQ(0, set.GetCount());
    EXPECT_EQ(nullptr, set.Find(0));
}

TEST(CameraSettingSet, TwelveByteHeaderWithCountZeroLoadsEmpty)
{
    CCameraSettingSet set;
    // One record goes in first, so the empty load has something to remove.
    ASSERT_EQ(1, Load(set, tools::WriteCameraSettings({Setting(0, 1.0f, 0.0f, 0.0f)})));
    ASSERT_EQ(1, Load(set, tools::WriteCameraSettingsHeader(0)));
    EXPECT_EQ(0, set.GetCount());
    EXPECT_EQ(0u, set.GetRecordCount());
}

TEST(CameraSettingSet, CountWithoutRecordBytesFails)
{
    CCameraSettingSet set;
    EXPECT_EQ(0, Load(set, tools::WriteCameraSettingsHeader(2)));
    EXPECT_EQ(0u, set.GetRecordCount());
    // A count far beyond the bytes fails at the first missing record, allocating nothing more.
    EXPECT_EQ(0, Load(set, tools::WriteCameraSettingsHeader(0x7FFFFFFF)));
}

TEST(CameraSettingSet, RecordCutShortFailsButKeepsTheRecordsBeforeIt)
{
    std::vector<uint8_t> bytes = tools::WriteCameraSettings({Setting(4, 100.0f, 0.0f, 0.0f), Setting(5, 200.0f, 0.0f, 0.0f)});
    // Leaves 83 of 84 bytes: record 4 is whole, record 5 has 35 of its 36 bytes.
    bytes.resize(bytes.size() - 1);
    CCameraSettingSet set;
    EXPECT_EQ(0, Load(set, bytes));
    ASSERT_NE(nullptr, set.Find(4));
    EXPECT_EQ(nullptr, set.Find(5));
}

TEST(CameraSettingSet, BytesAfterTheCountedRecordsAreLeftUnread)
{
    CCameraSettingSet set;
    std::vector<uint8_t> bytes = tools::WriteCameraSettings({Setting(4, 321.0f, 0, 0), Setting(5, 654.0f, 0, 0)});
    // The header counts one record: the second record's bytes follow it unread.
    bytes[8] = 1;
    EXPECT_EQ(1, Load(set, bytes));
    EXPECT_EQ(nullptr, set.Find(5));
    ASSERT_NE(nullptr, set.Find(4));
    EXPECT_FLOAT_EQ(321.0f, set.Find(4)->fFarClip);
}

// The first eight bytes, magic and version, are enough for the header to be accepted. The count
// fills bytes 8 to 11, so at these lengths it is missing or incomplete and is not taken over.
TEST(CameraSettingSet, HeaderOfEightToElevenBytesKeepsThePreviousCount)
{
    for (size_t length = 8; length <= 11; ++length) {
        SCOPED_TRACE(length);
        // The count 5 would show if part of it were used: at length 9 its low byte is already
        // present.
        std::vector<uint8_t> bytes = tools::WriteCameraSettingsHeader(5);
        bytes.resize(length);
        CCameraSettingSet fresh;
        EXPECT_EQ(1, Load(fresh, bytes));
        EXPECT_EQ(0, fresh.GetCount());

        // A set that last loaded count 0 keeps it; one that last loaded two records keeps
        // the count 2 and so fails for want of record bytes.
        CCameraSettingSet emptied;
        ASSERT_EQ(1, Load(emptied, tools::WriteCameraSettingsHeader(0)));
        EXPECT_EQ(1, Load(emptied, bytes));
        CCameraSettingSet loaded;
        ASSERT_EQ(1, Load(loaded, tools::WriteCameraSettings({Setting(1, 1.0f, 0, 0), Setting(2, 1.0f, 0, 0)})));
        EXPECT_EQ(0, Load(loaded, bytes));
        EXPECT_EQ(2, loaded.GetCount());
        // The two old records are gone although the load failed, because this header was accepted.
        EXPECT_EQ(0u, loaded.GetRecordCount());
    }
}

TEST(CameraSettingSet, LaterRecordWithTheSameIdReplacesTheEarlier)
{
    CCameraSettingSet set;
    ASSERT_EQ(1, Load(set, tools::WriteCameraSettings({Setting(0, 111.0f, 0, 0), Setting(0, 222.0f, 0, 0)})));
    // The count stays at the header's 2 although both records share one entry.
    EXPECT_EQ(2, set.GetCount());
    EXPECT_EQ(1u, set.GetRecordCount());
    ASSERT_NE(nullptr, set.Find(0));
    EXPECT_EQ(222.0f, set.Find(0)->fFarClip);
}

TEST(CameraSettingSet, RejectsWrongMagicWrongVersionShortAndNullBuffers)
{
    const std::vector<uint8_t> good = tools::WriteCameraSettings({Setting(0, 1.0f, 0, 0)});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> badMagic = good;
    badMagic[3] = 'X';
    std::vector<uint8_t> badVersion = good;
    // Turns version 0100 into 0101; only the last character differs.
    badVersion[7] = '1';
    std::vector<uint8_t> seven = good;
    seven.resize(7);
    const Case cases[] = {{"magic", badMagic}, {"version", badVersion}, {"seven bytes", seven}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCameraSettingSet set;
        // The good load gives the refused one records it could wrongly drop.
        ASSERT_EQ(1, Load(set, good));
        EXPECT_EQ(0, Load(set, c.bytes));
        // A rejected header leaves the records of the last load alone.
        EXPECT_NE(nullptr, set.Find(0));
    }
    CCameraSettingSet set;
    EXPECT_EQ(0, set.Load(nullptr, 100));
    EXPECT_EQ(0, set.Load(good.data(), -1));
}

TEST(CameraSettingSet, ClearFreesEveryRecord)
{
    CCameraSettingSet set;
    ASSERT_EQ(1, Load(set, tools::WriteCameraSettings({Setting(3, 1.0f, 0, 0)})));
    set.Clear();
    EXPECT_EQ(nullptr, set.Find(3));
    EXPECT_EQ(0u, set.GetRecordCount());
}

}  // namespace CALYXO_TEST_FILE
