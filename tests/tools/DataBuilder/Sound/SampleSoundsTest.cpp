// The sample data's sound files read back through the data folder and the sound library's
// own readers: both bank pairs resolve every sound, the music streams decode in full.
#include "Client/3D_Engine/Sound/SndBank.h"
#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndVorbisSource.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Files/InputStream.h"
#include "tools/DataBuilder/Sound/SampleSounds.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Writes the sample sounds into a data folder of its own, reads files back whole and hands their
// bytes to the sound library's readers. Bank files go in as a pair of pointers past their 12-byte
// heads, and sounds are then resolved by index. Stream files pass through a memory reader into a
// decoding source, which reports duration, loop start and format. The last test needs no decoder:
// it compares the bytes of a combined set with the single files. The readers and pairs work on the
// vectors ReadWhole returned, so those must outlive them.
class SampleSoundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_Root = std::filesystem::path(temp) / (L"calyxo_snd_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleSounds(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
    }
    void TearDown() override
    {
        // The overload taking an error code does not throw, so a file that cannot be deleted does
        // not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    // Gives an empty vector both for an id that does not open and for a file of no bytes; the size
    // checks in the tests catch either. The result is cut to the count really read, so a short
    // read shows up as a smaller size.
    std::vector<uint8_t> ReadWhole(uint32_t id)
    {
        std::vector<uint8_t> out;
        CSizedInputStream* s = m_Files.Open(id);
        if (!s)
            return out;
        out.resize(s->GetSize());
        const uint32_t got = out.empty() ? 0 : s->Read(out.data(), 0, static_cast<uint32_t>(out.size()));
        out.resize(got);
        m_Files.Close(s);
        return out;
    }

    std::filesystem::path m_Root;
    CFileDataManager m_Files;
};

// Reads four bytes, lowest first: 20 00 00 00 in hex gives 32. There is no bounds check, so the
// caller makes sure that at + 4 lies within the data. The top byte is widened to unsigned before
// the shift, as a value of 0x80 or more would otherwise reach the sign bit of an int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

} // namespace

TEST_F(SampleSoundsTest, BankPairsResolveEverySound)
{
    struct Case {
        uint32_t header, data;
        uint32_t sounds;
    };
    // The interface bank: four interface sounds and the three voice samples of character make.
    for (const Case& c : {Case{0x06000100, 0x06000101, 7}, Case{0x06000102, 0x06000103, 2}}) {
        const std::vector<uint8_t> header = ReadWhole(c.header), data = ReadWhole(c.data);
        // These checks must stop the test: the code below reads the first 12 bytes and subtracts
        // 12 from the unsigned sizes, which would wrap for a shorter file.
        ASSERT_GE(header.size(), 12u);
        ASSERT_GE(data.size(), 12u);
        EXPECT_EQ(std::memcmp(header.data(), "_HBW0000", 8), 0);
        EXPECT_EQ(std::memcmp(data.data(), "_DBW0000", 8), 0);
        EXPECT_EQ(U32(header, 8), header.size());
        EXPECT_EQ(U32(data, 8), data.size());
        // Skips the 8-byte tag and the 4-byte size. That size counts the whole file, so a file of
        // 100 bytes leaves 88 here.
        const SND_BANK_PAIR pair = {header.data() + 12, data.data() + 12, static_cast<uint32_t>(header.size() - 12),
                                    static_cast<uint32_t>(data.size() - 12)};
        for (uint32_t i = 0; i < c.sounds; ++i) {
            S_SND_SOUND_INFO info;
            ASSERT_EQ(SndResolveSound(pair, i, &info), SND_OK) << std::hex << c.header << " sound " << i;
        }
        S_SND_SOUND_INFO info;
        // The index just past the end must be refused, which pins the count exactly: in the first
        // bank 0 to 6 resolve and 7 does not.
        EXPECT_EQ(SndResolveSound(pair, c.sounds, &info), SND_ERR_ARGUMENT);
    }
    // The world bank: a stereo ADPCM footstep and a looping ambience with a loop start.
    const std::vector<uint8_t> header = ReadWhole(0x06000102), data = ReadWhole(0x06000103);
    const SND_BANK_PAIR pair = {header.data() + 12, data.data() + 12, static_cast<uint32_t>(header.size() - 12),
                                static_cast<uint32_t>(data.size() - 12)};
    S_SND_SOUND_INFO step, ambience;
    ASSERT_EQ(SndResolveSound(pair, 0, &step), SND_OK);
    ASSERT_EQ(SndResolveSound(pair, 1, &ambience), SND_OK);
    S_SND_LAYER_INFO l;
    SndReadLayer(pair, step, 0, &l);
    EXPECT_TRUE(l.bAdpcm);
    EXPECT_EQ(l.nChannels, 2u);
    SndReadLayer(pair, ambience, 0, &l);
    EXPECT_FALSE(l.bAdpcm);
    EXPECT_EQ(l.nFlags & 1, 1);
    EXPECT_GT(l.nLoopStart, 0u);
    EXPECT_LT(l.nLoopStart, l.nFrames);
}

TEST_F(SampleSoundsTest, MusicStreamsLastTenToTwentySecondsAndLoopInside)
{
    // Each music file is one stream file, played from its first byte.
    for (uint32_t id : {0x06010001u, 0x06010002u}) {
        const std::vector<uint8_t> set = ReadWhole(id);
        ASSERT_GE(set.size(), 32u) << std::hex << id;
        EXPECT_EQ(std::memcmp(set.data(), "TWAX", 4), 0);
        // Declared in the order bytes, reader, source, so that destruction runs the other way and
        // nothing outlives what it reads from.
        CSndFileReader reader;
        ASSERT_EQ(reader.OpenMemory(set.data(), static_cast<uint32_t>(set.size())), SND_OK);
        CSndVorbisSource source;
        ASSERT_EQ(source.Open(&reader, 0), S_OK) << std::hex << id;
        EXPECT_GE(source.GetDuration(), 10.0f);
        EXPECT_LE(source.GetDuration(), 20.0f);
        EXPECT_GT(source.GetLoopStart(), 0u);
        EXPECT_LT(source.GetLoopStart(), source.GetTotalFrames());
        uint64_t bytes = 0;
        std::vector<uint8_t> chunk(16384);
        for (;;) {
            // Going in, n is the room in the chunk; coming out, it is the number of bytes decoded,
            // so it is set anew each round. Success with 0 bytes marks the end, and an error
            // leaves the test instead of looping on. A stream of 40000 bytes would arrive as
            // 16384, 16384 and 7232 if each read filled its chunk.
            uint32_t n = static_cast<uint32_t>(chunk.size());
            ASSERT_EQ(source.Read(chunk.data(), &n), S_OK);
            if (n == 0)
                break;
            bytes += n;
        }
        EXPECT_EQ(bytes, source.GetTotalBytes());
    }
}

TEST_F(SampleSoundsTest, JingleIsShorterThanAStreamBufferAndTheQuadPieceIsExtensible)
{
    struct Case {
        uint32_t id;
        uint32_t channels;
        WORD tag;
        float maxSeconds;
    };
    for (const Case& c : {Case{0x06010003, 2, WAVE_FORMAT_PCM, 1.6f}, Case{0x06010004, 4, WAVE_FORMAT_EXTENSIBLE, 5.0f}}) {
        const std::vector<uint8_t> set = ReadWhole(c.id);
        ASSERT_GE(set.size(), 28u) << std::hex << c.id;
        CSndFileReader reader;
        ASSERT_EQ(reader.OpenMemory(set.data(), static_cast<uint32_t>(set.size())), SND_OK);
        CSndVorbisSource source;
        ASSERT_EQ(source.Open(&reader, 0), S_OK) << std::hex << c.id;
        EXPECT_LT(source.GetDuration(), c.maxSeconds);
        EXPECT_GT(source.GetDuration(), 0.5f);
        const WAVEFORMATEXTENSIBLE& f = source.GetFormatRef();
        EXPECT_EQ(f.Format.nChannels, c.channels);
        EXPECT_EQ(f.Format.wFormatTag, c.tag);
        // The channel mask exists only in the extensible format, so the PCM case skips it. 0x33
        // has four bits set, one for each channel.
        if (c.tag == WAVE_FORMAT_EXTENSIBLE) {
            EXPECT_EQ(f.dwChannelMask, 0x33u) << "the default four-channel layout";
        }
    }
}

TEST_F(SampleSoundsTest, TheStreamSetHoldsTheJingleAndTheQuadPieceInsideIt)
{
    const std::vector<uint8_t> set = ReadWhole(0x06010005);
    // The reads below reach byte 31: two 4-byte offsets starting at 24 end at 24 + 2 * 4 = 32.
    ASSERT_GE(set.size(), 32u);
    EXPECT_EQ(std::memcmp(set.data(), "_L1G0000", 8), 0);
    EXPECT_EQ(U32(set, 8), set.size());
    EXPECT_EQ(U32(set, 12), 32u);
    // Has to stop the test on a mismatch, since the loop reads exactly two offsets.
    ASSERT_EQ(U32(set, 20), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        const std::vector<uint8_t> piece = ReadWhole(0x06010003 + i);
        const uint32_t at = U32(set, 24 + 4 * i);
        // Added in 64 bits so that a huge offset cannot wrap round and pass: 0xFFFFFFF0 + 0x20
        // would be 0x10 in 32 bits. The comparison below relies on this bound.
        ASSERT_LE(uint64_t(at) + piece.size(), set.size());
        EXPECT_EQ(std::memcmp(set.data() + at, piece.data(), piece.size()), 0) << i;
    }
}

}  // namespace CALYXO_TEST_FILE
