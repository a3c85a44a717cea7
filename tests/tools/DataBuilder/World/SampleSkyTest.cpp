// The sample sky's environment tables read back through the data folder and evaluated as the
// environment task does: the bright day lights level ground without washing textures out to
// white and neither blooms nor streaks in the HDR chain, the morning is softer than midday, dusk
// and night stay darker with their glow, and the midday sky is blue.
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Files/InputStream.h"
#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/Environment/EnvironmentTable.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/Sky/CelestialBodies.h"
#include "Client/Render/Sky/SkyLayers.h"
#include "Client/3D_Engine/PostEffect/PostEffectHDR.h"
#include "tools/DataBuilder/World/SampleMaterials.h"
#include "tools/DataBuilder/World/SampleSky.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The environment table of the runs' zone.
constexpr uint32_t kRunsTableId = 0x020B0001u;

struct S_MOMENT {
    const char* pszName;
    int nKind; // weather kind 1..6
    uint32_t nHour;
    uint32_t nMinute;
};

// What the world's light preset makes of the evaluated keys: the key light and the hemisphere
// light of the terrain and the objects (the preset has no ambient term).
struct S_LIGHTING {
    S_VECTOR4 vLevelGround; // light on sunlit level ground, per channel
    float afTone[4];
};

class SampleSkyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const std::filesystem::path root =
            std::filesystem::path(temp) / (L"calyxo_sky_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        tools::CDataFolderWriter writer(root.string());
        tools::AddSampleSky(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        CFileDataManager files;
        ASSERT_TRUE(files.OpenIndexTables(root.wstring()));
        CSizedInputStream* s = files.Open(kRunsTableId);
        ASSERT_NE(s, nullptr);
        std::vector<uint8_t> image(s->GetSize());
        image.resize(s->Read(image.data(), 0, static_cast<uint32_t>(image.size())));
        files.Close(s);
        s_bParsed = s_Table.Parse(image.data(), image.size());
        std::filesystem::remove_all(root, ec);
    }

    void SetUp() override { ASSERT_TRUE(s_bParsed) << "the runs' environment table does not read back"; }

    static S_LIGHTING Evaluate(const S_MOMENT& m)
    {
        CSunBody sun;
        const float azimuths[24] = {};
        sun.BuildLightPaths(s_Table, azimuths);
        EXPECT_TRUE(s_Table.SelectKeys(m.nKind, sun.GetKeys())) << m.pszName;
        sun.SetKeyBlend(1.0f);
        float t = 0.0f;
        EXPECT_TRUE(DayFractionFromClock(t, m.nHour, m.nMinute)) << m.pszName;
        S_ENVIRONMENT_SHADING shading = {};
        SetEnvironmentShadingDefaults(shading);
        S_ENVIRONMENT_EVAL_OUTPUT out;
        EXPECT_TRUE(sun.UpdateAndEvaluate(t, nullptr, 1.0f, &shading, out)) << m.pszName;
        const S_SHADING_DIR_LIGHT& key = shading.aDirLights[0];
        const float facing = key.vDirection.y < 0.0f ? -key.vDirection.y : 0.0f;
        const S_HEMI_LIGHT& hemi = shading.HemiLight1;
        S_LIGHTING l;
        // The hemisphere light gives half of sum + difference x (normal . axis): its upper colour.
        l.vLevelGround = {key.vColour.x * facing + 0.5f * (hemi.vSum.x + hemi.vDifference.x),
                          key.vColour.y * facing + 0.5f * (hemi.vSum.y + hemi.vDifference.y),
                          key.vColour.z * facing + 0.5f * (hemi.vSum.z + hemi.vDifference.z), 1.0f};
        for (int i = 0; i < 4; ++i)
            l.afTone[i] = out.afTone[i];
        return l;
    }

    static float Sum(const S_VECTOR4& c) { return c.x + c.y + c.z; }

    static S_ENVIRONMENT_TABLE s_Table;
    static bool s_bParsed;
};
S_ENVIRONMENT_TABLE SampleSkyTest::s_Table;
bool SampleSkyTest::s_bParsed = false;

// The village run at 13:30 (clear, turning cloudy) and the market run at 09:00 (cloudy).
const S_MOMENT kBrightDay[] = {
    {"13:30 clear", 1, 13, 30}, {"13:30 cloudy", 2, 13, 30}, {"09:00 clear", 1, 9, 0}, {"09:00 cloudy", 2, 9, 0}};

TEST_F(SampleSkyTest, BrightDayLightsLevelGroundWithoutWashingItOut)
{
    for (const S_MOMENT& m : kBrightDay) {
        const S_LIGHTING l = Evaluate(m);
        // About white on sunlit ground: a texture keeps its own tone, and a bright one (sand,
        // plaster) stays short of clipping.
        for (float c : {l.vLevelGround.x, l.vLevelGround.y, l.vLevelGround.z}) {
            EXPECT_GE(c, 0.7f) << m.pszName;
            EXPECT_LE(c, 1.35f) << m.pszName;
        }
        // Tone values as the post effects take them: B is the HDR bloom threshold (an exposed
        // level), D the most exposure. A mid-tone sunlit ground at the most exposure stays
        // below the threshold, so the day does not bloom.
        const float exposedMidTone = 0.5f * l.vLevelGround.y * l.afTone[3];
        EXPECT_LT(exposedMidTone, l.afTone[1]) << m.pszName;
        EXPECT_LE(l.afTone[3], 1.5f) << m.pszName;
    }
}

// The bright end of a material's channel: the value that 95 percent of its texels stay below.
float BrightEnd(const std::vector<tools::S_RGBA>& image, int channel)
{
    std::vector<uint8_t> v;
    v.reserve(image.size());
    for (const tools::S_RGBA& t : image)
        v.push_back(channel == 0 ? t.r : channel == 1 ? t.g : t.b);
    std::sort(v.begin(), v.end());
    return v[v.size() * 95 / 100] / 255.0f;
}

TEST_F(SampleSkyTest, SunlitGroundStaysBelowTheHdrStreakThresholdAtTheDaysExposure)
{
    // The HDR chain streaks every channel that its exposure lifts above the star threshold; the
    // streaks of warm sand come out red. Sunlit ground of the sample terrain's materials, at the
    // most exposure the day allows, stays below it.
    const float threshold = qel2::S_HDR_PARAMS().fStarThreshold;
    for (tools::ESampleMaterial material :
         {tools::ESampleMaterial::Sand, tools::ESampleMaterial::Dirt, tools::ESampleMaterial::Grass,
          tools::ESampleMaterial::Rock}) {
        const std::vector<tools::S_RGBA> image = tools::SampleMaterialImage(material, 64);
        for (const S_MOMENT& m : kBrightDay) {
            const S_LIGHTING l = Evaluate(m);
            const float light[3] = {l.vLevelGround.x, l.vLevelGround.y, l.vLevelGround.z};
            for (int c = 0; c < 3; ++c)
                EXPECT_LT(BrightEnd(image, c) * light[c] * l.afTone[3], threshold)
                    << m.pszName << " material " << static_cast<int>(material) << " channel " << c;
        }
    }
}

TEST_F(SampleSkyTest, MorningIsSofterThanMidday)
{
    for (int kind : {1, 2}) {
        const S_LIGHTING morning = Evaluate({"09:00", kind, 9, 0});
        const S_LIGHTING midday = Evaluate({"13:30", kind, 13, 30});
        EXPECT_LT(Sum(morning.vLevelGround), 0.95f * Sum(midday.vLevelGround)) << "kind " << kind;
    }
}

TEST_F(SampleSkyTest, DuskAndRainyNightStayDarkAndKeepTheirGlow)
{
    const S_LIGHTING midday = Evaluate({"13:30", 1, 13, 30});
    const S_LIGHTING dusk = Evaluate({"18:20", 1, 18, 20});
    const S_LIGHTING night = Evaluate({"23:10 rain", 5, 23, 10});
    EXPECT_LT(Sum(dusk.vLevelGround), 0.6f * Sum(midday.vLevelGround));
    EXPECT_LT(Sum(night.vLevelGround), 0.6f * Sum(midday.vLevelGround));
    // In the dark hours lamps and effects bloom, and the exposure may rise to show the scene.
    for (const S_LIGHTING* l : {&dusk, &night}) {
        EXPECT_LT(l->afTone[1], 0.5f);
        EXPECT_GE(l->afTone[3], 2.0f);
    }
}

TEST_F(SampleSkyTest, MiddaySkyIsBlueFromZenithToHorizon)
{
    std::vector<uint32_t> texels(32 * 32);
    for (int weather : {0, 1}) {
        BuildGradientTexels(s_Table, texels.data(), weather);
        // Rows are the hours from 06:00: 13:00 and 14:00; column 0 the zenith, 12 the horizon.
        for (int row : {7, 8}) {
            for (int column : {0, 12}) {
                const uint32_t c = texels[row * 32 + column];
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                EXPECT_GT(b, r) << "weather " << weather << " row " << row << " column " << column;
                EXPECT_GE(b, g) << "weather " << weather << " row " << row << " column " << column;
            }
        }
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
