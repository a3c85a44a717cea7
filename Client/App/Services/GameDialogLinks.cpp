/*
 * Joins the dialog state held by the game state task to the info popup and the deferred notice
 * queue. The popup's calls are forwarded to the category-12 state or the queue, with nothing
 * cached here, so each answer is the current one. Held notices travel the other way, from the
 * queue through the redelivery object into the application's dispatch. Installing sets these
 * pointers and removing clears them.
 */
#include "Client/App/Services/GameDialogLinks.h"

#include "Client/App/BenchmarkApp.h"
#include "Client/App/Services/GameHudPanels.h"
#include "Client/GameState/GameStateTask.h"

namespace {

CGamePromptSource s_PromptSource;
CGameNoticeRedelivery s_Redelivery;
CGameHudPanels s_HudPanels;

CCategory12State& DialogState()
{
    return g_GameStateTask.GetFeatureStates().m_Category12;
}

CDeferredNoticeQueue& NoticeQueue()
{
    return g_GameStateTask.GetFeatureStates().m_NoticeQueue;
}

} // namespace

const wchar_t* CGamePromptSource::GetPromptText()
{
    return DialogState().GetHeaderText();
}

const wchar_t* CGamePromptSource::GetChoiceString()
{
    // Emptiness is judged by the first character, so the state's text pointer must not be null
    // here.
    const wchar_t* choices = DialogState().GetSecondText();
    return choices[0] != 0 ? choices : nullptr;
}

int32_t CGamePromptSource::TakePendingAnswer()
{
    return DialogState().TakeAnswerWord();
}

bool CGamePromptSource::IsNoticeQueueActive()
{
    return NoticeQueue().GetUiFlag() != 0;
}

void CGamePromptSource::SetNoticeQueueActive(bool active)
{
    NoticeQueue().SetUiFlag(active ? 1 : 0);
}

void CGamePromptSource::AdvanceNoticeQueue()
{
    NoticeQueue().Deliver();
}

int32_t CGamePromptSource::GetListKind()
{
    return DialogState().GetSortMode();
}

int CGamePromptSource::GetListCount()
{
    return DialogState().GetTextCount();
}

const wchar_t* CGamePromptSource::GetListText(int i)
{
    return DialogState().GetText(i);
}

int32_t CGamePromptSource::GetListValue(int i, int32_t mask)
{
    const CCategory12State& state = DialogState();
    // The lookup uses the state's current sort mode, the same word GetListKind reports, so the
    // caller supplies just the index and mask.
    return state.GetValue(i, state.GetSortMode(), mask);
}

int32_t CGamePromptSource::GetValueWord(int k)
{
    return DialogState().GetPairValue(k);
}

int32_t CGamePromptSource::GetItemCount()
{
    return DialogState().GetPairCount();
}

int32_t CGamePromptSource::GetItemId(int m)
{
    return DialogState().GetPairFirst(m);
}

int32_t CGamePromptSource::GetItemAmount(int m)
{
    return DialogState().GetPairSecond(m);
}

int CGameNoticeRedelivery::Redeliver(int eventType, int category, int id, int status, void* record)
{
    CBenchmarkApp* app = GetBenchmarkApp();
    // Without an application the notice is not dispatched, and the result is 0.
    if (!app)
        return 0;
    return app->DispatchServerMessage(eventType, category, id, status, reinterpret_cast<intptr_t>(record));
}

CGameNoticeRedelivery& GetGameNoticeRedelivery()
{
    return s_Redelivery;
}

void InstallGameDialogLinks()
{
    SetInfoPopupSource(&s_PromptSource);
    NoticeQueue().SetSink(&s_Redelivery);
    NoticeQueue().SetHudPanels(&s_HudPanels);
}

// Undoes the installation in reverse order, leaving neither the queue nor the popup with a pointer
// to these objects.
void RemoveGameDialogLinks()
{
    NoticeQueue().SetHudPanels(nullptr);
    NoticeQueue().SetSink(nullptr);
    SetInfoPopupSource(nullptr);
}
