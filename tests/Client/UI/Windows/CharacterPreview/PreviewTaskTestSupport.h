#pragma once
// What the preview task's tests share: a message to the task with a result word, frames run
// until the task reaches a state, and the messages a recording node got under one sub-id.
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"

#include "../../../TaskTestSupport.h"

#include <vector>

class CPreviewTaskTest : public CTaskTreeTest {
protected:
    static int Send(int32_t kind, int32_t sub, TaskPayloadWord w0 = 0, TaskPayloadWord result = 0)
    {
        S_TASK_MESSAGE msg(kTaskCharacterPreview, kind, sub, w0);
        msg.anParam[6] = result;
        return SendTaskMessage(msg);
    }
    // Runs frames until the task stands in the state (at most n frames); its states on the way.
    static std::vector<int> RunTo(int state, int n = 12)
    {
        std::vector<int> seen{g_CharacterPreviewTask.GetState()};
        for (int i = 0; i < n && g_CharacterPreviewTask.GetState() != state; ++i) {
            Frame();
            if (seen.back() != g_CharacterPreviewTask.GetState())
                seen.push_back(g_CharacterPreviewTask.GetState());
        }
        return seen;
    }
    static std::vector<S_TASK_MESSAGE> Of(const CRecordingNode& node, int32_t sub)
    {
        std::vector<S_TASK_MESSAGE> out;
        for (const S_TASK_MESSAGE& m : node.received)
            if (m.nSubId == sub)
                out.push_back(m);
        return out;
    }
};
