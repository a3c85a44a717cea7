#pragma once
// The queued notice texts (2, 1): while it listens, every system text (notice 130/11) and world
// text (notice 130/14) that arrives is copied into a queue, and control 0 hands each queued text
// back to the application's dispatch as a notice of its own, so that texts that came while the UI
// could not show them come again once it can. A member of the request router; it becomes a child
// of the game state on the game state's first kind-0 message and is detached when the game state
// is cleared.
#include "Client/Base/StateTask.h"

#include <cstdint>
#include <deque>

// Where the queued texts go back to: the application's dispatch of server records.
class INoticeTextSink {
public:
    virtual int Redeliver(int eventType, int category, int id, int status, void* record) = 0;

protected:
    ~INoticeTextSink() = default;
};

class CNoticeTextTask : public CStateTask {
public:
    static constexpr int32_t kSystemText = 14;   // notice 130/11, and its control
    static constexpr int32_t kWorldText = 16;    // notice 130/14, and its control
    static constexpr int kQueuedTextBytes = 1026;

    struct S_QUEUED_TEXT {
        int32_t nType = 0;
        int32_t nValue = 0;
        char szText[kQueuedTextBytes + 1] = {};
    };

    CNoticeTextTask();
    ~CNoticeTextTask() override;

    void OnDestroy() override { Unsubscribe(); }
    void Draw() override {}
    void UpdateState() override {}
    // Kind 0: subscribes (once), becomes kept and empties the queue; kind 3: OnControl with the
    // sub-id and the first payload word. Always 1.
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    // Controls 14 and 16 under events (8, 14) and (8, 16), sent at once: the event carries the
    // address of the notice record, which lives only during the call.
    void Subscribe();
    void Unsubscribe();
    // 0: blocks the task's messages and delivers the queue; 14: queues the 130/11 record's text
    // and line code; 16: queues the 130/14 record's text.
    void OnControl(int32_t subId, TaskPayloadWord record);
    // Copies at most 1026 bytes of the text; an entry that cannot be made is dropped.
    void Append(int32_t type, int32_t value, const char* text);
    void Clear();

    // The dispatch the texts go back to (null: they are dropped with the queue).
    void SetSink(INoticeTextSink* sink) { m_pSink = sink; }
    bool IsSubscribed() const { return m_nSubscribed != 0; }
    const std::deque<S_QUEUED_TEXT>& GetQueue() const { return m_Queue; }

private:
    void DeliverQueue();

    int32_t m_nSubscribed = 0;
    std::deque<S_QUEUED_TEXT> m_Queue;
    INoticeTextSink* m_pSink = nullptr;
};
