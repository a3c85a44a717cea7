// Curves and texture frame sequencers on writer-made records.
#include "Client/3D_Engine/Effect/EffectCurve.h"
#include "Client/3D_Engine/Effect/EffectFrameSequencer.h"
#include "tools/DataWriters/Effects/EffectStreamAssembler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace qel2;

namespace {

// A curve record made by the writer, aligned for use in place.
struct SCurveImage {
    std::vector<uint32_t> words;
    SCurveImage(int32_t kind, const std::vector<float>& p)
    {
        tools::CEffectImageBuilder b;
        tools::WriteCurve(b, kind, p);
        const std::vector<uint8_t> bytes = b.Finish();
        // Finish must give a multiple of four bytes: the division drops a remainder, yet the copy
        // below still writes the full byte count.
        words.resize(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(words.data()); }
    // Gives a writable record inside the buffer, so changes made through it, such as Activate
    // setting nActive, can be read back from the same image. The reference lasts as long as words
    // is not resized.
    S_CURVE& Curve() { return *reinterpret_cast<S_CURVE*>(words.data()); }
};

} // namespace

TEST(EffectCurveTest, CurvesFollowTheirStagesAtTheEdges)
{
    struct SCase {
        const char* name;
        int32_t kind;
        std::vector<float> p;
        float cur, t, s, dt, expected;
    };
    const float kInf = INFINITY;
    (void)kInf;
    // A simple curve's four parameters are start time, rate, first value and then rise or target.
    // The ramp {0, 2, 1, 3} at 0.25 gives 1 + 3 x (0.25 x 2) = 2.5. An approach moves from cur to
    // target - (target - cur) / (1 + rate x dt): from 5 toward 10 with rate 1 and dt 0.5 that is
    // 10 - 5 / 1.5. If the start lies inside the step, it begins at the first value and counts
    // just the time since the start, 0.2 at time 1.2. Scaling multiplies the first value and
    // target but not cur.
    const std::vector<SCase> cases = {
        {"ramp before it starts", CV_RAMP, {0, 2, 1, 3}, 0, -1, 1, 0.1f, 1.0f},
        {"ramp halfway", CV_RAMP, {0, 2, 1, 3}, 0, 0.25f, 1, 0.1f, 2.5f},
        {"ramp at its end", CV_RAMP, {0, 2, 1, 3}, 0, 0.5f, 1, 0.1f, 4.0f},
        {"ramp after its end", CV_RAMP, {0, 2, 1, 3}, 0, 9, 1, 0.1f, 4.0f},
        {"smooth ramp halfway", CV_SMOOTH, {0, 2, 0, 1}, 0, 0.25f, 1, 0.1f, 0.5f},
        {"approach before its start gives the start value", CV_APPROACH, {1, 1, 0, 10}, 5, 0.2f, 1, 0.5f, 0.0f},
        {"approach whose start lies inside the step", CV_APPROACH, {1, 1, 0, 10}, 5, 1.2f, 1, 0.5f, 10.0f - 10.0f / 1.2f},
        {"approach after the step", CV_APPROACH, {1, 1, 0, 10}, 5, 3, 1, 0.5f, 10.0f - 5.0f / 1.5f},
        {"scaled approach starts at the scaled value", CV_APPROACH, {1, 1, 3, 10}, 5, 0.2f, 2, 0.5f, 6.0f},
        {"scaled approach keeps cur unscaled", CV_APPROACH, {1, 1, 0, 10}, 5, 3, 2, 0.5f, 20.0f - 15.0f / 1.5f},
        {"a rate of 0 holds the value", CV_APPROACH, {1, 0, 0, 10}, 5, 3, 1, 0.5f, 5.0f},
        {"second approach well after the switch", CV_APPROACH_THEN_APPROACH, {0, 1, 1, 2, 0, 4, 8}, 3, 5, 1, 0.5f, 8.0f - 5.0f / 2.0f},
        {"ramp then approach inside the ramp", CV_RAMP_THEN_APPROACH, {0, 1, 2, 1, 1, 2, 9}, 0, 0.5f, 1, 0.1f, 2.0f},
        {"two ramps add", CV_RAMP_RAMP, {0, 1, 0, 0.5f, 1, 2, 4}, 0, 1, 1, 0.1f, 5.0f},
        {"approach then ramp after the switch", CV_APPROACH_THEN_RAMP, {0, 1, -1, 1, 0, 2, 4}, 9, 1.5f, 1, 0.1f, 4.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SCurveImage img(c.kind, c.p);
        // The record is checked before it is evaluated in place, so a case with a malformed image
        // stops here.
        ASSERT_TRUE(ValidateCurve(img.Bytes(), uint32_t(img.words.size() * 4), 0));
        // A scale of 1 marks the cases that go through Evaluate; the others go through
        // EvaluateScaled.
        const float v = c.s == 1.0f ? img.Curve().Evaluate(c.cur, c.t, c.dt) : img.Curve().EvaluateScaled(c.cur, c.t, c.s, c.dt);
        EXPECT_NEAR(v, c.expected, 1e-5f);
    }
    SCurveImage ramp(CV_RAMP, {0, 2, 1, 3});
    // A rate of 2 makes the ramp last 1 / 2 = 0.5, and the end itself no longer counts as active.
    EXPECT_TRUE(ramp.Curve().IsActive(0.49f));
    EXPECT_FALSE(ramp.Curve().IsActive(0.5f));
    // With a rate of 0 the duration is infinite, so even a time of 1e30 is still within it.
    SCurveImage still(CV_APPROACH, {1, 0, 0, 10});
    EXPECT_TRUE(still.Curve().IsActive(1e30f)) << "8 / 0 never ends";
    // Kind 12 is refused because of its number, before any parameters could matter.
    SCurveImage bad(12, {});
    EXPECT_FALSE(ValidateCurve(bad.Bytes(), uint32_t(bad.words.size() * 4), 0));
    EXPECT_FALSE(ValidateCurve(ramp.Bytes(), 40, 0)) << "a record cut short";
}

TEST(EffectCurveTest, ActivateAndDeactivateFollowTheFlag)
{
    // The helpers are static and take a pointer. The flag is read back through the same image,
    // which shows that they change the record itself.
    SCurveImage img(CV_RAMP, {});
    S_CURVE::Activate(&img.Curve());
    EXPECT_EQ(img.Curve().nActive, 1);
    S_CURVE::Deactivate(&img.Curve());
    EXPECT_EQ(img.Curve().nActive, 0);
}

namespace {

// Holds a frame sequencer record in 32-bit words. Rectangle i is {i, 0, i + 1, 1}, so its first
// float gives away which frame was picked.
struct SSequencerImage {
    std::vector<uint32_t> words;
    // The rate is passed as a raw word because its type depends on the kind: the per-second and
    // over-life kinds are given the bits of a float, the per-update kind a plain integer.
    SSequencerImage(int32_t kind, uint32_t rateWord, uint32_t n)
    {
        tools::CEffectImageBuilder b;
        std::vector<float> rects;
        for (uint32_t i = 0; i < n; ++i)
            rects.insert(rects.end(), {float(i), 0.0f, float(i) + 1.0f, 1.0f});
        tools::WriteFrameSequencer(b, kind, rateWord, rects);
        const std::vector<uint8_t> bytes = b.Finish();
        words.resize(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    // Const is enough because Update writes its result to the S_FRAME_STATE, not to the record.
    const S_FRAME_SEQUENCER& Seq() const { return *reinterpret_cast<const S_FRAME_SEQUENCER*>(words.data()); }
    // Gives the size of the accepted record in bytes, or 0 when it is refused.
    uint32_t Validate() const
    {
        return ValidateFrameSequencer(reinterpret_cast<const uint8_t*>(words.data()), uint32_t(words.size() * 4), 0);
    }
};

} // namespace

TEST(EffectCurveTest, FrameSequencersPickFramesByTheirKind)
{
    SSequencerImage perSecond(FS_PER_SECOND, tools::FloatBits(10.0f), 4);
    // A header of 16 bytes and four rectangles of 16 bytes each.
    ASSERT_EQ(perSecond.Validate(), 16u + 64u);
    S_FRAME_STATE s = {};
    // The start of 3 is added to age x 10 and the sum wraps at 4 frames. Age 0.1 gives 3 + 1 = 4,
    // so frame 0, and age 0.4 gives 3 + 4 = 7, so frame 3 again.
    perSecond.Seq().Init(&s, 3);
    std::vector<uint32_t> frames;
    for (float age : {0.0f, 0.1f, 0.2f, 0.3f, 0.4f}) {
        s.fAge = age;
        perSecond.Seq().Update(&s);
        frames.push_back(s.nCurrent);
    }
    EXPECT_EQ(frames, (std::vector<uint32_t>{3, 0, 1, 2, 3}));

    SSequencerImage overLife(FS_OVER_LIFE, tools::FloatBits(4.0f), 4);
    for (float life : {0.5f, 3.0f}) {
        frames.clear();
        overLife.Seq().Init(&s, 0);
        s.fLife = life;
        for (int i = 0; i < 4; ++i) {
            // Takes the middle of each quarter of the life, away from rounding at the borders. Age
            // / life x 4 is i + 0.5, which truncates to frame i for both lives.
            s.fAge = life * (float(i) + 0.5f) / 4.0f;
            overLife.Seq().Update(&s);
            frames.push_back(s.nCurrent);
        }
        EXPECT_EQ(frames, (std::vector<uint32_t>{0, 1, 2, 3})) << life;
    }

    // Here the rate is the number of updates each frame stays. The frame is read before the
    // update, so the list begins with the start frame and shows each one twice before it wraps
    // after frame 2.
    SSequencerImage perUpdate(FS_PER_UPDATE, 2, 3);
    perUpdate.Seq().Init(&s, 0);
    frames.clear();
    for (int i = 0; i < 7; ++i) {
        frames.push_back(uint32_t(perUpdate.Seq().GetRect(s.nCurrent)[0]));
        perUpdate.Seq().Update(&s);
    }
    EXPECT_EQ(frames, (std::vector<uint32_t>{0, 0, 1, 1, 2, 2, 0}));
    // Four updates at two per frame lead to frame 2, which agrees with entry 4 of the list above.
    // Wrapping 4 by the three frames would give 1 instead.
    EXPECT_EQ(perUpdate.Seq().StartFrame(4), 2u);

    SSequencerImage fixed(FS_FIXED, 0, 4);
    // 5 wraps by the 4 frames to 1, and the rectangle of frame 1 starts at 1.0.
    fixed.Seq().Init(&s, 5);
    EXPECT_EQ(s.nStart, 1u) << "a start above n wraps";
    EXPECT_EQ(fixed.Seq().GetRect(s.nCurrent)[0], 1.0f);
    // A fixed sequencer takes no notice of age.
    s.fAge = 100.0f;
    fixed.Seq().Update(&s);
    EXPECT_EQ(s.nCurrent, 1u);
    // A huge age does not overflow into undefined behaviour: the low 32 bits of the product.
    s.fAge = 1e30f;
    perSecond.Seq().Update(&s);
    // The exact frame is left open. What matters is that it stays below the count, because it is
    // used as an index into the rectangles.
    EXPECT_LT(s.nCurrent, 4u);
}

TEST(EffectCurveTest, TheSequencerCheckRefusesZeroCountsZeroRatesAndShortRecords)
{
    // With no frames there is nothing to wrap to, and a per-update rate of 0 gives no length for a
    // frame. The third record is refused for its kind, 4.
    EXPECT_EQ(SSequencerImage(FS_PER_SECOND, tools::FloatBits(1.0f), 0).Validate(), 0u);
    EXPECT_EQ(SSequencerImage(FS_PER_UPDATE, 0, 3).Validate(), 0u);
    EXPECT_EQ(SSequencerImage(4, 0, 3).Validate(), 0u);
    SSequencerImage shortOne(FS_FIXED, 0, 2);
    // Word 3 is the rectangle count. Three rectangles need 16 + 48 = 64 bytes, but the record has
    // 16 + 32 = 48.
    shortOne.words[3] = 3;   // claims three rectangles, holds two
    EXPECT_EQ(shortOne.Validate(), 0u);
}

}  // namespace CALYXO_TEST_FILE
