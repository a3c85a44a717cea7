#pragma once
// The character preview task (14, 0): runs the character-select scene between world selection and
// the world. Kind-2 commands set its state and run that state's step once; kind-3 messages are
// operations that leave the state alone. It keeps the slot characters as child tasks, asks the
// request router for the character list, deletion and world entry, tells the main-menu panel and
// the select window what happened, and moves the root task on into the world. The make scene's
// states and operations are accepted and do nothing yet.
#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/StateTask.h"

class CCharacterPreviewTask : public CStateTask {
public:
    static constexpr int32_t kNoSlot = 3;
    static constexpr int32_t kSlotCount = 3;
    static constexpr int kFamilyUnits = 8;
    // The select scene: zone 998, variant 2.
    static constexpr int32_t kSelectZone = 998;
    static constexpr int32_t kSelectVariant = 2;
    // The game-state command and text of a character list that never came.
    static constexpr int32_t kTimeoutState = 46;
    static constexpr int32_t kTimeoutText = 90010;

    enum : int32_t {
        PREVIEW_OP_SELECT = 0,        // slot
        PREVIEW_OP_DELETE_ASKED = 1,  // the delete dialog opens
        PREVIEW_OP_DELETE = 2,        // the typed name (wide text)
        PREVIEW_OP_DELETE_REPLY = 3,
        PREVIEW_OP_ENTER_WORLD = 4,
        PREVIEW_OP_CREATE = 13,
        PREVIEW_OP_CREATE_REPLY = 14,
        PREVIEW_OP_TO_WORLD = 17,     // the own player stands in the world: walk out
    };
    enum : int32_t {
        REQUEST_CHARACTER_LIST = 3077,
        REQUEST_DELETE_CHARACTER = 3080,
        REQUEST_ENTER_WORLD = 3081,
    };

    CCharacterPreviewTask();

    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void OnDestroy() override;

    int32_t GetSelectedSlot() const { return m_nSelectedSlot; }
    int32_t GetPendingDeleteSlot() const { return m_nPendingDeleteSlot; }
    bool HasListTimeout() const { return m_hTimeout != nullptr; }

    // The family part shared by the account's characters (the select window fills it).
    const wchar_t* GetFamilyName() const { return m_szFamilyName; }
    wchar_t* GetFamilyNameBuffer() { return m_szFamilyName; }
    void ClearFamilyName() { m_szFamilyName[0] = 0; }

private:
    void RunStep(const S_TASK_MESSAGE& msg);
    void RunOperation(const S_TASK_MESSAGE& msg);
    void SelectSlot(int32_t slot);
    void RequestDelete(const wchar_t* name);
    void OnDeleteReply(int32_t result);
    void RequestEnterWorld();
    void OnEnterWorldReply(int32_t result);
    void RequestList(int16_t replyState, TaskPayloadWord argument);
    void CancelListTimeout();
    void CreateSlotTasks();
    void Activate(float timeOfDay);
    void PostState(int16_t state, TaskPayloadWord word0 = 0);
    void SendPanel(int32_t command, TaskPayloadWord word0 = 0, TaskPayloadWord result = 0);
    void PostRoot(int16_t command, TaskPayloadWord word0 = 0);
    void ToGameStateError(int32_t result);
    uint32_t GetSelectedCharacter() const;

    int32_t m_nSelectedSlot = kNoSlot;
    int32_t m_nPendingDeleteSlot = kNoSlot;
    CDelayedMessageTask::Handle m_hTimeout = nullptr;
    wchar_t m_szFamilyName[kFamilyUnits] = {};
    int32_t m_nMakeActorId = 0;
    int32_t m_nHighlightedPreset = 0;
    int32_t m_nSampleNumber = 0;
    uint8_t m_uLastVoice = 0;
};

extern CCharacterPreviewTask g_CharacterPreviewTask;
