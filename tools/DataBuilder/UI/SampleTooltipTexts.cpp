#include "tools/DataBuilder/UI/SampleTooltipTexts.h"

namespace tools {

namespace {

const SampleTexts kTooltipTexts3 = {
    // Detail-panel captions, requirement and stat captions, section and description captions.
    {110, u"Filled"},
    {111, u"Condition"},
    {113, u"Value"},
    {114, u"Requires"},
    {115, u"Properties"},
    {116, u"Effect"},
    {117, u"Skill kind"},
    {118, u"Description"},
    {120, u"No owner"},
    {123, u"Level %d"},
    {124, u"Speed"},
    {125, u"Attack"},
    {126, u"Defence"},
    {127, u"Strength"},
    {128, u"Agility"},
    {129, u"Spirit"},
    {130, u"Critical"},
    {131, u"Life"},
    {132, u"Mana"},
    {172, u"Both hands"},
    {173, u"Off hand"},
    {174, u"Main hand"},
    {264, u"Hit rate"},
    {265, u"Armour"},
    // The titles of the tooltip's item windows: the item and the worn one it is compared with.
    {266, u"Item"},
    {267, u"Worn now"},
    // Separator, category and the value formats of the stat rows and the detail panel.
    {539, u":"},
    {542, u"[%s]"},
    {543, u"%d / %d"},
    {544, u"%d"},
    {545, u" / %d"},
    {546, u"--"},
    {547, u" / --"},
    {548, u"%.1f"},
    {549, u"%d - %d"},
    {550, u"%d"},
    {551, u"+%d"},
    {552, u"%d"},
    {553, u"+%d"},
    {554, u"%d"},
    {555, u"+%d"},
    {556, u"%d"},
    {557, u"+%.1f%%"},
    {558, u"%.1f%%"},
    {559, u"+%.1f%%"},
    {560, u"%.1f%%"},
    {561, u"%d"},
    {562, u"+%d"},
    {563, u"+%d"},
    {564, u" %s"},
    {572, u"Unknown skill"},
    {573, u"%s %d"},
    {687, u"Block"},
    {688, u"+%.1f%%"},
    {689, u"%.1f%%"},
    {1124, u"Reach"},
    {1125, u" (%.1f)"},
    {1126, u" (+%.1f)"},
    {1127, u" (%d)"},
    {1128, u" (+%d)"},
    {1133, u"%d m"},
    {1164, u"Luck"},
    {1165, u"+%d"},
    // The class list of a class set and the percent rows.
    {1267, u"warriors"},
    {1268, u"rangers"},
    {1269, u"mages"},
    {1270, u"smiths"},
    {1271, u", "},
    {1272, u""},
    {1273, u"Made for"},
    {1274, u"Bonuses"},
    {1275, u"Set effect"},
    {1276, u"+%.0f%%"},
    {1277, u"+%d"},
    {1278, u"%.0f%%"},
    {1329, u" (other)"},
    {1415, u"priests"},
    {1416, u"rogues"},
    {1417, u"bards"},
    {1418, u"every class"},
    {1444, u"Owner"},
};

const SampleTextLists kTooltipLists3 = {
    {109, {u"", u"Attack", u"Defence", u"Support", u"Healing", u"Movement"}},
    {119, {u"", u"", u"No trade", u"Bound when picked up", u"No storage", u"Marked", u"No sale", u"Quest item",
           u"Event item"}},
    {121, {u"", u"Men only", u"Women only"}},
    {122, {u"Any class", u"Warrior", u"Ranger", u"Mage", u"Priest", u"Rogue", u"Bard", u"Smith"}},
    {1179, {u"%s", u"%s II", u"%s III", u"%s IV", u"%s V"}},
};

} // namespace

void AddItemTooltipTexts(SampleTexts& table3, SampleTextLists& lists3)
{
    table3.insert(kTooltipTexts3.begin(), kTooltipTexts3.end());
    lists3.insert(kTooltipLists3.begin(), kTooltipLists3.end());
}

} // namespace tools
