// Golden images of the sound manager's tables and of a stream set: written out by hand, made
// byte for byte by the writers, read back field by field by the program's readers.
#include "GoldenImage.h"
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/SoundDevice.h"
#include "Client/Data/Formats/SoundTables.h"
#include "tools/DataWriters/Tables/SoundTableWriters.h"
#include "tools/DataWriters/SoundWriters.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

TEST(SoundTableGolden, BankRecordsMatchTheWriterAndReadBack)
{
    const Bytes image = {
        'S', 'B', 'R', 'T', // +0 magic
        2, 0, 0, 0,         // +4 record count
        0, 1, 0, 0,         // +8 record 0: header file index 0x100
        1, 1, 0, 0,         // +12 data file index 0x101
        0, 0, 0, 0,         // +16 bank row 0
        3, 0, 0, 0,         // +20 bank column 3
        2, 1, 1, 0,         // +24 record 1: header file index 0x10102
        3, 1, 0, 0,         // +28 data file index 0x103
        12, 0, 0, 0,        // +32 bank row 12
        0, 0, 0, 0,         // +36 bank column 0
    };
    EXPECT_TRUE(SameBytes(image, tools::BuildBankRecordTable({{0x100, 0x101, 0, 3}, {0x10102, 0x103, 12, 0}})));
    CSbrtTable table;
    ASSERT_TRUE(table.Parse(image.data(), image.size()));
    ASSERT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(table.GetRecord(0)->nHeaderIndex, 0x100u);
    EXPECT_EQ(table.GetRecord(0)->nDataIndex, 0x101u);
    EXPECT_EQ(table.GetRecord(0)->nRow, 0u);
    EXPECT_EQ(table.GetRecord(0)->nColumn, 3u);
    EXPECT_EQ(table.GetRecord(1)->nHeaderIndex, 0x10102u);
    EXPECT_EQ(table.GetRecord(1)->nDataIndex, 0x103u);
    EXPECT_EQ(table.GetRecord(1)->nRow, 12u);
}

TEST(SoundTableGolden, IndexedTablesMatchTheWriterAndReadBack)
{
    const Bytes zbt = {
        'Z', 'B', 'T', ' ', // +0 magic
        '0', '1', '0', '0', // +4 version
        2, 0, 0, 0,         // +8 entry count
        0, 0, 0, 0,         // +12 entry 0: area 0
        0, 0, 0, 0,         // +16 no values
        101, 0, 0, 0,       // +20 entry 1: area 101
        2, 0, 0, 0,         // +24 two values
        2, 0, 0, 0,         // +28 bank 2
        3, 0, 0, 0,         // +32 bank 3
    };
    EXPECT_TRUE(SameBytes(zbt, tools::BuildBankSetTable({{0, {}}, {101, {2, 3}}})));
    CIndexedTableFile table;
    ASSERT_TRUE(table.ParseZbt(zbt.data(), zbt.size()));
    CIndexedTableFile::S_ENTRY e;
    ASSERT_TRUE(table.FindEntry(0, e));
    EXPECT_EQ(e.nCount, 0u);
    ASSERT_TRUE(table.FindEntry(101, e));
    ASSERT_EQ(e.nCount, 2u);
    EXPECT_EQ(e.Value(0), 2u);
    EXPECT_EQ(e.Value(1), 3u);

    const Bytes pcf = {
        'P', 'C', 'F', ' ', // +0 magic
        '0', '1', '0', '0', // +4 version
        1, 0, 0, 0,         // +8 entry count
        4, 0, 0, 0,         // +12 entry 0: group 4
        2, 0, 0, 0,         // +16 two rows
        1, 0, 0, 0,         // +20 row 1
        2, 0, 0, 0,         // +24 row 2
    };
    EXPECT_TRUE(SameBytes(pcf, tools::BuildVolumeGroupTable({{4, {1, 2}}})));
    ASSERT_TRUE(table.ParsePcf(pcf.data(), pcf.size()));
    ASSERT_TRUE(table.FindEntry(4, e));
    ASSERT_EQ(e.nCount, 2u);
    EXPECT_EQ(e.Value(1), 2u);
}

TEST(SoundTableGolden, AreaMusicTableMatchesTheWriterAndReadsBack)
{
    const Bytes image = {
        'Z', 'B', 'F', ' ', // +0 magic
        '0', '1', '0', '1', // +4 version
        1, 0, 0, 0,         // +8 record count
        101, 0, 0, 0,       // +12 area 101
        1, 0, 0, 0,         // +16 slot-0 music 1
        3, 0, 0, 0,         // +20 first alternative 3
        4, 0, 0, 0,         // +24 second alternative 4
        2, 0, 0, 0,         // +28 event music 2
        1, 0, 0, 0,         // +32 area kind 1
        9, 0, 0, 0,         // +36 entry value 9
    };
    EXPECT_TRUE(SameBytes(image, tools::BuildAreaMusicTable({{101, 1, 3, 4, 2, 1, 9}})));
    std::map<uint32_t, S_AREA_MUSIC> map;
    ASSERT_TRUE(ParseAreaMusicTable(image.data(), image.size(), map));
    const S_AREA_MUSIC& r = map.at(101);
    EXPECT_EQ(r.nMusic, 1u);
    EXPECT_EQ(r.nAlternative1, 3u);
    EXPECT_EQ(r.nAlternative2, 4u);
    EXPECT_EQ(r.nEventMusic, 2u);
    EXPECT_EQ(r.nKind, 1u);
    EXPECT_EQ(r.nEntryValue, 9u);
}

TEST(SoundTableGolden, StreamSetMatchesTheWriterAndReadsBack)
{
    const Bytes stream = {'T', 'W', 'A', 'X', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    Bytes image = {
        '_', 'L', '1', 'G', // +0 magic
        '0', '0', '0', '0', // +4 version
        62, 0, 0, 0,        // +8 total size with the stream
        28, 0, 0, 0,        // +12 header and table size
        0, 0, 0, 0,         // +16 reserved
        1, 0, 0, 0,         // +20 one stream
        28, 0, 0, 0,        // +24 stream 0 at byte 28
    };
    image.insert(image.end(), stream.begin(), stream.end()); // +28 the stream, 34 bytes
    EXPECT_TRUE(SameBytes(image, tools::WriteStreamSet({stream})));

    static std::vector<uint8_t> block(1u << 20);
    qel2::CMemoryAllocator heap;
    ASSERT_TRUE(heap.Init(block.data(), static_cast<uint32_t>(block.size()), 4, 4, 16));
    // Loading a stream set never calls the sound system: the device gets an address it keeps
    // but does not use.
    static uint8_t notASystem[16];
    const qel2::S_SOUND_DEVICE_DESC desc = {reinterpret_cast<CSndSystem*>(notASystem), nullptr, nullptr, 2, 48000, 2, 16,
                                            1u << 19};
    qel2::CSoundDevice* device = qel2::CSoundDevice::Create(2, desc, &heap);
    ASSERT_NE(device, nullptr);
    qel2::CByteArrayInputStream in;
    in.Open(image.data(), 0, static_cast<uint32_t>(image.size()));
    qel2::CSoundStreamset* set = device->LoadStreamset(&in, nullptr, nullptr, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetStreamCount(), 1u);
    uint32_t offset = 0;
    ASSERT_TRUE(set->GetStreamOffset(0, offset));
    EXPECT_EQ(offset, 28u);
    EXPECT_EQ(set->GetReader().GetSize(), 62u);
    EXPECT_EQ(set->GetKeptSize(), 62u);
    set->Release();
    device->Release();
}

TEST(SoundTableGolden, BankContainersReadBackThroughTheEngineLoaders)
{
    // The two bank files' containers around a 4-byte and a 2-byte payload.
    const Bytes headerFile = {
        '_', 'H', 'B', 'W', // +0 magic
        '0', '0', '0', '0', // +4 version
        16, 0, 0, 0,        // +8 total size with these 12 bytes
        1, 2, 3, 4,         // +12 payload
    };
    const Bytes dataFile = {
        '_', 'D', 'B', 'W', // +0 magic
        '0', '0', '0', '0', // +4 version
        14, 0, 0, 0,        // +8 total size
        9, 8,               // +12 payload
    };
    static std::vector<uint8_t> block(1u << 20);
    qel2::CMemoryAllocator heap;
    ASSERT_TRUE(heap.Init(block.data(), static_cast<uint32_t>(block.size()), 4, 4, 16));
    static uint8_t notASystem[16];
    const qel2::S_SOUND_DEVICE_DESC desc = {reinterpret_cast<CSndSystem*>(notASystem), nullptr, nullptr, 2, 48000, 2, 16,
                                            1u << 19};
    qel2::CSoundDevice* device = qel2::CSoundDevice::Create(2, desc, &heap);
    ASSERT_NE(device, nullptr);
    qel2::CByteArrayInputStream in;
    in.Open(headerFile.data(), 0, static_cast<uint32_t>(headerFile.size()));
    qel2::CSoundBankHeaderData* header = device->LoadBankHeader(&in);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetPayloadSize(), 4u);
    EXPECT_EQ(Bytes(header->GetPayload(), header->GetPayload() + 4), (Bytes{1, 2, 3, 4}));
    in.Open(dataFile.data(), 0, static_cast<uint32_t>(dataFile.size()));
    qel2::CSoundBankData* data = device->LoadBankData(&in);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetPayloadSize(), 2u);
    EXPECT_EQ(Bytes(data->GetPayload(), data->GetPayload() + 2), (Bytes{9, 8}));
    header->Release();
    data->Release();
    device->Release();
}

}  // namespace CALYXO_TEST_FILE
