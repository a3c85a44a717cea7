#include "Client/UI/Windows/CharacterPreview/PreviewActorTask.h"

#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"

void CPreviewActorTask::OnDestroy()
{
    // The idle timer's message must not outlive the task it is addressed to.
    CancelIdleTimer();
    const uint32_t actor = GetActorId();
    if (actor != 0)
        GetCharacterPreviewSource().RemovePreviewActor(actor);
}

int CPreviewActorTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_NONE) {
        m_nPrevState = m_nState;
        m_nState = 0;
        StartIdleTimer();
    } else if (msg.nKind == TASK_KIND_DATA && msg.nSubId == PREVIEW_OP_IDLE_MOTION) {
        // The timer's entry was delivered with this message: its handle is spent.
        m_hIdleTimer = nullptr;
        const uint32_t actor = GetActorId();
        if (actor != 0)
            GetCharacterPreviewSource().PlayMotion(actor, static_cast<int32_t>(msg.anParam[0]),
                                                   static_cast<int32_t>(msg.anParam[1]),
                                                   static_cast<int32_t>(msg.anParam[2]), 0);
        StartIdleTimer();
    }
    return 1;
}

void CPreviewActorTask::StartIdleTimer()
{
    const int32_t motion = GetIdleMotion();
    if (motion == 0)
        return;
    // One timer at a time: a restart replaces the pending motion.
    CancelIdleTimer();
    const float delay =
        static_cast<float>(GetCharacterPreviewSource().RandomInt(10000)) / 10000.0f * kIdleSpanSeconds + kIdleMinSeconds;
    m_hIdleTimer = g_DelayedMessageTask.Add(
        S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, PREVIEW_OP_IDLE_MOTION, motion, 6), delay);
}

void CPreviewActorTask::CancelIdleTimer()
{
    if (m_hIdleTimer != nullptr)
        g_DelayedMessageTask.Cancel(m_hIdleTimer);
}
