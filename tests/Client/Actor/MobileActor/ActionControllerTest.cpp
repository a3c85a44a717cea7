// The action controller on a real character with a model that knows a set of motions and
// motion rules the test scripts.
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Client/Actor/MobileActor/ActionController.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Looks/LookTables.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Data/GameTableSet.h"
#include "tools/DataBuilder/Characters/SampleLooks.h"
#include "Client/Actor/ModelVisualTestSupport.h"

namespace CALYXO_TEST_FILE {

namespace {

// A model that has the motions listed in `known` (any mode) and records what it is given.
class CKnownMotionsModel : public CActorModel {
public:
    CKnownMotionsModel() : CActorModel(1, 0) {}
    bool FindMotion(int32_t group, int32_t id, int32_t) const override { return known.count({group, id}) != 0; }
    // Notes the request before passing it on, so a call counts whatever the base model makes of
    // it. The user value names the queue node; tests hand it back through OnMotionEnd.
    int32_t PlayActionMotion(int32_t group, int32_t id, int32_t mode, int32_t user) override
    {
        played.push_back({group, id, mode, user});
        return CActorModel::PlayActionMotion(group, id, mode, user);
    }
    std::set<std::pair<int32_t, int32_t>> known;
    struct S_GIVEN {
        int32_t group, id, mode, user;
    };
    std::vector<S_GIVEN> played;
};

// Installs itself as the global rules on construction and puts the previous ones back on
// destruction, so instances must end in the reverse order of their creation. By default there are
// no transitions, no persistent motions, and interruptions are allowed.
class CScriptedRules : public IActionMotionRules {
public:
    CScriptedRules() { m_pPrevious = SetActionMotionRules(this); }
    ~CScriptedRules() override { SetActionMotionRules(m_pPrevious); }
    bool FindTransition(const int32_t*, const int32_t* to, S_MOTION_TRANSITION& out) const override
    {
        // Only the target's group decides; the motion being left is ignored.
        if (to[0] != transitionTo)
            return false;
        out = transition;
        return true;
    }
    bool MayInterrupt(const int32_t*, const int32_t*) const override { return interrupt; }
    bool IsPersistentMotion(int32_t group, int32_t, int32_t) const override { return group == persistentGroup; }

    int32_t transitionTo = -1;
    S_MOTION_TRANSITION transition;
    bool interrupt = true;
    int32_t persistentGroup = -1;

private:
    IActionMotionRules* m_pPrevious = nullptr;
};

// Member order matters: the rules are in place before the character exists and outlast it, and the
// model and its visual are built before the character that points to them.
class ActionControllerTest : public ::testing::Test {
protected:
    ActionControllerTest() : m_Visual(&m_Model), m_Npc(static_cast<int32_t>(0x81000100u))
    {
        m_Npc.m_pVisual = &m_Visual;
        m_Npc.m_nStateWord = 0x1A00;   // standing, idle stance
        // Group 349 is left out on purpose of this set; the test that needs it adds it, since a
        // motion the model lacks is skipped instead of queued.
        for (int32_t group : {10, 42, 49, 100, 150, 38, 56, 59, 64, 66, 69, 320, 321, 322, 323, 324})
            for (int32_t id : {1, 5, 6, 7, 8})
                m_Model.known.insert({group, id});
    }
    CActionController& Controller() { return *static_cast<CActionController*>(m_Npc.GetActionController()); }
    // Index 3 reads the last queued motion, while index 0 reads the marker, the motion being
    // played. They differ when a return motion waits behind a one-shot.
    std::tuple<int32_t, int32_t> Tail() { return {Controller().GetGroup(3), Controller().GetId(3)}; }

    CScriptedRules m_Rules;
    CKnownMotionsModel m_Model;
    CModelVisual m_Visual;
    CCharacterKind3 m_Npc;
};

// The controller's own rules over a model data set that holds the sample interruption rules.
class CSampleRulesLooks : public IActorLookTables {
public:
    CSampleRulesLooks()
    {
        // Goes through the written file form instead of filling the table directly, so the loader
        // is exercised too. The result is kept in loaded because a constructor cannot use ASSERT
        // macros.
        const std::vector<uint8_t> file = tools::WriteMotionInterruptRules(tools::SampleMotionInterruptRules());
        loaded = set.m_InterruptRules.Load(file.data(), file.size());
        m_pPrevious = SetActorLookTables(this);
    }
    ~CSampleRulesLooks() override { SetActorLookTables(m_pPrevious); }
    const CGameTableSet* GetTableSet() const override { return &set; }

    CGameTableSet set;
    int32_t loaded = 0;

private:
    IActorLookTables* m_pPrevious = nullptr;
};

// Leaves MayInterrupt to the base class, unlike CScriptedRules, so the interruption answer comes
// from the base rules while transitions and persistent motions are switched off.
class CTableRules : public IActionMotionRules {
public:
    CTableRules() { m_pPrevious = SetActionMotionRules(this); }
    ~CTableRules() override { SetActionMotionRules(m_pPrevious); }
    bool FindTransition(const int32_t*, const int32_t*, S_MOTION_TRANSITION&) const override { return false; }
    bool IsPersistentMotion(int32_t, int32_t, int32_t) const override { return false; }

private:
    IActionMotionRules* m_pPrevious = nullptr;
};

TEST_F(ActionControllerTest, TheSampleRulesKeepASitterSeatedThroughAWalkAndLetABlowCutTheIdle)
{
    // Takes over from the fixture's m_Rules until the end of the test, when looks and then rules
    // are destroyed and the scripted rules return.
    CTableRules rules;
    CSampleRulesLooks looks;
    ASSERT_EQ(1, looks.loaded);
    m_Model.known.insert({349, 6});
    struct S_CASE {
        int32_t playing[3];
        int32_t request[3];
        int32_t result;
        int32_t tailGroup;
    };
    const S_CASE cases[] = {
        {{42, 6, 1}, {69, 8, 0}, 0, 42},    // the walk is refused, the sitter stays
        {{42, 6, 1}, {59, 8, 0}, 0, 42},    // so is a run
        {{42, 6, 0}, {69, 8, 0}, 1, 69},    // a standing idle walks off
        {{42, 6, 0}, {349, 6, 0}, 1, 349},  // a blow cuts off the idle
        {{42, 6, 1}, {42, 6, 0}, 1, 42},    // standing up is allowed
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playing[2] << " " << c.request[0]);
        // Drops the queue left by the previous case, so the starting motion is not itself judged
        // against that case's last request.
        Controller().Reset();
        ASSERT_EQ(1, Controller().Play(c.playing[0], c.playing[1], c.playing[2], 0));
        EXPECT_EQ(c.result, Controller().Play(c.request[0], c.request[1], c.request[2], 0));
        EXPECT_EQ(c.tailGroup, Controller().GetGroup(0));
    }
}

TEST_F(ActionControllerTest, RequestingTheQueuedTailAgainChangesNothingUnlessForced)
{
    CActionController& c = Controller();
    ASSERT_EQ(1, c.Play(10, 1, 0, 0));
    // Counted after the first request, so the comparisons below see only what the repeated ones
    // send to the model.
    const size_t given = m_Model.played.size();
    EXPECT_EQ(1, c.Play(10, 1, 0, 0));
    EXPECT_EQ(given, m_Model.played.size());
    EXPECT_EQ(1, c.CountQueued());
    EXPECT_EQ(1, c.Play(10, 1, 0, 1));   // flag bit 0 plays it again
    EXPECT_EQ(given + 1, m_Model.played.size());
}

TEST_F(ActionControllerTest, OneShotMotionsReturnToTheDefaultGroupOfTheirIdOrThePersistentMotion)
{
    struct S_CASE {
        int32_t persistentGroup, persistentId, requestId, backGroup, backId;
    } cases[] = {
        {0, 0, 6, 42, 6},    // nothing persistent: the idle
        {10, 6, 6, 10, 6},   // the persistent motion shares the id: back to it
        {10, 1, 6, 42, 6},   // another id with a default group: that group
        {10, 1, 5, 38, 5},
        {10, 1, 7, 10, 1},   // an id without a default group: the persistent motion
    };
    for (const S_CASE& k : cases) {
        SCOPED_TRACE(k.requestId);
        // Order matters here: the queue is reset first, then the persistent group is set, and only
        // then is the persistent motion played, with the force flag, so the one-shot below has
        // something to return to.
        Controller().Reset();
        m_Rules.persistentGroup = k.persistentGroup;
        if (k.persistentGroup != 0)
            Controller().Play(k.persistentGroup, k.persistentId, 0, 1);
        ASSERT_EQ(1, Controller().Play(100, k.requestId, 0, 0));
        EXPECT_EQ(100, Controller().GetGroup(0));   // the marker is the request
        EXPECT_EQ(std::make_tuple(k.backGroup, k.backId), Tail());
    }
}

TEST_F(ActionControllerTest, TransitionsPlayFirstAndTakeAtMostFiveMotions)
{
    m_Rules.transitionTo = 10;
    m_Rules.transition.nCount = 9;   // more than an entry holds
    for (auto& motion : m_Rules.transition.aMotions) {
        motion[0] = 42;
        motion[1] = 5;
        motion[2] = 0;
    }
    ASSERT_EQ(1, Controller().Play(10, 1, 0, 0));
    // Five transition motions are taken out of the nine claimed, plus the request itself: 5 + 1 =
    // 6. The request stays at the tail, and five end reports bring it to the front.
    EXPECT_EQ(6, Controller().CountQueued());
    EXPECT_EQ(42, Controller().GetGroup(1));
    EXPECT_EQ(10, Controller().GetGroup(3));
    // Each end report moves the queue on to the next motion.
    for (int32_t i = 0; i < 5; ++i)
        Controller().OnMotionEnd(m_Model.played.back().user);
    EXPECT_EQ(10, m_Model.played.back().group);
    EXPECT_EQ(1, Controller().CountQueued());
}

TEST_F(ActionControllerTest, MotionsTheModelLacksAreSkippedButRecordedAsTheBaseMotion)
{
    // With nothing known, the request is accepted but leaves no node in the queue. The model is
    // given the idle group 42 with kNoNode instead, so no queue node is tied to that motion.
    m_Model.known.clear();
    EXPECT_EQ(1, Controller().Play(10, 1, 0, 0));
    EXPECT_EQ(0, Controller().CountQueued());
    EXPECT_EQ(10, Controller().GetGroup(4));
    EXPECT_EQ(1, Controller().GetId(4));
    ASSERT_FALSE(m_Model.played.empty());
    EXPECT_EQ(42, m_Model.played.back().group);
    EXPECT_EQ(CActionController::kNoNode, m_Model.played.back().user);
}

TEST_F(ActionControllerTest, RefusedInterruptionsQueueBehindAOneShotMotionOnly)
{
    // A one-shot takes two nodes, itself and its return motion. The refused group 10 request
    // replaces the second one, so the count stays at 2 rather than growing to 3.
    ASSERT_EQ(1, Controller().Play(100, 1, 0, 0));
    m_Rules.interrupt = false;
    EXPECT_EQ(0, Controller().Play(150, 1, 0, 0));   // a one-shot cannot wait behind another
    EXPECT_EQ(1, Controller().Play(10, 1, 0, 0));
    EXPECT_EQ(100, Controller().GetGroup(0));   // the marker stays on the one-shot
    EXPECT_EQ(std::make_tuple(10, 1), Tail());  // in place of its return motion
    EXPECT_EQ(2, Controller().CountQueued());
    EXPECT_NE(0u, Controller().GetStateFlags() & CActionController::kBehindOneShot);
}

TEST_F(ActionControllerTest, AnExhaustedPoolEmptiesTheQueueAndRefuses)
{
    std::vector<CActionController*> hoarders;
    // All controllers draw from one shared pool, so spare ones can use it up. The loop ends only
    // because new controllers keep taking nodes.
    while (CActionController::CountFreeNodes() > 0) {
        hoarders.push_back(new CActionController());
        hoarders.back()->Play(10, 1 + static_cast<int32_t>(hoarders.size() % 2), 0, 0);
        hoarders.back()->Play(20, 1, 0, 2);   // no model: the nodes stay queued
    }
    Controller().ClearQueue();
    EXPECT_EQ(0, Controller().Play(10, 1, 0, 0));
    EXPECT_EQ(0, Controller().CountQueued());
    for (CActionController* c : hoarders)
        delete c;
    // Deleting a controller gives its nodes back. The full pool size is reached only because the
    // fixture's own controller was left with an empty queue.
    EXPECT_EQ(CActionController::kPoolSize, CActionController::CountFreeNodes());
}

TEST_F(ActionControllerTest, IdleVariantsStartAtOnceOrAfterTwentyToTwentyNineSecondsByLookSource)
{
    struct S_CASE {
        int32_t lookSource;
        float quiet;    // seconds certainly without a variant
        float within;   // seconds by which one has started
    } cases[] = {{2, 0.0f, 0.001f}, {3, 0.0f, 0.001f}, {0, 19.9f, 29.1f}};
    // For look source 0 the first step goes to 19.9 seconds, still idle, and the second adds 9.2
    // to reach 29.1, past the longest wait. The other sources have no quiet time, so their first
    // step must already start a variant.
    for (const S_CASE& k : cases) {
        SCOPED_TRACE(k.lookSource);
        m_Npc.m_Base.nLookSource = k.lookSource;
        Controller().Reset();
        ASSERT_EQ(42, Controller().GetGroup(3));
        ASSERT_NE(0u, Controller().GetStateFlags() & CActionController::kIdleVariants);
        if (k.quiet > 0.0f) {
            Controller().Update(k.quiet);
            EXPECT_EQ(42, Controller().GetGroup(0));
        }
        Controller().Update(k.within - k.quiet);
        // Which variant gets picked is not fixed, so the test accepts the whole range from 320 to
        // 324.
        EXPECT_GE(Controller().GetGroup(0), 320);
        EXPECT_LE(Controller().GetGroup(0), 324);
        EXPECT_NE(0u, Controller().GetStateFlags() & CActionController::kVariantPlaying);
    }
}

TEST_F(ActionControllerTest, AnOrdinaryRequestEndsTheIdleVariants)
{
    // Look source 2 starts a variant without waiting, so a step of 0.01 seconds is enough to have
    // one playing.
    m_Npc.m_Base.nLookSource = 2;
    Controller().Reset();
    Controller().Update(0.01f);
    ASSERT_NE(0u, Controller().GetStateFlags() & CActionController::kVariantPlaying);
    Controller().Play(10, 1, 0, 0);
    EXPECT_EQ(0u, Controller().GetStateFlags() & (CActionController::kIdleVariants | CActionController::kVariantPlaying));
}

TEST_F(ActionControllerTest, TheReviveFadeRunsOutInPointFourSecondsAndBackInPointSix)
{
    Controller().Play(10, 1, 0, 0);
    Controller().StartReviveFade();
    // The return value is 1 even though nothing is queued, so callers cannot tell from it that the
    // request was dropped; the unchanged tail shows it.
    EXPECT_EQ(1, Controller().Play(10, 5, 0, 0));   // ignored while reviving
    EXPECT_EQ(std::make_tuple(10, 1), Tail());
    // Fading out, 0.2 of 0.4 seconds leaves 0.5 and the next 0.2 leaves 0. Coming back, 0.3 of 0.6
    // seconds gives 0.5 and the last step 1. Current and target opacity are expected to move
    // together.
    const struct {
        float dt, opacity;
        int32_t phase;
    } steps[] = {{0.2f, 0.5f, 0}, {0.2f, 0.0f, 1}, {0.3f, 0.5f, 1}, {0.3f, 1.0f, 1}};
    for (const auto& s : steps) {
        Controller().Update(s.dt);
        EXPECT_NEAR(s.opacity, m_Model.m_fOpacity, 1e-4f);
        EXPECT_NEAR(s.opacity, m_Model.m_fTargetOpacity, 1e-4f);
    }
    EXPECT_EQ(42, Controller().GetGroup(3));   // the idle restarted while faded out
    EXPECT_EQ(0u, Controller().GetStateFlags() & CActionController::kReviving);
}

TEST_F(ActionControllerTest, TheDeathMotionEndsTheReviveFadeAndPlays)
{
    Controller().StartReviveFade();
    // A quarter of the way through the fade-out, so the model is partly transparent when the death
    // motion arrives and the target opacity has to be set back to 1.
    Controller().Update(0.1f);
    ASSERT_EQ(1, Controller().Play(49, 7, 1, 0));
    EXPECT_EQ(0u, Controller().GetStateFlags() & CActionController::kReviving);
    EXPECT_EQ(1.0f, m_Model.m_fTargetOpacity);
    EXPECT_EQ(std::make_tuple(49, 7), Tail());
    // Dead with the death motion queued: further requests are refused.
    m_Npc.m_nStateWord = (m_Npc.m_nStateWord & ~0x300u) | 0x100u;
    // Clearing the 0x300 bits and setting 0x100 turns the state word 0x1A00 into 0x1900. The same
    // request is accepted in other tests, so the refusal comes from the dead state together with
    // the queued death motion.
    EXPECT_EQ(0, Controller().Play(10, 1, 0, 0));
}

TEST_F(ActionControllerTest, MoveGroupsMapToTheirMainGroupWithIdEight)
{
    // Pairs of requested group and expected group. Group 64 maps to itself, which shows that a
    // main group passes through unchanged.
    const int32_t cases[][2] = {{57, 56}, {61, 59}, {68, 66}, {70, 69}, {64, 64}};
    for (const auto& k : cases) {
        Controller().PlayMove(k[0]);
        EXPECT_EQ(k[1], Controller().GetGroup(3));
        EXPECT_EQ(8, Controller().GetId(3));
    }
}

TEST_F(ActionControllerTest, WithoutAModelTheStartWaitsForOne)
{
    m_Visual.ClearModel();
    Controller().Play(10, 1, 0, 0);
    EXPECT_NE(0u, Controller().GetStateFlags() & CActionController::kStartPending);
    // Assigned in place, so the character's m_pVisual pointer stays valid and the next Update
    // finds the model. The request made without one was kept and is played now, without being
    // asked for again.
    m_Visual = CModelVisual(&m_Model);
    Controller().Update(0.016f);
    EXPECT_EQ(0u, Controller().GetStateFlags() & CActionController::kStartPending);
    ASSERT_FALSE(m_Model.played.empty());
    EXPECT_EQ(10, m_Model.played.back().group);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
