#include "tools/DataBuilder/UI/SamplePopupTexts.h"

namespace tools {

namespace {

// Text table 1: the units after a remaining time.
const SampleTexts kPopupTexts1 = {
    {137, u" s"},
    {138, u" min"},
    // The number labels' value pair (the status card's gauges, 800/1000).
    {363, u"%s/%s"},
};

// Text table 3.
const SampleTexts kPopupTexts3 = {
    // The skill popup: captions and the remaining time in seconds or minutes.
    {133, u"Time left"},
    {134, u"Description"},
    {566, u"%d%s"},
    {567, u"%d%s"},
    // The status values popup's captions.
    {294, u"Life"},
    {295, u"Power"},
    // The character popup's level.
    {568, u"Lv %d"},
    // The table-entry popup: kind caption, requirement and values captions, the requirement.
    {296, u"Kind:"},
    {298, u"Required:"},
    {299, u"Values:"},
    {302, u"%s or higher"},
    {385, u"None"},
    // The information card: value caption and format, kind format and fallback, countdown
    // caption and the subline shown without a text.
    {260, u"Value:"},
    {565, u"%d"},
    {262, u"%s"},
    {263, u"No kind"},
    {479, u"Time left:"},
    {507, u"No details"},
    // A recent message's line.
    {535, u"%s"},
};

// The information card's kinds 1..6 (string 0 is not used).
const SampleTextLists kPopupLists3 = {
    {261, {u"-", u"Warrior", u"Guardian", u"Archer", u"Mage", u"Healer", u"Rogue"}},
};

} // namespace

void AddPopupTexts(SampleTexts& table1, SampleTexts& table3, SampleTextLists& lists3)
{
    table1.insert(kPopupTexts1.begin(), kPopupTexts1.end());
    table3.insert(kPopupTexts3.begin(), kPopupTexts3.end());
    lists3.insert(kPopupLists3.begin(), kPopupLists3.end());
}

} // namespace tools
