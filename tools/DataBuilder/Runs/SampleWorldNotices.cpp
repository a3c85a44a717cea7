#include "tools/DataBuilder/Runs/SampleWorldNotices.h"

#include "tools/DataWriters/Messages/OwnNoticeWriters.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataBuilder/World/SampleField.h"

namespace tools {

void AddWorldNoticeTexts(SampleTexts& table3)
{
    table3.insert({867, u"The world will close for upkeep soon."});
    table3.insert({868, u"The upkeep has been called off."});
    table3.insert({1035, u"Your stance has ended."});
    table3.insert({1027, u"You enter %s."});
    table3.insert({1119, u"The world's keepers have sent you a notice."});
    table3.insert({1336, u"%s rose by %d."});
    table3.insert({1337, u"%s fell by %d."});
    table3.insert({1338, u"%s: you are now %s."});
    table3.insert({1414, u"You are now known as %s."});
    table3.insert({1435, u"Your renown grew by %d."});
}

bool AddWorldNoticeTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error)
{
    auto text = [](int32_t key, const std::u16string& name) {
        return DataRow{{key}, {DataCell::MakeText(name)}};
    };
    auto range = [](int32_t grade, int32_t low, int32_t high) {
        return DataRow{{grade}, {DataCell::MakeInt(low), DataCell::MakeInt(high)}};
    };
    const struct {
        uint32_t id;
        std::vector<DataRow> rows;
    } specs[] = {
        // The ranks the own player and inspected players are known by (column 0 the name).
        {kSampleRankTable, {text(1, u"Deckhand"), text(2, u"Bosun"), text(3, u"Captain")}},
        // The grades of a code's value: columns 0 and 1 the lowest and highest value of each.
        {kSampleGradeRangeTable,
         {range(1, 0, kSampleGradeStep - 1), range(2, kSampleGradeStep, 2 * kSampleGradeStep - 1),
          range(3, 2 * kSampleGradeStep, 255)}},
        {kSampleGradeNameTable, {text(1, u"Novice"), text(2, u"Adept"), text(3, u"Master")}},
    };
    for (const auto& spec : specs) {
        std::vector<uint8_t> t;
        if (!WriteDataTable(DataTableSpec{1, spec.rows}, t, error))
            return false;
        tables.emplace_back(spec.id, std::move(t));
    }
    return true;
}

void AddSampleWorldNoticeLine(CReplayStreamWriter& w, int run, int k, uint32_t ownId, uint32_t talkerId)
{
    if (run != kSampleWorldNoticeRun)
        return;
    switch (k - kSampleWorldNoticeFirstLine) {
    case 0: {
        w.Received(0, CProtocolRecordWriter::Notice(129, 1).I32(625).Record());
        // The own stats: stat words 1, 2 and 11 with bonus entries 2, 3 and 9.
        OwnStats stats;
        stats.mask = (1u << 9) | (1u << 10) | (1u << 22);
        stats.stat[1] = 14;
        stats.stat[2] = 12;
        stats.stat[11] = 9;
        stats.bonus[2] = 2;
        stats.bonus[3] = -1;
        stats.bonus[9] = 1;
        w.Received(0, WriteOwnStatsNotice(stats));
        break;
    }
    case 1:
        // Mode 1 with value 3 and amount 20: the own player's first mode flag and the delayed event.
        w.Received(0, WriteOwnModeNotice(20, 1, 3));
        // The point marker moves to the village square.
        w.Received(0, WritePointMarkerNotice(1, static_cast<int32_t>(kSampleVillageX * 1000.0f), 0,
                                             static_cast<int32_t>(kSampleVillageZ * 1000.0f)));
        break;
    case 2:
        w.Received(0, CProtocolRecordWriter::Notice(129, 1).I32(627).Record());
        // A message box on the message window, which the benchmark's UI manager does not hold.
        w.Received(0, WriteSessionCodeNotice(640));
        break;
    case 3: {
        w.Received(0, WriteModeEndNotice(static_cast<int32_t>(ownId)));
        // The first talker is inspected: its looks, texts and one piece of equipment (which the
        // inventory leaves alone during a replay).
        InspectNotice inspect;
        inspect.actorId = static_cast<int32_t>(talkerId);
        inspect.value2 = 1;
        inspect.look3 = 2;
        inspect.look4 = 3;
        inspect.value42 = 1;
        inspect.text2 = "Stalls";
        inspect.text3 = "Fresh fish every morning.";
        InspectEntry entry;
        entry.slot = 2;
        entry.count = 1;
        entry.itemId = 1001;
        entry.name = "Apron";
        inspect.entries.push_back(entry);
        inspect.sex = 1;
        w.Received(0, WriteInspectNotice(inspect));
        // The own appearance override stays off (no appearance group).
        w.Received(0, WriteOwnAppearanceNotice(OwnAppearance()));
        break;
    }
    case 4: {
        // The own player's renown (value24) grows by 4, its rank byte (value42) becomes the
        // second rank, and code 3 rises from nothing across the first grade into the second.
        OwnValues v;
        v.mask = (1u << 1) | (1u << 3) | (1u << 6);
        v.value24 = kSampleRenownGrowth;
        v.value42 = 2;
        v.code = 3;
        v.codeValue = static_cast<uint8_t>(kSampleGradeStep + 5);
        w.Received(0, WriteOwnValuesNotice(v));
        break;
    }
    case 5: w.Received(0, WriteSubAreaNotice()); break;
    default: break;
    }
}

} // namespace tools
