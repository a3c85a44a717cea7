/*
 * Pins down the UTF-16 and UTF-8 converters by their returned counts and the exact units they
 * store. A source count of -1 means the text runs to its terminator, a null destination asks for
 * the length alone, and returned counts leave the terminator out. Several destinations start with
 * a non-zero fill, so that a missing terminator or a write past the end shows.
 */
#include "Shared/UString/UStringConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// The explicit length allows comparing output that has no terminator.
std::string Bytes(const char* p, int n) { return std::string(p, static_cast<size_t>(n)); }

TEST(Utf16ToUtf8, EncodesOneTwoAndThreeByteCharacters)
{
    // These take 1, 2 and 3 bytes, hence the result 6 and the terminator at out[6].
    const wchar_t src[] = {L'A', 0x00E9, 0x3042, 0};
    char out[16];
    std::memset(out, 0x55, sizeof(out));
    EXPECT_EQ(6, Utf16ToUtf8(out, sizeof(out), src, -1));
    EXPECT_EQ(std::string("\x41\xC3\xA9\xE3\x81\x82", 6), Bytes(out, 6));
    EXPECT_EQ(0, out[6]);
}

TEST(Utf16ToUtf8, CountsWithoutDestination)
{
    const wchar_t src[] = {L'A', 0x00E9, 0x3042, 0};
    EXPECT_EQ(6, Utf16ToUtf8(nullptr, 0, src, -1));
    // A count of 2 covers only the first two units: 1 + 2 = 3 bytes.
    EXPECT_EQ(3, Utf16ToUtf8(nullptr, 0, src, 2));
}

TEST(Utf16ToUtf8, StopsAtACharacterThatDoesNotFitWhole)
{
    const wchar_t src[] = {0x3042, 0};
    struct Case {
        int size;
        int result;
        int bytesStored; // followed by a terminator when below size
    } cases[] = {{2, 0, 0}, {3, 3, 3}, {4, 3, 3}};
    // Size 2 cannot hold the three bytes, so only a terminator is stored; size 3 is filled exactly
    // and gets none; size 4 has room for both.
    for (const Case& c : cases) {
        char out[8];
        std::memset(out, 0x55, sizeof(out));
        EXPECT_EQ(c.result, Utf16ToUtf8(out, c.size, src, -1)) << c.size;
        if (c.bytesStored == 3) {
            EXPECT_EQ(std::string("\xE3\x81\x82"), Bytes(out, 3));
        }
        if (c.bytesStored < c.size) {
            EXPECT_EQ(0, out[c.bytesStored]) << c.size;
        } else {
            EXPECT_EQ(0x55, out[c.size]) << "wrote past the destination";
        }
    }
}

TEST(Utf16ToUtf8, EncodesEachSurrogateAlone)
{
    // As a pair these units would be one four-byte character in standard UTF-8; here each half
    // becomes its own three-byte sequence.
    const wchar_t src[] = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00), 0};
    char out[8];
    EXPECT_EQ(6, Utf16ToUtf8(out, sizeof(out), src, -1));
    EXPECT_EQ(std::string("\xED\xA0\xBD\xED\xB8\x80"), Bytes(out, 6));
}

TEST(Utf8ToUtf16, DecodesAndSubstitutesTheTwoFullWidthCharacters)
{
    // The first two rows encode U+301C and U+2212 but must yield U+FF5E and U+FF0D; the other rows
    // keep their plain value.
    struct Case {
        const char* src;
        wchar_t unit;
    } cases[] = {
        {"\xE3\x80\x9C", static_cast<wchar_t>(0xFF5E)},
        {"\xE2\x88\x92", static_cast<wchar_t>(0xFF0D)},
        {"\xE3\x81\x82", static_cast<wchar_t>(0x3042)},
        {"\xC3\xA9", static_cast<wchar_t>(0x00E9)},
        {"A", L'A'},
        {"\x85", static_cast<wchar_t>(0x85)}, // a stray continuation byte stands for itself
    };
    for (const Case& c : cases) {
        wchar_t out[4] = {1, 1, 1, 1};
        EXPECT_EQ(1, Utf8ToUtf16(out, 4, c.src, -1)) << c.src;
        EXPECT_EQ(c.unit, out[0]);
        EXPECT_EQ(0, out[1]);
    }
}

TEST(Utf8ToUtf16, NeverReadsPastTheCountAndMarksTheCutCharacter)
{
    // Only the first two bytes belong to the source; the third must not be read.
    const char src[] = "\xE3\x81\x82";
    wchar_t out[4] = {1, 1, 1, 1};
    EXPECT_EQ(1, Utf8ToUtf16(out, 4, src, 2));
    EXPECT_EQ(static_cast<wchar_t>(0xFFFD), out[0]);
    EXPECT_EQ(0, out[1]);
}

TEST(Utf8ToUtf16, StopsAtATerminatorInsideASequence)
{
    const char src[] = {'a', static_cast<char>(0xE3), static_cast<char>(0x81), 0, 'z', 'z', 0};
    wchar_t out[8];
    // The cut sequence E3 81 yields a single U+FFFD, not one per byte.
    EXPECT_EQ(2, Utf8ToUtf16(out, 8, src, -1));
    EXPECT_EQ(L'a', out[0]);
    EXPECT_EQ(static_cast<wchar_t>(0xFFFD), out[1]);
    EXPECT_EQ(0, out[2]);
    // With a count the 0 byte still ends the source.
    EXPECT_EQ(2, Utf8ToUtf16(out, 8, src, 6));
}

TEST(Utf8ToUtf16, CountsWithoutDestination)
{
    EXPECT_EQ(3, Utf8ToUtf16(nullptr, 0, "a\xC3\xA9\xE3\x81\x82", -1));
}

TEST(Utf8ToUtf16, AFullDestinationGetsNoTerminator)
{
    wchar_t out[3] = {7, 7, 7};
    // The stated size is 2, so the third element is a sentinel that must keep its 7.
    EXPECT_EQ(2, Utf8ToUtf16(out, 2, "abc", -1));
    EXPECT_EQ(L'a', out[0]);
    EXPECT_EQ(L'b', out[1]);
    EXPECT_EQ(7, out[2]);
}

TEST(Utf8TrailCount, FollowsTheLeadByteRanges)
{
    // The values sit on the edges where the count changes; continuation bytes up to 0xBF give 0
    // like ASCII.
    EXPECT_EQ(0, Utf8TrailCount(0x7F));
    EXPECT_EQ(0, Utf8TrailCount(0xBF));
    EXPECT_EQ(1, Utf8TrailCount(0xC0));
    EXPECT_EQ(1, Utf8TrailCount(0xDF));
    EXPECT_EQ(2, Utf8TrailCount(0xE0));
    EXPECT_EQ(2, Utf8TrailCount(0xFF));
}

TEST(Utf8RoundTrip, BmpTextSurvivesBothDirections)
{
    const wchar_t src[] = {L'h', 0x00FC, 0x65E5, 0x672C, L'!', 0};
    char utf8[32];
    const int n = Utf16ToUtf8(utf8, sizeof(utf8), src, -1);
    wchar_t back[16];
    // n is 1 + 2 + 3 + 3 + 1 = 10 bytes without the terminator, yet the result must be terminated
    // for wcscmp.
    EXPECT_EQ(5, Utf8ToUtf16(back, 16, utf8, n));
    EXPECT_EQ(0, std::wcscmp(src, back));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
