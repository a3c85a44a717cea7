#pragma once
// The sample characters' shapes: the smooth body pieces (torso, arms and hands, legs and feet,
// head with its face) in the bind space of the 60-node body skeleton, the part models the looks
// put on it (clothes, armour, gloves, boots, helmets, weapons, a shield) and the texture each
// part is drawn with by default. A part worn on the body carries a copy of the body's skeleton
// and inverse-bind matrices, so that it is posed as the body is.
//
// Every character texture is one image of four bands, top to bottom: the main material, a second
// one, a trim (leather or metal) and skin; a piece's texture v stays inside the band it uses.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

class CSampleCharacterMesh;
struct S_M1G_MODEL;

// Texture bands (index 0..3) and where a position t (0..1) within band b lies in v.
enum ECharacterBand : int { BAND_MAIN = 0, BAND_SECOND = 1, BAND_TRIM = 2, BAND_SKIN = 3 };
float CharacterBandV(int band, float t);

// Level of detail of the pieces: vertices round a limb (the torso and head take more).
struct S_CHARACTER_DETAIL {
    std::uint32_t limb = 14;
    std::uint32_t torso = 24;
    std::uint32_t head = 22;
};

// The body's pieces. `inflate` lifts a layer of clothes or armour off the skin.
void AddTorsoPiece(CSampleCharacterMesh& mesh, const S_CHARACTER_DETAIL& detail, float inflate, float skirtBottom,
                   float flare, int band, int skirtBand);
// An arm from the shoulder (yTop 147) down to yBottom, the hand included when yBottom is below
// the fingertips (75); side +1 is the left arm (+x), -1 the right.
void AddArmPiece(CSampleCharacterMesh& mesh, const S_CHARACTER_DETAIL& detail, int side, float yTop, float yBottom,
                 float inflate, int band, int handBand);
// A leg from yTop down to the ankle, with the foot when `foot` is set.
void AddLegPiece(CSampleCharacterMesh& mesh, const S_CHARACTER_DETAIL& detail, int side, float yTop, float bootTop,
                 float inflate, int band, int bootBand, bool foot);
// The neck and head with its nose, textured with a whole face image.
void AddHeadPiece(CSampleCharacterMesh& mesh, const S_CHARACTER_DETAIL& detail);

// The skin mesh's palette of a model: the nodes its vertices follow, in ascending order.
std::vector<std::uint32_t> SkinNodes(const CSampleCharacterMesh& mesh);
// The palette entries of those nodes, each node as its own rest and drawn node.
std::vector<std::array<std::uint32_t, 3>> SkinPalette(const std::vector<std::uint32_t>& nodes);
// Adds one submesh of the given palette and index range as one group of the "CSTD" pass.
void AddCharacterGroup(S_M1G_MODEL& model, std::uint32_t firstIndex, std::uint32_t indexCount, std::uint32_t palette,
                       bool skinned = true);
// Light record, layout (the 40-byte skinned vertex), material and parameters of a character
// model whose vertex and index buffers are filled; the ranges get the vertex count.
void FinishCharacterModel(S_M1G_MODEL& model, std::uint32_t textureId);

// Part model ids (file 0x01010000 + the low 16 bits).
constexpr std::uint32_t kSampleClothedBodyModelId = 0x01010100;  // BODY of group 0: the whole body dressed
constexpr std::uint32_t kSampleHeadModelId = 0x01010101;         // FACE
constexpr std::uint32_t kSampleArmourModelId = 0x01010102;       // BODY: breastplate and pauldrons
constexpr std::uint32_t kSampleJerkinModelId = 0x01010103;       // BODY: a leather jerkin
constexpr std::uint32_t kSampleCoatModelId = 0x01010104;         // BODY: a long coat
constexpr std::uint32_t kSampleHandsModelId = 0x01010105;        // HAND: forearms and hands
constexpr std::uint32_t kSampleGauntletsModelId = 0x01010106;    // HAND: gauntlets
constexpr std::uint32_t kSampleLegsModelId = 0x01010107;         // LEG: trousers and boots
constexpr std::uint32_t kSampleGreavesModelId = 0x01010108;      // LEG: greaves
constexpr std::uint32_t kSampleHelmetModelId = 0x01010109;       // CAP: a helmet
constexpr std::uint32_t kSampleHatModelId = 0x0101010A;          // CAP: a broad hat
constexpr std::uint32_t kSampleBracersModelId = 0x0101010B;     // second half of HAND
constexpr std::uint32_t kSampleCuffsModelId = 0x0101010C;        // second half of LEG
// HAIR: the hair cap and ponytail on the body's own hair chain (the hair part 0x01010002 hangs
// its ponytail from the head on a chain of its own instead).
constexpr std::uint32_t kSampleWornHairModelId = 0x0101010D;
constexpr std::uint32_t kSampleAxeModelId = 0x01010110;
constexpr std::uint32_t kSampleStaffModelId = 0x01010111;
constexpr std::uint32_t kSampleShieldModelId = 0x01010112;

// Every character part model (the body, hair and sword are written with the other models);
// the worn ones take the skeleton and matrices of `body`.
std::vector<std::pair<std::uint32_t, S_M1G_MODEL>> SampleCharacterPartModels(const S_M1G_MODEL& body);
// The sword: grip at the origin, blade down -y, on one node of its own.
S_M1G_MODEL SampleSwordModel();

}  // namespace tools
