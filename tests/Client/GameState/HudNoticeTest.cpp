// HUD notice messages carry the record words their type names, to the HUD task of the type.
#include "Client/GameState/HudNotice.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Builds HUD notice messages from a five-word record and checks their address, parameters and
// delivery fields. The type travels in parameter 0 and the chosen record words follow, packed from
// parameter 1 with zeros behind them. A type outside the range yields no message.
TEST(HudNotice, EachTypeTakesItsRecordWords)
{
    // Each word is 100 plus its position, so an expected word names its source: for type 1 the 103
    // is record[3].
    const int32_t record[5] = {100, 101, 102, 103, 104};
    struct {
        int32_t type;
        S_TASK_ADDRESS target;
        int32_t words[5];
    } cases[] = {
        {1, kTaskHudRoot, {103, 0, 0, 0, 0}},
        {2, kTaskBenchmarkScore, {100, 101, 103, 104, 0}},
        {4, kTaskBenchmarkScore, {100, 101, 102, 103, 104}},
        {6, kTaskBenchmarkScore, {101, 102, 0, 0, 0}},
        {8, kTaskBenchmarkScore, {100, 102, 103, 0, 0}},
        {9, kTaskHudRoot, {100, 101, 102, 0, 0}},
        {10, kTaskHudRoot, {102, 104, 0, 0, 0}},
        {11, kTaskBenchmarkScore, {100, 101, 102, 104, 0}},
    };
    for (const auto& c : cases) {
        S_TASK_MESSAGE msg;
        ASSERT_TRUE(BuildNoticeMessage(msg, c.type, record)) << c.type;
        EXPECT_EQ(msg.nClassCode, c.target.nClassCode) << c.type;
        EXPECT_EQ(msg.nId, c.target.nId) << c.type;
        EXPECT_EQ(msg.nKind, TASK_KIND_DATA);
        EXPECT_EQ(msg.nSubId, kHudNoticeKeptController);
        EXPECT_EQ(static_cast<int32_t>(msg.anParam[0]), c.type);
        // All five places are compared, so a word left over behind the ones a type uses would fail
        // as well.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(static_cast<int32_t>(msg.anParam[1 + i]), c.words[i]) << c.type << " word " << i;
        EXPECT_EQ(static_cast<int32_t>(msg.anParam[6]), 0);
        EXPECT_EQ(msg.nKeep, 1);
        EXPECT_EQ(msg.nDelay, 1);
    }
}

TEST(HudNotice, TypesOutsideOneToElevenMakeNothing)
{
    const int32_t record[5] = {1, 2, 3, 4, 5};
    for (int32_t type : {0, 12, -1}) {
        // The message starts with recognisable values, so the checks below can tell that a refused
        // type leaves it untouched.
        S_TASK_MESSAGE msg(kTaskClassWindowController, 7, 7, 7);
        EXPECT_FALSE(MakeNoticeMessage(record, kHudNoticeSentController, type, msg));
        EXPECT_EQ(msg.nClassCode, kTaskClassWindowController);
        EXPECT_EQ(msg.nSubId, 7);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
