#pragma once
// The links of server dialogs between the game state and the windows: the info popup reads the
// prompt texts, the answer word and the deferred notice queue of the game state, and the queue
// hands held notices back to the application's dispatch and switches the HUD panels.
#include "Client/GameState/Dialogs/DeferredNoticeQueue.h"
#include "Client/Net/NoticeTextTask.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"

// What the info popup reads: prompt = the header text, choices = the second text (null when
// empty), the pending answer = the answer word of notice 139/17, taken once; the queue's UI flag
// and its delivery; the text list and the pair list of the category-12 state.
class CGamePromptSource : public IInfoPopupSource {
public:
    const wchar_t* GetPromptText() override;
    const wchar_t* GetChoiceString() override;
    int32_t TakePendingAnswer() override;
    bool IsNoticeQueueActive() override;
    void SetNoticeQueueActive(bool active) override;
    void AdvanceNoticeQueue() override;
    // The received text list (notice 139/40): list kind = its sort mode.
    int32_t GetListKind() override;
    int GetListCount() override;
    const wchar_t* GetListText(int i) override;
    int32_t GetListValue(int i, int32_t mask) override;
    // The pair list (notices 139/43 and 139/44): items = its pairs (id, count), values = its eight
    // further values.
    int32_t GetValueWord(int k) override;
    int32_t GetItemCount() override;
    int32_t GetItemId(int m) override;
    int32_t GetItemAmount(int m) override;
};

// Hands a held notice or a queued text to the application's dispatch, as if it had just arrived.
class CGameNoticeRedelivery : public IDeferredNoticeSink, public INoticeTextSink {
public:
    int Redeliver(int eventType, int category, int id, int status, void* record) override;
};

// The one redelivery the deferred notices and the queued notice texts share.
CGameNoticeRedelivery& GetGameNoticeRedelivery();

// Installs the prompt source, the redelivery and the HUD panels (and removes them again).
void InstallGameDialogLinks();
void RemoveGameDialogLinks();
