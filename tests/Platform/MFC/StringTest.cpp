// CString, CStringA and CStringW: formatting, comparison, search, editing and conversion
// between the two widths (ANSI code page of the thread; UTF-8 on request).
#include "Platform/MFC/Afx.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

TEST(CStringFormat, FormatsWithTheRuntimeRulesOfEachWidth)
{
    // In a wide format %s is wide and %S narrow; in the narrow format further down the two swap.
    // Swapping an argument without its specifier would make the formatter read text of the wrong
    // width.
    CStringW w;
    // %s takes a wide string in a wide format, %S a narrow one.
    w.Format(L"%s|%S|%d|%04X|%I64d|%.2f|%c", L"wide", "narrow", -7, 0xBEEFu, 1LL << 40, 2.5, L'Z');
    EXPECT_STREQ(w, L"wide|narrow|-7|BEEF|1099511627776|2.50|Z");
    CStringA a;
    a.Format("%s|%S|%u", "narrow", L"wide", 42u);
    EXPECT_STREQ(a, "narrow|wide|42");
    CString boot;
    boot.Format(_T("Boot Error[%d]"), 11);
    EXPECT_EQ(boot, _T("Boot Error[11]"));
    // AppendFormat keeps what is already there and adds the new text behind it.
    boot.AppendFormat(_T(" (%s)"), _T("COM"));
    EXPECT_EQ(boot, _T("Boot Error[11] (COM)"));
}

TEST(CStringFormat, StringObjectsPassAsTheirText)
{
    // As with the framework's one-pointer strings, a string object is formatted by its text.
    CString name(_T("alpha"));
    CStringA narrow("beta");
    CString s;
    s.Format(_T("%s/%S/%d"), name, narrow, 3);
    EXPECT_EQ(s, _T("alpha/beta/3"));
    // The sum is a temporary string that lives until the end of the whole statement, so its text
    // is still valid while it is being formatted.
    s.AppendFormat(_T("+%s"), name + _T("!"));
    EXPECT_EQ(s, _T("alpha/beta/3+alpha!"));
    s.Format(_T("%S|%s"), CW2A(L"gamma"), CA2W("delta"));
    EXPECT_EQ(s, _T("gamma|delta"));
}

TEST(CStringFormat, LongResultsAreNotTruncated)
{
    CString s;
    CString part(_T('x'), 5000);
    s.Format(_T("[%s]"), part.GetString());
    // 5000 characters plus the two brackets give 5002, so the closing bracket sits at index 5001.
    EXPECT_EQ(s.GetLength(), 5002);
    EXPECT_EQ(s[0], _T('['));
    EXPECT_EQ(s[5001], _T(']'));
}

TEST(CStringConversion, WideAndNarrowConvertThroughTheAnsiCodePage)
{
    // U+00E9 and U+00FC exist in every Western ANSI code page; the test checks against the
    // code page Windows reports rather than assuming one.
    const wchar_t wide[] = L"caf\u00E9 \u00FCber";
    char expected[32] = {};
    // A length of -1 makes Windows convert the terminator as well, so expected is a complete
    // string. A result of 0 would mean that the conversion failed.
    ASSERT_GT(WideCharToMultiByte(CP_THREAD_ACP, 0, wide, -1, expected, sizeof(expected), nullptr, nullptr), 0);
    CStringA narrow(wide);
    EXPECT_STREQ(narrow, expected);
    CStringW back(narrow);
    EXPECT_STREQ(back, wide);
    // Assignment between widths converts the same way.
    CStringW w2;
    w2 = narrow;
    EXPECT_EQ(w2, back);
}

TEST(CStringConversion, Utf8HelpersRoundTripNonAsciiText)
{
    const wchar_t wide[] = L"A\u00E9\u3042\u4E2D";
    CW2A utf8(wide, CP_UTF8);
    const char* bytes = utf8;
    // The four characters take 1, 2, 3 and 3 bytes in UTF-8, nine in all.
    EXPECT_STREQ(bytes, "A\xC3\xA9\xE3\x81\x82\xE4\xB8\xAD");
    CA2W again(bytes, CP_UTF8);
    EXPECT_STREQ(static_cast<LPCWSTR>(again), wide);
    // A null source stays null and does not turn into an empty string.
    EXPECT_EQ(static_cast<LPCSTR>(CW2A(nullptr)), nullptr);
}

TEST(CStringEdit, SearchExtractAndTrimFollowTheFrameworkRules)
{
    CString s(_T("  host.example:7000:x  "));
    s.Trim();
    EXPECT_EQ(s, _T("host.example:7000:x"));
    // After trimming, "host" fills 0 to 3, the dot is at 4, "example" fills 5 to 11, the first
    // colon is at 12, "7000" fills 13 to 16 and the second colon is at 17. The indexes below
    // follow from this.
    int colon = s.Find(_T(':'));
    EXPECT_EQ(colon, 12);
    EXPECT_EQ(s.Left(colon), _T("host.example"));
    EXPECT_EQ(s.Find(_T(':'), colon + 1), 17);
    EXPECT_EQ(s.Mid(colon + 1, 4), _T("7000"));
    EXPECT_EQ(s.Mid(17), _T(":x"));
    // A start beyond the end yields an empty string, and a search from there yields -1; neither
    // throws, unlike GetAt.
    EXPECT_EQ(s.Mid(100), _T(""));
    EXPECT_EQ(s.Right(1), _T("x"));
    EXPECT_EQ(s.ReverseFind(_T('.')), 4);
    EXPECT_EQ(s.Find(_T("example")), 5);
    EXPECT_EQ(s.Find(_T("absent")), -1);
    EXPECT_EQ(s.Find(_T('h'), 99), -1);
    // The result is the earliest position of either character: the dot at 4 comes before the colon
    // at 12.
    EXPECT_EQ(s.FindOneOf(_T(":.")), 4);

    CString t(_T("a,b,,c"));
    // The count is of replacements, not characters: three commas become six semicolons, which
    // Remove then counts one by one.
    EXPECT_EQ(t.Replace(_T(","), _T(";;")), 3);
    EXPECT_EQ(t, _T("a;;b;;;;c"));
    EXPECT_EQ(t.Remove(_T(';')), 6);
    EXPECT_EQ(t, _T("abc"));
    t.Insert(1, _T("XY"));
    EXPECT_EQ(t, _T("aXYbc"));
    t.Delete(1, 2);
    EXPECT_EQ(t, _T("abc"));
    t.MakeUpper();
    EXPECT_EQ(t, _T("ABC"));
    EXPECT_EQ(t.CompareNoCase(_T("abc")), 0);
    EXPECT_LT(t.Compare(_T("ABD")), 0);
    // A string sorts after its own prefix.
    EXPECT_GT(t.Compare(_T("AB")), 0);

    CString tokens(_T("  one two  three"));
    // The position is carried from call to call and must start at 0. Leading and repeated
    // separators are skipped, so no empty tokens appear; once the text is used up, the call
    // returns an empty string and sets the position to -1.
    int pos = 0;
    EXPECT_EQ(tokens.Tokenize(_T(" "), pos), _T("one"));
    EXPECT_EQ(tokens.Tokenize(_T(" "), pos), _T("two"));
    EXPECT_EQ(tokens.Tokenize(_T(" "), pos), _T("three"));
    EXPECT_EQ(tokens.Tokenize(_T(" "), pos), _T(""));
    EXPECT_EQ(pos, -1);
}

TEST(CStringEdit, IndexesOutsideTheStringAreInvalidArguments)
{
    CString s(_T("ab"));
    EXPECT_EQ(s.GetAt(1), _T('b'));
    EXPECT_EQ(s[2], _T('\0')); // the terminator may be read
    EXPECT_THROW(s.GetAt(3), CInvalidArgException*);
    EXPECT_THROW(s.GetAt(-1), CInvalidArgException*);
    // Index 2 equals the length: it can be read as the terminator, but writing there is refused.
    EXPECT_THROW(s.SetAt(2, _T('c')), CInvalidArgException*);
    s.SetAt(0, _T('z'));
    EXPECT_EQ(s, _T("zb"));
}

TEST(CStringEdit, BufferAccessTakesTheLengthFromTheTerminator)
{
    CString s;
    LPTSTR p = s.GetBuffer(16);
    lstrcpy(p, _T("abc"));
    // Without an argument the length is measured up to the terminator, so the buffer must hold one
    // by now.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    // The three existing characters are kept and only the two new places are filled. The explicit
    // length passed to ReleaseBuffer then makes a search for the terminator unnecessary.
    p = s.GetBufferSetLength(5);
    p[3] = _T('d');
    p[4] = _T('e');
    s.ReleaseBuffer(5);
    EXPECT_EQ(s, _T("abcde"));
}

TEST(CStringEdit, SubStringsSplitAtTheSeparator)
{
    CString field;
    EXPECT_TRUE(AfxExtractSubString(field, _T("Title\nDoc\n\nExt"), 0));
    EXPECT_EQ(field, _T("Title"));
    // Fields are counted from 0, and the two adjacent separators enclose an empty field 2. That is
    // a success with empty text, whereas an index past the last field returns FALSE.
    EXPECT_TRUE(AfxExtractSubString(field, _T("Title\nDoc\n\nExt"), 2));
    EXPECT_EQ(field, _T(""));
    EXPECT_TRUE(AfxExtractSubString(field, _T("Title\nDoc\n\nExt"), 3));
    EXPECT_EQ(field, _T("Ext"));
    EXPECT_FALSE(AfxExtractSubString(field, _T("Title"), 1));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
