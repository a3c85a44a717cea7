// Character names from two UTF-8 parts and back.
#include "Client/Net/CharName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace CALYXO_TEST_FILE {

// Checks a character name held as one wide text with a count marking where its first part ends.
// Joining converts two UTF-8 parts, given with byte lengths, and cuts the whole to 21 units plus a
// terminator; the reading methods use the count to split the text again. The count survives
// clearing the text, so it alone does not tell whether a name is present.
TEST(CharName, JoinsTwoPartsAndRemembersFirstPartLength)
{
    S_CHAR_NAME name;
    name.SetFromParts("Sorv", 4, "anti", 4);
    EXPECT_EQ(std::wstring(name.text), L"Sorvanti");
    EXPECT_EQ(name.firstCount, 4);
    wchar_t first[22];
    EXPECT_TRUE(name.CopyFirstPart(first, 22));
    EXPECT_EQ(std::wstring(first), L"Sorv");
    char a[29];
    char b[29];
    name.FirstPartToUtf8(a);
    name.SecondPartToUtf8(b);
    EXPECT_STREQ(a, "Sorv");
    EXPECT_STREQ(b, "anti");
}

// The first part goes into destinations of their own capacity: an 8-unit family buffer takes
// seven units and the terminator, and the units after the buffer stay untouched.
TEST(CharName, FirstPartCopyKeepsToTheDestinationsCapacity)
{
    struct S_CASE {
        int16_t count;
        int capacity;
        bool copied;
        const wchar_t* expected;
    };
    // The copy takes the smaller of count and capacity - 1: count 21 with capacity 8 gives 7
    // units, count 3 with capacity 1 only the terminator. Counts 22 and -1 are refused, yet the
    // destination still becomes an empty string.
    const S_CASE cases[] = {
        {21, 8, true, L"fffffff"}, {4, 8, true, L"ffff"}, {7, 8, true, L"fffffff"}, {8, 8, true, L"fffffff"},
        {21, 22, true, L"fffffffffffffffffffff"}, {0, 8, true, L""}, {22, 8, false, L""}, {-1, 8, false, L""},
        {3, 1, true, L""},
    };
    for (const S_CASE& c : cases) {
        S_CHAR_NAME name;
        // The last unit is filled too, so no terminator in the source can end the copy early or
        // hide an overrun.
        for (wchar_t& unit : name.text)
            unit = L'f';
        name.firstCount = c.count;
        wchar_t buffer[32];
        for (wchar_t& unit : buffer)
            unit = L'#';
        EXPECT_EQ(c.copied, name.CopyFirstPart(buffer, c.capacity)) << c.count << "/" << c.capacity;
        EXPECT_EQ(std::wstring(c.expected), std::wstring(buffer)) << c.count << "/" << c.capacity;
        for (int i = c.capacity; i < 32; ++i)
            ASSERT_EQ(L'#', buffer[i]) << "unit " << i << " written past the capacity " << c.capacity;
    }
}

TEST(CharName, LongFirstPartKeepsTwentyOneUnitsAndNoSecondPart)
{
    const std::string first(30, 'f');
    S_CHAR_NAME name;
    name.SetFromParts(first.c_str(), 30, "second", 6);
    EXPECT_EQ(name.firstCount, 21);
    EXPECT_EQ(std::wstring(name.text), std::wstring(21, L'f'));
    char b[29];
    name.SecondPartToUtf8(b);
    EXPECT_STREQ(b, "");
}

TEST(CharName, SecondPartFillsOnlyUpToTwentyOneUnits)
{
    const std::string second(40, 's');
    S_CHAR_NAME name;
    // 16 units leave room for 21 - 16 = 5 of the 40 offered.
    name.SetFromParts("abcdefghijklmnop", 16, second.c_str(), 40);
    EXPECT_EQ(name.firstCount, 16);
    EXPECT_EQ(std::wstring(name.text), L"abcdefghijklmnop" + std::wstring(5, L's'));
    EXPECT_EQ(name.text[21], 0);
}

TEST(CharName, ClearTextKeepsCountAndMultiByteTextRoundTrips)
{
    S_CHAR_NAME name;
    // The length is in bytes but firstCount is in wide units: 6 bytes become 2.
    name.SetFromParts("\xE3\x81\x82\xE3\x81\x84", 6, nullptr, 0);   // two three-byte characters
    EXPECT_EQ(name.firstCount, 2);
    char a[29];
    name.FirstPartToUtf8(a);
    EXPECT_STREQ(a, "\xE3\x81\x82\xE3\x81\x84");
    EXPECT_EQ(name.ClearText(), 0);
    EXPECT_EQ(name.text[0], 0);
    EXPECT_EQ(name.firstCount, 2);
}

TEST(CharName, WideTextToUtf8FillsThirtyThreeBytes)
{
    char dest[33];
    // Filled beforehand so that the zero checked in the last byte must have been written by the
    // call.
    std::memset(dest, 'x', sizeof dest);
    WideTextToUtf8(L"Dizi", dest);
    EXPECT_STREQ(dest, "Dizi");
    EXPECT_EQ(dest[32], 0);
    EXPECT_TRUE(IsKindOneOrTwo(2));
    EXPECT_FALSE(IsKindOneOrTwo(3));
    EXPECT_TRUE(IsKindFourOrFive(4));
    EXPECT_FALSE(IsKindFourOrFive(6));
}

}  // namespace CALYXO_TEST_FILE
