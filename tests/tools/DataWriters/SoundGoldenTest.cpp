// Golden images of the sound formats: a one-sound bank pair, one IMA ADPCM block, and a
// "TWAX" stream file around a fixed 300-byte payload.
#include "GoldenImage.h"

#include "Client/3D_Engine/Sound/SndAdpcm.h"
#include "Client/3D_Engine/Sound/SndBank.h"
#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndVorbisSource.h"
#include "tools/DataWriters/SoundWriters.h"

#include <cstring>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

const Bytes kBankHeaderFile = {
    '_', 'H', 'B', 'W',           // 0  magic
    '0', '0', '0', '0',           // 4  version
    0x40, 0x00, 0x00, 0x00,       // 8  total size 64
    // payload
    0x00,                         // 0  (not read)
    0x07,                         // 1  priority bias 7
    0x01, 0x00,                   // 2  one sound
    0x00, 0x00, 0x00, 0x00,       // 4  (not read)
    0x0C, 0x00, 0x00, 0x00,       // 8  sound 0 record at 12
    0x01,                         // 12 record: flags, loops
    0x00,                         // 13 (not read)
    0x09,                         // 14 priority 9
    0x01,                         // 15 one layer
    0x22, 0x56, 0x00, 0x48,       // 16 layer: 16-bit PCM, 1 channel, 22050 Hz
    0x00, 0x00,                   // 20 ADPCM block size
    0x00, 0x00,                   // 22 ADPCM samples per block
    0x00, 0x00, 0x00, 0x00,       // 24 channel mask
    0x04, 0x00, 0x00, 0x00,       // 28 4 frames
    0x00, 0x00, 0x00, 0x00,       // 32 samples at data offset 0
    0x00, 0x00, 0x00, 0x00,       // 36 (not read)
    0x01, 0x00, 0x00, 0x00,       // 40 loop start frame 1
    0x01,                         // 44 flags: loop
    0x00,                         // 45 (not read)
    0xD4, 0xFE,                   // 46 volume offset -300
    0x00, 0x00,                   // 48 (not read)
    0xC8, 0x00,                   // 50 pan offset 200
};

const Bytes kBankDataFile = {
    '_', 'D', 'B', 'W',           // 0  magic
    '0', '0', '0', '0',           // 4  version
    0x14, 0x00, 0x00, 0x00,       // 8  total size 20
    0x01, 0x00, 0xFF, 0x7F,       // 12 samples 1, 32767
    0x00, 0x80, 0xFF, 0xFF,       // 16 samples -32768, -1
};

// Mono, 9 samples per block: predictor 100, step index 0, then eight codes of 4.
const Bytes kAdpcmBlock = {
    0x64, 0x00,                   // 0 predictor 100
    0x00,                         // 2 step index 0
    0x00,                         // 3 reserved
    0x44, 0x44, 0x44, 0x44,       // 4 codes 1..8, low nibble first
};
const int16_t kAdpcmSamples[9] = {100, 107, 117, 129, 143, 161, 182, 207, 238};

} // namespace

TEST(SoundGolden, BankPairMatchesTheWriterAndReadsBack)
{
    tools::S_SOUND_LAYER layer;
    layer.b16Bit = true;
    layer.nChannels = 1;
    layer.nRate = 22050;
    layer.nFrames = 4;
    layer.nLoopStart = 1;
    layer.nFlags = 1;
    layer.nVolumeOffset = -300;
    layer.nPanOffset = 200;
    layer.samples = {0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80, 0xFF, 0xFF};
    tools::S_SOUND_ENTRY sound;
    sound.nFlags = 1;
    sound.nPriority = 9;
    sound.layers = {layer};
    tools::S_SOUND_BANK bank;
    bank.nPriorityBias = 7;
    bank.sounds = {sound};
    Bytes header, data;
    std::string error;
    ASSERT_TRUE(tools::WriteSoundBankFiles(bank, header, data, error)) << error;
    EXPECT_TRUE(SameBytes(kBankHeaderFile, header));
    EXPECT_TRUE(SameBytes(kBankDataFile, data));

    const SND_BANK_PAIR pair = {kBankHeaderFile.data() + 12, kBankDataFile.data() + 12,
                                static_cast<uint32_t>(kBankHeaderFile.size() - 12),
                                static_cast<uint32_t>(kBankDataFile.size() - 12)};
    S_SND_SOUND_INFO info;
    ASSERT_EQ(SndResolveSound(pair, 0, &info), SND_OK);
    EXPECT_EQ(info.nFlags, 1);
    EXPECT_EQ(info.nPriority, 9);
    EXPECT_EQ(info.nBankPriority, 7);
    EXPECT_EQ(info.nLayers, 1u);
    S_SND_LAYER_INFO l;
    SndReadLayer(pair, info, 0, &l);
    EXPECT_FALSE(l.bAdpcm);
    EXPECT_EQ(l.nBits, 16u);
    EXPECT_EQ(l.nChannels, 1u);
    EXPECT_EQ(l.nRate, 22050u);
    EXPECT_EQ(l.nFrames, 4u);
    EXPECT_EQ(l.nLoopStart, 1u);
    EXPECT_EQ(l.nFlags, 1);
    EXPECT_EQ(l.nVolumeOffset, -300);
    EXPECT_EQ(l.nPanOffset, 200);
    EXPECT_EQ(l.pSamples, kBankDataFile.data() + 12);
    EXPECT_EQ(l.nSampleBytes, 8u);
    EXPECT_EQ(SndResolveSound(pair, 1, &info), SND_ERR_ARGUMENT);
}

TEST(SoundGolden, AdpcmBlockMatchesTheEncoderAndDecodes)
{
    const std::vector<int16_t> pcm(kAdpcmSamples, kAdpcmSamples + 9);
    EXPECT_TRUE(SameBytes(kAdpcmBlock, tools::EncodeImaAdpcm(pcm, 1, 9)));
    int16_t out[9] = {};
    ASSERT_EQ(DecodeImaAdpcm(1, 9, 9, kAdpcmBlock.data(), out), 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], kAdpcmSamples[i]) << "sample " << i;
}

TEST(SoundGolden, StreamFileMatchesTheWriterAndUnscramblesOnRead)
{
    Bytes payload(300);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 5 + 3);
    Bytes expected = {
        'T', 'W', 'A', 'X',           // 0  magic
        0x2C, 0x01, 0x00, 0x00,       // 4  300 bytes of data
        0x10, 0x00, 0x00, 0x00,       // 8  loop start frame 16
        0x3F, 0x00, 0x00, 0x00,       // 12 channel mask 0x3F
        0, 0, 0, 0, 0, 0, 0, 0,       // 16 not read
        0, 0, 0, 0, 0, 0, 0, 0,       // 24
        0x03, 0x09, 0x0F, 0x11,       // 32 data: bytes 0..3 (3, 8, 13, 18) XOR 0..3
    };
    // Data bytes 4..255 are stored XORed with their offset, 256..299 as they are.
    for (size_t i = 4; i < 300; ++i)
        expected.push_back(static_cast<uint8_t>(i < 256 ? (payload[i] ^ i) : payload[i]));
    ASSERT_EQ(expected.size(), 332u);
    EXPECT_EQ(expected[32 + 255], static_cast<uint8_t>((255 * 5 + 3) ^ 255));
    EXPECT_EQ(expected[32 + 256], static_cast<uint8_t>(256 * 5 + 3));
    EXPECT_TRUE(SameBytes(expected, tools::WriteStreamFile(payload, 16, 0x3F)));

    S_SND_STREAM_HEADER h;
    std::memcpy(&h, expected.data(), sizeof(h));
    EXPECT_EQ(std::memcmp(h.acMagic, "TWAX", 4), 0);
    EXPECT_EQ(h.nDataSize, 300u);
    EXPECT_EQ(h.nLoopStart, 16u);
    EXPECT_EQ(h.nChannelMask, 0x3Fu);

    // The payload is no Ogg stream, so the opening fails after the header; the source's read
    // callback still gives the plain bytes back.
    CSndFileReader reader;
    ASSERT_EQ(reader.OpenMemory(expected.data(), static_cast<uint32_t>(expected.size())), SND_OK);
    CSndVorbisSource source;
    EXPECT_TRUE(FAILED(source.Open(&reader, 0)));
    ASSERT_EQ(CSndVorbisSource::SeekCallback(&source, 0, SEEK_SET), 0);
    Bytes plain(300);
    ASSERT_EQ(CSndVorbisSource::ReadCallback(plain.data(), 1, 300, &source), 300u);
    EXPECT_TRUE(SameBytes(payload, plain));
    source.Close();
}

}  // namespace CALYXO_TEST_FILE
