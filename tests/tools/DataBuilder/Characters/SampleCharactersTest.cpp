// The sample characters as written: every skinned vertex follows palette entries that exist and
// name nodes of the right skeleton on the right side of the body, with weights that sum to
// one; a palette fits the skin program's bones; every outfit's items resolve through the item
// rows and the part tables to model and texture files of the Data folder, and the outfits look
// different from each other. The animals stand on their own four-legged skeletons with the
// same skin rules, and the cape hangs behind the back with its cloth sheet.
#include "Client/Data/Formats/MotionInterruptRules.h"
#include "Client/Data/Formats/TaggedTable.h"
#include "tools/DataBuilder/Characters/SampleCapeModel.h"
#include "tools/DataBuilder/Characters/SampleCharacterModels.h"
#include "tools/DataBuilder/Characters/SampleCreatures.h"
#include "tools/DataBuilder/Characters/SampleLooks.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace CALYXO_TEST_FILE {

namespace {

constexpr std::uint32_t kMaxPaletteBones = 20;  // the skin program's bone rows

float FloatAt(const std::vector<std::uint8_t>& data, std::size_t at)
{
    float f;
    std::memcpy(&f, data.data() + at, 4);
    return f;
}

// Bind positions of the body's nodes from the body model's records.
std::vector<std::array<float, 3>> BodyBindPositions(const tools::S_M1G_MODEL& body)
{
    const auto& nodes = body.skeletons[0].nodes;
    std::vector<std::array<float, 3>> world(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (int a = 0; a < 3; ++a)
            world[i][a] = nodes[i].afTranslation[a] + (nodes[i].nParent >= 0 ? world[nodes[i].nParent][a] : 0.0f);
    return world;
}

// Which side of the body a node is on: +1 left (+x), -1 right, 0 the middle.
int SideOf(std::uint32_t node)
{
    if ((node >= 6 && node <= 9) || (node >= 14 && node <= 17) || (node >= 22 && node <= 27) || node == 36 ||
        node == 37 || node == 38)
        return 1;
    if ((node >= 10 && node <= 13) || (node >= 18 && node <= 21) || (node >= 28 && node <= 35) || node == 39)
        return -1;
    return 0;
}

const tools::S_M1G_MODEL* Find(const std::vector<std::pair<std::uint32_t, tools::S_M1G_MODEL>>& models,
                               std::uint32_t id)
{
    for (const auto& m : models)
        if (m.first == id)
            return &m.second;
    return nullptr;
}

} // namespace

TEST(SampleCharacters, EverySkinnedVertexFollowsExistingNodesOfItsSideWithWeightsThatSumToOne)
{
    const auto models = tools::SampleModelSources();
    const tools::S_M1G_MODEL* body = Find(models, tools::kSampleBodyModelId);
    ASSERT_NE(body, nullptr);
    const std::vector<std::array<float, 3>> bind = BodyBindPositions(*body);
    ASSERT_EQ(bind.size(), tools::kSampleBodyNodeCount);
    std::vector<std::uint32_t> characterIds = {tools::kSampleBodyModelId, tools::kSampleHairModelId,
                                               tools::kSampleWeaponModelId};
    for (const auto& part : tools::SampleCharacterPartModels(*body))
        characterIds.push_back(part.first);
    for (std::uint32_t id : characterIds) {
        const tools::S_M1G_MODEL* m = Find(models, id);
        ASSERT_NE(m, nullptr) << std::hex << id;
        const std::uint32_t ownNodes = std::uint32_t(m->skeletons[0].nodes.size());
        for (const auto& palette : m->palettes) {
            EXPECT_LE(palette.size(), kMaxPaletteBones) << std::hex << id;
            for (const auto& entry : palette) {
                // An entry of the body (bit 31) names a body node; one of the model's own a node of its own.
                const bool linked = (entry[0] & 0x80000000u) != 0;
                EXPECT_EQ(linked, (entry[2] & 0x80000000u) != 0) << std::hex << id;
                EXPECT_LT(entry[2] & 0x7FFFFFFFu, linked ? tools::kSampleBodyNodeCount : ownNodes) << std::hex << id;
            }
        }
        ASSERT_EQ(m->layouts[0].elements.size(), 5u) << "skinned layout " << std::hex << id;
        const auto& vb = m->vertexBuffers[0];
        ASSERT_EQ(vb.nStride, 40u);
        // Each vertex lies in the index range of a submesh, whose palette it indexes.
        std::vector<std::uint32_t> paletteOf(vb.nCount, 0xFFFFFFFFu);
        for (const auto& sm : m->submeshes)
            for (const auto& r : sm.ranges)
                for (std::uint32_t i = r[3]; i < r[3] + r[4]; ++i)
                    paletteOf[m->indexBuffers[0].indices[i]] = sm.words[2];
        std::uint32_t checked = 0;
        for (std::uint32_t v = 0; v < vb.nCount; ++v) {
            if (paletteOf[v] == 0xFFFFFFFFu)
                continue;
            const auto& palette = m->palettes[paletteOf[v]];
            const std::size_t at = std::size_t(v) * 40;
            const std::uint8_t a = vb.data[at + 32], b = vb.data[at + 33];
            const float w = FloatAt(vb.data, at + 36);
            ASSERT_LT(a, palette.size()) << std::hex << id << " vertex " << std::dec << v;
            ASSERT_LT(b, palette.size()) << std::hex << id << " vertex " << std::dec << v;
            ++checked;
            // The second bone takes 1 - w: the pair sums to one when w lies in [0, 1], and the
            // first (the one a one-bone program uses) leads.
            EXPECT_GE(w, 0.5f) << std::hex << id << " vertex " << std::dec << v;
            EXPECT_LE(w, 1.0f) << std::hex << id << " vertex " << std::dec << v;
            const std::uint32_t lead = palette[a][2];
            if (!(lead & 0x80000000u) && ownNodes != tools::kSampleBodyNodeCount)
                continue; // a node of the model's own (hair chain, hand-held piece)
            const std::uint32_t node = lead & 0x7FFFFFFFu;
            const float x = FloatAt(vb.data, at), y = FloatAt(vb.data, at + 4), z = FloatAt(vb.data, at + 8);
            // Limbs follow the nodes of their own side, and no vertex lies far from its bone.
            if (SideOf(node) != 0) {
                EXPECT_GT(x * float(SideOf(node)), 0.0f) << std::hex << id << " vertex " << std::dec << v << " node " << node;
            }
            const float dx = x - bind[node][0], dy = y - bind[node][1], dz = z - bind[node][2];
            EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 70.0f) << std::hex << id << " vertex " << std::dec << v
                                                                     << " node " << node;
        }
        EXPECT_GT(checked, 0u) << std::hex << id;
    }
}

TEST(SampleCharacters, TheBodyIsSmoothWithAFewThousandTriangles)
{
    const auto models = tools::SampleModelSources();
    const tools::S_M1G_MODEL* body = Find(models, tools::kSampleBodyModelId);
    ASSERT_NE(body, nullptr);
    const std::uint32_t nearCount = body->submeshes[0].ranges[0][4] / 3 + body->submeshes[1].ranges[0][4] / 3;
    const std::uint32_t farCount = body->submeshes[2].ranges[0][4] / 3;
    EXPECT_GE(nearCount, 2000u);
    EXPECT_LE(nearCount, 8000u);
    EXPECT_LT(farCount, nearCount / 2) << "the far level of detail is lighter";
    EXPECT_LT(body->vertexBuffers[0].nCount, 65536u) << "16-bit indices";
}

namespace {

struct S_TABLES {
    CTaggedTable pcp, pct;
};

// The part model and texture files an item row resolves to, as the look looks them up (colour
// 0; the dressed body of group 0 takes the look byte instead).
bool Resolve(const S_TABLES& t, const std::vector<std::int32_t>& row, std::int32_t gender, std::int32_t lookByte,
             std::uint32_t& model, std::uint32_t& texture)
{
    const std::int32_t kind = row[1], group = row[2], number = row[3], variant = row[4];
    const bool weapon = kind >= 14;
    const std::int32_t colour = group == 0 && kind == 2 ? lookByte : 0;
    const std::int32_t pcpKeys[6] = {weapon ? 999 : group, variant, kind, number, 0, weapon ? 0 : gender};
    const std::int32_t pctKeys[7] = {weapon ? 999 : group, weapon ? 0 : gender, number, variant, kind, 0,
                                     weapon ? 0 : colour};
    const CTaggedTableLeaf* p = t.pcp.FindValues(pcpKeys, 6);
    const CTaggedTableLeaf* c = t.pct.FindValues(pctKeys, 7);
    if (!p || !c || p->GetElementCount() == 0 || c->GetElementCount() == 0)
        return false;
    std::int32_t m, tex;
    std::memcpy(&m, p->GetElement(0) + 4, 4);
    std::memcpy(&tex, c->GetElement(0), 4);
    model = 0x01010000u + std::uint32_t(m & 0xFFFF);
    texture = 0x01020000u + std::uint32_t(tex & 0xFFFF);
    return true;
}

} // namespace

TEST(SampleCharacters, EveryOutfitResolvesToWrittenModelsAndTexturesAndAtLeastSixLookDifferent)
{
    tools::CDataFolderWriter writer("calyxo_sample_characters_unused");
    tools::AddSampleLookTables(writer);
    tools::AddSampleModels(writer);
    S_TABLES t;
    const tools::Bytes* pcp = writer.FindFile(0x01050017);
    const tools::Bytes* pct = writer.FindFile(0x01050018);
    ASSERT_TRUE(pcp && pct);
    ASSERT_EQ(kTaggedOk, t.pcp.Parse<TaggedTag::Pcp>(pcp->data(), pcp->size()));
    ASSERT_EQ(kTaggedOk, t.pct.Parse<TaggedTag::Pct>(pct->data(), pct->size()));
    const std::vector<std::vector<std::int32_t>> items = tools::SampleItemRows();
    ASSERT_GE(tools::SampleOutfitCount(), 6);
    std::set<std::vector<std::uint32_t>> looks;
    for (int i = 0; i < tools::SampleOutfitCount(); ++i) {
        tools::ActorDetails d;
        tools::DressSamplePerson(d, i);
        EXPECT_EQ(d.appearanceKind, 3);
        EXPECT_TRUE(d.mask & (1u << 10));
        ASSERT_EQ(d.equipment.size(), 8u);
        const std::int32_t gender = d.formBytes[0] == 1 ? 0 : 1;
        // Empty body, hand and leg entries take the default items.
        const std::int32_t defaults[8] = {0, 0, 0, 0, 13, 0, 15, 16};
        std::vector<std::uint32_t> look = {std::uint32_t(gender), d.formBytes[1], d.formBytes[7]};
        for (int e = 0; e < 8; ++e) {
            const std::int32_t item = d.equipment[e] != 0 ? d.equipment[e] : defaults[e];
            if (item == 0)
                continue;
            ASSERT_LT(std::size_t(item), items.size()) << "outfit " << i << " entry " << e;
            ASSERT_FALSE(items[item].empty()) << "outfit " << i << " item " << item;
            std::uint32_t model = 0, texture = 0;
            ASSERT_TRUE(Resolve(t, items[item], gender, d.formBytes[6], model, texture))
                << "outfit " << i << " item " << item;
            EXPECT_NE(writer.FindFile(model), nullptr) << "outfit " << i << " model " << std::hex << model;
            EXPECT_NE(writer.FindFile(texture), nullptr) << "outfit " << i << " texture " << std::hex << texture;
            look.push_back(model);
            look.push_back(texture);
        }
        // Hair and face rows for the outfit's hair item and skin tone.
        const std::int32_t hairPcp[6] = {999, d.formBytes[1], 0, 0, 1, gender};
        const std::int32_t facePcp[6] = {800 + d.formBytes[3], d.formBytes[7], 1, 0, 0, gender};
        EXPECT_NE(t.pcp.FindValues(hairPcp, 6), nullptr) << "outfit " << i;
        EXPECT_NE(t.pcp.FindValues(facePcp, 6), nullptr) << "outfit " << i;
        looks.insert(look);
    }
    EXPECT_GE(looks.size(), 6u) << "outfits that differ in sex, hair, skin, parts or colours";
}

namespace {

// Checks the skin of one model: palettes fit the skin program, every vertex indexes its
// submesh's palette with a leading weight in [0.5, 1]; answers the lead node of each vertex that
// a submesh draws (-1 for the others).
std::vector<std::int32_t> LeadNodes(const tools::S_M1G_MODEL& m, std::uint32_t id)
{
    for (const auto& palette : m.palettes)
        EXPECT_LE(palette.size(), kMaxPaletteBones) << std::hex << id;
    const auto& vb = m.vertexBuffers[0];
    EXPECT_EQ(vb.nStride, 40u);
    std::vector<std::int32_t> lead(vb.nCount, -1);
    for (const auto& sm : m.submeshes)
        for (const auto& r : sm.ranges)
            for (std::uint32_t i = r[3]; i < r[3] + r[4]; ++i) {
                const std::uint32_t v = m.indexBuffers[0].indices[i];
                const auto& palette = m.palettes[sm.words[2]];
                const std::size_t at = std::size_t(v) * 40;
                const std::uint8_t a = vb.data[at + 32], b = vb.data[at + 33];
                EXPECT_LT(a, palette.size()) << std::hex << id;
                EXPECT_LT(b, palette.size()) << std::hex << id;
                const float w = FloatAt(vb.data, at + 36);
                EXPECT_GE(w, 0.5f) << std::hex << id;
                EXPECT_LE(w, 1.0f) << std::hex << id;
                if (a < palette.size())
                    lead[v] = std::int32_t(palette[a][2]);
            }
    return lead;
}

} // namespace

TEST(SampleCharacters, TheAnimalsAreSmoothFourLeggedSkinsOnTheirFeetWithALighterFarLevel)
{
    const auto models = tools::SampleModelSources();
    for (std::uint32_t id : {tools::kSampleWolfModelId, tools::kSampleDeerModelId}) {
        SCOPED_TRACE(std::to_string(id & 0xFFFF));
        const tools::S_M1G_MODEL* m = Find(models, id);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->skeletons.size(), 2u) << "near and far levels";
        EXPECT_EQ(m->skeletons[0].nodes.size(), std::size_t(tools::CREATURE_NODE_COUNT));
        EXPECT_GE(m->skeletons[0].nodes.size(), 20u);
        const std::vector<std::int32_t> lead = LeadNodes(*m, id);
        const auto& vb = m->vertexBuffers[0];
        for (std::uint32_t v = 0; v < vb.nCount; ++v) {
            if (lead[v] < 0)
                continue;
            ASSERT_LT(lead[v], std::int32_t(tools::CREATURE_NODE_COUNT));
            const float x = FloatAt(vb.data, std::size_t(v) * 40);
            const std::uint32_t n = std::uint32_t(lead[v]);
            const bool left = (n >= tools::CREATURE_FRONT_LEFT && n < tools::CREATURE_FRONT_RIGHT) ||
                              (n >= tools::CREATURE_BACK_LEFT && n < tools::CREATURE_BACK_RIGHT);
            const bool right = (n >= tools::CREATURE_FRONT_RIGHT && n < tools::CREATURE_BACK_LEFT) ||
                               (n >= tools::CREATURE_BACK_RIGHT && n < tools::CREATURE_TAIL);
            if (left) {
                EXPECT_GT(x, 0.0f) << "vertex " << v << " node " << n;
            }
            if (right) {
                EXPECT_LT(x, 0.0f) << "vertex " << v << " node " << n;
            }
        }
        EXPECT_NEAR(m->boundsMin[1], 0.0f, 1.0f) << "the feet reach the ground";
        std::uint32_t nearCount = 0, farCount = 0;
        for (const auto& g : m->groups)
            for (const auto& item : g.items)
                for (std::uint32_t s : item.submeshes)
                    (g.nSkeleton == 0 ? nearCount : farCount) += m->submeshes[s].ranges[0][4] / 3;
        EXPECT_GE(nearCount, 1000u);
        EXPECT_LE(nearCount, 8000u);
        EXPECT_LT(farCount, nearCount / 2) << "the far level of detail is lighter";
    }
}

TEST(SampleCharacters, TheCapeHangsBehindTheBackAsAClothSheetSkinnedToItsParticles)
{
    const auto models = tools::SampleModelSources();
    const tools::S_M1G_MODEL* body = Find(models, tools::kSampleBodyModelId);
    const tools::S_M1G_MODEL* cape = Find(models, tools::kSampleCapeModelId);
    ASSERT_TRUE(body && cape);
    EXPECT_EQ(cape->skeletons[0].nodes.size(), body->skeletons[0].nodes.size()) << "worn on the body's skeleton";
    const std::vector<std::int32_t> lead = LeadNodes(*cape, tools::kSampleCapeModelId);
    const auto& vb = cape->vertexBuffers[0];
    for (std::uint32_t v = 0; v < vb.nCount; ++v) {
        const float y = FloatAt(vb.data, std::size_t(v) * 40 + 4), z = FloatAt(vb.data, std::size_t(v) * 40 + 8);
        EXPECT_LT(z, -3.0f) << "vertex " << v << " behind the back";
        EXPECT_GT(y, 50.0f) << "vertex " << v;
        EXPECT_LT(y, 152.0f) << "vertex " << v << " below the shoulders' top";
    }
    ASSERT_EQ(cape->cloth.size(), 1u);
    const tools::S_M1G_CLOTH& sheet = cape->cloth[0];
    EXPECT_EQ(sheet.positions.size(), std::size_t(tools::kSampleCapeModelColumns * tools::kSampleCapeModelRows));
    EXPECT_EQ(sheet.mArray.size(), std::size_t(48 * tools::kSampleCapeModelColumns)) << "the top row is pinned";
    EXPECT_EQ(sheet.words[0], 3u) << "in the chest's frame";
    // The group's one item draws cloth record 0: its sheet is skinned to the particles in
    // bands, each band's palette entries naming their particles (word 1), every vertex on the
    // line between its two particles' rest places in the model (the pinned top row rests there
    // already, the others in the chest's frame); seams share their particles.
    ASSERT_EQ(cape->groups.size(), 1u);
    ASSERT_EQ(cape->groups[0].items.size(), 1u);
    const tools::S_M1G_ITEM& item = cape->groups[0].items[0];
    EXPECT_EQ(item.nWord4, 1u);
    EXPECT_EQ(item.nWord5, 0u);
    ASSERT_GT(item.submeshes.size(), 1u);
    const std::size_t particles = sheet.positions.size();
    std::array<float, 3> chest = {0.0f, 0.0f, 0.0f};
    for (std::int32_t n = 3; n >= 0; n = body->skeletons[0].nodes[std::size_t(n)].nParent)
        for (int a = 0; a < 3; ++a)
            chest[std::size_t(a)] += body->skeletons[0].nodes[std::size_t(n)].afTranslation[a];
    auto rest = [&](std::size_t k, int a) {
        return sheet.positions[k][std::size_t(a)] + (k < tools::kSampleCapeModelColumns ? 0.0f : chest[std::size_t(a)]);
    };
    std::set<std::size_t> covered;
    std::uint32_t checked = 0;
    for (std::uint32_t s : item.submeshes) {
        const auto& sm = cape->submeshes[s];
        const auto& palette = cape->palettes[sm.words[2]];
        for (const auto& r : sm.ranges)
            for (std::uint32_t i = r[3]; i < r[3] + r[4]; ++i) {
                const std::size_t at = std::size_t(cape->indexBuffers[0].indices[i]) * 40;
                const std::size_t a = vb.data[at + 32], b = vb.data[at + 33];
                ASSERT_LT(a, palette.size());
                ASSERT_LT(b, palette.size());
                const std::size_t pa = palette[a][1], pb = palette[b][1];
                ASSERT_LT(pa, particles);
                ASSERT_LT(pb, particles);
                covered.insert(pa);
                const float w = FloatAt(vb.data, at + 36);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(FloatAt(vb.data, at + std::size_t(c) * 4), w * rest(pa, c) + (1.0f - w) * rest(pb, c),
                                1e-3f)
                        << "index " << i << " axis " << c;
                ++checked;
            }
    }
    EXPECT_GT(checked, 0u);
    EXPECT_EQ(covered.size(), particles) << "every particle carries the sheet";
}

TEST(SampleCharacters, TheInterruptionRulesKeepASitterSeatedThroughAWalkAndLetAnAttackCutTheIdle)
{
    tools::CDataFolderWriter writer("calyxo_sample_characters_unused");
    tools::AddSampleLookTables(writer);
    const tools::Bytes* file = writer.FindFile(kMotionInterruptRulesFileId);
    ASSERT_NE(nullptr, file);
    CMotionInterruptRules rules;
    ASSERT_EQ(1, rules.Load(file->data(), file->size()));
    const int32_t sit[3] = {42, 6, 1}, idle[3] = {42, 6, 0}, armedIdle[3] = {42, 6, 2};
    const int32_t walks[][3] = {{69, 8, 0}, {59, 8, 2}, {64, 8, 0}};
    for (const auto& walk : walks) {
        EXPECT_FALSE(rules.MayInterrupt(sit, walk));
        EXPECT_TRUE(rules.MayInterrupt(idle, walk));
    }
    const int32_t blow[3] = {349, 6, 2}, otherBlow[3] = {350, 6, 0}, standUp[3] = {42, 6, 0};
    EXPECT_TRUE(rules.MayInterrupt(idle, blow));
    EXPECT_TRUE(rules.MayInterrupt(armedIdle, otherBlow));
    EXPECT_TRUE(rules.MayInterrupt(sit, standUp));
    // Only the sit refuses anything: every other motion the runs play may be cut off as asked.
    for (const S_MOTION_INTERRUPT_RULE& r : rules.GetRules())
        if (r.nAnswer == 0) {
            EXPECT_EQ(42, r.nCurrentFirstGroup);
            EXPECT_EQ(42, r.nCurrentLastGroup);
            EXPECT_EQ(6, r.nCurrentId);
            EXPECT_EQ(1, r.nCurrentMode);
        }
}

}  // namespace CALYXO_TEST_FILE
