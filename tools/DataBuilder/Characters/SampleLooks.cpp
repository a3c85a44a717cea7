#include "tools/DataBuilder/Characters/SampleLooks.h"

#include "tools/DataBuilder/Characters/SampleCapeModel.h"
#include "tools/DataBuilder/Characters/SampleCharacterModels.h"
#include "tools/DataBuilder/Characters/SampleCharacterTextures.h"
#include "tools/DataBuilder/Characters/SampleCreatures.h"
#include "tools/DataBuilder/Effects/SampleMarkerEffects.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Characters/SampleMotions.h"
#include "tools/DataWriters/Models/BodyShapeWriters.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"
#include "tools/DataWriters/Models/ModelDataWriters.h"

#include <cstring>
#include <vector>

namespace tools {

namespace {

constexpr std::int32_t Low(std::uint32_t fileId)
{
    return static_cast<std::int32_t>(fileId & 0xFFFF);
}

constexpr std::int32_t kBody = Low(kSampleBodyModelId);

void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutFloat(Bytes& b, std::size_t at, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}

S_TAGGED_RECORD_DESC Row(std::vector<std::int32_t> keys, Bytes element)
{
    return {std::move(keys), 1, std::move(element)};
}

Bytes Words(std::initializer_list<std::int32_t> words, std::size_t size)
{
    Bytes b(size, 0);
    std::size_t at = 0;
    for (std::int32_t w : words) {
        Put32(b, at, static_cast<std::uint32_t>(w));
        at += 4;
    }
    return b;
}

// A base row's first record: the body's metrics (88 bytes at the offsets of the record).
Bytes Metrics(std::int32_t modelId)
{
    Bytes m(88, 0);
    m[0] = static_cast<std::uint8_t>(modelId);
    m[1] = static_cast<std::uint8_t>(modelId >> 8);
    Put32(m, 8, kSampleBodyLeftGripNode);    // left weapon node
    Put32(m, 12, kSampleBodyRightGripNode);  // right weapon node
    Put32(m, 16, kSampleBodyHeadIndex);      // head node
    Put32(m, 20, kSampleBodyHeadIndex);      // head-point node
    PutFloat(m, 24, 20.0f);                  // head-point height
    PutFloat(m, 28, 40.0f);                  // extents
    PutFloat(m, 32, 170.0f);
    PutFloat(m, 36, 40.0f);
    PutFloat(m, 40, 0.0f);                   // centre
    PutFloat(m, 44, 85.0f);
    PutFloat(m, 48, 0.0f);
    PutFloat(m, 52, 1.0f);                   // scale x/z
    PutFloat(m, 56, 1.0f);                   // scale y
    Put32(m, 60, 1);                         // pick node
    PutFloat(m, 76, 30.0f);                  // pick half size
    PutFloat(m, 80, 85.0f);
    PutFloat(m, 84, 30.0f);
    return m;
}

// An animal's base row: its model, the head for the head and weapon nodes, its size.
Bytes CreatureMetrics(std::int32_t modelId, float height, float length)
{
    Bytes m = Metrics(modelId);
    Put32(m, 8, CREATURE_HEAD);
    Put32(m, 12, CREATURE_HEAD);
    Put32(m, 16, CREATURE_HEAD);
    Put32(m, 20, CREATURE_HEAD);
    PutFloat(m, 24, 10.0f);
    PutFloat(m, 28, 30.0f);              // extents
    PutFloat(m, 32, height);
    PutFloat(m, 36, length);
    PutFloat(m, 44, 0.5f * height);      // centre
    Put32(m, 60, CREATURE_SPINE);        // pick node
    PutFloat(m, 76, 16.0f);              // pick half size
    PutFloat(m, 80, 0.3f * height);
    PutFloat(m, 84, 0.5f * length);
    return m;
}

// The chest's base row: its model and its size (its one node is its root).
Bytes ChestMetrics()
{
    Bytes m = Metrics(Low(kSampleChestModelId));
    for (std::size_t at : {8u, 12u, 16u, 20u, 60u})
        Put32(m, at, 0);
    PutFloat(m, 24, 0.0f);
    PutFloat(m, 28, 70.0f);              // extents
    PutFloat(m, 32, 50.0f);
    PutFloat(m, 36, 44.0f);
    PutFloat(m, 44, 25.0f);              // centre
    PutFloat(m, 76, 35.0f);              // pick half size
    PutFloat(m, 80, 25.0f);
    PutFloat(m, 84, 22.0f);
    return m;
}

// The cart's base row: its model and its size, from the wheels' outer faces and the shafts' ends.
Bytes CartMetrics()
{
    Bytes m = Metrics(Low(kSampleCartModelId));
    for (std::size_t at : {8u, 12u, 16u, 20u, 60u})
        Put32(m, at, 0);
    const float width = 2.0f * kSampleCartHalfWidth + 36.0f;
    const float length = 2.0f * kSampleCartHalfLength + 50.0f;
    PutFloat(m, 24, 0.0f);
    PutFloat(m, 28, width);              // extents
    PutFloat(m, 32, kSampleCartHeight);
    PutFloat(m, 36, length);
    PutFloat(m, 44, 0.5f * kSampleCartHeight);   // centre
    PutFloat(m, 76, 0.5f * width);       // pick half size
    PutFloat(m, 80, 0.5f * kSampleCartHeight);
    PutFloat(m, 84, 0.5f * length);
    return m;
}

// A motion entry: the motion id, tilt type 0, one link key (id 0), the weapon window from 0.2 to
// 0.8 s and no key times.
Bytes MotionEntry(std::uint32_t motionFile)
{
    const std::uint16_t motion = static_cast<std::uint16_t>(motionFile & 0xFFFF);
    Bytes e(208, 0);
    e[0] = static_cast<std::uint8_t>(motion);
    e[1] = static_cast<std::uint8_t>(motion >> 8);
    e[5] = 1;
    PutFloat(e, 12, 0.2f);
    for (int w = 4; w < 20; ++w)
        PutFloat(e, 4 * static_cast<std::size_t>(w), -1.0f);
    PutFloat(e, 80, 0.8f);
    return e;
}

// The motions the looks play: action, variant, the weapon flags it covers, and the motion.
struct S_MOTION_ROW {
    std::int32_t action, variant;
    std::uint32_t motion;
};

std::vector<S_MOTION_ROW> MotionRows()
{
    std::vector<S_MOTION_ROW> rows = {
        {42, 8, kSampleIdleMotionId},    // standing, idle gestures on
        {44, 6, kSampleWalkMotionId},    // on a carrier
        {49, 7, kSampleDeathMotionId},   // dying
        {49, 13, kSampleDeathMotionId},
    };
    // Walking and running forward, back and to either side, and turning on the spot.
    for (std::int32_t a : {69, 66, 72, 73})
        rows.push_back({a, 8, kSampleWalkMotionId});
    for (std::int32_t a : {59, 56, 62, 63})
        rows.push_back({a, 8, kSampleRunMotionId});
    for (std::int32_t a : {64, 65})
        rows.push_back({a, 8, kSampleTurnMotionId});
    // The gestures of standing people: talking, a cast, a strike.
    rows.push_back({320, 6, kSampleTalkMotionId});
    rows.push_back({321, 6, kSampleCastMotionId});
    rows.push_back({322, 6, kSampleStrikeMotionId});
    rows.push_back({323, 6, kSampleLookAroundMotionId});
    rows.push_back({324, 6, kSampleStretchMotionId});
    // Actions on the characters: the two plain blows, the flinch of a hit and the stance a
    // condition holds.
    rows.push_back({349, 6, kSampleStrikeMotionId});
    rows.push_back({350, 6, kSampleStrikeMotionId});
    rows.push_back({284, 6, kSampleTurnMotionId});
    rows.push_back({326, 6, kSampleSitMotionId});
    return rows;
}

// The animals' motion for a row of people's: their own gaits, idle and dying, and their own
// gestures for the idle variants 320..324.
std::uint32_t CreatureMotion(const S_MOTION_ROW& row)
{
    switch (row.action) {
    case 320:
    case 323: return kSampleCreatureSniffMotionId;
    case 321: return kSampleCreatureLookMotionId;
    case 322:
    case 324: return kSampleCreatureShakeMotionId;
    default: break;
    }
    if (row.motion == kSampleRunMotionId)
        return kSampleCreatureRunMotionId;
    if (row.motion == kSampleWalkMotionId || row.motion == kSampleTurnMotionId)
        return kSampleCreatureWalkMotionId;
    if (row.motion == kSampleDeathMotionId)
        return kSampleCreatureDeathMotionId;
    return kSampleCreatureIdleMotionId;
}

void AddTables(CDataFolderWriter& writer)
{
    std::vector<S_TAGGED_RECORD_DESC> skt, pcp, pct, cmt, mst, npc2, npct;
    for (std::int32_t g = 0; g < 2; ++g) {
        skt.push_back(Row({0, 0, g, 0}, Metrics(kBody)));
        // Hair items 1..18 (the character-make choices; brown, black and fair in turn) for hair
        // modes 1 and 2.
        for (std::int32_t item = 1; item <= kSampleHairChoices; ++item)
            for (std::int32_t mode : {1, 2}) {
                pcp.push_back(Row({999, item, 0, 0, mode, g}, Words({0, Low(kSampleWornHairModelId)}, 8)));
                pct.push_back(Row({999, g, 0, item, 0, mode, 0},
                                  Words({Low(kSampleHairTextureIds[(item - 1) % 3])}, 24)));
            }
        // Faces 1..8 with their second styles 0..8 (the character-make choices), one skin tone per
        // pair in turn, so that neighbouring choices differ.
        for (std::int32_t face = 1; face <= kSampleFaceChoices; ++face)
            for (std::int32_t look = 0; look <= kSampleFaceChoices; ++look) {
                pcp.push_back(Row({800 + face, look, 1, 0, 0, g}, Words({0, Low(kSampleHeadModelId)}, 8)));
                pct.push_back(Row({800 + face, g, 0, look, 1, 0, 0},
                                  Words({Low(kSampleFaceTextureIds[(face - 1 + look) % 3])}, 24)));
            }
        // Wearables {group, kind, number, style, model} and their textures by variant and colour:
        // the dressed body (group 0, coloured by the look byte), armour, jerkin and coat, bare
        // hands and gauntlets, trousers and greaves with their second halves (bracers and boot
        // cuffs), a helmet and a hat.
        struct S_WEAR {
            std::int32_t group, kind, number, style;
            std::uint32_t model;
            std::vector<std::uint32_t> textures; // by variant
            std::int32_t colours;
        };
        const S_WEAR wear[] = {
            {0, 2, 1, 0, kSampleClothedBodyModelId, {}, 6},
            {1, 2, 2, 2, kSampleArmourModelId, {kSampleArmourTextureIds[0], kSampleArmourTextureIds[1]}, 2},
            {1, 2, 3, 0, kSampleJerkinModelId, {kSampleJerkinTextureIds[0], kSampleJerkinTextureIds[1]}, 2},
            {1, 2, 4, 0, kSampleCoatModelId, {kSampleCoatTextureIds[0], kSampleCoatTextureIds[1]}, 2},
            {1, 9, 1, 0, kSampleHandsModelId, {kSampleHandsTextureId}, 2},
            {1, 9, 2, 0, kSampleGauntletsModelId, {kSampleGauntletsTextureId}, 2},
            {1, 10, 1, 0, kSampleLegsModelId, {kSampleLegsTextureId}, 2},
            {1, 10, 2, 0, kSampleGreavesModelId, {kSampleGreavesTextureId}, 2},
            {1, 11, 1, 0, kSampleBracersModelId, {kSampleHandsTextureId}, 2},
            {1, 11, 2, 0, kSampleBracersModelId, {kSampleGauntletsTextureId}, 2},
            {1, 12, 1, 0, kSampleCuffsModelId, {kSampleLegsTextureId}, 2},
            {1, 12, 2, 0, kSampleCuffsModelId, {kSampleGreavesTextureId}, 2},
            {1, 5, 2, 1, kSampleHelmetModelId, {kSampleHelmetTextureId}, 2},
            {1, 5, 3, 1, kSampleHatModelId, {kSampleHatTextureId}, 2},
            {1, 7, 1, 0, kSampleCapeModelId, {kSampleCapeTextureIds[0], kSampleCapeTextureIds[1], kSampleCapeTextureIds[2]}, 1},
        };
        for (const S_WEAR& w : wear) {
            const std::size_t variants = w.textures.empty() ? 1 : w.textures.size();
            for (std::size_t variant = 0; variant < variants; ++variant) {
                const std::int32_t v = static_cast<std::int32_t>(variant);
                pcp.push_back(Row({w.group, v, w.kind, w.number, 0, g}, Words({w.style, Low(w.model)}, 8)));
                for (std::int32_t colour = 0; colour < w.colours; ++colour) {
                    const std::uint32_t texture =
                        w.textures.empty() ? kSampleTunicTextureIds[colour] : w.textures[variant];
                    pct.push_back(Row({w.group, g, w.number, v, w.kind, 0, colour}, Words({Low(texture)}, 24)));
                }
            }
        }
    }
    // Weapons {variant, kind, number}: the sword and its drawn form, the axe, the staff and
    // the shield in two paints.
    struct S_HELD {
        std::int32_t variant, kind, number;
        std::uint32_t model, texture;
    };
    const S_HELD held[] = {
        {0, 15, 1, kSampleWeaponModelId, kSampleSwordTextureId}, {0, 15, 2, kSampleWeaponModelId, kSampleSwordTextureId},
        {0, 20, 4, kSampleAxeModelId, kSampleAxeTextureId},      {0, 21, 5, kSampleStaffModelId, kSampleStaffTextureId},
        {0, 25, 3, kSampleShieldModelId, kSampleShieldTextureIds[0]},
        {1, 25, 3, kSampleShieldModelId, kSampleShieldTextureIds[1]},
    };
    for (const S_HELD& h : held) {
        pcp.push_back(Row({999, h.variant, h.kind, h.number, 0, 0}, Words({0, Low(h.model)}, 8)));
        pct.push_back(Row({999, 0, h.number, h.variant, h.kind, 0, 0}, Words({Low(h.texture)}, 24)));
    }
    // The template character (a dressed body) and the animals (each one skin, in two coats).
    skt.push_back(Row({kSampleTemplate, 2, 0, 0}, Metrics(kBody)));
    skt.push_back(Row({kSampleCreatureTemplate, 3, 0, 0}, CreatureMetrics(Low(kSampleWolfModelId), 75.0f, 120.0f)));
    skt.push_back(Row({kSampleDeerTemplate, 3, 0, 0}, CreatureMetrics(Low(kSampleDeerModelId), 125.0f, 120.0f)));
    npc2.push_back(Row({kSampleTemplate, 2}, Words({Low(kSampleClothedBodyModelId)}, 4)));
    npc2.push_back(Row({kSampleTemplate, 1}, Words({Low(kSampleHeadModelId)}, 4)));
    // The template's hair and face come by the numbers of its hair and face entries, which the
    // template's details leave at 0.
    npc2.push_back(Row({0, 0}, Words({Low(kSampleWornHairModelId)}, 4)));
    npc2.push_back(Row({0, 1}, Words({Low(kSampleHeadModelId)}, 4)));
    npct.push_back(Row({0, 0, 0}, Words({0, Low(kSampleHairTextureIds[1])}, 28)));
    npct.push_back(Row({0, 1, 0}, Words({0, Low(kSampleFaceTextureIds[1])}, 28)));
    for (std::int32_t variant : {0, 1}) {
        npct.push_back(Row({kSampleTemplate, 2, variant}, Words({0, Low(kSampleTunicTextureIds[2 + variant])}, 28)));
        npct.push_back(Row({kSampleTemplate, 1, variant}, Words({0, Low(kSampleFaceTextureIds[variant])}, 28)));
    }
    for (std::int32_t coat : {0, 1}) {
        mst.push_back(Row({kSampleCreatureTemplate, 3, 0, coat}, Words({1, Low(kSampleWolfTextureIds[coat])}, 36)));
        mst.push_back(Row({kSampleDeerTemplate, 3, 0, coat}, Words({1, Low(kSampleDeerTextureIds[coat])}, 36)));
    }
    // The object kind of the sample object actor (model type 4): the chest as its base at levels
    // 1 and 4; its main pieces are fixed files (the level-1 one is written with the models).
    for (std::int32_t level : {1, 4})
        skt.push_back(Row({kSampleObjectKind, 4, 0, level}, ChestMetrics()));
    // The carrier's kind: the cart at level 1 (its standing state).
    skt.push_back(Row({kSampleCarrierObjectKind, 4, 0, 1}, CartMetrics()));
    // Motions for every weapon flag and every stance the looks take (unarmed 1 and, for gender
    // index 1, 10; a sword 2, two weapons 3, an axe 4, a staff 5, a left-hand weapon 6), for
    // body type 0 (every body type falls back to it). Resting (action 42 with flag 1) sits.
    struct S_LOOK_KEYS {
        std::int32_t type, gender, templ;
    } looks[] = {{0, 0, 0}, {0, 1, 0}, {2, 0, kSampleTemplate}, {3, 0, kSampleCreatureTemplate},
                 {3, 0, kSampleDeerTemplate}};
    for (const S_LOOK_KEYS& l : looks) {
        const std::vector<std::int32_t> stances =
            l.type == 0 ? std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 10} : std::vector<std::int32_t>{0};
        for (std::int32_t stance : stances)
            for (std::int32_t weapon : {0, 1, 2}) {
                const bool animal = l.type == 3;
                const std::uint32_t rest = weapon == 1 ? kSampleSitMotionId : kSampleIdleMotionId;
                cmt.push_back(Row({l.type, l.gender, l.templ, 42, 6, stance, weapon, 0},
                                  MotionEntry(animal ? kSampleCreatureIdleMotionId : rest)));
                for (const S_MOTION_ROW& m : MotionRows())
                    cmt.push_back(Row({l.type, l.gender, l.templ, m.action, m.variant, stance, weapon, 0},
                                      MotionEntry(animal ? CreatureMotion(m) : m.motion)));
            }
    }
    auto table = [](const char* tag, std::size_t columns, std::vector<S_TAGGED_RECORD_DESC> rows) {
        return BuildTaggedTable({tag, 0, std::vector<std::uint32_t>(columns, 1u), std::move(rows)});
    };
    writer.AddFile(0x01050019, table("SKT10001", 4, skt));
    writer.AddFile(0x01050012, table("CMT10001", 8, cmt));
    writer.AddFile(0x01050017, table("PCP10001", 6, pcp));
    writer.AddFile(0x01050018, table("PCT10001", 7, pct));
    writer.AddFile(0x01050014, table("MST10001", 4, mst));
    writer.AddFile(0x01050015, table("NPC20001", 2, npc2));
    writer.AddFile(0x01050011, table("NPCT0001", 3, npct));
    writer.AddFile(0x01050016, BuildEitImage(SampleItemRows()));
    writer.AddFile(kSampleMotionInterruptRulesFile, WriteMotionInterruptRules(SampleMotionInterruptRules()));
}

void AddBodyShapes(CDataFolderWriter& writer)
{
    // Gender 0 (tables 9..16) dense: the small size narrower, the large one wider.
    for (std::uint32_t id = 9; id <= 16; ++id) {
        const float s = (id % 2) ? 0.9f : 1.1f;
        std::vector<std::array<float, 4>> entries(60, {s, 1.0f, s, 1.0f});
        writer.AddFile(0x01050000u + id, BuildBdf(entries));
    }
    // Gender 1 (tables 1..8) sparse: the spine, the two moved bones and the head.
    for (std::uint32_t id = 1; id <= 8; ++id) {
        const float s = (id % 2) ? 0.92f : 1.08f;
        writer.AddFile(0x01050000u + id, BuildBdat({{1, s, 1.0f, s}, {33, s, s, s}, {34, s, s, s}}));
    }
}

void AddEffectPoints(CDataFolderWriter& writer)
{
    std::vector<S_EFFECT_POINT_DESC> points(3);
    points[0] = {1, 0, 0, 13, 0, 10, 0, 0};
    points[1] = {1, 0, 0, 9, 0, 10, 0, 0};
    points[2] = {2, 1, 0, 5, 0, 20, 0, 1};
    // The sample look's model key 0 with every index its types read: one small glow on the chest
    // of every character (more would crowd the market run's people with light).
    for (std::int32_t index : {0, 1, 2})
        points.push_back({0, index, static_cast<std::int32_t>(kSampleCharacterGlow),
                          static_cast<std::int32_t>(kSampleBodyChestNode), 0, 0, 0, 0});
    writer.AddFile(0x05020004u, BuildEffectPointTable(points));
}

} // namespace

std::vector<S_MIR_RULE> SampleMotionInterruptRules()
{
    // A character sitting at rest (the idle 42/6 with the resting mode 1) is not pulled out of
    // its seat by a walk, a run or a turn (groups 56..73 of id 8): it stands up first. An attack
    // (the plain blows 349 and 350) cuts off the idle, seated or not. The runs only move their
    // characters once they stand, so no rule stops what their records ask.
    std::vector<S_MIR_RULE> rules(2);
    rules[0].playingFirst = rules[0].playingLast = 42;
    rules[0].playingId = 6;
    rules[0].playingMode = 1;
    rules[0].requestFirst = 56;
    rules[0].requestLast = 73;
    rules[0].requestId = 8;
    rules[0].mayCut = false;
    rules[1].playingFirst = rules[1].playingLast = 42;
    rules[1].playingId = 6;
    rules[1].requestFirst = 349;
    rules[1].requestLast = 350;
    rules[1].requestId = 6;
    rules[1].mayCut = true;
    return rules;
}

void AddSampleLookTables(CDataFolderWriter& writer)
{
    AddTables(writer);
    AddBodyShapes(writer);
    AddEffectPoints(writer);
}

std::vector<std::vector<std::int32_t>> SampleItemRows()
{
    // Drawn flag, kind, group, number, variant, colour, hit sound kind, -, drawn kind, -,
    // drawn number, drawn variant.
    std::vector<std::vector<std::int32_t>> items(kSampleItemRowCount);
    items[kSampleSwordItem] = {1, 15, 0, 1, 0, 0, 2, 0, 15, 0, 2, 0};
    items[kSampleShieldItem] = {0, 25, 0, 3, 0, 0, 1, 0, 0, 0, 0, 0};
    items[kSampleAxeItem] = {0, 20, 0, 4, 0, 0, 2, 0, 0, 0, 0, 0};
    items[kSampleStaffItem] = {0, 21, 0, 5, 0, 0, 1, 0, 0, 0, 0, 0};
    items[kSampleCapItem] = {0, 5, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    items[kSampleArmourItem] = {0, 2, 1, 2, 0, 0, 3, 0, 0, 0, 0, 0};
    items[kSampleHatItem] = {0, 5, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0};
    items[kSampleJerkinItem] = {0, 2, 1, 3, 0, 0, 2, 0, 0, 0, 0, 0};
    items[kSampleGauntletsItem] = {0, 9, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    items[kSampleGreavesItem] = {0, 10, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    items[kSampleCoatItem] = {0, 2, 1, 4, 0, 0, 1, 0, 0, 0, 0, 0};
    items[kSamplePaintedShieldItem] = {0, 25, 0, 3, 1, 0, 1, 0, 0, 0, 0, 0};
    items[13] = {0, 2, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0};   // the default body
    items[kSampleBlueArmourItem] = {0, 2, 1, 2, 1, 0, 3, 0, 0, 0, 0, 0};
    items[15] = {0, 9, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};   // the default hands
    items[16] = {0, 10, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};  // the default legs
    items[kSampleDarkJerkinItem] = {0, 2, 1, 3, 1, 0, 2, 0, 0, 0, 0, 0};
    items[kSampleRedCoatItem] = {0, 2, 1, 4, 1, 0, 1, 0, 0, 0, 0, 0};
    items[kSampleCapeItem] = {0, 7, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    items[kSampleGreenCapeItem] = {0, 7, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    items[kSampleBlueCapeItem] = {0, 7, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0};
    return items;
}

namespace {

// An outfit: sex (1 or 2), hair item, skin tone (the face's look byte), the dressed body's
// colour (the second look byte) and the equipment {right hand, left hand, cap, mask, body,
// cape, hands, legs}.
struct S_OUTFIT {
    std::uint8_t sex, hair, tone, colour;
    std::int16_t equipment[8];
};

const S_OUTFIT kOutfits[] = {
    // A guard: armour, helmet, a red cape, sword and shield, gauntlets and greaves.
    {1, 1, 0, 0, {kSampleSwordItem, kSampleShieldItem, kSampleCapItem, 0, kSampleArmourItem, kSampleCapeItem,
                  kSampleGauntletsItem, kSampleGreavesItem}},
    // A villager in a blue tunic, fair hair.
    {2, 3, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    // A hunter: jerkin, a green cape, hat and axe.
    {1, 2, 1, 0, {kSampleAxeItem, 0, kSampleHatItem, 0, kSampleJerkinItem, kSampleGreenCapeItem, 0, 0}},
    // A mage: long coat and staff.
    {2, 2, 0, 0, {kSampleStaffItem, 0, 0, 0, kSampleCoatItem, 0, 0, 0}},
    // A knight in blue: dark armour, a blue cape, sword and painted shield, greaves.
    {1, 2, 2, 0, {kSampleSwordItem, kSamplePaintedShieldItem, 0, 0, kSampleBlueArmourItem, kSampleBlueCapeItem, 0,
                  kSampleGreavesItem}},
    // A merchant in ochre with a hat.
    {1, 1, 1, 3, {0, 0, kSampleHatItem, 0, 0, 0, 0, 0}},
    // A ranger: dark jerkin, a red cape, gauntlets, a sword.
    {2, 1, 1, 0, {kSampleSwordItem, 0, 0, 0, kSampleDarkJerkinItem, kSampleCapeItem, kSampleGauntletsItem, 0}},
    // A noble in a red coat.
    {2, 2, 2, 0, {0, 0, 0, 0, kSampleRedCoatItem, 0, 0, 0}},
    // Townsfolk in red, green, white and purple tunics.
    {1, 2, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
    {2, 1, 1, 2, {0, 0, 0, 0, 0, 0, 0, 0}},
    {1, 3, 2, 4, {0, 0, kSampleHatItem, 0, 0, 0, 0, 0}},
    {2, 2, 0, 5, {0, 0, 0, 0, 0, 0, 0, 0}},
};

} // namespace

int SampleOutfitCount()
{
    return static_cast<int>(sizeof(kOutfits) / sizeof(kOutfits[0]));
}

void DressSamplePerson(ActorDetails& details, int index)
{
    const int count = SampleOutfitCount();
    const S_OUTFIT& o = kOutfits[((index % count) + count) % count];
    details.appearanceKind = 3;
    details.formBytes[0] = o.sex;
    details.formBytes[1] = o.hair;      // hair item, then its colour
    details.formBytes[2] = 0;
    details.formBytes[3] = kSampleFaceItem;
    details.formBytes[4] = 0;
    details.formBytes[5] = 0;
    details.formBytes[6] = o.colour;    // the dressed body's colour
    details.formBytes[7] = o.tone;      // the face's skin tone
    details.formBytes[8] = static_cast<std::uint8_t>(1 + ((index / count) + index) % 4); // body type 1..4
    details.mask |= 1u << 10;
    details.equipment.assign(o.equipment, o.equipment + 8);
}

} // namespace tools
