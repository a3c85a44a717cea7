#include "Client/Net/NoticeTextTask.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Net/Messages/Category130.h"

#include <cstring>
#include <new>

namespace {

constexpr int kNoticeEvent = 4;

// Copies a queued text into a record's text field: at most the field's capacity, cut before a
// UTF-8 character that would not fit whole, always terminated.
template <int N>
void CopyQueuedText(S_UTF8<N>& field, const char* text)
{
    size_t n = strnlen(text, CNoticeTextTask::kQueuedTextBytes);
    if (n > static_cast<size_t>(N)) {
        n = N;
        // A continuation byte at the cut belongs to a character that started before it.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(field.text, text, n);
    field.text[n] = 0;
    field.length = static_cast<int32_t>(n);
}

} // namespace

CNoticeTextTask::CNoticeTextTask() : CStateTask(kTaskNoticeText) {}

CNoticeTextTask::~CNoticeTextTask()
{
    Clear();
}

int CNoticeTextTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    switch (msg.nKind) {
    case TASK_KIND_NONE:
        Subscribe();
        SetFlags(TASK_FLAG_KEPT);
        Clear();
        break;
    case TASK_KIND_DATA:
        OnControl(msg.nSubId, msg.anParam[0]);
        break;
    default:
        break;
    }
    return 1;
}

void CNoticeTextTask::Subscribe()
{
    if (m_nSubscribed)
        return;
    g_EventBus.Subscribe(kEventChatSystemLine, S_TASK_MESSAGE(kTaskNoticeText, TASK_KIND_DATA, kSystemText), 1);
    g_EventBus.Subscribe(kEventChatWorldLine, S_TASK_MESSAGE(kTaskNoticeText, TASK_KIND_DATA, kWorldText), 1);
    m_nSubscribed = 1;
}

void CNoticeTextTask::Unsubscribe()
{
    if (!m_nSubscribed)
        return;
    g_EventBus.Unsubscribe(kEventChatSystemLine, kTaskNoticeText);
    g_EventBus.Unsubscribe(kEventChatWorldLine, kTaskNoticeText);
    m_nSubscribed = 0;
}

void CNoticeTextTask::OnControl(int32_t subId, TaskPayloadWord record)
{
    switch (subId) {
    case 0:
        SetFlags(TASK_FLAG_BLOCKED);
        DeliverQueue();
        break;
    case kSystemText:
        if (const auto* notice = reinterpret_cast<const S_NTF_130_11*>(record))
            Append(kSystemText, notice->lineCode, notice->text.text);
        break;
    case kWorldText:
        if (const auto* notice = reinterpret_cast<const S_NTF_130_14*>(record))
            Append(kWorldText, 0, notice->text.text);
        break;
    default:
        break;
    }
}

void CNoticeTextTask::Append(int32_t type, int32_t value, const char* text)
{
    try {
        m_Queue.emplace_back();
    } catch (const std::bad_alloc&) {
        return;
    }
    S_QUEUED_TEXT& entry = m_Queue.back();
    entry.nType = type;
    entry.nValue = value;
    if (text) {
        const size_t n = strnlen(text, kQueuedTextBytes);
        std::memcpy(entry.szText, text, n);
        entry.szText[n] = 0;
    }
}

void CNoticeTextTask::Clear()
{
    m_Queue.clear();
}

// The task is blocked first, so the events the delivered notices fire do not queue them again.
void CNoticeTextTask::DeliverQueue()
{
    // The dispatch may run anything, this task's messages included: it works on its own copy.
    std::deque<S_QUEUED_TEXT> queue;
    queue.swap(m_Queue);
    for (const S_QUEUED_TEXT& entry : queue) {
        if (!m_pSink)
            break;
        if (entry.nType == kSystemText) {
            S_NTF_130_11 notice;
            ConstructRecord(notice);
            CopyQueuedText(notice.text, entry.szText);
            notice.lineCode = static_cast<uint8_t>(entry.nValue & 0xFF);
            m_pSink->Redeliver(kNoticeEvent, notice.category, notice.id, 1, &notice);
        } else if (entry.nType == kWorldText) {
            S_NTF_130_14 notice;
            ConstructRecord(notice);
            CopyQueuedText(notice.text, entry.szText);
            m_pSink->Redeliver(kNoticeEvent, notice.category, notice.id, 1, &notice);
        }
    }
}
