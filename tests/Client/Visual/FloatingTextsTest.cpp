// The floating text store: both rings, the balloon line breaking, anchors, ageing, stack
// indexes, depth order and the name rectangles.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Client/Data/UserOptions.h"
#include "Client/Visual/Overlay/FloatingTexts.h"

namespace CALYXO_TEST_FILE {

namespace {

// The tests fill a floating text store with combat texts and chat balloons and check the entries
// and the draw list built from them. Three fixed hooks make the results exact: a character is 7
// pixels wide, cut text ends in three dots and the random number is 0. A text goes into one of two
// rings, ages with each update and is drawn while it lives and its actor has an anchor, so tests
// add texts, set anchors and then update. The option bytes are global and are saved and restored
// around each test.
float MeasureSeven(const wchar_t*, int count)
{
    return 7.0f * static_cast<float>(count);
}

// Its three characters come out of the last line's twenty, which is why a cut balloon shows 17
// characters of text there.
const wchar_t* Continuation()
{
    return L"...";
}

int32_t Zero(int32_t)
{
    return 0;
}

class CFloatingTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // All option bytes are kept, because the tests change some of them and other code in the
        // same process reads the same array.
        std::memcpy(m_anSaved, g_UserOptions.OptionBytes, sizeof m_anSaved);
        for (int i = 19; i <= 28; ++i)
            g_UserOptions.OptionBytes[i] = 1;
        // Byte 29 is the balloon life in seconds. It is read when a line is added, so changing it
        // later affects only new lines.
        g_UserOptions.OptionBytes[29] = 5;
        S_FLOATING_TEXT_HOOKS hooks;
        hooks.pfnMeasure = MeasureSeven;
        hooks.pfnContinuation = Continuation;
        hooks.pfnRandom = Zero;
        m_Texts.SetHooks(hooks);
    }
    void TearDown() override { std::memcpy(g_UserOptions.OptionBytes, m_anSaved, sizeof m_anSaved); }

    static std::vector<std::wstring> Lines(const S_FLOATING_TEXT& e)
    {
        std::vector<std::wstring> lines;
        // In a balloon nValue is the number of lines, while in a combat text it is the number
        // shown. The lines are not stored apart: each is a start and a length within szText.
        for (int i = 0; i < e.nValue; ++i)
            lines.emplace_back(e.szText + e.anLineStart[i], e.anLineLength[i]);
        return lines;
    }
    // Ring positions count from the oldest entry, so the newest is at count - 1. The ring must
    // hold at least one balloon.
    S_FLOATING_TEXT& LastBalloon()
    {
        CFloatingTextRing& ring = m_Texts.GetBalloonRing();
        return ring.At(ring.GetCount() - 1);
    }

    CFloatingTexts m_Texts;
    uint8_t m_anSaved[sizeof g_UserOptions.OptionBytes];
};

TEST_F(CFloatingTextsTest, TheTwoHundredAndFirstTextReplacesTheFirst)
{
    // The ring holds 200 texts. Number 201 overwrites the slot of number 1 and moves the head on
    // to 1, so position 0 now gives 2 and position 199 gives 201.
    for (int i = 1; i <= 201; ++i)
        m_Texts.AddCombatText(7, i, 1);
    CFloatingTextRing& ring = m_Texts.GetCombatRing();
    EXPECT_EQ(ring.GetCount(), 200);
    EXPECT_EQ(ring.GetHead(), 1);
    EXPECT_EQ(ring.At(0).nValue, 2) << "the oldest left is the second";
    EXPECT_EQ(ring.At(199).nValue, 201);
    EXPECT_STREQ(ring.At(199).szText, L"201");
}

TEST_F(CFloatingTextsTest, ExpiredEntriesLeaveFromTheHeadOnly)
{
    m_Texts.AddChatLine(7, L"first", 3, 0);
    // Only the middle balloon gets a life of one second, so it runs out between two that live for
    // five.
    g_UserOptions.OptionBytes[29] = 1;
    m_Texts.AddChatLine(7, L"second", 3, 0);
    g_UserOptions.OptionBytes[29] = 5;
    m_Texts.AddChatLine(7, L"third", 3, 0);
    m_Texts.SetAnchor(7, 100.0f, 100.0f, 90.0f, 0.5f);
    // The first update takes nothing from the lives. The second leaves 3, -1 and 3 seconds, and
    // the third takes 3.5 and ends the two that remain, so the whole ring empties from the head.
    m_Texts.Update(0.5f);   // the frame they came in
    m_Texts.Update(2.0f);
    // The second has run out but sits behind a living head: it stays, invisible.
    EXPECT_EQ(m_Texts.GetBalloonRing().GetCount(), 3);
    EXPECT_EQ(m_Texts.GetDrawList().size(), 2u);
    m_Texts.Update(3.5f);
    EXPECT_EQ(m_Texts.GetBalloonRing().GetCount(), 0);
    // An emptied ring starts again with its head at 0 instead of staying where the last entry left
    // it.
    EXPECT_EQ(m_Texts.GetBalloonRing().GetHead(), 0);
}

TEST_F(CFloatingTextsTest, BalloonLinesBreakAtTwentyCharactersAndAtLineBreaks)
{
    const std::wstring a20(20, L'a'), b20(20, L'b');
    struct {
        const char* name;
        std::wstring text;
        // A line break right after the twentieth character ends that line and adds no empty one,
        // while two breaks in a row do give an empty line. There are at most five lines. 120
        // characters are too many, so the fifth line is 17 characters and the dots; exactly 100
        // fit and get no dots.
        std::vector<std::wstring> lines;
    } const cases[] = {
        {"45 characters", a20 + b20 + L"ccccc", {a20, b20, L"ccccc"}},
        {"break after the twentieth", a20 + L"\n" + L"xyz", {a20, L"xyz"}},
        {"break inside a line", L"ab\ncd\re", {L"ab", L"cd", L"e"}},
        {"empty line between breaks", L"ab\n\ncd", {L"ab", L"", L"cd"}},
        {"exactly twenty", a20, {a20}},
        {"120 characters", std::wstring(120, L'q'),
         {std::wstring(20, L'q'), std::wstring(20, L'q'), std::wstring(20, L'q'), std::wstring(20, L'q'),
          std::wstring(17, L'q') + L"..."}},
        {"five full lines and no more", std::wstring(100, L'r'),
         {std::wstring(20, L'r'), std::wstring(20, L'r'), std::wstring(20, L'r'), std::wstring(20, L'r'),
          std::wstring(20, L'r')}},
    };
    for (const auto& c : cases) {
        m_Texts.AddChatLine(3, c.text.c_str(), 3, 0);
        const S_FLOATING_TEXT& e = LastBalloon();
        EXPECT_EQ(Lines(e), c.lines) << c.name;
        EXPECT_EQ(e.nFlags, 0x103u) << c.name;
        EXPECT_FLOAT_EQ(e.fLife, 5.0f) << c.name;
    }
}

TEST_F(CFloatingTextsTest, BalloonWidthFollowsTheWidestLine)
{
    m_Texts.AddChatLine(3, L"short", 3, 0);
    // Five characters measure 35, and with the 72 that is added to the text that would be 107,
    // below the smallest width of 142.
    EXPECT_EQ(LastBalloon().nWidth, 142) << "35 pixels: the smallest box";
    m_Texts.AddChatLine(3, std::wstring(20, L'w').c_str(), 3, 0);
    // Twenty characters measure 140, which is wide enough for the width to follow the text.
    EXPECT_EQ(LastBalloon().nWidth, 140 + 72);
}

TEST_F(CFloatingTextsTest, LongTextsStayInsideTheEntry)
{
    const std::wstring longText(500, L'z');
    m_Texts.AddChatLine(3, longText.c_str(), 3, 0);
    const S_FLOATING_TEXT& e = LastBalloon();
    // The length has to stay below 128 so that the closing null still fits into the entry's
    // buffer.
    EXPECT_LT(std::wcslen(e.szText), 128u);
    EXPECT_EQ(e.nValue, 5);
    // Format characters in a chat text are shown as they are.
    m_Texts.AddChatLine(3, L"%s%n%d", 3, 0);
    EXPECT_STREQ(LastBalloon().szText, L"%s%n%d");
}

TEST_F(CFloatingTextsTest, ChatLinesFollowTheBalloonOptions)
{
    struct {
        const char* name;
        int32_t chatType;
        int32_t forced;
        // Each row changes one option byte. Type 3 depends on byte 20, type 0 on 24 and type 8 on
        // 22. A forced line depends on byte 28 instead, and is refused with that byte off even
        // though byte 20 is on. Type 9 is refused with every option on.
        int option;
        uint8_t value;
        bool added;
    } const cases[] = {
        {"type 3 shown", 3, 0, 20, 1, true},     {"type 3 hidden", 3, 0, 20, 0, false},
        {"type 0 hidden", 0, 0, 24, 0, false},   {"type 8 shown", 8, 0, 22, 1, true},
        {"type 9 never", 9, 0, 22, 1, false},    {"forced, option on", 3, 1, 28, 1, true},
        {"forced, option off", 3, 1, 28, 0, false},
    };
    for (const auto& c : cases) {
        // All the options are switched back on for each row, so the one byte set next is the only
        // reason a line can be refused.
        for (int i = 19; i <= 28; ++i)
            g_UserOptions.OptionBytes[i] = 1;
        g_UserOptions.OptionBytes[c.option] = c.value;
        const int before = m_Texts.GetBalloonRing().GetCount();
        m_Texts.AddChatLine(3, L"hello", c.chatType, c.forced);
        EXPECT_EQ(m_Texts.GetBalloonRing().GetCount() - before, c.added ? 1 : 0) << c.name;
    }
    const int before = m_Texts.GetBalloonRing().GetCount();
    // An empty text and a null pointer both add nothing.
    m_Texts.AddChatLine(3, L"", 3, 0);
    m_Texts.AddChatLine(3, nullptr, 3, 0);
    EXPECT_EQ(m_Texts.GetBalloonRing().GetCount(), before);
}

TEST_F(CFloatingTextsTest, CombatTextsByDisplayKind)
{
    struct {
        // Kinds 1 to 4 and 9 show the number, and kinds 5, 6 and 7 carry an empty text. The other
        // kinds tried here add no entry at all.
        int32_t kind;
        bool added;
        uint32_t flags;
        CColor32 colour;
        const wchar_t* text;
    } const cases[] = {
        {1, true, 0x401, CColor32(60, 60, 245, 255), L"42"},   {2, true, 0x402, CColor32(60, 60, 245, 255), L"42"},
        {3, true, 0x401, CColor32(60, 60, 245, 255), L"42"},   {4, true, 0x409, CColor32(125, 240, 196, 255), L"42"},
        {9, true, 0x409, CColor32(125, 240, 196, 255), L"42"}, {5, true, 0x405, CColor32(225, 225, 225, 255), L""},
        {6, true, 0x406, CColor32(248, 180, 125, 255), L""},   {7, true, 0x407, CColor32(248, 180, 125, 255), L""},
        {8, false, 0, {}, L""},  {10, false, 0, {}, L""}, {11, false, 0, {}, L""},
        {12, false, 0, {}, L""}, {0, false, 0, {}, L""},
    };
    for (const auto& c : cases) {
        const int before = m_Texts.GetCombatRing().GetCount();
        m_Texts.AddCombatText(9, 42, c.kind);
        ASSERT_EQ(m_Texts.GetCombatRing().GetCount() - before, c.added ? 1 : 0) << c.kind;
        // When nothing was added, the last ring entry belongs to an earlier row and must not be
        // compared.
        if (!c.added)
            continue;
        const S_FLOATING_TEXT& e = m_Texts.GetCombatRing().At(m_Texts.GetCombatRing().GetCount() - 1);
        EXPECT_EQ(e.nFlags, c.flags) << c.kind;
        EXPECT_TRUE(e.colour.Equals(c.colour)) << c.kind;
        EXPECT_STREQ(e.szText, c.text) << c.kind;
        EXPECT_FLOAT_EQ(e.fLife, 1.0f) << c.kind;
    }
}

TEST_F(CFloatingTextsTest, OffScreenTextsKeepAgeingAndReturnAtTheirAge)
{
    m_Texts.AddChatLine(5, L"hello", 3, 0);
    // Without an anchor the text is left out of the draw list but stays in its ring.
    m_Texts.ClearAnchors();
    m_Texts.Update(1.0f);
    EXPECT_TRUE(m_Texts.GetDrawList().empty());
    EXPECT_EQ(LastBalloon().nVisible, 0);
    // Two undrawn frames accumulate their time.
    m_Texts.AccumulateTime(0.5f);
    m_Texts.AccumulateTime(0.5f);
    m_Texts.SetAnchor(5, 10.0f, 20.0f, 5.0f, 0.3f);
    m_Texts.Update(1.0f);
    ASSERT_EQ(m_Texts.GetDrawList().size(), 1u);
    // Five seconds, less the two undrawn frames and this one; the frame it came in takes nothing.
    EXPECT_FLOAT_EQ(m_Texts.GetDrawList()[0]->fLife, 3.0f);
    // The entry points at the store's own anchor for its actor and not at a copy.
    EXPECT_EQ(m_Texts.GetDrawList()[0]->pAnchor, m_Texts.FindAnchor(5));
}

TEST_F(CFloatingTextsTest, ATextAgesFromTheFrameItCameInHoweverLongThatFrameWas)
{
    struct S_CASE {
        const char* name;
        // In the last row the undrawn 0.7 is the frame the text came in, so it costs nothing. The
        // life goes from 1 to 0.8 and 0.3, and the last 0.5 ends it. In the slow row the first 1.2
        // is free, although it is longer than the whole life.
        float undrawn;    // frame time accumulated undrawn after the text came
        float frames[3];  // the drawn frames' deltas
        float lives[3];   // its life in each drawn frame, -1 when no longer drawn
    };
    const S_CASE cases[] = {
        {"slow frames", 0.0f, {1.2f, 0.6f, 0.6f}, {1.0f, 0.4f, -1.0f}},
        {"fast frames", 0.0f, {0.1f, 0.1f, 0.1f}, {1.0f, 0.9f, 0.8f}},
        {"undrawn first", 0.7f, {0.2f, 0.5f, 0.5f}, {0.8f, 0.3f, -1.0f}},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        m_Texts.Clear();
        m_Texts.SetAnchor(6, 10.0f, 20.0f, 5.0f, 0.3f);
        // Code 1 shows the text over the target, so the anchor above belongs to actor 6 and not to
        // the source, 5.
        m_Texts.AddCombatResult(5, 6, 30, 1);
        if (c.undrawn > 0.0f)
            m_Texts.AccumulateTime(c.undrawn);
        for (int i = 0; i < 3; ++i) {
            m_Texts.Update(c.frames[i]);
            // This drops the accumulated time after each drawn frame, so the undrawn 0.7 cannot be
            // counted again in the next one.
            m_Texts.ResetTime();
            if (c.lives[i] < 0.0f) {
                EXPECT_TRUE(m_Texts.GetDrawList().empty()) << "frame " << i;
                continue;
            }
            ASSERT_EQ(m_Texts.GetDrawList().size(), 1u) << "frame " << i;
            EXPECT_NEAR(m_Texts.GetDrawList()[0]->fLife, c.lives[i], 1e-5f) << "frame " << i;
        }
    }
}

TEST_F(CFloatingTextsTest, BalloonsOfOneActorStackAndTheFarthestDrawFirst)
{
    m_Texts.AddChatLine(5, L"one", 3, 0);
    m_Texts.AddCombatText(6, 10, 1);
    m_Texts.AddChatLine(5, L"two", 3, 0);
    // Only the last value, the depth, differs between the two anchors. Actor 6 at 0.9 is farther
    // than actor 5 at 0.3 and is drawn first, although its text was added second.
    m_Texts.SetAnchor(5, 10.0f, 20.0f, 5.0f, 0.3f);
    m_Texts.SetAnchor(6, 10.0f, 20.0f, 5.0f, 0.9f);
    m_Texts.Update(0.1f);
    const std::vector<S_FLOATING_TEXT*>& list = m_Texts.GetDrawList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->nActorId, 6) << "the deepest first";
    EXPECT_STREQ(list[1]->szText, L"one");
    // The stack index starts at 1 for an actor's oldest balloon. The combat text added between the
    // two balloons does not count.
    EXPECT_EQ(list[1]->nStackIndex, 1);
    EXPECT_STREQ(list[2]->szText, L"two");
    EXPECT_EQ(list[2]->nStackIndex, 2);
}

TEST_F(CFloatingTextsTest, NameRectanglesAnswerThePicking)
{
    m_Texts.SetNameRect(4, 100.4f, 50.6f, 30.0f, 14.0f);
    struct {
        // The corner is cut to whole pixels, 100 and 50. The rectangle then reaches from one pixel
        // before it to the full size after it, both ends included: 99 to 130 across and 49 to 64
        // down. The id has to match as well.
        int32_t x, y, id;
        bool hit;
    } const cases[] = {
        {99, 49, 4, true},  {130, 64, 4, true},  {131, 64, 4, false}, {98, 55, 4, false},
        {115, 65, 4, false}, {115, 55, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_Texts.HitTestName(c.x, c.y, c.id), c.hit) << c.x << "," << c.y << " id " << c.id;
    // Clearing the anchors also drops the name rectangles, so a name that is no longer placed
    // cannot be hit.
    m_Texts.ClearAnchors();
    EXPECT_FALSE(m_Texts.HitTestName(115, 55, 4));
}

TEST_F(CFloatingTextsTest, ReservedBalloonsStayUnshownWithoutAProducer)
{
    m_Texts.SetAnchor(5, 10.0f, 20.0f, 5.0f, 0.3f);
    EXPECT_EQ(m_Texts.GetCurrentBalloon(0.1f), nullptr);
    EXPECT_EQ(m_Texts.GetPendingBalloon(), nullptr);
    // Promoting with nothing pending must change nothing, so there is still no current balloon.
    m_Texts.PromotePendingBalloon();
    EXPECT_EQ(m_Texts.GetCurrentBalloon(0.1f), nullptr);
}

TEST(CombatResultDisplayKind, MapsTheChatLogResultCodes)
{
    // The position in this table is the result code, with sixteen codes to a row: code 26 gives
    // kind 1 and code 28 gives kind 8. A code below the table gives 0, the kind that shows
    // nothing.
    const int32_t expected[32] = {0, 1, 1, 1, 3, 2, 9, 9, 9, 4, 10, 1, 1, 0, 0, 9,
                                  0, 0, 5, 6, 7, 11, 0, 0, 0, 0, 1, 0, 8, 12, 9, 9};
    for (int32_t code = 0; code < 32; ++code)
        EXPECT_EQ(CombatResultDisplayKind(code), expected[code]) << code;
    EXPECT_EQ(CombatResultDisplayKind(-1), 0);
}

TEST_F(CFloatingTextsTest, CombatResultsShowOverTheirTargetOrTheSwappedSource)
{
    m_Texts.AddCombatResult(1, 2, 50, 1);
    // Code 26 has the same display kind as code 1 but swaps the actors, so the 60 appears over the
    // source, 1.
    m_Texts.AddCombatResult(1, 2, 60, 26);
    m_Texts.AddCombatResult(1, 2, 70, 28);
    CFloatingTextRing& ring = m_Texts.GetCombatRing();
    ASSERT_EQ(ring.GetCount(), 2) << "display kind 8 adds nothing";
    EXPECT_EQ(ring.At(0).nActorId, 2);
    EXPECT_EQ(ring.At(0).nValue, 50);
    EXPECT_EQ(ring.At(1).nActorId, 1);
    EXPECT_EQ(ring.At(1).nValue, 60);
}

TEST(ColourScale, ScalesColourChannelsAndKeepsAlpha)
{
    CColor32 c(200, 100, 3, 77);
    CColor32::Scale(c, 0.5f);
    // 3 * 0.5 = 1.5 is rounded to 2. The second scaling starts from this result: 100 * 4 is held
    // at 255, 50 becomes 200 and 2 becomes 8, and the alpha stays 77 throughout.
    EXPECT_TRUE(c.Equals(CColor32(100, 50, 2, 77)));
    CColor32::Scale(c, 4.0f);
    EXPECT_TRUE(c.Equals(CColor32(255, 200, 8, 77)));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
