// The environment table's checks and key sets, and the evaluation of the keys into the shading
// record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/Environment/EnvironmentTable.h"
#include "tools/DataWriters/World/SkyDataWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

using tools::Bytes;
using tools::FloatBits;

// Turns table descriptions into file images with the builder, parses them into an
// S_ENVIRONMENT_TABLE, selects the key pointers of a weather kind and evaluates those into a
// shading record and an output struct. The first tests stop after parsing or selection; the
// fixture tests go on to the evaluation, which is handed keys and not the table. Hour rows start
// at 06:00, so row 0 is 06:00 and row 23 is 05:00, and a day fraction of 0 likewise stands for
// 06:00.
TEST(EnvironmentTableTest, AcceptsExactlyTheWholeFileOfVersion0111)
{
    const Bytes good = tools::BuildEnvironmentTable({});
    struct Case {
        const char* what;
        Bytes image;
        bool ok;
    };
    Bytes longer = good;
    longer.push_back(0);
    // One byte too many and one too few: the size must match exactly, so a good image with
    // trailing data is refused too.
    Bytes shorter(good.begin(), good.end() - 1);
    Bytes oldVersion = good;
    // The version digits fill bytes 4 to 7. Size and magic stay right, so only the version can get
    // this image refused.
    std::memcpy(oldVersion.data() + 4, "0110", 4);
    Bytes badMagic = good;
    badMagic[0] = 'X';
    const Case cases[] = {{"45188 bytes", good, true},
                          {"45189 bytes", longer, false},
                          {"45187 bytes", shorter, false},
                          {"version 0110", oldVersion, false},
                          {"wrong magic", badMagic, false},
                          {"header only", Bytes(good.begin(), good.begin() + 12), false}};
    for (const Case& c : cases) {
        // A new table for each case, so that no payload of an earlier successful parse is present.
        S_ENVIRONMENT_TABLE table;
        EXPECT_EQ(c.ok, table.Parse(c.image.data(), c.image.size())) << c.what;
    }
    S_ENVIRONMENT_TABLE table;
    EXPECT_FALSE(table.Parse(nullptr, 45188));
}

TEST(EnvironmentTableTest, AFailedParseKeepsThePreviousPayload)
{
    tools::S_ENV_TABLE_DESC desc;
    desc.weatherRows[0][0] = 0.25f;
    const Bytes first = tools::BuildEnvironmentTable(desc);
    S_ENVIRONMENT_TABLE table;
    ASSERT_TRUE(table.Parse(first.data(), first.size()));
    desc.weatherRows[0][0] = 0.75f;
    Bytes second = tools::BuildEnvironmentTable(desc);
    // The extra byte spoils the size while 0.75 is already in the data: a parse that copied before
    // checking would show 0.75 below.
    second.push_back(0);
    EXPECT_FALSE(table.Parse(second.data(), second.size()));
    EXPECT_FLOAT_EQ(0.25f, table.GetWeatherRow(0, 0));
}

TEST(EnvironmentTableTest, GradientColoursArePremultipliedAndHourIndicesKeptInRange)
{
    tools::S_ENV_TABLE_DESC desc;
    desc.gradients[2].anColours[5][1] = 0x80FF4020u;
    desc.gradients[2].anHours[0][0] = 30;  // F past the rows
    desc.gradients[2].anHours[0][1] = 40;  // S past the rows
    desc.gradients[2].anHours[1][0] = 12;
    desc.gradients[2].anHours[1][1] = 3;   // S before F
    // Taken as unsigned this lies past the rows and is cut to 23; the end hour 5 then comes before
    // the start and is raised to 23 as well. Raising before cutting would leave other values.
    desc.gradients[2].anHours[2][0] = 0xFFFFFFFFu;
    desc.gradients[2].anHours[2][1] = 5;
    const Bytes image = tools::BuildEnvironmentTable(desc);
    S_ENVIRONMENT_TABLE table;
    ASSERT_TRUE(table.Parse(image.data(), image.size()));
    const S_SKY_GRADIENT_RECORD& g = table.GetGradient(2);
    // a = 128 / 255: 255 a = 128, 64 a = 32.1 -> 32, 32 a = 16.06 -> 16.
    EXPECT_EQ(0xFF802010u, g.anColours[5][1]);
    // An entry the test did not set also comes out with its alpha at 0xFF.
    EXPECT_EQ(0xFF000000u, g.anColours[0][0]);
    // Start and end hour of each band, band by band.
    const uint32_t expected[6] = {23, 23, 12, 12, 23, 23};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(expected[2 * b], g.anHours[b][0]) << b;
        EXPECT_EQ(expected[2 * b + 1], g.anHours[b][1]) << b;
    }
}

// A table whose eight-slot group items of slot s hold s + 1 and whose seven-slot items of weather
// index w hold w + 1 (as colours: blue = that number).
S_ENVIRONMENT_TABLE SlotNumberedTable()
{
    tools::S_ENV_TABLE_DESC desc;
    for (auto& group : desc.groups)
        for (size_t s = 0; s < 8; ++s)
            group[s].fill(static_cast<uint32_t>(s + 1));
    for (size_t w = 0; w < 7; ++w) {
        desc.s0[w].fill(static_cast<uint32_t>(w + 1));
        desc.s2[w].fill(static_cast<float>(w + 1));
    }
    const Bytes image = tools::BuildEnvironmentTable(desc);
    S_ENVIRONMENT_TABLE table;
    table.Parse(image.data(), image.size());
    return table;
}

TEST(EnvironmentTableTest, WeatherKindsSelectTheirSlots)
{
    static S_ENVIRONMENT_TABLE table = SlotNumberedTable();
    struct Case {
        int kind;
        uint32_t eightSlot; // item value = slot + 1
        uint32_t sevenSlot; // item value = index + 1
    };
    // Kinds 1, 2 and 5 use slot kind - 1 in both layouts. Kind 6 differs: it takes slot 6 of the
    // eight-slot groups (value 7) but index 5 of the seven-slot items (value 6).
    const Case cases[] = {{1, 1, 1}, {2, 2, 2}, {5, 5, 5}, {6, 7, 6}};
    for (const Case& c : cases) {
        S_ENVIRONMENT_KEYS keys;
        ASSERT_TRUE(table.SelectKeys(c.kind, keys));
        for (int e : {0, 8, 13, 14, 16, 19})
            EXPECT_EQ(c.eightSlot, keys.apKeys[e][0]) << "kind " << c.kind << " entry " << e;
        EXPECT_EQ(c.sevenSlot, keys.apKeys[20][0]) << "kind " << c.kind;
        float s2;
        // Entry 22 leads to float rows, so the bits are copied out instead of being read as an
        // integer and converted.
        std::memcpy(&s2, keys.apKeys[22], 4);
        EXPECT_FLOAT_EQ(static_cast<float>(c.sevenSlot), s2) << "kind " << c.kind;
    }
    S_ENVIRONMENT_KEYS keys;
    // 0 and 7 lie just outside the kinds 1 to 6. The refused calls must leave no key pointer in
    // the set.
    EXPECT_FALSE(table.SelectKeys(0, keys));
    EXPECT_FALSE(table.SelectKeys(7, keys));
    EXPECT_EQ(nullptr, keys.apKeys[0]);
}

// Evaluation fixture: one table, keys of weather kind 1.
class EnvironmentEvaluationTest : public ::testing::Test {
protected:
    // Replaces the shared table's payload and selects the keys again, so that m_Keys belongs to
    // the new data. A failed ASSERT leaves only this helper; the calling test carries on.
    void Load(const tools::S_ENV_TABLE_DESC& desc)
    {
        const Bytes image = tools::BuildEnvironmentTable(desc);
        ASSERT_TRUE(m_Table.Parse(image.data(), image.size()));
        ASSERT_TRUE(m_Table.SelectKeys(1, m_Keys));
    }
    // Uses m_Keys unless told otherwise and hands both light paths the same zeroed points. Results
    // go to two places: the returned output and m_Shading, which keeps its values between calls
    // within one test.
    S_ENVIRONMENT_EVAL_OUTPUT Evaluate(float t, S_VECTOR4 sun = {0.0f, 1.0f, 0.0f, 1.0f}, const S_ENVIRONMENT_KEYS* keys = nullptr)
    {
        S_ENVIRONMENT_EVAL_INPUT in;
        in.pKeys = keys ? keys : &m_Keys;
        in.fDayFraction = t;
        in.vSun = sun;
        in.pLightPath1 = m_afPath;
        in.pLightPath2 = m_afPath;
        S_ENVIRONMENT_EVAL_OUTPUT out;
        EvaluateEnvironmentShading(m_Shading, in, out);
        return out;
    }

    // Static, so its payload passes from test to test: a test that relies on table values has to
    // call Load first.
    static S_ENVIRONMENT_TABLE m_Table;
    S_ENVIRONMENT_KEYS m_Keys;
    S_ENVIRONMENT_SHADING m_Shading = {};
    float m_afPath[96][3] = {};
};
S_ENVIRONMENT_TABLE EnvironmentEvaluationTest::m_Table;

TEST_F(EnvironmentEvaluationTest, HalfPastFiveInterpolatesBetweenTheLastAndTheFirstHour)
{
    tools::S_ENV_TABLE_DESC desc;
    desc.groups[10][0].fill(0);
    desc.groups[10][0][23] = 0xFF000000u;  // 05:00: black
    desc.groups[10][0][0] = 0xFFFF0000u;   // 06:00: red
    desc.groups[17][0][23] = FloatBits(2.0f);
    desc.groups[17][0][0] = FloatBits(4.0f);
    Load(desc);
    // 0.9791667 x 24 = 23.5, half way from row 23 to the row after it, which wraps to row 0. Red
    // is (0 + 1) / 2 and the density (2 + 4) / 2.
    Evaluate(0.9791667f); // 05:30
    EXPECT_NEAR(0.5f, m_Shading.vSunColour.x, 0.001f);
    EXPECT_NEAR(3.0f, m_Shading.fFogDensity, 0.001f);
}

TEST_F(EnvironmentEvaluationTest, TheSunLightFadesNearTheHorizon)
{
    tools::S_ENV_TABLE_DESC desc;
    desc.groups[0][0].fill(0xFF808080u);
    desc.groups[1][0].fill(0xFFFFFFFFu);
    Load(desc);
    // At 09:00 (h = 3) D = -P: a sun at P.y = y gives D.y = -y after normalising.
    struct Case {
        float dy;
        float scale;
    };
    const Case cases[] = {{-0.1f, 0.5f}, {-0.5f, 1.0f}, {-0.02f, 0.0f}};
    for (const Case& c : cases) {
        const float y = -c.dy;
        // Keeps the sun vector at unit length, so that normalising leaves y as given: for y = 0.1,
        // xz is about 0.995.
        const float xz = std::sqrt(1.0f - y * y);
        Evaluate(0.125f, {xz, y, 0.0f, 1.0f});
        EXPECT_NEAR(c.dy, m_Shading.aDirLights[0].vDirection.y, 1e-5f);
        // Colours are doubled: 2 x 128/255 x scale.
        EXPECT_NEAR(2.0f * 128.0f / 255.0f * c.scale, m_Shading.aDirLights[0].vColour.x, 1e-3f) << c.dy;
        // White doubled gives 2 at every sun height: the horizon fade leaves the second light
        // alone, while the third shows the same faded colour as the first.
        EXPECT_FLOAT_EQ(2.0f, m_Shading.aDirLights[1].vColour.x);
        EXPECT_FLOAT_EQ(m_Shading.aDirLights[0].vColour.x, m_Shading.aDirLights[2].vColour.x);
    }
}

TEST_F(EnvironmentEvaluationTest, MissingKeysGiveTheFixedValues)
{
    // No Load is needed, as no table is read. m_Shading starts zeroed, so the non-zero values
    // expected in it must have been written by the evaluation.
    S_ENVIRONMENT_KEYS none;
    const S_ENVIRONMENT_EVAL_OUTPUT out = Evaluate(0.25f, {0.0f, 1.0f, 0.0f, 1.0f}, &none);
    EXPECT_FLOAT_EQ(0.7f, out.afTone[0]);
    EXPECT_FLOAT_EQ(0.15f, out.afTone[1]);
    EXPECT_FLOAT_EQ(0.15f, out.afTone[2]);
    EXPECT_FLOAT_EQ(3.0f, out.afTone[3]);
    EXPECT_FLOAT_EQ(0.5f, m_Shading.fFogDensity);
    EXPECT_FLOAT_EQ(100.0f, m_Shading.Fog.fEnd);
    EXPECT_FLOAT_EQ(1.0f, m_Shading.Fog.vColour.x);
    EXPECT_FLOAT_EQ(0.5f, m_Shading.fWavingWind);
    EXPECT_FLOAT_EQ(1.0f, out.fSkyBrightness);
}

TEST_F(EnvironmentEvaluationTest, ToneRowsAndWaterRowsComeFromTheirFloats)
{
    tools::S_ENV_TABLE_DESC desc;
    // Every hour of a row gets the same value, so the interpolation cannot change it. Offsets are
    // multiples of 24: 72 is the start of row 3, 432 of row 18.
    for (int h = 0; h < 24; ++h) {
        desc.s2[0][72 + h] = 0.2f;
        desc.s2[0][96 + h] = 0.6f;
        desc.s2[0][288 + h] = 2.5f;
        desc.s2[0][432 + h] = 0.3f;
        desc.s5[0][96 + h] = 0.5f;
        desc.s5[0][120 + h] = 0.25f;
        desc.s5[0][144 + h] = 7.0f;
    }
    Load(desc);
    const S_ENVIRONMENT_EVAL_OUTPUT out = Evaluate(0.25f);
    EXPECT_FLOAT_EQ(0.6f, out.afTone[0]);
    EXPECT_FLOAT_EQ(0.2f, out.afTone[1]);
    EXPECT_FLOAT_EQ(0.3f, out.afTone[2]);
    EXPECT_FLOAT_EQ(2.5f, out.afTone[3]);
    // The scale is the reciprocal of the stored value: 1 / 0.5 = 2 and 1 / 0.25 = 4. The period is
    // passed on as stored.
    EXPECT_FLOAT_EQ(2.0f, m_Shading.vWaterColourScale.x);
    EXPECT_FLOAT_EQ(4.0f, m_Shading.vWaterColourScale.z);
    EXPECT_FLOAT_EQ(7.0f, m_Shading.fWaterAnimPeriod);

    // Rows 96 or 120 at zero keep the scale.
    for (int row : {96, 120}) {
        tools::S_ENV_TABLE_DESC zero = desc;
        for (int h = 0; h < 24; ++h)
            zero.s5[0][row + h] = 0.0f;
        Load(zero);
        // A marker value: a zero row has no finite reciprocal, so one such row is enough for the
        // old scale to stay.
        m_Shading.vWaterColourScale = {9.0f, 9.0f, 9.0f, 9.0f};
        Evaluate(0.25f);
        EXPECT_FLOAT_EQ(9.0f, m_Shading.vWaterColourScale.x) << row;
        EXPECT_FLOAT_EQ(9.0f, m_Shading.vWaterColourScale.w) << row;
    }
}

TEST_F(EnvironmentEvaluationTest, ThePreviousSetBlendsIntoTheCurrentOne)
{
    tools::S_ENV_TABLE_DESC desc;
    desc.groups[10][0].fill(0xFF000000u);
    desc.groups[10][2].fill(0xFFFF0000u);
    Load(desc);
    S_ENVIRONMENT_KEYS previous = m_Keys;
    S_ENVIRONMENT_KEYS current;
    ASSERT_TRUE(m_Table.SelectKeys(3, current));
    // Filled by hand because Evaluate sets no previous key set.
    S_ENVIRONMENT_EVAL_INPUT in;
    in.pKeys = &current;
    in.pPrevious = &previous;
    in.fBlend = 0.25f;
    in.fDayFraction = 0.25f;
    S_ENVIRONMENT_EVAL_OUTPUT out;
    EvaluateEnvironmentShading(m_Shading, in, out);
    // The blend is the weight of the current set: kind 1 is black and kind 3 (slot 2) red, so 0.75
    // x 0 + 0.25 x 1 = 0.25. Swapped weights would give 0.75.
    EXPECT_NEAR(0.25f, m_Shading.vSunColour.x, 1e-5f);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
