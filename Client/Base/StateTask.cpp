/*
 * Passes updates and messages to the derived task, storing a new state before its handler runs.
 */
#include "Client/Base/StateTask.h"

void CStateTask::Update()
{
    UpdateState();
}

int CStateTask::OnMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_STATE) {
        m_nPrevState = m_nState;
        m_nState = static_cast<int16_t>(msg.nSubId);
    }
    return HandleMessage(msg);
}
