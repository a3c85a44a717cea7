// The character scenes' light through the game's preview source: the select and make scenes,
// once loaded and activated by the preview task, light their characters along one azimuth of
// their own at every hour; the next area entry puts the hourly azimuth table back.
#include "Client/App/Sources/GameCharacterPreviewSource.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/Data/ResourceTestSupport.h"
#include "Client/Render/Environment/EnvironmentTable.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "../../TaskTestSupport.h"
#include "tools/DataWriters/World/SkyDataWriters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kArea = 3;

// Whether a direction of the sun path, seen from above, points along the azimuth (radians).
::testing::AssertionResult PointsAlong(const float* direction, float azimuth)
{
    const float length = std::hypot(direction[0], direction[2]);
    if (length < 1e-3f)
        return ::testing::AssertionFailure() << "the direction stands straight up or down";
    const float x = direction[0] / length, z = direction[2] / length;
    if (std::fabs(x - std::cos(azimuth)) > 1e-4f || std::fabs(z - std::sin(azimuth)) > 1e-4f)
        return ::testing::AssertionFailure()
               << "(" << x << ", " << z << ") instead of (" << std::cos(azimuth) << ", " << std::sin(azimuth) << ")";
    return ::testing::AssertionSuccess();
}

class GameCharacterPreviewSourceTest : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        m_Files.files[kEnvironmentTableFileBase | kArea] = tools::BuildEnvironmentTable(tools::S_ENV_TABLE_DESC());
        g_EnvironmentTask.SetFiles(&m_Files);
        Attach(g_RootTask, g_EnvironmentTask);
        Attach(g_RootTask, g_CharacterPreviewTask);
        InstallGameCharacterPreviewSource();
    }
    void TearDown() override
    {
        RemoveGameCharacterPreviewSource();
        g_CharacterPreviewTask.OnDestroy();
        g_CharacterPreviewTask.ForgetAccount();
        g_EnvironmentTask.SetFiles(nullptr);
        CTaskTreeTest::TearDown();
    }
    static void EnterArea()
    {
        S_TASK_MESSAGE entry(kTaskEnvironment, TASK_KIND_DATA, 2, kArea);
        SendTaskMessage(entry);
    }
    // The sun path at whole hours follows the built-in hourly azimuths (three hours looked at).
    static void ExpectHourlyTable()
    {
        const float(*path)[3] = g_EnvironmentTask.GetSun().GetPath();
        ASSERT_NE(nullptr, path);
        const struct {
            int hour;
            float azimuth;
        } hours[] = {{0, 0.586f}, {12, 2.61f}, {18, -1.436f}};
        for (const auto& h : hours)
            EXPECT_TRUE(PointsAlong(path[4 * h.hour], h.azimuth)) << "hour " << h.hour;
    }

    restest::CMemoryFiles m_Files;
};

TEST_F(GameCharacterPreviewSourceTest, TheCharacterScenesLightAlongTheirOwnAzimuthUntilTheNextAreaEntry)
{
    const struct {
        const char* scene;
        int16_t activationState;
        float azimuth;
    } scenes[] = {{"select", 6, 0.0f}, {"make", 29, 5.532694f}};
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.scene);
        EnterArea();
        ExpectHourlyTable();
        S_TASK_MESSAGE activation(kTaskCharacterPreview, TASK_KIND_STATE, s.activationState);
        SendTaskMessage(activation);
        const float(*path)[3] = g_EnvironmentTask.GetSun().GetPath();
        ASSERT_NE(nullptr, path);
        int astray = 0;
        for (int j = 0; j < kPathEntries; ++j)
            astray += PointsAlong(path[j], s.azimuth) ? 0 : 1;
        EXPECT_EQ(0, astray) << "quarter hours off the scene's azimuth";
        EXPECT_TRUE(PointsAlong(path[0], s.azimuth)) << "at 06:00";
        EnterArea();
        ExpectHourlyTable();
        PostedQueueClear();
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
