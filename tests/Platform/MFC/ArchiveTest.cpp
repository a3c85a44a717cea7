// CArchive over CMemFile and CFile: exact bytes of counts and strings, round trips of numbers,
// strings, collections and object records, and the errors of damaged archives.
#include "Platform/MFC/Afx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Checks serialisation by passing plain byte vectors between a storing and a loading side. Store
// runs a function on a storing archive and returns the bytes, Load runs one on bytes that were
// stored or written by hand, and ArchiveCause turns a thrown archive exception into a number that
// can be compared. This lets a test fix the exact layout, the round trip and the reaction to bad
// input separately. The remaining tests work on CFile, CMemFile and CStdioFile directly, with
// temporary files that they remove themselves. Framework exceptions arrive as pointers, and a
// handler that catches one releases it with Delete.
std::vector<BYTE> Bytes(CMemFile& file)
{
    std::vector<BYTE> out(static_cast<size_t>(file.GetLength()));
    // After storing, the position is at the end of the file, so reading without this step would
    // return nothing.
    file.SeekToBegin();
    if (!out.empty())
        file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// Stores with `store`, then returns the bytes written.
template <typename F> std::vector<BYTE> Store(F store)
{
    // Declared outside the inner block so that it outlives the archive that writes to it.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        // The archive buffers its output, so it must be closed before the file's bytes are
        // complete.
        ar.Close();
    }
    return Bytes(file);
}

// Loads from `bytes` with `load`.
template <typename F> void Load(const std::vector<BYTE>& bytes, F load)
{
    CMemFile file;
    // An empty vector may have a null data pointer, so nothing is written for it; one of the error
    // cases loads an empty archive.
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    // If this throws, the archive and then the file are destroyed on the way out, and the
    // exception goes on to the caller.
    load(ar);
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. It returns -1
// when loading succeeds.
int ArchiveCause(const std::vector<BYTE>& bytes, void (*load)(CArchive&))
{
    try {
        Load(bytes, load);
    } catch (CArchiveException* e) {
        // Copied first, because Delete frees the exception object.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

TEST(ArchiveFormat, StringArrayOfTwoStringsHasTheDocumentedBytes)
{
    CStringArray array;
    array.Add(_T("ab"));
    array.Add(_T(""));
    std::vector<BYTE> bytes = Store([&](CArchive& ar) { array.Serialize(ar); });
    // 02 00 is the count. Each string then has the wide marker FF FE FF and a length byte: 02 with
    // 61 00 62 00 for "ab", and 00 with nothing after it for the empty string.
    std::vector<BYTE> expected = {0x02, 0x00, 0xFF, 0xFE, 0xFF, 0x02, 0x61, 0x00, 0x62, 0x00, 0xFF, 0xFE, 0xFF, 0x00};
    EXPECT_EQ(bytes, expected);

    CStringArray loaded;
    Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    ASSERT_EQ(loaded.GetSize(), 2);
    EXPECT_EQ(loaded[0], _T("ab"));
    EXPECT_EQ(loaded[1], _T(""));
}

TEST(ArchiveFormat, CountsAndStringLengthsChangeWidthAtTheirLimits)
{
    struct Case {
        DWORD_PTR count;
        std::vector<BYTE> bytes;
    };
    // Counts below 0xFFFF take two bytes, low byte first. 0xFFFF is the sign that four more bytes
    // follow, so a count of exactly 0xFFFF already needs the long form.
    const Case counts[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
    };
    for (const Case& c : counts) {
        EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes) << c.count;
        DWORD_PTR back = 0;
        Load(c.bytes, [&](CArchive& ar) { back = ar.ReadCount(); });
        EXPECT_EQ(back, c.count);
    }
    struct LengthCase {
        UINT_PTR length;
        std::vector<BYTE> prefix; // after the wide marker
    };
    // One byte serves up to 254, then FF announces a two-byte length. That form stops at 0xFFFD,
    // because FF followed by 0xFFFE would read FF FE FF, the wide marker itself. From 0xFFFE on,
    // FF FF FF announces four bytes.
    const LengthCase lengths[] = {
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const LengthCase& c : lengths) {
        std::vector<BYTE> bytes = Store([&](CArchive& ar) { AfxWriteStringLength(ar, c.length, TRUE); });
        std::vector<BYTE> expected = {0xFF, 0xFE, 0xFF};
        expected.insert(expected.end(), c.prefix.begin(), c.prefix.end());
        EXPECT_EQ(bytes, expected) << c.length;
        // The same length is tried with real text, so the reader has to understand every prefix
        // form that the writer produces.
        CStringW text(L'q', static_cast<int>(c.length));
        std::vector<BYTE> whole = Store([&](CArchive& ar) { ar << text; });
        CStringW back;
        Load(whole, [&](CArchive& ar) { ar >> back; });
        EXPECT_EQ(back.GetLength(), static_cast<int>(c.length));
        EXPECT_EQ(back, text);
    }
}

TEST(ArchiveFormat, NarrowStringsAreReadIntoWideStringsThroughTheAnsiCodePage)
{
    // A narrow string has no wide marker: length byte, then the bytes.
    std::vector<BYTE> bytes = {0x04, 'c', 'a', 'f', 0xE9};
    CStringW wide;
    Load(bytes, [&](CArchive& ar) { ar >> wide; });
    // Zeroed because converting an explicit 4 bytes writes no terminator.
    wchar_t expected[8] = {};
    // The expectation comes from the machine's own ANSI code page, so the test does not depend on
    // which one is set.
    MultiByteToWideChar(CP_ACP, 0, "caf\xE9", 4, expected, 8);
    EXPECT_STREQ(wide, expected);
    // And a narrow string stores without the marker.
    CStringA narrow("xyz");
    EXPECT_EQ(Store([&](CArchive& ar) { ar << narrow; }), (std::vector<BYTE>{0x03, 'x', 'y', 'z'}));
}

TEST(ArchiveRoundTrip, NumbersAndStringsComeBackUnchanged)
{
    CString text(_T("caf\u00E9 \u3042"));
    std::vector<BYTE> bytes = Store([&](CArchive& ar) {
        ar << static_cast<BYTE>(0xAB) << static_cast<WORD>(0xBEEF) << static_cast<LONG>(-5) << static_cast<DWORD>(0xDEADBEEF)
           << 3.25f << -1.5 << static_cast<LONGLONG>(-1234567890123LL) << text << CPoint(3, -4) << true;
    });
    // 56 bytes in all. The string takes 3 for the marker, 1 for the length and 2 for each of its 6
    // characters; the point takes two 4-byte numbers and the bool one byte.
    EXPECT_EQ(bytes.size(), 1u + 2 + 4 + 4 + 4 + 8 + 8 + (3 + 1 + 2 * 6) + 8 + 1);
    BYTE b = 0;
    WORD w = 0;
    LONG l = 0;
    DWORD d = 0;
    float f = 0;
    double g = 0;
    LONGLONG q = 0;
    CString t;
    POINT pt = {};
    bool flag = false;
    // The archive holds no type information for plain values, so they must be read in the order
    // and with the types used for writing.
    Load(bytes, [&](CArchive& ar) { ar >> b >> w >> l >> d >> f >> g >> q >> t >> pt >> flag; });
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0xBEEF);
    EXPECT_EQ(l, -5);
    EXPECT_EQ(d, 0xDEADBEEFu);
    // 3.25 and -1.5 have exact binary forms, so comparing for equality is right here.
    EXPECT_EQ(f, 3.25f);
    EXPECT_EQ(g, -1.5);
    EXPECT_EQ(q, -1234567890123LL);
    EXPECT_EQ(t, text);
    EXPECT_EQ(pt.x, 3);
    EXPECT_EQ(pt.y, -4);
    EXPECT_TRUE(flag);
}

TEST(ArchiveRoundTrip, LargeDataCrossesTheBufferThroughARealFile)
{
    TCHAR dir[MAX_PATH], path[MAX_PATH];
    ASSERT_GT(GetTempPath(MAX_PATH, dir), 0u);
    // A unique number of 0 makes Windows choose a free name and create the file.
    ASSERT_NE(GetTempFileName(dir, _T("arc"), 0, path), 0u);
    CByteArray data;
    data.SetSize(100000);
    for (INT_PTR i = 0; i < data.GetSize(); ++i)
        data[i] = static_cast<BYTE>(i * 7);
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        // The 512-byte buffer is far smaller than the data, so storing has to go through it or
        // around it many times over.
        CArchive ar(&file, CArchive::store, 512);
        data.Serialize(ar);
        ar << CString(_T("tail"));
        // The archive is closed before the file, since it may still have buffered bytes to write.
        ar.Close();
        file.Close();
    }
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(path, status));
    // 100000 is above 0xFFFE, so the count takes 2 + 4 bytes. "tail" adds 3 for the marker, 1 for
    // the length and 8 for its characters, 100018 in all.
    EXPECT_EQ(status.m_size, 2u + 4u + 100000u + 3u + 1u + 8u);
    CByteArray back;
    CString tail;
    {
        CFile file(path, CFile::modeRead);
        CArchive ar(&file, CArchive::load, 512);
        back.Serialize(ar);
        ar >> tail;
    }
    // Stops the test on a size mismatch, so that the comparison below stays inside both arrays.
    ASSERT_EQ(back.GetSize(), data.GetSize());
    EXPECT_EQ(memcmp(back.GetData(), data.GetData(), 100000), 0);
    EXPECT_EQ(tail, _T("tail"));
    CFile::Remove(path);
    EXPECT_FALSE(CFile::GetStatus(path, status));
}

TEST(ArchiveRoundTrip, ListsAppendToWhatTheyHold)
{
    CStringList source;
    source.AddTail(_T("one"));
    source.AddTail(_T("two"));
    source.AddTail(_T("three"));
    std::vector<BYTE> bytes = Store([&](CArchive& ar) { source.Serialize(ar); });
    // Starts with two entries of its own, which loading must keep in front of the three from the
    // archive.
    CStringList target;
    target.AddTail(_T("a"));
    target.AddTail(_T("b"));
    Load(bytes, [&](CArchive& ar) { target.Serialize(ar); });
    ASSERT_EQ(target.GetCount(), 5);
    const TCHAR* expected[] = {_T("a"), _T("b"), _T("one"), _T("two"), _T("three")};
    POSITION pos = target.GetHeadPosition();
    for (const TCHAR* e : expected)
        EXPECT_EQ(target.GetNext(pos), e);
    // GetNext moves the position on and leaves it null after the tail, so the five names were the
    // whole list.
    EXPECT_EQ(pos, nullptr);
}

// Holds a pointer to another item, which is archived as an object record of its own. The item does
// not own its peer and does not delete it.
class CArchivedItem : public CObject {
    DECLARE_SERIAL(CArchivedItem)
public:
    int m_nValue = 0;
    CArchivedItem* m_pPeer = nullptr;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_nValue;
            // Storing the peer calls its Serialize in turn. A cycle ends only because the archive
            // already knows the outer object and writes a reference to it.
            ar << m_pPeer;
        } else {
            ar >> m_nValue;
            // The peer may refer back to this object while it is still being loaded, so the
            // archive must have recorded it before calling Serialize.
            ar >> m_pPeer;
        }
    }
};
IMPLEMENT_SERIAL(CArchivedItem, CObject, 1)

TEST(ArchiveRoundTrip, ObjectRecordsRecreateObjectsAndShareRepeatedOnes)
{
    CArchivedItem first, second;
    first.m_nValue = 10;
    second.m_nValue = 20;
    first.m_pPeer = &second;
    second.m_pPeer = &first; // a cycle: the second write of `first` is a back reference
    std::vector<BYTE> bytes = Store([&](CArchive& ar) { ar << &first; ar << static_cast<CObject*>(nullptr); });
    // New class tag, schema 1, the class name, then the value.
    ASSERT_GE(bytes.size(), 6u + 13u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x01);
    // Low byte of the name's length: "CArchivedItem" has 13 characters and is stored without a
    // terminator, starting at byte 6.
    EXPECT_EQ(bytes[4], 13);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[6]), 13), "CArchivedItem");
    CArchivedItem* loaded = nullptr;
    // Starts as a non-null value, so that a null afterwards proves the load has written it.
    CObject* nothing = reinterpret_cast<CObject*>(1);
    Load(bytes, [&](CArchive& ar) { ar >> loaded; ar >> nothing; });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(nothing, nullptr);
    EXPECT_EQ(loaded->m_nValue, 10);
    ASSERT_NE(loaded->m_pPeer, nullptr);
    EXPECT_EQ(loaded->m_pPeer->m_nValue, 20);
    EXPECT_EQ(loaded->m_pPeer->m_pPeer, loaded);
    // Loaded objects belong to the caller. The cycle holds just two, and the peer goes first
    // because it is reached through loaded.
    delete loaded->m_pPeer;
    delete loaded;
}

// Stores no data of its own; it only notes the schema the archive reports while loading, so its
// record ends after the class name.
class CVersionedItem : public CObject {
    DECLARE_SERIAL(CVersionedItem)
public:
    UINT m_nSchemaSeen = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading())
            m_nSchemaSeen = ar.GetObjectSchema();
    }
};
// The flag lets objects with other schema numbers load; 2 is the number written when storing.
IMPLEMENT_SERIAL(CVersionedItem, CObject, VERSIONABLE_SCHEMA | 2)

TEST(ArchiveRoundTrip, SchemaMismatchIsRefusedUnlessTheClassIsVersionable)
{
    // CArchivedItem has schema 1: an object stored with schema 9 is refused.
    std::vector<BYTE> item = {0xFF, 0xFF, 0x09, 0x00, 0x0D, 0x00};
    const char name[] = "CArchivedItem";
    item.insert(item.end(), name, name + 13);
    // Four bytes for the value and two for a null peer. They complete the record, so the schema is
    // the only thing wrong with it.
    item.insert(item.end(), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(ArchiveCause(item, [](CArchive& ar) { CObject* p = ar.ReadObject(nullptr); delete p; }),
              CArchiveException::badSchema);
    // A versionable class reads any schema and learns which.
    std::vector<BYTE> versioned = {0xFF, 0xFF, 0x07, 0x00, 0x0E, 0x00};
    const char vname[] = "CVersionedItem";
    // Copies 14 characters, matching the length 0x0E above and leaving out the terminating zero.
    versioned.insert(versioned.end(), vname, vname + 14);
    CVersionedItem* loaded = nullptr;
    Load(versioned, [&](CArchive& ar) { ar >> loaded; });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_nSchemaSeen, 7u);
    delete loaded;
    // And stores its schema without the flag.
    CVersionedItem fresh;
    std::vector<BYTE> stored = Store([&](CArchive& ar) { ar << &fresh; });
    ASSERT_GE(stored.size(), 4u);
    EXPECT_EQ(stored[2], 0x02);
    EXPECT_EQ(stored[3], 0x00);
}

// Each case is a short archive written by hand, paired with the cause it must give. Input that
// ends too early gives endOfFile, while impossible contents have causes of their own. In the
// string array, for example, FF FF announces a four-byte count and 00 00 10 00 is 0x100000, with
// no bytes left for even one string.
TEST(ArchiveErrors, DamagedArchivesThrowArchiveExceptions)
{
    // Truncated number.
    EXPECT_EQ(ArchiveCause({0x01}, [](CArchive& ar) { DWORD d; ar >> d; }), CArchiveException::endOfFile);
    // A wide string claiming 0x7FFF0000 units in a 10-byte archive: refused before allocating.
    EXPECT_EQ(ArchiveCause({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x7F},
                           [](CArchive& ar) { CString s; ar >> s; }),
              CArchiveException::endOfFile);
    // A length that does not fit in 31 bits.
    EXPECT_EQ(ArchiveCause({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}, [](CArchive& ar) { CString s; ar >> s; }),
              CArchiveException::genericException);
    // A string array whose count exceeds the bytes left.
    EXPECT_EQ(ArchiveCause({0xFF, 0xFF, 0x00, 0x00, 0x10, 0x00}, [](CArchive& ar) { CStringArray a; a.Serialize(ar); }),
              CArchiveException::endOfFile);
    // An unknown class name.
    EXPECT_EQ(ArchiveCause({0xFF, 0xFF, 0x00, 0x00, 0x04, 0x00, 'N', 'o', 'p', 'e'},
                           [](CArchive& ar) { CObject* p = ar.ReadObject(nullptr); delete p; }),
              CArchiveException::badClass);
    // A back reference to an object never read.
    EXPECT_EQ(ArchiveCause({0x05, 0x00}, [](CArchive& ar) { CObject* p = ar.ReadObject(nullptr); delete p; }),
              CArchiveException::badIndex);
    // Writing into a loading archive.
    EXPECT_EQ(ArchiveCause({}, [](CArchive& ar) { ar << 1; }), CArchiveException::readOnly);
}

TEST(FileBasics, OpenFailuresReportTheCauseAndStatusDescribesTheFile)
{
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(_T("C:\\no\\such\\folder\\file.bin"), CFile::modeRead, &error));
    // A missing folder and a missing file must be told apart. The same file object is used again
    // after each failed attempt.
    EXPECT_EQ(error.m_cause, CFileException::badPath);
    EXPECT_FALSE(file.Open(_T("C:\\no_such_file_here.bin"), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);

    TCHAR dir[MAX_PATH], path[MAX_PATH];
    ASSERT_GT(GetTempPath(MAX_PATH, dir), 0u);
    ASSERT_NE(GetTempFileName(dir, _T("cfl"), 0, path), 0u);
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite, &error));
    file.Write("0123456789", 10);
    EXPECT_EQ(file.GetLength(), 10u);
    // Seek returns the new position from the start: 10 - 3 = 7.
    EXPECT_EQ(file.Seek(-3, CFile::end), 7u);
    // Zeroed, so the three bytes read below form a terminated string.
    char buf[8] = {};
    EXPECT_EQ(file.Read(buf, 8), 3u);
    EXPECT_STREQ(buf, "789");
    // At the end of the file a read returns 0 and does not throw.
    EXPECT_EQ(file.Read(buf, 8), 0u);
    file.SetLength(4);
    CFileStatus status;
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.m_size, 4u);
    // Compared without regard to case, since Windows paths may differ in it and still name the
    // same file.
    EXPECT_EQ(CString(status.m_szFullName).CompareNoCase(file.GetFilePath()), 0);
    EXPECT_GT(status.m_mtime.GetTime(), 0);
    EXPECT_THROW(file.Seek(-100, CFile::begin), CFileException*);
    file.Close();
    CFile::Remove(path);
    try {
        CFile::Remove(path);
        // Reached only if the second Remove returns normally; without it the test would pass when
        // nothing was thrown.
        ADD_FAILURE() << "removing a missing file must throw";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        e->Delete();
    }
}

TEST(FileBasics, MemoryFilesGrowOrRefuseToGrow)
{
    CMemFile grow(16);
    grow.Write("abcdefghijklmnopqrstuvwxyz", 26);
    // 26 bytes do not fit one growth step of 16. The length counts the bytes written, not the
    // memory reserved.
    EXPECT_EQ(grow.GetLength(), 26u);
    BYTE fixed[4] = {1, 2, 3, 4};
    // Works directly on the caller's array and has no growth step, so its size is fixed at 4.
    CMemFile attached(fixed, 4);
    EXPECT_EQ(attached.GetLength(), 4u);
    BYTE in[4] = {};
    EXPECT_EQ(attached.Read(in, 4), 4u);
    EXPECT_EQ(in[3], 4);
    attached.SeekToBegin();
    attached.Write("xy", 2);
    EXPECT_EQ(fixed[0], 'x');
    // At the end of the four bytes, even a single further byte would need more room.
    attached.SeekToEnd();
    try {
        attached.Write("z", 1);
        ADD_FAILURE() << "a fixed memory file must not grow";
    } catch (CMemoryException* e) {
        e->Delete();
    }
    BYTE* block = attached.Detach();
    // Detach returns the caller's own array, not a copy.
    EXPECT_EQ(block, fixed);
}

TEST(FileBasics, TextFilesReadLinesWithoutTheirEnds)
{
    TCHAR dir[MAX_PATH], path[MAX_PATH];
    ASSERT_GT(GetTempPath(MAX_PATH, dir), 0u);
    ASSERT_NE(GetTempFileName(dir, _T("txt"), 0, path), 0u);
    {
        CStdioFile out(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        // The last line has no newline but must still be read as a line. The one starting with #
        // gets no special treatment.
        out.WriteString(_T("first\n# comment\nsecond"));
    }
    CStdioFile in;
    ASSERT_TRUE(in.Open(path, CFile::modeRead | CFile::typeText));
    CString line;
    std::vector<CString> lines;
    // ReadString answers FALSE once nothing is left, which ends the loop without adding an empty
    // line.
    while (in.ReadString(line))
        lines.push_back(line);
    in.Close();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], _T("first"));
    EXPECT_EQ(lines[1], _T("# comment"));
    EXPECT_EQ(lines[2], _T("second"));
    CFile::Remove(path);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
