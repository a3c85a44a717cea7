/*
 * Checks the wide-string array, the wide-string list and the UTF-8 conversion, mostly through the
 * exact bytes they archive. Store and Load carry an object to and from a byte vector through an
 * in-memory file, so a test can compare the stored form or feed in hand-made and damaged input.
 * Loading replaces the contents of an array but appends to a list, and the tests hold both to
 * that.
 */
#include "Shared/UString/UStringArray.h"
#include "Shared/UString/UStringList.h"
#include "Shared/UString/UStringWide.h"

#include "Platform/MFC/Exception.h"
#include "Platform/MFC/File.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

std::vector<uint8_t> Store(CObject& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        // Close flushes the archive's buffer into the file; before it, the file's length could
        // fall short.
        ar.Close();
    }
    const UINT size = static_cast<UINT>(file.GetLength());
    std::vector<uint8_t> bytes(size);
    // Writing left the position at the end, where a read would return nothing.
    file.SeekToBegin();
    file.Read(bytes.data(), size);
    return bytes;
}

// Takes the bytes by value because CMemFile wants a writable buffer, which must outlive the file
// and the archive.
void Load(CObject& object, std::vector<uint8_t> bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
    ar.Close();
}

TEST(UStringArray, SerialisesCountThenWideStrings)
{
    CUStringArray a;
    a.SetAtGrow(0, L"ab");
    a.SetAtGrow(1, L"");
    // Count 2 in two bytes, then for each string the mark FF FE FF, its length in units and its
    // little-endian units. The empty string is the mark and a zero length.
    const std::vector<uint8_t> expected = {0x02, 0x00, 0xFF, 0xFE, 0xFF, 0x02, 0x61, 0x00, 0x62,
                                           0x00, 0xFF, 0xFE, 0xFF, 0x00};
    const std::vector<uint8_t> bytes = Store(a);
    EXPECT_EQ(expected, bytes);
    CUStringArray b;
    // Leaves six elements behind, so a size of 2 after loading shows that the old contents are
    // gone.
    b.SetAtGrow(5, L"old");
    Load(b, bytes);
    ASSERT_EQ(2, b.GetSize());
    EXPECT_EQ(CStringW(L"ab"), b[0]);
    EXPECT_TRUE(b[1].IsEmpty());
}

TEST(UStringArray, ReadsNarrowStringsAndLongLengths)
{
    // One narrow string "hi", then a wide string of 300 units with the u16 length form.
    std::vector<uint8_t> bytes = {0x02, 0x00, 0x02, 'h', 'i', 0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01};
    for (int i = 0; i < 300; ++i) {
        // Each unit is low byte first: 0x42 then 0x30 gives U+3042. The length before them, 2C 01,
        // is 0x012C = 300.
        bytes.push_back(static_cast<uint8_t>(0x42 + i % 3));
        bytes.push_back(0x30);
    }
    CUStringArray a;
    Load(a, bytes);
    ASSERT_EQ(2, a.GetSize());
    EXPECT_EQ(CStringW(L"hi"), a[0]);
    EXPECT_EQ(300, a[1].GetLength());
    EXPECT_EQ(static_cast<wchar_t>(0x3042), a[1][0]);
}

TEST(UStringArray, RefusesCountsAndLengthsBeyondTheArchive)
{
    // A count of FF FF says that a 32-bit count follows.
    const std::vector<std::vector<uint8_t>> bad = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},           // 2^31 - 1 strings in 6 bytes
        {0x05, 0x00, 0x00},                             // five strings, one byte
        {0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // 32-bit length, no text
        {0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x09, 0x41},     // 9 units, 1 byte left
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        CUStringArray a;
        bool thrown = false;
        try {
            Load(a, bad[i]);
        } catch (CArchiveException* e) {
            thrown = true;
            // MFC exceptions are thrown by pointer, and the catcher frees them with Delete.
            e->Delete();
        }
        EXPECT_TRUE(thrown) << i;
    }
}

TEST(UStringArray, GrowsByTheRuleOfItsStep)
{
    CUStringArray a;
    a.SetSize(3);
    EXPECT_EQ(3, a.GetAllocatedSize());
    a.SetSize(4);
    EXPECT_EQ(7, a.GetAllocatedSize()); // size 3 / 8 is below 4: step 4
    a.SetAt(3, L"kept");
    // Shrinking keeps the memory for 7 but drops the element, so growing back must show an empty
    // string and not "kept".
    a.SetSize(2);
    EXPECT_EQ(7, a.GetAllocatedSize());
    a.SetSize(4);
    EXPECT_TRUE(a[3].IsEmpty());
    // The explicit step of 10 is added to the 7 already allocated, giving 17, though 8 would do.
    a.SetSize(8, 10);
    EXPECT_EQ(17, a.GetAllocatedSize());
    // Size 0, unlike other shrinking, gives the memory back.
    a.SetSize(0);
    EXPECT_EQ(0, a.GetAllocatedSize());
    bool thrown = false;
    try {
        a.SetSize(-1);
    } catch (CException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST(UStringList, LoadingAppendsToWhatIsThere)
{
    CUStringList three;
    three.AddTail(L"x");
    three.AddTail(L"\u3042");
    three.AddTail(L"z");
    const std::vector<uint8_t> bytes = Store(three);
    CUStringList list;
    list.AddTail(L"a");
    list.AddTail(L"b");
    Load(list, bytes);
    ASSERT_EQ(5, list.GetCount());
    std::vector<CStringW> seen;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        seen.push_back(list.GetNext(pos));
    EXPECT_EQ(CStringW(L"a"), seen[0]);
    // Two old entries come first, so the loaded strings sit at 2, 3 and 4.
    EXPECT_EQ(CStringW(L"\u3042"), seen[3]);
    EXPECT_EQ(CStringW(L"z"), seen[4]);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    for (int i = 0; i < 25; ++i)
        list.AddTail(L"n");
    EXPECT_EQ(25, list.GetCount());
}

TEST(UStringCollections, RuntimeClassesCarryTheirNames)
{
    EXPECT_STREQ("CUStringArray", RUNTIME_CLASS(CUStringArray)->m_lpszClassName);
    EXPECT_STREQ("CUStringList", RUNTIME_CLASS(CUStringList)->m_lpszClassName);
    // The object comes from the class record alone, and the caller owns it.
    CObject* made = RUNTIME_CLASS(CUStringList)->CreateObject();
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CUStringList)));
    delete made;
}

TEST(Utf8ToWideString, ConvertsAndEndsAtTheFirstZeroUnit)
{
    CStringW out;
    EXPECT_EQ(1, Utf8ToWideString("a\xE3\x81\x82", out, -1));
    EXPECT_EQ(CStringW(L"a\u3042"), out);
    // Length 7 reaches past the zero inside the literal, yet the result stops at "abc".
    EXPECT_EQ(1, Utf8ToWideString("abc\0def", out, 7));
    EXPECT_EQ(CStringW(L"abc"), out);
    // A three-byte character cut after two bytes becomes one U+FFFD, and the call still reports
    // success.
    EXPECT_EQ(1, Utf8ToWideString("\xE3\x81", out, 2));
    EXPECT_EQ(CStringW(L"\uFFFD"), out);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
