// The colour fades of actor models: one pulse per fade, removed when it has run, later fades
// over earlier ones, and a pool that never allocates.
#include <gtest/gtest.h>

#include <vector>

#include "Client/Actor/Models/ColorFadeList.h"

namespace CALYXO_TEST_FILE {

namespace {

constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr float kClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr float kTolerance = 0.01f;

class ColorFadeListTest : public ::testing::Test {
protected:
    void SetUp() override { InitColorFadePool(); }
    void TearDown() override
    {
        m_List.Clear();
        m_Other.Clear();
    }
    std::vector<float> Evaluate(float dt)
    {
        float out[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        m_List.Evaluate(dt, out);
        return {out[0], out[1], out[2], out[3]};
    }

    CColorFadeList m_List;
    CColorFadeList m_Other;
};

TEST_F(ColorFadeListTest, AFadeOfTwoSecondsPulsesOnceAndIsRemovedAtItsEnd)
{
    struct Step {
        float dt;
        float alpha;   // the pulse's weight: the to colour's alpha times it
        bool active;
    };
    // From clear to red: at 0.5 s the weight is 0.5, at 1.0 s 1, at 1.5 s 0.5, at 2.0 s gone.
    const Step steps[] = {{0.5f, 0.5f, true}, {0.5f, 1.0f, true}, {0.5f, 0.5f, true}, {0.5f, 0.0f, false}};
    ASSERT_NE(nullptr, m_List.Add(kClear, kRed, 2.0f));
    float time = 0.0f;
    for (const Step& s : steps) {
        time += s.dt;
        const std::vector<float> out = Evaluate(s.dt);
        EXPECT_NEAR(s.alpha, out[3], kTolerance) << time;
        // The red channel swings with the weight as the alpha does; the division by the alpha
        // undoes the compositing's own scaling by it.
        EXPECT_NEAR(s.alpha, out[0], kTolerance) << time;
        EXPECT_NEAR(0.0f, out[2], kTolerance) << time;
        EXPECT_EQ(s.active, m_List.IsActive()) << time;
    }
    EXPECT_EQ(kColorFadePoolSize, CountFreeColorFades());
}

TEST_F(ColorFadeListTest, TheLaterOfTwoOpaqueFadesCoversTheEarlierOne)
{
    m_List.Add(kRed, kRed, 0.0f);
    m_List.Add(kBlue, kBlue, 0.0f);
    const std::vector<float> out = Evaluate(0.1f);
    EXPECT_NEAR(0.0f, out[0], kTolerance);
    EXPECT_NEAR(1.0f, out[2], kTolerance);
    EXPECT_NEAR(1.0f, out[3], kTolerance);
}

TEST_F(ColorFadeListTest, WithoutAnActiveFadeTheAlphaIsZeroAndTheColourIsNotDivided)
{
    EXPECT_FALSE(m_List.IsActive());
    const std::vector<float> out = Evaluate(0.1f);
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}), out);
}

TEST_F(ColorFadeListTest, ANegativeDurationRepeatsItsPulseUntilRemoved)
{
    S_COLOR_FADE* node = m_List.Add(kClear, kRed, -1.0f);
    ASSERT_NE(nullptr, node);
    for (int i = 0; i < 8; ++i)
        Evaluate(0.5f);
    EXPECT_TRUE(m_List.IsActive());
    EXPECT_NEAR(1.0f, Evaluate(0.5f)[3], kTolerance);   // 4.5 s: the pulse's peak again
    EXPECT_FALSE(m_Other.Remove(node));
    EXPECT_TRUE(m_List.Remove(node));
    EXPECT_FALSE(m_List.IsActive());
}

TEST_F(ColorFadeListTest, RemovingTheTailKeepsTheListLinked)
{
    S_COLOR_FADE* first = m_List.Add(kRed, kRed, 0.0f);
    S_COLOR_FADE* second = m_List.Add(kBlue, kBlue, 0.0f);
    ASSERT_TRUE(m_List.Remove(second));
    EXPECT_NEAR(1.0f, Evaluate(0.1f)[0], kTolerance);
    S_COLOR_FADE* third = m_List.Add(kBlue, kBlue, 0.0f);
    EXPECT_NEAR(1.0f, Evaluate(0.1f)[2], kTolerance);
    EXPECT_TRUE(m_List.Remove(first));
    EXPECT_TRUE(m_List.Remove(third));
    EXPECT_FALSE(m_List.IsActive());
}

TEST_F(ColorFadeListTest, AnEmptyPoolRefusesTheFadeWithoutTouchingTheList)
{
    for (int i = 0; i < kColorFadePoolSize; ++i)
        ASSERT_NE(nullptr, m_List.Add(kRed, kRed, 0.0f)) << i;
    EXPECT_EQ(0, CountFreeColorFades());
    EXPECT_EQ(nullptr, m_Other.Add(kBlue, kBlue, 0.0f));
    EXPECT_FALSE(m_Other.IsActive());
    m_List.Clear();
    EXPECT_EQ(kColorFadePoolSize, CountFreeColorFades());
}

TEST_F(ColorFadeListTest, PackColorTruncatesEachChannelIntoArgb)
{
    struct Case {
        float rgba[4];
        uint32_t packed;
    };
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f, 1.0f}, 0xFFFF0000u},
        {{0.0f, 0.5f, 1.0f, 0.5f}, 0x7F007FFFu},
        {{0.999f, 0.0f, 0.0f, 0.0f}, 0x00FE0000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.packed, PackColor(c.rgba)) << std::hex << c.packed;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
