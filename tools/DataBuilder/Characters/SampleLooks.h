#pragma once
// The sample tables the looks and motions read: base rows (players of both genders, the talking
// template character 912, the animals: wolf 30 and deer 31), part models and textures (by colour) for
// hair, face, the dressed body, armour, jerkins, coats, hands, gauntlets, legs, greaves, a
// helmet, a hat, capes, a sword with its drawn form, an axe, a staff and a shield, the item rows
// of those items, template part rows, the animals' skins, motion rows (idle, sitting, walking,
// running, turning, the idle gestures talking, casting, striking, looking around and
// stretching, and dying, for every stance the looks take; the animals' own), the
// body-shape tables 0x01050001..0x01050010 (gender 0 as "BDF", gender 1 as "BDAT"), the effect
// point table 0x05020004 and the motion interruption rules 0x0105001C.
#include <cstdint>
#include <vector>

#include "tools/DataWriters/Models/MotionInterruptRulesWriter.h"

namespace tools {

class CDataFolderWriter;
struct ActorDetails;

// Items of the sample item table (13, 15 and 16 are the default body, hands and legs).
constexpr std::int32_t kSampleSwordItem = 1;
constexpr std::int32_t kSampleShieldItem = 2;
constexpr std::int32_t kSampleAxeItem = 3;
constexpr std::int32_t kSampleStaffItem = 4;
constexpr std::int32_t kSampleCapItem = 5;      // a helmet
constexpr std::int32_t kSampleArmourItem = 6;
constexpr std::int32_t kSampleHatItem = 7;
constexpr std::int32_t kSampleJerkinItem = 8;
constexpr std::int32_t kSampleGauntletsItem = 9;
constexpr std::int32_t kSampleGreavesItem = 10;
constexpr std::int32_t kSampleCoatItem = 11;
constexpr std::int32_t kSamplePaintedShieldItem = 12;
constexpr std::int32_t kSampleBlueArmourItem = 14;
constexpr std::int32_t kSampleDarkJerkinItem = 17;
constexpr std::int32_t kSampleRedCoatItem = 18;
// Capes (the CAPE part, shown over armour and jerkins): red, green and blue.
constexpr std::int32_t kSampleCapeItem = 19;
constexpr std::int32_t kSampleGreenCapeItem = 20;
constexpr std::int32_t kSampleBlueCapeItem = 21;
constexpr std::int32_t kSampleItemRowCount = 22;
constexpr std::int32_t kSampleHairItem = 1;
constexpr std::int32_t kSampleFaceItem = 1;
// The character-make choices the part tables cover: hair 1..18, faces 1..8 with second styles 1..8.
constexpr std::int32_t kSampleHairChoices = 18;
constexpr std::int32_t kSampleFaceChoices = 8;
constexpr std::int32_t kSampleTemplate = 912;
// The animals (SampleCreatures.h), single-skin looks whose variant picks one of two coats.
constexpr std::int32_t kSampleCreatureTemplate = 30;   // a wolf
constexpr std::int32_t kSampleDeerTemplate = 31;
// The sample object actor's type word (object kind 1) and the levels its body rows have.
constexpr std::int32_t kSampleObjectType = 245;
constexpr std::int32_t kSampleObjectKind = 1;
// The carrier's type word (object kind 3): the cart.
constexpr std::int32_t kSampleCarrierObjectType = 247;
constexpr std::int32_t kSampleCarrierObjectKind = 3;

// The motion interruption rules (written beside the tables).
constexpr std::uint32_t kSampleMotionInterruptRulesFile = 0x0105001C;

void AddSampleLookTables(CDataFolderWriter& writer);
// The rules of the motion interruption file: a sitting character is not cut off by a walk, an
// attack cuts off the idle.
std::vector<S_MIR_RULE> SampleMotionInterruptRules();
// The item table's rows by item id (an empty row for an unused id): drawn flag, kind, group,
// number, variant, colour, hit sound kind, -, drawn kind, -, drawn number, drawn variant.
std::vector<std::vector<std::int32_t>> SampleItemRows();

// How many outfits the sample people wear; person i of a crowd wears outfit i modulo this.
int SampleOutfitCount();
// Dresses a person in outfit `index` through the body-data look: sex, body type and the other
// form bytes, and (mask bit 10) the equipment of that outfit.
void DressSamplePerson(ActorDetails& details, int index);

} // namespace tools
