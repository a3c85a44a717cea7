#include "tools/DataBuilder/SampleMatch.h"

#include "tools/DataBuilder/SampleClanRelation.h"

#include "tools/DataWriters/Messages/MatchMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace tools {

namespace {

constexpr int32_t kFirstEntryId = 0x01000300;
// The sides' values that their actors take.
constexpr uint8_t kSideAValue = 2, kSideBValue = 3;
// The scores and second counts come every ten lines (20 seconds).
constexpr int kScoreEvery = 10;

} // namespace

void AddSampleMatchOpening(CReplayStreamWriter& w, int run, const uint32_t (&talkers)[3])
{
    if (run != kSampleMatchRun)
        return;
    // The match record: kind 2 (a side battle), the own player on side 1, 180 s to go. Kind 2
    // carries no name on the wire; its two tags name the match.
    MatchRecord record;
    // Counted in tenths of a second: 1800 is the 180 s named above.
    record.countdown = 1800;
    record.time2 = 3000;
    record.kind = 2;
    record.ownValue = 1;
    record.am = kSideAValue;
    record.bm = kSideBValue;
    record.ak2 = 100;
    record.bk2 = 100;
    record.tag1 = {'R', 'i', 'd', 'g', 'e'};
    record.tag2 = {'M', 'a', 't', 'c', 'h'};
    w.Received(0, WriteMatchRecordNotice(record));
    // Each notice carries both the side's value and its number: a 1 in kSampleMatchSides gives
    // value 2, any other number gives 3.
    for (int i = 0; i < 3; ++i)
        w.Received(0, WriteActorSideNotice(static_cast<int32_t>(talkers[i]),
                                           kSampleMatchSides[i] == 1 ? kSideAValue : kSideBValue, 1,
                                           kSampleMatchSides[i]));
    w.Received(0, WriteMatchPhaseNotice(2));
}

void AddSampleMatchLine(CReplayStreamWriter& w, int run, int line, const uint32_t (&talkers)[3])
{
    if (run != kSampleMatchRun)
        return;
    // The match begins with the first line: by then the world entry has reset the match state.
    if (line == 0)
        AddSampleMatchOpening(w, run, talkers);
    if (line % kScoreEvery == 0) {
        const int16_t round = static_cast<int16_t>(line / kScoreEvery);
        w.Received(0, WriteMatchPairNotice(11, static_cast<int16_t>(3 * round), static_cast<int16_t>(2 * round)));
        w.Received(0, WriteMatchSecondsNotice(static_cast<int16_t>(20 * round), static_cast<int16_t>(20 * round), -1));
    }
    switch (line) {
    case 1: w.Received(0, WriteMatchCountdownNotice(1500)); break;
    case 2: {
        MatchEvent place;
        place.kind = 4;
        place.value = static_cast<int32_t>(talkers[0]);
        place.extra = 1;
        place.name1 = "North";
        place.name2 = "South";
        w.Received(0, WriteMatchEventNotice(place));
        break;
    }
    case 3: {
        MatchEntryLine entry;
        entry.kind = 1;
        entry.entryId = kFirstEntryId + 1;
        entry.subKind = 2;
        entry.b2 = kSideAValue;
        entry.name = "Brann";
        w.Received(0, WriteMatchEntryLineNotice(entry));
        break;
    }
    case 4: {
        MatchEvent event;
        event.kind = 8;
        event.name1 = "North";
        event.name2 = "South";
        w.Received(0, WriteMatchEventNotice(event));
        break;
    }
    case 5: w.Received(0, WriteMatchPairsNotice(0, 4, 6)); break;
    case 6:
        w.Received(0, WriteRegistrationNotice3(true, 12));
        w.Received(0, WriteRegistrationMembersNotice({{0, static_cast<int32_t>(talkers[0]), 1, 10, 0, 0},
                                                      {0, static_cast<int32_t>(talkers[1]), 1, 20, 0, 0},
                                                      {0, static_cast<int32_t>(talkers[2]), 1, 30, 0, 0}}));
        break;
    case 7: {
        w.Received(0, WriteRegistrationMemberNotice(static_cast<int32_t>(talkers[1]), 2));
        RegistrationBlock block;
        block.value = 7;
        block.values = {5, 4, 3};
        block.h[0] = 1;
        block.c[0] = 1;
        w.Received(0, WriteRegistrationBlockNotice(block));
        break;
    }
    case 8:
        w.Received(0, WriteRegistrationValuesNotice(1, 2, 3));
        w.Received(0, WriteRegistrationStateNotice(2));
        break;
    case 9: {
        MatchEntryLine entry;
        entry.kind = 1;
        entry.entryId = kFirstEntryId + 2;
        entry.subKind = 6;
        entry.name = "Corra";
        w.Received(0, WriteMatchEntryLineNotice(entry));
        break;
    }
    case 11: {
        MatchEvent event;
        event.kind = 19;
        event.value = 2;
        event.name1 = "North";
        event.name2 = "South";
        w.Received(0, WriteMatchEventNotice(event));
        break;
    }
    default: break;
    }
}

void AddSampleMatchClosing(CReplayStreamWriter& w, int run)
{
    if (run != kSampleMatchRun)
        return;
    // Three entries of kinds 1, 2 and 4, each on the side pair {2, 3}. The notice queue waits
    // for a prompt after handing this notice on, and no window of the run gives one: sent
    // earlier, it would hold the run's later prompts back.
    w.Received(0, WriteMatchEntriesNotice({{kFirstEntryId, 1, kSideAValue, kSideBValue},
                                           {kFirstEntryId + 1, 2, kSideAValue, kSideBValue},
                                           {kFirstEntryId + 2, 4, kSideAValue, kSideBValue}}));
    w.Received(0, WriteMatchResultNotice(3, 1));
    w.Received(0, WriteMatchPhaseNotice(4));
}

// Appends the area table, then the member table, and stops at the first write that fails. If the
// second one fails, the first is already in the list, so a false return can leave it half filled.
bool AddSampleMatchTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error)
{
    std::vector<uint8_t> t;
    DataTableSpec areas;
    areas.keyColumns = 1;
    for (int i = 0; i < 3; ++i) {
        // Columns not set below stay integer zero. The second row, for example, holds 1100, 550
        // and 2 in columns 0, 2 and 7.
        std::vector<DataCell> cells(8, DataCell::MakeInt(0));
        cells[0] = DataCell::MakeInt(1000 + 100 * i);
        cells[2] = DataCell::MakeInt(500 + 50 * i);
        cells[7] = DataCell::MakeInt(i + 1);
        areas.rows.push_back(DataRow{{kSampleAreaKeys[i]}, cells});
    }
    if (!WriteDataTable(areas, t, error))
        return false;
    tables.emplace_back(0xF5BD1197u, t);
    DataTableSpec members;
    members.keyColumns = 1;
    for (int i = 0; i < 3; ++i)
        members.rows.push_back(DataRow{{kSampleMemberKeys[i]},
                                       {DataCell::MakeByte(static_cast<uint8_t>(i + 1)), DataCell::MakeByte(2),
                                        DataCell::MakeInt(10 * (i + 1))}});
    // The relation row shares this table and has to be added before the write below, or the stored
    // bytes would lack it.
    members.rows.push_back(SampleRelationChoiceRow());
    if (!WriteDataTable(members, t, error))
        return false;
    tables.emplace_back(0x5A1D3C79u, t);
    return true;
}

} // namespace tools
