/*
 * Runs the character-select scene as a chain of numbered states: a state message runs one step,
 * which posts the next state or leaves the task waiting for a reply or another command. The chain
 * asks for the character list, loads the scene, creates child tasks for the filled slots, opens
 * the select window and finally hands over to the root task. Operations work on the selected slot
 * in between. The selected and pending-delete slots tie requests to their replies, and a single
 * timeout handle covers the list request.
 */
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPresets.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"
#include "Client/UI/Windows/CharacterPreview/SlotCharacterTask.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"

#include <new>

CCharacterPreviewTask g_CharacterPreviewTask;

namespace {

// The reply words of the request router: the result lands in the last payload word.
constexpr int kResultWord = 6;
// The select window's command that fills its slots again.
constexpr int32_t kSelectRefresh = 0x5003B;
// The root task's system commands.
constexpr int16_t kRootToMake = 4;
constexpr int16_t kRootToWorld = 5;
// The environment task's commands of the scene activation.
constexpr int32_t kEnvironmentCommand5 = 5;
constexpr int32_t kEnvironmentCommand4 = 4;
// The game state's error path takes a reply result.
constexpr int32_t kGameStateError = 0;

void Send(S_TASK_MESSAGE msg)
{
    SendTaskMessage(msg);
}

} // namespace

CCharacterPreviewTask::CCharacterPreviewTask() : CStateTask(kTaskCharacterPreview)
{
    SetFlags(TASK_FLAG_KEPT);
    SetPriority(1006);
    FillPresetHeightSliders();
}

void CCharacterPreviewTask::OnDestroy()
{
    // The pending timeout must not outlive the task: it would report a failure for a request
    // nobody waits for any more.
    CancelListTimeout();
    DestroyChildren(0);
    // The root task's scene change resets the tree through here as well: the selected slot and
    // the account's family name stay, since the make scene names its characters with that family
    // and the new character goes to the slot chosen in character select. The select scene's
    // step 6 and the select window's refresh set both again.
    m_nPendingDeleteSlot = kNoSlot;
}

// Goes further than OnDestroy, which keeps the selection and the family name for the make scene;
// here both go, so nothing of one account is left for the next.
void CCharacterPreviewTask::ForgetAccount()
{
    m_nSelectedSlot = kNoSlot;
    m_nPendingDeleteSlot = kNoSlot;
    ClearFamilyName();
}

int CCharacterPreviewTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // RunStep switches on m_nState and not on the message, so the state must already hold its new
    // number when a state message gets here.
    if (msg.nKind == TASK_KIND_STATE)
        RunStep(msg);
    else if (msg.nKind == TASK_KIND_DATA)
        RunOperation(msg);
    return 1;
}

void CCharacterPreviewTask::RunStep(const S_TASK_MESSAGE& msg)
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    const TaskPayloadWord word0 = msg.anParam[0];
    // Only the steps entered by a router reply (3, 23 and 41) use this value; the other steps here
    // ignore it.
    const int32_t result = static_cast<int32_t>(msg.anParam[kResultWord]);
    switch (m_nState) {
    case 1:
        source.ClearGameState();
        source.ResetSelection();
        Send(S_TASK_MESSAGE(kTaskGameState, TASK_KIND_NONE, 0));
        // State 2 has no step and only waits; the reply to this request arrives as state 3. word0
        // is handed on from step to step until step 6 reads it.
        RequestList(3, word0);
        PostState(2, word0);
        source.SetPreviewSceneFlag();
        break;
    case 3:
        CancelListTimeout();
        if (result == 1)
            PostState(4, word0);
        else
            ToGameStateError(result);
        break;
    case 4: {
        Send(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_NONE, 0));
        S_TASK_MESSAGE loaded(GetAddress(), TASK_KIND_STATE, 5, word0);
        // The graphics task must know whom to tell before the load is posted below, because state
        // 5 is entered only by this message.
        source.SetSceneLoadedMessage(loaded);
        PostTaskMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_DATA, 0, kSelectZone, kSelectVariant));
        break;
    }
    case 5:
        // The slot tasks have to exist before step 6, whose window refresh selects a slot and so
        // sends move operations to them.
        CreateSlotTasks();
        PostState(6, word0);
        break;
    case 6:
        Activate(0.0f);
        // No slot is selected before the window fills its slots: its refresh selects the slot with
        // the largest order value through operation 0 at once, and that choice must stay, or
        // entering the world would find no character.
        m_nSelectedSlot = kNoSlot;
        SendPanel(MENU_OPEN_CHARACTER_SELECT);
        Send(S_TASK_MESSAGE(kTaskMenuCharacterSelect, TASK_KIND_DATA, kSelectRefresh));
        // A nonzero word0 takes the branch 10, 11, 12, which fires the after-make event; zero
        // takes 7, 8, 9. Both end in state 14.
        PostState(word0 != 0 ? 10 : 7);
        break;
    case 7:
        g_EventBus.Fire(kEventSceneSelectShown, 0);
        PostState(8);
        break;
    case 10:
        g_EventBus.Fire(kEventSceneSelectAfterMake, 0);
        PostState(11);
        break;
    case 9:
    case 12:
        // The two opening branches meet here, and state 14 then waits for the user's choice.
        PostState(14);
        break;
    case 15:
        // Reached from 26 at the end of the walk out (24, 25, 26, 15). The set-up is kept before
        // the root command is posted, while this scene is still the current one.
        source.KeepSceneDefaults();
        PostRoot(kRootToWorld);
        break;
    case 17:
        g_EventBus.Fire(kEventSceneSelectToMake, 0);
        PostState(18);
        break;
    case 19:
        PostRoot(kRootToMake);
        break;
    case 20:
        g_EventBus.Fire(kEventSceneSelectLeaving, 0);
        PostState(21);
        break;
    case 22:
        PostTaskMessage(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, MENU_CHARACTER_MADE));
        g_EventBus.Fire(kEventCharacterEntersWorld, 0);
        break;
    case 23:
        OnEnterWorldReply(result);
        break;
    case 24:
        // The selected slot's actor is spared because PREVIEW_OP_TO_WORLD has just set it walking;
        // the others are gone before the event fires.
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            if (slot != m_nSelectedSlot)
                source.RemoveSpecialActor(slot);
        g_EventBus.Fire(kEventSceneSelectToWorld, 0);
        PostState(25);
        break;
    case 26:
        PostState(15);
        break;
    case PREVIEW_STATE_VARIANT_STRIP:
        BuildVariantStrip(static_cast<uint32_t>(word0), static_cast<int32_t>(msg.anParam[1]),
                          static_cast<int32_t>(msg.anParam[2]));
        break;
    case PREVIEW_STATE_PRESET_STRIP:
        BuildPresetStrip();
        break;
    case 39:
        // Asks for the list again, this time with the reply going to state 41 instead of 3, so the
        // scene is not loaded a second time.
        RequestList(41, word0);
        PostState(40, word0);
        break;
    case 41:
        CancelListTimeout();
        if (result == 1) {
            PostState(14);
            // The panel's result is word0, carried through the list request; the reply's own
            // result only decides whether the list arrived.
            SendPanel(MENU_DELETE_RESULT, 0, word0);
        } else {
            ToGameStateError(result);
        }
        break;
    default:
        // 2, 8, 11, 14, 18, 21, 25 and 40 (and the make scene's 31, 34 and 38) wait for the
        // next command.
        RunMakeStep(msg);
        break;
    }
}

void CCharacterPreviewTask::RunOperation(const S_TASK_MESSAGE& msg)
{
    switch (msg.nSubId) {
    case PREVIEW_OP_SELECT:
        SelectSlot(static_cast<int32_t>(msg.anParam[0]));
        break;
    case PREVIEW_OP_DELETE_ASKED:
        // kNoSlot equals kSlotCount (3), so this range check also rejects the case of no
        // selection.
        if (m_nSelectedSlot >= 0 && m_nSelectedSlot < kSlotCount)
            Send(S_TASK_MESSAGE(CSlotCharacterTask::AddressOf(m_nSelectedSlot), TASK_KIND_DATA,
                                CSlotCharacterTask::SLOT_OP_DELETING));
        break;
    case PREVIEW_OP_DELETE:
        // The payload word is a pointer to the typed text, which must stay valid until this
        // operation runs; no copy is made here.
        RequestDelete(reinterpret_cast<const wchar_t*>(msg.anParam[0]));
        break;
    case PREVIEW_OP_DELETE_REPLY:
        OnDeleteReply(static_cast<int32_t>(msg.anParam[kResultWord]));
        break;
    case PREVIEW_OP_ENTER_WORLD:
        RequestEnterWorld();
        break;
    case PREVIEW_OP_CREATE_REPLY:
        PostTaskMessage(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, MENU_CREATE_RESULT, 0, 0, 0, 0, 0, 0,
                                       msg.anParam[kResultWord]));
        break;
    case PREVIEW_OP_TO_WORLD:
        // A nonzero id also proves that the selected slot is in range, so the slot address below
        // is valid. Without a character the request is dropped and the state stays as it was.
        if (GetSelectedCharacter() != 0) {
            PostTaskMessage(S_TASK_MESSAGE(CSlotCharacterTask::AddressOf(m_nSelectedSlot), TASK_KIND_STATE,
                                           CSlotCharacterTask::SLOT_STATE_WALKING));
            PostState(24);
        }
        break;
    case PREVIEW_OP_STRIP_PART8:
        ShowVariantStrip(STRIP_PART8);
        break;
    case PREVIEW_OP_STRIP_PART8B:
        ShowVariantStrip(STRIP_PART8B);
        break;
    case PREVIEW_OP_STRIP_PART9:
        ShowVariantStrip(STRIP_PART9);
        break;
    case PREVIEW_OP_STRIP_PRESETS:
        if (FindMakeActor() != 0)
            PostState(PREVIEW_STATE_PRESET_STRIP);
        break;
    case PREVIEW_OP_SELECT_CAMERA_2:
        m_nSelectCameraMode = 2;
        break;
    case PREVIEW_OP_SELECT_CAMERA_1:
        m_nSelectCameraMode = 1;
        break;
    case PREVIEW_OP_REFRESH_LOOK:
        RefreshLookParts(static_cast<uint32_t>(msg.anParam[0]));
        break;
    case PREVIEW_OP_BODY_PRESET:
        ApplyBodyPreset(static_cast<int32_t>(msg.anParam[0]));
        break;
    default:
        // The return value is ignored, so an operation the make scene does not know either has no
        // effect.
        RunMakeOperation(msg);
        break;
    }
}

void CCharacterPreviewTask::SelectSlot(int32_t slot)
{
    // Choosing the selected slot again sends nothing. Code that needs the same slot to be selected
    // afresh must first reset m_nSelectedSlot to kNoSlot, as step 6 does.
    if (slot == m_nSelectedSlot || slot < 0 || slot >= kSlotCount)
        return;
    // Each slot task gets its own index as its place, except the chosen one, which gets place 3.
    // With slot 1 chosen, slots 0, 1 and 2 are sent 0, 3 and 2.
    for (int32_t i = 0; i < kSlotCount; ++i)
        Send(S_TASK_MESSAGE(CSlotCharacterTask::AddressOf(i), TASK_KIND_DATA, CSlotCharacterTask::SLOT_OP_MOVE,
                            i == slot ? 3 : i, 0));
    m_nSelectedSlot = slot;
}

// Gives 0 for no selection, for an empty slot and for an id whose character does not exist, so
// callers need only one test.
uint32_t CCharacterPreviewTask::GetSelectedCharacter() const
{
    if (m_nSelectedSlot < 0 || m_nSelectedSlot >= kSlotCount)
        return 0;
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    const uint32_t id = source.GetSlotCharacterId(m_nSelectedSlot);
    return (id != 0 && source.HasCharacter(id)) ? id : 0;
}

void CCharacterPreviewTask::RequestDelete(const wchar_t* name)
{
    const uint32_t id = GetSelectedCharacter();
    if (id == 0)
        return;
    // The selection can change before the reply comes, so the slot being deleted is remembered
    // separately.
    m_nPendingDeleteSlot = m_nSelectedSlot;
    // Sent at once: the router reads the block and the name before this returns.
    const S_REQUEST_NAME_BLOCK block{2, static_cast<int32_t>(id), name};
    Send(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, REQUEST_DELETE_CHARACTER, GetAddress().nClassCode,
                        GetAddress().nId, PREVIEW_OP_DELETE_REPLY, 1, reinterpret_cast<TaskPayloadWord>(&block)));
}

void CCharacterPreviewTask::OnDeleteReply(int32_t result)
{
    // A failed result changes neither slot and is only passed to the panel. On success the
    // selection is cleared too, since its character is gone and SelectSlot would otherwise ignore
    // the same slot number later.
    if (result == 1 && m_nPendingDeleteSlot >= 0 && m_nPendingDeleteSlot < kSlotCount) {
        // The slot task goes with its actor; the game state removes the character.
        if (CTaskNode* task = FindInTree(CSlotCharacterTask::AddressOf(m_nPendingDeleteSlot)))
            task->Destroy();
        GetCharacterPreviewSource().RemoveSpecialActor(m_nPendingDeleteSlot);
        m_nPendingDeleteSlot = kNoSlot;
        m_nSelectedSlot = kNoSlot;
    }
    SendPanel(MENU_DELETE_RESULT, 0, result);
}

void CCharacterPreviewTask::RequestEnterWorld()
{
    const uint32_t id = GetSelectedCharacter();
    if (id == 0)
        return;
    // The own player id is set before the request goes out, not when the reply reaches state 23.
    GetCharacterPreviewSource().SetOwnPlayerId(id);
    Send(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, REQUEST_ENTER_WORLD, GetAddress().nClassCode,
                        GetAddress().nId, TASK_KIND_STATE, 23, static_cast<TaskPayloadWord>(id)));
}

void CCharacterPreviewTask::OnEnterWorldReply(int32_t result)
{
    if (result == 1) {
        SendPanel(MENU_SELECT_RESULT, 0, 1);
        // Success only returns to the waiting state; the walk out starts later, with
        // PREVIEW_OP_TO_WORLD.
        PostState(14);
    } else {
        ToGameStateError(result);
    }
}

void CCharacterPreviewTask::RequestList(int16_t replyState, TaskPayloadWord argument)
{
    Send(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, REQUEST_CHARACTER_LIST, GetAddress().nClassCode,
                        GetAddress().nId, TASK_KIND_STATE, replyState, argument));
    // m_hTimeout holds one handle, so an earlier timeout is cancelled before the new one replaces
    // it. The timeout message goes to the game state task, not to this one.
    CancelListTimeout();
    m_hTimeout = g_DelayedMessageTask.Add(S_TASK_MESSAGE(kTaskGameState, TASK_KIND_STATE, kTimeoutState, kTimeoutText),
                                          GetCharacterPreviewSource().GetRequestTimeoutSeconds());
}

void CCharacterPreviewTask::CancelListTimeout()
{
    if (m_hTimeout != nullptr)
        g_DelayedMessageTask.Cancel(m_hTimeout);
}

void CCharacterPreviewTask::CreateSlotTasks()
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        const uint32_t id = source.GetSlotCharacterId(slot);
        // Empty slots get no task, so a slot address may have nobody behind it.
        if (id == 0 || !source.HasCharacter(id))
            continue;
        CTaskNode* task = FindInTree(CSlotCharacterTask::AddressOf(slot));
        // A task left from an earlier pass is reused; if a new one cannot be allocated, that slot
        // is skipped and the others still get theirs.
        if (task == nullptr) {
            task = new (std::nothrow) CSlotCharacterTask(slot);
            if (task == nullptr)
                continue;
            AddChild(task);
        }
        Send(S_TASK_MESSAGE(CSlotCharacterTask::AddressOf(slot), TASK_KIND_NONE, 0));
        Send(S_TASK_MESSAGE(CSlotCharacterTask::AddressOf(slot), TASK_KIND_ENABLE, 0));
    }
}

void CCharacterPreviewTask::Activate(float lightAzimuth)
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    Send(S_TASK_MESSAGE(kTaskGameState, TASK_KIND_ENABLE, 0));
    source.ResetSceneEvents();
    for (S_TASK_ADDRESS task : {kTaskSceneEvents, kTaskGraphics, kTaskUIManager})
        Send(S_TASK_MESSAGE(task, TASK_KIND_ENABLE, 0));
    source.ActivateSceneTasks();
    // Replaces the light paths built when the scene was loaded, so it must run after the load;
    // step 6 keeps that order by coming after state 5.
    source.SetSceneLightAzimuth(lightAzimuth);
    Send(S_TASK_MESSAGE(kTaskEnvironment, TASK_KIND_DATA, kEnvironmentCommand5, 8));
    Send(S_TASK_MESSAGE(kTaskEnvironment, TASK_KIND_DATA, kEnvironmentCommand4, 1));
}

void CCharacterPreviewTask::PostState(int16_t state, TaskPayloadWord word0)
{
    // Posted rather than sent, so the current step finishes before the next state's step runs.
    PostTaskMessage(S_TASK_MESSAGE(GetAddress(), TASK_KIND_STATE, state, word0));
}

void CCharacterPreviewTask::SendPanel(int32_t command, TaskPayloadWord word0, TaskPayloadWord result)
{
    Send(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, command, word0, 0, 0, 0, 0, 0, result));
}

void CCharacterPreviewTask::PostRoot(int16_t command, TaskPayloadWord word0)
{
    PostTaskMessage(S_TASK_MESSAGE(kTaskRoot, TASK_KIND_STATE, command, word0));
}

void CCharacterPreviewTask::ToGameStateError(int32_t result)
{
    // No state is posted, so the task stays in the state whose reply failed.
    Send(S_TASK_MESSAGE(kTaskGameState, TASK_KIND_DATA, kGameStateError, result));
}
