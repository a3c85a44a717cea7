/*
 * Builds the wolf and deer models from a table of proportions. Nodes turns the proportions into
 * bind positions, and the skeletons, the inverse bind matrices and the meshes all start from that
 * one list, which keeps bones and skin in step. AddBody and AddHead lay rings round those
 * positions and join them into tubes, each ring tied to one or two nodes. CreatureModel runs them
 * twice, fine and coarse, and appends the results to one index buffer. The animals face +z, stand
 * on y 0 and have their left side at +x.
 */
#include "tools/DataBuilder/Characters/SampleCreatures.h"

#include "tools/DataBuilder/Characters/SampleCharacterMesh.h"
#include "tools/DataBuilder/Characters/SampleCharacterModels.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tools {

namespace {

// The proportions of one animal, in world units (a person stands about 175 high).
struct S_QUADRUPED {
    float legHeight;          // from the ground to the belly
    float length;             // from the rump to the front of the chest
    float halfWidth, halfHeight;
    float neckLength;
    float neckRise;           // the neck's slope: sine of its angle over the horizontal
    float headLength, headHalf;
    float legRadius;
    float tailLength, tailRadius;
    float tailDroop;          // how much of each tail segment runs down rather than back
    float earLength;
    bool antlers;
    std::uint32_t textureId;
};

// The values follow the struct's field order, and most are floats, so a swapped pair would still
// compile. The wolf's belly height of 38 and half height of 16 put the middle of its torso at 54.
constexpr S_QUADRUPED kWolf = {38.0f, 80.0f, 12.0f, 16.0f, 24.0f, 0.55f, 26.0f, 8.0f,
                               4.4f,  38.0f, 5.5f,  0.6f,  11.0f, false, kSampleWolfTextureIds[0]};
constexpr S_QUADRUPED kDeer = {63.0f, 84.0f, 13.0f, 18.0f, 40.0f, 0.82f, 24.0f, 6.5f,
                               3.3f,  12.0f, 4.0f,  0.5f,  10.0f, true,  kSampleDeerTextureIds[0]};

struct S_NODE_AT {
    std::int32_t parent;
    std::array<float, 3> p;   // bind position in the model
};

// The bind positions of the 23 nodes.
std::vector<S_NODE_AT> Nodes(const S_QUADRUPED& q)
{
    const float cy = q.legHeight + q.halfHeight;
    const float rear = -0.5f * q.length, front = 0.5f * q.length;
    // The cosine that goes with neckRise, which must stay within -1 to 1 or the root is NaN. The
    // wolf's 0.55 gives about 0.835, so its neck of 24 rises 13.2 and reaches 20 forward.
    const float run = std::sqrt(1.0f - q.neckRise * q.neckRise);
    // The list gets its full size at once, because the references to its entries taken below must
    // stay valid while others are filled.
    std::vector<S_NODE_AT> n(CREATURE_NODE_COUNT);
    n[CREATURE_ROOT] = {-1, {0, 0, 0}};
    n[CREATURE_PELVIS] = {CREATURE_ROOT, {0, cy, rear + 12}};
    n[CREATURE_SPINE] = {CREATURE_PELVIS, {0, cy + 1, 0}};
    n[CREATURE_CHEST] = {CREATURE_SPINE, {0, cy, front - 14}};
    n[CREATURE_NECK] = {CREATURE_CHEST, {0, cy + 0.5f * q.halfHeight, front - 4}};
    const auto& neck = n[CREATURE_NECK].p;
    n[CREATURE_HEAD] = {CREATURE_NECK, {0, neck[1] + q.neckRise * q.neckLength, neck[2] + run * q.neckLength}};
    const auto& head = n[CREATURE_HEAD].p;
    for (int side : {1, -1})
        n[side > 0 ? CREATURE_LEFT_EAR : CREATURE_RIGHT_EAR] = {
            CREATURE_HEAD, {side * 0.55f * q.headHalf, head[1] + 0.8f * q.headHalf, head[2] - 2.0f}};
    const float legX = 0.72f * q.halfWidth;
    for (int side : {1, -1}) {
        const std::uint32_t f = side > 0 ? CREATURE_FRONT_LEFT : CREATURE_FRONT_RIGHT;
        n[f] = {CREATURE_CHEST, {side * legX, cy - 2.0f, front - 14}};
        // A leg's three nodes must be consecutive in the enum, as f + 1 and f + 2 are used here
        // and again in AddBody. The middle joint lies behind both the top and the foot, which
        // gives the leg its bend.
        n[f + 1] = {std::int32_t(f), {side * legX, 0.55f * q.legHeight, front - 16}};
        n[f + 2] = {std::int32_t(f + 1), {side * legX, 3.0f, front - 13}};
        const std::uint32_t b = side > 0 ? CREATURE_BACK_LEFT : CREATURE_BACK_RIGHT;
        n[b] = {CREATURE_PELVIS, {side * legX, cy - 1.0f, rear + 12}};
        n[b + 1] = {std::int32_t(b), {side * legX, 0.42f * q.legHeight, rear + 4}};
        n[b + 2] = {std::int32_t(b + 1), {side * legX, 3.0f, rear + 8}};
    }
    const float step = q.tailLength / 3.0f;
    n[CREATURE_TAIL] = {CREATURE_PELVIS, {0, cy + 0.45f * q.halfHeight, rear - 3}};
    // Two steps are taken here, and AddBody adds the tip a third step on. For the wolf a step is
    // 12.67, which with a droop of 0.6 goes 7.6 down and 8.87 back.
    for (std::uint32_t k = 1; k < 3; ++k) {
        const auto& prev = n[CREATURE_TAIL + k - 1].p;
        n[CREATURE_TAIL + k] = {std::int32_t(CREATURE_TAIL + k - 1),
                                {0, prev[1] - q.tailDroop * step, prev[2] - (1.0f - 0.5f * q.tailDroop) * step}};
    }
    return n;
}

S_M1G_SKELETON Skeleton(const std::vector<S_NODE_AT>& nodes)
{
    S_M1G_SKELETON s;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        S_M1G_NODE node;
        node.nParent = nodes[i].parent;
        // A translation is relative to the parent, and plain subtraction is enough because no node
        // is turned in the bind pose. The wolf's neck at (0, 62, 36) under its chest at (0, 54,
        // 26) gets (0, 8, 10). The root has parent -1 and keeps its own position.
        for (int a = 0; a < 3; ++a)
            node.afTranslation[a] = nodes[i].p[a] - (nodes[i].parent >= 0 ? nodes[nodes[i].parent].p[a] : 0.0f);
        s.nodes.push_back(node);
        s.table0.push_back(std::int16_t(i));
    }
    s.table1 = {-1};
    s.nWord5 = std::int16_t(nodes.size());
    return s;
}

// t places the ring within its band. On the torso, which runs along z, rx is scaled from the half
// width and rz from the half height.
S_SKIN_RING Ring(const std::array<float, 3>& c, float rx, float rz, std::uint32_t a, std::uint32_t b, float w, int band,
                 float t)
{
    return SkinRing(c[0], c[1], c[2], rx, rz, a, b, w, CharacterBandV(band, t));
}

// Body: the torso from rump to chest, the neck, the four legs and the tail (one palette of 19
// nodes). `round` is the vertex count round the torso; the neck, limbs and tail take about half.
void AddBody(CSampleCharacterMesh& mesh, const S_QUADRUPED& q, const std::vector<S_NODE_AT>& n, std::uint32_t round)
{
    const float cy = q.legHeight + q.halfHeight;
    const float rear = -0.5f * q.length, front = 0.5f * q.length;
    const float w = q.halfWidth, h = q.halfHeight;
    // Torso along +z: a rounded rump, the flank a little narrower, a deeper chest.
    struct S_TORSO_KEY {
        float z, y, rx, rz;
        std::uint32_t a, b;
        float weight;
    };
    // The keys must run in rising z or the tube folds back on itself. Fixed offsets from the ends
    // meet others scaled by length, so length must exceed about 42; below that, rear + 16 passes
    // -0.12 * length. The wolf's 80 gives -44, -36, -24, -9.6, 9.6, 26, 36 and 42.
    const S_TORSO_KEY torso[] = {
        {rear - 4, cy + 1, 0.55f * w, 0.6f * h, CREATURE_PELVIS, CREATURE_PELVIS, 1.0f},
        {rear + 4, cy + 1, 0.95f * w, 0.9f * h, CREATURE_PELVIS, CREATURE_PELVIS, 1.0f},
        {rear + 16, cy, w, 0.95f * h, CREATURE_PELVIS, CREATURE_SPINE, 0.8f},
        {-0.12f * q.length, cy + 1, 0.88f * w, 0.85f * h, CREATURE_SPINE, CREATURE_PELVIS, 0.7f},
        {0.12f * q.length, cy, 0.95f * w, 0.95f * h, CREATURE_SPINE, CREATURE_CHEST, 0.6f},
        {front - 14, cy - 1.5f, 1.05f * w, 1.08f * h, CREATURE_CHEST, CREATURE_CHEST, 1.0f},
        {front - 4, cy, 0.9f * w, 0.95f * h, CREATURE_CHEST, CREATURE_NECK, 0.8f},
        {front + 2, cy + 1.5f, 0.6f * w, 0.7f * h, CREATURE_CHEST, CREATURE_NECK, 0.6f},
    };
    std::vector<S_SKIN_RING> rings;
    const std::size_t keys = sizeof(torso) / sizeof(torso[0]);
    for (std::size_t i = 0; i < keys; ++i)
        rings.push_back(Ring({0, torso[i].y, torso[i].z}, torso[i].rx, torso[i].rz, torso[i].a, torso[i].b,
                             torso[i].weight, BAND_MAIN, float(i) / float(keys - 1)));
    mesh.Tube(rings, round, 0.0f, 2.0f, {true, 3.0f}, {true, 2.0f});

    // The neck from inside the shoulders up to the back of the skull.
    const auto& neck = n[CREATURE_NECK].p;
    const auto& head = n[CREATURE_HEAD].p;
    std::vector<S_SKIN_RING> neckRings;
    for (int k = 0; k <= 4; ++k) {
        const float t = float(k) / 4.0f;
        // The offsets partly cancel: t 0 lies 4 below and 6 behind the neck node, t 1 lies 2 below
        // and 3 behind the head node. The skull starts 5 behind that node, so the two separate
        // meshes overlap by 2 along z.
        const std::array<float, 3> c = {0, neck[1] - 4.0f + (head[1] - neck[1] + 2.0f) * t,
                                        neck[2] - 6.0f + (head[2] - 3.0f - neck[2] + 6.0f) * t};
        const float r = 1.0f - 0.45f * t;
        // The node named first changes from neck to head at t 0.5, so the weight passed stays at
        // 0.6 or more: 0.6, 0.75, 0.75, 0.875 and 1 for k 0 to 4. The first ring is shared with
        // the chest.
        const std::uint32_t a = t < 0.5f ? CREATURE_NECK : CREATURE_HEAD;
        const std::uint32_t b = k == 0 ? CREATURE_CHEST : t < 0.5f ? CREATURE_HEAD : CREATURE_NECK;
        const float weight = k == 0 ? 0.6f : t < 0.5f ? 1.0f - t : 0.5f + 0.5f * t;
        neckRings.push_back(Ring(c, 0.6f * w * r, 0.62f * h * r, a, b, weight, BAND_MAIN, t));
    }
    mesh.Tube(neckRings, round / 2 + 2, 0.0f, 1.0f);
    const std::uint32_t limb = round / 2 + 3;

    // Legs: upper leg thick under the body, thin below the joint, a small foot.
    for (std::uint32_t first : {std::uint32_t(CREATURE_FRONT_LEFT), std::uint32_t(CREATURE_FRONT_RIGHT),
                                std::uint32_t(CREATURE_BACK_LEFT), std::uint32_t(CREATURE_BACK_RIGHT)}) {
        const auto& top = n[first].p;
        const auto& joint = n[first + 1].p;
        const auto& foot = n[first + 2].p;
        // This needs the back legs' nodes to come after the front legs' in the enum. Hind legs are
        // thicker at the top: 9.68 against 7.92 for the wolf.
        const bool back = first >= CREATURE_BACK_LEFT;
        const float r = q.legRadius;
        const float topR = back ? 2.2f * r : 1.8f * r;
        auto lerp = [](const std::array<float, 3>& a, const std::array<float, 3>& b, float t) {
            return std::array<float, 3>{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
        };
        // The first ring starts 4 above the leg's top node so that the leg overlaps the torso. The
        // joint ring and the upper foot ring share their weight with the node above, so the skin
        // bends there.
        std::vector<S_SKIN_RING> leg = {
            Ring({top[0], top[1] + 4.0f, top[2]}, 0.8f * topR, topR, first, first, 1.0f, BAND_MAIN, 0.0f),
            Ring(lerp(top, joint, 0.45f), 0.75f * topR, 0.85f * topR, first, first, 1.0f, BAND_MAIN, 0.3f),
            Ring(joint, 1.05f * r, 1.2f * r, first + 1, first, 0.6f, BAND_SECOND, 0.55f),
            Ring(lerp(joint, foot, 0.6f), 0.8f * r, 0.85f * r, first + 1, first + 1, 1.0f, BAND_SECOND, 0.75f),
            Ring({foot[0], foot[1] + 2.0f, foot[2]}, 0.85f * r, 0.95f * r, first + 2, first + 1, 0.7f, BAND_TRIM, 0.9f),
            Ring({foot[0], 0.3f, foot[2] + 1.0f}, 1.0f * r, 1.3f * r, first + 2, first + 2, 1.0f, BAND_TRIM, 1.0f),
        };
        mesh.Tube(leg, limb, 0.0f, 1.0f, {}, {true, 0.0f});
    }

    // The tail through its three nodes, thinning to a rounded tip.
    std::vector<S_SKIN_RING> tail;
    for (std::uint32_t k = 0; k < 3; ++k) {
        const auto& p = n[CREATURE_TAIL + k].p;
        const float r = q.tailRadius * (1.0f - 0.22f * float(k));
        tail.push_back(Ring(p, r, r, CREATURE_TAIL + k, k == 0 ? CREATURE_PELVIS : CREATURE_TAIL + k - 1,
                            k == 0 ? 0.7f : 0.8f, k == 2 ? BAND_SECOND : BAND_MAIN, 0.3f * float(k)));
    }
    const auto& last = n[CREATURE_TAIL + 2].p;
    const auto& before = n[CREATURE_TAIL + 1].p;
    // The tip mirrors the second node through the third, which repeats the last segment. Its
    // radius of 0.45 goes on from 1, 0.78 and 0.56 at the three nodes.
    tail.push_back(Ring({2 * last[0] - before[0], 2 * last[1] - before[1], 2 * last[2] - before[2]},
                        0.45f * q.tailRadius, 0.45f * q.tailRadius, CREATURE_TAIL + 2, CREATURE_TAIL + 2, 1.0f,
                        BAND_SECOND, 0.9f));
    mesh.Tube(tail, round / 2, 0.0f, 1.0f, {true, 1.0f}, {true, 0.6f * q.tailRadius});
}

// Head: skull and muzzle along +z, ears, eyes and (for the deer) antlers (one palette).
void AddHead(CSampleCharacterMesh& mesh, const S_QUADRUPED& q, const std::vector<S_NODE_AT>& n, std::uint32_t round)
{
    const auto& head = n[CREATURE_HEAD].p;
    const float r = q.headHalf, len = q.headLength;
    std::vector<S_SKIN_RING> skull = {
        Ring({0, head[1], head[2] - 5.0f}, 0.8f * r, 0.85f * r, CREATURE_HEAD, CREATURE_NECK, 0.8f, BAND_MAIN, 0.0f),
        Ring({0, head[1] + 0.5f, head[2] + 0.1f * len}, r, r, CREATURE_HEAD, CREATURE_HEAD, 1.0f, BAND_MAIN, 0.25f),
        Ring({0, head[1] - 0.5f, head[2] + 0.4f * len}, 0.65f * r, 0.7f * r, CREATURE_HEAD, CREATURE_HEAD, 1.0f,
             BAND_SECOND, 0.55f),
        Ring({0, head[1] - 1.5f, head[2] + 0.75f * len}, 0.45f * r, 0.5f * r, CREATURE_HEAD, CREATURE_HEAD, 1.0f,
             BAND_SECOND, 0.8f),
        Ring({0, head[1] - 2.0f, head[2] + len}, 0.35f * r, 0.38f * r, CREATURE_HEAD, CREATURE_HEAD, 1.0f, BAND_TRIM,
             1.0f),
    };
    mesh.Tube(skull, round, 0.0f, 1.0f, {true, 2.0f}, {true, 0.3f * r});
    // Eyes: dark beads either side of the brow.
    for (int side : {1, -1}) {
        const float x = side * 0.72f * r;
        const float lo[3] = {x - 1.0f, head[1] + 1.2f, head[2] + 0.22f * len - 1.0f};
        const float hi[3] = {x + 1.0f, head[1] + 3.0f, head[2] + 0.22f * len + 1.0f};
        mesh.Box(lo, hi, CREATURE_HEAD, CharacterBandV(BAND_TRIM, 0.4f), CharacterBandV(BAND_TRIM, 0.6f));
    }
    // Ears: pointed, upright and a little apart.
    for (std::uint32_t ear : {std::uint32_t(CREATURE_LEFT_EAR), std::uint32_t(CREATURE_RIGHT_EAR)}) {
        const auto& p = n[ear].p;
        // The side is read from the node's x, which Nodes gives opposite signs for the two ears,
        // so both lean outwards.
        const float out = p[0] > 0.0f ? 1.0f : -1.0f;
        std::vector<S_SKIN_RING> e = {
            Ring({p[0], p[1] - 1.0f, p[2]}, 3.0f, 1.4f, ear, CREATURE_HEAD, 0.5f, BAND_MAIN, 0.0f),
            Ring({p[0] + out * 0.8f, p[1] + 0.5f * q.earLength, p[2] - 0.5f}, 2.3f, 1.1f, ear, ear, 1.0f, BAND_MAIN, 0.5f),
            Ring({p[0] + out * 1.2f, p[1] + q.earLength, p[2] - 1.0f}, 0.4f, 0.3f, ear, ear, 1.0f, BAND_TRIM, 1.0f),
        };
        // The far head has round 8, and 8 / 4 would leave a flat tube of two sides; the floor
        // keeps four. The antlers have a like floor of three.
        mesh.Tube(e, std::max(4u, round / 4), 0.0f, 1.0f);
    }
    if (!q.antlers)
        return;
    // Antlers: a beam up and back from each side of the crown with two tines forward.
    for (int side : {1, -1}) {
        const float s = float(side);
        const std::array<float, 3> base = {s * 0.4f * r, head[1] + 0.9f * r, head[2] - 1.0f};
        // dir is not normalised here; the vectors passed below are within one percent of unit
        // length, so length is close to true units. The radius falls to 40 percent at the tip,
        // from 1.3 to 0.52 for the beam.
        auto tine = [&](const std::array<float, 3>& from, const std::array<float, 3>& dir, float length, float radius) {
            std::vector<S_SKIN_RING> t;
            for (int k = 0; k <= 3; ++k) {
                const float f = float(k) / 3.0f;
                t.push_back(Ring({from[0] + dir[0] * length * f, from[1] + dir[1] * length * f,
                                  from[2] + dir[2] * length * f},
                                 radius * (1.0f - 0.6f * f), radius * (1.0f - 0.6f * f), CREATURE_HEAD, CREATURE_HEAD,
                                 1.0f, BAND_TRIM, 0.2f + 0.6f * f));
            }
            mesh.Tube(t, std::max(3u, round / 5), 0.0f, 1.0f, {}, {true, 0.5f * radius});
        };
        tine(base, {s * 0.45f, 0.8f, -0.4f}, 24.0f, 1.3f);
        // The tines start on the beam, 10 and 18 units along its 24. Both points repeat the beam's
        // direction by hand, so a change to it must be made here too.
        const std::array<float, 3> mid = {base[0] + s * 0.45f * 10.0f, base[1] + 0.8f * 10.0f, base[2] - 0.4f * 10.0f};
        tine(mid, {s * 0.2f, 0.5f, 0.85f}, 9.0f, 0.9f);
        const std::array<float, 3> high = {base[0] + s * 0.45f * 18.0f, base[1] + 0.8f * 18.0f, base[2] - 0.4f * 18.0f};
        tine(high, {s * 0.1f, 0.7f, 0.7f}, 7.0f, 0.8f);
    }
}

S_M1G_MODEL CreatureModel(const S_QUADRUPED& q)
{
    const std::vector<S_NODE_AT> nodes = Nodes(q);
    S_M1G_MODEL m;
    m.skeletons.push_back(Skeleton(nodes));
    // Inverse bind: the nodes are not turned in the bind pose, so each takes its bind position
    // back out.
    m.bMatrices = true;
    // One matrix per node, in list order, with the translation in elements 12 to 14: a vertex at
    // the node's bind position lands on the origin.
    for (const S_NODE_AT& node : nodes)
        m.matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -node.p[0], -node.p[1], -node.p[2], 1});
    CSampleCharacterMesh body, head, farBody, farHead;
    AddBody(body, q, nodes, 32);
    AddHead(head, q, nodes, 24);
    AddBody(farBody, q, nodes, 10);
    AddHead(farHead, q, nodes, 8);
    // Both levels use the near meshes' node lists and so share the two palettes. That works
    // because round changes only how many vertices a ring has, not the nodes it is tied to.
    const std::vector<std::uint32_t> bodyNodes = SkinNodes(body), headNodes = SkinNodes(head);
    m.palettes.push_back(SkinPalette(bodyNodes));
    m.palettes.push_back(SkinPalette(headNodes));
    // The order of these calls matters to the groups below: a count is the next mesh's start minus
    // this one's, and the last runs to the buffer's end. With starts of 0, 900 and 1500 the body
    // would have 900 indices and the head 600.
    const std::uint32_t bodyFirst = AppendSkinMesh(m, body, bodyNodes);
    const std::uint32_t headFirst = AppendSkinMesh(m, head, headNodes);
    const std::uint32_t farBodyFirst = AppendSkinMesh(m, farBody, bodyNodes);
    const std::uint32_t farHeadFirst = AppendSkinMesh(m, farHead, headNodes);
    const std::uint32_t end = std::uint32_t(m.indexBuffers[0].indices.size());
    AddCharacterGroup(m, bodyFirst, headFirst - bodyFirst, 0);
    AddCharacterGroup(m, headFirst, farBodyFirst - headFirst, 1);
    // The far level of detail on a second copy of the skeleton.
    m.skeletons.push_back(Skeleton(nodes));
    AddCharacterGroup(m, farBodyFirst, farHeadFirst - farBodyFirst, 0);
    // This changes the group just added, so it must directly follow its AddCharacterGroup call.
    m.groups.back().nSkeleton = 1;
    AddCharacterGroup(m, farHeadFirst, end - farHeadFirst, 1);
    m.groups.back().nSkeleton = 1;
    FinishCharacterModel(m, q.textureId);
    return m;
}

}  // namespace

// A new animal needs its own S_QUADRUPED constant, model id and coat texture, plus a line here.
std::vector<std::pair<std::uint32_t, S_M1G_MODEL>> SampleCreatureModels()
{
    std::vector<std::pair<std::uint32_t, S_M1G_MODEL>> models;
    models.emplace_back(kSampleWolfModelId, CreatureModel(kWolf));
    models.emplace_back(kSampleDeerModelId, CreatureModel(kDeer));
    return models;
}

}  // namespace tools
