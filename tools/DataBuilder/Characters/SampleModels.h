#pragma once
// Sample models of the benchmark's Data folder: the character body 0x01010001 (a 60-node
// skeleton with inverse-bind matrices, smooth skinned body and head meshes in bind pose, a far
// level of detail on a second copy of the skeleton that draws the body without the head with
// fewer vertices, collision shapes for cloth, a cape) with its texture 0x01020001, the hair part
// 0x01010002 (a cap of hair and a ponytail that hangs from the body's head), the sword
// 0x01010003 held by a grip node, the character parts of SampleCharacterModels.h, and the field objects 0x02070001 (a tree with
// "TRUNK" and "LEAF" items), 0x02070002 (a rock), 0x02070003 (a wall), 0x02070004 (a decal
// on a wall's front face), 0x02070005 (a translucent pane) and 0x02070006 (a water surface) with
// their textures 0x02030002 to 0x02030007. A field model's mesh groups carry the material kind of the map-object queues in
// their header word g2.
#include <cstdint>
#include <utility>
#include <vector>

namespace tools {

class CDataFolderWriter;

constexpr std::uint32_t kSampleBodyModelId = 0x01010001;
constexpr std::uint32_t kSampleBodyTextureId = 0x01020001;
constexpr std::uint32_t kSampleTreeModelId = 0x02070001;
constexpr std::uint32_t kSampleRockModelId = 0x02070002;
constexpr std::uint32_t kSampleWallModelId = 0x02070003;
constexpr std::uint32_t kSampleDecalModelId = 0x02070004;
constexpr std::uint32_t kSampleGlassModelId = 0x02070005;
// A flat square water surface (its "CWATER" group at the node's height), half a side long.
constexpr std::uint32_t kSampleWaterModelId = 0x02070006;
constexpr float kSampleWaterHalfSize = 90.0f;
// The far scenery of field 1: a ring of hills in the "SCENERY" pass, modelled at a twentieth of
// its width and depth (the far pass stretches x and z by 20) around the twentieth of the field's
// middle (x 114000, z 38400). Its one group lies in the alpha range, the only one the far pass
// draws. Drawn, the ring's foot runs 20000 units from the field's middle at height 1300, beyond
// the drawn ground's edge, its ridge 23000 units out at kSampleHillRidgeHeight where it crosses
// the axes through the middle (hills rise and fall between), and its outer foot 28000 units out,
// beyond the drawn ground's corners.
constexpr std::uint32_t kSampleHillRingModelId = 0x02070007;
constexpr float kSampleHillRingCentreX = 5700.0f;     // modelled
constexpr float kSampleHillRingCentreZ = 1920.0f;
constexpr float kSampleHillRingInner = 1000.0f;       // modelled radii
constexpr float kSampleHillRingRidge = 1150.0f;
constexpr float kSampleHillRingOuter = 1400.0f;
constexpr float kSampleHillFootHeight = 1300.0f;
constexpr float kSampleHillRidgeHeight = 2700.0f;
constexpr float kSampleSceneryScale = 20.0f;
// Material kinds of the sample field models: opaque (queue 0), a decal layer drawn with a pushed
// depth range (queue 4) and a translucent part drawn after a depth-only pass (queue 8).
constexpr std::uint32_t kSampleOpaqueMaterialKind = 0;
constexpr std::uint32_t kSampleDecalMaterialKind = 6;
constexpr std::uint32_t kSampleTranslucentMaterialKind = 36;
constexpr std::uint32_t kSampleBodyNodeCount = 60;
// The hair part: a chain of five nodes hanging from the body's head node (table entry 5); nodes
// 1 to 4 are the segments of its ponytail.
constexpr std::uint32_t kSampleHairModelId = 0x01010002;
constexpr std::uint32_t kSampleHairNodeCount = 5;
constexpr std::uint32_t kSampleBodyHeadIndex = 5;
// A sword of one node whose origin is its grip, blade down: it is held by following a hand node
// of the body (node 13, the right hand, or 9, the left).
constexpr std::uint32_t kSampleWeaponModelId = 0x01010003;
// Object kind 1: a wooden chest (the base model its body rows name, with its texture) and its
// main piece at level 1 (a fixed file id of the object model) with its texture: the iron bands
// and lock over the chest, 50 units high.
constexpr std::uint32_t kSampleChestModelId = 0x01010122;
constexpr std::uint32_t kSampleChestTextureId = 0x01020144;
constexpr std::uint32_t kSampleObjectPieceModelId = 0x01010230;
constexpr std::uint32_t kSampleObjectPieceTextureId = 0x010201EE;
// The body of a flying bolt (body number 1 of a projectile): a thin shaft along its x axis, the
// direction it flies in, drawn in the character pass.
constexpr std::uint32_t kSampleBoltModelId = 0x05030001;
constexpr std::uint32_t kSampleBoltTextureId = 0x05040001;
// Its main piece at level 4, the opened chest: the bands and lock with the lid's frame raised
// behind the chest, 90 units high.
constexpr std::uint32_t kSampleObjectOpenPieceModelId = 0x01010234;
constexpr std::uint32_t kSampleObjectOpenPieceTextureId = 0x010201F0;
// Object kind 3: a cart, the fourth run's carrier. Its base model (named by its body row) is the
// wooden bed with its side boards, the seat board and the shafts, and serves as the skeleton; its
// main piece at level 1 (a fixed file id of the object model), which is what is drawn, is the
// whole cart: the bed again with the four wheels and their axles.
constexpr std::uint32_t kSampleCartModelId = 0x01010123;
constexpr std::uint32_t kSampleCartTextureId = 0x01020145;
constexpr std::uint32_t kSampleCartPieceModelId = 0x01010248;
constexpr std::uint32_t kSampleCartPieceTextureId = 0x010201FC;
// The cart's size: its bed half width (x) and half length (z), its wheels' radius and the height
// of its seat board's top.
constexpr float kSampleCartHalfWidth = 50.0f;
constexpr float kSampleCartHalfLength = 75.0f;
constexpr float kSampleCartWheelRadius = 42.0f;
constexpr float kSampleCartHeight = 122.0f;
constexpr std::uint32_t kSampleBodyRightHandNode = 13;
constexpr std::uint32_t kSampleBodyChestNode = 3;
constexpr std::uint32_t kSampleBodyLeftHandNode = 9;
// The grip nodes of the hands: hand-held pieces (modelled down -y from their grip) follow them,
// pointing forward. The right grip is node 33 (and 35), the left 36 (and 38): the first of
// each hand's weapon link nodes.
constexpr std::uint32_t kSampleBodyRightGripNode = 33;
constexpr std::uint32_t kSampleBodyLeftGripNode = 36;
// The body's cloth record 0: a cape of width x height particles whose top row is pinned.
constexpr std::uint32_t kSampleCapeWidth = 6;
constexpr std::uint32_t kSampleCapeHeight = 8;

// The interface markers: the target markers 0x0101025D (hostile, red), 0x0101025C (engaged,
// orange) and 0x0101025B (other, yellow), the selection marker 0x0101025A (blue), each an
// arrow pointing down at its origin; the ground-point marker 0x0101004C (a flat white frame);
// the head markers 0x01010257 to 0x01010259 (small arrows). Each has one node, which its motion
// turns, and its own texture 0x0102xxxx with the model's low 16 bits.
constexpr std::uint32_t kSampleMarkerModelIds[] = {0x0101025D, 0x0101025C, 0x0101025B, 0x0101025A,
                                                   0x0101004C, 0x01010257, 0x01010258, 0x01010259};

struct S_M1G_MODEL;

// Every sample model as written, by file id.
std::vector<std::pair<std::uint32_t, S_M1G_MODEL>> SampleModelSources();
// Every sample model file by file id.
std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> SampleModelFiles();
// Adds the model files and their textures.
void AddSampleModels(CDataFolderWriter& writer);

}  // namespace tools
