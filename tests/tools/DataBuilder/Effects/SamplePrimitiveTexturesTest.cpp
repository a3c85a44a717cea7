// The sample texture set of the effect primitives read back through the data folder onto a
// device: twelve 32 x 32 textures, the default (11) a glow that is opaque over its middle.
#include "tools/DataBuilder/Effects/SamplePrimitiveTextures.h"
#include "tools/DataBuilder/SampleTextureSet.h"

#include <gtest/gtest.h>

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

constexpr auto AlphaAt = &testing_support::TextureAlphaAt;

TEST(SamplePrimitiveTextures, TheSetHoldsTwelveTexturesWithTheGlowAsTheDefault)
{
    testing_support::CSampleTextureSet loaded;
    std::string why;
    ASSERT_TRUE(loaded.Load(L"calyxo_primitive_textures_",
                            &tools::AddSamplePrimitiveTextures, tools::kPrimitiveTextureSetId, why)) << why;
    qel2::CDX9TexContext* set = loaded.Set();
    ASSERT_EQ(uint32_t(tools::kPrimitiveTextureCount), set->GetTextureCount());
    ASSERT_GE(set->GetTextureCount(), 12u);
    for (uint32_t i = 0; i < set->GetTextureCount(); ++i) {
        EXPECT_EQ(32, set->GetEntry(i)->nWidth) << i;
        EXPECT_EQ(32, set->GetEntry(i)->nHeight) << i;
    }
    qel2::S_DX9_TEX_ENTRY* glow = set->GetEntry(11);
    EXPECT_EQ(255, AlphaAt(glow, 16, 16));
    EXPECT_EQ(255, AlphaAt(glow, 20, 16));
    EXPECT_EQ(0, AlphaAt(glow, 0, 0));
    qel2::S_DX9_TEX_ENTRY* ring = set->GetEntry(tools::kPrimitiveTextureRing);
    EXPECT_GT(AlphaAt(ring, 16 + 11, 16), 200);
    EXPECT_EQ(0, AlphaAt(ring, 16, 16));
    qel2::S_DX9_TEX_ENTRY* band = set->GetEntry(tools::kPrimitiveTextureBand);
    EXPECT_GT(AlphaAt(band, 16, 0), AlphaAt(band, 16, 31));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
