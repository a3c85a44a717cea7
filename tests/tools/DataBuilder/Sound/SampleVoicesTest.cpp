// The sample voice table as the character model reads it: samples 24, 25 and 1 give a sound of
// every voice for both genders, each a sound the sample sound set plays from the interface bank.
#include "tools/DataBuilder/Sound/SampleSounds.h"
#include "tools/DataBuilder/Sound/SampleVoices.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/Formats/DataTable.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace CALYXO_TEST_FILE {

TEST(SampleVoices, EverySampleOfEveryVoiceHasASoundForBothGenders)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::string error;
    ASSERT_TRUE(tools::AddSampleVoiceTable(tables, error)) << error;
    std::vector<uint8_t> master;
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    CDataTableRegistry registry;
    ASSERT_EQ(1, registry.LoadMasterImage(master));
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
    const int32_t missing = 2;
    EXPECT_FALSE(voices->FindRow(&missing).IsValid());
}

}  // namespace CALYXO_TEST_FILE
