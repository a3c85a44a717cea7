#pragma once
// The character-preview task (14, 0) as the task-tree build adds it.
#include "Client/Base/StateTask.h"
#include "Shared/StandIn/StandIn.h"

class CCharacterPreviewTask : public CStateTask {
public:
    CCharacterPreviewTask() : CStateTask(kTaskCharacterPreview)
    {
        SetFlags(TASK_FLAG_KEPT);
        SetPriority(1006);
    }
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        CALYXO_STAND_IN("character-preview task: no preview, its messages are accepted and dropped");
        return 1;
    }
};

inline CCharacterPreviewTask g_CharacterPreviewTask;
