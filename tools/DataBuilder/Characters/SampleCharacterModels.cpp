/*
 * Builds the meshes and finished models of the sample characters' clothes, armour, heads,
 * headgear, weapons and shield from hand-written cross-sections. For limbs and torso, Slice cuts
 * rings out of a profile table and the AddTorsoPiece family joins them into tubes; other shapes
 * list their rings directly. BodyPart or HeldPiece then wraps a mesh into a model in a fixed
 * order: skeleton and palette, mesh data, a group over its indices, and last FinishCharacterModel,
 * which fills in what the earlier steps left open. Worn pieces share the body's bind space, with y
 * up and the left side at +x, so clothing layers stack by their `inflate`.
 */
#include "tools/DataBuilder/Characters/SampleCharacterModels.h"

#include "tools/DataBuilder/Characters/SampleCharacterMesh.h"
#include "tools/DataBuilder/Characters/SampleCharacterTextures.h"
#include "tools/DataBuilder/Characters/SampleModelBytes.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tools {

namespace {

// Body nodes the pieces follow (the left side; the right mirrors it).
enum : std::uint32_t {
    // The gaps in the numbering matter: 10 to 13 and 18 to 21 are the right arm and right leg,
    // which Mirror reaches by adding 4. A renumbering here has to keep both limbs in the same
    // order on each side.
    kRoot = 0, kHips = 1, kSpine = 2, kChest = 3, kNeck = 4, kHead = 5,
    kLeftClavicle = 6, kLeftUpperArm = 7, kLeftForearm = 8, kLeftHand = 9,
    kLeftThigh = 14, kLeftShin = 15, kLeftFoot = 16, kLeftToe = 17,
};

// The right-side node of a left-side one.
std::uint32_t Mirror(std::uint32_t node, int side)
{
    if (side > 0)
        return node;
    // The arm nodes 6 to 9 map to 10 to 13, so the left hand 9 becomes 13 on side -1. Nodes on the
    // middle line, such as the chest, fall through both tests unchanged, which lets a ring that
    // blends arm and chest be mirrored without a special case.
    if (node >= 6 && node <= 9)
        return node + 4;
    if (node >= 14 && node <= 17)
        return node + 4;
    return node;
}

// One key of a profile that runs down y: centre x and z, half widths, two nodes and the first's
// weight.
struct S_PROFILE_KEY {
    // Where `a` and `b` name the same node the tables give `w` as 1. The half widths are of the
    // bare body; clothing is added later by Slice.
    float y, cx, cz, rx, rz;
    std::uint32_t a, b;
    float w;
};

// The keys must stay in descending y, since Interpolate searches neighbouring pairs from the top
// and Slice copies inner keys in table order. The table is built on the first call and handed out
// by reference afterwards. The same holds for the arm and leg tables.
const std::vector<S_PROFILE_KEY>& TorsoKeys()
{
    static const std::vector<S_PROFILE_KEY> k = {
        {148, 0, 0, 6.0f, 5.0f, kNeck, kChest, 0.6f},     {144, 0, 0, 13.0f, 7.0f, kChest, kNeck, 0.8f},
        {139, 0, 0, 16.0f, 9.0f, kChest, kChest, 1.0f},   {132, 0, 0.5f, 15.5f, 10.5f, kChest, kChest, 1.0f},
        {124, 0, 0.5f, 14.5f, 10.5f, kChest, kSpine, 0.8f}, {116, 0, 0, 13.0f, 9.5f, kSpine, kChest, 0.5f},
        {108, 0, 0, 12.5f, 9.0f, kSpine, kHips, 0.8f},    {100, 0, 0, 14.0f, 9.5f, kHips, kSpine, 0.6f},
        {92, 0, 0, 15.0f, 10.0f, kHips, kHips, 1.0f},     {84, 0, 0, 13.5f, 9.0f, kHips, kHips, 1.0f},
    };
    return k;
}

// Only the left arm is stored, with its centre near x = 18; Slice flips x and the nodes for the
// right. Around the elbow (117) and wrist (93) the keys split their weight between two nodes, so
// the surface bends there instead of breaking.
const std::vector<S_PROFILE_KEY>& ArmKeys()
{
    static const std::vector<S_PROFILE_KEY> k = {
        {147, 17.5f, 0, 5.4f, 5.6f, kLeftUpperArm, kChest, 0.7f},
        {140, 18, 0, 5.3f, 5.5f, kLeftUpperArm, kLeftUpperArm, 1.0f},
        {128, 18, 0, 4.7f, 4.9f, kLeftUpperArm, kLeftUpperArm, 1.0f},
        {117, 18, 0, 4.0f, 4.3f, kLeftForearm, kLeftUpperArm, 0.5f},
        {108, 18, 0.3f, 4.3f, 4.5f, kLeftForearm, kLeftForearm, 1.0f},
        {99, 18, 0, 3.4f, 3.7f, kLeftForearm, kLeftForearm, 1.0f},
        {93, 18, 0, 2.6f, 3.0f, kLeftHand, kLeftForearm, 0.6f},
        {90, 18, 0.3f, 2.0f, 3.4f, kLeftHand, kLeftHand, 1.0f},
        {86, 18, 0.5f, 2.2f, 4.3f, kLeftHand, kLeftHand, 1.0f},
        {80, 18, 0.5f, 1.9f, 4.1f, kLeftHand, kLeftHand, 1.0f},
        {75.5f, 18, 0.5f, 1.4f, 3.3f, kLeftHand, kLeftHand, 1.0f},
    };
    return k;
}

// The top key lies at the hip, half on the thigh and half on the hips, and the table ends at the
// ankle (y 6). The foot is not part of the profile: AddLegPiece adds it with rings of its own.
const std::vector<S_PROFILE_KEY>& LegKeys()
{
    static const std::vector<S_PROFILE_KEY> k = {
        {97, 8.5f, 0.3f, 7.6f, 8.6f, kLeftThigh, kHips, 0.5f}, {86, 9, 0, 8.2f, 8.6f, kLeftThigh, kHips, 0.85f},
        {72, 9, 0, 7.0f, 7.4f, kLeftThigh, kLeftThigh, 1.0f},  {58, 9, 0, 5.6f, 6.0f, kLeftThigh, kLeftShin, 0.8f},
        {48, 9, 0.6f, 4.9f, 5.2f, kLeftShin, kLeftThigh, 0.5f}, {38, 9, -0.5f, 5.2f, 5.8f, kLeftShin, kLeftShin, 1.0f},
        {26, 9, 0, 4.3f, 4.6f, kLeftShin, kLeftShin, 1.0f},    {14, 9, 0, 3.2f, 3.5f, kLeftFoot, kLeftShin, 0.6f},
        {6, 9, 0, 3.3f, 3.8f, kLeftFoot, kLeftFoot, 1.0f},
    };
    return k;
}

// Returns the cross-section at height y. Outside the table it returns the end key with that key's
// own y, not the requested one, so a slice cannot reach past the profile. `keys` must not be
// empty.
S_PROFILE_KEY Interpolate(const std::vector<S_PROFILE_KEY>& keys, float y)
{
    if (y >= keys.front().y)
        return keys.front();
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const S_PROFILE_KEY& a = keys[i];
        const S_PROFILE_KEY& b = keys[i + 1];
        if (y <= a.y && y >= b.y) {
            const float t = (a.y - y) / (a.y - b.y);
            // Positions and widths are blended, but the node pair and its weight are taken whole
            // from the nearer key, because two keys may name different nodes and their weights
            // could not be mixed. For the arm at y = 112, between keys 117 and 108, t is 5/9 =
            // 0.56: the nodes come from key 108 (forearm alone) and rx is 4.0 + 0.3 * 0.56 = 4.17.
            S_PROFILE_KEY k = t < 0.5f ? a : b;
            k.y = y;
            k.cx = a.cx + (b.cx - a.cx) * t;
            k.cz = a.cz + (b.cz - a.cz) * t;
            k.rx = a.rx + (b.rx - a.rx) * t;
            k.rz = a.rz + (b.rz - a.rz) * t;
            return k;
        }
    }
    return keys.back();
}

// The rings of a profile from yTop down to yBottom, mirrored to `side`, inflated, with v
// running through the band.
std::vector<S_SKIN_RING> Slice(const std::vector<S_PROFILE_KEY>& keys, float yTop, float yBottom, int side,
                               float inflate, int band)
{
    // The two ends are interpolated so that a piece can be cut at any height; the keys between
    // them keep the body's shape. yTop must be greater than yBottom, as their difference divides
    // the v position below.
    std::vector<S_PROFILE_KEY> picked = {Interpolate(keys, yTop)};
    // Keys within 0.5 of either end are left out, since the end ring already stands there and a
    // second one would make a sliver or a doubled ring. The torso from 148 to 92 thus gives nine
    // rings: 148, the seven keys from 144 to 100, and 92.
    for (const S_PROFILE_KEY& k : keys)
        if (k.y < yTop - 0.5f && k.y > yBottom + 0.5f)
            picked.push_back(k);
    picked.push_back(Interpolate(keys, yBottom));
    std::vector<S_SKIN_RING> rings;
    for (const S_PROFILE_KEY& k : picked) {
        S_SKIN_RING r;
        // Mirroring needs just the sign of x and the node swap; the half widths are symmetric.
        // Inflation widens the ring but leaves its height alone, so it does not lengthen a piece.
        r.c[0] = k.cx * float(side);
        r.c[1] = k.y;
        r.c[2] = k.cz;
        r.rx = k.rx + inflate;
        r.rz = k.rz + inflate;
        r.nodeA = Mirror(k.a, side);
        r.nodeB = Mirror(k.b, side);
        r.weightA = k.w;
        r.v = CharacterBandV(band, (yTop - k.y) / (yTop - yBottom));
        rings.push_back(r);
    }
    return rings;
}

// A part that follows the body: a copy of the body's skeleton and inverse-bind matrices, its
// palette naming the copy's nodes, so that the part is posed as the body is.
S_M1G_MODEL BodyPart(const CSampleCharacterMesh& mesh, std::uint32_t textureId, const S_M1G_MODEL& body)
{
    // `body` must have at least one skeleton. Copying it and the matrices keeps their node numbers
    // valid for the mesh, whose vertices name body nodes directly.
    S_M1G_MODEL m;
    m.skeletons.push_back(body.skeletons[0]);
    m.bMatrices = true;
    m.matrices = body.matrices;
    // The same node list builds the palette and goes to AppendSkinMesh, so palette slot i and
    // entry i of the list are the same node. Changing the order of one without the other would tie
    // vertices to the wrong joints.
    const std::vector<std::uint32_t> nodes = SkinNodes(mesh);
    std::vector<std::array<std::uint32_t, 3>> palette;
    for (std::uint32_t n : nodes)
        palette.push_back({n, 0, n});
    m.palettes.push_back(palette);
    const std::uint32_t first = AppendSkinMesh(m, mesh, nodes);
    // The index count is whatever AppendSkinMesh added after `first`. The group must exist before
    // FinishCharacterModel runs, because that call writes the vertex count into the ranges already
    // present.
    AddCharacterGroup(m, first, std::uint32_t(m.indexBuffers[0].indices.size()) - first, 0);
    FinishCharacterModel(m, textureId);
    return m;
}

// A hand-held piece on one node of its own (placed by the weapon link), drawn rigidly.
S_M1G_MODEL HeldPiece(const CSampleCharacterMesh& mesh, std::uint32_t textureId)
{
    // The mesh must put its vertices on node 0, as the single node and the single palette entry
    // offer no other. The piece still goes through the skinned path, AddCharacterGroup's default,
    // but with one node at full weight it moves as one solid.
    S_M1G_MODEL m;
    S_M1G_SKELETON s;
    s.nodes.emplace_back();
    s.table0 = {0};
    s.table1 = {-1};
    s.nWord5 = 1;
    m.skeletons.push_back(s);
    m.palettes.push_back({{0, 0, 0}}); // e = f = node 0: the node's own matrix
    const std::uint32_t first = AppendSkinMesh(m, mesh, {0});
    AddCharacterGroup(m, first, std::uint32_t(m.indexBuffers[0].indices.size()) - first, 0);
    FinishCharacterModel(m, textureId);
    return m;
}

// Pieces of a whole dressed body: tunic, sleeves to the elbow, bare forearms, trousers, boots.
void AddDressedBody(CSampleCharacterMesh& mesh, const S_CHARACTER_DETAIL& d)
{
    // A skirt bottom of 74 is below 84, so AddTorsoPiece makes an open skirt. The 0.6 inflation
    // also fixes the belt's size: at y 92 the tunic is 15.6 wide and the belt about 15.8, so it
    // stays outside the cloth.
    AddTorsoPiece(mesh, d, 0.6f, 74.0f, 2.5f, BAND_MAIN, BAND_MAIN);
    for (int side : {1, -1}) {
        AddArmPiece(mesh, d, side, 147.0f, 112.0f, 0.7f, BAND_MAIN, BAND_MAIN);
        // The bare arm starts at 116, four units above the sleeve's end at 112, and has no
        // inflation against the sleeve's 0.7. Its open top is therefore hidden inside the sleeve.
        // The bottom of 70 asks AddArmPiece for the hand as well.
        AddArmPiece(mesh, d, side, 116.0f, 70.0f, 0.0f, BAND_SKIN, BAND_SKIN);
        AddLegPiece(mesh, d, side, 97.0f, 30.0f, 0.3f, BAND_SECOND, BAND_TRIM, true);
    }
    // A belt over the tunic.
    mesh.Tube({SkinRing(0, 97, 0, 15.3f, 10.6f, kHips, kHips, 1.0f, CharacterBandV(BAND_TRIM, 0.1f)),
               SkinRing(0, 91, 0, 15.9f, 10.9f, kHips, kHips, 1.0f, CharacterBandV(BAND_TRIM, 0.4f))},
              d.torso, 0.0f, 2.0f);
}

// The thumb of a hand, pointing forward and in.
void AddThumb(CSampleCharacterMesh& mesh, int side, float inflate, int band)
{
    // The first ring lies inside the palm, so the thumb grows out of the hand without a visible
    // seam. Its rings follow the hand node alone, so it moves stiffly with the hand.
    const std::uint32_t hand = Mirror(kLeftHand, side);
    const float s = float(side);
    mesh.Tube({SkinRing(s * 17.3f, 89.5f, 2.5f, 1.1f + inflate, 1.3f + inflate, hand, hand, 1.0f, CharacterBandV(band, 0.2f)),
               SkinRing(s * 16.8f, 85.5f, 4.3f, 1.0f + inflate, 1.1f + inflate, hand, hand, 1.0f, CharacterBandV(band, 0.5f)),
               SkinRing(s * 16.4f, 82.5f, 5.0f, 0.8f + inflate, 0.9f + inflate, hand, hand, 1.0f, CharacterBandV(band, 0.8f))},
              8, 0.0f, 1.0f, {true, 0.5f}, {true, 1.0f});
}

// Makes both forearms with hands. A bottom of 70 selects the hand in AddArmPiece, and a `top`
// below 146 leaves the upper end open, to be covered by the sleeve of the body piece worn with it.
// The hand gets half of `inflate`.
CSampleCharacterMesh HandsMesh(float inflate, int forearmBand, int handBand, float top)
{
    CSampleCharacterMesh mesh;
    S_CHARACTER_DETAIL d;
    for (int side : {1, -1}) {
        AddArmPiece(mesh, d, side, top, 70.0f, inflate, forearmBand, handBand);
    }
    return mesh;
}

// Builds the armour from the inside out: each added layer is wider than the one it covers. The
// breastplate at y 92 is 15 + 1.8 = 16.8 wide, so the belt there has to be 17.0 to show.
CSampleCharacterMesh ArmourMesh()
{
    CSampleCharacterMesh mesh;
    S_CHARACTER_DETAIL d;
    // Breastplate over a short mail skirt, sleeves of cloth to the elbow, pauldrons.
    AddTorsoPiece(mesh, d, 1.8f, 76.0f, 3.0f, BAND_MAIN, BAND_SECOND);
    for (int side : {1, -1}) {
        const float s = float(side);
        AddArmPiece(mesh, d, side, 147.0f, 110.0f, 0.9f, BAND_SECOND, BAND_SECOND);
        // The upper pauldron rings share their weight between upper arm and chest, so the plate
        // follows a raised arm partly and stays over the shoulder; the lowest ring follows the arm
        // alone.
        const std::uint32_t arm = Mirror(kLeftUpperArm, side);
        mesh.Tube({SkinRing(s * 19.0f, 151.5f, 0, 2.0f, 2.2f, arm, kChest, 0.6f, CharacterBandV(BAND_MAIN, 0.05f)),
                   SkinRing(s * 19.0f, 149.5f, 0, 6.5f, 7.0f, arm, kChest, 0.6f, CharacterBandV(BAND_MAIN, 0.3f)),
                   SkinRing(s * 19.5f, 145.0f, 0, 8.0f, 8.4f, arm, kChest, 0.7f, CharacterBandV(BAND_MAIN, 0.6f)),
                   SkinRing(s * 20.0f, 139.0f, 0, 7.6f, 8.0f, arm, arm, 1.0f, CharacterBandV(BAND_MAIN, 0.95f))},
                  d.limb, 0.0f, 1.0f, {true, 0.8f});
    }
    // A leather belt with a buckle.
    mesh.Tube({SkinRing(0, 98, 0, 16.6f, 11.6f, kHips, kHips, 1.0f, CharacterBandV(BAND_TRIM, 0.1f)),
               SkinRing(0, 92, 0, 17.0f, 11.9f, kHips, kHips, 1.0f, CharacterBandV(BAND_TRIM, 0.4f))},
              d.torso, 0.0f, 2.0f);
    // The buckle starts at z 11.4, just within the belt's front (11.6 to 11.9), and stands out to
    // 12.6. Moving it forward past the belt's surface would leave it floating.
    const float lo[3] = {-2.2f, 92.5f, 11.4f}, hi[3] = {2.2f, 97.5f, 12.6f};
    mesh.Box(lo, hi, kHips, CharacterBandV(BAND_MAIN, 0.2f), CharacterBandV(BAND_MAIN, 0.4f));
    return mesh;
}

// A lighter body piece than the armour: less inflation, a shorter skirt to 80 and long sleeves to
// 96. The belt's widths were sized to this inflation of 1.1, so a thicker jerkin needs a wider
// belt.
CSampleCharacterMesh JerkinMesh()
{
    CSampleCharacterMesh mesh;
    S_CHARACTER_DETAIL d;
    AddTorsoPiece(mesh, d, 1.1f, 80.0f, 2.0f, BAND_MAIN, BAND_MAIN);
    for (int side : {1, -1})
        AddArmPiece(mesh, d, side, 147.0f, 96.0f, 0.8f, BAND_SECOND, BAND_SECOND);
    mesh.Tube({SkinRing(0, 99, 0, 15.9f, 11.0f, kHips, kHips, 1.0f, CharacterBandV(BAND_TRIM, 0.1f)),
               SkinRing(0, 94, 0, 16.2f, 11.2f, kHips, kHips, 1.0f, CharacterBandV(BAND_TRIM, 0.4f))},
              d.torso, 0.0f, 2.0f);
    return mesh;
}

// The skirt rings follow the hips alone, not the thighs, so the room for the legs comes from the
// flare. At the hem the half width is 15 + 1 + 9 = 25 and the half depth 10 + 1 + 0.8 * 9 = 18.2.
CSampleCharacterMesh CoatMesh()
{
    CSampleCharacterMesh mesh;
    S_CHARACTER_DETAIL d;
    // To below the knee, flared so that a stride stays inside it; long sleeves.
    AddTorsoPiece(mesh, d, 1.0f, 44.0f, 9.0f, BAND_MAIN, BAND_MAIN);
    for (int side : {1, -1})
        AddArmPiece(mesh, d, side, 147.0f, 94.0f, 1.0f, BAND_MAIN, BAND_MAIN);
    // A collar.
    mesh.Tube({SkinRing(0, 143, 0.5f, 10.5f, 8.0f, kChest, kNeck, 0.8f, CharacterBandV(BAND_TRIM, 0.1f)),
               SkinRing(0, 150, 0.0f, 8.0f, 7.2f, kNeck, kChest, 0.7f, CharacterBandV(BAND_TRIM, 0.6f))},
              d.torso, 0.0f, 2.0f);
    return mesh;
}

// `bootTop` decides where `band` gives way to `bootBand`, so trousers with boots (32) and greaves
// (52) come from the same code. The feet are included.
CSampleCharacterMesh LegsMesh(float inflate, int band, float bootTop, int bootBand)
{
    CSampleCharacterMesh mesh;
    S_CHARACTER_DETAIL d;
    for (int side : {1, -1})
        AddLegPiece(mesh, d, side, 97.0f, bootTop, inflate, band, bootBand, true);
    return mesh;
}

// The second halves of the hands and legs: leather bracers round the wrists and cuffs round
// the tops of the boots.
CSampleCharacterMesh TrimBandsMesh(const std::vector<S_PROFILE_KEY>& keys, float yTop, float yBottom, float inflate)
{
    // Slice supplies the rings, so a band follows the limb's taper and joint weights. Both ends
    // are closed flat, which fills the gap between the band and the thinner limb inside it.
    CSampleCharacterMesh mesh;
    S_CHARACTER_DETAIL d;
    for (int side : {1, -1})
        mesh.Tube(Slice(keys, yTop, yBottom, side, inflate, BAND_TRIM), d.limb, 0.0f, 1.0f, {true, 0.0f}, {true, 0.0f});
    return mesh;
}

CSampleCharacterMesh BracersMesh()
{
    // The inflation of 1.3 exceeds that of the widest sleeve (the coat's 1.0) and of the gauntlets
    // (0.9), so the bracer stays on the outside with either.
    return TrimBandsMesh(ArmKeys(), 104.0f, 95.0f, 1.3f);
}

CSampleCharacterMesh CuffsMesh()
{
    // The range 37 to 31 straddles the trouser boots' upper edge, which is at 32 + 2 = 34. No leg
    // key lies inside it, so the cuff is two interpolated rings. Its 1.6 clears the boots' 0.4 +
    // 0.5 = 0.9.
    return TrimBandsMesh(LegKeys(), 37.0f, 31.0f, 1.6f);
}

// Hair worn on the body's skeleton: a cap over the skull on the head, lower at the back than
// over the brow, and a ponytail through the body's hair chain (nodes 50 to 54), thinning to its
// end.
CSampleCharacterMesh HairMesh()
{
    CSampleCharacterMesh mesh;
    // The v values in this mesh are plain positions over the whole image, not results of
    // CharacterBandV: the hair texture is used from 0.02 to 0.95 without bands.
    const std::uint32_t chain[5] = {50, 51, 52, 53, 54};
    mesh.Tube({SkinRing(0, 166.5f, 0.2f, 8.5f, 9.9f, kHead, kHead, 1, 0.02f), SkinRing(0, 171.0f, 0.1f, 8.2f, 9.7f, kHead, kHead, 1, 0.3f),
               SkinRing(0, 174.5f, 0.0f, 7.0f, 8.5f, kHead, kHead, 1, 0.55f), SkinRing(0, 177.0f, -0.2f, 4.9f, 6.2f, kHead, kHead, 1, 0.8f),
               SkinRing(0, 178.8f, -0.3f, 2.3f, 3.0f, kHead, kHead, 1, 0.95f)},
              22, 0.0f, 3.0f, {}, {true, 0.6f});
    // Bends down the back of the cap's lowest ring. This relies on the cap being the first tube in
    // the mesh and on that ring being its first, and the 22 in the loop must equal the cap's
    // vertex count round. The loop runs to 22 inclusive so that the seam's closing vertex moves
    // too. It is done before the ponytail adds more vertices.
    S_SKIN_VERTEX* edge = mesh.VerticesFrom(0);
    for (std::uint32_t k = 0; k <= 22; ++k) {
        // `back` is 0 at the sides and 1 at the rearmost point (z = 0.2 - 9.9 = -9.7). The square
        // makes the drop begin gently: 1.75 halfway back and the full 7 at the rear, which takes y
        // from 166.5 to 159.5.
        const float back = -(edge[k].p[2] - 0.2f) / 9.9f;
        if (back > 0.0f)
            edge[k].p[1] -= 7.0f * back * back;
    }
    // Each ring blends its own chain node with the one before it, and the first with the head, so
    // the ponytail bends smoothly and stays attached to the cap.
    mesh.Tube({SkinRing(0, 168.0f, -9.6f, 2.8f, 2.6f, chain[0], kHead, 0.6f, 0.05f),
               SkinRing(0, 164.0f, -11.2f, 2.5f, 2.4f, chain[1], chain[0], 0.6f, 0.25f),
               SkinRing(0, 159.0f, -12.8f, 2.6f, 2.5f, chain[2], chain[1], 0.7f, 0.5f),
               SkinRing(0, 154.0f, -14.4f, 2.2f, 2.1f, chain[3], chain[2], 0.7f, 0.75f),
               SkinRing(0, 149.0f, -16.0f, 1.5f, 1.4f, chain[4], chain[3], 0.8f, 0.95f)},
              10, 0.0f, 1.0f, {true, 0.5f}, {true, 3.0f});
    return mesh;
}

// A rounded helmet with a rim and a nose guard.
CSampleCharacterMesh HelmetMesh()
{
    CSampleCharacterMesh mesh;
    S_CHARACTER_DETAIL d;
    // The rim's last ring (166.0) and the shell's first (166.5) lie close together on purpose.
    // Between them v jumps from 0.625 in the trim band to 0.02 in the main band, and the narrow
    // gap squeezes that run across the texture into a thin line.
    mesh.Tube({SkinRing(0, 163.5f, 0.3f, 9.4f, 10.7f, kHead, kHead, 1, CharacterBandV(BAND_TRIM, 0.0f)),
               SkinRing(0, 166.0f, 0.3f, 9.6f, 10.9f, kHead, kHead, 1, CharacterBandV(BAND_TRIM, 0.5f)),
               SkinRing(0, 166.5f, 0.3f, 9.2f, 10.5f, kHead, kHead, 1, CharacterBandV(BAND_MAIN, 0.0f)),
               SkinRing(0, 171.0f, 0.2f, 9.0f, 10.3f, kHead, kHead, 1, CharacterBandV(BAND_MAIN, 0.3f)),
               SkinRing(0, 175.5f, 0.0f, 7.4f, 8.8f, kHead, kHead, 1, CharacterBandV(BAND_MAIN, 0.6f)),
               SkinRing(0, 178.8f, -0.2f, 4.6f, 5.6f, kHead, kHead, 1, CharacterBandV(BAND_MAIN, 0.85f))},
              d.head, 0.0f, 3.0f, {}, {true, 1.6f});
    // The guard reaches z 11.6, just in front of the nose's tip at 11.4 in AddHeadPiece. A longer
    // nose or a shallower guard would let the tip show through.
    const float lo[3] = {-0.9f, 156.5f, 10.0f}, hi[3] = {0.9f, 166.0f, 11.6f};
    mesh.Box(lo, hi, kHead, CharacterBandV(BAND_TRIM, 0.2f), CharacterBandV(BAND_TRIM, 0.8f));
    return mesh;
}

// A broad-brimmed hat: a flat brim (a lathe of two rings at almost one height) and a crown.
CSampleCharacterMesh HatMesh()
{
    CSampleCharacterMesh mesh;
    S_CHARACTER_DETAIL d;
    // The brim is a single sheet that narrows from 17.5 to 12 while rising 0.7. The trim rings at
    // 168.8 and 171.5 form the hat band; close neighbours on both sides keep the change of band
    // short, as on the helmet.
    mesh.Tube({SkinRing(0, 167.6f, 0.0f, 17.5f, 18.5f, kHead, kHead, 1, CharacterBandV(BAND_MAIN, 0.0f)),
               SkinRing(0, 168.3f, 0.2f, 12.0f, 13.0f, kHead, kHead, 1, CharacterBandV(BAND_MAIN, 0.3f)),
               SkinRing(0, 168.8f, 0.3f, 9.3f, 10.4f, kHead, kHead, 1, CharacterBandV(BAND_TRIM, 0.1f)),
               SkinRing(0, 171.5f, 0.3f, 9.1f, 10.2f, kHead, kHead, 1, CharacterBandV(BAND_TRIM, 0.9f)),
               SkinRing(0, 172.0f, 0.3f, 9.0f, 10.1f, kHead, kHead, 1, CharacterBandV(BAND_MAIN, 0.4f)),
               SkinRing(0, 179.0f, 0.0f, 7.8f, 8.6f, kHead, kHead, 1, CharacterBandV(BAND_MAIN, 0.7f)),
               SkinRing(0, 182.5f, -0.5f, 5.0f, 5.6f, kHead, kHead, 1, CharacterBandV(BAND_MAIN, 0.9f))},
              d.head, 0.0f, 3.0f, {}, {true, 1.2f});
    return mesh;
}

// Everything lies along y on node 0, with the grip around the origin, where the hand holds it, and
// the blade towards -y. HeldPiece relies on that node.
CSampleCharacterMesh SwordMesh()
{
    CSampleCharacterMesh mesh;
    // Pommel, leather grip, guard and a blade that narrows to its point.
    mesh.Tube({SkinRing(0, 6.0f, 0, 1.9f, 1.9f, 0, 0, 1, CharacterBandV(BAND_MAIN, 0.1f)),
               SkinRing(0, 4.0f, 0, 1.3f, 1.3f, 0, 0, 1, CharacterBandV(BAND_TRIM, 0.1f)),
               SkinRing(0, -7.5f, 0, 1.4f, 1.4f, 0, 0, 1, CharacterBandV(BAND_TRIM, 0.9f))},
              8, 0.0f, 1.0f, {true, 1.5f}, {});
    const float lo[3] = {-7.5f, -9.5f, -1.6f}, hi[3] = {7.5f, -7.5f, 1.6f};
    mesh.Box(lo, hi, 0, CharacterBandV(BAND_MAIN, 0.1f), CharacterBandV(BAND_MAIN, 0.3f));
    // The blade begins at -9.0, inside the guard's box (-9.5 to -7.5), so its open end is hidden.
    // Half widths of 2.7 by 0.55 make the round tube a flat blade.
    mesh.Tube({SkinRing(0, -9.0f, 0, 2.7f, 0.55f, 0, 0, 1, CharacterBandV(BAND_SECOND, 0.0f)),
               SkinRing(0, -40.0f, 0, 2.4f, 0.5f, 0, 0, 1, CharacterBandV(BAND_SECOND, 0.6f)),
               SkinRing(0, -58.0f, 0, 1.6f, 0.4f, 0, 0, 1, CharacterBandV(BAND_SECOND, 0.95f))},
              8, 0.0f, 1.0f, {}, {true, 5.0f});
    return mesh;
}

CSampleCharacterMesh AxeMesh()
{
    CSampleCharacterMesh mesh;
    // The haft is held near the origin and runs mostly towards -y, as the sword does. It goes on
    // to -62, past the head at -57, so that it shows on both sides of the head.
    mesh.Tube({SkinRing(0, 10.0f, 0, 1.5f, 1.5f, 0, 0, 1, CharacterBandV(BAND_MAIN, 0.0f)),
               SkinRing(0, -30.0f, 0, 1.4f, 1.4f, 0, 0, 1, CharacterBandV(BAND_MAIN, 0.5f)),
               SkinRing(0, -62.0f, 0, 1.6f, 1.6f, 0, 0, 1, CharacterBandV(BAND_MAIN, 1.0f))},
              8, 0.0f, 1.0f, {true, 1.0f}, {true, 1.0f});
    // The head: a wedge out along +z (up in the hand), widening to its edge.
    mesh.Tube({SkinRing(0, -57.0f, 0.5f, 1.8f, 3.5f, 0, 0, 1, CharacterBandV(BAND_SECOND, 0.0f)),
               SkinRing(0, -57.0f, 6.0f, 0.9f, 5.0f, 0, 0, 1, CharacterBandV(BAND_SECOND, 0.5f)),
               SkinRing(0, -57.0f, 12.0f, 0.3f, 8.5f, 0, 0, 1, CharacterBandV(BAND_SECOND, 1.0f))},
              8, 0.0f, 1.0f, {true, 0.0f}, {true, 0.0f});
    return mesh;
}

CSampleCharacterMesh StaffMesh()
{
    // The shaft's far end and the head's first ring have the same place and size (-62, 2.7) but
    // belong to separate tubes. This lets v switch from the main band to the trim at once, with no
    // strip of stretched texture, and the open ends meet without a gap.
    CSampleCharacterMesh mesh;
    // A stout walking staff, thick enough to stay more than a pixel wide when seen whole.
    mesh.Tube({SkinRing(0, 30.0f, 0, 2.5f, 2.5f, 0, 0, 1, CharacterBandV(BAND_MAIN, 0.0f)),
               SkinRing(0, 0.0f, 0, 2.6f, 2.6f, 0, 0, 1, CharacterBandV(BAND_MAIN, 0.5f)),
               SkinRing(0, -62.0f, 0, 2.7f, 2.7f, 0, 0, 1, CharacterBandV(BAND_MAIN, 1.0f))},
              10, 0.0f, 1.0f, {true, 1.5f}, {});
    // A knotted head holding a stone.
    mesh.Tube({SkinRing(0, -62.0f, 0, 2.7f, 2.7f, 0, 0, 1, CharacterBandV(BAND_TRIM, 0.0f)),
               SkinRing(0, -66.0f, 0, 3.8f, 3.8f, 0, 0, 1, CharacterBandV(BAND_TRIM, 0.3f)),
               SkinRing(0, -70.0f, 0, 4.2f, 4.2f, 0, 0, 1, CharacterBandV(BAND_SECOND, 0.4f)),
               SkinRing(0, -74.0f, 0, 3.4f, 3.4f, 0, 0, 1, CharacterBandV(BAND_SECOND, 0.8f))},
              10, 0.0f, 1.0f, {}, {true, 2.5f});
    return mesh;
}

// A round shield facing +x (away from the left arm), held at its middle: a lathe along x.
CSampleCharacterMesh ShieldMesh()
{
    CSampleCharacterMesh mesh;
    // The ring centres advance along x, from the back at 1.0 to the boss at 8.0, while the half
    // widths step in from rim to face to boss. The first ring is closed flat and so forms the
    // shield's back.
    mesh.Tube({SkinRing(1.0f, 0, 0, 21.0f, 21.0f, 0, 0, 1, CharacterBandV(BAND_TRIM, 0.0f)),
               SkinRing(3.2f, 0, 0, 22.0f, 22.0f, 0, 0, 1, CharacterBandV(BAND_TRIM, 0.5f)),
               SkinRing(4.4f, 0, 0, 20.5f, 20.5f, 0, 0, 1, CharacterBandV(BAND_TRIM, 1.0f)),
               SkinRing(4.8f, 0, 0, 18.5f, 18.5f, 0, 0, 1, CharacterBandV(BAND_MAIN, 0.0f)),
               SkinRing(5.6f, 0, 0, 6.5f, 6.5f, 0, 0, 1, CharacterBandV(BAND_MAIN, 0.9f)),
               SkinRing(6.0f, 0, 0, 5.0f, 5.0f, 0, 0, 1, CharacterBandV(BAND_SECOND, 0.2f)),
               SkinRing(8.0f, 0, 0, 3.0f, 3.0f, 0, 0, 1, CharacterBandV(BAND_SECOND, 0.7f))},
              24, 0.0f, 4.0f, {true, 0.0f}, {true, 1.2f});
    return mesh;
}

} // namespace

// Each band is a quarter of the image, and v keeps 0.02 away from both its edges so that texture
// filtering does not draw in the neighbouring band. Band 2 at t = 0.5 gives 0.5 + 0.02 + 0.105 =
// 0.625. A t outside 0 to 1 is clamped, so it cannot leave the band either.
float CharacterBandV(int band, float t)
{
    const float clamped = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    return 0.25f * float(band) + 0.02f + 0.21f * clamped;
}

void AddTorsoPiece(CSampleCharacterMesh& mesh, const S_CHARACTER_DETAIL& detail, float inflate, float skirtBottom,
                   float flare, int band, int skirtBand)
{
    // A `skirtBottom` of 84 or more means no skirt: the piece then ends at the profile's last key,
    // whatever the exact value, and `flare` and `skirtBand` have no effect.
    const bool skirt = skirtBottom < 84.0f;
    std::vector<S_SKIN_RING> rings = Slice(TorsoKeys(), 148.0f, skirt ? 92.0f : 84.0f, 1, inflate, band);
    if (skirt) {
        // The skirt hangs from the hips and flares; it ends open.
        const float span = 92.0f - skirtBottom;
        for (float t : {0.3f, 0.65f, 1.0f}) {
            const float y = 92.0f - span * t;
            // The base widths 15 and 10 repeat the torso key at y 92, so the skirt continues the
            // hips without a step. For the tunic (bottom 74, flare 2.5, inflate 0.6) the rings
            // fall at 86.6, 80.3 and 74, the last one 18.1 wide and 12.6 deep.
            rings.push_back(SkinRing(0, y, 0.3f * t, 15.0f + inflate + flare * t, 10.0f + inflate + 0.8f * flare * t, kHips,
                                 kHips, 1.0f, CharacterBandV(skirtBand, t)));
        }
        mesh.Tube(rings, detail.torso, 0.0f, 2.0f, {true, 0.0f}, {});
        // The skirt's inside, seen from below when it swings.
        std::vector<S_SKIN_RING> inner(rings.end() - 4, rings.end());
        // The copy holds the hip ring and the three skirt rings. It is shrunk by 0.4 so that the
        // lining does not coincide with the outer cloth and flicker against it.
        for (S_SKIN_RING& r : inner) {
            r.rx -= 0.4f;
            r.rz -= 0.4f;
        }
        // The switch is state of the mesh, so it must be turned back off after the lining;
        // otherwise later tubes on the same mesh would be built reversed as well.
        mesh.SetInsideOut(true);
        mesh.Tube(inner, detail.torso, 0.0f, 2.0f);
        mesh.SetInsideOut(false);
    } else {
        mesh.Tube(rings, detail.torso, 0.0f, 2.0f, {true, 0.0f}, {true, 3.0f});
    }
}

// With `yBottom` under 76 the value serves as a request for the whole hand: the arm is cut at 91
// and the hand always ends at 75.5, so 70 and 75 give the same shape. Otherwise the arm stops open
// at `yBottom`.
void AddArmPiece(CSampleCharacterMesh& mesh, const S_CHARACTER_DETAIL& detail, int side, float yTop, float yBottom,
                 float inflate, int band, int handBand)
{
    const bool hand = yBottom < 76.0f;
    const float armBottom = hand ? 91.0f : yBottom;
    std::vector<S_SKIN_RING> arm = Slice(ArmKeys(), yTop, armBottom, side, inflate, band);
    if (hand) {
        // The hand is sliced from 92 so that its v starts afresh in `handBand`, but its first ring
        // is dropped, as it would lie above the arm's last ring at 91 and fold the tube back. The
        // rings then run 93, 91, 90, 86 and on down. Half the inflation keeps a glove close to the
        // fingers.
        std::vector<S_SKIN_RING> h = Slice(ArmKeys(), 92.0f, 75.5f, side, inflate * 0.5f, handBand);
        arm.insert(arm.end(), h.begin() + 1, h.end());
    }
    // The top of a sleeve from the shoulder is a dome over the shoulder; a piece that starts
    // lower is open (it starts inside the sleeve above it).
    const bool shoulder = yTop >= 146.0f;
    mesh.Tube(arm, detail.limb, 0.0f, 1.0f, {shoulder, shoulder ? 3.5f : 0.0f}, {hand, hand ? 2.5f : 0.0f});
    if (hand)
        AddThumb(mesh, side, inflate * 0.5f, handBand);
}

void AddLegPiece(CSampleCharacterMesh& mesh, const S_CHARACTER_DETAIL& detail, int side, float yTop, float bootTop,
                 float inflate, int band, int bootBand, bool foot)
{
    const float s = float(side);
    std::vector<S_SKIN_RING> leg = Slice(LegKeys(), yTop, bootTop, side, inflate, band);
    // The boot starts 2 above the trouser's end and is 0.5 wider, so the two open ends overlap and
    // no gap shows. With a `bootTop` of 32 the boot runs from 34 down to the ankle at 6.
    std::vector<S_SKIN_RING> boot = Slice(LegKeys(), bootTop + 2.0f, 6.0f, side, inflate + 0.5f, bootBand);
    mesh.Tube(leg, detail.limb, 0.0f, 1.0f, {true, 0.0f}, {});
    // Without a foot the boot is closed flat at the ankle; with one it is left open, because the
    // foot's rings take over there.
    mesh.Tube(boot, detail.limb, 0.0f, 1.0f, {}, {!foot, 0.0f});
    if (!foot)
        return;
    const std::uint32_t ankle = Mirror(kLeftFoot, side), toe = Mirror(kLeftToe, side);
    const float g = inflate + 0.5f;
    auto v = [bootBand](float t) { return CharacterBandV(bootBand, t); };
    // These rings run from heel to toe along z instead of down the leg. The middle one shares its
    // weight between foot and toe nodes, 0.6 to 0.4, so the shoe creases there when the toe bends.
    mesh.Tube({SkinRing(s * 9.0f, 5.0f, -5.0f, 3.2f + g, 3.4f + g * 0.5f, ankle, ankle, 1.0f, v(0.0f)),
               SkinRing(s * 9.0f, 4.6f, 0.0f, 3.8f + g, 4.2f + g * 0.5f, ankle, ankle, 1.0f, v(0.3f)),
               SkinRing(s * 9.0f, 3.6f, 6.0f, 4.4f + g, 3.3f + g * 0.5f, ankle, toe, 0.6f, v(0.6f)),
               SkinRing(s * 9.0f, 2.6f, 12.0f, 4.2f + g, 2.4f + g * 0.5f, toe, toe, 1.0f, v(0.85f)),
               SkinRing(s * 9.0f, 2.4f, 14.5f, 3.4f + g, 2.0f + g * 0.5f, toe, toe, 1.0f, v(1.0f))},
              detail.limb, 0.0f, 1.0f, {true, 1.5f}, {true, 1.5f});
}

void AddHeadPiece(CSampleCharacterMesh& mesh, const S_CHARACTER_DETAIL& detail)
{
    // The face image: v from the crown (0) to the chin (0.95), u round with the face at 0.5.
    auto v = [](float y) { return (178.0f - y) / 30.0f; };
    // The neck reaches from 141, inside the torso's top, to 156, inside the head, so both its open
    // ends are hidden. Its constant v of 0.97 lies just below the chin, so the neck takes its
    // colour from one row of the face image.
    mesh.Tube({SkinRing(0, 141.0f, 0.0f, 5.6f, 5.2f, kNeck, kChest, 0.6f, 0.97f),
               SkinRing(0, 150.0f, 0.5f, 4.8f, 4.6f, kNeck, kNeck, 1.0f, 0.97f),
               SkinRing(0, 156.0f, 1.0f, 4.6f, 4.4f, kHead, kNeck, 0.7f, 0.97f)},
              detail.limb, 0.0f, 1.0f);
    const struct {
        float y, cz, rx, rz;
    } keys[] = {{149.5f, 3.0f, 2.0f, 2.0f}, {151.0f, 3.0f, 4.0f, 4.5f}, {154.0f, 2.0f, 6.2f, 7.0f},
                {158.0f, 1.2f, 7.2f, 8.4f}, {162.0f, 0.8f, 7.6f, 8.9f}, {166.0f, 0.5f, 7.9f, 9.2f},
                {170.0f, 0.2f, 7.6f, 9.0f}, {173.5f, 0.0f, 6.4f, 7.8f}, {176.0f, -0.3f, 4.4f, 5.6f},
                {177.5f, -0.4f, 2.0f, 2.6f}};
    std::vector<S_SKIN_RING> rings;
    // The rings climb from chin to crown, so v falls from (178 - 149.5) / 30 = 0.95 to about 0.02.
    // These are positions in a whole image, not in a band; a head reaching above 178 would give a
    // negative v.
    for (const auto& k : keys)
        rings.push_back(SkinRing(0, k.y, k.cz, k.rx, k.rz, kHead, kHead, 1.0f, v(k.y)));
    mesh.Tube(rings, detail.head, 0.0f, 1.0f, {true, 1.0f}, {true, 0.8f});
    // The nose: three faces over the middle of the face.
    const float apex[3] = {0, 161.3f, 11.4f}, left[3] = {1.5f, 160.3f, 9.2f}, right[3] = {-1.5f, 160.3f, 9.2f},
                top[3] = {0, 165.5f, 9.6f}, inside[3] = {0, 162.0f, 6.0f};
    // The tip at z 11.4 stands out from the face, whose surface is at about 9.7 there. The point
    // `inside` lies within the head behind all three faces and is passed alike to each.
    mesh.Triangle(apex, left, right, inside, kHead, 0.5f, v(160.0f));
    mesh.Triangle(apex, left, top, inside, kHead, 0.52f, v(162.0f));
    mesh.Triangle(apex, top, right, inside, kHead, 0.48f, v(162.0f));
    // Ears: small flattened domes on either side.
    for (int side : {1, -1}) {
        const float s = float(side);
        // The inner ring at x 7.0 lies within the skull, about 7.6 wide here, so it needs no cap.
        // The narrow u ranges around 0.25 and 0.75 are a quarter turn from the face at 0.5, one
        // for each side.
        mesh.Tube({SkinRing(s * 7.0f, 163.0f, -0.5f, 0.6f, 2.0f, kHead, kHead, 1.0f, v(166.0f)),
                   SkinRing(s * 8.2f, 163.0f, -0.7f, 0.9f, 1.9f, kHead, kHead, 1.0f, v(164.0f))},
                  8, 0.24f + (side > 0 ? 0.0f : 0.5f), 0.26f + (side > 0 ? 0.0f : 0.5f), {}, {true, 0.5f});
    }
}

// Gathers each node once, whatever its weight on the vertex, so a node named with no influence
// still gets a palette slot. The sort makes the result independent of the order in which pieces
// were added. An empty mesh gives an empty list.
std::vector<std::uint32_t> SkinNodes(const CSampleCharacterMesh& mesh)
{
    std::vector<std::uint32_t> nodes;
    for (const S_SKIN_VERTEX& v : mesh.Vertices())
        for (std::uint32_t n : v.anNodes)
            if (std::find(nodes.begin(), nodes.end(), n) == nodes.end())
                nodes.push_back(n);
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

// Entry i belongs to `nodes[i]`, so the list given here must be the one the mesh's vertices are
// indexed against.
std::vector<std::array<std::uint32_t, 3>> SkinPalette(const std::vector<std::uint32_t>& nodes)
{
    std::vector<std::array<std::uint32_t, 3>> entries;
    for (std::uint32_t node : nodes)
        entries.push_back({node, 0, node});
    return entries;
}

void AddCharacterGroup(S_M1G_MODEL& model, std::uint32_t firstIndex, std::uint32_t indexCount, std::uint32_t palette,
                       bool skinned)
{
    S_M1G_SUBMESH sm;
    // Layout 0, the palette, light record 0, skinning mode 1, parameter set 0, material 0,
    // index buffer 0; one range (kind, first vertex, vertex count (set when finished), first
    // index, index count).
    const std::uint32_t flags = skinned ? 1u : 3u;
    sm.words = {flags, 0, palette, 0, skinned ? 1u : 0u, 0, 0, 0};
    // The vertex count stays 0 here, since the buffer may still grow; FinishCharacterModel writes
    // it later.
    sm.ranges.push_back({3, 0, 0, firstIndex, indexCount});
    model.submeshes.push_back(sm);
    S_M1G_GROUP g;
    g.nFirstKind = 1;
    S_M1G_ITEM item;
    item.pass = "CSTD";
    // The group refers to its submesh by position, so the submesh has to be pushed first. Each
    // call adds a new group with one item and one submesh.
    item.submeshes = {std::uint32_t(model.submeshes.size() - 1)};
    g.items.push_back(item);
    model.groups.push_back(g);
}

// Call this once per model, after the last AddCharacterGroup: a submesh added later would keep a
// vertex count of 0, and a second call would append another layout, texture list and parameter
// set.
void FinishCharacterModel(S_M1G_MODEL& model, std::uint32_t textureId)
{
    const std::uint32_t vertices = model.vertexBuffers.empty() ? 0 : model.vertexBuffers[0].nCount;
    // Each range gets the size of the whole first vertex buffer, not of its own part, so several
    // groups can share that buffer.
    for (S_M1G_SUBMESH& sm : model.submeshes)
        for (auto& r : sm.ranges)
            r[2] = vertices;
    MarkSampleGeometry(model);
    S_M1G_LAYOUT layout;
    layout.buffers = {0};
    // The second number of each element is its byte offset: 0, 12, 24, 32 and 36, with four bytes
    // for the last, which makes 40. It has to match the vertex that AppendSkinMesh writes.
    layout.elements = {{0, 0, 2, 0, 0, 0},  {0, 12, 2, 0, 3, 0},  {0, 24, 1, 0, 5, 0},
                       {0, 32, 14, 0, 2, 0}, {0, 36, 0, 0, 1, 0}}; // position, normal, uv, indices, weight
    model.layouts.push_back(layout);
    model.textureLists.push_back({0, 0, 0, {{0, textureId, 0}}});
    model.paramSets.push_back({DiffuseParam()});
}

// Returns the models paired with their ids. Worn parts pass through BodyPart and copy from `body`;
// the axe, staff and shield pass through HeldPiece and need nothing from it.
std::vector<std::pair<std::uint32_t, S_M1G_MODEL>> SampleCharacterPartModels(const S_M1G_MODEL& body)
{
    std::vector<std::pair<std::uint32_t, S_M1G_MODEL>> models;
    S_CHARACTER_DETAIL detail;
    {
        CSampleCharacterMesh mesh;
        AddDressedBody(mesh, detail);
        models.emplace_back(kSampleClothedBodyModelId, BodyPart(mesh, kSampleTunicTextureIds[0], body));
    }
    {
        CSampleCharacterMesh mesh;
        AddHeadPiece(mesh, detail);
        models.emplace_back(kSampleHeadModelId, BodyPart(mesh, kSampleFaceTextureIds[0], body));
    }
    models.emplace_back(kSampleArmourModelId, BodyPart(ArmourMesh(), kSampleArmourTextureIds[0], body));
    models.emplace_back(kSampleJerkinModelId, BodyPart(JerkinMesh(), kSampleJerkinTextureIds[0], body));
    models.emplace_back(kSampleCoatModelId, BodyPart(CoatMesh(), kSampleCoatTextureIds[0], body));
    models.emplace_back(kSampleHandsModelId, BodyPart(HandsMesh(0.0f, BAND_SKIN, BAND_SKIN, 114.0f), kSampleHandsTextureId, body));
    models.emplace_back(kSampleGauntletsModelId,
                        BodyPart(HandsMesh(0.9f, BAND_TRIM, BAND_TRIM, 114.0f), kSampleGauntletsTextureId, body));
    models.emplace_back(kSampleLegsModelId, BodyPart(LegsMesh(0.4f, BAND_SECOND, 32.0f, BAND_TRIM), kSampleLegsTextureId, body));
    models.emplace_back(kSampleGreavesModelId, BodyPart(LegsMesh(0.6f, BAND_SECOND, 52.0f, BAND_MAIN), kSampleGreavesTextureId, body));
    // Bracers and cuffs have no texture of their own: they lie in the trim band, so they can use
    // the hands' and legs' images.
    models.emplace_back(kSampleBracersModelId, BodyPart(BracersMesh(), kSampleHandsTextureId, body));
    models.emplace_back(kSampleCuffsModelId, BodyPart(CuffsMesh(), kSampleLegsTextureId, body));
    models.emplace_back(kSampleHelmetModelId, BodyPart(HelmetMesh(), kSampleHelmetTextureId, body));
    models.emplace_back(kSampleWornHairModelId, BodyPart(HairMesh(), kSampleHairTextureIds[0], body));
    models.emplace_back(kSampleHatModelId, BodyPart(HatMesh(), kSampleHatTextureId, body));
    models.emplace_back(kSampleAxeModelId, HeldPiece(AxeMesh(), kSampleAxeTextureId));
    models.emplace_back(kSampleStaffModelId, HeldPiece(StaffMesh(), kSampleStaffTextureId));
    models.emplace_back(kSampleShieldModelId, HeldPiece(ShieldMesh(), kSampleShieldTextureIds[0]));
    return models;
}

S_M1G_MODEL SampleSwordModel()
{
    return HeldPiece(SwordMesh(), kSampleSwordTextureId);
}

}  // namespace tools
