// The sample effect texture set read back through the data folder onto a device: four 32 x 32
// textures in the order the sample effects name them, each with a shape of its own.
#include "tools/DataBuilder/Effects/SampleEffectTextures.h"
#include "tools/DataBuilder/SampleTextureSet.h"

#include <gtest/gtest.h>

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

constexpr auto AlphaAt = &testing_support::TextureAlphaAt;

TEST(SampleEffectTextures, TheSetHoldsTheFourShapesTheSampleEffectsName)
{
    testing_support::CSampleTextureSet loaded;
    std::string why;
    ASSERT_TRUE(loaded.Load(L"calyxo_effect_textures_",
                            &tools::AddSampleEffectTextures, tools::kEffectTextureSetId, why)) << why;
    qel2::CDX9TexContext* set = loaded.Set();
    ASSERT_EQ(set->GetTextureCount(), uint32_t(tools::kEffectTextureCount));
    for (uint32_t i = 0; i < set->GetTextureCount(); ++i) {
        EXPECT_EQ(set->GetEntry(i)->nWidth, 32) << i;
        EXPECT_EQ(set->GetEntry(i)->nHeight, 32) << i;
    }
    qel2::S_DX9_TEX_ENTRY* dot = set->GetEntry(tools::kEffectTextureSoftDot);
    EXPECT_GT(AlphaAt(dot, 16, 16), 200);
    EXPECT_EQ(AlphaAt(dot, 0, 0), 0);
    qel2::S_DX9_TEX_ENTRY* spark = set->GetEntry(tools::kEffectTextureSpark);
    EXPECT_GT(AlphaAt(spark, 8, 16), 60);    // on a ray
    EXPECT_EQ(AlphaAt(spark, 4, 4), 0);      // between the rays
    qel2::S_DX9_TEX_ENTRY* smoke = set->GetEntry(tools::kEffectTextureSmokeSheet);
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_GT(AlphaAt(smoke, 8 + 16 * (frame % 2), 8 + 16 * (frame / 2)), 100) << frame;
    EXPECT_EQ(AlphaAt(smoke, 16, 16), 0);
    qel2::S_DX9_TEX_ENTRY* ribbon = set->GetEntry(tools::kEffectTextureRibbon);
    EXPECT_GT(AlphaAt(ribbon, 0, 16), AlphaAt(ribbon, 24, 16));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
