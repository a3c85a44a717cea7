// IMA ADPCM decoding and the Ogg Vorbis stream source over "TWAX" files.
#include "Client/3D_Engine/Sound/SndAdpcm.h"
#include "Client/3D_Engine/Sound/SndBank.h"
#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndVorbisSource.h"
#include "SoundFixtures.h"
#include "Support/TestInputs.h"
#include "tools/DataWriters/SoundWriters.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

using sound_test::GuardedBytes;
using sound_test::Tone;

TEST(SndAdpcm, RefusesWhatItCannotDecode)
{
    const std::vector<uint8_t> block(64, 0);
    std::vector<int16_t> out(64, 0x1234);
    EXPECT_EQ(DecodeImaAdpcm(1, 0, 9, block.data(), out.data()), 0);
    EXPECT_EQ(DecodeImaAdpcm(1, 9, 8, block.data(), out.data()), 0);
    EXPECT_EQ(DecodeImaAdpcm(1, 9, 9, nullptr, out.data()), 0);
    EXPECT_EQ(DecodeImaAdpcm(1, 9, 9, block.data(), nullptr), 0);
    EXPECT_EQ(out[0], 0x1234);
}

TEST(SndAdpcm, StereoBlocksOf1017SamplesAre1024BytesAndTheLastBlockGivesOnlyWhatRemains)
{
    EXPECT_EQ(ImaAdpcmBlockSize(2, 1017), 1024u);
    const uint32_t frames = 1017 * 2 + 100;
    const std::vector<int16_t> pcm = Tone(frames, 2, 22050, 440.0);
    const std::vector<uint8_t> encoded = tools::EncodeImaAdpcm(pcm, 2, 1017);
    ASSERT_EQ(encoded.size(), 3u * 1024u);

    // The output ends exactly after the frames asked for: the guard word stays.
    std::vector<int16_t> out(frames * 2 + 1, 0x5A5A);
    GuardedBytes source(encoded);
    ASSERT_EQ(DecodeImaAdpcm(2, frames, 1017, source.Data(), out.data()), 1);
    EXPECT_EQ(out[frames * 2], 0x5A5A);
    // Once the step size has adapted (a few dozen frames), ADPCM follows the tone closely.
    double worst = 0;
    for (size_t i = 2 * 64; i < pcm.size(); ++i)
        worst = std::max(worst, std::fabs(double(out[i]) - pcm[i]));
    EXPECT_LT(worst, 1500.0) << "ADPCM follows the tone";
    // Each block starts with its header's predictor.
    EXPECT_EQ(out[0], pcm[0]);
    EXPECT_EQ(out[1017 * 2 + 1], pcm[1017 * 2 + 1]);
}

// Several channels interleave their codes in groups of eight codes in four bytes, so a block
// holds whole groups per channel; one channel's codes simply follow each other.
TEST(SndAdpcm, BlocksOfSeveralChannelsHoldWholeCodeGroups)
{
    const struct {
        uint32_t channels, samplesPerBlock, bytes;
    } cases[] = {
        {1, 9, 8},   {1, 11, 9},  {1, 1, 4},   {2, 9, 16},      {2, 11, 24},
        {2, 67, 80}, {6, 15, 72}, {6, 17, 72}, {2, 1017, 1024}, {8, 505, 8 * (4 + 252)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImaAdpcmBlockSize(c.channels, c.samplesPerBlock), c.bytes) << c.channels << " x " << c.samplesPerBlock;
}

// Stereo blocks of 11 samples per channel (ten codes: a whole group and a partial one each):
// the decoder reads only inside the blocks, which end against a no-access page, and bytes past
// them change nothing.
TEST(SndAdpcm, AStereoBlockWithAPartialLastCodeGroupIsDecodedInsideTheBlock)
{
    const std::vector<int16_t> pcm = Tone(22, 2, 22050, 900.0);
    const std::vector<uint8_t> encoded = tools::EncodeImaAdpcm(pcm, 2, 11);
    ASSERT_EQ(encoded.size(), 2u * 24u);
    GuardedBytes source(encoded);
    std::vector<int16_t> out(44, 0);
    ASSERT_EQ(DecodeImaAdpcm(2, 22, 11, source.Data(), out.data()), 1);
    std::vector<uint8_t> padded = encoded;
    padded.insert(padded.end(), 16, 0xFF);
    std::vector<int16_t> fromPadded(44, 0);
    ASSERT_EQ(DecodeImaAdpcm(2, 22, 11, padded.data(), fromPadded.data()), 1);
    EXPECT_EQ(out, fromPadded);
    // Each block starts with its header's predictors.
    EXPECT_EQ(out[0], pcm[0]);
    EXPECT_EQ(out[1], pcm[1]);
    EXPECT_EQ(out[22], pcm[22]);
    EXPECT_EQ(out[23], pcm[23]);
}

namespace {

// A bank of one stereo ADPCM layer, its block size field patched to blockSize.
SND_BANK_PAIR StereoLayerBank(uint32_t samplesPerBlock, uint16_t blockSize, std::vector<uint8_t>& header,
                              std::vector<uint8_t>& data)
{
    tools::S_SOUND_BANK bank;
    tools::S_SOUND_ENTRY sound;
    sound.layers.push_back(tools::MakeAdpcmLayer(Tone(3 * samplesPerBlock, 2, 22050, 300.0), 2, 22050, samplesPerBlock));
    bank.sounds.push_back(sound);
    std::string error;
    EXPECT_TRUE(tools::WriteSoundBankPayloads(bank, header, data, error)) << error;
    uint32_t record = 0;
    std::memcpy(&record, header.data() + kSndBankSoundTable, 4);
    const size_t field = record + kSndSoundRecordHead + 4; // the layer's block size
    header[field] = static_cast<uint8_t>(blockSize);
    header[field + 1] = static_cast<uint8_t>(blockSize >> 8);
    return {header.data(), data.data(), static_cast<uint32_t>(header.size()), static_cast<uint32_t>(data.size())};
}

} // namespace

// A bank layer whose block size is not the one the decoder steps by is refused: the size of
// whole code groups is taken, the size that leaves the last group outside is not.
TEST(SndAdpcm, ABankLayerWhoseBlockSizeLeavesACodeGroupOutsideIsRefused)
{
    const struct {
        uint32_t samplesPerBlock;
        uint16_t blockSize;
        int result;
    } cases[] = {
        {11, 24, SND_OK},           {11, 18, SND_ERR_ARGUMENT}, // 2 x (4 + 10 / 2): half a group short
        {67, 80, SND_OK},           {67, 74, SND_ERR_ARGUMENT}, {505, 512, SND_OK},
        {505, 514, SND_ERR_ARGUMENT},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> header, data;
        const SND_BANK_PAIR pair = StereoLayerBank(c.samplesPerBlock, c.blockSize, header, data);
        S_SND_SOUND_INFO info;
        EXPECT_EQ(SndResolveSound(pair, 0, &info), c.result) << c.samplesPerBlock << " / " << c.blockSize;
    }
}

// The robustness runner's adpcm inputs (channel count at 0, samples per block at 2, frames at 4,
// blocks from 8), fed as its adpcm format does: the blocks they claim do not fit their bytes.
TEST(SndAdpcm, TheRunnersMultiChannelInputsAreRefused)
{
    for (const char* name : {"runner-adpcm-1816558.bin", "runner-adpcm-2426976.bin"}) {
        const std::vector<uint8_t> bytes = testing_support::ReadTestInput(name);
        ASSERT_GT(bytes.size(), 8u) << name;
        const uint32_t channels = bytes[0];
        const uint32_t spb = bytes[2] | (bytes[3] << 8);
        uint32_t frames = 0;
        std::memcpy(&frames, bytes.data() + 4, 4);
        ASSERT_TRUE(channels > 1 && channels <= 8 && (spb & 1u) && frames > 0) << name;
        const uint64_t blocks = (uint64_t(frames) + spb - 1) / spb;
        const bool accepted = blocks * ImaAdpcmBlockSize(channels, spb) <= bytes.size() - 8;
        EXPECT_FALSE(accepted) << name;
        if (accepted) {
            // What the runner would do next: decode from blocks that end against a no-access page.
            GuardedBytes source(std::vector<uint8_t>(bytes.begin() + 8, bytes.end()));
            std::vector<int16_t> out(size_t(frames) * channels);
            DecodeImaAdpcm(channels, frames, spb, source.Data(), out.data());
        }
    }
}

namespace {

struct EncodedStream {
    std::vector<int16_t> pcm;
    std::vector<uint8_t> ogg;
    std::vector<uint8_t> file;
};

const EncodedStream& StereoStream()
{
    static EncodedStream s = [] {
        EncodedStream e;
        e.pcm = Tone(22050, 2, 22050, 330.0);
        std::string error;
        tools::EncodeOggVorbis(e.pcm, 2, 22050, 0.4f, e.ogg, error);
        e.file = tools::WriteStreamFile(e.ogg, 5000, 0);
        return e;
    }();
    return s;
}

} // namespace

TEST(SndVorbisSource, WriterMadeStreamDecodesToTheEncodedTone)
{
    const EncodedStream& s = StereoStream();
    ASSERT_GT(s.ogg.size(), 300u);
    std::vector<uint8_t> padded(7 + s.file.size(), 0xAB);
    std::copy(s.file.begin(), s.file.end(), padded.begin() + 7);
    GuardedBytes bytes(padded);
    CSndFileReader reader;
    ASSERT_EQ(reader.OpenMemory(bytes.Data(), bytes.Size()), SND_OK);

    CSndVorbisSource source;
    ASSERT_EQ(source.Open(&reader, 7), S_OK);
    EXPECT_TRUE(reader.IsBusy());
    EXPECT_EQ(source.GetTotalFrames(), 22050u);
    EXPECT_EQ(source.GetLoopStart(), 5000u);
    EXPECT_EQ(source.GetBlockAlign(), 4u);
    EXPECT_EQ(source.GetTotalBytes(), 22050u * 4u);
    EXPECT_EQ(source.GetLoopBytes(), (22050u - 5000u) * 4u);
    EXPECT_FLOAT_EQ(source.GetDuration(), 1.0f);
    const WAVEFORMATEXTENSIBLE& f = source.GetFormatRef();
    EXPECT_EQ(f.Format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.Format.nChannels, 2);
    EXPECT_EQ(f.Format.nSamplesPerSec, 22050u);
    EXPECT_EQ(f.Format.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(f.Format.cbSize, 0);

    SND_STREAM_INFO info;
    source.GetInfo(&info);
    EXPECT_EQ(info.nReserved, 0);
    EXPECT_EQ(info.nChannels, 2);
    EXPECT_EQ(info.nMarker, 255);
    EXPECT_EQ(info.nSampleRate, 22050u);
    EXPECT_EQ(info.nTotalFrames, 22050u);
    EXPECT_EQ(info.nLoopStart, 5000u);
    EXPECT_EQ(info.nLastFrame, 22049u);

    std::vector<int16_t> decoded;
    std::vector<int16_t> chunk(2048);
    for (;;) {
        uint32_t n = static_cast<uint32_t>(chunk.size() * 2);
        ASSERT_EQ(source.Read(chunk.data(), &n), S_OK);
        if (n == 0)
            break;
        decoded.insert(decoded.end(), chunk.begin(), chunk.begin() + n / 2);
    }
    ASSERT_EQ(decoded.size(), s.pcm.size()) << "exactly the encoded frames";
    double error = 0, signal = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
        error += (double(decoded[i]) - s.pcm[i]) * (double(decoded[i]) - s.pcm[i]);
        signal += double(s.pcm[i]) * s.pcm[i];
    }
    EXPECT_LT(error / signal, 0.01) << "within Vorbis tolerance (better than 20 dB)";

    ASSERT_EQ(source.Seek(11025), S_OK);
    uint32_t n = 8;
    ASSERT_EQ(source.Read(chunk.data(), &n), S_OK);
    EXPECT_EQ(n, 8u);
    EXPECT_NEAR(chunk[0], s.pcm[11025 * 2], 800);

    source.Close();
    EXPECT_FALSE(reader.IsBusy());
    n = 8;
    EXPECT_EQ(source.Read(chunk.data(), &n), E_FAIL);
    EXPECT_EQ(n, 0u);

    SND_STREAM_INFO again = {};
    EXPECT_EQ(SndGetStreamInfo(&reader, 7, &again), S_OK);
    EXPECT_EQ(again.nTotalFrames, 22050u);
    EXPECT_FALSE(reader.IsBusy());
    EXPECT_EQ(SndGetStreamInfo(&reader, 7, nullptr), SND_ERR_ARGUMENT);
}

TEST(SndVorbisSource, CallbacksUnscrambleTheFirst256BytesAndBoundSeeks)
{
    const EncodedStream& s = StereoStream();
    CSndFileReader reader;
    ASSERT_EQ(reader.OpenMemory(s.file.data(), static_cast<uint32_t>(s.file.size())), SND_OK);
    CSndVorbisSource source;
    ASSERT_EQ(source.Open(&reader, 0), S_OK);

    ASSERT_EQ(CSndVorbisSource::SeekCallback(&source, 0, SEEK_SET), 0);
    std::vector<uint8_t> plain;
    for (int i = 0; i < 3; ++i) {
        uint8_t buf[100];
        ASSERT_EQ(CSndVorbisSource::ReadCallback(buf, 1, 100, &source), 100u);
        EXPECT_EQ(errno, 0);
        plain.insert(plain.end(), buf, buf + 100);
    }
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), s.ogg.begin())) << "0..255 unscrambled, 256..299 as stored";
    EXPECT_EQ(CSndVorbisSource::TellCallback(&source), 300);

    const ogg_int64_t size = static_cast<ogg_int64_t>(s.ogg.size());
    EXPECT_EQ(CSndVorbisSource::SeekCallback(&source, size, SEEK_SET), 0);
    uint8_t b;
    EXPECT_EQ(CSndVorbisSource::ReadCallback(&b, 1, 1, &source), 0u) << "nothing after the end";
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(CSndVorbisSource::SeekCallback(&source, size + 1, SEEK_SET), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(CSndVorbisSource::SeekCallback(&source, 1, SEEK_END), -1);
    EXPECT_EQ(CSndVorbisSource::SeekCallback(&source, -10, SEEK_END), 0);
    EXPECT_EQ(CSndVorbisSource::TellCallback(&source), size - 10);
    EXPECT_EQ(CSndVorbisSource::SeekCallback(&source, 0x7FFFFFFFFFFFFFFFll, SEEK_CUR), -1);
    EXPECT_EQ(CSndVorbisSource::SeekCallback(&source, 0, 7), -1);
    EXPECT_EQ(errno, EINVAL);

    // size x count that wraps is cut to what is left, not to the wrapped product.
    ASSERT_EQ(CSndVorbisSource::SeekCallback(&source, size - 4, SEEK_SET), 0);
    uint8_t tail[4];
    EXPECT_EQ(CSndVorbisSource::ReadCallback(tail, size_t(1) << 33, size_t(1) << 33, &source), 4u);

    reader.Close();
    EXPECT_EQ(CSndVorbisSource::ReadCallback(tail, 1, 4, &source), 0u);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(CSndVorbisSource::SeekCallback(&source, 0, SEEK_SET), -1);
    EXPECT_EQ(errno, EBADF);
    source.Close();
}

TEST(SndVorbisSource, BadHeadersFailWithoutReadingOutsideTheSource)
{
    const EncodedStream& s = StereoStream();
    std::vector<uint8_t> wrongMagic = s.file;
    wrongMagic[0] = 'X';
    std::vector<uint8_t> shortHeader(s.file.begin(), s.file.begin() + 20);
    std::vector<uint8_t> truncated(s.file.begin(), s.file.begin() + 600); // size field says more
    std::vector<uint8_t> garbage(400, 0x11);
    std::memcpy(garbage.data(), "TWAX", 4);
    garbage[4] = 0x70; // 368 bytes of "Ogg" that are not

    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        uint64_t offset;
    };
    const Case cases[] = {
        {"wrong magic", &wrongMagic, 0},
        {"header cut short", &shortHeader, 0},
        {"header offset past the end", &s.file, s.file.size() - 16},
        {"offset beyond the source", &s.file, 0xFFFFFFFFFFFFFFF0ull},
        {"data cut short", &truncated, 0},
        {"not Ogg data", &garbage, 0},
    };
    for (const Case& c : cases) {
        GuardedBytes bytes(*c.bytes);
        CSndFileReader reader;
        ASSERT_EQ(reader.OpenMemory(bytes.Data(), bytes.Size()), SND_OK);
        CSndVorbisSource source;
        EXPECT_TRUE(FAILED(source.Open(&reader, c.offset))) << c.name;
        EXPECT_TRUE(reader.IsBusy()) << c.name << ": the use stays until Close";
        source.Close();
        EXPECT_FALSE(reader.IsBusy()) << c.name;
    }
    CSndFileReader closed;
    CSndVorbisSource source;
    EXPECT_EQ(source.Open(&closed, 0), E_FAIL);
    EXPECT_EQ(source.Open(nullptr, 0), E_FAIL);
}

TEST(SndVorbisSource, SixChannelsTakeTheExtensibleFormatWithTheDefaultMask)
{
    const std::vector<int16_t> pcm = Tone(4410, 6, 22050, 200.0);
    std::vector<uint8_t> ogg;
    std::string error;
    ASSERT_TRUE(tools::EncodeOggVorbis(pcm, 6, 22050, 0.1f, ogg, error)) << error;
    const std::vector<uint8_t> plain = tools::WriteStreamFile(ogg, 0, 0);
    const std::vector<uint8_t> masked = tools::WriteStreamFile(ogg, 0, 0x60F);
    for (const auto* file : {&plain, &masked}) {
        CSndFileReader reader;
        ASSERT_EQ(reader.OpenMemory(file->data(), static_cast<uint32_t>(file->size())), SND_OK);
        CSndVorbisSource source;
        ASSERT_EQ(source.Open(&reader, 0), S_OK);
        WAVEFORMATEXTENSIBLE f;
        source.GetFormat(&f);
        EXPECT_EQ(f.Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
        EXPECT_EQ(f.Format.cbSize, 22);
        EXPECT_EQ(f.Samples.wValidBitsPerSample, 16);
        EXPECT_EQ(f.dwChannelMask, file == &plain ? 0x3Fu : 0x60Fu);
        EXPECT_EQ(source.GetBlockAlign(), 12u);
    }
}

namespace {

// Writes `count` bits of `value` at bit `at` of an Ogg Vorbis packet (least significant first).
void SetPacketBits(uint8_t* packet, size_t at, int count, uint32_t value)
{
    for (int i = 0; i < count; ++i, ++at) {
        const uint8_t bit = static_cast<uint8_t>(1u << (at % 8));
        packet[at / 8] = (value >> i) & 1u ? packet[at / 8] | bit : packet[at / 8] & ~bit;
    }
}

// The writer's stereo stream with the first codebook's first three code lengths set to one bit:
// the codebook header still reads, but no code tree can be built from it. Page checksums are
// made again so that libogg passes the pages on.
std::vector<uint8_t> StreamWithUnbuildableCodebook()
{
    std::vector<uint8_t> ogg = StereoStream().ogg;
    size_t page = 0;
    bool patched = false;
    while (page + 27 <= ogg.size()) {
        const size_t segments = ogg[page + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += ogg[page + 27 + i];
        uint8_t* data = &ogg[page + 27 + segments];
        const size_t setup = [&] {
            for (size_t i = 0; i + 7 <= body; ++i)
                if (data[i] == 5 && std::memcmp(data + i + 1, "vorbis", 6) == 0)
                    return i;
            return body;
        }();
        if (!patched && setup + 17 <= body) {
            uint8_t* book = data + setup + 8; // after the type, "vorbis" and the codebook count
            EXPECT_EQ(book[0], 0x42);
            EXPECT_EQ(book[8] & 3, 0) << "the first codebook has one length per entry";
            for (int e = 0; e < 3; ++e)
                SetPacketBits(book, 8 * 8 + 2 + 5 * e, 5, 0);
            patched = true;
        }
        ogg_page p = {&ogg[page], static_cast<long>(27 + segments), data, static_cast<long>(body)};
        ogg_page_checksum_set(&p);
        page += 27 + segments + body;
    }
    EXPECT_TRUE(patched);
    return tools::WriteStreamFile(ogg, 0, 0);
}

// Counts the reads asked of a memory source.
class CountingReader : public CSndFileReader {
public:
    int Read(void* pDest, uint32_t nLength, uint64_t nOffset) override
    {
        ++reads;
        return CSndFileReader::Read(pDest, nLength, nOffset);
    }
    int reads = 0;
};

} // namespace

TEST(SndVorbisSource, StreamWhoseCodebookCannotBeBuiltIsRefusedAtOpeningAndNeverDecoded)
{
    GuardedBytes bytes(StreamWithUnbuildableCodebook());
    CSndFileReader reader;
    ASSERT_EQ(reader.OpenMemory(bytes.Data(), bytes.Size()), SND_OK);
    SND_STREAM_INFO info;
    EXPECT_EQ(SndGetStreamInfo(&reader, 0, &info), static_cast<int>(E_FAIL));
    CSndVorbisSource source;
    // Opened twice: a second set-up of the same books must be refused as well.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(source.Open(&reader, 0), E_FAIL);
        EXPECT_FALSE(source.IsStreamOpen());
        char pcm[4096];
        uint32_t n = sizeof pcm;
        EXPECT_EQ(source.Read(pcm, &n), E_FAIL);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(source.Seek(100), E_FAIL);
    }
}

TEST(SndVorbisSource, DataSizePastTheSourceIsRefusedAfterTheHeaderAlone)
{
    std::vector<uint8_t> file = StereoStream().file;
    for (uint32_t size : {0xFFFFFFF0u, static_cast<uint32_t>(file.size() - 32 + 1)}) {
        for (int i = 0; i < 4; ++i)
            file[4 + i] = static_cast<uint8_t>(size >> (8 * i));
        GuardedBytes bytes(file);
        CountingReader reader;
        ASSERT_EQ(reader.OpenMemory(bytes.Data(), bytes.Size()), SND_OK);
        CSndVorbisSource source;
        EXPECT_EQ(source.Open(&reader, 0), E_FAIL) << size;
        EXPECT_EQ(reader.reads, 1) << size << ": nothing past the header is looked for";
    }
    // The exact size still opens.
    GuardedBytes exact(StereoStream().file);
    CSndFileReader reader;
    ASSERT_EQ(reader.OpenMemory(exact.Data(), exact.Size()), SND_OK);
    CSndVorbisSource source;
    EXPECT_EQ(source.Open(&reader, 0), S_OK);
}

}  // namespace CALYXO_TEST_FILE
