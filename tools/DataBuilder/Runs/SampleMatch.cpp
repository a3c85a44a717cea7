#include "tools/DataBuilder/Runs/SampleMatch.h"

#include "tools/DataBuilder/Runs/SampleClanRelation.h"
#include "tools/DataBuilder/Runs/SampleMatchMap.h"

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
// The row of the reason and name tables (0xC9179539, 0xD12EA0A9) the match's events name.
constexpr int32_t kSampleMatchReason = 11;

} // namespace

void AddSampleMatchOpening(CReplayStreamWriter& w, int run, const uint32_t (&talkers)[3])
{
    if (run != kSampleMatchRun)
        return;
    // The match record: kind 2 (a side battle), the own player on side 1, 180 s to go. Kind 2
    // carries no name on the wire; its two tags name the match.
    MatchRecord record;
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
        // Start value 1 with the phase that starts the fight: the start banner goes up. It comes
        // with the third line, when the world has faded in.
        w.Received(0, WriteMatchPairNotice(15, 1, 0));
        w.Received(0, WriteMatchPhaseNotice(2));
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
        event.value = kSampleMatchReason;
        event.name1 = "North";
        event.name2 = "South";
        w.Received(0, WriteMatchEventNotice(event));
        break;
    }
    case 12:
    case 14:
    case 15: {
        // Match events for the message line: codes 8-18 queue a text of the event list.
        MatchEvent event;
        event.kind = static_cast<uint8_t>(line == 12 ? 10 : line == 14 ? 13 : 17);
        event.name1 = "North";
        event.name2 = "South";
        w.Received(0, WriteMatchEventNotice(event));
        break;
    }
    case 13: {
        // Code 20: a reason and a name with two durations (units of 100 ns: 30 s and 90 s).
        MatchEvent event;
        event.kind = 20;
        event.value = kSampleMatchReason;
        event.x = 300000000;
        event.z = 900000000;
        event.name1 = "North";
        event.name2 = "South";
        w.Received(0, WriteMatchEventNotice(event));
        break;
    }
    case 16: {
        MatchEvent event;
        event.kind = 21;
        event.value = kSampleMatchReason;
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

bool AddSampleMatchTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error)
{
    std::vector<uint8_t> t;
    DataTableSpec areas;
    areas.keyColumns = 1;
    for (int i = 0; i < 3; ++i) {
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
    members.rows.push_back(SampleRelationChoiceRow());
    members.rows.push_back(SampleMissionRow());
    if (!WriteDataTable(members, t, error))
        return false;
    tables.emplace_back(0x5A1D3C79u, t);
    return AddSampleMatchTextTables(tables, error);
}

bool AddSampleMatchTextTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error)
{
    auto T = DataCell::MakeText;
    auto I = DataCell::MakeInt;
    auto add = [&](uint32_t id, std::vector<DataRow> rows) {
        DataTableSpec spec;
        spec.keyColumns = 1;
        spec.rows = std::move(rows);
        std::vector<uint8_t> t;
        if (!WriteDataTable(spec, t, error))
            return false;
        tables.emplace_back(id, t);
        return true;
    };
    // The side names of side ids 1..4; the messages of types 1 (column 0) and 2..4 (columns 1..3);
    // the result rows: column 0 the side the row's first text speaks to.
    return add(0x593F9347u, {DataRow{{1}, {T(u"North")}}, DataRow{{2}, {T(u"South")}}, DataRow{{3}, {T(u"East")}},
                             DataRow{{4}, {T(u"West")}}}) &&
           add(0x74B10920u, {DataRow{{1}, {T(u"The gate has fallen.")}}, DataRow{{2}, {T(u"Reinforcements arrive.")}}}) &&
           add(0x6C2134F9u, {DataRow{{1}, {T(u""), T(u"the tower"), T(u"The tower is taken."), T(u"The tower is lost.")}}}) &&
           add(0xEC16E2FAu, {DataRow{{1}, {I(1), T(u"The north holds the ridge."), T(u"The ridge is lost.")}}});
}

} // namespace tools

namespace tools {

void AddMatchTexts(SampleTexts& table3, SampleTextLists& lists3)
{
    const SampleTexts texts3 = {
        {453, u"Result: %s"},
        {513, u"Victory"},
        {514, u"Defeat"},
        {515, u"%s wins the match."},
        {516, u"The match is drawn."},
        {517, u"%s"},
        {518, u"%s"},
        {760, u"You joined the group."},
        {761, u"You lead the group."},
        {762, u"You are the group's leader."},
        {764, u"%s leads the group."},
        {766, u"You left the group."},
        {768, u"You left the match."},
        {769, u"%s holds the standard."},
        {896, u"You fight for %s."},
        {897, u"You fight for %s."},
        {1086, u"%s has fallen."},
        {1118, u"%d-%d %s"},
        {1230, u"You fight on the first side."},
        {1231, u"You fight on the second side."},
        {1310, u"The match is at %s."},
        {1326, u"The match was called off."},
        {1334, u"First side"},
        {1335, u"Second side"},
        {1407, u"%s: %s has left the match."},
        {1408, u"%s: %s waits %d s of %d s."},
        {1409, u"%s: %s is out of the match."},
    };
    table3.insert(texts3.begin(), texts3.end());
    lists3.insert({1173, {u"The gates open.", u"The bridge is down.", u"The flag is raised.", u"The horn sounds.",
                          u"A tower burns.", u"The wall is breached.", u"The keep is taken.", u"The standard falls.",
                          u"The ridge is held.", u"Night falls on the field.", u"The last stand begins."}});
}

} // namespace tools
