/*
 * Builds the clan relation part of one recorded run: the replies after the member list, the
 * notices tied to later talkers' lines, and the texts and table rows that belong to them. The two
 * stream functions append records to the writer they are given and keep no state between calls, so
 * the caller's order of calls becomes the order of the records. The text and table functions fill
 * containers the caller owns. Both halves meet in shared numbers: the relation's state key and the
 * end notice's result code must have their row and text in the data.
 */
#include "tools/DataBuilder/Runs/SampleClanRelation.h"

#include "tools/DataBuilder/Runs/SampleMatchMap.h"
#include "tools/DataWriters/Messages/ClanRelationMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace tools {

namespace {

// Added to the list position, which starts at 1 for the clans after the first, so their ids run
// from 31 to 43 and 30 itself is not used.
constexpr int32_t kFirstListClan = 30;
// Sent as the relation's value2 and used as the key of the "Trading" row, so both change together.
constexpr int16_t kStateKey = 2;
constexpr int kChoiceColumn = 7;
constexpr int32_t kChoiceValue = 17;

// Runs parallel to SampleRelationListIds: name i belongs to id i. The first name therefore has to
// stay equal to kSampleRelationClan, and a missing one would leave a null pointer at the end.
const char* const kListNames[kSampleRelationListCount] = {
    "Millford Guard", "Tidewardens", "Oakhollow", "Greyfen", "Saltmarsh", "Ironbrook", "Ravenmoor",
    "Stillwater", "Ashgrove", "Brightwell", "Cinderfall", "Duskmere", "Emberly", "Foxhollow",
};

} // namespace

std::vector<int32_t> SampleRelationListIds()
{
    std::vector<int32_t> ids;
    for (int i = 0; i < kSampleRelationListCount; ++i)
        ids.push_back(i == 0 ? kSampleRelationClanId : kFirstListClan + i);
    return ids;
}

void AddSampleClanRelationOpening(CReplayStreamWriter& w, int run)
{
    if (run != kSampleRelationRun)
        return;
    // The overview: relation state 1 with the text flag clear, the four counts and the text. The
    // client asks for the relation at once; its reply follows.
    const int32_t counts[4] = {4, 2, 1, 3};
    w.Received(0, WriteRelationOverviewReply(0, 1, counts, 0x01, "Trade by the river"));
    RelationInfo relation;
    relation.state = 1;
    relation.clanName = kSampleRelationClan;
    relation.clanId = kSampleRelationClanId;
    relation.value1 = 120;
    relation.value2 = kStateKey;
    relation.value3 = kSampleRelationEmblemKey;
    relation.value4 = 1;
    w.Received(0, WriteRelationReply(0, 1, relation));
    // The relation list: 14 ids, then the summaries of the pages the client asks for.
    const std::vector<int32_t> ids = SampleRelationListIds();
    w.Received(0, WriteRelationIdsReply(0, 1, ids));
    std::vector<RelationSummary> first, second;
    // The numbers are derived from i so that neighbouring rows differ. Row 0 is clan 21 with 10,
    // 100, 0, 1 and "At peace"; row 13 is clan 43 with 140, 113, 1, 2 and an empty text. Rows 0 to
    // 9 form the first page, 10 to 13 the second.
    for (int i = 0; i < kSampleRelationListCount; ++i) {
        RelationSummary s{ids[static_cast<size_t>(i)], kListNames[i], 10 * (i + 1), 100 + i,
                          static_cast<uint8_t>(i % 4), static_cast<uint8_t>(1 + i % 3), i % 2 ? "" : "At peace"};
        (i < 10 ? first : second).push_back(s);
    }
    w.Received(0, WriteRelationSummariesReply(0, 1, first));
    w.Received(0, WriteRelationSummariesReply(0, 1, second));
}

void AddSampleClanRelationLine(CReplayStreamWriter& w, int run, int line)
{
    if (run != kSampleRelationRun)
        return;
    if (line == kSampleRelationCountsLine) {
        // Carries all four counts, not a difference: the first goes from the opening's 4 to 5, the
        // others repeat their values.
        const int32_t counts[4] = {5, 2, 1, 3};
        w.Received(0, WriteRelationCountsNotice(counts));
    }
    if (line == kSampleRelationValueLine)
        w.Received(0, WriteRelationValueNotice(20, kSampleRelationValue));
    if (line == kSampleRelationStateLine)
        w.Received(0, WriteRelationStateNotice(1));
    if (line == kSampleRelationNamesLine)
        w.Received(0, WriteRelationNamesNotice(14, kSampleRelationPlayer, kSampleRelationClan));
    // The code, 5425, is one that AddClanRelationTexts enters in the index, with the text "The
    // other clan withdrew the relation."
    if (line == kSampleRelationEndLine)
        w.Received(0, WriteRelationEndNotice(kSampleRelationClan, true, kSampleRelationEndCode));
}

void AddClanRelationTexts(SampleTexts& table3, SampleTextLists& lists3, SampleTexts& table4,
                          std::vector<TextIndexRecord>& index)
{
    const SampleTexts texts3 = {
        {588, u"You are not in a clan."},
        {666, u"%d"},
        {672, u"Declare"},
        {673, u"Refuse"},
        {721, u"%s declared a relation with %s."},
        {722, u"%s of %s asks for a relation."},
        {723, u"%s cancelled the relation with %s."},
        {724, u"The relation with %s has ended."},
        {725, u"%s of %s answered the relation."},
        {726, u"%s answered the relation with %s."},
        {727, u"%s refused the relation."},
        {728, u"%s withdrew the relation with %s."},
        {729, u"A clan name has no spaces."},
        {780, u"%s changed the relation text."},
        {784, u"The relation value was set."},
        {785, u"The relation value was cleared."},
        {825, u"Our word:"},
        {826, u"Their word:"},
        {827, u"Change"},
        {828, u"Answer"},
    };
    table3.insert(texts3.begin(), texts3.end());
    // Position matters here: "Relation 4." stands at position 4 counted from 0, so a text added in
    // the middle would shift those behind it.
    lists3.insert({730, {u"No relation.", u"A relation was asked for.", u"A relation stands.", u"The relation is answered.",
                         u"Relation 4.", u"Relation 5.", u"Relation 6."}});
    // Table 4: the relation's refusals and results, reached through the text index.
    const struct {
        int32_t code;
        const char16_t* text;
    } codes[] = {
        {5400, u"The relation could not be changed."},
        {5405, u"Your clan stands in a relation already."},
        {5406, u"You cannot declare relations."},
        {5411, u"That is your own clan."},
        {5412, u"There is no relation to end."},
        {5413, u"You cannot end relations."},
        {5415, u"There is no relation to answer."},
        {5416, u"You cannot answer relations."},
        {5418, u"There is no relation to refuse."},
        {5419, u"You cannot refuse relations."},
        {5421, u"You cannot change the relation text."},
        {5425, u"The other clan withdrew the relation."},
    };
    // Each text takes the next free number from 1500 on. If 1500 and 1501 are taken, code 5400
    // gets 1502. The index is appended to without a check for the code, so a second call would add
    // all twelve codes again under new numbers.
    int32_t number = 1500;
    for (const auto& c : codes) {
        while (table4.count(number) != 0)
            ++number;
        table4.insert({number, c.text});
        index.push_back({c.code, number, 1});
        ++number;
    }
}

DataRow SampleRelationChoiceRow()
{
    // Eight cells, 0 to 7, so that the chosen column is the last; the rest stay 0.
    std::vector<DataCell> cells(kChoiceColumn + 1, DataCell::MakeInt(0));
    cells[kChoiceColumn] = DataCell::MakeInt(kChoiceValue);
    return DataRow{{kSampleRelationChoice}, cells};
}

bool AddSampleClanRelationTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error)
{
    DataTableSpec states;
    // With a single key column, the state keys 1 and 2 share their number range with the mission
    // id of the row added last.
    states.keyColumns = 1;
    states.rows.push_back(DataRow{{1}, {DataCell::MakeText(u"Allied")}});
    states.rows.push_back(DataRow{{kStateKey}, {DataCell::MakeText(u"Trading")}});
    // The same table names the missions by mission id.
    states.rows.push_back(SampleMissionNameRow());
    std::vector<uint8_t> t;
    // On failure the function returns before the append, leaving the caller's tables as they were.
    if (!WriteDataTable(states, t, error))
        return false;
    tables.emplace_back(0x3099A864u, t);
    return true;
}

} // namespace tools
