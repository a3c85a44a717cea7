// The sound file reader over memory and over files.
#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndTypes.h"
#include "SoundFixtures.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Checks the sound reader through its public calls, once over caller-owned memory and once over
// real files written for the purpose. A fixed byte pattern is the common reference: a read is
// right when the bytes it returns match the pattern at the asked offset. The tests also cover the
// states around a read: nothing open, a second open, a failed open, a close, and the use count.
// File tests build paths from the test program's folder and compare the reported source kind with
// what Windows says about that drive.
std::vector<uint8_t> Counting(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 7 + 1);
    return v;
}

// Narrows the folder name one character at a time, which keeps the path intact for characters that
// fit in a char. Callers append a file name directly, so the separator has to come from the folder
// string itself.
std::string NarrowFolder()
{
    const std::wstring w = testing_support::ProgramFolder();
    return std::string(w.begin(), w.end());
}

// A file of `bytes` in the test program's folder, removed again at the end.
class TempFile {
public:
    TempFile(const char* name, const std::vector<uint8_t>& bytes) : m_Path(NarrowFolder() + name)
    {
        FILE* f = std::fopen(m_Path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ~TempFile() { DeleteFileA(m_Path.c_str()); }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

} // namespace

TEST(SndFileReader, MemoryReadsAreBoundedByTheSizeWithoutWrapping)
{
    const std::vector<uint8_t> bytes = Counting(64);
    sound_test::GuardedBytes guarded(bytes);
    CSndFileReader reader;
    ASSERT_EQ(reader.OpenMemory(guarded.Data(), guarded.Size()), SND_OK);
    EXPECT_EQ(reader.GetSourceKind(), CSndFileReader::KIND_MEMORY);
    EXPECT_TRUE(reader.IsMemory());
    EXPECT_EQ(reader.GetSize(), 64u);

    struct Case {
        uint32_t length;
        uint64_t offset;
        int result;
    };
    // The wrapping row is the subtle one: a check written as offset + length <= 64 would compute 0
    // <= 64 and accept it.
    const Case cases[] = {
        {16, 48, SND_OK},                                // ends exactly at the size
        {17, 48, SND_ERR_ARGUMENT},                      // one byte more
        {0, 1000, SND_OK},                               // nothing asked, even past the end
        {1, 64, SND_ERR_ARGUMENT},                       // starts at the end
        {8, 0xFFFFFFFFFFFFFFF8ull, SND_ERR_ARGUMENT},    // offset + length wraps to 0
        {0xFFFFFFFFu, 1, SND_ERR_ARGUMENT},              // length far beyond
    };
    for (const Case& c : cases) {
        // The zero-length row still gets one byte, so that out[0] exists for the sentinel check.
        // The 0xFFFFFFFF row gets 64 bytes, so the refusal has to come before any copying.
        std::vector<uint8_t> out(c.length ? 64 : 1, 0xEE);
        const int r = reader.Read(out.data(), c.length, c.offset);
        EXPECT_EQ(r, c.result) << "length " << c.length << " offset " << c.offset;
        if (r == SND_OK && c.length) {
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.length, bytes.begin() + c.offset));
        } else {
            EXPECT_EQ(out[0], 0xEE) << "the destination is untouched";
        }
    }
    EXPECT_EQ(reader.Read(nullptr, 4, 0), SND_ERR_ARGUMENT);
    // The address is the caller's own plus 10: the reader refers to the memory without a copy, so
    // that memory must outlive the open source.
    EXPECT_EQ(reader.GetPointer(10), guarded.Data() + 10);
}

// The two sources differ in size, 8 and 4 bytes, so GetSize tells which one the reader holds after
// the refused opens. The earlier refusal of a null pointer leaves the reader closed, or the open
// of the first source would fail too.
TEST(SndFileReader, SecondOpenIsRefusedAndKeepsTheFirstSource)
{
    const std::vector<uint8_t> a = Counting(8), b = Counting(4);
    CSndFileReader reader;
    EXPECT_EQ(reader.Read(std::vector<uint8_t>(4).data(), 4, 0), SND_ERR_NO_SOURCE);
    EXPECT_EQ(reader.OpenMemory(nullptr, 4), SND_ERR_ARGUMENT);
    ASSERT_EQ(reader.OpenMemory(a.data(), 8), SND_OK);
    EXPECT_EQ(reader.OpenMemory(b.data(), 4), SND_ERR_ALREADY_OPEN);
    // The open state is judged before the name: the answer is "already open" and not an open
    // error.
    EXPECT_EQ(reader.OpenFile("whatever.bin"), SND_ERR_ALREADY_OPEN);
    EXPECT_EQ(reader.GetSize(), 8u);
    EXPECT_EQ(reader.GetPointer(0), a.data());
    EXPECT_EQ(reader.Close(), SND_OK);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.GetSize(), 0u);
    EXPECT_EQ(reader.GetPointer(0), nullptr);
}

// No source is opened here at all. Both calls return the count after the change, and busy means
// that it is above zero.
TEST(SndFileReader, UseCountIsIndependentOfTheSource)
{
    CSndFileReader reader;
    EXPECT_FALSE(reader.IsBusy());
    EXPECT_EQ(reader.AddUse(), 1);
    EXPECT_EQ(reader.AddUse(), 2);
    EXPECT_TRUE(reader.IsBusy());
    EXPECT_EQ(reader.ReleaseUse(), 1);
    EXPECT_EQ(reader.ReleaseUse(), 0);
    EXPECT_FALSE(reader.IsBusy());
}

TEST(SndFileReader, MissingFileAnswersOpenErrorWithTheWin32Code)
{
    CSndFileReader reader;
    EXPECT_EQ(reader.OpenFile(nullptr), SND_ERR_ARGUMENT);
    // The folder exists and just the file is missing; a missing folder would give
    // ERROR_PATH_NOT_FOUND instead.
    EXPECT_EQ(reader.OpenFile((NarrowFolder() + "no-such-sound.bin").c_str()), SND_ERR_OPEN);
    EXPECT_EQ(reader.GetLastError(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(reader.IsOpen());
}

TEST(SndFileReader, FileReadsAtOffsetsAndShortReadsFail)
{
    const std::vector<uint8_t> bytes = Counting(300);
    TempFile file("snd-reader-test.bin", bytes);
    CSndFileReader reader;
    ASSERT_EQ(reader.OpenFile(file.Path().c_str()), SND_OK);
    EXPECT_EQ(reader.GetSize(), 300u);
    EXPECT_EQ(reader.GetPointer(0), nullptr);
    EXPECT_FALSE(reader.IsMemory());

    // The kind comes from the drive of the full path.
    const char root[4] = {file.Path()[0], ':', '\\', 0};
    const UINT type = GetDriveTypeA(root);
    const uint32_t expected = type == DRIVE_FIXED   ? CSndFileReader::KIND_FIXED
                              : type == DRIVE_CDROM ? CSndFileReader::KIND_CDROM
                                                    : CSndFileReader::KIND_OTHER;
    EXPECT_EQ(reader.GetSourceKind(), expected);

    std::vector<uint8_t> out(100);
    EXPECT_EQ(reader.Read(out.data(), 100, 150), SND_OK);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 150));
    // From offset 250 just 50 of the 300 bytes remain. A file source reports this as a read error,
    // where a memory source answers with an argument error.
    EXPECT_EQ(reader.Read(out.data(), 100, 250), SND_ERR_READ);
    EXPECT_EQ(reader.Read(out.data(), 0, 5000), SND_OK);
}

TEST(SndFileReader, RelativePathsTakeTheirDriveAndDevicePathsStayOther)
{
    TempFile file("snd-reader-kind.bin", Counting(4));
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    const std::string folder = NarrowFolder();
    // The current directory belongs to the whole process, so it is put back below for whatever
    // runs next.
    SetCurrentDirectoryA(folder.c_str());
    {
        CSndFileReader relative;
        ASSERT_EQ(relative.OpenFile("snd-reader-kind.bin"), SND_OK);
        const char root[4] = {folder[0], ':', '\\', 0};
        EXPECT_EQ(relative.GetSourceKind(),
                  GetDriveTypeA(root) == DRIVE_FIXED ? uint32_t(CSndFileReader::KIND_FIXED)
                                                     : uint32_t(CSndFileReader::KIND_OTHER));
    }
    SetCurrentDirectoryA(cwd);

    // A path that begins with a backslash is not examined.
    CSndFileReader device;
    ASSERT_EQ(device.OpenFile(("\\\\?\\" + file.Path()).c_str()), SND_OK);
    EXPECT_EQ(device.GetSourceKind(), CSndFileReader::KIND_OTHER);
}

}  // namespace CALYXO_TEST_FILE
