// Zone entry of the graphics task on writer-made zone tables: the request for a zone moves the
// task 0 -> 1 -> 2 through the table, the field and the environment, and the scene render task
// takes the camera slot; without a table file the entry stays in state 1 and reports its failure.
#include <cstring>
#include <limits>
#include <vector>

#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/ResourceTestSupport.h"
#include "Client/Data/Formats/ZoneTable.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/App/GameSetup.h"
#include "Client/Visual/Field/FieldTask.h"
#include "../TaskTestSupport.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

// Number of calls, then the terrain and object sets of the last call. Static storage lets the
// hook's lambda write here without capturing anything.
uint32_t s_anLoadedBlocks[3] = {};

// One row of the walk test: the file, count word and zone are the input, and the state, record and
// environment are what the entry must end with.
struct S_ZONE_CASE {
    const char* pszWhat;
    bool bFile;
    uint32_t nCountWord; // 0: the writer's count
    uint32_t nZone;
    int nState;
    bool bRecord;
    uint32_t nEnvironment;
};

// Adds a CDX9System, built on an 8 MiB block, to the task tree and gives the global graphics task
// its field task. The block has to outlive the system, which holds here because TearDown releases
// the system and the vector goes only with the fixture.
class ZoneEntryTest : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        m_Block.resize(8u * 1048576u);
        m_pSystem = qel2::CDX9System::Create(m_Block.data(), static_cast<uint32_t>(m_Block.size()));
        g_GraphicsTask.SetFieldTask(&g_FieldTask);
    }
    void TearDown() override
    {
        // The graphics task is a global, so its zone and its manager pointer are dropped here,
        // while the task tree still stands; the system is released last.
        g_GraphicsTask.ReleaseZone();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_GraphicsTask.OnDestroy();
        CTaskTreeTest::TearDown();
        if (m_pSystem)
            m_pSystem->Release();
    }

    std::vector<uint8_t> m_Block;
    qel2::CDX9System* m_pSystem = nullptr;
};

TEST_F(ZoneEntryTest, ZoneRequestsWalkTheTableToStateTwoOrStopWithoutIt)
{
    // The table holds zones 1 and 997 only. Zone 55 still reaches state 2, but without a record
    // and without map blocks, whereas a missing file stops the entry at state 1. In the last row
    // the count word claims 1000 records where two exist, and zone 997 must be found all the same.
    const S_ZONE_CASE cases[] = {
        {"record found", true, 0, 997, 2, true, 0},
        {"runs' zone found", true, 0, 1, 2, true, 4},
        {"zone absent from the table", true, 0, 55, 2, false, 0},
        {"table file missing", false, 0, 997, 1, false, 0},
        {"count beyond the size", true, 1000, 997, 2, true, 0},
    };
    for (const S_ZONE_CASE& c : cases) {
        restest::CMemoryFiles files;
        if (c.bFile) {
            tools::Bytes table = tools::BuildZoneTable({{1, 3, 4, 0}, {997, 0, 0, 0}});
            if (c.nCountWord)
                std::memcpy(table.data() + kZoneTableCountOffset, &c.nCountWord, 4);
            files.files[kZoneTableFileId] = table;
        }
        CResourceManager manager;
        S_RESOURCE_FACTORIES factories;
        ASSERT_TRUE(manager.Init(&files, kResourceTypeCount));
        factories.RegisterAll(manager);
        CResourceRef preload; // the table read once, as the start-up loads have done
        manager.Acquire(kResourceTypeRawBytes, kZoneTableFileId, preload, 0);

        // The manager lives for one pass of the loop only, so the graphics task is given the new
        // one each time.
        g_GraphicsTask.SetResourceManager(&manager);
        S_GRAPHICS_HOOKS hooks;
        hooks.pfnLoadMapBlocks = [](uint32_t terrain, uint32_t objects) {
            ++s_anLoadedBlocks[0];
            s_anLoadedBlocks[1] = terrain;
            s_anLoadedBlocks[2] = objects;
        };
        g_GraphicsTask.SetHooks(hooks);
        // The counters are static and would otherwise carry the calls of the previous case.
        s_anLoadedBlocks[0] = 0;
        Attach(g_RootTask, g_GraphicsTask);
        static_cast<CTaskNode&>(g_GraphicsTask).HandleMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_NONE, 0));
        // A start value other than the requested slot 6, so the check below can tell whether the
        // entry handed its slot over: 6 after state 2, still 7 when it stopped in state 1.
        g_SceneRenderTask.SetCameraSlot(7);
        g_GraphicsTask.SetCompletionMessage(S_TASK_MESSAGE());

        S_TASK_MESSAGE request(kTaskGraphics, TASK_KIND_DATA, 0, c.nZone, 6);
        EXPECT_EQ(1, SendTaskMessage(request)) << c.pszWhat;
        // The entry advances over several frames. Twelve have to be enough for state 2, and the
        // case without a file must still stand in state 1 after all of them.
        for (int frame = 0; frame < 12; ++frame)
            Frame();
        EXPECT_EQ(c.nState, g_GraphicsTask.GetState()) << c.pszWhat;
        // An entry that cannot go on says so, so that the program need not wait for it for ever.
        EXPECT_EQ(!c.bFile, g_GraphicsTask.HasZoneEntryFailed()) << c.pszWhat;
        EXPECT_EQ(c.nState == 2 ? 6 : 7, g_SceneRenderTask.GetCameraSlot()) << c.pszWhat;
        if (c.nState == 2) {
            EXPECT_EQ(6, g_FieldTask.GetCameraSlot()) << c.pszWhat << ": the field culls for the entry's slot";
        }
        S_ZONE_RECORD record = {};
        EXPECT_EQ(c.bRecord, g_GraphicsTask.FindZoneRecord(c.nZone, record)) << c.pszWhat;
        if (c.bRecord) {
            EXPECT_EQ(c.nEnvironment, record.nEnvironment) << c.pszWhat;
            // The zone's map blocks are loaded once, from its terrain and object block sets.
            EXPECT_EQ(1u, s_anLoadedBlocks[0]) << c.pszWhat;
            EXPECT_EQ(record.nTerrainBlockSet, s_anLoadedBlocks[1]) << c.pszWhat;
            EXPECT_EQ(record.nObjectBlockSet, s_anLoadedBlocks[2]) << c.pszWhat;
        } else {
            EXPECT_EQ(0u, s_anLoadedBlocks[0]) << c.pszWhat;
        }

        g_GraphicsTask.ReleaseZone();
        // Releasing the zone also clears the failure mark, so a failed entry does not count
        // against the next request.
        EXPECT_FALSE(g_GraphicsTask.HasZoneEntryFailed()) << c.pszWhat;
        g_GraphicsTask.OnDestroy();
        // The next pass attaches the task anew, so it leaves the tree here. The preloaded table is
        // released before its manager is cleared and shut down, and the queue is emptied so that
        // no message of this case reaches the next one.
        g_GraphicsTask.Detach();
        g_GraphicsTask.SetHooks(S_GRAPHICS_HOOKS());
        preload.Release();
        manager.ClearAll();
        manager.Shutdown();
        PostedQueueClear();
    }
}

TEST_F(ZoneEntryTest, ZoneEntrySetsTheWaterLevelOfTheTable)
{
    // A word that is no height within the world gives no water rather than water at a garbage
    // height.
    const struct {
        // The float written into the table and the level expected after the entry. 3.0e38 and
        // -1.0e7 are finite and still give 0, so the rule is a range and not just a test for NaN
        // and infinity; -120.5 shows that negative heights are allowed.
        float written;
        float level;
    } cases[] = {{1648.0f, 1648.0f},
                 {0.0f, 0.0f},
                 {-120.5f, -120.5f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 0.0f},
                 {3.0e38f, 0.0f},
                 {-1.0e7f, 0.0f}};
    for (const auto& c : cases) {
        const float level = c.level;
        restest::CMemoryFiles files;
        files.files[kZoneTableFileId] = tools::BuildZoneTable({{1, 3, 4, 0}, {997, 0, 0, 0}}, c.written);
        CResourceManager manager;
        S_RESOURCE_FACTORIES factories;
        ASSERT_TRUE(manager.Init(&files, kResourceTypeCount));
        factories.RegisterAll(manager);
        CResourceRef preload;
        manager.Acquire(kResourceTypeRawBytes, kZoneTableFileId, preload, 0);
        g_GraphicsTask.SetResourceManager(&manager);
        Attach(g_RootTask, g_GraphicsTask);
        static_cast<CTaskNode&>(g_GraphicsTask).HandleMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_NONE, 0));
        g_SceneRenderTask.SetCameraSlot(7);
        g_GraphicsTask.SetCompletionMessage(S_TASK_MESSAGE());
        // No row expects 5, so a level of 0 afterwards proves that the entry wrote it and did not
        // merely leave the old value standing.
        g_GraphicsTask.GetShading().fWaterLevel = 5.0f;

        S_TASK_MESSAGE request(kTaskGraphics, TASK_KIND_DATA, 0, 1, 6);
        EXPECT_EQ(1, SendTaskMessage(request));
        for (int frame = 0; frame < 12; ++frame)
            Frame();
        EXPECT_EQ(2, g_GraphicsTask.GetState());
        EXPECT_EQ(g_GraphicsTask.GetWaterLevel(), level) << c.written;

        // The shading values belong to the global task, so the level is put back for later tests.
        g_GraphicsTask.GetShading().fWaterLevel = 0.0f;
        g_GraphicsTask.ReleaseZone();
        g_GraphicsTask.OnDestroy();
        g_GraphicsTask.Detach();
        preload.Release();
        manager.ClearAll();
        manager.Shutdown();
        PostedQueueClear();
    }
}

// Each message is wrong in one part only: slot 7 with a good zone, then zone 0xffff with a good
// slot. The refusal has to come before anything is posted, hence the empty queue.
TEST_F(ZoneEntryTest, RequestOutsideTheSlotOrZoneRangeIsRefused)
{
    S_TASK_MESSAGE badSlot(kTaskGraphics, TASK_KIND_DATA, 0, 997, 7);
    S_TASK_MESSAGE badZone(kTaskGraphics, TASK_KIND_DATA, 0, 0xffff, 6);
    Attach(g_RootTask, g_GraphicsTask);
    EXPECT_EQ(0, SendTaskMessage(badSlot));
    EXPECT_EQ(0, SendTaskMessage(badZone));
    EXPECT_EQ(0u, PostedQueueSize());
}

// The effect-command task as the graphics task sees it: the slot it was handed.
class CSlotRecorder : public IEffectCommandHost {
public:
    void SetCameraSlot(int32_t slot) override { m_nSlot = slot; }
    void DrawScreenOverlays(qel2::CDX9GraphicsDevice*) override {}
    // -1 stands for no slot received yet.
    int32_t m_nSlot = -1;
};

TEST_F(ZoneEntryTest, TheLastStepGivesTheSlotToEveryTaskButSlotSevenOnlyToTheScene)
{
    CSlotRecorder effects;
    g_GraphicsTask.SetEffectTask(nullptr, &effects);
    Attach(g_RootTask, g_GraphicsTask);
    static_cast<CTaskNode&>(g_GraphicsTask).HandleMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_NONE, 0));
    g_GraphicsTask.SetCompletionMessage(S_TASK_MESSAGE());
    // Slot 7 changes the scene alone, and the other three keep the 2 they started with. Slot 0 is
    // handed to all four like any other slot.
    const struct {
        int32_t slot;
        int32_t scene, environment, field, effect;
    } cases[] = {{3, 3, 3, 3, 3}, {7, 7, 2, 2, 2}, {0, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        // All four start from 2, which is none of the slots sent, so a 2 afterwards means that the
        // task was left alone.
        g_SceneRenderTask.SetCameraSlot(2);
        g_EnvironmentTask.SetCameraSlot(2);
        g_FieldTask.HandleMessage(S_TASK_MESSAGE(kTaskField, TASK_KIND_DATA, 1, 2));
        effects.SetCameraSlot(2);
        // Step 4 runs in state 1 with the slot of the entry.
        static_cast<CTaskNode&>(g_GraphicsTask).HandleMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_STATE, 1));
        // Drops whatever the change to state 1 posted, so that the step sent next is the only one
        // that acts.
        PostedQueueClear();
        // The parameters are the step, the zone and the slot. Unlike the opening request, which
        // refuses slot 7, this step accepts it.
        S_TASK_MESSAGE finish(kTaskGraphics, TASK_KIND_DATA, 4, 55, c.slot);
        SendTaskMessage(finish);
        EXPECT_EQ(2, g_GraphicsTask.GetState());
        EXPECT_EQ(c.scene, g_SceneRenderTask.GetCameraSlot());
        EXPECT_EQ(c.environment, g_EnvironmentTask.GetCameraSlot());
        EXPECT_EQ(c.field, g_FieldTask.GetCameraSlot());
        EXPECT_EQ(c.effect, effects.m_nSlot);
    }
    PostedQueueClear();
    // The recorder is a local object, so the global task must let go of it before the test
    // returns.
    g_GraphicsTask.SetEffectTask(nullptr, nullptr);
}

TEST_F(ZoneEntryTest, RootCommandTwoPutsTheEffectAndSceneSlotsToZero)
{
    CSlotRecorder effects;
    g_GraphicsTask.SetEffectTask(nullptr, &effects);
    Attach(g_RootTask, g_GraphicsTask);
    // The root task gets its services for this test only; they are taken away again at the end.
    g_RootTask.SetServices(&GetRootTaskServices());
    const int32_t slots[] = {6, 7, 0};
    for (int32_t slot : slots) {
        SCOPED_TRACE(slot);
        // All three tasks start from the same slot, so with 6 and 7 the checks separate those put
        // to 0 from the environment, which keeps its own.
        g_SceneRenderTask.SetCameraSlot(slot);
        g_EnvironmentTask.SetCameraSlot(slot);
        effects.SetCameraSlot(slot);
        S_TASK_MESSAGE command(kTaskRoot, TASK_KIND_STATE, 2);
        SendTaskMessage(command);
        EXPECT_EQ(0, g_SceneRenderTask.GetCameraSlot());
        EXPECT_EQ(0, effects.m_nSlot);
        EXPECT_EQ(slot, g_EnvironmentTask.GetCameraSlot()) << "the environment keeps its slot";
        PostedQueueClear();
    }
    g_RootTask.SetServices(nullptr);
    g_GraphicsTask.SetEffectTask(nullptr, nullptr);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
