#include "tools/DataBuilder/UI/SampleInventoryTexts.h"

namespace tools {

namespace {

// Text table 3.
const SampleTexts kInventoryTexts3 = {
    // Errors of the equip, unequip and quick-slot steps.
    {245, u"That item cannot be worn."},
    {246, u"That item cannot be put there."},
    {247, u"There is no room in the bag."},
    {482, u"That item cannot go into a quick slot."},
    // The blocked-action boxes.
    {476, u"%s cannot be worn with %s (%s)."},
    {477, u"%s (%s) must come off before %s."},
    {478, u"%s: %s must come off first."},
    {1345, u"That cannot be changed right now."},
    // Equipment changes and the weapon notices.
    {1001, u"You put on %s."},
    {1002, u"You took off %s."},
    {1003, u"%s cannot be used now."},
    {1004, u"%s can be used again."},
    // Items that arrive or wear out.
    {1122, u"%s is worn out."},
    {1123, u"You received %s."},
    // Quick slots, merges and splits.
    {1239, u"%s was put into a quick slot."},
    {1240, u"%s was taken from its quick slot."},
    {1241, u"The %s stacks were merged."},
    {1242, u"Pick where the %s go."},
    // The enchant box and its results.
    {1375, u"Enchant %s to %s?"},
    {1376, u"%s is now %s."},
    {1445, u"Enchant %s to its highest grade?"},
    {1446, u"%s reached its highest grade."},
    // Key names of the quick slots' modifiers.
    {509, u"Ctrl+"},
    {510, u"Shift+"},
    {511, u"Alt+"},
};

// The result texts of the checks, by result code, and their text numbers in table 4.
struct S_RESULT_TEXT {
    int nCode;
    int nText;
    const char16_t* pszText;
};
const S_RESULT_TEXT kResultTexts[] = {
    {2001, 20, u"Wait for the last change to finish."},
    {2045, 21, u"That item cannot be worn."},
    {2046, 22, u"That item is in use elsewhere."},
    {2047, 23, u"There is nothing there."},
    {2048, 24, u"That item does not fit there."},
    {2052, 25, u"Both bag slots are taken."},
};

} // namespace

void AddInventoryTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index)
{
    table3.insert(kInventoryTexts3.begin(), kInventoryTexts3.end());
    for (const S_RESULT_TEXT& r : kResultTexts) {
        if (!table4.emplace(r.nText, r.pszText).second)
            continue;
        TextIndexRecord record;
        record.messageId = r.nCode;
        record.textNumber = r.nText;
        record.kind = 2;
        index.push_back(record);
    }
}

} // namespace tools
