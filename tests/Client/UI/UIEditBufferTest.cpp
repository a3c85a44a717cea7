// The edit buffer: insertion at the capacity, selections replaced and deleted, caret moves
// that leave a selection at its ends, substrings and comparison.
#include "Client/UI/Controls/UIEditBuffer.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// One row holds a start state, a single operation and the expected result. With anchor -1 neither
// SetAnchor nor SetSelecting is called. Only the 'i' operation reads inserted, so the other rows
// leave it null.
struct S_EDIT_CASE {
    const char* name;
    const wchar_t* start;
    int caret;
    int anchor;      // -1: no selection
    char operation;  // i insert, b backspace, d delete, l left, r right
    const wchar_t* inserted;
    const wchar_t* text;
    int caretAfter;
};

TEST(UIEditBufferTest, EditingOperationsGiveTheTextAndCaretAUserExpects)
{
    // The buffer holds 8 characters. In the first row 6 are taken, so only X and Y of XYZ fit.
    // Selection rows put the anchor on either side of the caret: caret 1 with anchor 4 covers
    // "bcd", and typing Z over it leaves "aZef" with the caret at 2.
    const S_EDIT_CASE cases[] = {
        {"typing into a full buffer drops the rest", L"abcdef", 6, -1, 'i', L"XYZ", L"abcdefXY", 8},
        {"typing in the middle", L"abcd", 2, -1, 'i', L"X", L"abXcd", 3},
        {"typing over a selection replaces it", L"abcdef", 1, 4, 'i', L"Z", L"aZef", 2},
        {"backspace removes the character before", L"abc", 2, -1, 'b', nullptr, L"ac", 1},
        {"backspace at the start does nothing", L"abc", 0, -1, 'b', nullptr, L"abc", 0},
        {"backspace deletes a selection", L"abcdef", 5, 2, 'b', nullptr, L"abf", 2},
        {"delete removes the character at the caret", L"abc", 1, -1, 'd', nullptr, L"ac", 1},
        {"delete at the end does nothing", L"abc", 3, -1, 'd', nullptr, L"abc", 3},
        {"right from a selection goes past its far end", L"abcdef", 1, 4, 'r', nullptr, L"abcdef", 4},
        {"left from a selection goes before its near end", L"abcdef", 5, 2, 'l', nullptr, L"abcdef", 2},
        {"left at the start stays", L"abc", 0, -1, 'l', nullptr, L"abc", 0},
        {"right at the end stays", L"abc", 3, -1, 'r', nullptr, L"abc", 3},
    };
    for (const S_EDIT_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CUIEditBuffer buffer;
        buffer.Allocate(8);
        buffer.SetText(c.start);
        // The caret must be set after SetText, which moves it to the end of the new text.
        buffer.SetCaret(c.caret);
        if (c.anchor >= 0) {
            buffer.SetAnchor(c.anchor);
            buffer.SetSelecting(true);
        }
        switch (c.operation) {
        case 'i': buffer.Insert(buffer.GetCaret(), c.inserted); break;
        case 'b': buffer.Backspace(buffer.GetCaret()); break;
        case 'd': buffer.Delete(buffer.GetCaret()); break;
        case 'l': buffer.CaretLeft(); break;
        case 'r': buffer.CaretRight(); break;
        }
        EXPECT_STREQ(buffer.GetText(), c.text);
        // Checked apart from the text, because a string comparison stops at the terminator and
        // would not notice a stale stored length.
        EXPECT_EQ(buffer.GetLength(), static_cast<int>(std::wcslen(c.text)));
        EXPECT_EQ(buffer.GetCaret(), c.caretAfter);
        // Holds for caret moves too: they collapse a selection instead of extending it.
        EXPECT_FALSE(buffer.HasSelection());
    }
}

TEST(UIEditBufferTest, SetTextCutsAtTheCapacityAndPutsTheCaretAtTheEnd)
{
    CUIEditBuffer buffer;
    buffer.Allocate(4);
    EXPECT_EQ(buffer.SetText(L"abcdefgh"), 4);
    EXPECT_STREQ(buffer.GetText(), L"abcd");
    EXPECT_EQ(buffer.GetCaret(), 4);
    // The caret is clamped to the range from 0 to the text length, so -3 becomes 0 and 99 becomes
    // 4.
    buffer.SetCaret(-3);
    EXPECT_EQ(buffer.GetCaret(), 0);
    buffer.SetCaret(99);
    EXPECT_EQ(buffer.GetCaret(), 4);
    buffer.Clear();
    EXPECT_STREQ(buffer.GetText(), L"");
    EXPECT_EQ(buffer.GetCaret(), 0);
}

TEST(UIEditBufferTest, WithoutStorageNothingIsInsertedOrRemoved)
{
    CUIEditBuffer buffer;
    EXPECT_EQ(buffer.Insert(0, L"abc"), 0);
    EXPECT_EQ(buffer.Backspace(1), 0);
    EXPECT_EQ(buffer.Delete(0), 0);
    // A buffer that was never allocated still returns an empty string and not a null pointer.
    EXPECT_STREQ(buffer.GetText(), L"");
    buffer.Allocate(0);
    EXPECT_FALSE(buffer.HasStorage());
}

TEST(UIEditBufferTest, DeleteRangeOrdersAndClampsItsEnds)
{
    CUIEditBuffer buffer;
    buffer.Allocate(10);
    buffer.SetText(L"abcdef");
    // The ends are swapped to 4 and 99, and the upper one is cut to the length 6, so "ef" goes.
    // The result is the start of the removed range.
    EXPECT_EQ(buffer.DeleteRange(99, 4), 4);
    EXPECT_STREQ(buffer.GetText(), L"abcd");
    EXPECT_EQ(buffer.DeleteRange(2, 2), 4);  // nothing removed: the length
    // Clamped to 0..1, this removes the 'a' and returns the start 0, not the remaining length 3.
    EXPECT_EQ(buffer.DeleteRange(-5, 1), 0);
    EXPECT_STREQ(buffer.GetText(), L"bcd");
}

TEST(UIEditBufferTest, SubstringCopiesWhatLiesInsideTheText)
{
    CUIEditBuffer buffer;
    buffer.Allocate(10);
    buffer.SetText(L"abcdef");
    // The second argument is a count, not an end index.
    EXPECT_STREQ(buffer.Substring(2, 3), L"cde");
    EXPECT_STREQ(buffer.Substring(4, 99), L"ef");
    EXPECT_STREQ(buffer.Substring(6, 1), L"");
    EXPECT_STREQ(buffer.Substring(-1, 1), L"");
    EXPECT_STREQ(buffer.Substring(0, -1), L"");
}

TEST(UIEditBufferTest, EqualsComparesTextsAndStorage)
{
    // Different capacities on purpose: equality looks at the text, and otherwise only at whether
    // both sides have storage.
    CUIEditBuffer a, b, none1, none2;
    a.Allocate(5);
    b.Allocate(9);
    a.SetText(L"abc");
    b.SetText(L"abc");
    EXPECT_TRUE(a.Equals(b));
    b.SetText(L"abd");
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(none1.Equals(none2));
    EXPECT_FALSE(none1.Equals(a));
    EXPECT_FALSE(a.Equals(none1));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
