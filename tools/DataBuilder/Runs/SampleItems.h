#pragma once
// The sample items: rows 101..108 of the item table (a sword, a shield, a cap, armour, a bag of
// eight places, a stackable potion of cooldown group 1, a herb and a ring) with their kinds,
// texts and kind names, and the item records every run plays after the world entry: the own
// equipment and bag pages, item notices, and the second talker taking its cap off and on.
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

class CReplayStreamWriter;

constexpr int32_t kSampleSword = 101;
constexpr int32_t kSampleShield = 102;
constexpr int32_t kSampleCap = 103;
constexpr int32_t kSampleArmour = 104;
constexpr int32_t kSampleBag = 105;
constexpr int32_t kSamplePotion = 106;
constexpr int32_t kSampleHerb = 107;
constexpr int32_t kSampleRing = 108;
// The keys of the effect rows (table 0x4C99D785) the sword and the potion link.
constexpr int32_t kSampleSwordEffect = 1;
constexpr int32_t kSamplePotionEffect = 2;
// The equipment slot of a cap (the look's cap part).
constexpr int32_t kSampleCapSlot = 2;
// The talker lines at which the second talker takes its cap off and puts it on again.
constexpr int kSampleCapOffLine = 2;
constexpr int kSampleCapOnLine = 5;
// The run (0-based) whose offer of potions overflows a full stack into a free bag place.
constexpr int kSampleItemOfferRun = 2;
// The run (0-based) that gives the sword and the first potion stack their long details, and the
// sword's enchant value there.
constexpr int kSampleItemDetailsRun = 1;
constexpr int32_t kSampleSwordEnchant = 1;

// The item table's sample rows.
void AddSampleItemRows(DataTableSpec& items);
// The item-kind, item-text, kind-name and equipment-code tables (ids with their images).
bool AddSampleItemTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);
// The own equipment and bag pages and the item notices of run `run`, played right after the
// world entry.
void AddSampleItemRecords(CReplayStreamWriter& w, int run);
// The second talker's cap change at talker lines kSampleCapOffLine and kSampleCapOnLine.
void AddSampleCapChange(CReplayStreamWriter& w, uint32_t talkerId, int line);
// The overflowing potion offer of run kSampleItemOfferRun.
void AddSampleItemOffer(CReplayStreamWriter& w, uint32_t sourceId);

} // namespace tools
