// The sun's path against reference values, the moon's day table and alpha, the star field's
// visibility, the cloud layer's checks, the sky gradient and the two sky meshes.
#include <gtest/gtest.h>

#include <vector>

#include "Client/Render/Sky/CelestialBodies.h"
#include "Client/Render/Sky/SkyLayers.h"
#include "Client/Render/Sky/SkyMeshes.h"
#include "tools/DataWriters/World/SkyDataWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

// The direction is a unit vector, and the tolerance of 1e-12 leaves no room for single precision
// inside the calculation.
TEST(SkyBodiesTest, SunDirectionMatchesReferenceValues)
{
    // Computed outside the program, in double precision, from the same formulas at the default
    // place (39.55 N, 116.25 E as floats).
    struct Case {
        double d;
        double x, y, z;
    };
    const Case cases[] = {
        {1828.0, 0.831945311834337, 0.0548600422227451, 0.552138908141951},
        {1828.25, -0.394116184413879, 0.392776957829312, 0.830902337571268},
        {1828.0 + 0.372559 + 10 * 0.013071687, -0.823847496815719, -0.565490301162124, 0.0386784343277173},
        {1000.75, 0.477331974028937, -0.693441617585335, -0.539715582108088},
    };
    // Ties the calendar to the day numbers used in the cases: 1 January 2005 is day 1828, so
    // 1828.25 is a quarter of a day later.
    EXPECT_EQ(1828, DayNumber(2005, 1, 1));
    for (const Case& c : cases) {
        double v[3];
        // The place goes through float first, as the reference values did: 39.55f lies nearly 1e-6
        // degrees off 39.55, which alone would move the result by more than 1e-12.
        SunDirection(c.d, static_cast<double>(39.55f), static_cast<double>(116.25f), v);
        EXPECT_NEAR(c.x, v[0], 1e-12) << c.d;
        EXPECT_NEAR(c.y, v[1], 1e-12) << c.d;
        EXPECT_NEAR(c.z, v[2], 1e-12) << c.d;
    }
}

TEST(SkyBodiesTest, PathInterpolationWrapsAfterTheLastQuarterHour)
{
    float path[96][3] = {};
    path[95][0] = 1.0f;
    path[0][0] = 3.0f;
    S_PATH_POINT p;
    // 96 points make one per quarter hour. 0.99 * 96 = 95.04, so the position lies 0.04 of the way
    // from point 95 back to point 0: 1 + 2 * 0.04 = 1.08.
    ASSERT_TRUE(InterpolatePath(path, 0.99f, p));
    EXPECT_EQ(95, p.nIndex0);
    EXPECT_EQ(0, p.nIndex1);
    EXPECT_NEAR(1.0f + 2.0f * 0.04f, p.vPosition.x, 1e-3f);
    // The time of day is a fraction from 0 up to but not including 1; values outside it and a null
    // path are refused.
    EXPECT_FALSE(InterpolatePath(path, 1.0f, p));
    EXPECT_FALSE(InterpolatePath(path, -0.01f, p));
    EXPECT_FALSE(InterpolatePath(nullptr, 0.5f, p));
}

TEST(SkyBodiesTest, AnInvalidDateLeavesTheSunWithoutPath)
{
    CSunBody sun;
    EXPECT_TRUE(sun.Init());
    EXPECT_TRUE(sun.HasPath());
    // There is no month 13. The first Init left a valid path, so this also shows that a failed
    // Init drops the old path.
    sun.SetDate(2005, 13, 1);
    EXPECT_FALSE(sun.Init());
    EXPECT_FALSE(sun.HasPath());
}

TEST(SkyBodiesTest, MoonTakesTheDaysRecordAndShowsAtNight)
{
    std::vector<tools::S_MOON_DAY_DESC> days(360);
    // The first and the last of the 360 records get different textures, neither of them 0, so a
    // wrong index or an unread table shows up.
    days[0].nTexture = 3;
    days[0].fAngle = 0.5f;
    days[359].nTexture = 2;
    const tools::Bytes table = tools::BuildMoonTable(days);
    CMoonBody moon;
    ASSERT_TRUE(moon.InitFromTable(table.data(), table.size()));
    moon.SetDay(359);
    EXPECT_EQ(2, moon.GetTextureIndex());
    moon.SetDay(0);
    EXPECT_EQ(3, moon.GetTextureIndex());
    EXPECT_FLOAT_EQ(0.5f, moon.GetRecord()->fAngle);
    // The alpha rises and falls in part steps: 102 is two fifths of 255, and 51 at index 92 is one
    // fifth, just before 0 at 93.
    EXPECT_EQ(102, moon.GetRecord()->anAlpha[50]);
    EXPECT_EQ(0, moon.GetRecord()->anAlpha[47]);
    EXPECT_EQ(255, moon.GetRecord()->anAlpha[70]);
    EXPECT_EQ(51, moon.GetRecord()->anAlpha[92]);
    EXPECT_EQ(0, moon.GetRecord()->anAlpha[93]);

    // A table of another size gives every day texture 0.
    CMoonBody other;
    other.InitFromTable(table.data(), table.size() - 1);
    other.SetDay(0);
    EXPECT_EQ(0, other.GetTextureIndex());
}

TEST(SkyBodiesTest, StarsShowOnlyAtNightUnderAClearSky)
{
    S_STAR_FIELD stars;
    stars.fClearFactor = 0.0f;
    // 150 steps of 0.1 make 15 in all, enough to bring the clear factor from 0 to 1 under weather
    // 1.
    for (int i = 0; i < 150; ++i)
        stars.Advance(0.1f, 1);
    EXPECT_FLOAT_EQ(1.0f, stars.fClearFactor);
    struct Case {
        float t;
        float visibility;
    };
    // 20:00 is t = 14/24, 04:00 t = 22/24.
    const Case cases[] = {{0.25f, 0.0f}, {12.5f / 24, 0.25f}, {14.0f / 24, 1.0f}, {21.5f / 24, 1.0f},
                          {22.5f / 24, 0.75f}, {23.5f / 24, 0.25f}};
    // With the sky clear, visibility follows the hour: it climbs from 18:00 to 20:00 and falls
    // from 04:00 to 06:00. At 18:30 (t = 12.5/24) it is 0.5 / 2 = 0.25.
    for (const Case& c : cases) {
        stars.SetVisibility(c.t);
        EXPECT_NEAR(c.visibility, stars.fVisibility, 1e-4f) << c.t;
    }
    // Weather 3 takes the clear factor away, so the stars stay hidden even at 22:00 (t = 16/24).
    stars.Advance(30.0f, 3);
    stars.SetVisibility(16.0f / 24);
    EXPECT_FLOAT_EQ(0.0f, stars.fVisibility);
}

TEST(SkyBodiesTest, CloudLayerChecksItsValues)
{
    S_CLOUD_LAYER layer;
    layer.SetGeometry(0.8f, 20, 100.0f);
    // Both wide angles end as 0.39285713, while the smaller 0.348888 is kept. BuildCloudMesh
    // itself still accepts 0.7769841.
    EXPECT_FLOAT_EQ(0.39285713f, layer.fCapAngle);
    layer.SetGeometry(0.7769841f, 20, 100.0f);
    EXPECT_FLOAT_EQ(0.39285713f, layer.fCapAngle);
    layer.SetGeometry(0.348888f, 20, 100.0f);
    EXPECT_FLOAT_EQ(0.348888f, layer.fCapAngle);
    EXPECT_FALSE(layer.SetCover(1.5f));
    EXPECT_TRUE(layer.SetCover(1.0f));
    // Unlike the cover, which may be exactly 1, the density must stay below 1.
    EXPECT_FALSE(layer.SetDensity(1.0f));
    EXPECT_TRUE(layer.SetDensity(0.5f));
}

// A gradient record whose band b ramps through four colours over its hour indices.
TEST(SkyBodiesTest, GradientBandsRampOverTheirHours)
{
    tools::S_ENV_TABLE_DESC desc;
    for (int b = 0; b < 12; ++b) {
        desc.gradients[0].anHours[b][0] = 0;
        desc.gradients[0].anHours[b][1] = 23;
        desc.gradients[0].anColours[b][0] = 0xFF000000u;
        desc.gradients[0].anColours[b][1] = 0xFF000000u;
        desc.gradients[0].anColours[b][2] = 0xFF0000FFu;
        // Red must not turn up in the texels: it would show that a third ramp had been drawn after
        // hour 23.
        desc.gradients[0].anColours[b][3] = 0xFFFF0000u;
    }
    const tools::Bytes image = tools::BuildEnvironmentTable(desc);
    static S_ENVIRONMENT_TABLE table;
    ASSERT_TRUE(table.Parse(image.data(), image.size()));
    uint32_t texels[32 * 32];
    BuildGradientTexels(table, texels, 0);
    // F = 0: row 0 holds c0; rows 1..23 ramp c1 to c2; S = 23: no third ramp.
    EXPECT_EQ(0xFF000000u, texels[0]);
    EXPECT_EQ(MixColour(0xFF000000u, 0xFF0000FFu, 1.0f / 23.0f), texels[32 * 1 + 3]);
    EXPECT_EQ(0xFF0000FFu, texels[32 * 23 + 23]);
    EXPECT_EQ(0xFF0000FFu, texels[32 * 31 + 31]);
    // All twelve bands hold the same hours and colours, so texels in one row agree whatever band
    // their column belongs to.
    EXPECT_EQ(texels[32 * 12 + 3], texels[32 * 12 + 27]);
    // Half of 255 is 127.5, cut down to 127 (0x7F); alpha is mixed like the other channels.
    EXPECT_EQ(0x7F7F7F7Fu, MixColour(0xFFFFFFFFu, 0, 0.5f));
}

TEST(SkyBodiesTest, DomeAndCloudMeshesAreStripsWithDegenerateJoins)
{
    S_SKY_MESH dome;
    BuildDomeMesh(dome, 1, 1, 3.1415927f);
    ASSERT_EQ(6, dome.nVertexCount);
    ASSERT_EQ(10, dome.nIndexCount);
    // Two strips, 0 2 1 3 and 2 4 3 5, joined by repeating 3 and 2. The triangles across the join
    // have no area, and adding two indices keeps the winding of the next strip.
    const uint16_t expected[10] = {0, 2, 1, 3, 3, 2, 2, 4, 3, 5};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], dome.anIndices[i]) << i;

    BuildDomeMesh(dome, 12, 12, 3.1415927f);
    // (12 + 1) * (12 + 2) = 182 vertices; 13 strips of 26 indices plus 12 joins of 2 give 362.
    EXPECT_EQ(182, dome.nVertexCount);
    EXPECT_EQ(362, dome.nIndexCount);
    const S_SKY_VERTEX* before = dome.aVertices.data();
    BuildDomeMesh(dome, 12, 12, 3.1415927f);
    // Building the same size again must reuse the vertex storage, so its address stays the same.
    EXPECT_EQ(before, dome.aVertices.data());
    EXPECT_EQ(0, BuildDomeMesh(dome, 255, 254, 3.1415927f)); // 65536 vertices
    // A refused build also clears the counts of the mesh built before it.
    EXPECT_EQ(0, dome.nVertexCount);
    EXPECT_EQ(0, BuildDomeMesh(dome, 12, 12, 3.2f));

    S_SKY_MESH cloud;
    BuildCloudMesh(cloud, 2, 0.348888f);
    ASSERT_EQ(4, cloud.nIndexCount);
    const uint16_t grid[4] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid[i], cloud.anIndices[i]);
    EXPECT_NE(0, BuildCloudMesh(cloud, 20, 0.7769841f));
    EXPECT_EQ(400, cloud.nVertexCount);
    // A 20 x 20 grid has 19 strips of 40 indices and 18 joins of 2: 760 + 36 = 796.
    EXPECT_EQ(796, cloud.nIndexCount);
    // Vertex 210 is row 10, column 10, near the middle and opaque; the corner vertex 0 has alpha
    // 0, with white kept in its colour.
    EXPECT_EQ(0xFFFFFFFFu, cloud.aVertices[210].nColour);
    EXPECT_EQ(0x00FFFFFFu, cloud.aVertices[0].nColour);
    EXPECT_EQ(0, BuildCloudMesh(cloud, 20, 0.777f));
    EXPECT_EQ(0, cloud.nIndexCount);
    // One point per side encloses no cell, so there is nothing to build.
    EXPECT_EQ(0, BuildCloudMesh(cloud, 1, 0.3f));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
