// The application's start-up with one boot step made to fail: each shows its own code and ends
// the start-up before the main window exists.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Client/App/BenchmarkApp.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorEventSchedule.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Base/EventBus.h"
#include "Client/App/GameSetup.h"
#include "Client/Base/RootTask.h"
#include "Client/App/WindowGeometry.h"

namespace CALYXO_TEST_FILE {

namespace {

class CFailingApp : public CBenchmarkApp {
public:
    explicit CFailingApp(int failStep) : m_nFailStep(failStep) {}
    void ReportBootError(int code) override { reported.push_back(code); }
    const char* GetMutexName() override { return m_Mutex.c_str(); }
    const char* GetMainWindowClassName() override
    {
        return m_nFailStep == 3 ? "" : "Calyxo Boot Test MainFrame"; // an empty class name cannot be registered
    }
    const wchar_t* GetResourceLibraryName() override
    {
        return m_nFailStep == 2 ? L"calyxo-no-such-resources.dll" : nullptr;
    }
    void SaveProfile() override { ++saves; }
    std::vector<int> reported;
    int saves = 0;

protected:
    int InitGameSocket() override { return m_nFailStep == 6 ? 0 : 1; }
    int StartWinsock() override { return m_nFailStep == 7 ? 10045 : 0; }
    HRESULT InitCom() override { return m_nFailStep == 11 ? E_OUTOFMEMORY : S_FALSE; }
    BOOL CreateMainFrame() override { return m_nFailStep == 4 ? FALSE : CBenchmarkApp::CreateMainFrame(); }

private:
    int m_nFailStep;
    std::string m_Mutex = "Calyxo Boot Test Mutex " + std::to_string(GetCurrentProcessId());
};

} // namespace

TEST(BootErrors, EachFailingBootStepReportsItsCode)
{
    for (int step : {2, 3, 4, 6, 7, 11}) {
        CFailingApp app(step);
        app.m_hInstance = GetModuleHandle(nullptr);
        EXPECT_FALSE(app.InitInstance()) << step;
        ASSERT_EQ(app.reported.size(), 1u) << step;
        EXPECT_EQ(app.reported[0], step);
        EXPECT_EQ(app.m_pMainWnd, nullptr) << step;
    }
}

TEST(BootErrors, ResourceSlotsExistBeforeTheMainWindow)
{
    CFailingApp app(4);
    app.m_hInstance = GetModuleHandle(nullptr);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(g_ResourceManager.GetSlotCount(), kResourceTypeCount);
    EXPECT_EQ(g_ResourceManager.GetFileDataManager(), &app.GetFileDataManager());
    // The factories come with the system start; until then a slot builds nothing.
    EXPECT_EQ(g_ResourceManager.GetSlot(0)->GetFactory(), nullptr);
    g_ResourceManager.Shutdown();
    SetBlobCacheFiles(nullptr);
}

TEST(BootErrors, AFailedBootExitsWithAFailingCodeWhileASecondInstanceExitsWithZeroAndLeavesTheProfile)
{
    const std::string name = "Calyxo Boot Test Mutex " + std::to_string(GetCurrentProcessId());
    const struct {
        const char* what;
        int step;
        bool otherInstance;
        int exitCode;
        int saves;
    } cases[] = {
        {"resource library missing", 2, false, CMMORPGBaseApp::kStartFailedExitCode, 1},
        {"window class not registered", 3, false, CMMORPGBaseApp::kStartFailedExitCode, 1},
        // The running instance owns the profile: the window position it writes at its exit must
        // not be overwritten by an instance that never had a window.
        {"another instance runs", 0, true, 0, 0},
    };
    for (const auto& c : cases) {
        CNamedMutex running;
        if (c.otherInstance) {
            ASSERT_EQ(running.Create(name.c_str()), 1) << c.what;
        }
        CFailingApp app(c.step);
        app.m_hInstance = GetModuleHandle(nullptr);
        EXPECT_FALSE(app.InitInstance()) << c.what;
        EXPECT_EQ(app.HasStartFailed(), !c.otherInstance) << c.what;
        EXPECT_EQ(app.IsSecondInstance(), c.otherInstance) << c.what;
        AfxGetThreadState()->m_msgCur = MSG{}; // the quit code a finished loop would leave: none
        EXPECT_EQ(app.ExitInstance(), c.exitCode) << c.what;
        EXPECT_EQ(app.saves, c.saves) << c.what;
    }
}

TEST(BootErrors, SecondInstanceEndsWithoutAMessage)
{
    const std::string name = "Calyxo Boot Test Mutex " + std::to_string(GetCurrentProcessId());
    CNamedMutex running;
    ASSERT_EQ(running.Create(name.c_str()), 1);
    CFailingApp app(0);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(app.reported.empty());
}

namespace {

class CExitRecordingApp : public CBenchmarkApp {
public:
    void SaveProfile() override { log += "profile "; }
    void ShutDownNetwork() override { log += "network "; }
    void StopFileLoader() override { log += "loader "; }
    std::string log;
};

} // namespace

TEST(ExitSequence, UnloadsTheGameDataThenSavesStopsNetworkAndLoaderInOrder)
{
    CExitRecordingApp app;
    CFileDataManager files;
    int error = 0;
    ASSERT_EQ(BuildGameTaskTreeWith(files, error), 1);
    ASSERT_GT(g_RootTask.GetChildCount(), 0);
    ASSERT_GT(g_EventBus.CountEvents(), 0u);
    app.ExitInstance();
    EXPECT_EQ(app.log, "profile network loader ");
    EXPECT_EQ(g_RootTask.GetChildCount(), 0);
    EXPECT_EQ(g_EventBus.CountEvents(), 0u);
    PostedQueueClear();
}

namespace {

// Registered before the schedule map is built, so it runs at the process's end after the map is
// destroyed and before the game state is: an actor still alive then would reach the destroyed map
// from the game state's destructor.
void EndIfActorsOutliveTheExitPath()
{
    if (g_GameStateTask.GetActorMap().GetCount() != 0)
        std::_Exit(7);
}

} // namespace

TEST(ExitSequence, AnActorWithAScheduleLeftInTheGameStateEndsTheProgramWithExitCodeZero)
{
    // In a fresh process, whose statics are built and destroyed in the program's order: the game
    // state before the main loop, the schedule map at the first schedule.
    EXPECT_EXIT(
        {
            std::atexit(EndIfActorsOutliveTheExitPath);
            CExitRecordingApp app;
            CFileDataManager files;
            int error = 0;
            if (BuildGameTaskTreeWith(files, error) != 1)
                std::_Exit(3);
            CMobileActor* actor = AsActorKinds1To17(g_GameStateTask.FindOrCreateActor(0x01000010u));
            if (actor == nullptr)
                std::_Exit(4);
            actor->QueueSchedule(new CActorEventSchedule());
            if (CountActorSchedules() != 1)
                std::_Exit(5);
            app.ExitInstance();
            PostedQueueClear();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ExitSequence, ProfileKeepsTheWindowPlacement)
{
    CExitRecordingApp app;
    app.m_pszProfileName = L"CalyxoProfileTest.ini";
    StoreWindowGeometry(0, 1024, 768, 12, 34);
    app.CGameWinApp::SaveProfile();
    EXPECT_EQ(CString(app.GetProfileString(L"Window", L"MainWndPos")), CString(L"12,34,1024,768,0"));
    app.WriteProfileString(L"Window", nullptr, nullptr);
    app.m_pszProfileName = nullptr;
}

}  // namespace CALYXO_TEST_FILE
