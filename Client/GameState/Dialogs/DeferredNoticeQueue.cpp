/*
 * Holds back listed notices and hands them to the sink in arrival order, driven by one state
 * value. Enqueue asks ShouldDefer, stores the notice and, if the state was idle, runs Deliver at
 * once; otherwise the notice stays until Deliver is called again. After each notice its table row
 * sets the next state, which decides whether the loop goes on, pauses or stops. Once stopped,
 * nothing more is held or handed on until Clear resets the state.
 */
#include "Client/GameState/Dialogs/DeferredNoticeQueue.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"

#include <new>

namespace {

struct S_DEFERRED_ROW
{
    uint8_t category;
    uint8_t id;
    uint8_t mode;
};

// The deferrable notices in row order: the mode is the delivery state after the row's notice
// was handed on (0 idle, 1 wait for the prompt, 2 the next at once, 3 stop).
constexpr S_DEFERRED_ROW kRows[CDeferredNoticeQueue::kRowCount] = {
    {139, 9, 0},  {139, 10, 0}, {139, 11, 0}, {139, 12, 0}, {139, 40, 0}, {139, 13, 1}, {139, 14, 1},
    {139, 16, 2}, {139, 17, 3}, {139, 39, 1}, {138, 11, 0}, {138, 22, 0}, {138, 39, 0}, {136, 12, 0},
    {139, 42, 1}, {139, 43, 1}, {139, 44, 0}, {139, 54, 1}, {152, 24, 1}, {143, 45, 2}, {139, 52, 2},
};

// These are indices into kRows, so they must be adjusted when rows are inserted or reordered:
// {139, 13} is the sixth row, hence 5.
constexpr int kRowNotice13 = 5;
constexpr int kRowNotice16 = 7;
constexpr int kRowNotice17 = 8;
constexpr int kRowNotice39 = 9;

} // namespace

CDeferredNoticeQueue::CDeferredNoticeQueue(CFeatureStates& owner) : CFeatureState(owner)
{
    Clear();
}

CDeferredNoticeQueue::~CDeferredNoticeQueue() = default;

void CDeferredNoticeQueue::ClearQueue()
{
    m_Queue.clear();
}

void CDeferredNoticeQueue::Clear()
{
    ClearQueue();
    m_nState = DELIVERY_IDLE;
    m_nDelivering = 0;
    m_nUiFlag = 1;
    m_nHudNotified = 1;
}

int CDeferredNoticeQueue::FindRow(int category, int id)
{
    for (int row = 0; row < kRowCount; ++row)
        if (kRows[row].category == category && kRows[row].id == id)
            return row;
    return kOutsideRow;
}

bool CDeferredNoticeQueue::IsDeferrable(int category, int id) const
{
    // Refusing during a delivery lets the handler of the notice being handed on act on it, where
    // it would otherwise be put back in the queue.
    if (m_nState == DELIVERY_STOPPED || m_nState == DELIVERY_STOPPED_OUTSIDE || m_nDelivering)
        return false;
    return FindRow(category, id) != kOutsideRow;
}

bool CDeferredNoticeQueue::CheckCondition(int category, int id, const S_DEFERRED_FACTS& facts)
{
    // The lowest bit of the byte decides: with a byte of 2, notice 139/13 may wait and 139/39 may
    // not; with 3 it is the other way round. Other notices have no condition.
    switch (FindRow(category, id)) {
    case kRowNotice13:
    case kRowNotice16:
    case kRowNotice17: return (facts.conditionByte & 1) == 0;
    case kRowNotice39: return (facts.conditionByte & 1) != 0;
    default: return true;
    }
}

bool CDeferredNoticeQueue::ShouldDefer(int category, int id, const S_DEFERRED_FACTS& facts) const
{
    return IsDeferrable(category, id) && CheckCondition(category, id, facts);
}

bool CDeferredNoticeQueue::Enqueue(int eventType, int category, int id, int status, const S_DEFERRED_FACTS& facts,
                                   std::unique_ptr<CDeferredRecord> record)
{
    if (!record || !ShouldDefer(category, id, facts))
        return false;
    try {
        // The temporary owns the record before the list allocates its node, so a failed allocation
        // also frees the record.
        m_Queue.push_back({eventType, category, id, status, facts, std::move(record)});
    } catch (const std::bad_alloc&) {
        return false;
    }
    // This arms NotifyHud again, so that its next permitted call reaches the HUD.
    m_nHudNotified = 0;
    // From idle, even a first notice passes through the queue and is handed on inside this call.
    // If 139/13 comes first, its mode leaves the state at waiting, and a following 139/9 stays
    // held until Deliver is called.
    if (m_nState == DELIVERY_IDLE) {
        m_nState = DELIVERY_WAITING;
        Deliver();
    }
    return true;
}

// Each notice leaves the queue before it is handed on, so whatever its handler does to the
// queue (clear it, hold a new notice) finds the queue consistent; a call while a notice is being
// handed on returns, and the loop that is running goes on by the state.
void CDeferredNoticeQueue::Deliver()
{
    if (m_nDelivering)
        return;
    while (m_nState != DELIVERY_STOPPED && m_nState != DELIVERY_STOPPED_OUTSIDE) {
        if (m_Queue.empty()) {
            FinishDelivery();
            return;
        }
        // The local entry owns the record for one pass of the loop, so the pointer given to the
        // sink is valid only during Redeliver.
        S_DEFERRED_NOTICE entry = std::move(m_Queue.front());
        m_Queue.pop_front();
        DeliverOne(entry);
        if (m_nState != DELIVERY_NEXT)
            return;
    }
}

void CDeferredNoticeQueue::DeliverOne(S_DEFERRED_NOTICE& entry)
{
    m_nDelivering = 1;
    // Without a sink the notice is dropped, yet the state still moves on as if it had been
    // handled.
    if (m_pSink)
        m_pSink->Redeliver(entry.nEventType, entry.nCategory, entry.nId, entry.nStatus, entry.pRecord->GetRecord());
    m_nDelivering = 0;
    // The state is set after the handler has returned and replaces whatever the handler left
    // there. The outside row is tested first because 22 is no valid index into kRows.
    const int row = FindRow(entry.nCategory, entry.nId);
    if (row == kOutsideRow)
        m_nState = DELIVERY_STOPPED_OUTSIDE;
    else if (row == kRowNotice39)
        m_nState = entry.facts.bEmptyText ? DELIVERY_NEXT : DELIVERY_WAITING;
    else
        m_nState = kRows[row].mode;
}

void CDeferredNoticeQueue::FinishDelivery()
{
    // The popup is told only if the last notice left a prompt to wait for. After 139/13 the state
    // is waiting, so the message goes out; after 139/16 it is next, and the queue just turns idle.
    if (m_nState == DELIVERY_WAITING) {
        S_TASK_MESSAGE msg(kTaskInfoPopup, TASK_KIND_DATA, kQueueDoneCommand);
        SendTaskMessage(msg);
    }
    m_nState = DELIVERY_IDLE;
}

void CDeferredNoticeQueue::NotifyHud(int32_t flags)
{
    // Bit 0 of the flags suppresses the call without marking it as done, so a later call can still
    // notify. One notification covers all notices held since the previous one.
    if ((flags & 1) != 0 || m_nHudNotified == 1)
        return;
    if (m_pPanels)
        m_pPanels->NotifyHudRoot();
    m_nHudNotified = 1;
}

void CDeferredNoticeQueue::ApplyPanelUnlock(int32_t code)
{
    static constexpr int32_t kCode2Panels[] = {0x3002D, 0x3002F, 0x30036, 0x30049, 0x300D8, 0x3009C};
    static constexpr int32_t kCode6Panels[] = {0x300BC, 0x300BB};
    // Code 4 touches only the UI flag, so it is handled before the test for panels and works
    // without them.
    if (code == 4) {
        m_nUiFlag = 0;
        return;
    }
    IHudPanelSwitch* panels = m_pPanels;
    if (!panels)
        return;
    switch (code) {
    case 2:
        for (int32_t panel : kCode2Panels)
            panels->SetPanelDisabled(panel, false);
        break;
    case 3: panels->SetPanelDisabled(0x30071, false); break;
    case 5: panels->SetPanelDisabled(0x300B9, false); break;
    case 6:
        for (int32_t panel : kCode6Panels)
            panels->SetPanelDisabled(panel, false);
        break;
    case 7:
        panels->SetHudChildrenDisabled(false);
        // This has to follow the call for all children, or that call could enable the panel again.
        panels->SetPanelDisabled(0x3004E, true);
        break;
    case 8: panels->SetPanelDisabled(0x300DB, false); break;
    default: break;
    }
}
