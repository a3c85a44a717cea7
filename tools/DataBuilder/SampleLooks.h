#pragma once
// The sample tables the looks and motions read: base rows (players of both genders, the talking
// template character 912, the creature template 30), part models and textures for hair, face,
// body, hands, legs, a cap, a sword with its drawn form and a shield, the item rows of those
// items, template part rows, the creature's skin, motion rows (idle, walk, idle variant 8,
// action 49), the body-shape tables 0x01050001..0x01050010 (gender 0 as "BDF", gender 1 as
// "BDAT") and the effect point table 0x05020004.
#include <cstdint>

namespace tools {

class CDataFolderWriter;
struct ActorDetails;

// Items of the sample item table.
constexpr std::int32_t kSampleSwordItem = 1;
constexpr std::int32_t kSampleShieldItem = 2;
constexpr std::int32_t kSampleCapItem = 5;
constexpr std::int32_t kSampleArmourItem = 6;
constexpr std::int32_t kSampleHairItem = 1;
constexpr std::int32_t kSampleFaceItem = 1;
constexpr std::int32_t kSampleTemplate = 912;
constexpr std::int32_t kSampleCreatureTemplate = 30;
// The sample object actor's type word (object kind 1) and the levels its body rows have.
constexpr std::int32_t kSampleObjectType = 245;
constexpr std::int32_t kSampleObjectKind = 1;

void AddSampleLookTables(CDataFolderWriter& writer);

// How many outfits the sample people wear; person i of a crowd wears outfit i modulo this.
int SampleOutfitCount();
// Dresses a person in outfit `index` through the body-data look: sex, body type and the other
// form bytes, and (mask bit 10) the equipment of that outfit.
void DressSamplePerson(ActorDetails& details, int index);

} // namespace tools
