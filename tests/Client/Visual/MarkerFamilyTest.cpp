// The markers on a real effect-command task: which ring the selected and second targets get and
// where it lies, click markers and their 20 slots, ally rings, timed spot effects, the area
// marker's two sizes and colours, the small ground and state effects of the same commands, and
// the destination ring through the game's own marker world and player controller.
#include "EffectFamilyFixture.h"

#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/UI/UIManagerLinks.h"

#include <cmath>
#include <set>

namespace CALYXO_TEST_FILE {

using namespace effect_test;

namespace {

// Commands are sent to a real effect task over a fake marker world, frames are run, and the tests
// then read which markers were updated, where they stand and which effects are still alive. Most
// effects change in two steps: a command stores a request or starts an effect, and the next frame
// places, counts down or drops it. The updated flags gather until cleared, so they are cleared
// right before the frame that is judged. The last fixture replaces the fake world with the game's
// own, so the destination ring follows the real player controller.
constexpr int32_t kTalker = 0x01000011;
constexpr int32_t kOther = 0x01000012;
constexpr int32_t kKind3 = 0x41000002;

using Marker = CMarkerFamily::EMarker;

class MarkerCommands : public EffectFamilyTest {
protected:
    // Returns the indices of the markers updated since the last ClearUpdatedFlags. Comparing whole
    // sets also catches a ring that should not have been drawn.
    std::set<int> UpdatedMarkers()
    {
        std::set<int> out;
        for (int i = 0; i < CMarkerFamily::MARKER_COUNT; ++i) {
            if (Updated(Markers().GetMarker(i)))
                out.insert(i);
        }
        return out;
    }
    // Slot 0 is the selected target and slot 1 the second one. An id of 0 means no target.
    void Target(int which, int32_t id, int32_t flagWord = 0)
    {
        m_World.targets[which].nId = id;
        m_World.targets[which].nType = 1;
        m_World.targets[which].nFlagWord = flagWord;
    }
};

} // namespace

TEST_F(MarkerCommands, EveryMarkerIsMadeAtInitAndDrawnOnlyWhenUpdated)
{
    for (int i = 0; i < CMarkerFamily::MARKER_COUNT; ++i) {
        ASSERT_NE(nullptr, Markers().GetMarker(i)) << i;
        // Made and visible are separate states: the markers exist from the start, but none is
        // visible or updated until something asks for it.
        EXPECT_EQ(0, Markers().GetMarker(i)->m_nVisible) << i;
    }
    ClearUpdatedFlags();
    Frame(0.1f);
    EXPECT_TRUE(UpdatedMarkers().empty());
}

TEST_F(MarkerCommands, TheRingUnderTheTargetFollowsItsRelationAndFlagWord)
{
    const struct {
        const char* name;
        int32_t first, second, flagWord, hostile, kind, state;
        std::set<int> rings;
    } kCases[] = {
        {"friendly talker", kTalker, 0, 0, 0, 2, 0, {Marker::MARKER_FRIENDLY}},
        {"hostile talker", kTalker, 0, 0, 1, 2, 0, {Marker::MARKER_HOSTILE}},
        {"flag word, friendly", kTalker, 0, 1, 0, 2, 0, {Marker::MARKER_MARKED}},
        {"flag word, hostile", kTalker, 0, 5, 1, 2, 0, {Marker::MARKER_MARKED}},
        {"target also second", kTalker, kTalker, 0, 1, 2, 0, {Marker::MARKER_SECOND}},
        {"two targets", kTalker, kOther, 0, 0, 2, 0, {Marker::MARKER_FRIENDLY, Marker::MARKER_SECOND}},
        {"kind 3 in state 37", kKind3, 0, 0, 0, 3, 37, {}},
        {"kind 3 in another state", kKind3, 0, 0, 0, 3, 36, {Marker::MARKER_FRIENDLY}},
        {"actor gone", 0x01000099, 0, 0, 0, 2, 0, {}},
        {"no target", 0, 0, 0, 0, 2, 0, {}},
    };
    for (const auto& c : kCases) {
        m_World.actors.clear();
        // For the missing actor the world gets the talker instead, so the target's id finds
        // nothing. In the row without a target an actor with id 0 does exist, and it still gets no
        // ring.
        S_MARKER_ACTOR& a = m_World.AddActor(c.first == 0x01000099 ? kTalker : c.first, c.kind);
        a.nHostile = c.hostile;
        a.nStateWord = c.state;
        // The second actor is present in every case, so whether it gets a ring depends on the
        // target slot alone.
        m_World.AddActor(kOther, 2);
        Target(0, c.first, c.flagWord);
        Target(1, c.second);
        ClearUpdatedFlags();
        Frame(0.1f);
        EXPECT_EQ(c.rings, UpdatedMarkers()) << c.name;
    }
}

TEST_F(MarkerCommands, TheRingLiesOnTheGroundScaledOnTheGroundPlaneOrFlatAboveTheFeetOnASteepSlope)
{
    const struct {
        const char* name;
        float scale, ground, rowY, x;
    } kCases[] = {
        {"ground under the feet", 2.0f, 25.0f, 25.0f, 2.0f},
        {"small target keeps scale 1", 0.5f, 20.0f, 20.0f, 1.0f},
        {"ground 49 below", 1.0f, -29.0f, -29.0f, 1.0f},
        {"ground 50 below: flat above the feet", 1.0f, -30.0f, 21.0f, 1.0f},
        {"ground 60 above: flat above the feet", 3.0f, 80.0f, 21.0f, 3.0f},
    };
    m_World.AddActor(kTalker, 2);
    Target(0, kTalker);
    for (const auto& c : kCases) {
        m_World.fScale = c.scale;
        m_World.fGround = c.ground;
        m_World.vGroundNormal = {0.0f, 0.0f, 0.0f, 0.0f}; // near zero counts as straight up
        const S_MATRIX44 m = Markers().ComputeTargetMarkerMatrix(0);
        // Only the size is compared, because the first axis built from an upright normal points
        // along negative x.
        EXPECT_FLOAT_EQ(c.x, std::fabs(m.m[0][0])) << c.name;
        EXPECT_FLOAT_EQ(1.0f, m.m[1][1]) << c.name;  // the normal is not scaled
        EXPECT_FLOAT_EQ(c.x, std::fabs(m.m[2][2])) << c.name;
        EXPECT_FLOAT_EQ(100.0f, m.m[3][0]) << c.name;
        EXPECT_FLOAT_EQ(c.rowY, m.m[3][1]) << c.name;
        EXPECT_FLOAT_EQ(300.0f, m.m[3][2]) << c.name;
    }
}

TEST_F(MarkerCommands, AClickKeyRepeatsInItsSlotAndA21stKeyIsIgnored)
{
    // Keys 1 to 20 fill slots 0 to 19 in order, and each slot gets an effect of its own, as the
    // set of 20 handles shows.
    for (int32_t key = 1; key <= 20; ++key)
        Command(48, key, FloatToPayload(10.0f * key), FloatToPayload(0.0f), FloatToPayload(5.0f));
    std::set<uint32_t> handles;
    for (int slot = 0; slot < CMarkerFamily::kClickSlots; ++slot) {
        EXPECT_EQ(slot + 1, Markers().GetClickKey(slot));
        ASSERT_NE(nullptr, Instance(Markers().GetClickHandle(slot)));
        handles.insert(Markers().GetClickHandle(slot));
    }
    EXPECT_EQ(20u, handles.size());
    const size_t live = m_Task.GetLiveCount();

    // With all slots taken a new key starts no effect and pushes none out.
    Command(48, 21, FloatToPayload(1.0f), FloatToPayload(0.0f), FloatToPayload(1.0f));
    EXPECT_EQ(live, m_Task.GetLiveCount());

    // Each click lasts one second, so 0.4 is left everywhere. Repeating key 5 finds its slot
    // again, keeps the same effect and sets that slot alone back to 1.
    Frame(0.6f);
    const uint32_t fifth = Markers().GetClickHandle(4);
    Command(48, 5, FloatToPayload(70.0f), FloatToPayload(4.0f), FloatToPayload(80.0f));
    EXPECT_EQ(fifth, Markers().GetClickHandle(4));
    EXPECT_FLOAT_EQ(1.0f, Markers().GetClickSeconds(4));
    EXPECT_FLOAT_EQ(0.4f, Markers().GetClickSeconds(3));

    // Another half second uses up the 0.4 of the other slots and frees them, while slot 4 still
    // has 0.5 left.
    Frame(0.5f);
    for (int slot = 0; slot < CMarkerFamily::kClickSlots; ++slot)
        EXPECT_EQ(slot == 4 ? 5 : 0, Markers().GetClickKey(slot)) << slot;
}

TEST_F(MarkerCommands, AnAllyRingShowsForFiveSecondsInItsSlotAndOtherSlotsAreIgnored)
{
    m_World.AddActor(kTalker, 2);
    Command(40, 3, 12345, kTalker);
    EXPECT_FLOAT_EQ(5.0f, Markers().GetAllySeconds(3));
    EXPECT_EQ(kTalker, Markers().GetAllyActor(3));
    // Slot numbers outside the range are dropped. The loop looks through all slots to show that
    // the number was not clamped or wrapped into a valid one.
    for (int32_t slot : {5, -1, 100}) {
        Command(40, slot, 0, kOther);
        for (int i = 0; i < CMarkerFamily::kAllySlots; ++i)
            EXPECT_NE(kOther, Markers().GetAllyActor(i)) << slot;
    }
    int frames = 0;
    // Five seconds in steps of 0.5 make ten drawn frames. The frame that uses up the last half
    // second still draws, and the eleventh does not. The limit of 20 stops the loop should the
    // ring never end.
    for (;;) {
        ClearUpdatedFlags();
        Frame(0.5f);
        if (!Updated(Markers().GetMarker(Marker::MARKER_ALLY_FIRST + 3)))
            break;
        ++frames;
        ASSERT_LT(frames, 20);
    }
    EXPECT_EQ(10, frames);
    EXPECT_TRUE(UpdatedMarkers().empty());
}

TEST_F(MarkerCommands, TheAreaMarkerPicksItsSizeByRadiusAndShowsOnlyAfterItsCommand)
{
    const struct {
        int32_t radius;
        // Radius 1000 is the last small one and 1001 the first large one. The third case goes back
        // to small after large, so the choice is made anew by each command.
        int mode;
    } kCases[] = {{1000, CMarkerFamily::AREA_SMALL}, {1001, CMarkerFamily::AREA_LARGE}, {300, CMarkerFamily::AREA_SMALL}};
    for (const auto& c : kCases) {
        Command(58, 10, 20, 30, c.radius, 0);
        EXPECT_EQ(c.mode, Markers().GetAreaMode()) << c.radius;
        ClearUpdatedFlags();
        Frame(0.1f);
        EXPECT_TRUE(Updated(Markers().GetAreaInstance(c.mode))) << c.radius;
        // Drawing uses up the request. To keep the area shown, the command has to come again
        // before each frame.
        EXPECT_EQ(CMarkerFamily::AREA_NONE, Markers().GetAreaMode());
        ClearUpdatedFlags();
        Frame(0.1f);
        EXPECT_FALSE(Updated(Markers().GetAreaInstance(c.mode))) << "one frame after the last command";
    }
}

TEST_F(MarkerCommands, TheAreaMarkersParticlesLieOnTheGroundScaledAboutItsCentreByTheShownSize)
{
    // Both area instances carry the family's position hook from init.
    qel2::IParticlePositionHook* hooks[2] = {};
    for (int mode : {CMarkerFamily::AREA_LARGE, CMarkerFamily::AREA_SMALL}) {
        CLoopElement* element = CFakeEffectGraphics::Element(Markers().GetAreaInstance(mode));
        ASSERT_NE(nullptr, element) << mode;
        // The array is indexed by mode minus one. Both sizes must answer the same hook, so the
        // cases below can call the first one for either size.
        hooks[mode - 1] = qel2::GetParticlePositionHook(element->m_anActivation[0]);
        ASSERT_NE(nullptr, hooks[mode - 1]) << mode;
    }
    EXPECT_EQ(hooks[0], hooks[1]);
    // The id is taken now because the hook must still be looked up by it after the reset.
    const uint32_t id = CFakeEffectGraphics::Element(Markers().GetAreaInstance(1))->m_anActivation[0];

    m_World.fGround = 25.0f;
    const struct {
        const char* name;
        int32_t radius;   // 0: no command this frame
        float x, z;
    } kCases[] = {
        {"large, radius 3000: twice as far out", 3000, 120.0f, 180.0f},
        {"small, radius 350: half as far", 350, 105.0f, 195.0f},
        {"small, radius 700: as placed", 700, 110.0f, 190.0f},
        {"no area shown: as placed", 0, 110.0f, 190.0f},
    };
    for (const auto& c : kCases) {
        // A command is enough to set centre and scale, without a frame. In the last case the frame
        // uses up the area left by the case before, so the particle keeps its x and z.
        if (c.radius != 0)
            Command(58, 100, 7, 200, c.radius, 0);
        else
            Frame(0.1f);
        S_VECTOR4 particle = {110.0f, 900.0f, 190.0f, 1.0f};
        hooks[0]->PlaceParticle(particle, 0);
        EXPECT_FLOAT_EQ(c.x, particle.x) << c.name;
        // The particle's own height of 900 is dropped: 25 for the ground plus 40 gives 65, with or
        // without an area.
        EXPECT_FLOAT_EQ(65.0f, particle.y) << c.name << ": the ground + 40";
        EXPECT_FLOAT_EQ(c.z, particle.z) << c.name;
    }

    // The family's reset takes its hook off.
    Markers().ResetAreaMarker();
    EXPECT_EQ(nullptr, qel2::GetParticlePositionHook(id));
}

TEST_F(MarkerCommands, TheAreaColourIndexOutsideTheTableKeepsTheColours)
{
    const struct {
        int32_t index;
        int32_t current;
    } kSteps[] = {{0, 0}, {1, 1}, {2, 1}, {-1, 1}, {0, 0}};
    for (const auto& s : kSteps) {
        Command(58, 0, 0, 0, 500, s.index);
        EXPECT_EQ(s.current, Markers().GetAreaColourIndex()) << s.index;
    }
}

TEST_F(MarkerCommands, ATimedSpotEffectLastsItsSecondsAndZeroSecondsMakeNone)
{
    const size_t live = m_Task.GetLiveCount();
    // The last value is the duration. With 0 the command must leave neither a list entry nor a
    // live effect.
    Command(38, FloatToPayload(1.0f), FloatToPayload(2.0f), FloatToPayload(3.0f), 501, 0);
    EXPECT_EQ(0u, Markers().GetTimedSpotCount());
    EXPECT_EQ(live, m_Task.GetLiveCount());
    Command(38, FloatToPayload(1.0f), FloatToPayload(2.0f), FloatToPayload(3.0f), 501, 2);
    EXPECT_EQ(1u, Markers().GetTimedSpotCount());
    EXPECT_EQ(live + 1, m_Task.GetLiveCount());
    // Of the two seconds 0.5 remains here, and the next half second brings it to exactly 0, which
    // already ends the effect.
    Frame(1.5f);
    EXPECT_EQ(live + 1, m_Task.GetLiveCount());
    Frame(0.5f);
    EXPECT_EQ(live, m_Task.GetLiveCount()) << "released with a fade";
}

TEST_F(MarkerCommands, FollowAndLinkMarkersStayWhileTheirActorsDo)
{
    m_World.AddActor(kTalker, 2);
    Command(31, kTalker, 1);
    const uint32_t follow = Markers().GetFollowHandle(kTalker);
    ASSERT_NE(nullptr, Instance(follow));
    // A repeated command for the same actor keeps the running effect instead of starting it again.
    Command(31, kTalker, 1);
    EXPECT_EQ(follow, Markers().GetFollowHandle(kTalker)) << "one follow effect per actor";

    Command(59, kTalker);
    ASSERT_NE(nullptr, Instance(Markers().GetLinkHandle()));
    // The flag is cleared on the new actor because the marker world reports this actor's kind
    // separately from being a player character, and the link depends on the flag.
    m_World.AddActor(kKind3, 3).nPlayerCharacter = 0;
    // A refused link still removes the one that was shown, so the talker has to be linked again
    // for the steps below.
    Command(59, kKind3);
    EXPECT_EQ(0u, Markers().GetLinkHandle()) << "only player characters are linked";
    Command(59, kTalker);
    Frame(0.1f);
    EXPECT_NE(nullptr, Instance(Markers().GetLinkHandle()));

    // Nothing tells the markers that the actor left. They look it up each frame and release their
    // effects when it is no longer found.
    m_World.actors.erase(kTalker);
    Frame(0.1f);
    EXPECT_EQ(0u, Markers().GetFollowHandle(kTalker));
    EXPECT_EQ(0u, Markers().GetLinkHandle());
}

TEST_F(MarkerCommands, AnOrientedEffectPlaysWithItsSoundRemappedForTheOwnPlayer)
{
    const S_VECTOR4 at = {1.0f, 2.0f, 3.0f, 1.0f};
    const float direction[3] = {0.0f, 0.0f, 1.0f};
    const size_t live = m_Task.GetLiveCount();
    // Position and direction travel as pointers in the message words, so both arrays must live
    // until the message has been handled.
    m_Task.HandleMessage(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 36, reinterpret_cast<TaskPayloadWord>(&at),
                                        reinterpret_cast<TaskPayloadWord>(direction), 77, 501, kFakeOwnPlayer));
    // Definition 0 plays the sound alone, and the third message has no position and plays nothing.
    // Of the three messages only the first adds an effect. The last number in the log is 1 for the
    // own player and 0 for another actor.
    m_Task.HandleMessage(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 36, reinterpret_cast<TaskPayloadWord>(&at),
                                        reinterpret_cast<TaskPayloadWord>(direction), 78, 0, kTalker));
    m_Task.HandleMessage(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 36, 0, 0, 79, 501, kTalker));
    EXPECT_EQ(live + 1, m_Task.GetLiveCount());
    EXPECT_EQ((std::vector<std::string>{"3d 77 1", "3d 78 0"}), m_World.log);
}

// ---- ground impacts, placement markers, state sounds, the timed window

TEST_F(MarkerCommands, AGroundImpactLooksByTheGroundKindAndOutsideTheGridPlaysThePlainOne)
{
    const struct {
        int32_t kind;
        uint32_t definition;
    } kCases[] = {{1, 4007}, {3, 4007}, {4, 4006}, {0, 4006}, {6, 4008}, {7, 4008}, {8, 4006}, {-1, 4006}};
    for (const auto& c : kCases) {
        m_World.nCellKind = c.kind;
        m_World.log.clear();
        EXPECT_EQ(c.definition, m_Families.GetStateEffects().PlayGroundImpact(100, 5, 200)) << c.kind;
        EXPECT_EQ((std::vector<std::string>{"at 1020 1"}), m_World.log);
    }
}

TEST_F(MarkerCommands, PlacementMarkersRecolourOnceForTwoCallsOfOneSet)
{
    CStateAndGroundEffects& effects = m_Families.GetStateEffects();
    const float size[2] = {300.0f, 200.0f};
    const float offset[2] = {10.0f, 20.0f};
    // Command 49 with 1 shows the markers and takes size and offset by pointer; with 0 it hides
    // them and needs neither.
    m_Task.HandleMessage(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 49, 1,
                                        reinterpret_cast<TaskPayloadWord>(size), reinterpret_cast<TaskPayloadWord>(offset)));
    ASSERT_NE(nullptr, effects.GetAreaBox());
    EXPECT_EQ(1, effects.GetAreaBox()->m_nVisible);
    CLoopElement* element = CFakeEffectGraphics::Element(effects.GetAreaBox());
    ASSERT_NE(nullptr, element);
    // Showing the box may itself have started the effect, so restarts are counted from this point.
    const int restarts = element->m_nRestarts;
    const struct {
        int32_t command;
        int32_t set;
    } kSteps[] = {{52, 1}, {52, 1}, {51, 0}, {51, 0}};
    for (const auto& s : kSteps) {
        Command(s.command);
        EXPECT_EQ(s.set, effects.GetColourSet()) << s.command;
    }
    // There is no set 2, so the current set 0 stays.
    effects.SetPlacementMarkerColour(2);
    EXPECT_EQ(0, effects.GetColourSet());
    EXPECT_EQ(restarts, element->m_nRestarts) << "a colour change does not restart";
    Command(49, 0);
    EXPECT_EQ(0, effects.GetAreaBox()->m_nVisible);
    EXPECT_EQ(0, effects.GetPointMarker()->m_nVisible);
}

TEST_F(MarkerCommands, ShowingThePlacementMarkersResetsTheMatchIndicators)
{
    struct CLinks : IUIManagerLinks {
        void ResetMatchIndicators() override { ++resets; }
        int resets = 0;
    } links;
    // The links object lives on this test's stack, so the previous one has to be put back before
    // the test ends.
    IUIManagerLinks* previous = SetUIManagerLinks(&links);
    const float size[2] = {300.0f, 200.0f};
    const float offset[2] = {10.0f, 20.0f};
    // Goes through the task like a real command, so the reset is seen as an effect of command 49
    // and not of a direct call.
    auto show = [&] {
        m_Task.HandleMessage(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 49, 1,
                                            reinterpret_cast<TaskPayloadWord>(size),
                                            reinterpret_cast<TaskPayloadWord>(offset)));
    };
    show();
    EXPECT_EQ(1, links.resets);
    Command(49, 0);   // hiding resets nothing
    Command(52);
    EXPECT_EQ(1, links.resets);
    // Without the own player's model nothing is shown and nothing reset.
    m_Actors.nOwn = 0;
    show();
    EXPECT_EQ(1, links.resets);
    SetUIManagerLinks(previous);
}

TEST_F(MarkerCommands, AStateSoundPlaysOncePerActorWhileTheStateFlagLasts)
{
    S_MARKER_ACTOR& talker = m_World.AddActor(kTalker, 2);
    talker.nStateWord = static_cast<int32_t>(CStateAndGroundEffects::kStateFlag);
    // This actor has no state flag set, so its command below must add neither a sound nor an
    // entry.
    m_World.AddActor(static_cast<int32_t>(0xA5000001u), 5);
    Command(62, kTalker);
    // The second command finds the talker's sound already running. One entry and one line in the
    // log show that it did not start twice.
    Command(62, kTalker);
    Command(62, static_cast<int32_t>(0xA5000001u));
    EXPECT_EQ(1u, m_Families.GetStateEffects().GetStateSoundCount());
    EXPECT_EQ((std::vector<std::string>{"at 1015 0"}), m_World.log);

    Frame(0.1f);
    // A running sound is moved to its actor once in each frame.
    EXPECT_EQ(1, m_World.nMoves);
    // The entry outlives the sound: while the flag is set, a frame that finds the sound no longer
    // playing starts it again.
    m_World.playing.clear(); // the sound ended: it starts again
    Frame(0.1f);
    EXPECT_EQ("at 1015 0", m_World.log.back());

    // Clearing the flag is what ends it. The next frame stops the sound and drops the entry.
    talker.nStateWord = 0;
    Frame(0.1f);
    EXPECT_EQ("stop", m_World.log.back());
    EXPECT_EQ(0u, m_Families.GetStateEffects().GetStateSoundCount());
}

TEST_F(MarkerCommands, TheTimedWindowOpensOnlyForPlayerCharactersAndKinds3_13And14)
{
    const struct {
        int32_t id;
        int32_t kind;
        bool opens;
    } kCases[] = {
        {kTalker, 2, true},
        {static_cast<int32_t>(0x81000001u), 2, true},
        {static_cast<int32_t>(0xA1000001u), 3, true},
        {static_cast<int32_t>(0xA1000002u), 13, true},
        {static_cast<int32_t>(0xA1000003u), 14, true},
        {static_cast<int32_t>(0xA1000004u), 5, false},
        {static_cast<int32_t>(0x91000001u), 2, false},
    };
    for (const auto& c : kCases) {
        m_World.AddActor(c.id, c.kind);
        // An opened window leaves exactly one log line, so the log is emptied for each case and
        // its size is the answer.
        m_World.log.clear();
        Command(61, c.id, FloatToPayload(0.5f), FloatToPayload(2.0f));
        EXPECT_EQ(c.opens ? 1u : 0u, m_World.log.size()) << std::hex << c.id;
    }
}

// ---- the formation marker over the own group's leader

TEST_F(MarkerCommands, TheFormationMarkerStandsOverTheOwnPlayerUntilItIsRemoved)
{
    // The raid sends 59 with the own player's actor id when the own group gets a formation and
    // 60 when the formation ends.
    const size_t live = m_Task.GetLiveCount();
    Command(59, kFakeOwnPlayer);
    const uint32_t handle = Markers().GetLinkHandle();
    ASSERT_NE(0u, handle);
    EXPECT_EQ(kFakeOwnPlayer, Markers().GetLinkedActor());
    EXPECT_EQ(live + 1, m_Task.GetLiveCount());
    EXPECT_EQ(1, m_Task.GetCategoryCount(1)) << "category 2 counts on the second counter";
    // Finds the effect again from the current handle on each call, so it follows a replaced marker
    // and never keeps a pointer into a released one. It returns the translation row, or null when
    // any step on the way is missing.
    auto position = [&]() {
        CEffectInstance* instance = Instance(Markers().GetLinkHandle());
        qel2::CEffectObject* object = instance ? instance->GetObject() : nullptr;
        const qel2::CEffectContainer* container = object ? object->GetContainer(0) : nullptr;
        return container ? container->GetLocalMatrix().m[3] : nullptr;
    };
    ASSERT_NE(nullptr, position());
    EXPECT_FLOAT_EQ(100.0f, position()[0]);
    EXPECT_FLOAT_EQ(120.0f, position()[1]) << "100 units above the actor";
    EXPECT_FLOAT_EQ(300.0f, position()[2]);

    // While the formation stands the marker keeps over the player as it walks, and is drawn.
    for (int frame = 0; frame < 5; ++frame) {
        // Five steps of 10 move the player from x = 100 to 150. The command is not sent again, so
        // the marker has to follow by itself each frame.
        m_World.actors[kFakeOwnPlayer].vPosition.x += 10.0f;
        Frame(0.1f);
    }
    ASSERT_EQ(handle, Markers().GetLinkHandle());
    ASSERT_NE(nullptr, Instance(handle));
    EXPECT_TRUE(Updated(Instance(handle)));
    EXPECT_FLOAT_EQ(150.0f, position()[0]);
    EXPECT_FLOAT_EQ(120.0f, position()[1]);

    // A second 59 replaces the marker rather than adding one.
    Command(59, kFakeOwnPlayer);
    // The handle changes but the live count does not: the old effect is released before or as the
    // new one takes its place.
    EXPECT_NE(handle, Markers().GetLinkHandle());
    EXPECT_EQ(live + 1, m_Task.GetLiveCount());

    Command(60);
    EXPECT_EQ(0u, Markers().GetLinkHandle());
    EXPECT_EQ(live, m_Task.GetLiveCount()) << "released with a fade";
    EXPECT_EQ(0, m_Task.GetCategoryCount(1));
}

// ---- the destination ring through the game's marker world

namespace {

// The same id is given to the player object and answered as the own player's id, which is how the
// controller finds its actor.
constexpr int32_t kWalker = 0x00000100;

// The own player the player controller walks, found through the game's actor lookups.
class COwnPlayerWorld : public IActorWorld {
public:
    uint32_t OwnPlayerId() const override { return kWalker; }
    CActor* FindWorldActor(int32_t id) const override { return id == kWalker ? own : nullptr; }
    CActor* own = nullptr;
};

// The marker family on the game's marker world, which reads the program's player controller.
class GameDestinationMarker : public EffectFamilyTest {
protected:
    // The base set-up comes first, because it prepares the families that are then switched to the
    // game's marker world. The player is put into the actor world before that world is installed,
    // and the controller starts without a walk.
    void SetUp() override
    {
        EffectFamilyTest::SetUp();
        m_Families.SetMarkerWorld(&GetGameMarkerWorld());
        m_OwnWorld.own = &m_Own;
        m_pPreviousWorld = SetActorWorld(&m_OwnWorld);
        g_PlayerController.Reset();
    }
    // Undone in reverse: the controller is reset while the own player can still be found, and the
    // base goes last.
    void TearDown() override
    {
        g_PlayerController.Reset();
        SetActorWorld(m_pPreviousWorld);
        EffectFamilyTest::TearDown();
    }
    // The matrix belongs to the ring's effect object. Null means that one of the links to it is
    // missing, which the test checks before it reads.
    const S_MATRIX44* RingMatrix()
    {
        CEffectInstance* ring = Markers().GetMarker(Marker::MARKER_DESTINATION);
        qel2::CEffectObject* object = ring ? ring->GetObject() : nullptr;
        const qel2::CEffectContainer* container = object ? object->GetContainer(0) : nullptr;
        return container ? &container->GetLocalMatrix() : nullptr;
    }

    CLocalPlayer m_Own{kWalker};
    COwnPlayerWorld m_OwnWorld;
    IActorWorld* m_pPreviousWorld = nullptr;
};

} // namespace

TEST_F(GameDestinationMarker, TheDestinationRingStandsOnTheWalksSurfaceNormalOnlyWhileWalkingToThePoint)
{
    enum EAfter { WALKING, AUTORUN, STOPPED };
    const struct {
        const char* name;
        float a, b, c;
        EAfter after;
        float rows[3][3]; // ((1, 0, 0) x N) x N, N, (1, 0, 0) x N
    } kCases[] = {
        {"tilted towards x", 3.0f, 4.0f, 0.0f, WALKING, {{-0.64f, 0.48f, 0.0f}, {0.6f, 0.8f, 0.0f}, {0.0f, 0.0f, 0.8f}}},
        {"tilted towards -z", 0.0f, 0.8f, -0.6f, WALKING, {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.8f, -0.6f}, {0.0f, 0.6f, 0.8f}}},
        {"near zero: straight up", 0.0011f, -0.0011920929f, 0.0005f, WALKING,
         {{-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}},
        {"just outside the near-zero band", 0.0012f, 0.0012f, 0.0f, WALKING,
         {{-0.5f, 0.5f, 0.0f}, {0.70710677f, 0.70710677f, 0.0f}, {0.0f, 0.0f, 0.70710677f}}},
        {"autorun (state 5)", 3.0f, 4.0f, 0.0f, AUTORUN, {}},
        {"walk ended (state 0)", 3.0f, 4.0f, 0.0f, STOPPED, {}},
    };
    // No real placement gives 7 in all sixteen places, so any write to the ring's matrix shows.
    S_MATRIX44 untouched;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            untouched.m[r][k] = 7.0f;
    for (const auto& c : kCases) {
        g_PlayerController.GoToPoint(1200, 35, -800, c.a, c.b, c.c);
        // The first toggle turns the walk into autorun and the second one stops it, so the stopped
        // case passes through both.
        if (c.after != WALKING)
            g_PlayerController.ToggleAutorun();
        if (c.after == STOPPED)
            g_PlayerController.ToggleAutorun();
        ASSERT_NE(nullptr, RingMatrix()) << c.name;
        // The ring still holds the placement of the case before, so it is overwritten each time.
        Markers().GetMarker(Marker::MARKER_DESTINATION)->SetWorldMatrix(untouched);
        ClearUpdatedFlags();

        S_VECTOR4 point = {};
        S_VECTOR4 normal = {};
        // The world is asked before the frame, so its answer reflects the controller's state as
        // the commands left it.
        const bool walking = GetGameMarkerWorld().GetWalkDestination(point, normal);
        Frame(0.1f);
        const S_MATRIX44& m = *RingMatrix();
        EXPECT_EQ(c.after == WALKING, walking) << c.name;
        EXPECT_EQ(c.after == WALKING, Updated(Markers().GetMarker(Marker::MARKER_DESTINATION))) << c.name;
        if (c.after != WALKING) {
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(7.0f, m.m[r][k]) << c.name << ": the ring is not moved";
            continue;
        }
        // The world answers the controller's normal as the command gave it.
        EXPECT_EQ(c.a, normal.x) << c.name;
        EXPECT_EQ(c.b, normal.y) << c.name;
        EXPECT_EQ(c.c, normal.z) << c.name;
        EXPECT_EQ(0.0f, normal.w) << c.name;
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(c.rows[r][k], m.m[r][k], 1e-5f) << c.name << " row " << r << " column " << k;
            // The fourth column is 0 in the three axis rows and 1 in the position row, as an
            // affine matrix with row vectors needs.
            EXPECT_EQ(0.0f, m.m[r][3]) << c.name << " row " << r;
        }
        const float target[4] = {1200.0f, 35.0f, -800.0f, 1.0f};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(target[k], m.m[3][k]) << c.name << ": row 3 is the target point";
    }
}

}  // namespace CALYXO_TEST_FILE
