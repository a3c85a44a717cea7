// The sky's data files: environment table, moon day table and star points, each against an
// image laid out by hand from the format's offsets, and read back by the program's readers.
#include <gtest/gtest.h>

#include <cstring>

#include "Client/Render/Sky/CelestialBodies.h"
#include "Client/Render/Environment/EnvironmentTable.h"
#include "Client/Render/Sky/StarField.h"
#include "GoldenImage.h"
#include "tools/DataWriters/World/SkyDataWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

using golden::Bytes;
using golden::SameBytes;

void Put(Bytes& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
    b[at + 2] = static_cast<uint8_t>(v >> 16);
    b[at + 3] = static_cast<uint8_t>(v >> 24);
}

TEST(SkyDataGolden, EnvironmentTableFieldsSitAtTheirFileOffsets)
{
    Bytes image(45188, 0);
    std::memcpy(image.data(), "SZF 0111", 8);
    Put(image, 8, 0x01020304u);       // third word
    Put(image, 12, 0x11111111u);      // G0 slot 0 06:00
    Put(image, 13064, 0x22222222u);   // G16 slot 7 05:00
    image[13068] = 0x5A;              // first unread byte
    Put(image, 13144, 0x33333333u);   // G17 slot 0 06:00
    Put(image, 14784, 0x44444444u);   // G19 slot 1 08:00
    Put(image, 15836, 0x3FC00000u);   // light-path row 4, 07:00: 1.5
    Put(image, 21128, 3);             // gradient 1, band 2, first
    Put(image, 21132, 7);             // gradient 1, band 2, second
    Put(image, 21252, 0xFF102030u);   // gradient 1, band 2, colour 3
    Put(image, 22840, 0x77u);         // unread word
    Put(image, 22916, 0x40000000u);   // weather row 2, index 4: 2.0
    Put(image, 23624, 0x55555555u);   // S0 index 6, 05:00
    Put(image, 28052, 0x3F800000u);   // S2 index 1, float 432: 1.0
    Put(image, 41732, 0x40400000u);   // S5 index 2, float 144: 3.0
    Put(image, 45184, 0x66666666u);   // S6 index 6, 05:00: the last word

    tools::S_ENV_TABLE_DESC d;
    d.nWord = 0x01020304u;
    d.groups[0][0][0] = 0x11111111u;
    d.groups[16][7][23] = 0x22222222u;
    d.unread13056[0] = 0x5A;
    d.groups[17][0][0] = 0x33333333u;
    d.groups[19][1][2] = 0x44444444u;
    d.lightPathRows[4][1] = 1.5f;
    d.gradients[1].anHours[2][0] = 3;
    d.gradients[1].anHours[2][1] = 7;
    d.gradients[1].anColours[2][3] = 0xFF102030u;
    d.nUnread22828 = 0x77u;
    d.weatherRows[2][4] = 2.0f;
    d.s0[6][23] = 0x55555555u;
    d.s2[1][432] = 1.0f;
    d.s5[2][144] = 3.0f;
    d.s6[6][23] = 0x66666666u;
    EXPECT_TRUE(SameBytes(image, tools::BuildEnvironmentTable(d)));

    static S_ENVIRONMENT_TABLE table;
    ASSERT_TRUE(table.Parse(image.data(), image.size()));
    EXPECT_EQ(0x01020304u, table.GetWord());
    EXPECT_FLOAT_EQ(2.0f, table.GetWeatherRow(2, 4));
    EXPECT_FLOAT_EQ(1.5f, table.GetFloat(kEnvLightPathOffset + 4 * 96 + 4));
    EXPECT_EQ(7u, table.GetGradient(1).anHours[2][1]);
    S_ENVIRONMENT_KEYS keys;
    ASSERT_TRUE(table.SelectKeys(2, keys));
    EXPECT_EQ(0x44444444u, keys.apKeys[19][2]);
    ASSERT_TRUE(table.SelectKeys(1, keys));
    EXPECT_EQ(0x11111111u, keys.apKeys[0][0]);
    EXPECT_EQ(0x33333333u, keys.apKeys[17][0]);
}

TEST(SkyDataGolden, MoonRecordsAre1256BytesWithTextureAlphaAndAngle)
{
    Bytes image(2 * 1256, 0);
    image[1256] = 5;                   // day 1 texture index
    Put(image, 1256 + 4 + 12 + 8, 0x3F000000u); // day 1 path entry 1, z: 0.5
    image[1256 + 1156 + 95] = 200;     // day 1 alpha of the last quarter hour
    Put(image, 1256 + 1252, 0x3F800000u); // day 1 angle 1.0
    std::vector<tools::S_MOON_DAY_DESC> days(2);
    days[1].nTexture = 5;
    days[1].path[1][2] = 0.5f;
    days[1].alpha[95] = 200;
    days[1].fAngle = 1.0f;
    EXPECT_TRUE(SameBytes(image, tools::BuildMoonTable(days)));

    std::vector<tools::S_MOON_DAY_DESC> year(360);
    year[1] = days[1];
    const tools::Bytes table = tools::BuildMoonTable(year);
    ASSERT_EQ(kMoonTableSize, table.size());
    CMoonBody moon;
    moon.InitFromTable(table.data(), table.size());
    moon.SetDay(1);
    EXPECT_EQ(5, moon.GetTextureIndex());
    EXPECT_FLOAT_EQ(1.0f, moon.GetRecord()->fAngle);
}

TEST(SkyDataGolden, StarPointsAreACountThen36ByteVertices)
{
    const Bytes image = {
        1, 0, 0, 0,             // +0 count
        0, 0, 0x80, 0x3F,       // +4 x 1.0
        0, 0, 0, 0,             // +8 y
        0, 0, 0, 0xC0,          // +12 z -2.0
        0, 0, 0x40, 0x40,       // +16 size 3.0
        0x11, 0x22, 0x33, 0xFF, // +20 colour
        0, 0, 0, 0,             // +24 data
        0, 0, 0, 0,             // +28
        0, 0, 0, 0,             // +32
        0, 0, 0x80, 0x3F,       // +36 data[3] 1.0
    };
    tools::S_STAR_DESC star;
    star.x = 1.0f;
    star.z = -2.0f;
    star.fSize = 3.0f;
    star.nColour = 0xFF332211u;
    star.data[3] = 1.0f;
    EXPECT_TRUE(SameBytes(image, tools::BuildStarPoints({star})));
    EXPECT_EQ(1, CountStarPoints(image.data(), image.size()));
}

TEST(SkyDataGolden, StarCountsMustFitTheFile)
{
    struct Case {
        const char* what;
        Bytes image;
        int64_t count;
    };
    const Case cases[] = {
        {"count 0", tools::BuildStarPoints({}), -1},
        {"three bytes", Bytes(3, 1), -1},
        {"count past the end", tools::BuildStarPoints(std::vector<tools::S_STAR_DESC>(2), 3), -1},
        {"huge count", tools::BuildStarPoints(std::vector<tools::S_STAR_DESC>(1), 0x71C71C72), -1},
        {"two of two", tools::BuildStarPoints(std::vector<tools::S_STAR_DESC>(2)), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count, CountStarPoints(c.image.data(), c.image.size())) << c.what;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
