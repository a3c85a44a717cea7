// The precipitation textures read back through the data folder onto a device: the rain's soft
// streak, bright down its middle and clear at its sides and ends, and the snow's soft flake, a
// disc clear at its corners; each with its mip chain.
#include "tools/DataBuilder/World/SamplePrecipitation.h"
#include "tools/DataBuilder/SampleTextureSet.h"

#include <gtest/gtest.h>

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

constexpr auto AlphaAt = &testing_support::TextureAlphaAt;

TEST(SamplePrecipitation, TheStreakIsBrightDownItsMiddleAndClearAtItsSidesAndEnds)
{
    testing_support::CSampleTextureSet loaded;
    std::string why;
    ASSERT_TRUE(loaded.Load(L"calyxo_streak_texture_", &tools::AddSamplePrecipitationTextures,
                            tools::kSampleStreakTextureId, why))
        << why;
    ASSERT_EQ(1u, loaded.Set()->GetTextureCount());
    qel2::S_DX9_TEX_ENTRY* streak = loaded.Set()->GetEntry(0);
    EXPECT_EQ(16, streak->nWidth);
    EXPECT_EQ(64, streak->nHeight);
    EXPECT_EQ(5u, static_cast<IDirect3DTexture9*>(streak->pTexture)->GetLevelCount());
    EXPECT_GT(AlphaAt(streak, 7, 32), 200);
    EXPECT_GT(AlphaAt(streak, 8, 32), 200);
    EXPECT_LT(AlphaAt(streak, 0, 32), 20);
    EXPECT_LT(AlphaAt(streak, 15, 32), 20);
    EXPECT_LT(AlphaAt(streak, 8, 0), 60);
    EXPECT_LT(AlphaAt(streak, 8, 63), 60);
}

TEST(SamplePrecipitation, TheFlakeIsASoftDiscClearAtItsCorners)
{
    testing_support::CSampleTextureSet loaded;
    std::string why;
    ASSERT_TRUE(loaded.Load(L"calyxo_flake_texture_", &tools::AddSamplePrecipitationTextures,
                            tools::kSampleFlakeTextureId, why))
        << why;
    ASSERT_EQ(1u, loaded.Set()->GetTextureCount());
    qel2::S_DX9_TEX_ENTRY* flake = loaded.Set()->GetEntry(0);
    EXPECT_EQ(32, flake->nWidth);
    EXPECT_EQ(32, flake->nHeight);
    EXPECT_EQ(6u, static_cast<IDirect3DTexture9*>(flake->pTexture)->GetLevelCount());
    EXPECT_GT(AlphaAt(flake, 16, 16), 200);
    EXPECT_GT(AlphaAt(flake, 16, 16), AlphaAt(flake, 16, 24));
    EXPECT_EQ(0, AlphaAt(flake, 0, 0));
    EXPECT_EQ(0, AlphaAt(flake, 31, 31));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
