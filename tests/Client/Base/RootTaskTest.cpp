// The root's system commands (kind 2) and data sub-command 0 (kind 3) against recording nodes at
// the addresses they reach and recording services: what each sends at once, in order, what it
// posts, and the state the tree reset sees.
#include <gtest/gtest.h>

#include <string>

#include "../TaskTestSupport.h"

namespace CALYXO_TEST_FILE {

namespace {

// The services log their steps into the nodes' log, so the order of both shows.
class CRecordingServices : public IRootTaskServices {
public:
    CRecordingServices(S_TASK_LOG& log, CTaskNode& ui, CTaskNode& worldEntry)
        : m_Log(log), m_UI(ui), m_WorldEntry(worldEntry)
    {
    }
    void CancelAndWaitForFileLoads() override { m_Log.Add("svc:wait@" + std::to_string(g_RootTask.GetState())); }
    CTaskNode* GetUIManagerTask() override { return &m_UI; }
    CTaskNode* GetWorldEntryTask() override { return &m_WorldEntry; }
    void ResetRenderModeWords() override { m_Log.Add("svc:modewords"); }
    void SetGraphicsCompletionMessage(const S_TASK_MESSAGE&) override { m_Log.Add("svc:completion"); }
    void ClearPendingRequests() override { m_Log.Add("svc:pending"); }
    void ActivateWorldTasks() override { m_Log.Add("svc:worldtasks"); }
    void ResetSceneEvents() override { m_Log.Add("svc:sceneevents"); }
    void StartWorldMusic() override { m_Log.Add("svc:music"); }
    void ClearGameState() override { m_Log.Add("svc:gamestate"); }
    void ClearSkillBook() override { m_Log.Add("svc:skillbook"); }
    void StopAllSounds() override { m_Log.Add("svc:sounds"); }

private:
    S_TASK_LOG& m_Log;
    CTaskNode& m_UI;
    CTaskNode& m_WorldEntry;
};

// What every system command does first: the reset (which sees the state from before the
// command) switches the subsystem tasks off and the delayed messages on.
const std::string kReset = "svc:wait@";
const std::string kResetSends = "router:k5s0 state:k5s0 events:k5s0 control:k5s0 preview:k5s0 graphics:k5s0 "
                                "ui:k5s0 delayed:k0s0 delayed:k4s0";
// The world clean-up of command 6 and of data sub-command 0 in state 5.
const std::string kCleanUp = "svc:gamestate ui:k3s262147 svc:skillbook svc:pending svc:sceneevents svc:sounds";

struct S_ROOT_CASE {
    const char* pszWhat;
    int32_t nStateBefore; // reached through a system command of that number first
    int32_t nKind;
    int32_t nSub;
    TaskPayloadWord nParam;
    std::string sent;     // the steps taken at once after the reset (system commands) or alone
    std::string posted;   // the queue afterwards
    int32_t nStateAfter;
};

class RootTaskTest : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        for (CRecordingNode* node : {&router, &state, &entry, &control, &events, &preview, &graphics, &delayed,
                                     &ui, &effects})
            Attach(g_RootTask, *node);
        g_RootTask.SetServices(&services);
    }

    // The steps that reached a node's handler or a service, in order (the kept nodes' destroy
    // calls of the reset left out).
    std::string Steps() const
    {
        std::string out;
        for (const std::string& line : log.lines)
            if (line.find(":k") != std::string::npos || line.rfind("svc:", 0) == 0)
                out += (out.empty() ? "" : " ") + line;
        return out;
    }

    static std::string NameOf(int32_t classCode, int32_t id)
    {
        static const struct {
            S_TASK_ADDRESS address;
            const char* pszName;
        } kNames[] = {{kTaskRoot, "root"},          {kTaskRequestRouter, "router"}, {kTaskGameState, "state"},
                      {kTaskWorldEntry, "entry"},   {kTaskPlayerControl, "control"}, {kTaskSceneEvents, "events"},
                      {kTaskCharacterPreview, "preview"}, {kTaskGraphics, "graphics"}, {kTaskDelayedMessages, "delayed"},
                      {kTaskUIManager, "ui"},       {kTaskEffectCommands, "effects"}};
        for (const auto& n : kNames)
            if (n.address.nClassCode == classCode && n.address.nId == id)
                return n.pszName;
        return std::to_string(classCode) + "," + std::to_string(id);
    }

    static std::string Queue()
    {
        std::string out;
        for (S_POSTED_MESSAGE_NODE* n = PostedQueueBegin(); n != PostedQueueEnd(); n = n->pNext) {
            const S_TASK_MESSAGE& m = n->msg;
            out += (out.empty() ? "" : " ") + NameOf(m.nClassCode, m.nId) + ":k" + std::to_string(m.nKind) + "s" +
                   std::to_string(m.nSubId);
            if (m.anParam[0] != 0)
                out += "p" + std::to_string(m.anParam[0]);
        }
        return out;
    }

    S_TASK_LOG log;
    CRecordingNode router{kTaskRequestRouter, &log, "router"};
    CRecordingNode state{kTaskGameState, &log, "state"};
    CRecordingNode entry{kTaskWorldEntry, &log, "entry"};
    CRecordingNode control{kTaskPlayerControl, &log, "control"};
    CRecordingNode events{kTaskSceneEvents, &log, "events"};
    CRecordingNode preview{kTaskCharacterPreview, &log, "preview"};
    CRecordingNode graphics{kTaskGraphics, &log, "graphics"};
    CRecordingNode delayed{kTaskDelayedMessages, &log, "delayed"};
    CRecordingNode ui{kTaskUIManager, &log, "ui"};
    CRecordingNode effects{kTaskEffectCommands, &log, "effects"};
    CRecordingServices services{log, ui, entry};
};

TEST_F(RootTaskTest, SystemCommandsAndDataSubCommandZeroTakeTheirStepsInOrder)
{
    const S_ROOT_CASE cases[] = {
        {"command 2: world start", 1, TASK_KIND_STATE, 2, 0,
         kReset + "1 " + kResetSends +
             " state:k0s0 graphics:k0s0 state:k4s0 graphics:k4s0 svc:modewords ui:k4s0 effects:k3s9",
         "root:k4s0", 2},
        {"command 3: the preview with the payload's word", 1, TASK_KIND_STATE, 3, 42,
         kReset + "1 " + kResetSends + " preview:k0s0 preview:k4s0", "root:k4s0 preview:k2s1p42", 3},
        {"command 4: the preview's state 27", 2, TASK_KIND_STATE, 4, 0,
         kReset + "2 " + kResetSends + " preview:k0s0 preview:k4s0", "root:k4s0 preview:k2s27", 4},
        {"command 5: world entry", 4, TASK_KIND_STATE, 5, 0,
         kReset + "4 " + kResetSends + " entry:k0s0 entry:k4s0", "root:k4s0 entry:k2s3", 5},
        {"command 6: clean-up, then command 1", 5, TASK_KIND_STATE, 6, 0,
         kReset + "5 " + kResetSends + " " + kCleanUp, "root:k4s0 root:k2s1", 6},
        {"a sub-id without a command keeps only the reset", 3, TASK_KIND_STATE, 9, 0, kReset + "3 " + kResetSends,
         "root:k4s0", 9},
        {"data 0 in state 5 cleans up", 5, TASK_KIND_DATA, 0, 0, kCleanUp, "root:k2s8", 5},
        {"data 0 in another state only waits", 4, TASK_KIND_DATA, 0, 0, "", "root:k2s8", 4},
    };
    for (const S_ROOT_CASE& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        S_TASK_MESSAGE before(kTaskRoot, TASK_KIND_STATE, c.nStateBefore);
        SendTaskMessage(before);
        ASSERT_EQ(c.nStateBefore, g_RootTask.GetState());
        log.lines.clear();
        PostedQueueClear();

        S_TASK_MESSAGE command(kTaskRoot, c.nKind, c.nSub, c.nParam);
        EXPECT_EQ(1, SendTaskMessage(command));
        EXPECT_EQ(c.sent, Steps());
        EXPECT_EQ(c.posted, Queue());
        EXPECT_EQ(c.nStateAfter, g_RootTask.GetState());
        // The reset put the UI manager back and kept every static task attached.
        EXPECT_EQ(&g_RootTask, ui.GetParent());
        EXPECT_EQ(10, g_RootTask.GetChildCount());
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
