#pragma once
// Small task nodes that record what reaches them, and a fixture that leaves the global task
// tree, queue and bus empty around each test.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Client/Base/EventBus.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/StateTask.h"

// The probe nodes of the task tests live under a class code that no node of the program uses, so a
// probe never answers for a real task; the tests number them from 1.
constexpr int32_t kProbeClass = kTaskClassUnused;

struct S_TASK_LOG {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    std::string Joined() const
    {
        std::string out;
        for (const auto& l : lines)
            out += (out.empty() ? "" : " ") + l;
        return out;
    }
};

class CRecordingNode : public CTaskNode {
public:
    CRecordingNode(int32_t classCode, int32_t id, S_TASK_LOG* log, const char* name)
        : CTaskNode(classCode, id), m_pLog(log), m_Name(name)
    {
        ++s_nAlive;
    }
    // A node that stands in for the task at a named address.
    CRecordingNode(S_TASK_ADDRESS address, S_TASK_LOG* log, const char* name)
        : CRecordingNode(address.nClassCode, address.nId, log, name)
    {
    }
    ~CRecordingNode() override { --s_nAlive; if (m_pLog) m_pLog->Add("~" + m_Name); }

    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        received.push_back(msg);
        if (m_pLog)
            m_pLog->Add(m_Name + ":k" + std::to_string(msg.nKind) + "s" + std::to_string(msg.nSubId));
        if (destroyOnMessage) {
            Destroy();
            return 0;
        }
        return answer;
    }
    void Update() override
    {
        ++updates;
        if (m_pLog)
            m_pLog->Add("U" + m_Name);
        if (destroyOnUpdate)
            Destroy();
    }
    void Draw() override
    {
        if (m_pLog)
            m_pLog->Add("D" + m_Name);
    }
    void OnDestroy() override
    {
        ++destroyCalls;
        if (m_pLog)
            m_pLog->Add("X" + m_Name);
    }

    std::vector<S_TASK_MESSAGE> received;
    int updates = 0;
    int destroyCalls = 0;
    int answer = 1;
    bool destroyOnMessage = false;
    bool destroyOnUpdate = false;
    static inline int s_nAlive = 0;

private:
    S_TASK_LOG* m_pLog;
    std::string m_Name;
};

class CTaskTreeTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    static void ResetGlobals()
    {
        g_RootTask.SetServices(nullptr);
        g_RootTask.DestroyChildren(1);
        // Dynamic nodes a test left attached are gone now; the state of the root is cleared.
        g_RootTask.ClearFlags(0xFFFF);
        g_RootTask.SetFlags(TASK_FLAG_REGISTERED);
        PostedQueueClear();
        g_EventBus.Clear();
    }

    // Adds a kept node (a static task in the program) that is switched on.
    static void Attach(CTaskNode& parent, CTaskNode& child, bool kept = true)
    {
        if (kept)
            child.SetFlags(TASK_FLAG_KEPT);
        child.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
        parent.AddChild(&child);
    }

    static void Frame(float dt = 1.0f / 60.0f) { RunTaskUpdate(dt); }
};
