// The shadow modules' geometry: the box the shadow-map casters are taken from, and where, how big
// and how strong a character's blob shadow lies.
#include "Client/Actor/Drawing/BlobShadowModule.h"
#include "Client/Actor/Drawing/ShadowMapModule.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CALYXO_TEST_FILE {

namespace {

// Looking straight down leaves no horizontal direction to push the cube along, so it is centred on
// the eye itself. The player's height is passed but must have no effect: averaging it in would
// centre y at (900 - 400) / 2 = 250 instead of 900.
TEST(ShadowVolume, ACameraLookingStraightDownTakesTheCubeOf3500AroundTheEye)
{
    S_VECTOR4 min, max;
    const float playerY = -400.0f;
    ComputeShadowVolume({100.0f, 900.0f, -50.0f, 1.0f}, {100.0f, 0.0f, -50.0f, 1.0f}, &playerY, min, max);
    EXPECT_FLOAT_EQ(100.0f - 3500.0f, min.x);
    EXPECT_FLOAT_EQ(900.0f - 3500.0f, min.y);
    EXPECT_FLOAT_EQ(-50.0f - 3500.0f, min.z);
    EXPECT_FLOAT_EQ(100.0f + 3500.0f, max.x);
    EXPECT_FLOAT_EQ(900.0f + 3500.0f, max.y);
    EXPECT_FLOAT_EQ(-50.0f + 3500.0f, max.z);
}

TEST(ShadowVolume, OtherwiseACubeOf1750AheadOfTheEyeAtThePlayersMiddleHeight)
{
    // With a player the centre height is the mean of eye and player, (300 + 100) / 2 = 200.
    // Without one it follows the view direction down, 300 - 1050 = -750.
    const struct {
        bool player;
        float cy;
    } cases[] = {{true, (300.0f + 100.0f) / 2.0f}, {false, 300.0f - 1750.0f * 0.6f}};
    for (const auto& c : cases) {
        S_VECTOR4 min, max;
        const float playerY = 100.0f;
        // Looking along (0.8, -0.6, 0).
        ComputeShadowVolume({0.0f, 300.0f, 0.0f, 1.0f}, {80.0f, 240.0f, 0.0f, 1.0f}, c.player ? &playerY : nullptr,
                            min, max);
        // The look vector (80, -60, 0) has length 100, so x is centred at 1750 * 0.8 = 1400 and
        // runs from -350 to 3150, which keeps the eye at x = 0 inside.
        EXPECT_FLOAT_EQ(1750.0f * 0.8f - 1750.0f, min.x);
        EXPECT_FLOAT_EQ(1750.0f * 0.8f + 1750.0f, max.x);
        EXPECT_FLOAT_EQ(c.cy - 1750.0f, min.y);
        EXPECT_FLOAT_EQ(c.cy + 1750.0f, max.y);
        EXPECT_FLOAT_EQ(-1750.0f, min.z);
        EXPECT_FLOAT_EQ(1750.0f, max.z);
    }
}

TEST(ShadowVolume, PlacedBoxesAreTestedInWorldSpace)
{
    S_MATRIX44 world = {};
    for (int i = 0; i < 4; ++i)
        world.m[i][i] = 1.0f;
    // The translation sits in the fourth row, so the local x range -10 to 10 becomes 4990 to 5010.
    world.m[3][0] = 5000.0f;
    const qel2::S_SHADOW_BOX box = {{-10, 0, -10, 1}, {10, 20, 10, 1}, &world};
    S_VECTOR4 lo, hi;
    WorldBoxOf(box, lo, hi);
    EXPECT_FLOAT_EQ(4990.0f, lo.x);
    EXPECT_FLOAT_EQ(5010.0f, hi.x);
    const S_VECTOR4 vMin = {-3500, -3500, -3500, 1}, vMax = {3500, 3500, 3500, 1};
    EXPECT_FALSE(ShadowBoxesOverlap(lo, hi, vMin, vMax));
    // The box refers to this matrix by pointer, so the next WorldBoxOf call sees the move. Now x
    // runs from 3485 to 3505, and straddling the edge at 3500 is enough to overlap.
    world.m[3][0] = 3495.0f;
    WorldBoxOf(box, lo, hi);
    EXPECT_TRUE(ShadowBoxesOverlap(lo, hi, vMin, vMax));
}

TEST(ShadowCasters, MountAndSpecialIdsNeverCastShadows)
{
    for (int32_t id : {4096, 4100, 4145, 16384})
        EXPECT_TRUE(IsShadowlessActorId(id)) << id;
    // These ids sit directly beside 4096, 4145 and 16384, so a range widened by one at either end
    // fails here.
    for (int32_t id : {1, 4095, 4146, 16383, 16385, 70000})
        EXPECT_FALSE(IsShadowlessActorId(id)) << id;
}

// Baseline the blob tests change one part at a time: the eye is at the character, so distance is
// 0, and the ground lies one unit below the feet, so the quad ends up at 49 + 1 = 50.
S_BLOB_INPUT NearCharacter()
{
    S_BLOB_INPUT in = {};
    in.vPosition = {1000.0f, 50.0f, 2000.0f, 1.0f};
    in.vEye = {1000.0f, 50.0f, 2000.0f, 1.0f};
    in.fRadius = 40.0f;
    in.nScalePercent = 150;
    in.fGroundHeight = 49.0f;
    in.vGroundNormal = {0.0f, 1.0f, 0.0f, 0.0f};
    in.fShadowStrength = 1.0f;
    in.fFadeAlpha = 1.0f;
    return in;
}

// The fade runs on squared distance. At 6000 it is (36 - 25) / (49 - 25) million = 11/24, giving
// about 0.271, where a linear fade would give 0.25. At exactly 7000 the blob still counts as
// drawn, with alpha 0.
TEST(BlobShadow, FadesBetween5000And7000UnitsAndIsGoneBeyond)
{
    const struct {
        float distance;
        bool drawn;
        float alpha;
    } cases[] = {{0.0f, true, 0.5f},      {4999.0f, true, 0.5f},  {5000.0f, true, 0.5f},
                 {6000.0f, true, 0.5f * (1.0f - 11000000.0f / 24000000.0f)},
                 {7000.0f, true, 0.0f},   {7001.0f, false, 0.0f}, {20000.0f, false, 0.0f}};
    for (const auto& c : cases) {
        S_BLOB_INPUT in = NearCharacter();
        in.vEye.x += c.distance;
        S_MATRIX44 world;
        // Starts at a value no case expects, so a call that returns true without writing alpha
        // fails.
        float alpha = -1.0f;
        EXPECT_EQ(c.drawn, ComputeBlob(in, world, alpha)) << c.distance;
        if (c.drawn) {
            EXPECT_NEAR(c.alpha, alpha, 1e-5f) << c.distance;
        }
    }
}

TEST(BlobShadow, ANearCharacterGetsAQuadOnTheGroundScaledByItsSize)
{
    S_BLOB_INPUT in = NearCharacter();
    in.fShadowStrength = 0.8f;
    in.fFadeAlpha = 0.5f;
    S_MATRIX44 world;
    float alpha = 0.0f;
    ASSERT_TRUE(ComputeBlob(in, world, alpha));
    // Strength and fade alpha multiply with the base of one half: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(0.8f * 0.5f * 0.5f, alpha);
    // Placed one unit above the ground under the model.
    EXPECT_FLOAT_EQ(1000.0f, world.m[3][0]);
    EXPECT_FLOAT_EQ(50.0f, world.m[3][1]);
    EXPECT_FLOAT_EQ(2000.0f, world.m[3][2]);
    // The third row is the ground normal; the first two lie flat, 1.5 x 40 = 60 long.
    EXPECT_FLOAT_EQ(1.0f, world.m[2][1]);
    // Only length and flatness are checked, so the quad may be turned any way about the normal.
    for (int r = 0; r < 2; ++r) {
        const float len = std::sqrt(world.m[r][0] * world.m[r][0] + world.m[r][1] * world.m[r][1] +
                                    world.m[r][2] * world.m[r][2]);
        EXPECT_NEAR(60.0f, len, 1e-3f) << r;
        EXPECT_NEAR(0.0f, world.m[r][1], 1e-5f) << r;
    }
}

TEST(BlobShadow, FollowsASlopeButLiesFlatAtItsOwnHeightUnderABridge)
{
    S_BLOB_INPUT slope = NearCharacter();
    slope.vGroundNormal = {0.0f, 0.8f, 0.6f, 0.0f};
    S_MATRIX44 world;
    float alpha = 0.0f;
    ASSERT_TRUE(ComputeBlob(slope, world, alpha));
    EXPECT_NEAR(0.8f, world.m[2][1], 1e-5f);
    EXPECT_NEAR(0.6f, world.m[2][2], 1e-5f);
    // The one-unit lift goes straight up, not along the tilted normal, so the height is still 49 +
    // 1.
    EXPECT_FLOAT_EQ(50.0f, world.m[3][1]);

    // The ground found 40 units above the feet: a bridge over the character.
    S_BLOB_INPUT bridge = NearCharacter();
    bridge.fGroundHeight = 89.0f;
    bridge.vGroundNormal = {0.0f, 0.8f, 0.6f, 0.0f};
    ASSERT_TRUE(ComputeBlob(bridge, world, alpha));
    EXPECT_FLOAT_EQ(51.0f, world.m[3][1]) << "its own height + 1";
    EXPECT_FLOAT_EQ(1.0f, world.m[2][1]) << "flat";
    EXPECT_FLOAT_EQ(0.0f, world.m[2][2]);

    // Ground up to 9 units above the model still counts as the ground.
    S_BLOB_INPUT step = NearCharacter();
    // Ground at 57 is 7 above the model, so the quad follows it to 58 instead of falling back to
    // 51.
    step.fGroundHeight = 57.0f;
    ASSERT_TRUE(ComputeBlob(step, world, alpha));
    EXPECT_FLOAT_EQ(58.0f, world.m[3][1]);
}

// A zero vector has no direction to normalise, so straight up takes its place and the quad lies
// flat.
TEST(BlobShadow, AZeroGroundNormalBecomesUp)
{
    S_BLOB_INPUT in = NearCharacter();
    in.vGroundNormal = {0.0f, 0.0f, 0.0f, 0.0f};
    S_MATRIX44 world;
    float alpha = 0.0f;
    ASSERT_TRUE(ComputeBlob(in, world, alpha));
    EXPECT_FLOAT_EQ(1.0f, world.m[2][1]);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
