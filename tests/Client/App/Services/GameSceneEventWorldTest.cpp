// The scene-event task over the game's own world: the actors of the game state count the
// sequences that refer to them while the sequences live.
#include "Client/Actor/Actor.h"
#include "Client/App/Services/GameSceneEventWorld.h"
#include "Client/Base/GameClock.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/SceneEvents/SceneEventTask.h"
#include "Client/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kActor = 0x01000100u;
constexpr uint32_t kOther = 0x01000101u;

// Runs a real scene-event task over the game state's actors, so the counts checked are the ones
// the actors themselves hold in m_nSceneEventRefs.
class GameSceneEventWorldTest : public CTaskTreeTest {
public:   // the table's steps reach the fixture through a reference
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        m_Task.SetWorld(&m_World);
        m_Task.ResetEvents();
    }
    void TearDown() override
    {
        // Sequences end while the world is still set and their actors still exist; only then is
        // the world detached and the actors removed.
        m_Task.ResetEvents();
        m_Task.SetWorld(nullptr);
        g_GameStateTask.RemoveActor(kActor);
        g_GameStateTask.RemoveActor(kOther);
        CTaskTreeTest::TearDown();
    }
    // A kind-5 notice: action row 1, effects at 1.0 s and 3.0 s.
    void Notice(uint32_t actor)
    {
        S_SCENE_EVENT_NOTICE n;
        n.nKind = 5;
        n.nActorId = actor;
        // The last value of each effect's group is its time in tenths of a second: 10 gives 1.0 s
        // and 30 gives 3.0 s.
        const uint32_t values[7] = {1, 0, 3, 4, 10, 6, 30};
        for (int i = 0; i < 7; ++i)
            n.anValues[i] = values[i];
        m_Task.OnSceneEvent(n);
    }
    void Run(float seconds)
    {
        // Run(5.2f) makes about 52 updates of 0.1 s; the 0.2 s beyond the five-second life absorbs
        // the rounding of the summed floats.
        for (float t = 0.0f; t < seconds; t += 0.1f) {
            // UpdateState takes no time argument, so the frame delta has to be stored before each
            // call.
            StoreFrameDelta(0.1f);
            m_Task.UpdateState();
        }
    }
    // Gives -1 for an absent actor, which keeps it apart from a present actor with a count of 0.
    static int32_t References(uint32_t id)
    {
        const CActor* actor = g_GameStateTask.FindActor(id);
        return actor ? actor->m_nSceneEventRefs : -1;
    }

    CSceneEventTask m_Task;
    CGameSceneEventWorld m_World;
};

} // namespace

TEST_F(GameSceneEventWorldTest, SequencesCountOnTheirActorWhileTheyLive)
{
    const struct Case {
        const char* name;
        std::function<void(GameSceneEventWorldTest&)> run;
        int32_t actorRefs;   // kActor afterwards; -1: not in the actor map
        int32_t otherRefs;   // kOther afterwards
        size_t events;
    } cases[] = {
        {"one notice: +1", [](GameSceneEventWorldTest& t) { t.Notice(kActor); }, 1, 0, 1},
        {"two notices, one actor: +2",
         [](GameSceneEventWorldTest& t) {
             t.Notice(kActor);
             t.Notice(kActor);
         },
         2, 0, 2},
        {"each actor its own",
         [](GameSceneEventWorldTest& t) {
             t.Notice(kActor);
             t.Notice(kOther);
             t.Notice(kOther);
         },
         1, 2, 3},
        {"the sequence ends after five seconds: -1",
         [](GameSceneEventWorldTest& t) {
             t.Notice(kActor);
             t.Run(5.2f);
         },
         0, 0, 0},
        {"an unknown actor gets no sequence", [](GameSceneEventWorldTest& t) { t.Notice(0x01000999u); }, 0, 0, 0},
        {"the actor gone before the end: nothing to take from",
         [](GameSceneEventWorldTest& t) {
             t.Notice(kActor);
             // The sequence outlives its actor here; it must still run out and leave the event
             // count at 0.
             g_GameStateTask.RemoveActor(kActor);
             t.Run(5.2f);
         },
         -1, 0, 0},
        {"gone and made again before the end: the new actor stays at 0",
         [](GameSceneEventWorldTest& t) {
             t.Notice(kActor);
             g_GameStateTask.RemoveActor(kActor);
             // The new actor has the old id but never had the old sequence's reference. Taking one
             // off by id alone would bring its count from 0 to -1.
             g_GameStateTask.FindOrCreateActor(kActor);
             t.Run(5.2f);
         },
         0, 0, 0},
        {"the task's reset ends every sequence",
         [](GameSceneEventWorldTest& t) {
             t.Notice(kActor);
             t.Notice(kOther);
             // No time passes in this case, so the references must be given back by the reset
             // itself.
             t.m_Task.ResetEvents();
         },
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases leave sequences alive, such as the two of "two notices, one actor". They are
        // ended before the actors are replaced, so each case starts with no events and with fresh
        // actors.
        m_Task.ResetEvents();
        g_GameStateTask.RemoveActor(kActor);
        g_GameStateTask.RemoveActor(kOther);
        ASSERT_NE(g_GameStateTask.FindOrCreateActor(kActor), nullptr);
        ASSERT_NE(g_GameStateTask.FindOrCreateActor(kOther), nullptr);
        c.run(*this);
        EXPECT_EQ(References(kActor), c.actorRefs);
        EXPECT_EQ(References(kOther), c.otherRefs);
        EXPECT_EQ(m_Task.GetEventCount(), c.events);
    }
}

}  // namespace CALYXO_TEST_FILE
