#pragma once
// The sample characters' textures (0x01020100 and up): each an image of four bands (main
// material, second material, trim, skin; see SampleCharacterModels.h) drawn from the surface
// recipes of SampleMaterials and tinted, so that one part model takes many colours through the
// colour keys of the part texture table. The faces are whole skin images with eyes, brows and a
// mouth where the head's front maps; the hair images are strands.
#include <cstdint>

namespace tools {

class CDataFolderWriter;

// The bare body in linen underclothes (the body model itself).
constexpr std::uint32_t kSampleUnderclothesTextureId = 0x0102010F;
constexpr std::uint32_t kSampleFaceTextureIds[3] = {0x01020100, 0x01020101, 0x01020102};
// The whole dressed body by its colour (the character's look byte): six tunics and trousers.
constexpr std::uint32_t kSampleTunicTextureIds[6] = {0x01020110, 0x01020111, 0x01020112,
                                                     0x01020113, 0x01020114, 0x01020115};
constexpr std::uint32_t kSampleArmourTextureIds[2] = {0x01020120, 0x01020121};
constexpr std::uint32_t kSampleJerkinTextureIds[2] = {0x01020122, 0x01020123};
constexpr std::uint32_t kSampleCoatTextureIds[2] = {0x01020124, 0x01020125};
constexpr std::uint32_t kSampleHandsTextureId = 0x01020126;
constexpr std::uint32_t kSampleGauntletsTextureId = 0x01020127;
constexpr std::uint32_t kSampleLegsTextureId = 0x01020128;
constexpr std::uint32_t kSampleGreavesTextureId = 0x01020129;
constexpr std::uint32_t kSampleHelmetTextureId = 0x0102012A;
constexpr std::uint32_t kSampleHatTextureId = 0x0102012B;
constexpr std::uint32_t kSampleHairTextureIds[3] = {0x0102012C, 0x0102012D, 0x0102012E};
constexpr std::uint32_t kSampleSwordTextureId = 0x01020130;
constexpr std::uint32_t kSampleAxeTextureId = 0x01020131;
constexpr std::uint32_t kSampleStaffTextureId = 0x01020132;
constexpr std::uint32_t kSampleShieldTextureIds[2] = {0x01020133, 0x01020134};
// Capes by colour (the cape item's colour): red with a gold hem, forest green, deep blue; the
// lining in the second band.
constexpr std::uint32_t kSampleCapeTextureIds[3] = {0x01020135, 0x01020136, 0x01020137};

// Writes every character texture, the animals' coats (SampleCreatures.h) among them.
void AddSampleCharacterTextures(CDataFolderWriter& writer);

}  // namespace tools
