// An entry's conditions against the own inventory: flag bits, progress counts and item counts.
#include "../ItemTablesFixture.h"

#include "Client/GameState/Dialogs/Category12Entry.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

using namespace items;

namespace {

// Judges lists of conditions with CheckConditions against an inventory that is filled to match
// each row of a table. A kind 1 condition passes by its met flag, kind 20 by the number of items
// in the bag and kind 11 by its progress reaching the target. All conditions of an entry must
// hold, so one failing condition refuses the whole entry, while an empty list passes.
struct S_CONDITION_CASE {
    const char* name;
    std::vector<S_CATEGORY12_CONDITION> conditions;
    int32_t metIndex;        // condition whose met flag is set, -1 none
    uint8_t progress;        // progress of condition 1
    int32_t bagPotions;      // potions in the first bag page
    int32_t wornPotions;     // potions in an equipment slot (never counted)
    bool expected;
};

// For kind 20 the value is the item id and the target the number needed. The first two members
// play no part in these cases and stay empty and zero.
S_CATEGORY12_CONDITION Condition(uint8_t kind, int32_t value, uint8_t target)
{
    return {"", 0, kind, value, target};
}

class Category12Conditions : public CItemFixture {};

} // namespace

TEST_F(Category12Conditions, EveryKindIsJudgedByItsOwnMeasure)
{
    // In the worn row one potion lies in the bag and five are worn: six would meet the target of
    // 3, but only the one in the bag counts.
    const S_CONDITION_CASE cases[] = {
        {"flag set, two of three potions", {Condition(1, 0, 0), Condition(20, kPotion, 3)}, 0, 0, 2, 0, false},
        {"flag set, three potions", {Condition(1, 0, 0), Condition(20, kPotion, 3)}, 0, 0, 3, 0, true},
        {"flag missing, three potions", {Condition(1, 0, 0), Condition(20, kPotion, 3)}, -1, 0, 3, 0, false},
        {"worn potions do not count", {Condition(20, kPotion, 3)}, -1, 0, 1, 5, false},
        {"another item does not count", {Condition(20, kHerb, 1)}, -1, 0, 4, 0, false},
        {"progress below its target", {Condition(5, 0, 0), Condition(11, 0, 4)}, -1, 3, 0, 0, false},
        {"progress at its target", {Condition(5, 0, 0), Condition(11, 0, 4)}, -1, 4, 0, 0, true},
        {"a kind without a test", {Condition(7, 0, 9)}, -1, 0, 0, 0, true},
        {"no conditions", {}, -1, 0, 0, 0, true},
    };
    for (const S_CONDITION_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's inventory, so potions left from the row before would add
        // to this row's count.
        Inventory().Clear();
        if (c.bagPotions > 0)
            Put(11, kPotion, c.bagPotions);
        if (c.wornPotions > 0)
            Put(0, kPotion, c.wornPotions);
        S_CATEGORY12_ENTRY entry;
        entry.SetConditions(c.conditions.data(), static_cast<int>(c.conditions.size()));
        if (c.metIndex >= 0)
            entry.SetConditionProgress(c.metIndex, 0, 1);
        // Index 1 is used for every row, also for lists with one condition or none, where the call
        // must change nothing. The met flag above is only ever set at index 0, so the 0 passed
        // here doesn't undo it.
        entry.SetConditionProgress(1, c.progress, 0);
        EXPECT_EQ(c.expected, entry.CheckConditions(Inventory()));
    }
}

}  // namespace CALYXO_TEST_FILE
