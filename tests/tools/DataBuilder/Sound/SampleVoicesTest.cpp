// The sample voice table as the character model reads it: samples 24, 25 and 1 give a sound of
// every voice for both genders, each a sound the sample sound set plays from the interface bank;
// so do the other motions the runs' characters sound.
#include "tools/DataBuilder/Sound/SampleSounds.h"
#include "tools/DataBuilder/Sound/SampleVoices.h"
#include "tools/DataBuilder/UI/SampleGameTables.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/Formats/DataTable.h"
#include "Client/Data/Formats/SoundSetTable.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace CALYXO_TEST_FILE {

// The registry holding the sample voice table alone.
void LoadVoiceTable(CDataTableRegistry& registry)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::string error;
    ASSERT_TRUE(tools::AddSampleVoiceTable(tables, error)) << error;
    std::vector<uint8_t> master;
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    ASSERT_EQ(1, registry.LoadMasterImage(master));
}

TEST(SampleVoices, EverySampleOfEveryVoiceHasASoundForBothGenders)
{
    CDataTableRegistry registry;
    LoadVoiceTable(registry);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const CDataTable* voices = registry.GetTable(tools::kSampleVoiceTable);
    ASSERT_NE(nullptr, voices);
    std::set<int32_t> sounds;
    for (int32_t sample : {24, 25, 1}) {
        const CTableRowRef row = voices->FindRow(&sample);
        ASSERT_TRUE(row.IsValid()) << sample;
        for (int32_t voice = 1; voice <= 8; ++voice) {
            const int32_t male = row.GetInt(voice - 1);
            EXPECT_NE(0, male) << sample << " " << voice;
            EXPECT_EQ(male, row.GetInt(voice - 1 + 8)) << sample << " " << voice;
            sounds.insert(male);
        }
    }
    // Each voice of each sample is a sound of its own (its own pitch).
    EXPECT_EQ(24u, sounds.size());
    const int32_t missing = 3;
    EXPECT_FALSE(voices->FindRow(&missing).IsValid());
}

// The motions the runs' characters sound with effect commands 64 and 65 name a sound for every
// voice of both genders, each one the sample sound set plays from the always-loaded interface
// bank.
TEST(SampleVoices, EveryMotionTheRunsSoundNamesASoundOfTheSampleSoundSet)
{
    CDataTableRegistry registry;
    LoadVoiceTable(registry);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const CDataTable* motions = registry.GetTable(tools::kSampleVoiceTable);
    ASSERT_NE(nullptr, motions);
    tools::CDataFolderWriter writer("");
    tools::AddSampleGameTables(writer);
    const std::vector<uint8_t>* image = writer.FindFile(0x06000001);
    ASSERT_NE(nullptr, image);
    CSoundSetTable soundSet;
    ASSERT_EQ(1, soundSet.Load(image->data(), image->size()));
    for (int32_t motion : {1, 2, 4, 5, 6, 7, 27}) {
        const CTableRowRef row = motions->FindRow(&motion);
        ASSERT_TRUE(row.IsValid()) << motion;
        for (int32_t column = 0; column < 16; ++column) {
            const int32_t sound = row.GetInt(column);
            EXPECT_GT(sound, 0) << motion << " " << column;
            SoundRecordData record;
            ASSERT_EQ(1, soundSet.GetMaps().FindRecord(static_cast<uint32_t>(sound), record)) << sound;
            EXPECT_EQ(1, record[0]) << sound << ": bank 1, the interface bank";
        }
    }
}

}  // namespace CALYXO_TEST_FILE
