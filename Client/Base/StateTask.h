#pragma once
// A task node with a state machine: kind-2 messages switch its state before its handler runs.
#include <cstdint>

#include "Client/Base/TaskNode.h"

class CStateTask : public CTaskNode {
public:
    CStateTask(int32_t classCode, int32_t id) : CTaskNode(classCode, id) {}
    explicit CStateTask(S_TASK_ADDRESS address) : CTaskNode(address) {}

    // Update runs the state update; OnMessage applies a kind-2 state change (state cut to
    // 16 bits) and then runs the state handler, whose result it returns.
    void Update() override;
    int OnMessage(const S_TASK_MESSAGE& msg) override;

    virtual void UpdateState() = 0;
    // The state task's own handler. Note: this hides CTaskNode::HandleMessage, the message
    // entry; reach the entry through a CTaskNode reference (or SendTaskMessage).
    virtual int HandleMessage(const S_TASK_MESSAGE& msg) = 0;

    int16_t GetState() const { return m_nState; }
    int16_t GetPrevState() const { return m_nPrevState; }

protected:
    int16_t m_nState = 0;
    int16_t m_nPrevState = 0;
};
