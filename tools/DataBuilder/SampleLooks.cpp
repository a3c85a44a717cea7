#include "tools/DataBuilder/SampleLooks.h"

#include "tools/DataBuilder/SampleModels.h"
#include "tools/DataWriters/Models/BodyShapeWriters.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"
#include "tools/DataWriters/Models/ModelDataWriters.h"

#include <cstring>
#include <vector>

namespace tools {

namespace {

constexpr std::int32_t kBody = static_cast<std::int32_t>(kSampleBodyModelId & 0xFFFF);
constexpr std::int32_t kSmall = static_cast<std::int32_t>(kSampleHairModelId & 0xFFFF);
constexpr std::int32_t kBlade = static_cast<std::int32_t>(kSampleWeaponModelId & 0xFFFF);
constexpr std::int32_t kTexture = static_cast<std::int32_t>(kSampleBodyTextureId & 0xFFFF);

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
    Put32(m, 8, kSampleBodyLeftHandNode);    // left weapon node
    Put32(m, 12, kSampleBodyRightHandNode);  // right weapon node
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

// A motion entry: the motion id, tilt type 0, one link key (id 0), the weapon window from 0.2 to
// 0.8 s and no key times.
Bytes MotionEntry(std::uint16_t motion)
{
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

void AddTables(CDataFolderWriter& writer)
{
    std::vector<S_TAGGED_RECORD_DESC> skt, pcp, pct, cmt, mst, npc2, npct;
    for (std::int32_t g = 0; g < 2; ++g) {
        skt.push_back(Row({0, 0, g, 0}, Metrics(kBody)));
        // Hair (modes 1 and 2), face for both second look bytes.
        for (std::int32_t mode : {1, 2}) {
            pcp.push_back(Row({999, kSampleHairItem, 0, 0, mode, g}, Words({0, kSmall}, 8)));
            pct.push_back(Row({999, g, 0, kSampleHairItem, 0, mode, 0}, Words({kTexture}, 24)));
        }
        for (std::int32_t look : {0, 1}) {
            pcp.push_back(Row({800 + kSampleFaceItem, look, 1, 0, 0, g}, Words({0, kSmall}, 8)));
            pct.push_back(Row({800 + kSampleFaceItem, g, 0, look, 1, 0, 0}, Words({kTexture}, 24)));
        }
        // Wearables {group, variant, kind, number}: the default body (group 0, colours 0 and 1),
        // the armour, the default hands and legs with their second halves, the cap (style 1).
        struct S_WEAR {
            std::int32_t group, kind, number, style, model;
        } wear[] = {{0, 2, 1, 0, kBody}, {1, 2, 2, 2, kBody}, {1, 9, 1, 0, kSmall}, {1, 11, 1, 0, kSmall},
                    {1, 10, 1, 0, kSmall}, {1, 12, 1, 0, kSmall}, {1, 5, 2, 1, kSmall}};
        for (const S_WEAR& w : wear) {
            pcp.push_back(Row({w.group, 0, w.kind, w.number, 0, g}, Words({w.style, w.model}, 8)));
            for (std::int32_t colour : {0, 1})
                pct.push_back(Row({w.group, g, w.number, 0, w.kind, 0, colour}, Words({kTexture}, 24)));
        }
    }
    // Weapons {variant, kind, number}: the sword, its drawn form, the shield.
    for (const auto& k : {std::array<std::int32_t, 3>{0, 15, 1}, {0, 15, 2}, {0, 25, 3}}) {
        pcp.push_back(Row({999, k[0], k[1], k[2], 0, 0}, Words({0, kBlade}, 8)));
        pct.push_back(Row({999, 0, k[2], k[0], k[1], 0, 0}, Words({kTexture}, 24)));
    }
    // The template character and the creature.
    skt.push_back(Row({kSampleTemplate, 2, 0, 0}, Metrics(kBody)));
    skt.push_back(Row({kSampleCreatureTemplate, 3, 0, 0}, Metrics(kBody)));
    npc2.push_back(Row({kSampleTemplate, 2}, Words({kBody}, 4)));
    for (std::int32_t variant : {0, 1})
        npct.push_back(Row({kSampleTemplate, 2, variant}, Words({0, kTexture}, 28)));
    mst.push_back(Row({kSampleCreatureTemplate, 3, 0, 0}, Words({1, kTexture}, 36)));
    // The object kind of the sample object actor (model type 4): the sample body as its
    // skeleton at levels 1 and 4; its main pieces are fixed files (the level-1 one is written
    // with the models).
    for (std::int32_t level : {1, 4})
        skt.push_back(Row({kSampleObjectKind, 4, 0, level}, Metrics(kBody)));
    // Motions: idle (42, 6), idle variant 8, walk (44, 6) and action 49, for every weapon flag,
    // for body type 0 (every body type falls back to it).
    struct S_LOOK_KEYS {
        std::int32_t type, gender, templ, stance;
    } looks[] = {{0, 0, 0, 1}, {0, 0, 0, 2}, {0, 0, 0, 3}, {0, 1, 0, 10}, {0, 1, 0, 1}, {0, 1, 0, 2},
                 {0, 1, 0, 3}, {2, 0, kSampleTemplate, 0}, {3, 0, kSampleCreatureTemplate, 0}};
    const std::uint16_t idle = static_cast<std::uint16_t>(0xFFFF & 0x0001);
    const std::uint16_t walk = static_cast<std::uint16_t>(0xFFFF & 0x0002);
    struct S_ACTION {
        std::int32_t action, variant;
        std::uint16_t motion;
    } actions[] = {{42, 6, idle}, {42, 8, idle}, {44, 6, walk}, {49, 7, idle}};
    for (const S_LOOK_KEYS& l : looks)
        for (const S_ACTION& a : actions)
            for (std::int32_t weapon : {0, 1, 2})
                cmt.push_back(Row({l.type, l.gender, l.templ, a.action, a.variant, l.stance, weapon, 0},
                                  MotionEntry(a.motion)));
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

    // Item rows: drawn flag, kind, group, number, variant, colour, hit sound kind, -, drawn
    // kind, -, drawn number, drawn variant.
    std::vector<std::vector<std::int32_t>> items(17);
    items[kSampleSwordItem] = {1, 15, 0, 1, 0, 0, 2, 0, 15, 0, 2, 0};
    items[kSampleShieldItem] = {0, 25, 0, 3, 0, 0, 1, 0, 0, 0, 0, 0};
    items[kSampleCapItem] = {0, 5, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    items[kSampleArmourItem] = {0, 2, 1, 2, 0, 0, 3, 0, 0, 0, 0, 0};
    items[13] = {0, 2, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0};
    items[15] = {0, 9, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    items[16] = {0, 10, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    writer.AddFile(0x01050016, BuildEitImage(items));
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
    writer.AddFile(0x05020004u, BuildEffectPointTable(points));
}

} // namespace

void AddSampleLookTables(CDataFolderWriter& writer)
{
    AddTables(writer);
    AddBodyShapes(writer);
    AddEffectPoints(writer);
}

int SampleOutfitCount()
{
    return 2;
}

void DressSamplePerson(ActorDetails& details, int index)
{
    const int outfit = ((index % SampleOutfitCount()) + SampleOutfitCount()) % SampleOutfitCount();
    details.appearanceKind = 3;
    details.formBytes[0] = static_cast<std::uint8_t>(1 + (index & 1)); // sex
    details.formBytes[1] = 1;
    details.formBytes[2] = 1;
    details.formBytes[3] = 1;
    details.formBytes[4] = 1;
    details.formBytes[6] = 1;
    details.formBytes[8] = static_cast<std::uint8_t>(1 + index); // body type
    if (outfit == 0) {
        details.mask |= 1u << 10;
        details.equipment = {kSampleSwordItem, kSampleShieldItem, kSampleCapItem, 0, kSampleArmourItem, 0, 0, 0};
    }
}

} // namespace tools
