/*
 * Takes the client through a world entry as a chain of numbered commands and controls, in which a
 * step posts the next command itself or asks another task for a reply that comes back as one.
 * Command 1 leaves the old place, 3 resets, 4 asks for the map and the graphics task answers with
 * 5. UpdateState does the waiting: in state 2 for the sound stop, in state 5 for the own player.
 * From there the router's replies lead through controls 1 and 2 to command 7, which shows the
 * world and builds the double. The game state and the installed services are looked up again for
 * each step.
 */
#include "Client/GameState/WorldEntryTask.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Base/EventBus.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/WorldEntryServices.h"

#include <new>

CWorldEntryTask g_WorldEntryTask;

namespace {

// A type of its own is needed because the interface's protected destructor forbids a static object
// of the interface itself. It overrides nothing, so the do-nothing defaults apply.
class CNoWorldEntryServices : public IWorldEntryServices {
};
CNoWorldEntryServices s_NoServices;
IWorldEntryServices* s_pServices = nullptr;

constexpr int32_t kUIManagerMainPanel = 0x40001;
constexpr uint32_t kDoubleStateWord = 0x1A00;
constexpr int32_t kDoubleAttachPreset = 12;
constexpr int32_t kDoublePlacement = 3;

void Send(S_TASK_ADDRESS target, int32_t kind, int32_t subId = 0, TaskPayloadWord p0 = 0)
{
    S_TASK_MESSAGE msg(target, kind, subId, p0);
    SendTaskMessage(msg);
}

void PostCommand(int32_t command)
{
    PostTaskMessage(S_TASK_MESSAGE(kTaskWorldEntry, TASK_KIND_STATE, command));
}

// The own character's double: a child node of the world-entry task built on the preview base,
// whose kind-0 message resets its state and builds the double's character.
class CWorldEntryDouble : public CStateTask {
public:
    // Both references are kept for the node's whole life, so the owner and the game state must
    // outlive it. A double that already exists keeps the game state it was made with.
    explicit CWorldEntryDouble(CWorldEntryTask& owner, CGameStateTask& gameState)
        : CStateTask(kTaskWorldEntryDouble), m_Owner(owner), m_GameState(gameState)
    {
    }

    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        // Other kinds, among them the enable message from CompleteEntry, are answered with 1 and
        // cause no work here.
        if (msg.nKind != TASK_KIND_NONE)
            return 1;
        m_nState = 0;
        m_Owner.BuildDouble();
        return 1;
    }
    // Removes the double's character along with the node. The id is compared with the own player's
    // first, so that the own actor is never removed as if it were the double.
    void OnDestroy() override
    {
        const uint32_t id = static_cast<uint32_t>(GetId());
        if (id != 0 && id != m_GameState.GetOwnPlayerId()) {
            if (CCharacter* character = m_GameState.FindCharacter(id)) {
                // The visual is released while the character it takes as argument still exists;
                // RemoveActor has to come after it.
                if (character->m_pVisual)
                    character->m_pVisual->Release(*character, 0);
                m_GameState.RemoveActor(id);
            }
        }
        CStateTask::OnDestroy();
    }

private:
    CWorldEntryTask& m_Owner;
    CGameStateTask& m_GameState;
};

} // namespace

IWorldEntryServices* SetWorldEntryServices(IWorldEntryServices* services)
{
    IWorldEntryServices* previous = s_pServices;
    s_pServices = services;
    return previous;
}

// The reference is valid even with nothing installed, so callers need no null check. They should
// ask again each time, since the services can be exchanged between calls.
IWorldEntryServices& GetWorldEntryServices()
{
    return s_pServices ? *s_pServices : s_NoServices;
}

S_TASK_MESSAGE MakeRouterRequest(int32_t requestId, S_TASK_ADDRESS reply, int32_t replyKind, int32_t replySubId)
{
    return S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, requestId, reply.nClassCode, reply.nId, replyKind,
                          replySubId);
}

CWorldEntryTask::CWorldEntryTask() : CStateTask(kTaskWorldEntry)
{
    SetFlags(TASK_FLAG_KEPT);
    SetPriority(1003);
}

CGameStateTask& CWorldEntryTask::GameState() const
{
    return m_pGameState ? *m_pGameState : g_GameStateTask;
}

void CWorldEntryTask::SubscribeEvents()
{
    g_EventBus.Subscribe(kEventReplayPreloaded, S_TASK_MESSAGE(kTaskWorldEntry, TASK_KIND_DATA, 4), 0);
    g_EventBus.Subscribe(kEventOwnPlayerPlaced, S_TASK_MESSAGE(kTaskWorldEntry, TASK_KIND_DATA, 0), 0);
}

int CWorldEntryTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_STATE)
        return OnCommand(msg);
    if (msg.nKind == TASK_KIND_DATA)
        return OnControl(msg);
    return 1;
}

void CWorldEntryTask::OnDestroy()
{
    DestroyChildren(0);
}

int CWorldEntryTask::OnCommand(const S_TASK_MESSAGE& msg)
{
    switch (msg.nSubId) {
    case 1:
        if (CActor* own = GameState().GetPlayer()) {
            int32_t deleteIt = 0;
            own->Leave(deleteIt);   // the own actor stays whatever it answers
        }
        Send(kTaskPlayerControl, TASK_KIND_DISABLE);
        PostCommand(2);
        return 1;
    case 3:
        return ResetWorld();
    case 4:
        RequestMap();
        return 1;
    case 5:
        StartWorld();
        return 1;
    case 7:
        CompleteEntry();
        return 1;
    case 9:
        PostCommand(10);
        GetWorldEntryServices().StartBenchmarkRun();
        GetWorldEntryServices().SetFrameCounting(1);
        g_EventBus.Fire(kEventSceneRunStarted, 0);
        // The entry has ended: the texts queued while it ran come again now that they can show.
        Send(kTaskNoticeText, TASK_KIND_DATA, 0);
        return 1;
    // These commands have no work of their own and serve as resting states. State 2 is polled by
    // UpdateState, and 6 takes the task out of state 5.
    case 2:
    case 6:
    case 8:
    case 10:
        return 1;
    default:
        return 0;
    }
}

int CWorldEntryTask::OnControl(const S_TASK_MESSAGE& msg)
{
    CGameStateTask& game = GameState();
    switch (msg.nSubId) {
    case 0:
        m_nSoundStop = 1;
        break;
    case 1: {
        GetWorldEntryServices().SetWeather(game.m_nWeather);
        // The reply comes back as control 2 below, which in turn asks for the index table with
        // command 7 as its reply. Each request waits for the one before it.
        S_TASK_MESSAGE request = MakeRouterRequest(kRequestTimeOfDay, kTaskWorldEntry, TASK_KIND_DATA, 2);
        SendTaskMessage(request);
        break;
    }
    case 2: {
        // The world time's pair (value 1, clock day) ends in the clock day, the day the
        // environment's day table and moon take.
        GetWorldEntryServices().SetTimeOfDay(game.GetClockDay(), game.GetGameHour(), game.GetGameMinute());
        S_TASK_MESSAGE request = MakeRouterRequest(kRequestIndexTable, kTaskWorldEntry, TASK_KIND_STATE, 7);
        SendTaskMessage(request);
        break;
    }
    case 4: {
        // A preloaded replay enters the world by the same path, starting from command 1.
        S_TASK_MESSAGE command(kTaskWorldEntry, TASK_KIND_STATE, 1);
        SendTaskMessage(command);
        break;
    }
    default:
        break;
    }
    return 1;
}

void CWorldEntryTask::UpdateState()
{
    CGameStateTask& game = GameState();
    if (m_nState == 2) {
        // Control 0 may arm the flag before state 2 is reached; it then stays set until this test
        // sees it. Clearing it first makes one arming stop the sounds once.
        if (m_nSoundStop) {
            m_nSoundStop = 0;
            GetWorldEntryServices().StopActorSounds(game.GetOwnPlayerId());
            PostTaskMessage(S_TASK_MESSAGE(kTaskRoot, TASK_KIND_STATE, 5));
        }
    } else if (m_nState == 5) {
        // Without the own player the task stays in state 5 and looks again at the next update.
        if (!game.GetPlayer())
            return;
        // On a later entry the panel is already there and both messages are skipped. With no
        // services installed the answer is no, so they go out each time.
        if (!GetWorldEntryServices().HasMainPanel()) {
            Send(kTaskUIManager, TASK_KIND_DATA, kUIManagerMainPanel, 1);
            S_TASK_MESSAGE panel(kTaskRequestRouter, TASK_KIND_DATA, kRequestMainPanel);
            SendTaskMessage(panel);
        }
        PostCommand(6);
        PostTaskMessage(MakeRouterRequest(kRequestWorldValues, kTaskWorldEntry, TASK_KIND_DATA, 1));
    }
}

int CWorldEntryTask::ResetWorld()
{
    // The graphics task is told first, then the leftovers of the old world are cleared, and only
    // then is command 4 posted, so that the new map is asked for after the reset.
    Send(kTaskGraphics, TASK_KIND_NONE);
    CFeatureStates& features = GameState().GetFeatureStates();
    // The match's entry table outlives the map change: only the match record is reset.
    features.m_Category30.Reset();
    features.m_Category30Session.Reset();
    features.m_Category33.Clear();
    GetWorldEntryServices().ResetSceneEvents();
    PostCommand(4);
    return 1;
}

// Needs the own player: without it no load is requested, and so no command 5 comes back.
void CWorldEntryTask::RequestMap()
{
    CGameStateTask& game = GameState();
    CActor* own = game.GetPlayer();
    if (!own)
        return;
    const CCharacter* character = AsCharacter(own);
    // An own actor that is not a character has no location code of its own, so the game state's
    // stored one is used.
    const uint32_t location = character ? character->m_nLocationCode : game.m_nOwnLocation;
    // Set before the load is requested, so that the graphics task already holds the message when
    // the load finishes.
    GetWorldEntryServices().SetGraphicsCompletionMessage(S_TASK_MESSAGE(kTaskWorldEntry, TASK_KIND_STATE, 5));
    // Only the bits from 20 upwards name the map to load: a location of 0x01234567 gives 0x12.
    Send(kTaskGraphics, TASK_KIND_DATA, 0, static_cast<TaskPayloadWord>(location >> 20));
}

// Prepares the own actor and hands over to the game state; UpdateState carries on once the own
// player is there. The index table is asked for later, by control 2.
void CWorldEntryTask::StartWorld()
{
    if (CActor* own = GameState().GetPlayer())
        own->SetIndex(0);
    PostTaskMessage(S_TASK_MESSAGE(kTaskGameState, TASK_KIND_STATE, CGameStateTask::kWorldState));
}

void CWorldEntryTask::CompleteEntry()
{
    static const S_TASK_ADDRESS kShown[] = {kTaskGameState,   kTaskRequestRouter, kTaskPlayerControl,
                                            kTaskSceneEvents, kTaskGraphics,      kTaskUIManager};
    for (const S_TASK_ADDRESS& task : kShown)
        Send(task, TASK_KIND_ENABLE);
    GetWorldEntryServices().ActivateWorldTasks();
    g_EventBus.Fire(kEventWorldTasksShown, 0);

    CGameStateTask& game = GameState();
    if (CActor* own = game.GetPlayer())
        if (own->m_pVisual) {
            // The camera follows the actor's model, so the model is made first. An own player
            // without a visual gets neither.
            own->m_pVisual->Create(*own);
            GetWorldEntryServices().AttachFollowCamera(*own);
        }

    // The double is optional: a failed allocation leaves the world without it, but the entry
    // still goes on and reports itself done.
    CTaskNode* twin = FindInTree(kTaskWorldEntryDouble);
    // A double left from an earlier entry is found in the tree and used again; the kind-0 message
    // below rebuilds its character in both cases.
    if (!twin) {
        twin = new (std::nothrow) CWorldEntryDouble(*this, game);
        if (twin)
            AddChild(twin);
    }
    if (twin) {
        // Called directly rather than posted, so the double is built before command 8 is posted
        // and the enter-world event fires.
        twin->HandleMessage(S_TASK_MESSAGE(kTaskWorldEntryDouble, TASK_KIND_NONE, 0));
        twin->HandleMessage(S_TASK_MESSAGE(kTaskWorldEntryDouble, TASK_KIND_ENABLE, 0));
    }

    PostCommand(8);
    g_EventBus.Fire(kEventSceneEnterWorld, 0);
    S_TASK_MESSAGE entered = MakeRouterRequest(kRequestEntered, kTaskWorldEntry, TASK_KIND_DATA, 3);
    SendTaskMessage(entered);
}

void CWorldEntryTask::BuildDouble()
{
    CGameStateTask& game = GameState();
    CPlayerCharacter* twin = game.FindOrCreatePlayerCharacter(static_cast<uint32_t>(kDoubleId));
    CActor* ownActor = game.GetPlayer();
    CCharacter* own = ownActor ? AsCharacter(ownActor) : nullptr;
    // Besides a missing character this catches an own player whose id is the double's: the lookup
    // then returns the own player, and the lines below would overwrite its look.
    if (!twin || !own || static_cast<CActor*>(twin) == ownActor)
        return;

    // The own look, whatever it was: the override's while the own override is on.
    const S_APPEARANCE& look = own->GetEffectiveAppearance();
    // The whole look is copied first and single fields are replaced afterwards; in the other order
    // the copy would undo them. Create comes later still, so the model is made from the finished
    // values.
    twin->m_Base = look;
    twin->m_Base.nLookSource = 0;
    twin->m_Base.nBodyValue = 100;
    twin->m_nStateWord = kDoubleStateWord;

    twin->ResetMoveAndAction(0);
    if (twin->m_pVisual)
        twin->m_pVisual->Create(*twin);
    if (IActionController* controller = twin->GetActionController())
        controller->Update(0.0f);

    CActorModel* model = g_ActorTask.FindActorModel(kDoubleId);
    if (!model)
        return;
    model->SetAttachPreset(kDoubleAttachPreset);
    S_VECTOR4 position;
    S_VECTOR4 direction;
    if (GetWorldEntryServices().GetPreviewPlacement(kDoublePlacement, position, direction)) {
        // The placement's height is dropped: (2.5, 1.2, -3, 1) puts the model at (2.5, 0, -3, 1).
        // When there is no placement the model keeps its position and facing.
        model->m_vPosition = {position.x, 0.0f, position.z, position.w};
        model->m_vFacing = direction;
    }
}
