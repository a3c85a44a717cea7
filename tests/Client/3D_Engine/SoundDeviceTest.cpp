// The engine's sound objects: the device table, bank files and stream sets loaded into the
// device's pool, the bank table's reference swap and stream players, on a real DirectSound
// system where the library is needed.
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Sound/SndEffectPlayer.h"
#include "Client/3D_Engine/Sound/SoundFixtures.h"
#include "Client/3D_Engine/SoundDevice.h"
#include "tools/DataWriters/SoundWriters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;

// Stores v low byte first, so 0x1C written at offset 8 becomes 1C 00 00 00. The four bytes must
// already exist in b, because indexing a vector does not grow it.
void PutU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Lays out a 12-byte head (magic, "0000", size field) followed by the payload. The size field is
// written as passed, not worked out from payload, so a case can claim more or fewer bytes than it
// carries.
Bytes Container(const char* magic, uint32_t totalField, size_t payload)
{
    Bytes b(12 + payload, 0);
    std::memcpy(b.data(), magic, 4);
    std::memcpy(b.data() + 4, "0000", 4);
    PutU32(b, 8, totalField);
    // The pattern runs 1, 8, 15 and so on, so a payload that was shifted by a byte or left at zero
    // fails the later comparison.
    for (size_t i = 0; i < payload; ++i)
        b[12 + i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

// A stream set header with `count` table entries, followed by `tail` bytes.
Bytes StreamsetHeader(uint32_t total, uint32_t tableEnd, uint32_t count, std::vector<uint32_t> offsets, size_t tail)
{
    // The table starts at byte 24. The count is written apart from offsets.size(), so a header can
    // claim entries it does not have; the word at 16 and the tail stay zero.
    Bytes b(24 + 4 * offsets.size() + tail, 0);
    std::memcpy(b.data(), "_L1G", 4);
    std::memcpy(b.data() + 4, "0000", 4);
    PutU32(b, 8, total);
    PutU32(b, 12, tableEnd);
    PutU32(b, 20, count);
    for (size_t i = 0; i < offsets.size(); ++i)
        PutU32(b, 24 + 4 * i, offsets[i]);
    return b;
}

// The first 11 bytes of a bank header file.
Bytes ShortHead()
{
    // A container without payload is exactly the 12-byte head, so losing one byte leaves a head
    // that cannot be read whole.
    Bytes b = Container("_HBW", 12, 0);
    b.resize(11);
    return b;
}

// Gives each test its own heap, sound system and device. A test must release every object it
// loads, because loaded objects hold the device and TearDown expects the last reference to be the
// fixture's.
class SoundDeviceTest : public sound_test::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The allocator works inside this vector's storage, so the vector must not be resized
        // while the device lives. It is declared before m_Heap and is therefore destroyed after
        // it.
        m_HeapBlock.assign(16u << 20, 0);
        m_Heap.Init(m_HeapBlock.data(), static_cast<uint32_t>(m_HeapBlock.size()), 4, 4, 16);
        m_pSystem = CreateSystem(Desc());
        ASSERT_NE(m_pSystem, nullptr);
        // The system is passed in, so the device does not own it and TearDown has to destroy it.
        const qel2::S_SOUND_DEVICE_DESC desc = {m_pSystem, nullptr, nullptr, 2, 48000, 2, 16, 8u << 20};
        m_pDevice = qel2::CSoundDevice::Create(0, desc, &m_Heap);
        ASSERT_NE(m_pDevice, nullptr);
    }
    void TearDown() override
    {
        if (m_pDevice) {
            // The result 0 shows that no test object still holds the device. The device goes first
            // because it was built on m_pSystem, which is destroyed next.
            EXPECT_EQ(m_pDevice->Release(), 0);
        }
        if (m_pSystem)
            CSndSystem::Destroy(m_pSystem);
        SoundTest::TearDown();
    }

    // Without a block, blockSize is ignored and the set has to come whole from the header stream.
    // The caller owns the one reference of the set that is returned.
    qel2::CSoundStreamset* LoadSet(const Bytes& header, const void* block = nullptr, uint32_t blockSize = 0)
    {
        qel2::CByteArrayInputStream in;
        in.Open(header.data(), 0, static_cast<uint32_t>(header.size()));
        return block ? m_pDevice->LoadStreamsetFromMemory(&in, block, blockSize)
                     : m_pDevice->LoadStreamset(&in, nullptr, nullptr, 0);
    }

    std::vector<uint8_t> m_HeapBlock;
    qel2::CMemoryAllocator m_Heap;
    CSndSystem* m_pSystem = nullptr;
    qel2::CSoundDevice* m_pDevice = nullptr;
};

} // namespace

TEST_F(SoundDeviceTest, TheDeviceTableAnswersTheSameDeviceWithItsCountRaised)
{
    // Differs from the fixture's description in every field that is not null there, so the checks
    // below show that an occupied slot ignores the new description.
    const qel2::S_SOUND_DEVICE_DESC other = {nullptr, nullptr, nullptr, 1, 22050, 1, 8, 1u << 20};
    qel2::CSoundDevice* again = qel2::CSoundDevice::Create(0, other, &m_Heap);
    EXPECT_EQ(again, m_pDevice);
    EXPECT_EQ(m_pDevice->GetRefCount(), 2);
    EXPECT_EQ(m_pDevice->GetSystem(), m_pSystem);
    EXPECT_FALSE(m_pDevice->OwnsSystem());
    // Gives back the reference the second Create added; otherwise the Release in TearDown would
    // not reach 0.
    again->Release();
    // The table size itself is the first index outside the table.
    EXPECT_EQ(qel2::CSoundDevice::Create(qel2::kSoundDeviceTableSize, other, &m_Heap), nullptr);
}

TEST_F(SoundDeviceTest, BankLoadersTakeOnlyWellFormedContainers)
{
    struct Case {
        const char* what;
        Bytes file;
        bool header; // "_HBW" loader, else "_DBW"
        bool loads;
        uint32_t payload;
    };
    // The size field counts the head as well: 12 + 40 means 40 payload bytes. With 12 + 41 the
    // same 52-byte file is one byte short and is refused.
    const Case cases[] = {
        {"a header file", Container("_HBW", 12 + 40, 40), true, true, 40},
        {"a data file", Container("_DBW", 12 + 9, 9), false, true, 9},
        {"size field of 12: empty payload", Container("_DBW", 12, 0), false, true, 0},
        {"size field larger than the file", Container("_HBW", 12 + 41, 40), true, false, 0},
        {"size field below 12", Container("_HBW", 11, 40), true, false, 0},
        {"size field of 0", Container("_DBW", 0, 4), false, false, 0},
        {"data magic in the header loader", Container("_DBW", 12 + 4, 4), true, false, 0},
        {"short head", ShortHead(), true, false, 0},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, so a leak is reported under the case that caused it.
        const uint32_t used = m_pDevice->GetPool().GetUsedSize();
        qel2::CByteArrayInputStream in;
        in.Open(c.file.data(), 0, static_cast<uint32_t>(c.file.size()));
        qel2::CResource* object = nullptr;
        const uint8_t* payload = nullptr;
        uint32_t size = 0;
        if (c.header) {
            if (qel2::CSoundBankHeaderData* h = m_pDevice->LoadBankHeader(&in)) {
                object = h;
                payload = h->GetPayload();
                size = h->GetPayloadSize();
                // The payload pointer alone must lead back to its object.
                EXPECT_EQ(qel2::CSoundBankHeaderData::FromPayload(payload), h) << c.what;
            }
        } else if (qel2::CSoundBankData* d = m_pDevice->LoadBankData(&in)) {
            object = d;
            payload = d->GetPayload();
            size = d->GetPayloadSize();
            EXPECT_EQ(qel2::CSoundBankData::FromPayload(payload), d) << c.what;
        }
        EXPECT_EQ(object != nullptr, c.loads) << c.what;
        if (object) {
            EXPECT_EQ(size, c.payload) << c.what;
            EXPECT_EQ(0, std::memcmp(payload, c.file.data() + 12, size)) << c.what;
            // One reference is the fixture's and one belongs to the loaded object; the second goes
            // when the object is released.
            EXPECT_EQ(m_pDevice->GetRefCount(), 2) << "the object holds the device: " << c.what;
            object->Release();
        }
        EXPECT_EQ(m_pDevice->GetPool().GetUsedSize(), used) << "nothing left behind: " << c.what;
        EXPECT_EQ(m_pDevice->GetRefCount(), 1) << c.what;
    }
}

TEST_F(SoundDeviceTest, AStreamSetKeepsItsTableWithAnOutsideBlockAndEverythingWithout)
{
    // 24 + 4 header and table, then a 40-byte stream of its own at 28.
    const Bytes file = StreamsetHeader(68, 28, 1, {28}, 40);
    qel2::CSoundStreamset* own = LoadSet(file);
    ASSERT_NE(own, nullptr);
    // With no outside block the whole set is kept: 24 + 4 + 40 = 68 bytes.
    EXPECT_EQ(own->GetKeptSize(), 68u);
    EXPECT_EQ(own->GetReader().GetSize(), 68u);
    EXPECT_EQ(0, std::memcmp(own->GetData(), file.data(), 68));
    own->Release();

    const Bytes outside(100, 0x5A);
    // The header ends at its table, and offset 0 counts from the start of the 100-byte block. Only
    // 28 bytes are kept, while the reader spans the block.
    qel2::CSoundStreamset* wrapped = LoadSet(StreamsetHeader(28, 28, 1, {0}, 0), outside.data(), 100);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->GetKeptSize(), 28u);
    EXPECT_EQ(wrapped->GetReader().GetSize(), 100u);
    // Starts at 1 so that the expected 0 can only come from the call.
    uint32_t offset = 1;
    EXPECT_TRUE(wrapped->GetStreamOffset(0, offset));
    EXPECT_EQ(offset, 0u);
    EXPECT_FALSE(wrapped->GetStreamOffset(1, offset));
    wrapped->Release();
    EXPECT_EQ(LoadSet(StreamsetHeader(28, 28, 1, {0}, 0), nullptr, 100), nullptr) << "no block, no set";
}

TEST_F(SoundDeviceTest, AStreamSetGivenAPathAndABlockKeepsOnlyItsTableAndReadsTheFile)
{
    // The whole set lies in a file; the stream handed over holds its header and table only.
    const Bytes file = StreamsetHeader(68, 28, 1, {28}, 40);
    const char* path = "sound-device-streamset.bin";
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    // Deletes the file when the test function returns, also when an ASSERT leaves it early.
    struct Remove {
        const char* p;
        ~Remove() { std::remove(p); }
    } remove{path};
    const Bytes head(file.begin(), file.begin() + 28);
    const Bytes outside(100, 0x5A);
    qel2::CByteArrayInputStream in;
    in.Open(head.data(), 0, static_cast<uint32_t>(head.size()));
    // The block holds 100 bytes and the file 68, so the reader's size tells which of the two it
    // was opened on.
    qel2::CSoundStreamset* set = m_pDevice->LoadStreamset(&in, path, outside.data(), 100);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetKeptSize(), 28u);
    EXPECT_EQ(set->GetReader().GetSize(), 68u) << "the reader reads the file";
    set->Release();
}

TEST_F(SoundDeviceTest, StreamSetHeadersThatCannotHoldTheirTableAreRefused)
{
    const uint32_t used = m_pDevice->GetPool().GetUsedSize();
    const Bytes outside(64, 0);
    struct Case {
        const char* what;
        Bytes header;
        bool withBlock;
    };
    // The count 0x40000001 is chosen for overflow: four times it is 0x100000004, which 32 bits cut
    // to 4, so a careless sum would give 28 and seem to fit. Offset 40 leaves 28 bytes of 68 and
    // offset 33 leaves 31 of 64, both too few for a stream header.
    const Case cases[] = {
        {"kept size below 24", StreamsetHeader(68, 8, 1, {28}, 40), true},
        {"kept size below the table", StreamsetHeader(68, 24, 1, {28}, 40), true},
        {"total below the kept size", StreamsetHeader(20, 28, 1, {28}, 40), false},
        {"count the kept size cannot hold", StreamsetHeader(68, 28, 0x40000001u, {28}, 40), true},
        {"stream header past the source", StreamsetHeader(68, 28, 1, {40}, 40), false},
        {"stream header past the outside block", StreamsetHeader(28, 28, 1, {33}, 0), true},
        {"kept bytes beyond the file", StreamsetHeader(400, 28, 1, {28}, 40), false},
    };
    for (const Case& c : cases) {
        // The size 64 is passed in every case, but LoadSet drops it when the block is null.
        EXPECT_EQ(LoadSet(c.header, c.withBlock ? outside.data() : nullptr, 64), nullptr) << c.what;
        EXPECT_EQ(m_pDevice->GetPool().GetUsedSize(), used) << c.what;
    }
}

TEST_F(SoundDeviceTest, SetBankSwapsReferencesAndARefusedCellKeepsTheOldPair)
{
    qel2::CSoundEffectManager* effects = m_pDevice->CreateEffectManager({0, 2, 2, 16, 4, 4});
    ASSERT_NE(effects, nullptr);
    // The second letter of the magic picks the loader. Both results are cast to the shared base so
    // that the conditional has one type, and the caller casts them back.
    auto load = [&](const char* magic) {
        const Bytes f = Container(magic, 12 + 8, 8);
        qel2::CByteArrayInputStream in;
        in.Open(f.data(), 0, static_cast<uint32_t>(f.size()));
        return magic[1] == 'H' ? static_cast<qel2::CResource*>(m_pDevice->LoadBankHeader(&in))
                               : static_cast<qel2::CResource*>(m_pDevice->LoadBankData(&in));
    };
    auto* h1 = static_cast<qel2::CSoundBankHeaderData*>(load("_HBW"));
    auto* d1 = static_cast<qel2::CSoundBankData*>(load("_DBW"));
    auto* h2 = static_cast<qel2::CSoundBankHeaderData*>(load("_HBW"));
    auto* d2 = static_cast<qel2::CSoundBankData*>(load("_DBW"));
    ASSERT_TRUE(h1 && d1 && h2 && d2);
    ASSERT_TRUE(effects->SetBank(1, 1, h1, d1));
    // One reference comes from loading and one from the table cell.
    EXPECT_EQ(h1->GetRefCount(), 2);
    EXPECT_FALSE(effects->SetBank(2, 0, h2, d2)) << "row outside the table";
    EXPECT_FALSE(effects->SetBank(1, 2, h2, d2)) << "column outside the row";
    // A refused call must take no reference to the new pair and drop none of the old.
    EXPECT_EQ(h2->GetRefCount(), 1);
    EXPECT_EQ(h1->GetRefCount(), 2);
    ASSERT_TRUE(effects->SetBank(1, 1, h2, d2));
    EXPECT_EQ(h1->GetRefCount(), 1) << "the old pair's references went";
    EXPECT_EQ(d1->GetRefCount(), 1);
    EXPECT_EQ(h2->GetRefCount(), 2);
    SND_BANK_PAIR pair = {};
    // Asks the player itself, to show that the swap reached it and not just the manager's
    // references. The size is the payload's 8 bytes, without the head.
    ASSERT_EQ(effects->GetPlayer()->GetBank(1, 1, &pair), SND_OK);
    EXPECT_EQ(pair.pHeader, h2->GetPayload());
    EXPECT_EQ(pair.nDataSize, 8u);
    EXPECT_TRUE(effects->ClearBank(1, 1));
    EXPECT_EQ(h2->GetRefCount(), 1);
    ASSERT_TRUE(effects->SetBank(0, 0, h1, d1));
    effects->Release(); // empties the table
    EXPECT_EQ(h1->GetRefCount(), 1);
    // The loader's references are still held here and must go before TearDown, since each object
    // holds the device.
    for (qel2::CResource* r : {static_cast<qel2::CResource*>(h1), static_cast<qel2::CResource*>(d1),
                               static_cast<qel2::CResource*>(h2), static_cast<qel2::CResource*>(d2)})
        r->Release();
}

TEST_F(SoundDeviceTest, AStreamPlayerRefusesAnIndexPastTheTableAndHoldsTheSetItPlays)
{
    qel2::CSoundStreamPlayer* player = m_pDevice->CreateStreamPlayer();
    ASSERT_NE(player, nullptr);
    std::string error;
    std::vector<uint8_t> ogg;
    ASSERT_TRUE(tools::EncodeOggVorbis(sound_test::Tone(22050, 2, 22050, 440), 2, 22050, 0.0f, ogg, error)) << error;
    const Bytes stream = tools::WriteStreamFile(ogg, 0, 0);
    // The set keeps only its 28-byte table and reads the audio from stream, so stream has to
    // outlive the set.
    qel2::CSoundStreamset* set = LoadSet(StreamsetHeader(28, 28, 1, {0}, 0), stream.data(),
                                         static_cast<uint32_t>(stream.size()));
    ASSERT_NE(set, nullptr);
    // The table has one entry, so index 1 is the first one past it. The refusal must come without
    // a reference being taken.
    EXPECT_FALSE(player->PlayStreamset(set, 1, false, 0));
    EXPECT_EQ(set->GetRefCount(), 1);
    EXPECT_TRUE(player->PlayStreamset(set, 0, true, 0));
    EXPECT_EQ(set->GetRefCount(), 2);
    EXPECT_EQ(player->GetStreamset(), set);
    EXPECT_TRUE(player->StopStreamset(0));
    EXPECT_EQ(set->GetRefCount(), 1);
    // Stopping an idle player also succeeds, and the count checked at the end shows that it gives
    // up no second reference.
    EXPECT_TRUE(player->StopStreamset(0)) << "nothing plays";
    EXPECT_TRUE(player->PlayStreamset(set, 0, false, 0));
    // Released while the set is still playing, so the player itself has to drop its reference.
    player->Release(); // stops and lets the set go
    EXPECT_EQ(set->GetRefCount(), 1);
    set->Release();
}

}  // namespace CALYXO_TEST_FILE
