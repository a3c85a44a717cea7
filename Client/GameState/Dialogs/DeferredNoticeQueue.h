#pragma once
// The deferred notice queue: while a server prompt waits for the player, further notices of the
// kinds its table lists are held back and handed on one at a time, each when the open prompt
// allows it. The category handlers ask it first; a held notice is a whole copy of its decoded
// record, handed back to the application's dispatch later exactly as if it had just arrived.
// The same object carries the HUD panel unlocks of notice 139/16.
#include "Client/GameState/FeatureState.h"

#include <cstdint>
#include <list>
#include <memory>

// A held record: owned by the queue, handed back as the type it came as.
class CDeferredRecord {
public:
    virtual ~CDeferredRecord() = default;
    // The record's header (the handlers know its type by category and id).
    virtual void* GetRecord() = 0;
};

// Where a held notice goes when its turn comes: the application's dispatch of server records.
class IDeferredNoticeSink {
public:
    virtual int Redeliver(int eventType, int category, int id, int status, void* record) = 0;

protected:
    ~IDeferredNoticeSink() = default;
};

// The HUD panels the unlocks switch: a panel (9, id) that does not exist is skipped.
class IHudPanelSwitch {
public:
    virtual void SetPanelDisabled(int32_t panelId, bool disabled) = 0;
    // Every child of the HUD root of type 6, 9 or 10.
    virtual void SetHudChildrenDisabled(bool disabled) = 0;
    // The HUD root's command 0x40021; false without a HUD root.
    virtual bool NotifyHudRoot() = 0;

protected:
    ~IHudPanelSwitch() = default;
};

// What the queue reads of a notice besides its category and id: the byte its condition tests
// (139/13: the value after its texts; 139/16 and 17: the first byte; 139/39: the second byte
// after its text) and, for 139/39, whether its text is empty.
struct S_DEFERRED_FACTS
{
    uint8_t conditionByte = 0;
    bool bEmptyText = false;
};

class CDeferredNoticeQueue : public CFeatureState {
public:
    enum EState : int32_t {
        DELIVERY_IDLE = 0,
        DELIVERY_WAITING = 1,    // the open prompt hands on the next
        DELIVERY_NEXT = 2,       // the next follows at once
        DELIVERY_STOPPED = 3,
        DELIVERY_STOPPED_OUTSIDE = 4,
    };
    static constexpr int kRowCount = 21;
    static constexpr int kOutsideRow = 22;
    // The info popup's command when the queue ran empty behind an open prompt.
    static constexpr int32_t kQueueDoneCommand = 0x40023;
    static constexpr int32_t kHudNoticeCommand = 0x40021;

    explicit CDeferredNoticeQueue(CFeatureStates& owner);
    ~CDeferredNoticeQueue();

    // Empties the queue; state idle, not delivering, UI flag and HUD-notified flag 1.
    void Clear() override;
    void ClearQueue();

    void SetSink(IDeferredNoticeSink* sink) { m_pSink = sink; }
    // Null: no HUD panels (every unlock is skipped).
    void SetHudPanels(IHudPanelSwitch* panels) { m_pPanels = panels; }

    // The row of a (category, id) pair, kOutsideRow when it is not listed.
    static int FindRow(int category, int id);
    bool IsDeferrable(int category, int id) const;
    static bool CheckCondition(int category, int id, const S_DEFERRED_FACTS& facts);
    bool ShouldDefer(int category, int id, const S_DEFERRED_FACTS& facts) const;
    // Takes the copy and runs the queue; false (the copy dropped) when the notice is not to wait.
    bool Enqueue(int eventType, int category, int id, int status, const S_DEFERRED_FACTS& facts,
                 std::unique_ptr<CDeferredRecord> record);
    // Hands on held notices while the state allows it (called when a prompt is answered).
    void Deliver();
    void NotifyHud(int32_t flags);
    void ApplyPanelUnlock(int32_t code);

    int32_t GetState() const { return m_nState; }
    bool IsDelivering() const { return m_nDelivering != 0; }
    int GetCount() const { return static_cast<int>(m_Queue.size()); }
    int32_t GetUiFlag() const { return m_nUiFlag; }
    void SetUiFlag(int32_t value) { m_nUiFlag = value; }
    int32_t GetHudNotified() const { return m_nHudNotified; }

private:
    struct S_DEFERRED_NOTICE {
        int32_t nEventType;
        int32_t nCategory;
        int32_t nId;
        int32_t nStatus;
        S_DEFERRED_FACTS facts;
        std::unique_ptr<CDeferredRecord> pRecord;
    };

    void DeliverOne(S_DEFERRED_NOTICE& entry);
    void FinishDelivery();

    std::list<S_DEFERRED_NOTICE> m_Queue;
    int32_t m_nState = DELIVERY_IDLE;
    int32_t m_nDelivering = 0;
    int32_t m_nUiFlag = 1;
    int32_t m_nHudNotified = 1;
    IDeferredNoticeSink* m_pSink = nullptr;
    IHudPanelSwitch* m_pPanels = nullptr;
};
