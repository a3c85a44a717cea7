/*
 * Builds the ignore-list side of one sample run and the texts for it and the macros.
 * SampleIgnoredAt supplies the entries: the list reply takes the first four, and a later line adds
 * the fifth through the same function. A second line changes the kind of an entry already listed,
 * so the list reply has to be recorded before the line replies.
 */
#include "tools/DataBuilder/Runs/SampleIgnoreList.h"

#include "tools/DataWriters/Messages/IgnoreMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"

namespace tools {

namespace {

constexpr int32_t kFirstAbsentId = 0x010000A0;

} // namespace

// Only entry 1 uses the visitor's id. Index 4 falls to the default, as would any other value
// outside 0 to 3.
SampleIgnored SampleIgnoredAt(int i, uint32_t visitor)
{
    switch (i) {
    case 0: return {kFirstAbsentId, "Tamsin", 0};
    case 1: return {static_cast<int32_t>(visitor), "Wanderer", 0};
    case 2: return {kFirstAbsentId + 1, "Ulrike", 1};
    case 3: return {kFirstAbsentId + 2, "Vesna", 0};
    default: return {kFirstAbsentId + 3, "Yorick", 0};
    }
}

int32_t SampleIgnoreSwitched()
{
    return kFirstAbsentId;   // Tamsin
}

void AddSampleIgnoreList(CReplayStreamWriter& w, int run, uint32_t visitor)
{
    if (run != kSampleIgnoreRun)
        return;
    std::vector<IgnoredCharacter> list;
    for (int i = 0; i < kSampleIgnoreListed; ++i) {
        const SampleIgnored c = SampleIgnoredAt(i, visitor);
        list.push_back({c.id, c.name, c.kind});
    }
    w.Received(0, WriteIgnoreListReply(0, 1, list));
}

void AddSampleIgnoreLine(CReplayStreamWriter& w, int run, int line)
{
    if (run != kSampleIgnoreRun)
        return;
    if (line == kSampleIgnoreAddLine) {
        // The listed count, 4, is also the index of the entry after the list, Yorick; the
        // visitor's id plays no part there, so 0 will do.
        const SampleIgnored c = SampleIgnoredAt(kSampleIgnoreListed, 0);
        w.Received(0, WriteIgnoreCharacterReply(3, 0, 1, {c.id, c.name, c.kind}));
    }
    // Tamsin is listed with kind 0 and goes to 1 here. The name is written out again and has to
    // match entry 0.
    if (line == kSampleIgnoreKindLine)
        w.Received(0, WriteIgnoreCharacterReply(5, 0, 1, {SampleIgnoreSwitched(), "Tamsin", kSampleIgnoreSwitchedKind}));
}

void AddIgnoreAndMacroTexts(SampleTexts& table1, SampleTextLists1& lists1, SampleTexts& table3, SampleTexts& table4,
                            std::vector<TextIndexRecord>& index)
{
    table1.insert({165, u"/"});
    lists1.insert({206, {u"quit", u"exit"}});
    lists1.insert({207, {u"logout"}});
    const SampleTexts texts3 = {
        {839, u"Nobody is selected."},
        {840, u"Only another player's character can be ignored."},
        {841, u"That character is already ignored."},
        {842, u"Your ignore list is full."},
        {843, u"%s is now ignored."},
        {844, u"Ignore everything from %s again?"},
        {845, u"Ignore only the whispers of %s?"},
        {846, u"%s is no longer ignored."},
        {913, u"You cannot ignore yourself."},
        {914, u"Everything from %s is ignored."},
        {915, u"Only the whispers of %s are ignored."},
        {953, u"Stop ignoring %s?"},
        {686, u"#;"},
        {1237, u"Macro %s is on the bar."},
        {1238, u"Macro %s left the bar."},
        {1419, u"Macro %d is on the bar."},
        {1420, u"Macro %d left the bar."},
    };
    for (const auto& t : texts3)
        table3.insert(t);
    const struct {
        int32_t code;
        const char16_t* text;
    } codes[] = {
        {1800, u"That character cannot be added to the ignore list."},
        {1804, u"That character is not on your ignore list."},
    };
    for (const auto& c : codes) {
        // Here the code doubles as the text number, so 1800 is indexed to text 1800. If table 4
        // already holds that number, its text stays and no second index row is added.
        if (!table4.emplace(c.code, c.text).second)
            continue;
        index.push_back({c.code, c.code, 1});
    }
}

} // namespace tools
