// The game-state task's actor map, lists, clock, purge, world entry, feature states and the
// connection its actors' requests go through.
#include "Client/Actor/ActorClasses.h"
#include "Client/Base/GameClock.h"
#include "Client/GameState/Dialogs/DeferredNoticeQueue.h"
#include "Client/GameState/GameConnection.h"
#include "Client/GameState/WorldEntryServices.h"
#include "Client/Net/CharName.h"
#include "Client/Net/NetTestSupport.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Base/EventIds.h"
#include "Client/TaskTestSupport.h"

#include "GameStateTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Drives a CGameStateTask through its public calls and checks what each call leaves in the actor
// map, the lists, the feature states and the connection. The fixture makes a new task for each
// test and installs it as the actors' world, so calls through GetActorWorld reach the same object.
// Most tests set the own player id before they make actors, because the id decides which new actor
// becomes the own player. The event bus, the player controller, the frame delta and the world
// entry services outlive a test, so tests that change them put them back. The last two tests need
// no task.
constexpr uint32_t kOwn = 0x00000100;
constexpr uint32_t kRecorded = 0x01000001;

TEST_F(CGameStateFixture, RecordedPlayerIdFindsTheOwnActorInEveryLookup)
{
    // The playback must run for the whole test: the map holds the own actor under kOwn alone, so a
    // lookup with kRecorded succeeds only while that id is mapped to the own one.
    CRecordedPlayer replay(kRecorded);
    ASSERT_TRUE(replay.started);
    task->SetOwnPlayerId(kOwn);
    CActor* own = task->FindOrCreateActor(kOwn);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetKind(), 1);
    EXPECT_EQ(task->GetPlayer(), own);
    EXPECT_EQ(task->FindActor(kRecorded), own);
    EXPECT_EQ(task->FindCharacter(kRecorded), static_cast<CActor*>(own));
    EXPECT_EQ(task->FindActorCharacter(kRecorded), static_cast<CActor*>(own));
    EXPECT_EQ(task->FindOrCreateActor(kRecorded), own);
    S_ACTOR_PLACEMENT placement{};
    // The cast picks the lookup interface's overload, which takes a signed id and fills a
    // placement instead of returning the actor.
    EXPECT_TRUE(static_cast<IActorLookup&>(*task).FindActor(static_cast<int32_t>(kRecorded), placement));
    EXPECT_EQ(placement.nGroundLayer, 8);
    // The index table maps too.
    task->ApplyIndexList({1, reinterpret_cast<const int32_t*>(&kRecorded), 1, std::array<int16_t, 1>{7}.data()});
    // The list named kRecorded, yet the table gives back kOwn, and the map count of 1 shows that
    // no second actor was made for the recorded id.
    EXPECT_EQ(task->GetIdFromIndex(7), kOwn);
    EXPECT_EQ(task->GetActorMap().GetCount(), 1u);
    // An index beyond the table's last slot, 4000, answers 0, the same as an empty slot.
    EXPECT_EQ(task->GetIdFromIndex(4001), 0u);

    // Before the own actor exists, a new actor is made from the id as given.
    CGameStateTask fresh;
    // The playback is still running here, so the missing own actor is the only thing that differs
    // from the first half.
    fresh.SetOwnPlayerId(kOwn);
    CActor* made = fresh.FindOrCreateActor(kRecorded);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(made->GetId()), kRecorded);
    // Kind 2, not 1: the actor made under the recorded id is not taken for the own player.
    EXPECT_EQ(made->GetKind(), 2);
}

TEST_F(CGameStateFixture, TheOwnPlayersInformationLetsANewSessionsPromptsThroughAWaitingQueue)
{
    // The queue takes ownership of a record with each notice. This one carries no data, since only
    // the queue's state and count matter here.
    struct CRecord : CDeferredRecord {
        void* GetRecord() override { return nullptr; }
    };
    CDeferredNoticeQueue& queue = task->GetFeatureStates().m_NoticeQueue;
    // A notice that waits for an answer (139/54), then a prompt held behind it.
    ASSERT_TRUE(queue.Enqueue(4, 139, 54, 1, S_DEFERRED_FACTS{}, std::make_unique<CRecord>()));
    ASSERT_EQ(CDeferredNoticeQueue::DELIVERY_WAITING, queue.GetState());
    ASSERT_TRUE(queue.Enqueue(4, 139, 9, 1, S_DEFERRED_FACTS{}, std::make_unique<CRecord>()));
    // The count covers held notices only: the delivered 139/54 that waits for its answer is not in
    // it, so two calls give 1.
    EXPECT_EQ(1, queue.GetCount());
    task->SetOwnPlayerId(kOwn);
    task->PrepareOwnPlayer();
    // No answer to 139/54 ever came. Preparing the own player ends the wait and drops the held
    // prompt, otherwise a new session would stay blocked by the old one's question.
    EXPECT_EQ(CDeferredNoticeQueue::DELIVERY_IDLE, queue.GetState());
    EXPECT_EQ(0, queue.GetCount());
    // The next session's prompt is handed on at once.
    EXPECT_TRUE(queue.Enqueue(4, 139, 9, 1, S_DEFERRED_FACTS{}, std::make_unique<CRecord>()));
    // An idle queue hands the prompt on within Enqueue, so nothing is left to count.
    EXPECT_EQ(0, queue.GetCount());
    EXPECT_EQ(CDeferredNoticeQueue::DELIVERY_IDLE, queue.GetState());
}

TEST_F(CGameStateFixture, IndexListSkipsSlotsOutsideTheTableButStillSetsTheIndex)
{
    // Actor 13 is the entry that falls off: with 4 ids and 3 indices the smaller count wins, so
    // the pairs are 10/0, 11/4001 and 12/4000.
    const int32_t ids[] = {10, 11, 12, 13};
    const int16_t indices[] = {0, 4001, 4000, 1};
    task->ApplyIndexList({4, ids, 3, indices});   // the counts differ: three pairs
    EXPECT_TRUE(task->IsIndexListReceived());
    EXPECT_EQ(task->FindActor(10)->m_nIndex, 0);
    // The index is written to the actor even when the table has no slot for it, so an actor's
    // m_nIndex alone does not prove that GetIdFromIndex will find it.
    EXPECT_EQ(task->FindActor(11)->m_nIndex, 4001);
    EXPECT_EQ(task->FindActor(12)->m_nIndex, 4000);
    EXPECT_EQ(task->FindActor(13), nullptr);
    EXPECT_EQ(task->GetIdFromIndex(4000), 12u);
    // Slot 0 is not used: actor 10 carries index 0, but looking that index up gives no id.
    EXPECT_EQ(task->GetIdFromIndex(0), 0u);
    EXPECT_EQ(task->GetIdFromIndex(1), 0u);
}

TEST_F(CGameStateFixture, InsertingAPresentIdKeepsOneNode)
{
    CActorMap map;
    // The node counter is not limited to this map, so the test compares against its value
    // beforehand instead of against zero.
    const int32_t before = ActorNodesInUse();
    CPlayerCharacter a(5), b(5);
    map.Insert(5, &a);
    // The second insert replaces the pointer in the existing node. The map does not own its
    // actors: both live on the stack, and erasing the key frees the node only.
    map.Insert(5, &b);
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(map.Find(5), &b);
    EXPECT_EQ(ActorNodesInUse(), before + 1);
    map.Erase(5);
    EXPECT_EQ(ActorNodesInUse(), before);
}

TEST_F(CGameStateFixture, FindByNameTakesTheSmallerId)
{
    CPlayerCharacter a(9), b(3), c(0x7FFFFFF0);
    a.m_Name.Set(L"Mia", L"");
    b.m_Name.Set(L"Mia", L"");
    c.m_Name.Set(L"Zed", L"");
    CActorMap map;
    // Id 9 goes in before id 3, so finding b shows that the id order decides and not the order of
    // insertion.
    map.Insert(9, &a);
    map.Insert(3, &b);
    map.Insert(0x7FFFFFF0, &c);
    EXPECT_EQ(map.FindByName(L"Mia"), &b);
    // The whole name must match; a leading part of it finds nothing.
    EXPECT_EQ(map.FindByName(L"Mi"), nullptr);
    map.Clear();
}

TEST_F(CGameStateFixture, WorldStepRefreshesFiveListedEntriesAFrameObjectsFirst)
{
    const int32_t indexIds[] = {static_cast<int32_t>(kOwn)};
    const int16_t indices[] = {1};
    task->SetOwnPlayerId(kOwn);
    // The index list also makes the own actor. It is not a listed actor, so it takes no part in
    // the counts below.
    task->ApplyIndexList({1, indexIds, 1, indices});
    int32_t ids[12];
    for (int i = 0; i < 6; ++i)
        ids[i] = 100 + i;   // player characters
    for (int i = 0; i < 6; ++i)
        ids[6 + i] = static_cast<int32_t>(0xA0000000u + static_cast<uint32_t>(i));   // objects
    task->AddListedActors({12, ids});
    EXPECT_NE(task->FindActor(100)->m_nFlags & ACTOR_FLAG_LISTED, 0u);
    // Each row holds the objects left and the characters left after a step. Of 6 and 6, the first
    // step takes five objects (1, 6), the second the last object and four characters (0, 2), the
    // third the remaining two characters (0, 0).
    const size_t expected[][2] = {{1, 6}, {0, 2}, {0, 0}};
    for (const auto& e : expected) {
        task->StepWorld(0.016f);
        EXPECT_EQ(task->GetListedMap(0).GetCount(), e[0]);
        EXPECT_EQ(task->GetListedMap(1).GetCount(), e[1]);
    }
}

TEST_F(CGameStateFixture, AVanishedTargetIsLetGoThroughTheSelectorUnlessTheServerHoldsIt)
{
    // Each case names the target, whether the selector is locked on it, and whether one world step
    // should let it go.
    struct Case {
        const char* name;
        uint32_t target;       // 0x200 exists without its details, 0x300 does not exist
        int32_t locked;
        bool cleared;
    };
    const Case cases[] = {
        {"missing actor", 0x300, 0, true},
        {"details not loaded", 0x200, 0, true},
        {"held by the server", 0x300, 1, false},
    };
    for (const Case& c : cases) {
        task = std::make_unique<CGameStateTask>();
        // The assignment above has just destroyed the task that was installed as the world, so the
        // new one must take its place before anything asks for an actor.
        SetActorWorld(task.get());
        CCapturingClientSocket socket;
        ASSERT_EQ(socket.Init(), 1);
        socket.Pretend(2, 1);
        task->m_TargetSelector.SetSocket(&socket);
        // This node stands at the address the subscription below names, so each target-cleared
        // event ends up in its received list.
        CRecordingNode events{kProbeClass, 1, nullptr, "events"};
        g_RootTask.AddChild(&events);
        g_EventBus.Subscribe(kEventTargetCleared, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 16), 1);
        task->SetOwnPlayerId(kOwn);
        task->FindOrCreateActor(kOwn);
        task->FindOrCreateActor(0x200);
        // The attack follow gives the clear something to end: the controller must fall back to no
        // state when the target goes and keep following when it stays.
        g_PlayerController.StartAttackFollow(0x200, 100.0f, 0);
        ASSERT_EQ(PLAYER_STATE_ATTACK_FOLLOW, g_PlayerController.GetState()) << c.name;
        task->m_CurrentTarget.Set(static_cast<int32_t>(c.target));
        // With the lock set, the step leaves even a target with no actor alone: 0x300 stays
        // current, no event is sent and nothing is written.
        task->m_TargetSelector.SetLocked(c.locked);

        task->StepWorld(0.016f);
        EXPECT_EQ(c.cleared ? 0 : static_cast<int32_t>(c.target), task->m_CurrentTarget.nId) << c.name;
        EXPECT_EQ(c.cleared ? 1u : 0u, events.received.size()) << c.name;
        EXPECT_EQ(c.cleared ? PLAYER_STATE_NONE : PLAYER_STATE_ATTACK_FOLLOW, g_PlayerController.GetState()) << c.name;
        // The clear request 20/16 goes to the server.
        ASSERT_EQ(c.cleared ? 1u : 0u, socket.writes.size()) << c.name;
        // The size assertion above comes first because writes[0] exists only in the cleared cases.
        if (c.cleared) {
            EXPECT_EQ(20, socket.writes[0][0]) << c.name;
            EXPECT_EQ(16, socket.writes[0][1]) << c.name;
        }

        // The controller and the event bus outlive this pass while the node and the socket do not,
        // so the state is cancelled and the subscription dropped before either object goes away.
        g_PlayerController.CancelState();
        g_EventBus.Clear();
        events.Detach();
        // The selector keeps a plain pointer to the socket, and the task lives on until the next
        // pass replaces it.
        task->m_TargetSelector.SetSocket(nullptr);
        socket.Close();
    }
}

TEST_F(CGameStateFixture, TheNearestListedActorOfTheMatchIsFoundInThreeDimensions)
{
    CRecordedPlayer replay(kRecorded);
    ASSERT_TRUE(replay.started);
    task->SetOwnPlayerId(kOwn);
    CActor* own = task->FindOrCreateActor(kOwn);
    CActor* a = task->FindOrCreateActor(0x201);
    CActor* b = task->FindOrCreateActor(0x202);
    CActor* c = task->FindOrCreateActor(0x203);
    ASSERT_TRUE(own && a && b && c);
    own->m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    a->m_vPosition = {200.0f, 0.0f, 0.0f, 1.0f};
    b->m_vPosition = {0.0f, 0.0f, -200.0f, 1.0f};   // as near as a
    c->m_vPosition = {0.0f, 250.0f, 0.0f, 1.0f};    // the nearest on the ground plan only
    struct Case {
        const char* why;
        std::vector<uint32_t> ids;
        S_VECTOR4 point;
        uint32_t nearest;
    };
    // Worked distances: from the origin c is 250 away and a only 200, so a wins although c lies
    // straight above. From height 200, c is 50 away and a about 283, so c wins. An answer of 0
    // means no listed id has an actor.
    const Case cases[] = {
        {"none listed", {}, {0.0f, 0.0f, 0.0f, 1.0f}, 0u},
        {"a tie keeps the first", {0x202, 0x201}, {0.0f, 0.0f, 0.0f, 1.0f}, 0x202u},
        {"height counts", {0x203, 0x201}, {0.0f, 0.0f, 0.0f, 1.0f}, 0x201u},
        {"height counts near the top", {0x201, 0x203}, {0.0f, 200.0f, 0.0f, 1.0f}, 0x203u},
        {"the replayed id is the own player", {0x201, kRecorded}, {10.0f, 0.0f, 0.0f, 1.0f}, kRecorded},
        {"an id not in the map", {0x999}, {0.0f, 0.0f, 0.0f, 1.0f}, 0u},
        {"unknown ids are passed over", {0x999, 0x201}, {0.0f, 0.0f, 0.0f, 1.0f}, 0x201u},
    };
    CCategory30Manager& match = task->GetFeatureStates().m_Category30;
    for (const Case& k : cases) {
        // Without the reset the ids of the previous case would stay listed and compete with the
        // new ones.
        match.Reset();
        for (uint32_t id : k.ids)
            ASSERT_TRUE(match.AppendId(id)) << k.why;
        // The answer is the id as it was listed: the replayed case gives kRecorded, not the kOwn
        // under which the actor is stored.
        EXPECT_EQ(k.nearest, match.FindNearestListedActor(k.point)) << k.why;
        // The task gives the same answer as a signed id.
        EXPECT_EQ(static_cast<int32_t>(k.nearest), task->FindNearestListedActor(k.point)) << k.why;
    }
}

TEST_F(CGameStateFixture, GameClockRunsAMinutePerTwoAndAHalfSeconds)
{
    // The frame delta is a global that other code reads too, so it is saved here and restored at
    // the end.
    const float saved = g_afFrameDelta[0];
    g_afFrameDelta[0] = 0.5f;
    // 750 frames of 0.5 seconds are 375 seconds; at 2.5 seconds a minute that makes 150 minutes,
    // or 2:30 from a start at 0:00.
    for (int i = 0; i < 750; ++i)
        task->AdvanceGameClock();
    EXPECT_EQ(task->GetGameHour(), 2);
    EXPECT_EQ(task->GetGameMinute(), 30);
    // One long frame may cover several minutes: 5 seconds are two of them, so 2:30 becomes 2:32.
    g_afFrameDelta[0] = 5.0f;
    task->AdvanceGameClock();
    EXPECT_EQ(task->GetGameMinute(), 32);
    // This is 22 game hours in a single frame. 2:32 plus 22 hours is 24:32, so the hour must wrap
    // to 0 and not reach 24.
    g_afFrameDelta[0] = 2.5f * 60 * 22;
    task->AdvanceGameClock();
    EXPECT_EQ(task->GetGameHour(), 0);
    g_afFrameDelta[0] = saved;
}

TEST_F(CGameStateFixture, CategoryThirtyListTakesAtMostTwentyIds)
{
    // Making the actor is what enters its id in the list; the test never calls AppendId itself.
    for (uint32_t i = 0; i < 25; ++i)
        ASSERT_NE(task->FindOrCreateActor(0xA5000000u + i), nullptr);   // class 330
    task->FindOrCreateActor(0xA6000000u);                                // class 332, list full
    EXPECT_EQ(task->GetFeatureStates().m_Category30.GetIdCount(), 20);
    // The first twenty ids are kept in order, so the last place holds 0xA5000000 plus 19, which is
    // 0xA5000013.
    EXPECT_EQ(task->GetFeatureStates().m_Category30.GetId(19), 0xA5000013u);
    // A full list does not stop actors from being made: 25 and 1 are all in the map.
    EXPECT_EQ(task->GetActorMap().GetCount(), 26u);
}

TEST_F(CGameStateFixture, RemoveActorErasesTheKeyItFoundAndKeepsTheOwnPlayer)
{
    CRecordedPlayer replay(kRecorded);
    task->SetOwnPlayerId(kOwn);
    CActor* own = task->FindOrCreateActor(kOwn);
    task->FindOrCreateActor(55);
    // Actor 55 is put on the active list so that its removal has to take it off there too;
    // otherwise the list would keep a pointer to a removed actor.
    task->AddActiveActor(task->FindActor(55));
    task->RemoveActor(kRecorded);   // the own player: refused here
    EXPECT_EQ(task->GetPlayer(), own);
    task->RemoveActor(55);
    EXPECT_EQ(task->FindActor(55), nullptr);
    EXPECT_TRUE(task->GetActiveActors().empty());
    // One entry is left, the own player, stored under kOwn although the refused removal named
    // kRecorded.
    EXPECT_EQ(task->GetActorMap().GetCount(), 1u);
}

TEST_F(CGameStateFixture, PurgeKeepsTheOwnPlayerAndPartyMembersWhileInAParty)
{
    task->SetOwnPlayerId(kOwn);
    auto* own = static_cast<CPlayerCharacter*>(task->FindOrCreateActor(kOwn));
    auto* member = static_cast<CPlayerCharacter*>(task->FindOrCreateActor(200));
    task->FindOrCreateActor(201);
    task->FindOrCreateActor(0xA0000001u);
    auto* slot = static_cast<CPlayerCharacter*>(task->FindOrCreateActor(33));
    // Actor 200 gets the same membership value as the own player; 201 gets none, which is why only
    // 200 of the two survives the purge.
    member->SetPartyMembership(2);
    own->SetPartyMembership(2);
    task->PurgeActors();
    EXPECT_EQ(task->GetPlayer(), own);
    EXPECT_EQ(task->FindActor(200), member);
    // Actor 33 has no party membership. It is kept for its id, and so it also survives the second
    // purge below.
    EXPECT_EQ(task->FindActor(33), slot);
    EXPECT_EQ(task->FindActor(201), nullptr);
    EXPECT_EQ(task->FindActor(0xA0000001u), nullptr);
    EXPECT_EQ(task->GetActiveActors().size(), 3u);

    // Without a party every other actor goes.
    own->SetPartyMembership(0);
    // Actor 200 still has its membership value of 2. The own player's value alone has changed, so
    // that is what decides whether members are kept.
    task->PurgeActors();
    EXPECT_EQ(task->GetActorMap().GetCount(), 2u);   // the own player and kept slot 33
    EXPECT_EQ(task->FindActor(200), nullptr);
}

// Counts the calls that stop every actor's sounds.
class CSoundStopCounter : public IWorldEntryServices {
public:
    // The counter replaces the installed services for as long as it lives and puts the former ones
    // back in its destructor, so no pointer to it remains.
    CSoundStopCounter() { m_pPrevious = SetWorldEntryServices(this); }
    ~CSoundStopCounter() { SetWorldEntryServices(m_pPrevious); }
    void StopAllActorSounds() override { ++allStops; }
    int allStops = 0;

private:
    IWorldEntryServices* m_pPrevious = nullptr;
};

// Entering a world and a change of run both purge the previous world's actors: none of them,
// the kept ones included, sounds on.
TEST_F(CGameStateFixture, PurgeStopsTheSoundsOfEveryActor)
{
    CSoundStopCounter sounds;
    task->SetOwnPlayerId(kOwn);
    task->FindOrCreateActor(kOwn);
    task->FindOrCreateActor(33);
    task->FindOrCreateActor(300);
    task->PurgeActors();
    // Three actors, one call: the stop covers all actors at once and is not repeated for each.
    EXPECT_EQ(sounds.allStops, 1);
    // Entering a world runs the purge itself, which brings the second stop without a direct call
    // to PurgeActors.
    task->EnterWorld((2 << 20) | 1, {3000, 100, -4000}, 0);
    EXPECT_EQ(sounds.allStops, 2);
}

TEST_F(CGameStateFixture, PurgeWithoutAnOwnActorInsertsNothingForIt)
{
    task->SetOwnPlayerId(kOwn);
    task->FindOrCreateActor(300);
    task->PurgeActors();
    EXPECT_EQ(task->GetPlayer(), nullptr);
    // The own id is set but has no actor. The empty map shows that the purge did not store a null
    // entry under that id when it kept the own player.
    EXPECT_TRUE(task->GetActorMap().IsEmpty());
}

TEST_F(CGameStateFixture, LeftActorIsDeletedAndListedActorsLeaveTheView)
{
    task->SetOwnPlayerId(kOwn);
    task->FindOrCreateActor(kOwn);
    int32_t ids[] = {400, 401, static_cast<int32_t>(kOwn)};
    task->AddListedActors({3, ids});
    task->m_CurrentTarget.nId = 401;
    // Removal from the lists only takes an actor out of view: 401 can still be found and has
    // merely lost its flag. OnActorLeft below is the call that deletes.
    task->RemoveListedActors({3, ids});
    EXPECT_EQ(task->FindActor(401)->m_nFlags & ACTOR_FLAG_LISTED, 0u);
    // The target is let go through the selector, which without a connection cannot tell the
    // server: the record stays (the handler tests of the actor lists follow the whole clear).
    EXPECT_EQ(task->m_CurrentTarget.nId, 401);
    EXPECT_EQ(task->GetListedMap(1).GetCount(), 1u);   // the own player stays listed
    task->OnActorLeft(400);
    EXPECT_EQ(task->FindActor(400), nullptr);
    EXPECT_NE(task->GetPlayer(), nullptr);
}

TEST_F(CGameStateFixture, ClearGameStateDeletesEveryActor)
{
    task->SetOwnPlayerId(kOwn);
    task->FindOrCreateActor(kOwn);
    task->FindOrCreateActor(0x80000002u);
    task->GetFeatureStates().m_Category30Session.m_nState = 1;
    task->ClearGameState();
    EXPECT_TRUE(task->GetActorMap().IsEmpty());
    EXPECT_EQ(task->GetFeatureStates().m_Category30Session.m_nState, 0);
    // Clearing is not a plain zero fill: the mode ends at 2 and m_nValueB at 1, while the state
    // goes back to 0.
    EXPECT_EQ(task->GetFeatureStates().m_Category30Session.m_nMode, 2);
    EXPECT_EQ(task->GetFeatureStates().m_Category16.m_nValueB, 1);
}

// Every feature state registers itself with the owner, so the game state's clearing reaches each
// one without naming it.
TEST_F(CGameStateFixture, ClearGameStateClearsEveryRegisteredFeatureState)
{
    CFeatureStates& features = task->GetFeatureStates();
    // The count is fixed here, so adding or dropping a registered feature state means changing
    // this number as well.
    EXPECT_EQ(features.GetCount(), 16);
    // Each field set from here on gets a value other than the one clearing leaves, so a state that
    // the clearing misses shows up below.
    features.m_Category30Session.m_nState = 2;
    features.m_Category30Session.m_nAreaKey = 7;
    features.m_Category38.m_nState = 3;
    features.m_Category33.m_nActive = 1;
    features.m_Category37.StartFromReply(30, 1, 2, 3);
    features.m_Category30.m_nPhase = 4;
    ASSERT_TRUE(features.m_Category30.AppendId(0xA5000001u));
    // The cleared value of this field is 1, so the test has to start it at 0 to see a change.
    features.m_Category16.m_nLastRefusalStatus = 0;
    features.m_Category16.m_nFlagA = 1;
    // Setting the far unit 1023 shows that the clearing reaches deep into the text and does not
    // just end it at the first unit.
    features.m_Category16.m_szText[1023] = 9;
    S_OFFER_LISTING offer;
    offer.nSourceId = 42;
    offer.anItemIds[0] = 1001;
    features.m_Category20.SetEntries(offer);
    ASSERT_TRUE(features.m_Category20.IsFilled());
    features.m_ClanRelation.SetState(2);
    features.m_Category31.m_nRecordsReceived = 5;
    task->ClearGameState();
    EXPECT_EQ(features.m_ClanRelation.GetState(), 0);
    EXPECT_EQ(features.m_Category31.m_nRecordsReceived, 0);
    EXPECT_EQ(features.m_Category30Session.m_nState, 0);
    EXPECT_EQ(features.m_Category30Session.m_nAreaKey, 0);
    EXPECT_EQ(features.m_Category38.m_nState, 0);
    EXPECT_EQ(features.m_Category33.m_nActive, 0);
    EXPECT_EQ(task->GetCategory33Word(), 0);
    EXPECT_EQ(features.m_Category37.m_nRunning, 0);
    EXPECT_EQ(features.m_Category37.m_nDuration, 0u);
    EXPECT_EQ(features.m_Category30.m_nPhase, 0);
    EXPECT_EQ(features.m_Category30.GetIdCount(), 0);
    EXPECT_EQ(features.m_Category16.m_nLastRefusalStatus, 1);
    EXPECT_EQ(features.m_Category16.m_nFlagA, 0);
    EXPECT_EQ(features.m_Category16.m_szText[1023], 0);
    EXPECT_FALSE(features.m_Category20.IsFilled());
    EXPECT_FALSE(features.m_Category20.HasEntries());
    EXPECT_EQ(features.m_Category20.GetSourceId(), 0u);
}

TEST_F(CGameStateFixture, EnterWorldPlacesTheOwnPlayerAndUnlistsEveryActor)
{
    task->SetOwnPlayerId(kOwn);
    CActor* own = task->FindOrCreateActor(kOwn);
    CActor* other = task->FindOrCreateActor(0x200);
    ASSERT_TRUE(own && other);
    other->m_nFlags |= ACTOR_FLAG_LISTED;
    // The target is set without a connection. EnterWorld still resets it to 0, unlike
    // RemoveListedActors, which goes through the selector and leaves the record alone.
    task->m_CurrentTarget.Set(0x200);
    task->EnterWorld((2 << 20) | 1, {3000, 100, -4000}, 0xF0);
    CCharacter* character = AsCharacter(task->GetPlayer());
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(static_cast<uint32_t>((2 << 20) | 1), task->m_nOwnLocation);
    EXPECT_EQ(static_cast<uint32_t>((2 << 20) | 1), character->m_nLocationCode);
    EXPECT_EQ(3000, character->m_Position.x);
    EXPECT_EQ(-4000, character->m_ServerPosition.z);
    // The heading is read as a signed byte: 0xF0 is 240, and 240 minus 256 is -16.
    EXPECT_EQ(-16, character->m_nHeading);
    EXPECT_EQ(4, character->m_nMovementMode);
    EXPECT_EQ(task->m_CurrentTarget.nId, 0);
    for (const auto& entry : task->GetActorMap())
        EXPECT_EQ(0u, entry.second->m_nFlags & ACTOR_FLAG_LISTED);
}

// Records what the game state asks of its connection.
class CRecordingConnection : public IGameConnection {
public:
    uint16_t SendDetailRequest(bool objectRequest, uint32_t id, uint32_t mask) override
    {
        calls.push_back(std::string(objectRequest ? "object " : "character ") + std::to_string(id) + " " +
                        std::to_string(mask));
        // The two request calls return different serials, 21 and 22, so the caller's result shows
        // which of them was reached.
        return 21;
    }
    uint16_t SendPositionQuery(uint8_t query, uint32_t id) override
    {
        calls.push_back("query " + std::to_string(query) + " " + std::to_string(id));
        return 22;
    }
    void FileDetailRequest(uint16_t serial, uint32_t id) override
    {
        calls.push_back("file " + std::to_string(serial) + " " + std::to_string(id));
    }
    std::vector<std::string> calls;
};

TEST_F(CGameStateFixture, ActorRequestsGoThroughTheInstalledConnection)
{
    // Without a connection nothing is sent: every serial has bit 15 set.
    EXPECT_EQ(task->SendDetailRequest(false, 300, 7), 0xFFFF);
    EXPECT_EQ(task->SendPositionQuery(26, 300), 0xFFFF);
    // Filing has no result to check; without a connection the call just has to return.
    task->FileDetailRequest(5, 300);

    CRecordingConnection connection;
    task->SetConnection(&connection);
    // Actors send through the world interface. The fixture installed the task there, so these
    // calls take the same path as an actor's own requests.
    IActorWorld& world = GetActorWorld();
    EXPECT_EQ(world.SendDetailRequest(false, 300, 7), 21);
    EXPECT_EQ(world.SendDetailRequest(true, 301, 8), 21);
    EXPECT_EQ(world.SendPositionQuery(48, 302), 22);
    world.FileDetailRequest(21, 300);
    EXPECT_EQ(connection.calls, (std::vector<std::string>{"character 300 7", "object 301 8", "query 48 302",
                                                         "file 21 300"}));
    // The task holds only a pointer to this local connection, so it is taken out again before the
    // connection goes out of scope.
    task->SetConnection(nullptr);
    EXPECT_EQ(task->SendDetailRequest(false, 300, 7), 0xFFFF);
    EXPECT_EQ(connection.calls.size(), 4u);
}

TEST(GameStateKeepAlive, ThirtySecondsIsStillAlive)
{
    // The limit is in milliseconds and belongs to the living side: 30000 is still alive, 30001 is
    // lost.
    EXPECT_FALSE(CGameStateTask::IsKeepAliveLost(0));
    EXPECT_FALSE(CGameStateTask::IsKeepAliveLost(30000));
    EXPECT_TRUE(CGameStateTask::IsKeepAliveLost(30001));
}

TEST(CharName, SetCutsTheFamilyPartAndFillsUpWithTheGivenPart)
{
    // A stored name has room for 21 units. A family part of 25 letters is cut to 21 and leaves no
    // room for the given part; "Abcde" takes 5 and leaves 16 digits. The count is the length of
    // the stored family part, so it is 0 for "Solo".
    struct {
        const wchar_t* family;
        const wchar_t* given;
        const wchar_t* stored;
        int16_t count;
    } cases[] = {
        {L"ABCDEFGHIJKLMNOPQRSTUVWXY", L"zz", L"ABCDEFGHIJKLMNOPQRSTU", 21},
        {L"Abcde", L"123456789012345678901234567890", L"Abcde1234567890123456", 5},
        {L"", L"Solo", L"Solo", 0},
    };
    for (const auto& c : cases) {
        S_CHAR_NAME name;
        name.Set(c.family, c.given);
        EXPECT_EQ(std::wstring(name.text), std::wstring(c.stored));
        EXPECT_EQ(name.firstCount, c.count);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
