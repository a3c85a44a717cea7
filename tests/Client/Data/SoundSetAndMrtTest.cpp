// The sound-set table, the MRT map, the SZF header check of environment files, the
// compiled-in actor tables, and the sample Data folder's game tables.
#include "Client/Data/BuiltInActorTables.h"
#include "Client/Data/Formats/EnvironmentFile.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/GameTableSet.h"
#include "Client/Data/Formats/MrtTable.h"
#include "Client/Data/Formats/SoundSetTable.h"
#include "Client/Data/Files/WholeFileRead.h"

#include "tests/Client/Data/DataTestSupport.h"
#include "tests/Client/Data/ResourceTestSupport.h"
#include "tools/DataBuilder/UI/SampleGameTables.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace CALYXO_TEST_FILE {

namespace {

using tools::Bytes;

// Every data byte gets the same fill value, so reading one byte of a found record, whichever it
// is, tells which of several sounds with the same key was stored.
tools::S_SOUND_RECORD_DESC Sound(uint32_t key, uint8_t fill)
{
    tools::S_SOUND_RECORD_DESC s;
    s.nKey = key;
    s.data.fill(fill);
    return s;
}

TEST(SoundSetAndMrtTest, AnEmptySoundSetOfTwentyBytesLoads)
{
    // With no sounds and no groups the file is only its 20-byte header, so this is the smallest
    // input that loads. The 19-byte load at the end of the test is one byte under that limit.
    const Bytes file = tools::BuildSoundSet(77, {}, {});
    ASSERT_EQ(20u, file.size());
    CSoundSetTable table;
    EXPECT_EQ(1, table.Load(file.data(), file.size()));
    EXPECT_EQ(77u, table.GetKeptWord());
    EXPECT_EQ(0u, table.GetMaps().GetSoundCount());
    EXPECT_EQ(0u, table.GetMaps().GetGroups().GetCount());
    EXPECT_EQ(0, table.Load(file.data(), 19));
}

TEST(SoundSetAndMrtTest, SoundAndGroupRecordsAreFoundByKeyAndTheLastOfAKeyWins)
{
    // Key 5 comes twice, filled with 1 and then 3, and the lookup must give 3. Group 15 is the
    // second group in the file, so finding it under 15 and nothing under 1 shows that groups are
    // matched by their key and not by their position.
    const Bytes file = tools::BuildSoundSet(0, {Sound(5, 1), Sound(9, 2), Sound(5, 3)}, {{0, {{1, 2, 3}}}, {15, {{4, 5, 6}}}});
    CSoundSetTable table;
    ASSERT_EQ(1, table.Load(file.data(), file.size()));
    SoundRecordData record;
    ASSERT_EQ(1, table.GetMaps().FindRecord(5, record));
    EXPECT_EQ(3, record[27]);
    EXPECT_EQ(0, table.GetMaps().FindRecord(6, record));
    SoundGroupValues group;
    ASSERT_EQ(1, table.GetMaps().GetGroups().Find(15, group));
    EXPECT_EQ((SoundGroupValues{4, 5, 6}), group);
    EXPECT_EQ(0, table.GetMaps().GetGroups().Find(1, group));
}

TEST(SoundSetAndMrtTest, ShortOrMislabelledSoundSetsFail)
{
    const Bytes file = tools::BuildSoundSet(0, {Sound(1, 1), Sound(2, 2)}, {{3, {{1, 1, 1}}}});
    // One byte short: the groups overrun, the sounds already entered stay.
    CSoundSetTable table;
    // Load is not all or nothing: it returns 0 here, yet both sounds are already in the table
    // while the group is not. A caller has to go by the return value, since a filled sound map
    // doesn't mean the file was good.
    EXPECT_EQ(0, table.Load(file.data(), file.size() - 1));
    EXPECT_EQ(2u, table.GetMaps().GetSoundCount());
    EXPECT_EQ(0u, table.GetMaps().GetGroups().GetCount());
    // Each length from 0 up to one byte short must fail. A fresh table per length keeps the sounds
    // entered by an earlier partial load out of the result.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        CSoundSetTable t;
        EXPECT_EQ(0, t.Load(file.data(), cut)) << cut;
    }
    struct SCase {
        size_t at;
        uint8_t value;
    } cases[] = {{0, 'X'}, {3, '_'}, {4, '1'}, {7, '4'}, {15, 0x10}, {19, 0x10}};
    // Each case changes one byte in a copy of the good file and keeps its length, so the refusal
    // can come only from that byte.
    for (const SCase& c : cases) {
        Bytes bad = file;
        bad[c.at] = c.value;
        CSoundSetTable t;
        EXPECT_EQ(0, t.Load(bad.data(), bad.size())) << c.at;
    }
    // Twenty bytes would be enough for an empty set, so it is the null pointer that has to be
    // refused here, not the size.
    EXPECT_EQ(0, table.Load(nullptr, 20));
}

TEST(SoundSetAndMrtTest, TheMrtMapTakesTheLaterDuplicateAndKeepsItsContentsOnFailure)
{
    restest::CMemoryFiles files;
    // A key holds the first lookup argument in its upper 16 bits and the second in its lower 16:
    // 65538 is 1 * 65536 + 2, which FindMrtValue(1, 2) asks for.
    files.files[kMrtFileId] = tools::BuildMrt({{65538, 11}, {7, 1}, {65538, 22}});
    // The map is reached through free functions and outlives a single test, so it is emptied
    // before the first load and again at the end.
    ClearMrtTable();
    ASSERT_EQ(1, LoadMrtTable(files));
    EXPECT_EQ(22u, FindMrtValue(1, 2));
    EXPECT_EQ(1u, FindMrtValue(0, 7));
    // 65543 cut to 16 bits would be 7 and would wrongly find the value 1. An argument too large
    // for its half has to give 0 instead.
    EXPECT_EQ(0u, FindMrtValue(0, 65536 + 7));
    EXPECT_EQ(0u, FindMrtValue(65536, 2));
    EXPECT_EQ(0u, FindMrtValue(2, 1));
    // Missing, short, mislabelled or over-counted files leave the map as it was.
    Bytes overCounted = tools::BuildMrt({{1, 1}});
    // The file now claims two entries but carries one.
    overCounted[4] = 2;
    Bytes wrongMagic = tools::BuildMrt({{1, 1}});
    wrongMagic[3] = '_';
    for (const Bytes& bad : {overCounted, wrongMagic, Bytes{'M', 'R', 'T', ' ', 0, 0, 0}}) {
        files.files[kMrtFileId] = bad;
        EXPECT_EQ(0, LoadMrtTable(files));
        EXPECT_EQ(22u, FindMrtValue(1, 2));
    }
    files.files.erase(kMrtFileId);
    EXPECT_EQ(0, LoadMrtTable(files));
    // Three entries were written but two are counted, because the duplicate 65538 replaced the
    // earlier value instead of adding an entry. The failed loads before this didn't change the
    // count either.
    EXPECT_EQ(2u, GetMrtEntryCount());
    ClearMrtTable();
    EXPECT_EQ(0u, FindMrtValue(1, 2));
}

TEST(SoundSetAndMrtTest, TheSzfHeaderNeedsTwelveBytesOfTheRightMagicAndVersion)
{
    const Bytes file = tools::BuildSzf(0x1234, {});
    S_SZF_HEADER copy{};
    // Given just the 12 header bytes the check succeeds, and it returns the address right after
    // them, where the content would start.
    EXPECT_EQ(file.data() + 12, CheckSzfHeader(copy, file.data(), 12));
    EXPECT_EQ(0x1234u, copy.nWord);
    EXPECT_EQ(0, std::memcmp(copy.szVersion, "0111", 4));
    S_SZF_HEADER partial{};
    // The result is null, yet the magic has already been copied out, so a filled header struct is
    // no proof of success. Only the returned pointer is.
    EXPECT_EQ(nullptr, CheckSzfHeader(partial, file.data(), 11));
    EXPECT_EQ(0, std::memcmp(partial.szMagic, "SZF ", 4));
    EXPECT_EQ(nullptr, CheckSzfHeader(copy, nullptr, 12));
    Bytes badVersion = file;
    badVersion[7] = '2';
    EXPECT_EQ(nullptr, CheckSzfHeader(copy, badVersion.data(), badVersion.size()));
    Bytes badMagic = file;
    badMagic[0] = 'Z';
    S_SZF_HEADER other{};
    EXPECT_EQ(nullptr, CheckSzfHeader(other, badMagic.data(), badMagic.size()));
    EXPECT_EQ('Z', other.szMagic[0]);
    // The word in the file is 0x1234, so a 0 here shows that a wrong magic ends the check before
    // the word is copied.
    EXPECT_EQ(0u, other.nWord);
    CEnvironmentRecord record;
    ASSERT_EQ(452160u, record.GetSize());
    // The OR is 0 only if both bytes are, so one comparison covers the first and the last byte of
    // the record.
    EXPECT_EQ(0, record.GetData()[0] | record.GetData()[452159]);
}

TEST(SoundSetAndMrtTest, TheSpecialProbeClassIgnoresTheLowBitsAndBitThirty)
{
    // Masking with 0xBF800000 and comparing with 0xA2000000 separates these cases. 0xE2345678
    // differs only in bit 30 and the low 23 bits and still matches, while 0xA2800000 sets bit 23
    // and 0x22000000 lacks bit 31, so neither does.
    struct SCase {
        uint32_t id;
        bool special;
    } cases[] = {{0xA2000000u, true}, {0xA27FFFFFu, true}, {0xE2000000u, true}, {0xE2345678u, true},
                 {0xA2800000u, false}, {0xA3000000u, false}, {0x22000000u, false}, {0u, false}};
    for (const SCase& c : cases) {
        EXPECT_EQ(c.special, IsSpecialProbeClass(c.id)) << std::hex << c.id;
        EXPECT_EQ(c.special ? -300000 : -400000, GetProbeOffsetsX(c.id)[0]);
        EXPECT_EQ(c.special ? -475000 : -425000, GetProbeOffsetsZ(c.id)[3]);
    }
    EXPECT_EQ(300000, GetProbeOffsetsX(0xA2000000u)[3]);
    EXPECT_EQ(425000, GetProbeOffsetsZ(0)[1]);
}

// The three palettes read one table of 45 A colours and 45 B colours from entries 0, 12 and 20;
// ids come from the server, so each is taken only as far as its palette reaches into the table.
TEST(SoundSetAndMrtTest, PalettesReadTheOneColourTableAndGiveTheStartColoursOutsideIt)
{
    constexpr float k = 1.0f / 255.0f;
    // The table entry is the palette's start plus the id, and 44 is the last one: palette 2 ends
    // at id 32 (12 + 32) and palette 3 at id 24 (20 + 24). The sign of the id must be checked
    // before adding the start, since id -5 in palette 2 would otherwise reach entry 7. Where taken
    // is false, a and b hold that palette's start colours.
    struct SCase {
        int palette;
        int32_t id;
        bool taken;
        float a[3], b[3];
    } cases[] = {
        {1, 0, true, {0, 1, 0}, {0, 1, 0}},
        {1, 1, true, {230 * k, 205 * k, 175 * k}, {46 * k, 40 * k, 37 * k}},
        {1, 11, true, {130 * k, 90 * k, 55 * k}, {0, 0, 0}},
        {1, 12, true, {120 * k, 65 * k, 30 * k}, {0, 0, 0}},     // past its 12 entries, still in the table
        {1, 44, true, {225 * k, 225 * k, 200 * k}, {140 * k, 140 * k, 112 * k}},
        {1, 45, false, {1, 1, 1}, {1, 1, 1}},
        {1, -1, false, {1, 1, 1}, {1, 1, 1}},
        {2, 0, true, {120 * k, 65 * k, 30 * k}, {}},
        {2, 6, true, {170 * k, 210 * k, 1}, {}},
        {2, 32, true, {225 * k, 225 * k, 200 * k}, {}},
        {2, 33, false, {0, 0, 0}, {}},
        {2, -5, false, {0, 0, 0}, {}},
        {3, 0, true, {200 * k, 210 * k, 205 * k}, {0, 0, 0}},
        {3, 1, true, {65 * k, 65 * k, 65 * k}, {1, 230 * k, 230 * k}},
        {3, 13, true, {65 * k, 65 * k, 65 * k}, {1, 230 * k, 230 * k}}, // 13 to 24 repeat 1 to 12
        {3, 24, true, {225 * k, 225 * k, 200 * k}, {140 * k, 140 * k, 112 * k}},
        {3, 25, false, {0, 0, 0}, {1, 1, 1}},
        {3, INT32_MIN, false, {0, 0, 0}, {1, 1, 1}},
    };
    for (const SCase& c : cases) {
        // The 9s match no expected component, so an output left unwritten shows up. Refused ids
        // must write their colours too, including a w of 1.
        S_VECTOR4 a = {9, 9, 9, 9}, b = {9, 9, 9, 9};
        const bool taken = c.palette == 1   ? GetColourPair1(c.id, a, b)
                           : c.palette == 2 ? GetColour2(c.id, a)
                                            : GetColourPair3(c.id, a, b);
        EXPECT_EQ(c.taken, taken) << c.palette << " " << c.id;
        EXPECT_NEAR(c.a[0], a.x, 1e-6f) << c.palette << " " << c.id;
        EXPECT_NEAR(c.a[1], a.y, 1e-6f) << c.palette << " " << c.id;
        EXPECT_NEAR(c.a[2], a.z, 1e-6f) << c.palette << " " << c.id;
        EXPECT_EQ(1.0f, a.w);
        // Palette 2 has no B colour; its b is never passed on and still holds the 9s.
        if (c.palette != 2) {
            EXPECT_NEAR(c.b[0], b.x, 1e-6f) << c.palette << " " << c.id;
            EXPECT_NEAR(c.b[1], b.y, 1e-6f) << c.palette << " " << c.id;
            EXPECT_NEAR(c.b[2], b.z, 1e-6f) << c.palette << " " << c.id;
            EXPECT_EQ(1.0f, b.w);
        }
    }
}

// The sample Data folder's game tables, read by file id through the data-file manager.
TEST(SampleGameTablesTest, TheSampleDataFolderHoldsTheGameTablesSoundSetMrtAndEnvironment)
{
    datatest::CTempFolder folder;
    tools::CDataFolderWriter writer(folder.Narrow());
    tools::AddSampleGameTables(writer);
    std::string error;
    // Finish has to succeed before the index tables are opened, because the manager reads the
    // folder that the writer produces.
    ASSERT_TRUE(writer.Finish(error)) << error;
    CFileDataManager files;
    files.OpenIndexTables(folder.Wide());

    CGameTableSet set;
    ASSERT_EQ(1, set.LoadTables(files));
    // The default body's textures for gender 0, and the idle of an unarmed player of gender 0.
    const int32_t look[7] = {0, 0, 1, 0, 2, 0, 0};
    ASSERT_NE(nullptr, set.m_Pct.Find7Keys(look));
    EXPECT_EQ(24u, set.m_Pct.Find7Keys(look)->GetElementSize());
    const int32_t motion[8] = {0, 0, 0, 42, 6, 1, 0, 0};
    EXPECT_NE(nullptr, set.m_Cmt.Find8Keys(motion));
    EXPECT_EQ(4, set.m_Mst.GetColumnCount());
    // The template character's part rows: its clothed body and head, and the hair and face rows.
    EXPECT_EQ(4, set.m_Npc2.CountLeaves());
    set.UnloadTables();

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeDataFile(files, 0x06000001, bytes));
    CSoundSetTable sounds;
    ASSERT_EQ(1, sounds.Load(bytes.data(), bytes.size()));
    // Row parameters for the three sample bank rows, and the footstep in bank 2.
    SoundGroupValues group;
    for (uint32_t g = 0; g < 3; ++g)
        EXPECT_EQ(1, sounds.GetMaps().GetGroups().Find(g, group)) << g;
    EXPECT_EQ(0, sounds.GetMaps().GetGroups().Find(3, group));
    SoundRecordData footstep;
    ASSERT_EQ(1, sounds.GetMaps().FindRecord(201, footstep));
    // Byte 0 of a sound record carries the bank number: 2 for the footstep, 1 for the interface
    // sounds below.
    EXPECT_EQ(2, footstep[0]);
    // The interface sounds of the match and map windows play from the interface bank.
    for (const uint32_t id : {104u, 109u, 113u, 118u, 906u}) {
        SoundRecordData sound;
        ASSERT_EQ(1, sounds.GetMaps().FindRecord(id, sound)) << id;
        EXPECT_EQ(1, sound[0]) << id;
    }

    ASSERT_EQ(1, LoadMrtTable(files));
    EXPECT_EQ(2u, FindMrtValue(1, 2));
    // LoadMrtTable filled the same shared map that the MRT test uses, so it is emptied again for
    // whatever runs next.
    ClearMrtTable();

    ASSERT_TRUE(ReadWholeDataFile(files, tools::kSampleEnvironmentFileId, bytes));
    // The sample environment file must be exactly one record long, with its SZF header counted in
    // that size.
    ASSERT_EQ(kEnvironmentRecordSize, bytes.size());
    S_SZF_HEADER header{};
    EXPECT_NE(nullptr, CheckSzfHeader(header, bytes.data(), bytes.size()));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
