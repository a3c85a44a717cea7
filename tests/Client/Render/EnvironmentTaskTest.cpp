// The environment task's messages, day clock and weather transitions, on a task of its own with
// recording services and tables in memory.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Base/GameClock.h"
#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "tools/DataWriters/World/SkyDataWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

using tools::Bytes;

// Drives a CEnvironmentTask through messages, direct setters and single frames, and reads the
// outcome from its getters and from the calls its services record. The fixture puts an environment
// table for area 3 and a moon table into memory files and attaches files, services and shading
// record before the first message. Enter then initialises the task, loads the area and picks a
// camera; Frame sets the global frame time and updates once. That global is shared by the whole
// program, so it is saved and restored around each test.
class CMemoryFiles : public IFileDataManager {
public:
    std::map<uint32_t, Bytes> files;
    int Load(uint32_t id, IFileRequest* request) override
    {
        // Requests are reported as failed and then finished; the tables are delivered through Open
        // alone.
        request->OnFailed(id, 1);
        return request->Finish(id);
    }
    CSizedInputStream* Open(uint32_t id) override
    {
        auto it = files.find(id);
        return it == files.end() ? nullptr
                                 : new CMemoryBlockInputStream(it->second.data(), static_cast<uint32_t>(it->second.size()));
    }
    // Open allocates each stream with new, so whoever opens one has to hand it back here.
    void Close(CSizedInputStream* stream) override { delete stream; }
};

// A stream that claims more bytes than it can deliver.
class CShortStream : public CMemoryBlockInputStream {
public:
    using CMemoryBlockInputStream::CMemoryBlockInputStream;
    // The size of a whole environment table, so a check of the claimed size alone would accept the
    // stream.
    uint32_t GetSize() override { return 45188; }
};

class CShortReadFiles : public CMemoryFiles {
public:
    CSizedInputStream* Open(uint32_t id) override
    {
        if (id != (kEnvironmentTableFileBase | 4))
            return CMemoryFiles::Open(id);
        // The first 100 bytes of area 3's table, so the header is right and only the length falls
        // short. The area 3 entry must exist: operator[] would otherwise insert an empty one with
        // no bytes to read.
        return new CShortStream(files[kEnvironmentTableFileBase | 3].data(), 100);
    }
};

class CRecordingServices : public IEnvironmentServices {
public:
    CRecordingServices()
    {
        camera.Setup({0.0f, 10.0f, -100.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.8f,
                     1.0f, 1000.0f, 1.333f, 1.0f);
    }
    // Slot 0 is the only one with a camera; tests choose another slot to get a null camera.
    qel2::CCamera* GetCamera(int32_t slot) override { return slot == 0 ? &camera : nullptr; }
    bool GetGameClock(int32_t& h, int32_t& m, int32_t& d) override
    {
        h = hour, m = minute, d = day;
        return true;
    }
    bool IsStreakOn() override { return streakOn; }
    bool IsFlake1On() override { return flakeOn; }
    void SendEffectCommand(int32_t command) override { commands.push_back(command); }
    void SetDaytime(int32_t flag) override { daytime.push_back(flag); }

    qel2::CCamera camera;
    // Tests move the game clock by writing these between frames. 09:00 is the day fraction (540 -
    // 360) / 1440 = 0.125.
    int32_t hour = 9, minute = 0, day = 10;
    bool streakOn = false, flakeOn = false;
    std::vector<int32_t> commands;
    std::vector<int32_t> daytime;
};

// Weather rows that differ per kind: cover 0.1 w, density 0.1 w + 0.05, wind 0.2 w, scroll w.
tools::S_ENV_TABLE_DESC SampleDesc()
{
    tools::S_ENV_TABLE_DESC desc;
    // w counts from 0 and weather kinds from 1: kind 4 reads w = 3, which is cover 0.3, density
    // 0.35, wind 0.6 and scroll 3.
    for (int w = 0; w < 7; ++w) {
        desc.weatherRows[0][w] = 0.1f * w;
        desc.weatherRows[1][w] = 0.1f * w + 0.05f;
        desc.weatherRows[2][w] = 0.2f * w;
        desc.weatherRows[3][w] = static_cast<float>(w);
    }
    return desc;
}

class EnvironmentTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Files.files[kEnvironmentTableFileBase | 3] = tools::BuildEnvironmentTable(SampleDesc());
        std::vector<tools::S_MOON_DAY_DESC> days(360);
        // Neighbouring days differ, also across the year's end: day 359 has texture 3 and day 0
        // texture 0.
        for (int d = 0; d < 360; ++d)
            days[d].nTexture = static_cast<int16_t>(d % 4);
        m_Files.files[kMoonTableFileId] = tools::BuildMoonTable(days);
        m_pTask = std::make_unique<CEnvironmentTask>();
        m_pTask->SetServices(&m_Services);
        m_pTask->SetFiles(&m_Files);
        m_pTask->SetShadingTarget(&m_Shading);
        SetEnvironmentShadingDefaults(m_Shading);
        m_afSaved[0] = g_afFrameDelta[0];
        m_afSaved[1] = g_afFrameDelta[1];
    }
    void TearDown() override
    {
        g_afFrameDelta[0] = m_afSaved[0];
        g_afFrameDelta[1] = m_afSaved[1];
    }
    // Returns the handler's own result: 1 for the messages the tests expect to be taken, 0 for sub
    // id 6.
    int Send(int32_t subId, intptr_t p0 = 0, intptr_t p1 = 0, intptr_t p2 = 0)
    {
        return m_pTask->HandleMessage(S_TASK_MESSAGE(kTaskEnvironment, TASK_KIND_DATA, subId, p0, p1, p2));
    }
    // Initialise, enter area 3 and take camera slot 0.
    void Enter()
    {
        m_pTask->HandleMessage(S_TASK_MESSAGE(kTaskEnvironment, TASK_KIND_NONE, 0));
        Send(2, 3);
        // The camera slot matters to every later Frame call, since a frame without a camera is
        // skipped.
        Send(1, 0);
    }
    void Frame(float dt)
    {
        g_afFrameDelta[0] = dt;
        m_pTask->UpdateState();
    }

    CMemoryFiles m_Files;
    CRecordingServices m_Services;
    S_ENVIRONMENT_SHADING m_Shading;
    // Declared after the files, services and shading record it points to, so it is destroyed
    // before them.
    std::unique_ptr<CEnvironmentTask> m_pTask;
    float m_afSaved[2] = {};
};

TEST(DayFractionTest, ClockTimesMapToFractionsOfTheDayFromSix)
{
    struct Case {
        uint32_t hour, minute;
        bool ok;
        float value;
    };
    // The fraction is the minutes since 06:00 over 1440: 05:59 is 1439 / 1440 and midnight 1080 /
    // 1440 = 0.75. Hour 24 and minute 60 are refused.
    const Case cases[] = {{6, 0, true, 0.0f}, {18, 0, true, 0.5f}, {5, 59, true, 0.99930555f},
                          {0, 0, true, 0.75f}, {24, 0, false, 0.0f}, {7, 60, false, 0.0f}};
    for (const Case& c : cases) {
        // A value no clock time gives, which shows that a refused time leaves the output
        // untouched.
        float out = -5.0f;
        EXPECT_EQ(c.ok, DayFractionFromClock(out, c.hour, c.minute)) << c.hour << ":" << c.minute;
        EXPECT_NEAR(c.ok ? c.value : -5.0f, out, 1e-6f) << c.hour << ":" << c.minute;
    }
}

TEST_F(EnvironmentTaskTest, CameraSlotMessages)
{
    struct Case {
        int32_t from;
        int32_t subId;
        intptr_t p0;
        int32_t to;
    };
    // Sub id 0 takes slots 6 and 7 to 0 and slot 2 to 3. Sub id 1 sets the slot it is given, but 7
    // leaves slot 3 in place, though the message still counts as handled.
    const Case cases[] = {{6, 0, 0, 0}, {7, 0, 0, 0}, {2, 0, 0, 3}, {3, 1, 7, 3}, {3, 1, 5, 5}};
    for (const Case& c : cases) {
        m_pTask->SetCameraSlot(c.from);
        EXPECT_EQ(1, Send(c.subId, c.p0));
        EXPECT_EQ(c.to, m_pTask->GetCameraSlot());
    }
    EXPECT_EQ(0, Send(6));
}

TEST_F(EnvironmentTaskTest, SubId5WithHour24SetsOnlyTheSpeed)
{
    Enter();
    const float before = m_pTask->GetDayFraction();
    // Hour 24 carries no time. The last parameter is the speed in 500ths of a day per second, so
    // 250 gives 0.5.
    EXPECT_EQ(1, Send(5, 24, 0, 250));
    EXPECT_FLOAT_EQ(0.5f, m_pTask->GetClockSpeed());
    EXPECT_FALSE(m_pTask->IsFreeRunning());
    EXPECT_FLOAT_EQ(before, m_pTask->GetDayFraction());
    // A real hour sets the time and starts free running, even at speed 0: 18:45 is 765 / 1440 =
    // 0.53125.
    Send(5, 18, 45, 0);
    EXPECT_TRUE(m_pTask->IsFreeRunning());
    EXPECT_NEAR(0.53125f, m_pTask->GetDayFraction(), 1e-6f);
    EXPECT_FALSE(m_pTask->IsDay());
}

TEST_F(EnvironmentTaskTest, HalfADayCountsAsNight)
{
    m_pTask->SetTimeOfDay(0, 18, 0);
    EXPECT_FLOAT_EQ(0.5f, m_pTask->GetDayFraction());
    EXPECT_FALSE(m_pTask->IsDay());
    // One minute before the limit: 719 / 1440 = 0.4993. Day is strictly below 0.5.
    m_pTask->SetDate(5, 17, 59);
    EXPECT_TRUE(m_pTask->IsDay());
}

TEST_F(EnvironmentTaskTest, PassingSixInTheMorningMovesOnInsteadOfBack)
{
    m_Services.hour = 5;
    m_Services.minute = 59;
    Enter();
    Frame(0.0f); // takes the minute
    EXPECT_NEAR(0.99930555f, m_pTask->GetDayFraction(), 1e-6f);
    m_Services.hour = 6;
    m_Services.minute = 0;
    Frame(0.0f);
    // diff -0.9993 + 1 = 0.0007: 1% of it per second over the base rate.
    EXPECT_NEAR(0.0006944f * 0.01f + 0.000277778f, m_pTask->GetClockRate(), 1e-7f);
}

TEST_F(EnvironmentTaskTest, AClockSetBackOnlySlowsTheDrawnClock)
{
    m_Services.hour = 12;
    m_Services.minute = 10;
    Enter();
    Frame(0.0f);
    m_Services.minute = 0; // ten game minutes back
    Frame(0.0f);
    // Ten minutes back are 10 / 1440 = 0.00694, and 1% of that would take 0.0000694 off the rate.
    // Only 0.0000139 goes, a twentieth of the base rate: the correction is capped, so the rate
    // stays positive.
    EXPECT_NEAR(0.000277778f - 0.0000138885f, m_pTask->GetClockRate(), 1e-9f);
    const float before = m_pTask->GetDayFraction();
    Frame(1.0f);
    EXPECT_GT(m_pTask->GetDayFraction(), before);
}

TEST_F(EnvironmentTaskTest, TheLastDayRollsOverToDayZeroWithItsMoonRecord)
{
    m_Services.day = 359;
    Enter();
    EXPECT_EQ(3, m_pTask->GetMoon().GetTextureIndex());
    Send(5, 5, 59, 50); // free running at 0.1 day per second
    // 0.01 s at 0.1 day per second adds 0.001 to 0.99931 and passes 1. The fraction restarts at
    // exactly 0; the excess of about 0.0003 is dropped.
    Frame(0.01f);
    EXPECT_EQ(0, m_pTask->GetDayOfYear());
    EXPECT_EQ(0, m_pTask->GetMoon().GetTextureIndex());
    EXPECT_FLOAT_EQ(0.0f, m_pTask->GetDayFraction());
}

TEST_F(EnvironmentTaskTest, TransitionsWaitForTheNextAreaEntryAfterALock)
{
    Enter();
    // Sub id 4 changes the weather at once and locks it: the transition asked for by sub id 3 is
    // acknowledged with 1 but not started until an area message has lifted the lock.
    EXPECT_EQ(1, Send(4, 2));
    EXPECT_EQ(2, m_pTask->GetWeatherKind());
    EXPECT_EQ(1, Send(3, 5));
    EXPECT_EQ(2, m_pTask->GetWeatherKind());
    EXPECT_FALSE(m_pTask->IsTransitionActive());
    Send(2, 3);
    Send(3, 5);
    // The kind reported is already the target while the transition still runs.
    EXPECT_EQ(5, m_pTask->GetWeatherKind());
    EXPECT_TRUE(m_pTask->IsTransitionActive());
    Send(3, 9); // not a weather kind
    EXPECT_EQ(5, m_pTask->GetWeatherKind());
}

TEST_F(EnvironmentTaskTest, ATransitionMovesTheCloudsAndEndsTheFrameAfterItsTimer)
{
    Enter(); // weather 1: cover 0, density 0.05
    EXPECT_NEAR(0.0f, m_pTask->GetCloudLayer().fCover, 1e-6f);
    Send(3, 4); // index 3: cover 0.3, density 0.35
    Frame(3.75f);  // progress measured before the step: 0
    Frame(3.75f);  // 0.25
    // A quarter of the way: cover 0 + 0.25 x 0.3 = 0.075 and density 0.05 + 0.25 x 0.3 = 0.125. As
    // 3.75 s is a quarter, the whole transition takes 15 s.
    EXPECT_NEAR(0.075f, m_pTask->GetCloudLayer().fCover, 1e-5f);
    EXPECT_NEAR(0.125f, m_pTask->GetCloudLayer().fDensity, 1e-5f);
    EXPECT_NEAR(0.25f, m_pTask->GetSun().GetKeyBlend(), 1e-5f);
    Frame(3.75f);
    Frame(3.75f); // reaches the duration: progress 1, still running this frame
    EXPECT_TRUE(m_pTask->IsTransitionActive());
    EXPECT_NEAR(0.3f, m_pTask->GetCloudLayer().fCover, 1e-5f);
    Frame(0.1f);
    EXPECT_FALSE(m_pTask->IsTransitionActive());
    EXPECT_FLOAT_EQ(1.0f, m_pTask->GetSun().GetKeyBlend());
    // The old weather's keys are dropped with the end of the transition, so nothing is left to
    // blend from.
    EXPECT_EQ(nullptr, m_pTask->GetSun().GetPreviousKeys().apKeys[0]);
    // The cloud textures follow once the transition is over.
    Frame(0.1f);
    EXPECT_EQ(1, m_pTask->GetCloudLayer().nTexture);
    EXPECT_EQ(-1, m_pTask->GetCloudLayer().nPendingTexture);
}

TEST_F(EnvironmentTaskTest, WeatherCommandsReachTheEffectTask)
{
    Enter();
    struct Case {
        int32_t kind;
        bool streak, flake;
        std::vector<int32_t> commands;
    };
    // First comes 4 if the streak is on, then 24 if the flake is on, then the kind's own command:
    // 1, 2, 3 and 23 for kinds 3 to 6, none for kinds 1 and 2.
    const Case cases[] = {{1, true, true, {4, 24}},  {2, false, false, {}}, {3, false, true, {24, 1}},
                          {4, false, false, {2}},   {5, false, true, {24, 3}}, {6, true, false, {4, 23}}};
    for (const Case& c : cases) {
        // Drops what Enter and the earlier cases recorded. The flags must be set before
        // SetWeather, which decides its commands from them.
        m_Services.commands.clear();
        m_Services.streakOn = c.streak;
        m_Services.flakeOn = c.flake;
        m_pTask->SetWeather(c.kind);
        EXPECT_EQ(c.commands, m_Services.commands) << "kind " << c.kind;
    }
}

TEST_F(EnvironmentTaskTest, WithoutACameraTheFrameIsSkipped)
{
    Enter();
    m_pTask->SetCameraSlot(3);
    Frame(1.0f);
    // Still the value from before any drawn frame; the first frame with a camera replaces it with
    // the day fraction, even at zero length.
    EXPECT_FLOAT_EQ(90.0f, m_pTask->GetSkyTime());
    m_pTask->SetCameraSlot(0);
    Frame(0.0f);
    EXPECT_NEAR(0.125f, m_pTask->GetSkyTime(), 1e-5f);
}

TEST_F(EnvironmentTaskTest, DayAndNightSwitchTheMusic)
{
    Enter(); // 09:00, day
    Send(5, 17, 59, 5); // 0.01 day per second
    // 17:59 is 0.4993 and the frame adds 0.2 x 0.01 = 0.002, which crosses 0.5. The single entry
    // also shows that entering by day sent nothing.
    Frame(0.2f);
    EXPECT_EQ(std::vector<int32_t>({0}), m_Services.daytime);
}

TEST_F(EnvironmentTaskTest, ATableThatCannotBeReadWholeFailsAndChangesNothing)
{
    Enter();
    CShortReadFiles shortFiles;
    shortFiles.files = m_Files.files;
    m_pTask->SetFiles(&shortFiles);
    EXPECT_EQ(0, m_pTask->LoadEnvironmentTable(4));
    // Area 5 has no file at all, so Open gives null; area 4 before it opens but delivers too
    // little.
    EXPECT_EQ(0, m_pTask->LoadEnvironmentTable(5));
    EXPECT_EQ(1, m_pTask->LoadEnvironmentTable(3));
    // shortFiles ends with this test body while the task lives on in the fixture, so the task must
    // not keep pointing to it.
    m_pTask->SetFiles(&m_Files);
    EXPECT_NEAR(0.5f, m_pTask->GetTable().GetWeatherRow(0, 5), 1e-6f);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
