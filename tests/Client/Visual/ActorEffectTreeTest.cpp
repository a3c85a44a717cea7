// The effects that stand on actors: the " MBM" attachment-point map read from files the writer
// makes, the keys it builds for the kinds of actors and models, and the actor effect tree on a
// real effect-command task whose instances are made by the fake engine access, with actors and
// models from a fake that the tests change between frames.
#include "EffectFamilyFixture.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/GameClock.h"
#include "Client/Data/UserOptions.h"
#include "Client/Visual/Effects/EffectActors.h"
#include "Client/Visual/Effects/GameEffectFamilies.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace CALYXO_TEST_FILE {

using namespace effect_test;

namespace {

// Checks where effects sit on an actor and how long they live there. The first tests load small
// point maps built in memory and compare the keys, lists, hand flags and positions looked up from
// them. The ActorEffects tests then send commands to a running task, advance it with Frame, and
// read back both the group an actor holds and the engine instances behind its handles. Between
// steps they change the fake model or equipment, so that the next frame or command has to react.
// One test instead reads equipment through the game's own actor access, with a substitute actor
// world.
constexpr int32_t kPlayer = 0x01000001;
constexpr int32_t kTalker = 0x01000011;
constexpr int32_t kKind3 = 0x41000002;
constexpr int32_t kKind5Object = static_cast<int32_t>(0xA5000001u);   // negative, not a character id
constexpr int32_t kKind13Object = static_cast<int32_t>(0xA2000007u);
constexpr int32_t kKind4Object = static_cast<int32_t>(0xA5000009u);
constexpr uint32_t kAura = 104;
constexpr uint32_t kGlow = 105;


// The count stays at -1 for blocks that should load with the points they carry. A test passes its
// own count to make a block claim more points than follow it.
tools::S_ATTACH_BLOCK_DESC Block(uint32_t key, std::vector<tools::S_ATTACH_POINT_DESC> points, int64_t count = -1)
{
    tools::S_ATTACH_BLOCK_DESC b;
    b.nKey = key;
    b.points = std::move(points);
    b.nCount = count;
    return b;
}

// The point map of the tree tests: the sample body's aura on the chest (98/1), a right-hand
// point (98/2: bone 38 is the right hand for sex code 1), two hit points (98/5), and set 3 of
// sex code 2 on bone 38 (its left hand).
std::vector<uint8_t> TreePointMap()
{
    using tools::AttachKey;
    return tools::BuildAttachmentPointMap({
        Block(AttachKey(0, 98, 1), {{3, 0.0f, 5.0f, 0.0f}}),
        Block(AttachKey(0, 98, 2), {{38, 1.0f, 0.0f, 0.0f}}),
        Block(AttachKey(0, 98, 5), {{3, 0.0f, 0.0f, 0.0f}, {5, 0.0f, 0.0f, 0.0f}}),
        Block(AttachKey(0, 99, 3), {{38, 0.0f, 0.0f, 0.0f}}),
    });
}

class ActorEffects : public EffectTaskFixture<CFakeActors> {
protected:
    // Definitions by id; categories 1 to 3 count on counters 0, 4 and 5.
    void SetUp() override
    {
        // The tables and both files are put in place before the task starts, because no test loads
        // them afterwards.
        WriteTables({22u, 23u, kAura, kGlow, 2081u, 2082u, 2121u}, {{0, 0, 100}, {4, 0, 100}, {5, 0, 100}});
        m_Files.files[kAttachmentPointFileId] = TreePointMap();
        // Item 1 has zeros in its last two fields and gives one glow, item 2 has them filled and
        // gives two. The third field is the size the glow test expects on the first instance: 30
        // for item 1, 20 for item 2.
        m_Files.files[kItemGlowFileId] = tools::BuildItemGlowTable({{1, 40, 30, 0, 0}, {2, 10, 20, 12, 22}});
        StartTask(true);
        m_Actors.AddActor(kPlayer, 2);
        m_Actors.AddModel(kPlayer);
    }
    // Sends the switch-on form of the looping command. The ASSERT leaves just this helper when the
    // message cannot be built, so the calling test goes on and fails at its own checks.
    void Looping(int32_t actor, int32_t group, uint32_t definition, int32_t pointSet, float seconds)
    {
        S_TASK_MESSAGE msg;
        ASSERT_TRUE(MakeEffectCommand32(actor, group, static_cast<int32_t>(definition), 1, pointSet, seconds, msg));
        Command(msg);
    }
    // Builds command 33 by hand, with the seconds carried as a float in a payload word. A time of
    // 0 does not mean an instant end: definition 2081 sent that way starts with 10 seconds.
    void Timed(int32_t actor, uint32_t definition, int32_t pointSet, float seconds)
    {
        S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, 33, actor, static_cast<TaskPayloadWord>(definition),
                           pointSet, FloatToPayload(seconds));
        Command(msg);
    }
    // Null when the actor has no record. The pointer leads into the tree itself, so fetch it again
    // after a frame or command that may drop the record.
    const S_ACTOR_EFFECTS* Record(int32_t actor) { return m_Families.GetActorEffects().Find(actor); }
    // Looping groups are keyed by the group number in the high 16 bits and the definition in the
    // low 16: group 9 with definition 104 gives 0x00090068. The same definition can therefore run
    // twice on one actor under different groups. Null means that either the record or the group is
    // missing.
    const S_EFFECT_GROUP* LoopingGroup(int32_t actor, int32_t group, uint32_t definition)
    {
        const S_ACTOR_EFFECTS* r = Record(actor);
        if (!r)
            return nullptr;
        const auto it = r->looping.find(static_cast<uint32_t>(group) << 16 | definition);
        return it == r->looping.end() ? nullptr : &it->second;
    }
    static CLoopElement* Element(CEffectInstance* instance) { return CFakeEffectGraphics::Element(instance); }
};

} // namespace

// ---- The " MBM" map

TEST(AttachmentPointMap, FilesFromTheWriterLoadAsTheFormatSays)
{
    using tools::AttachKey;
    // Two keys that differ just in the point set, so that a block stored under the wrong one shows
    // up in the counts.
    const uint32_t key1 = AttachKey(0, 98, 1), key2 = AttachKey(0, 98, 2);
    const tools::S_ATTACH_POINT_DESC p = {3, 1.0f, 2.0f, 3.0f}, q = {7, 0.0f, 0.0f, 0.0f};
    std::vector<uint8_t> wrongVersion = tools::BuildAttachmentPointMap({}, 0, "0200");
    std::vector<uint8_t> wrongMagic = tools::BuildAttachmentPointMap({});
    wrongMagic[0] = 'X';
    // A failed load keeps what was read before the failure. A block whose count is too large still
    // leaves its key behind with an empty list, which is why those rows expect 0 points and not
    // 99. The two wrapping counts guard the size check: 16 x 0x10000000 is 0 and 16 x 0x10000001
    // is 16 in 32 bits, so a 32-bit product would seem to fit the bytes that remain.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        bool loaded;
        size_t keys;
        size_t key1Points; // 99: key 1 not in the map
        size_t key2Points;
    } kCases[] = {
        {"no key blocks", tools::BuildAttachmentPointMap({}), true, 0, 99, 99},
        {"two blocks", tools::BuildAttachmentPointMap({Block(key1, {p}), Block(key2, {p, q})}), true, 2, 1, 2},
        {"the last block promises more than remain",
         tools::BuildAttachmentPointMap({Block(key1, {p}), Block(key2, {p}, 2)}), false, 2, 1, 0},
        {"a count whose 16 x n wraps to 0 in 32 bits",
         tools::BuildAttachmentPointMap({Block(key1, {p}), Block(key2, {}, 0x10000000)}), false, 2, 1, 0},
        {"a count whose 16 x n wraps to 16", tools::BuildAttachmentPointMap({Block(key2, {p}, 0x10000001)}), false, 1,
         99, 0},
        {"the same key twice: the second list replaces the first",
         tools::BuildAttachmentPointMap({Block(key1, {p, q}), Block(key1, {q})}), true, 1, 1, 99},
        {"more blocks than the count: the rest is not read",
         tools::BuildAttachmentPointMap({Block(key1, {p}), Block(key2, {p})}, 1), true, 1, 1, 99},
        {"a count of blocks past the end", tools::BuildAttachmentPointMap({Block(key1, {p})}, 2), false, 1, 1, 99},
        {"wrong version", wrongVersion, false, 0, 99, 99},
        {"wrong magic", wrongMagic, false, 0, 99, 99},
        {"eleven bytes", std::vector<uint8_t>(wrongVersion.begin(), wrongVersion.begin() + 11), false, 0, 99, 99},
    };
    for (const auto& c : kCases) {
        CMemoryFiles files;
        files.files[kAttachmentPointFileId] = c.file;
        CAttachmentPointMap map;
        EXPECT_EQ(c.loaded, map.Load(&files)) << c.name;
        EXPECT_EQ(c.keys, map.GetKeyCount()) << c.name;
        const CAttachmentPointMap::PointList* list1 = map.FindKey(key1);
        const CAttachmentPointMap::PointList* list2 = map.FindKey(key2);
        EXPECT_EQ(c.key1Points, list1 ? list1->size() : 99u) << c.name;
        EXPECT_EQ(c.key2Points, list2 ? list2->size() : 99u) << c.name;
        // Whatever the file held, lookups that find nothing answer the one zero point.
        const CAttachmentPointMap::PointList& fallback = map.GetPoints(kPlayer, 0);
        // Stops here on a wrong size, since the next checks index the first entry.
        ASSERT_EQ(1u, fallback.size()) << c.name;
        EXPECT_EQ(0, fallback[0]->nBone);
        EXPECT_EQ(0.0f, fallback[0]->fX + fallback[0]->fY + fallback[0]->fZ);
    }
}

TEST(AttachmentPointMap, BeforeAnyLoadTheListIsEmptyAndAfterAMissingFileItHoldsOneZeroPoint)
{
    CFakeActors actors;
    actors.AddActor(kPlayer, 2);
    CAttachmentPointMap map;
    map.SetActors(&actors);
    // Point set 1 would give this actor a valid key, so the empty list comes from the map not
    // having been loaded, not from the key.
    EXPECT_TRUE(map.GetPoints(kPlayer, 1).empty());
    // Both flags start at 1 so that the zeros checked below must have been written by the failing
    // call.
    int32_t left = 1, right = 1;
    EXPECT_FALSE(map.GetHandUse(kPlayer, 1, left, right));
    EXPECT_EQ(0, left + right);
    CMemoryFiles files;
    // The file set is empty, so the load fails, yet the attempt itself puts the fallback point in
    // place.
    EXPECT_FALSE(map.Load(&files));
    const CAttachmentPointMap::PointList& points = map.GetPoints(kPlayer, 1);
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ(0, points[0]->nBone);
    // Clearing at teardown leaves the fallback.
    map.Clear();
    EXPECT_EQ(1u, map.GetPoints(kPlayer, 1).size());
}

TEST(AttachmentPointMap, KeysFollowTheActorAndItsModel)
{
    using tools::AttachKey;
    CFakeActors actors;
    // The third argument selects the middle part of the key: 0 gives 98 or 99 by sex code, 1 gives
    // 2, 2 gives 3 and 3 gives 1. The first part is 0 for the value 0 and otherwise the template,
    // except that the kind 2 actor with value 3 takes its equipment slot 4.
    actors.AddActor(kPlayer, 2, 0, 1);
    actors.AddActor(kTalker, 1, 0, 2);
    actors.AddActor(0x01000020, 2, 3).nEquipSlot4 = 77;   // the look override's slot 4 as the actor gives it
    actors.AddActor(0x01000021, 2, 2).nTemplate = 912;
    actors.AddActor(0x01000022, 1, 1).nTemplate = 40;
    actors.AddActor(kKind3, 3, 3).nTemplate = 55;
    actors.AddActor(0x41000003, 3, 2).nTemplate = 56;
    actors.AddActor(kKind13Object, 13, 0).nHasModel = 0;   // object actors consult no model
    actors.AddActor(kKind5Object, 5, 0);
    // The same missing model that the kind 13 object does without leaves a kind 2 actor with no
    // key.
    actors.AddActor(0x01000023, 2, 0).nHasModel = 0;
    // The last four rows are the ways to get no key: an object of kind 5, a character without a
    // model, point set 0, and an id that no actor has.
    const struct {
        int32_t actor;
        int32_t pointSet;
        bool built;
        uint32_t key;
    } kCases[] = {
        {kPlayer, 1, true, AttachKey(0, 98, 1)},
        {kTalker, 0x105, true, AttachKey(0, 99, 5)},   // the low 8 bits of the point set
        {0x01000020, 1, true, AttachKey(77, 1, 1)},
        {0x01000021, 1, true, AttachKey(912, 3, 1)},
        {0x01000022, 1, true, AttachKey(40, 2, 1)},
        {kKind3, 2, true, AttachKey(55, 1, 2)},
        {0x41000003, 2, true, AttachKey(56, 3, 2)},
        {kKind13Object, 4, true, AttachKey(0, 100, 4)},
        {kKind5Object, 1, false, 0},
        {0x01000023, 1, false, 0},
        {kPlayer, 0, false, 0},
        {0x7777, 1, false, 0},
    };
    CAttachmentPointMap map;
    map.SetActors(&actors);
    for (const auto& c : kCases) {
        uint32_t key = 0;
        EXPECT_EQ(c.built, map.BuildKey(c.actor, c.pointSet, key)) << std::hex << c.actor;
        // The key is compared just where one is built, so the rows that fail say nothing about
        // what the output holds.
        if (c.built) {
            EXPECT_EQ(c.key, key) << std::hex << c.actor;
        }
    }
    // An object actor of kind 5, and point set 0 of an actor with entries, answer the fallback.
    CMemoryFiles files;
    // The entry has two points, so a size of 2 below proves the real list and a size of 1 the
    // fallback.
    files.files[kAttachmentPointFileId] =
        tools::BuildAttachmentPointMap({Block(AttachKey(0, 98, 1), {{3, 0, 0, 0}, {4, 0, 0, 0}})});
    ASSERT_TRUE(map.Load(&files));
    EXPECT_EQ(2u, map.GetPoints(kPlayer, 1).size());
    EXPECT_EQ(1u, map.GetPoints(kPlayer, 0).size());
    EXPECT_EQ(1u, map.GetPoints(kKind5Object, 1).size());
}

TEST(AttachmentPointMap, BoneThirtyEightIsTheRightHandOfSexCodeOneAndTheLeftOfSexCodeTwo)
{
    using tools::AttachKey;
    CFakeActors actors;
    actors.AddActor(kPlayer, 2, 0, 1);
    actors.AddActor(kTalker, 1, 0, 2);
    actors.AddActor(kKind3, 3, 0, 1);   // not a player character: no hands
    CMemoryFiles files;
    files.files[kAttachmentPointFileId] = tools::BuildAttachmentPointMap(
        {Block(AttachKey(0, 98, 2), {{38, 0, 0, 0}}), Block(AttachKey(0, 99, 2), {{38, 0, 0, 0}})});
    CAttachmentPointMap map;
    map.SetActors(&actors);
    ASSERT_TRUE(map.Load(&files));
    const struct {
        int32_t actor, left, right;
    } kCases[] = {{kPlayer, 0, 1}, {kTalker, 1, 0}, {kKind3, 0, 0}};
    for (const auto& c : kCases) {
        // Both flags start at 7, a value no row expects, so the call must write both of them,
        // including the zeros. The kind 3 actor still gets a true result: that tells that points
        // were found, not that a hand is in use.
        int32_t left = 7, right = 7;
        EXPECT_TRUE(map.GetHandUse(c.actor, 2, left, right)) << std::hex << c.actor;
        EXPECT_EQ(c.left, left) << std::hex << c.actor;
        EXPECT_EQ(c.right, right) << std::hex << c.actor;
    }
}

TEST(AttachmentPointMap, PositionsGoThroughTheBoneOrFallBackWhenTheModelLacksIt)
{
    using tools::AttachKey;
    CFakeActors actors;
    actors.AddActor(kPlayer, 2);
    const S_EFFECT_ACTOR_MODEL& model = actors.AddModel(kPlayer);
    S_MATRIX44 bone;
    // The scale and the offset differ per axis in the result, so a missing step or a swapped axis
    // shows: (1, 2, 3) doubled and moved by (10, 20, 30) gives (12, 24, 36). The translation sits
    // in row 3 of the matrix.
    MakeScaleMatrix(bone, 2.0f, 2.0f, 2.0f);
    bone.m[3][0] = 10.0f;
    bone.m[3][1] = 20.0f;
    bone.m[3][2] = 30.0f;
    // Just bone 3 gets a matrix. Bone 59, used by point set 2, is left without one to force the
    // fallback position.
    actors.bones[{kPlayer, 3}] = bone;
    CMemoryFiles files;
    files.files[kAttachmentPointFileId] = tools::BuildAttachmentPointMap(
        {Block(AttachKey(0, 98, 1), {{3, 1.0f, 2.0f, 3.0f}}), Block(AttachKey(0, 98, 2), {{59, 1.0f, 2.0f, 3.0f}})});
    CAttachmentPointMap map;
    map.SetActors(&actors);
    ASSERT_TRUE(map.Load(&files));
    S_VECTOR4 out = {};
    ASSERT_TRUE(map.GetFirstAttachmentPoint(out, model, kPlayer, 1));
    EXPECT_FLOAT_EQ(12.0f, out.x);
    EXPECT_FLOAT_EQ(24.0f, out.y);
    EXPECT_FLOAT_EQ(36.0f, out.z);
    // Bone 59 has no matrix: the model's position raised by 100.
    ASSERT_TRUE(map.GetFirstAttachmentPoint(out, model, kPlayer, 2));
    EXPECT_FLOAT_EQ(100.0f, out.x);
    EXPECT_FLOAT_EQ(120.0f, out.y);
    EXPECT_FLOAT_EQ(300.0f, out.z);
    EXPECT_FLOAT_EQ(1.0f, out.w);
    // The entry helper answers the reference point instead.
    out = map.GetAttachmentPointPosition(*map.GetPoints(kPlayer, 2)[0], model);
    // For the same entry without a bone matrix the two lookups differ: 170 here against 120 from
    // GetFirstAttachmentPoint, so one cannot stand in for the other.
    EXPECT_FLOAT_EQ(170.0f, out.y);
}

// ---- The actor effect tree

TEST_F(ActorEffects, ASecondLoopingCommandRestartsTheSameInstancesAndKeepsTheLongerTime)
{
    Looping(kPlayer, 9, kAura, 1, 5.0f);
    const S_EFFECT_GROUP* group = LoopingGroup(kPlayer, 9, kAura);
    ASSERT_NE(nullptr, group);
    // One instance is made per point, and point set 1 of this body has a single point.
    ASSERT_EQ(1u, group->handles.size());
    const uint32_t handle = group->handles[0];
    CEffectInstance* instance = Instance(handle);
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(0, instance->m_nVisible);
    EXPECT_EQ(3, instance->m_nBone);
    EXPECT_EQ(kPlayer, instance->m_nActorId);
    EXPECT_EQ(4, instance->m_nCategory);   // the counter of category 2, the own player's
    // The height 5 is the offset of the chest point in the map, carried into the translation row
    // of the container's matrix.
    EXPECT_FLOAT_EQ(5.0f, instance->GetObject()->GetContainer(0)->GetLocalMatrix().m[3][1]);
    // Taken after the first command, so that the three repeats can be counted from here.
    const int restarts = Element(instance)->m_nRestarts;
    // The longer of the remaining and the new time wins: 3 leaves 5 alone, 8 replaces it, and 0.5
    // leaves 8 alone. No frame runs in between, so nothing is counted down.
    const struct {
        float seconds, kept;
    } kCases[] = {{3.0f, 5.0f}, {8.0f, 8.0f}, {0.5f, 8.0f}};
    for (const auto& c : kCases) {
        Looping(kPlayer, 9, kAura, 1, c.seconds);
        group = LoopingGroup(kPlayer, 9, kAura);
        ASSERT_NE(nullptr, group);
        EXPECT_FLOAT_EQ(c.kept, group->fTimeLeft) << c.seconds;
        // The same handle must come back, as a repeat restarts the existing instance and does not
        // make another.
        EXPECT_EQ(std::vector<uint32_t>{handle}, group->handles);
    }
    EXPECT_EQ(restarts + 3, Element(instance)->m_nRestarts);
    EXPECT_EQ(1u, m_Task.GetLiveCount());
    // The stop command releases it with a fade.
    S_TASK_MESSAGE stop;
    // The stop carries no point set or time. The actor, group and definition are enough to find
    // the looping group.
    MakeEffectCommand32(kPlayer, 9, static_cast<int32_t>(kAura), 0, 0, 0.0f, stop);
    Command(stop);
    EXPECT_EQ(nullptr, LoopingGroup(kPlayer, 9, kAura));
    // The group leaves the record at once, while its instance lives on in the task until the fade
    // is over.
    EXPECT_EQ(1u, m_Task.GetFadingCount());
}

TEST_F(ActorEffects, AFinishedLoopingEffectLivesAtMostTwoSecondsMore)
{
    Looping(kPlayer, 1, kAura, 1, 60.0f);
    CEffectInstance* instance = Instance(LoopingGroup(kPlayer, 1, kAura)->handles[0]);
    Frame(0.1f);
    EXPECT_EQ(1, instance->m_nUpdatedThisFrame);
    // With nearly 60 seconds left, the drop to 2 can come just from the finished element.
    Element(instance)->m_bStopped = true;   // every element has finished
    Frame(0.1f);
    ASSERT_NE(nullptr, LoopingGroup(kPlayer, 1, kAura));
    EXPECT_FLOAT_EQ(2.0f, LoopingGroup(kPlayer, 1, kAura)->fTimeLeft);
    // Nineteen steps of 0.1 leave about 0.1 of the 2 seconds, so the group must still be there.
    // The 0.2 step that follows goes clearly past zero, which keeps float rounding from deciding
    // the result.
    for (int i = 0; i < 19; ++i)
        Frame(0.1f);
    ASSERT_NE(nullptr, LoopingGroup(kPlayer, 1, kAura));
    Frame(0.2f);
    EXPECT_EQ(nullptr, LoopingGroup(kPlayer, 1, kAura));
    EXPECT_EQ(0u, m_Task.GetLiveCount());
}

TEST_F(ActorEffects, AnEffectOnAHiddenHandCountsDownUndrawn)
{
    Looping(kPlayer, 1, kAura, 2, 10.0f);   // bone 38: the right hand of sex code 1
    const S_EFFECT_GROUP* group = LoopingGroup(kPlayer, 1, kAura);
    ASSERT_NE(nullptr, group);
    // The hand use is recorded on the group when it starts, from the bones of its point set.
    EXPECT_EQ(0, group->nUsesLeftHand);
    EXPECT_EQ(1, group->nUsesRightHand);
    CEffectInstance* instance = Instance(group->handles[0]);
    m_Actors.models[kPlayer].nRightHandShown = 0;
    Frame(1.0f);
    // The instance is not updated while its hand is hidden, but the time still runs from 10 to 9,
    // so hiding a hand does not prolong an effect.
    EXPECT_EQ(0, instance->m_nUpdatedThisFrame);
    EXPECT_FLOAT_EQ(9.0f, LoopingGroup(kPlayer, 1, kAura)->fTimeLeft);
    // The left hand hidden instead changes nothing for it.
    m_Actors.models[kPlayer].nRightHandShown = 1;
    m_Actors.models[kPlayer].nLeftHandShown = 0;
    Frame(1.0f);
    EXPECT_EQ(1, instance->m_nUpdatedThisFrame);
}

TEST_F(ActorEffects, WhileTheModelIsNotLoadedTimedEffectsEndAndLoopingOnesRestartOnceItIsBack)
{
    // Two looping groups of the same definition, one long and one short, so that the unloaded
    // frame can end one and keep the other.
    Looping(kPlayer, 1, kAura, 1, 5.0f);
    Looping(kPlayer, 2, kAura, 1, 0.5f);
    Timed(kPlayer, 2081, 5, 0.0f);
    ASSERT_EQ(1u, Record(kPlayer)->timed.size());
    // Point set 5 has two points in the map, hence two instances in one timed group.
    EXPECT_EQ(2u, Record(kPlayer)->timed.front().handles.size());
    EXPECT_FLOAT_EQ(10.0f, Record(kPlayer)->timed.front().fTimeLeft);
    Frame(0.1f);   // the new record's restart
    CEffectInstance* instance = Instance(LoopingGroup(kPlayer, 1, kAura)->handles[0]);
    const int restarts = Element(instance)->m_nRestarts;
    m_Actors.models[kPlayer].nLoaded = 0;
    Frame(1.0f);
    EXPECT_TRUE(Record(kPlayer)->timed.empty());
    EXPECT_EQ(nullptr, LoopingGroup(kPlayer, 2, kAura));   // its time ran out meanwhile
    ASSERT_NE(nullptr, LoopingGroup(kPlayer, 1, kAura));
    // Time goes on while the model is unloaded: 5.0 less the first frame's 0.1 and the 1.0 spent
    // unloaded is 3.9.
    EXPECT_FLOAT_EQ(3.9f, LoopingGroup(kPlayer, 1, kAura)->fTimeLeft);
    EXPECT_EQ(1u, m_Task.GetLiveCount());
    EXPECT_EQ(0u, m_Task.GetFadingCount());   // destroyed at once
    m_Actors.models[kPlayer].nLoaded = 1;
    Frame(0.1f);
    EXPECT_EQ(restarts + 1, Element(instance)->m_nRestarts);
    // A second loaded frame adds no restart, so the restart belongs to the model's return and is
    // not repeated each frame.
    Frame(0.1f);
    EXPECT_EQ(restarts + 1, Element(instance)->m_nRestarts);
    // Without the model at all, everything goes at once.
    m_Actors.models.erase(kPlayer);
    Frame(0.1f);
    EXPECT_EQ(nullptr, Record(kPlayer));
    EXPECT_EQ(0u, m_Task.GetLiveCount());
}

TEST_F(ActorEffects, HitCommandsPlayTheirDefinitionsAndShakeTheModel)
{
    m_Actors.AddActor(kTalker, 1, 0, 2);
    m_Actors.AddModel(kTalker);
    // The shake count adds up over the rows: both forms of command 27 add one, while 28, 46 and 47
    // leave it at 2. The rows therefore depend on their order.
    const struct {
        int32_t command;
        TaskPayloadWord flag;
        uint32_t file;
        size_t shakes;
    } kCases[] = {
        {27, 0, 0x05000000u + 2082, 1}, {27, 1, 0x05000000u + 2081, 2}, {28, 0, 0x05000000u + 2081, 2},
        {46, 0, 0x05000000u + 22, 2},   {47, 0, 0x05000000u + 23, 2},
    };
    for (const auto& c : kCases) {
        Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, c.command, kTalker, c.flag));
        EXPECT_EQ(c.file, m_Graphics.files.back()) << c.command << " " << c.flag;
        EXPECT_EQ(c.shakes, m_Actors.shakes.size()) << c.command;
        // The live count is used as the newest handle. That works just while no instance of this
        // test has ended, so no frame or clearing command may come before it in the loop.
        EXPECT_EQ(5, Instance(static_cast<uint32_t>(m_Task.GetLiveCount()))->m_nCategory);   // category 3
    }
    // The last shake still comes from the second row, as the later commands added none.
    EXPECT_EQ(std::to_string(kTalker) + " 7.000000 0 0.350000 0.025000", m_Actors.shakes.back());
    EXPECT_EQ(5u, Record(kTalker)->timed.size());
    // Command 39 ends them at once; the emptied record stays.
    Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 39, kTalker));
    ASSERT_NE(nullptr, Record(kTalker));
    EXPECT_TRUE(Record(kTalker)->timed.empty());
    EXPECT_EQ(0u, m_Task.GetLiveCount());
}

TEST_F(ActorEffects, TheItemGlowQueryChangesNothing)
{
    // Item 2 has a glow record, so a query that did start something would be seen in the counts
    // below.
    m_Actors.actors[kPlayer].nEquipSlot0 = 2;   // glows on both hands
    Looping(kPlayer, 1, kAura, 1, 5.0f);
    const size_t live = m_Task.GetLiveCount();
    const size_t files = m_Graphics.files.size();
    Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 26, kPlayer, 0));
    EXPECT_EQ(live, m_Task.GetLiveCount());
    EXPECT_EQ(files, m_Graphics.files.size());
    EXPECT_EQ(0u, m_Task.GetEffectList().CountActive(0));
    EXPECT_EQ(1u, Record(kPlayer)->looping.size());
    EXPECT_TRUE(Record(kPlayer)->timed.empty());
}

TEST_F(ActorEffects, TheEquipmentGlowNeedsAnItemGlowRecord)
{
    // Item 3 has no glow record and gives nothing. Sex code moves the first glow of item 1 from
    // bone 38 to bone 40. Point set 7 is not in the point map, so these bones do not come from
    // there.
    const struct {
        uint32_t item;
        int32_t sex;
        size_t instances;
        int32_t firstBone;
        float size;
    } kCases[] = {{3, 1, 0, 0, 0.0f}, {1, 1, 1, 38, 30.0f}, {1, 2, 1, 40, 30.0f}, {2, 1, 2, 38, 20.0f}};
    for (const auto& c : kCases) {
        m_Actors.actors[kPlayer].nEquipSlot0 = c.item;
        m_Actors.actors[kPlayer].nSexCode = c.sex;
        // Ends the glow of the previous row, so that the record holds at most the one group this
        // row starts.
        Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 39, kPlayer));
        Timed(kPlayer, kGlow, 7, 2.5f);
        const S_ACTOR_EFFECTS* record = Record(kPlayer);
        // The record exists even for the item without a glow; it just stays empty.
        ASSERT_NE(nullptr, record);
        if (c.instances == 0) {
            EXPECT_TRUE(record->timed.empty()) << c.item;
            continue;
        }
        ASSERT_EQ(1u, record->timed.size()) << c.item;
        const S_EFFECT_GROUP& group = record->timed.front();
        EXPECT_FLOAT_EQ(2.5f, group.fTimeLeft);
        ASSERT_EQ(c.instances, group.handles.size());
        CEffectInstance* first = Instance(group.handles[0]);
        EXPECT_EQ(c.firstBone, first->m_nBone);
        EXPECT_FLOAT_EQ(c.size, Element(first)->m_afValues[3]);
        // The group is marked for neither hand, although its first instance may sit on bone 38,
        // which marks a hand when it comes from the point map.
        EXPECT_EQ(0, group.nUsesLeftHand + group.nUsesRightHand);
    }
}

TEST_F(ActorEffects, AnObjectActorWithoutAModelTakesItsEffectsInTheWorld)
{
    S_EFFECT_ACTOR& object = m_Actors.AddActor(kKind4Object, 4, 0, 0);
    object.nHasModel = 0;
    object.vPosition = {500.0f, 10.0f, 700.0f, 1.0f};
    // Each heading unit is two degrees, so the turn makes the first matrix element the cosine of
    // 90 degrees. It is compared with a tolerance because the float result need not be exactly
    // zero.
    object.nHeading = 45;   // 90 degrees
    Timed(kKind4Object, 2081, 5, 0.0f);
    const S_ACTOR_EFFECTS* record = Record(kKind4Object);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0, record->nOnModel);
    ASSERT_EQ(1u, record->timed.size());
    CEffectInstance* instance = Instance(record->timed.front().handles[0]);
    const S_MATRIX44& m = instance->GetObject()->GetContainer(0)->GetLocalMatrix();
    EXPECT_FLOAT_EQ(500.0f, m.m[3][0]);
    EXPECT_FLOAT_EQ(700.0f, m.m[3][2]);
    EXPECT_NEAR(0.0f, m.m[0][0], 1e-6f);
    // The instance is tied to no actor: its place in the world was written into its matrix when it
    // started.
    EXPECT_EQ(0, instance->m_nActorId);
    Frame(0.1f);
    // The missing model does not end this record, unlike the player's, which goes in the next
    // frame once its model is gone.
    EXPECT_EQ(1, instance->m_nUpdatedThisFrame);
}

TEST_F(ActorEffects, TheHeightScaledEffectStretchesWithTheModel)
{
    Looping(kPlayer, 3, 2121, 1, 5.0f);
    const S_EFFECT_GROUP* group = LoopingGroup(kPlayer, 3, 2121);
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(1u, group->handles.size());
    CEffectInstance* instance = Instance(group->handles[0]);
    // Element [1][1] is the vertical scale, here half size for the fake model.
    EXPECT_FLOAT_EQ(0.5f, instance->GetObject()->GetContainer(0)->GetLocalMatrix().m[1][1]);
    // The chest point of point set 1 is on bone 3, but this definition is placed on bone 0
    // instead.
    EXPECT_EQ(0, instance->m_nBone);
}

TEST_F(ActorEffects, ClearingEndsEveryActorsEffectsAtOnce)
{
    Looping(kPlayer, 1, kAura, 1, 5.0f);
    Timed(kPlayer, 2081, 5, 0.0f);
    Command(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 25));
    // Command 25 removes the records themselves, where command 39 leaves an emptied one behind.
    EXPECT_TRUE(m_Families.GetActorEffects().GetActors().empty());
    EXPECT_EQ(0u, m_Task.GetLiveCount());
    EXPECT_EQ(0u, m_Task.GetFadingCount());
}

TEST(EffectActorsOfTheGame, SlotFourHonoursTheLookOverride)
{
    class CWorld : public IActorWorld {
    public:
        // Reads the character's id, so the pointer must be set before the first lookup.
        CActor* FindWorldActor(int32_t id) const override { return id == pCharacter->GetId() ? pCharacter : nullptr; }
        CActor* pCharacter = nullptr;
    } world;
    CPlayerCharacter character(0x01000005);
    // Different items in the base and the override tell which of the two the lookup read.
    character.m_Base.aEquipment[4].nItemId = 10;
    character.m_Override.aEquipment[4].nItemId = 20;
    world.pCharacter = &character;
    IActorWorld* previous = SetActorWorld(&world);
    S_EFFECT_ACTOR actor;
    ASSERT_TRUE(GetGameEffectActors().FindActor(0x01000005, actor));
    EXPECT_EQ(10u, actor.nEquipSlot4);
    // Having an item in the override is not enough; it counts once this flag is set.
    character.m_nOverride = 1;
    ASSERT_TRUE(GetGameEffectActors().FindActor(0x01000005, actor));
    EXPECT_EQ(20u, actor.nEquipSlot4);
    // Puts the earlier world back, because the local one ends with this test.
    SetActorWorld(previous);
}

TEST_F(ActorEffects, TheSpecialLightDefinitionsPlayNoEngineEffect)
{
    const size_t files = m_Graphics.files.size();
    for (uint32_t definition : {2116u, 3168u, 3180u}) {
        Looping(kPlayer, 1, definition, 1, 5.0f);
        // No record is made at all, which tells these definitions from 3170 below, whose failed
        // lookup still leaves an empty record.
        EXPECT_EQ(nullptr, Record(kPlayer)) << definition;
    }
    EXPECT_EQ(files, m_Graphics.files.size());
    // Definition 3170 is not one of them: it is looked up (and missing here, so nothing plays).
    Looping(kPlayer, 1, 3170, 1, 5.0f);
    ASSERT_NE(nullptr, Record(kPlayer));
    EXPECT_TRUE(Record(kPlayer)->looping.empty());
}

}  // namespace CALYXO_TEST_FILE
