#include "tools/DataBuilder/UI/SampleStatusTexts.h"

namespace tools {

namespace {

// Text table 1: the inspected player's two bytes.
const SampleTexts kStatusTexts1 = {
    {283, u"%d / %d"},
};

// Text table 3.
const SampleTexts kStatusTexts3 = {
    // The target frame's title and the target controller's errors and inspection texts.
    {107, u"Target: %s"},
    {108, u"Current target"},
    {207, u"The inspection failed."},
    {258, u"There is no target to spot."},
    {259, u"Only players can be inspected."},
    {403, u"Settled"},
    {404, u"Wandering"},
    {519, u"Unknown"},
    // The status card's texts: the countdown, its message and the stat bonus lines.
    {806, u"%d min %d s"},
    {807, u"Someone is waiting for an answer."},
    {1032, u"%d s left to answer."},
    {1114, u"%d"},
    {1132, u"(0)"},
    {1216, u"%s is waiting for an answer."},
    {472, u"Rank %d reached."},
    {523, u"%d / %d"},
    // The skill card's captions.
    {271, u"Aim:"},
    {272, u"Cast:"},
    {273, u"Reach:"},
    {274, u"Description"},
    {275, u"Requires"},
    {278, u"No description."},
    {537, u"%s level %d"},
    {538, u"Not in the world"},
    {991, u"Cost:"},
    {992, u"Levels"},
    {994, u"School:"},
    {1018, u"First needs"},
    {1179, u"%s I"},
    {1180, u"%s I"},
    {1181, u"%s II"},
    {1182, u"%s III"},
    {1183, u"%s IV"},
    {1184, u"%s V"},
    {1323, u"Top level"},
    {1232, u"Skill"},
};

} // namespace

void AddStatusTexts(SampleTexts& table1, SampleTexts& table3)
{
    table1.insert(kStatusTexts1.begin(), kStatusTexts1.end());
    table3.insert(kStatusTexts3.begin(), kStatusTexts3.end());
}

} // namespace tools
