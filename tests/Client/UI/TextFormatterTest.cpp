// The UI text formatter: printf and positional fields, sections, escapes, and the limits that
// keep data-file formats from reading or writing beyond what they were given.
#include "Client/UI/Draw/TextFormatter.h"

#include <gtest/gtest.h>

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

std::wstring Format(const wchar_t* format)
{
    wchar_t out[UI_TEXT_CAPACITY];
    FormatText(out, format);
    return out;
}

template <class... A>
std::wstring Format(const wchar_t* format, const A&... args)
{
    wchar_t out[UI_TEXT_CAPACITY];
    FormatText(out, format, args...);
    return out;
}

} // namespace

TEST(FormatText, FieldsAndMarkersFormatAsTheCaseTableSays)
{
    const std::wstring longText(300, L'a');
    struct Case {
        std::wstring got, want;
    } cases[] = {
        {Format(L"%2$s owes %1$d", 5, L"Ann"), L"Ann owes 5"},
        {Format(L"%d%%", 7), L"7%"},
        {Format(L"[%s]", nullptr), L"[(NULL)]"},
        {Format(L"[%s]", longText.c_str()), L"[?]"},
        {Format(L"$1<gold>"), L"gold"},
        {Format(L"$$5"), L"$5"},
        {Format(L"%.1f km", 2.26), L"2.3 km"},
        {Format(L"%lf", 1.5), L"1.500000"},
        {Format(L"%d %1$d", 3), L"3 3"},
        {Format(L"%-1$d", 42), L"0"},
        {Format(L"$ab$"), L"$"},
        {Format(L"%5d|%-4d|%05d", 42, 7, -3), L"   42|7   |-0003"},
        {Format(L"%x %o %u %c", 255, 8, -1, int(L'Z')), L"ff 10 4294967295 Z"},
        {Format(L"%3s|%-3s|%.2s", L"a", L"b", L"xyz"), L"  a|b  |xy"},
        {Format(L"\x65e5\x672c %s", L"\x8a9e"), L"\x65e5\x672c \x8a9e"},
        {Format(L"100%"), L"100%"},      // unfinished sequence copied as written
        {Format(L"cost $5 each"), L"cost $5 each"},
        {Format(L"a%$b"), L"a%$b"},       // percent then dollar: literal
        {Format(L"$<x"), L"$<x"},         // dollar then <: literal
        {Format(L"no fields"), L"no fields"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(FormatText, HardeningCases)
{
    struct Case {
        std::wstring got, want;
    } cases[] = {
        // %n writes nothing anywhere and prints nothing.
        {Format(L"a%nb", 5), L"ab"},
        // Fields without an argument, or of another kind, print the mark.
        {Format(L"%d and %d", 1), L"1 and ?"},
        {Format(L"%s", 5), L"?"},
        {Format(L"%d", L"text"), L"?"},
        {Format(L"%f", 3), L"?"},
        {Format(L"%3$d"), L"?"},
        // Positional numbers outside 1..16 print nothing.
        {Format(L"[%17$d][%0$d]", 1), L"[][%0$d]"},
        {Format(L"[%16$d]", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), L"[16]"},
        // Fields past the sixteenth print nothing.
        {Format(L"%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9),
         L"1234567891234567"},
        // Width and precision are capped: a huge width cannot overrun anything.
        {Format(L"%99999d", 1).size() == 256 ? L"capped" : L"not capped", L"capped"},
        // A star reads no argument.
        {Format(L"%*d", 4), L"4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(FormatText, OutputStopsAtTheCapacityAndIsTerminated)
{
    wchar_t small[6];
    for (wchar_t& c : small)
        c = L'#';
    FormatText(small, 6, L"%s-%d", L"abcdef", 12345);
    EXPECT_EQ(std::wstring(small), L"abcde");
    wchar_t one[1] = {L'#'};
    FormatText(one, 1, L"%d", 5);
    EXPECT_EQ(one[0], 0);
    wchar_t untouched[2] = {L'#', L'#'};
    const size_t zero = 0;
    FormatText(static_cast<wchar_t*>(untouched), zero, L"x");
    EXPECT_EQ(untouched[0], L'#');
    // The shared buffer's full size.
    const std::wstring big(2000, L'b');
    FormatText(g_awcUIText, L"%s", big.c_str()); // longer than 256: the mark
    EXPECT_EQ(std::wstring(g_awcUIText), L"?");
    std::wstring format(1500, L'c');
    FormatText(g_awcUIText, format.c_str());
    EXPECT_EQ(std::wstring(g_awcUIText).size(), UI_TEXT_CAPACITY - 1);
}

TEST(FormatText, NullFormatGivesAnEmptyText)
{
    wchar_t out[8] = {L'x'};
    FormatText(out, 8, nullptr);
    EXPECT_EQ(out[0], 0);
}

TEST(IsBlankText, NullEmptyAndControlCharactersAreBlank)
{
    EXPECT_TRUE(IsBlankText(nullptr));
    EXPECT_TRUE(IsBlankText(L""));
    EXPECT_TRUE(IsBlankText(L"\x01x"));
    EXPECT_TRUE(IsBlankText(L"\x1f"));
    EXPECT_FALSE(IsBlankText(L" "));
    EXPECT_FALSE(IsBlankText(L"a"));
}

}  // namespace CALYXO_TEST_FILE
