// Character names from two UTF-8 parts and back.
#include "Client/Net/CharName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CharName, JoinsTwoPartsAndRemembersFirstPartLength)
{
    S_CHAR_NAME name;
    name.SetFromParts("Sorv", 4, "anti", 4);
    EXPECT_EQ(std::wstring(name.text), L"Sorvanti");
    EXPECT_EQ(name.firstCount, 4);
    wchar_t first[22];
    name.CopyFirstPart(first);
    EXPECT_EQ(std::wstring(first), L"Sorv");
    char a[29];
    char b[29];
    name.FirstPartToUtf8(a);
    name.SecondPartToUtf8(b);
    EXPECT_STREQ(a, "Sorv");
    EXPECT_STREQ(b, "anti");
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
    name.SetFromParts("abcdefghijklmnop", 16, second.c_str(), 40);
    EXPECT_EQ(name.firstCount, 16);
    EXPECT_EQ(std::wstring(name.text), L"abcdefghijklmnop" + std::wstring(5, L's'));
    EXPECT_EQ(name.text[21], 0);
}

TEST(CharName, ClearTextKeepsCountAndMultiByteTextRoundTrips)
{
    S_CHAR_NAME name;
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
    std::memset(dest, 'x', sizeof dest);
    WideTextToUtf8(L"Dizi", dest);
    EXPECT_STREQ(dest, "Dizi");
    EXPECT_EQ(dest[32], 0);
    EXPECT_TRUE(IsKindOneOrTwo(2));
    EXPECT_FALSE(IsKindOneOrTwo(3));
    EXPECT_TRUE(IsKindFourOrFive(4));
    EXPECT_FALSE(IsKindFourOrFive(6));
}
