/*
 * Merges a fixed block of raid lines into the caller's table 3. Unlike the party's texts, these
 * bring no result codes, so neither table 4 nor the index is touched.
 */
#include "tools/DataBuilder/UI/SampleRaidTexts.h"

namespace tools {

namespace {

// Several events have two lines, one for the own player and one naming somebody else, and their
// placeholders differ: 1068 takes only a group number, 1069 a name and then the number.
const SampleTexts kRaidTexts3 = {
    {55, u"Your group left the raid."},
    {56, u"Your party became a raid."},
    {57, u"The raid was dissolved."},
    {58, u"The raid is full."},
    {59, u"You invited %s to the raid."},
    {60, u"%s leads your group."},
    {61, u"%s joined the raid."},
    {62, u"%s's party joined the raid."},
    {63, u"You left the raid."},
    {64, u"%s was removed from the raid."},
    {65, u"Your group is no longer in the raid."},
    {66, u"%s's group left the raid."},
    {67, u"You were removed from the raid."},
    {68, u"%s left the raid."},
    {69, u"Your group was removed from the raid."},
    {70, u"%s's group was removed from the raid."},
    {71, u"You lead your group now."},
    {72, u"%s leads your group now."},
    {459, u"Formation bonus: %d"},
    {460, u"Formation %s for group %d."},
    {485, u"The formation could not be changed."},
    {490, u"Formation error %d."},
    {1068, u"You moved to group %d."},
    {1069, u"%s moved to group %d."},
    {1070, u"You lead group %d now."},
    {1071, u"%s leads group %d now."},
    {1454, u"Reserved (%d)"},
};

} // namespace

void AddRaidTexts(SampleTexts& table3)
{
    // Ids already in the table keep their text, so the order of the contributors decides which
    // wording stays.
    table3.insert(kRaidTexts3.begin(), kRaidTexts3.end());
}

} // namespace tools
