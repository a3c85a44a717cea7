/*
 * Supplies the notices of one sample run: three texts for a text table, and one server record
 * after each of four consecutive lines of that run. Other runs and lines add nothing to the
 * stream.
 */
#include "tools/DataBuilder/SampleWorldNotices.h"

#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"

namespace tools {

void AddWorldNoticeTexts(SampleTexts& table3)
{
    table3.insert({867, u"The world will close for upkeep soon."});
    table3.insert({868, u"The upkeep has been called off."});
    table3.insert({1035, u"Your stance has ended."});
}

void AddSampleWorldNoticeLine(CReplayStreamWriter& w, int run, int k, uint32_t ownId)
{
    if (run != kSampleWorldNoticeRun)
        return;
    // With the first line at 9, k of 9 to 12 selects cases 0 to 3; a smaller k gives a negative
    // value and ends in the default.
    switch (k - kSampleWorldNoticeFirstLine) {
    case 0: w.Received(0, CProtocolRecordWriter::Notice(129, 1).I32(625).Record()); break;
    case 1:
        // Mode 1 with value 3 and amount 20: the own player's first mode flag and the delayed event.
        w.Received(0, CProtocolRecordWriter::Notice(129, 35).I32(20).U8(1).U8(3).Record());
        break;
    case 2: w.Received(0, CProtocolRecordWriter::Notice(129, 1).I32(627).Record()); break;
    case 3: w.Received(0, CProtocolRecordWriter::Notice(129, 74).I32(static_cast<int32_t>(ownId)).U8(0).Record()); break;
    default: break;
    }
}

} // namespace tools
