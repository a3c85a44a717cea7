// Golden image of a motion interruption rule file: the writer reproduces it byte for byte and the
// program's reader reads its rules back and answers by them.
#include "GoldenImage.h"

#include "Client/Data/Formats/MotionInterruptRules.h"
#include "tools/DataWriters/Models/MotionInterruptRulesWriter.h"

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// Two rules: the sitting idle (42, 6, 1) is not cut off by groups 56..73 of id 8; any idle
// (42, 6) is cut off by the blows 349..350 of id 6.
const Bytes kRulesFile = {
    'M', 'I', 'R', ' ',           // 0  magic
    '0', '1', '0', '0',           // 4  version
    0x02, 0x00, 0x00, 0x00,       // 8  two rules
    0x2A, 0x00,                   // 12 rule 0: playing groups from 42
    0x2A, 0x00,                   // 14          to 42
    0x06,                         // 16          id 6
    0x01,                         // 17          mode 1
    0x38, 0x00,                   // 18          request groups from 56
    0x49, 0x00,                   // 20          to 73
    0x08,                         // 22          id 8
    0xFF,                         // 23          any mode
    0x00,                         // 24          may not cut it off
    0x00, 0x00, 0x00,             // 25          zero
    0x2A, 0x00,                   // 28 rule 1: playing groups from 42
    0x2A, 0x00,                   // 30          to 42
    0x06,                         // 32          id 6
    0xFF,                         // 33          any mode
    0x5D, 0x01,                   // 34          request groups from 349
    0x5E, 0x01,                   // 36          to 350
    0x06,                         // 38          id 6
    0xFF,                         // 39          any mode
    0x01,                         // 40          may cut it off
    0x00, 0x00, 0x00,             // 41          zero
};

std::vector<tools::S_MIR_RULE> GoldenRules()
{
    tools::S_MIR_RULE sit;
    sit.playingFirst = sit.playingLast = 42;
    sit.playingId = 6;
    sit.playingMode = 1;
    sit.requestFirst = 56;
    sit.requestLast = 73;
    sit.requestId = 8;
    sit.mayCut = false;
    tools::S_MIR_RULE blow;
    blow.playingFirst = blow.playingLast = 42;
    blow.playingId = 6;
    blow.requestFirst = 349;
    blow.requestLast = 350;
    blow.requestId = 6;
    blow.mayCut = true;
    return {sit, blow};
}

} // namespace

TEST(MotionInterruptRulesGolden, WriterReproducesTheImage)
{
    EXPECT_TRUE(SameBytes(kRulesFile, tools::WriteMotionInterruptRules(GoldenRules())));
}

TEST(MotionInterruptRulesGolden, ReaderReadsEveryFieldAndAnswersByTheFirstMatchingRule)
{
    CMotionInterruptRules rules;
    ASSERT_EQ(1, rules.Load(kRulesFile.data(), kRulesFile.size()));
    ASSERT_EQ(2u, rules.GetRules().size());
    const S_MOTION_INTERRUPT_RULE& r = rules.GetRules()[0];
    EXPECT_EQ(42, r.nCurrentFirstGroup);
    EXPECT_EQ(42, r.nCurrentLastGroup);
    EXPECT_EQ(6, r.nCurrentId);
    EXPECT_EQ(1, r.nCurrentMode);
    EXPECT_EQ(56, r.nRequestFirstGroup);
    EXPECT_EQ(73, r.nRequestLastGroup);
    EXPECT_EQ(8, r.nRequestId);
    EXPECT_EQ(255, r.nRequestMode);
    EXPECT_EQ(0, r.nAnswer);
    EXPECT_EQ(349, rules.GetRules()[1].nRequestFirstGroup);
    EXPECT_EQ(1, rules.GetRules()[1].nAnswer);

    struct S_CASE {
        int32_t playing[3];
        int32_t request[3];
        bool mayCut;
    };
    const S_CASE cases[] = {
        {{42, 6, 1}, {69, 8, 0}, false},   // a walk does not pull a sitter up
        {{42, 6, 1}, {73, 8, 2}, false},
        {{42, 6, 1}, {74, 8, 0}, true},    // past the last group
        {{42, 6, 1}, {69, 6, 0}, true},    // another id
        {{42, 6, 0}, {69, 8, 0}, true},    // a standing idle may walk off
        {{42, 6, 0}, {349, 6, 0}, true},   // a blow cuts off the idle
        {{320, 6, 0}, {69, 8, 0}, true},   // no rule: allowed
    };
    for (const S_CASE& c : cases)
        EXPECT_EQ(c.mayCut, rules.MayInterrupt(c.playing, c.request))
            << c.playing[0] << "/" << c.playing[2] << " by " << c.request[0] << "/" << c.request[1];
}

TEST(MotionInterruptRulesGolden, MalformedImagesAreRefusedAndLeaveNoRules)
{
    struct S_CASE {
        const char* name;
        size_t offset;   // byte changed (ignored when cut)
        uint8_t value;
        size_t cut;      // bytes dropped from the end
        int extra;       // bytes added at the end
    };
    const S_CASE cases[] = {
        {"magic", 0, 'X', 0, 0},      {"version", 7, '1', 0, 0},   {"count too large", 8, 3, 0, 0},
        {"count negative", 11, 0x80, 0, 0}, {"short", 0, 0, 1, 0}, {"trailing byte", 0, 0, 0, 1},
        {"groups reversed", 14, 0x29, 0, 0}, {"answer 2", 24, 2, 0, 0}, {"padding", 26, 1, 0, 0},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = kRulesFile;
        if (c.cut)
            b.resize(b.size() - c.cut);
        else if (c.extra)
            b.push_back(0);
        else
            b[c.offset] = c.value;
        CMotionInterruptRules rules;
        ASSERT_EQ(1, rules.Load(kRulesFile.data(), kRulesFile.size()));
        EXPECT_EQ(0, rules.Load(b.data(), b.size()));
        EXPECT_TRUE(rules.IsEmpty());
    }
    CMotionInterruptRules rules;
    EXPECT_EQ(0, rules.Load(nullptr, 40));
    const Bytes empty = tools::WriteMotionInterruptRules({});
    EXPECT_EQ(1, rules.Load(empty.data(), empty.size()));
    const int32_t sit[3] = {42, 6, 1}, walk[3] = {69, 8, 0};
    EXPECT_TRUE(rules.MayInterrupt(sit, walk));
}

}  // namespace CALYXO_TEST_FILE
