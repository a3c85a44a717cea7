/*
 * Adds one run's trade notices to the replay stream and supplies the texts that go with them.
 * AddSampleTradeLine compares the line with each notice's constant and fills in the talkers the
 * caller passes. AddTradeTexts fills both text tables and the index that leads from a result code
 * to its words.
 */
#include "tools/DataBuilder/Runs/SampleTrade.h"

#include "tools/DataBuilder/Runs/SampleItems.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/TradeMessageWriters.h"

namespace tools {

namespace {

const SampleTexts kTradeTexts3 = {
    {1330, u"Name your sale."},
    {1442, u"%d. %s"},
};

struct S_RESULT_TEXT {
    int32_t code;
    int32_t text;
    const char16_t* words;
};
// The trade's result codes and their table-4 texts.
const S_RESULT_TEXT kTradeResults[] = {
    {3027, 964, u"The offered list is gone."},
    {3029, 965, u"The seller closed the list."},
    {3030, 966, u"There is not enough left of that item."},
    {3039, 967, u"The seller left."},
    {3040, 968, u"The list changed; look again."},
};

} // namespace

void AddSampleTradeLine(CReplayStreamWriter& w, int run, int line, const uint32_t (&talkers)[3],
                        int16_t secondTalkerIndex)
{
    if (run != kSampleTradeRun)
        return;
    if (line == kSampleTradeAskLine)
        w.Received(0, WriteTradeOneNotice(1, static_cast<int32_t>(talkers[0])));
    if (line == kSampleTradeTitleLine)
        w.Received(0, WriteGridTitleNotice(secondTalkerIndex, kSampleTradeTitle));
    // The lists run in parallel, one entry for each offered item: the potion comes with 20, 200
    // and 0. Another item needs an entry in all four.
    if (line == kSampleTradeListLine)
        w.Received(0, WriteOfferedListNotice(static_cast<int32_t>(talkers[2]), {kSamplePotion, kSampleHerb, kSampleRing},
                                             {20, 50, 1}, {200, 250, 900}, {0, 0, 0}));
    if (line == kSampleTradeListClosedLine)
        w.Received(0, WriteTradeEmptyNotice(21));
}

void AddTradeTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index)
{
    table3.insert(kTradeTexts3.begin(), kTradeTexts3.end());
    for (const S_RESULT_TEXT& r : kTradeResults) {
        // A number already taken keeps its words and its code is left out of the index, so a
        // second call adds nothing.
        if (!table4.emplace(r.text, r.words).second)
            continue;
        TextIndexRecord record;
        record.messageId = r.code;
        record.textNumber = r.text;
        record.kind = 2;
        index.push_back(record);
    }
}

} // namespace tools
