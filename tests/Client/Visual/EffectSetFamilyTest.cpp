// Effect sets and character effects on a real effect-command task: a set per key that the same
// key replaces, the effect point table's records by model key and type, the bones they stand on,
// what happens when a model goes and comes back, and commands 25 and 39 ending every effect.
#include "EffectFamilyFixture.h"

namespace CALYXO_TEST_FILE {

using namespace effect_test;

namespace {

constexpr int32_t kOwn = kFakeOwnPlayer;
constexpr int32_t kModelKey = 4;

// Gives the file id that the fake graphics records for a definition: 501 is 0x1F5, so its file is
// 0x050001F5. This holds only for definitions whose file index equals their own id.
uint32_t FileOf(uint32_t definition)
{
    return 0x05000000u | definition;
}

// Drives both families through task commands and reads the result back through the handles they
// keep. A handle whose effect has ended finds no instance, which is how the tests tell a kept
// effect from one that was ended.
class EffectSets : public EffectFamilyTest {
protected:
    CEffectSetFamily& Sets() { return m_Families.GetEffectSets(); }
    CCharacterEffects& Characters() { return m_Families.GetCharacterEffects(); }
    // The effect point table the next init reads.
    void UsePoints(std::vector<tools::S_EFFECT_POINT_DESC> points)
    {
        // Writing the table alone changes nothing for the family; the Init that follows makes it
        // read the new records. The whole table is replaced, so records of an earlier call do not
        // add up.
        m_Files.files[kEffectPointFileId] = tools::BuildEffectPointTable(points);
        Characters().Init(&m_Files);
    }
    // Returns a copy, so a test can still look up the old handles after the family has replaced or
    // dropped the set. A key without a set gives an empty list.
    std::vector<uint32_t> Handles(uint32_t key)
    {
        const CEffectSetFamily::Handles* handles = Sets().Find(kOwn, key);
        return handles ? *handles : std::vector<uint32_t>();
    }
};

} // namespace

TEST_F(EffectSets, TheSameKeyReplacesItsSetAndAnotherKeyAddsOne)
{
    // The arguments are the set's key, the effect group and the actor. The key alone decides
    // whether a set is replaced: below, the same group under key 2 leaves the set of key 1
    // standing.
    Command(44, 1, kGroupKey, kOwn);
    const std::vector<uint32_t> first = Handles(1);
    ASSERT_EQ(2u, first.size());
    for (uint32_t h : first) {
        ASSERT_NE(nullptr, Instance(h));
        EXPECT_EQ(0, Instance(h)->m_nVisible);
    }
    // Point set 1 is on bone 3; the second record's point set 9 is not in the map: bone 0.
    EXPECT_EQ(3, Instance(first[0])->m_nBone);
    EXPECT_EQ(0, Instance(first[1])->m_nBone);

    Command(44, 1, kGroupKey, kOwn);
    const std::vector<uint32_t> second = Handles(1);
    ASSERT_EQ(2u, second.size());
    // No frame runs between the two commands, so the old effects must have been ended by the
    // command itself.
    for (uint32_t h : first)
        EXPECT_EQ(nullptr, Instance(h)) << "the replaced set is gone at once";

    Command(44, 2, kGroupKey, kOwn);
    EXPECT_EQ(second, Handles(1));
    EXPECT_EQ(2u, Handles(2).size());
}

TEST_F(EffectSets, ASetThatCannotBePlacedWholeIsDropped)
{
    const size_t live = m_Task.GetLiveCount();
    const struct {
        const char* name;
        uint32_t group;
        int32_t actor;
    } kCases[] = {
        {"group 0", 0, kOwn},
        {"an unknown group", 99, kOwn},
        {"a definition the table lacks", 8, kOwn},
        {"no model", kGroupKey, 0x01000077},
    };
    // The live count is checked besides the missing set, because an effect made before the failure
    // would otherwise stay live with no set left to end it.
    for (const auto& c : kCases) {
        Command(44, 3, c.group, c.actor);
        EXPECT_EQ(nullptr, Sets().Find(c.actor, 3)) << c.name;
        EXPECT_EQ(live, m_Task.GetLiveCount()) << c.name;
    }
}

TEST_F(EffectSets, SetsWaitUndrawnWhileTheModelIsGoneAndResumeWithTheSameInstances)
{
    Command(44, 1, kGroupKey, kOwn);
    const std::vector<uint32_t> handles = Handles(1);
    ASSERT_EQ(2u, handles.size());
    // A copy, because each step erases the map entry and puts it back with its own loaded and
    // in-view values.
    const S_EFFECT_ACTOR_MODEL model = m_Actors.models[kOwn];
    const struct {
        const char* name;
        bool present;
        int32_t loaded;   // the model is set up for drawing
        int32_t inView;
        bool drawn;
    } kSteps[] = {
        {"in view", true, 1, 1, true},
        {"out of view", true, 1, 0, false},
        {"model gone", false, 0, 0, false},
        {"model back, still loading in view", true, 0, 1, false},
        {"model back", true, 1, 1, true},
    };
    for (const auto& s : kSteps) {
        m_Actors.models.erase(kOwn);
        if (s.present) {
            m_Actors.models[kOwn] = model;
            m_Actors.models[kOwn].nLoaded = s.loaded;
            m_Actors.models[kOwn].nInView = s.inView;
        }
        // Cleared before the frame, so that an update left over from the step before does not
        // count for this one.
        ClearUpdatedFlags();
        Frame(0.1f);
        EXPECT_EQ(handles, Handles(1)) << s.name;
        for (uint32_t h : handles)
            EXPECT_EQ(s.drawn, Updated(Instance(h))) << s.name;
    }
}

TEST_F(EffectSets, CharacterEffectsReadTheIndexOfTheirTypeAndSkipFlaggedRecords)
{
    // Each record starts with the model key, the index, the definition and the bone. The last
    // field is the flag: the fourth record shares index 0 with the third but is flagged, so only
    // 503 may start for that index.
    UsePoints({{kModelKey, 2, 501, 3, 0, 10, 0, 0},
               {kModelKey, 1, 502, 3, 0, 10, 0, 0},
               {kModelKey, 0, 503, 3, 0, 10, 0, 0},
               {kModelKey, 0, 501, 3, 0, 10, 0, 1}});
    const struct {
        int32_t type;
        uint32_t definition;
    } kCases[] = {{1, 501}, {2, 501}, {3, 502}, {0, 503}, {4, 503}, {-1, 503}};
    // Types 1 and 2 read index 2, type 3 reads index 1, and the other types tried, 0, 4 and -1,
    // fall back to index 0.
    for (const auto& c : kCases) {
        Characters().RemoveCharacterEffects(kOwn);
        // With the earlier effect removed and the file list emptied, the list compared below holds
        // only what this one command asked for. A flagged record that was started would show as a
        // second file.
        m_Graphics.files.clear();
        Command(41, kModelKey, c.type, kOwn);
        const CCharacterEffects::Handles* handles = Characters().Find(kOwn);
        ASSERT_NE(nullptr, handles) << c.type;
        ASSERT_EQ(1u, handles->size()) << c.type;
        EXPECT_EQ((std::vector<uint32_t>{FileOf(c.definition)}), m_Graphics.files) << c.type;
        CEffectInstance* instance = Instance(handles->front());
        ASSERT_NE(nullptr, instance);
        EXPECT_EQ(0, instance->m_nVisible);
        EXPECT_EQ(3, instance->m_nBone);
    }
}

TEST_F(EffectSets, ACharacterEffectBoneAtOrPastTheNodeCountStandsOnBone0)
{
    const struct {
        int32_t bone;
        int32_t expected;
    } kCases[] = {{0, 0}, {59, 59}, {60, 0}, {61, 0}, {-1, 0}};
    for (const auto& c : kCases) {
        UsePoints({{kModelKey, 2, 501, c.bone, 0, 0, 0, 0}});
        Command(41, kModelKey, 2, kOwn);
        const CCharacterEffects::Handles* handles = Characters().Find(kOwn);
        ASSERT_TRUE(handles && handles->size() == 1) << c.bone;
        EXPECT_EQ(c.expected, Instance(handles->front())->m_nBone) << c.bone;
    }
}

TEST_F(EffectSets, CharacterEffectsEndAtTheFirstFrameWithoutAModelWhileSetsStay)
{
    UsePoints({{kModelKey, 2, 501, 3, 0, 10, 0, 0}});
    Command(41, kModelKey, 2, kOwn);
    Command(44, 1, kGroupKey, kOwn);
    ASSERT_NE(nullptr, Characters().Find(kOwn));
    // The handle is taken by value now, since the list it comes from is gone after the frame
    // without a model.
    const uint32_t glow = Characters().Find(kOwn)->front();
    ClearUpdatedFlags();
    Frame(0.1f);
    EXPECT_TRUE(Updated(Instance(glow)));

    // The model is put back unchanged later, so the character effect staying away cannot be blamed
    // on a different model.
    const S_EFFECT_ACTOR_MODEL model = m_Actors.models[kOwn];
    m_Actors.models.erase(kOwn);
    Frame(0.1f);
    EXPECT_EQ(nullptr, Characters().Find(kOwn));
    EXPECT_EQ(nullptr, Instance(glow));
    m_Actors.models[kOwn] = model;
    Frame(0.1f);
    EXPECT_EQ(nullptr, Characters().Find(kOwn)) << "they do not come back with the model";
    EXPECT_EQ(2u, Handles(1).size());
}

TEST_F(EffectSets, Commands39And25EndEveryEffectTheFamiliesKeep)
{
    // The second actor needs an entry in both fakes, a model in one and a state word in the other.
    // With two actors filled alike, command 39 can be seen to end one and spare the other.
    constexpr int32_t kTalker = 0x01000011;
    m_Actors.AddActor(kTalker, 2);
    m_Actors.AddModel(kTalker);
    m_World.AddActor(kTalker, 2).nStateWord = static_cast<int32_t>(CStateAndGroundEffects::kStateFlag);
    UsePoints({{kModelKey, 2, 501, 3, 0, 10, 0, 0}});
    const auto fill = [&] {
        for (int32_t actor : {kOwn, kTalker}) {
            Command(41, kModelKey, 2, actor);
            Command(44, 1, kGroupKey, actor);
            Command(62, actor);
            Command(31, actor, 1);
        }
        // Commands carry integer words, so the position's floats are packed into payloads first.
        Command(48, 9, FloatToPayload(1.0f), FloatToPayload(2.0f), FloatToPayload(3.0f));
        Command(38, FloatToPayload(1.0f), FloatToPayload(2.0f), FloatToPayload(3.0f), 502, 5);
    };
    fill();
    const size_t filled = m_Task.GetLiveCount();
    // The glow and the two set effects of each actor make only six, so passing eight proves that
    // the other commands left live effects too.
    ASSERT_GT(filled, 8u);

    Command(39, kTalker);
    EXPECT_EQ(nullptr, Characters().Find(kTalker));
    EXPECT_EQ(nullptr, Sets().Find(kTalker, 1));
    EXPECT_NE(nullptr, Characters().Find(kOwn));
    EXPECT_NE(nullptr, Sets().Find(kOwn, 1));
    EXPECT_EQ(1u, m_Families.GetStateEffects().GetStateSoundCount());
    // A drop of exactly three also shows that the other actor's effects and the markers were not
    // touched.
    EXPECT_EQ(filled - 3, m_Task.GetLiveCount()) << "its glow and its two set effects";

    // Command 25 names no actor. The live count of 0 at the end catches an effect that a family
    // forgot without ending it.
    Command(25);
    EXPECT_EQ(nullptr, Characters().Find(kOwn));
    EXPECT_EQ(0u, Sets().GetActorCount());
    EXPECT_EQ(0u, m_Families.GetStateEffects().GetStateSoundCount());
    EXPECT_EQ(0u, Markers().GetTimedSpotCount());
    EXPECT_EQ(0, Markers().GetClickKey(0));
    EXPECT_EQ(0u, Markers().GetFollowHandle(kOwn));
    EXPECT_EQ(0u, m_Task.GetLiveCount());
}

}  // namespace CALYXO_TEST_FILE
