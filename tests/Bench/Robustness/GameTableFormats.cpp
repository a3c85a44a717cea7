/*
 * Supplies the game's table formats for mutation runs, from tagged tables and interrupt rules to
 * sky, environment and map tables. Each block writes seed images with the tools' writers, marks
 * the words worth changing, and sets a run that loads the bytes with the client's code and then
 * queries the result. Values read back go into a volatile sink so that the reads really take
 * place. The two map formats go further and drive boards, a panel and a marker controller from the
 * loaded registry. Runs that use global tables clear or restore them at their end.
 */
#include "RobustnessFormats.h"

#include "Client/Data/Formats/EnvironmentFile.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/Formats/DataTable.h"
#include "Client/Data/GameTableSet.h"
#include "Client/Data/ScenePlayTable.h"
#include "Client/Data/Formats/MotionInterruptRules.h"
#include "Client/Data/Formats/MrtTable.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Formats/SoundSetTable.h"
#include "Client/Data/Formats/TaggedTable.h"
#include "tools/DataWriters/Models/MotionInterruptRulesWriter.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/EntryInfoTableWriter.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"
#include "tools/DataWriters/Tables/MapBoardTableWriters.h"
#include "tools/DataWriters/Tables/MatchMapTableWriters.h"
#include "tools/DataWriters/Tables/ScenePlayTableWriter.h"
#include "tools/DataWriters/World/SkyDataWriters.h"
#include "Client/Render/Sky/CelestialBodies.h"
#include "Client/Render/Environment/EnvironmentTable.h"
#include "Client/Render/Sky/SkyLayers.h"
#include "Client/Render/Sky/StarField.h"
#include "Client/UI/Windows/FieldMap/FieldMapBoards.h"
#include "Client/UI/Windows/MatchMap/Controller5001C.h"
#include "Client/UI/Windows/MatchMap/MatchMapSource.h"
#include "Client/UI/Windows/Search/EntryInfoPanel.h"
#include "Support/QuietBoardHost.h"

#include <string>

namespace robust {

namespace {

// Being volatile, it forces each store, so the compiler cannot drop the reads of parsed data that
// feed it.
volatile uint8_t g_sink;

// Marks the 4-byte words that start in the range from, to and lie whole inside the image. Words(b,
// 8, 32) gives 8, 12, 16, 20, 24 and 28; a range past the end of the image is simply cut short.
std::vector<SField> Words(const Bytes& b, size_t from, size_t to)
{
    std::vector<SField> fields;
    for (size_t at = from; at + 4 <= b.size() && at < to; at += 4)
        fields.push_back({static_cast<uint32_t>(at), 4, false});
    return fields;
}

// Gives recognisable leaf contents: Run(3, 1) is 1, 2, 3. Values past 255 wrap to 0.
Bytes Run(size_t n, uint8_t first)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

// Parses a tagged table and looks up every tuple the seeds hold, reading each leaf whole.
template <class Tag>
void RunTagged(uint8_t* p, size_t n, SCaseResult& result)
{
    CTaggedTable table;
    result.accepted = table.Parse<Tag>(p, n) == kTaggedOk;
    // Each query is tried with its first 1 to 8 values, which gives 24 lookups of matching, too
    // short and too long keys. The second query at length 6 is the MTRT seed's other key, 1 2 3 4
    // 5 7, and the zeros belong to no seed. The lookups also run after a refused parse.
    const int32_t queries[3][8] = {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 7, 7, 8}, {0, 0, 0, 0, 0, 0, 0, 0}};
    for (const auto& q : queries)
        for (int32_t count = 1; count <= 8; ++count)
            if (const CTaggedTableLeaf* leaf = table.FindValues(q, count))
                for (uint8_t b : leaf->GetBytes())
                    g_sink = b;
    (void)table.CountLeaves();
}


} // namespace

// Each block fills a local SFormat and then pushes a copy, so its seeds, run and limits have to be
// set before its push_back.
std::vector<SFormat> GameTableFormats()
{
    std::vector<SFormat> formats;

    SFormat tagged;
    tagged.name = "taggedtable";
    {
        const Bytes mtrt = tools::BuildTaggedTable(
            {"MTRT0001", 0, {1, 1, 1, 1, 1, 1}, {{{1, 2, 3, 4, 5, 6}, 3, Run(3, 1)}, {{1, 2, 3, 4, 5, 7}, 1, Run(1, 9)}}});
        // The first 12 bytes, which begin with the 8-letter tag, are left unmarked so that the
        // field changes go to the words behind them.
        tagged.seeds.push_back({mtrt, Words(mtrt, 12, mtrt.size())});
        // Seven flags with a 0 in second place go with six key values. These are the first seven
        // values of the first query without the second, 2.
        const Bytes pct = tools::BuildTaggedTable({"PCT10001", 0, {1, 0, 1, 1, 1, 1, 1}, {{{1, 3, 4, 5, 6, 7}, 2, Run(48, 3)}}});
        tagged.seeds.push_back({pct, Words(pct, 12, pct.size())});
    }
    tagged.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        // The first letter picks the parser, so a damaged tag still reaches one of the two. The
        // size test comes first because an empty input has no p[0].
        if (n >= 8 && p[0] == 'M')
            RunTagged<TaggedTag::Mtrt>(p, n, result);
        else
            RunTagged<TaggedTag::Pct>(p, n, result);
    };
    formats.push_back(tagged);

    SFormat eit;
    eit.name = "eit";
    {
        Bytes b(48, 0);
        const char tag[] = "EIT10001";
        // Copies the eight letters only; the terminating zero of the array stays out of the image.
        std::copy(tag, tag + 8, b.begin());
        // Six words follow the tag and end at byte 32. The first, 48, equals the size of the whole
        // block, while the last, 60, is larger than it, so the seed itself holds a value that does
        // not fit.
        const uint32_t words[] = {48, 4, 32, 0, 40, 60};
        for (size_t i = 0; i < 6; ++i)
            for (int k = 0; k < 4; ++k)
                b[8 + 4 * i + k] = static_cast<uint8_t>(words[i] >> (8 * k));
        eit.seeds.push_back({b, Words(b, 8, 32)});
    }
    eit.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        // The blob points at the case's bytes and is local to the case, so entries must be read
        // before the run returns.
        S_RESOURCE_BLOB blob = {kEitFileId, static_cast<uint32_t>(n), p, nullptr, nullptr};
        result.accepted = LoadEitBlock(blob);
        if (!result.accepted)
            return;
        // Goes from -1 to the count itself, one step outside on either side, with 64 as a bound on
        // a mutated count.
        for (int32_t i = -1; i <= GetEitEntryCount(&blob) && i < 64; ++i) {
            uint32_t room = 0;
            // Reads all the room the table says the entry has, so a wrong room runs past the input
            // buffer and shows.
            if (const uint8_t* e = GetEitEntry(&blob, i, &room))
                for (uint32_t k = 0; k < room; ++k)
                    g_sink = e[k];
        }
    };
    formats.push_back(eit);

    SFormat rules;
    rules.name = "interruptrules";
    {
        tools::S_MIR_RULE sit;
        sit.playingFirst = sit.playingLast = 42;
        sit.playingId = 6;
        sit.playingMode = 1;
        sit.requestFirst = 56;
        sit.requestLast = 73;
        sit.requestId = 8;
        sit.mayCut = false;
        // Starts as a copy and so keeps the playing motion 42 with id 6. It then accepts any mode,
        // covers the requests 349 to 350 and permits the cut that the first rule forbids.
        tools::S_MIR_RULE blow = sit;
        blow.playingMode = tools::kMirAny;
        blow.requestFirst = 349;
        blow.requestLast = 350;
        blow.requestId = 6;
        blow.mayCut = true;
        const Bytes b = tools::WriteMotionInterruptRules({sit, blow});
        rules.seeds.push_back({b, Words(b, 8, b.size())});
    }
    rules.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CMotionInterruptRules table;
        result.accepted = table.Load(p, n) == 1;
        // All 25 ordered pairs are asked. Playing {42, 6, 1} against {69, 8, 0} falls under the
        // first rule, as 69 lies in 56 to 73, and against {349, 6, 2} under the second; -1 and
        // 65535 lie outside both.
        const int32_t motions[][3] = {{42, 6, 1}, {69, 8, 0}, {349, 6, 2}, {-1, 255, 255}, {65535, 0, 0}};
        for (const auto& a : motions)
            for (const auto& b : motions)
                g_sink = table.MayInterrupt(a, b) ? 1 : 0;
    };
    formats.push_back(rules);

    SFormat set;
    set.name = "soundset";
    {
        tools::S_SOUND_RECORD_DESC s;
        s.nKey = 1;
        // The same record is written twice, so key 1 is a duplicate. The two groups have the
        // numbers 0 and 15, the ends of the range that the run looks up.
        const Bytes b = tools::BuildSoundSet(0, {s, s}, {{0, {{1, 2, 3}}}, {15, {{4, 5, 6}}}});
        set.seeds.push_back({b, Words(b, 8, 24)});
    }
    set.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CSoundSetTable table;
        result.accepted = table.Load(p, n) == 1;
        SoundRecordData record;
        SoundGroupValues group;
        for (uint32_t key = 0; key < 16; ++key) {
            (void)table.GetMaps().FindRecord(key, record);
            (void)table.GetMaps().GetGroups().Find(key, group);
        }
    };
    formats.push_back(set);

    SFormat mrt;
    mrt.name = "mrt";
    {
        // The key 0x10002 occurs twice with different values. It has 1 in its high half and 2 in
        // its low half, the pair the run asks for.
        const Bytes b = tools::BuildMrt({{0x10002, 1}, {0x10003, 2}, {0x10002, 3}});
        mrt.seeds.push_back({b, Words(b, 4, b.size())});
    }
    mrt.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        result.accepted = LoadMrtTableImage(p, n) == 1;
        (void)FindMrtValue(1, 2);
        // The loader fills a table that lives outside the run, so it is emptied after each case,
        // accepted or not.
        ClearMrtTable();
    };
    formats.push_back(mrt);

    SFormat szf;
    szf.name = "szf";
    szf.seeds.push_back({tools::BuildSzf(7, Bytes(20, 0)), {{8, 4, false}}});
    szf.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        S_SZF_HEADER copy{};
        const uint8_t* body = CheckSzfHeader(copy, p, n);
        result.accepted = body != nullptr;
        // A header can be accepted with nothing behind it. The first body byte is therefore read
        // only if it lies inside the input and the input is longer than the header.
        if (body && body + 1 <= p + n && n > kSzfHeaderSize)
            g_sink = body[0];
    };
    formats.push_back(szf);

    // The whole environment table, its gradients built from what was read.
    SFormat env;
    env.name = "envtable";
    {
        tools::S_ENV_TABLE_DESC desc;
        for (auto& g : desc.gradients)
            for (int b = 0; b < 12; ++b) {
                g.anHours[b][0] = 4;
                g.anHours[b][1] = 18;
                g.anColours[b][1] = 0x80FFFFFFu;
            }
        const Bytes b = tools::BuildEnvironmentTable(desc);
        std::vector<SField> hours;
        // Marks 24 words in each of seven gradients, which lie 288 bytes apart: the first starts
        // at 20824, the second at 21112, and the last marked word is at 22644.
        for (size_t w = 0; w < 7; ++w)
            for (size_t k = 0; k < 24; ++k)
                hours.push_back({static_cast<uint32_t>(12 + 20812 + 288 * w + 4 * k), 4, false});
        env.seeds.push_back({b, hours});
    }
    env.allocBound = 1u << 18;
    env.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        // Static, so the large table stays off the stack and lives on between cases. The gradients
        // are built after a refused Parse too, from whatever the table holds then.
        static S_ENVIRONMENT_TABLE table;
        result.accepted = table.Parse(p, n);
        uint32_t texels[32 * 32];
        // Each gradient overwrites the same 32 by 32 texels, so the value stored below comes from
        // the last one.
        for (int w = 0; w < 7; ++w)
            BuildGradientTexels(table, texels, w);
        g_sink = static_cast<uint8_t>(texels[5]);
    };
    formats.push_back(env);

    SFormat moon;
    moon.name = "moontable";
    moon.seeds.push_back({tools::BuildMoonTable(std::vector<tools::S_MOON_DAY_DESC>(360)), {{0, 2, false}}});
    moon.allocBound = 1u << 20;
    moon.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CMoonBody body;
        // Accepted means more here than the return value: the input must also have exactly the
        // size of the full table.
        result.accepted = body.InitFromTable(p, n) && n == kMoonTableSize;
        // The step of 37 samples ten days, 0 to 333, across the 360 of the seed. It also runs when
        // the table was refused, so SetDay has to work on a body without one.
        for (int d = 0; d < 360; d += 37)
            body.SetDay(d);
        g_sink = static_cast<uint8_t>(body.GetTextureIndex());
    };
    formats.push_back(moon);

    SFormat stars;
    stars.name = "starpoints";
    stars.seeds.push_back({tools::BuildStarPoints(std::vector<tools::S_STAR_DESC>(5)), {{0, 4, false}}});
    stars.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        const int64_t count = CountStarPoints(p, n);
        result.accepted = count > 0;
        // Reads the last byte of the last star: for five stars that is 4 + 5 * kStarVertexSize -
        // 1, the 4 being the count word. A count of zero is treated as refused and reads nothing.
        if (count > 0)
            g_sink = p[4 + static_cast<size_t>(count) * kStarVertexSize - 1];
    };
    formats.push_back(stars);

    // The scene-play table, looked up for the values the server sends.
    SFormat plays;
    plays.name = "sceneplay";
    {
        Bytes table;
        std::string error;
        // The seed is added only when the writer succeeds, so an empty image cannot pass for a
        // valid one.
        if (tools::WriteScenePlayTable({{-1, 0, 5}, {4, 2, 0}, {9, 100, 27}}, table, error))
            plays.seeds.push_back({table, Words(table, 0x10, table.size())});
    }
    plays.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CDataTable table;
        if (!(result.accepted = table.Relocate(p, n)))
            return;
        // -1, 4 and 9 are in the seed; 0 and the largest int are not, so FindScenePlay must return
        // a usable record for a miss as well.
        for (int32_t value : {-1, 0, 4, 9, 0x7FFFFFFF}) {
            const S_SCENE_PLAY play = FindScenePlay(&table, value);
            g_sink = static_cast<uint8_t>(play.nEvent ^ play.nKind);
        }
    };
    formats.push_back(plays);
    // The map tables through the boards' loader of fixed objects, and the entry table through
    // the entry panel's lookup.
    SFormat mapTables;
    mapTables.name = "maptables";
    mapTables.copiesInput = true;
    {
        std::vector<std::pair<uint32_t, Bytes>> tables;
        Bytes t;
        std::string error;
        tools::WriteMapInfoTable({{1, 0, 1040, 260, 240, 240}, {2, 0, 0, 0, 10, 10}}, t, error);
        // The vector takes a copy, which leaves t free for the next writer.
        tables.emplace_back(kMapInfoTableId, t);
        // The three objects differ in how they are named below: 501 has a row in the first name
        // table, 502 in the second, and 503 in neither.
        tools::WriteMapObjectTable({{501, 1, 3, 115600000, 38000000, 0, 0}, {502, 1, 0, 110600000, 34200000, 0, 1},
                                    {503, 1, 0x103, 118800000, 43800000, 1, 0}},
                                   t, error);
        tables.emplace_back(kMapObjectTableId, t);
        tools::WriteMapObjectNameTable({{501, u"Village square"}}, t, error);
        tables.emplace_back(kMapObjectNameTableId, t);
        tools::WriteMapSecondNameTable({{502, 1, u"Lake ferry"}}, t, error);
        tables.emplace_back(kMapSecondNameTableId, t);
        tools::WriteMapPriorityTable({{3, 10}}, t, error);
        tables.emplace_back(kMapObjectPriorityTableId, t);
        tools::WriteEntryInfoTable({{1, u"Village square", u"The open square."}}, t, error);
        tables.emplace_back(kEntryInfoTableId, t);
        Bytes master;
        tools::WriteMasterTable(tables, master, error);
        mapTables.seeds.push_back({master, Words(master, 0, master.size())});
    }
    mapTables.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CDataTableRegistry registry;
        if ((result.accepted = registry.LoadMasterImage(Bytes(p, p + n)) != 0)) {
            testing_support::CQuietBoardHost host(testing_support::SquareMap(500.0f, 24000.0f, 104000.0f, 26000.0f));
            CFieldMapBoards boards(host);
            // The boards have to exist before the fixed objects are loaded into them. A damaged
            // map table may yield no board 1, hence the null check after it.
            boards.CreateBoards(registry);
            boards.LoadFixedObjects(registry);
            if (CMapBoard* board = boards.FindBoard(1))
                g_sink = static_cast<uint8_t>(board->GetFixedObjects().size());
            CEntryInfoPanel panel;
            panel.ShowEntry(registry, 1);
            g_sink = static_cast<uint8_t>(panel.GetShownKey());
        }
        // Comes after the inner block, so the boards and the panel that were given the registry
        // are already destroyed when its tables go.
        registry.Unload();
    };
    formats.push_back(mapTables);
    // The category-30 map's marker tables through the controller's rebuild of its marker list,
    // for three entries of the pair {2, 3}.
    SFormat matchMapTables;
    matchMapTables.name = "matchmaptables";
    matchMapTables.copiesInput = true;
    {
        std::vector<std::pair<uint32_t, Bytes>> tables;
        Bytes t;
        std::string error;
        // The last numbers 1, 2 and 4 match the kinds that the entries in the run report, and the
        // 2 and 3 match their sides. In the position table the third row has the sides the other
        // way round, 3 and 2.
        tools::WriteMatchMarkerTable({{1, 1, 2, 3, 0, 1}, {2, 2, 2, 3, 0, 2}, {3, 3, 2, 3, 0, 4}}, t, error);
        tables.emplace_back(tools::kMatchMarkerTableId, t);
        tools::WriteMatchMarkerPositionTable({{1, 2, 3, 1, 60, 140}, {2, 2, 3, 2, 134, 120}, {3, 3, 2, 3, 208, 150}}, t,
                                             error);
        tables.emplace_back(tools::kMatchMarkerPositionTableId, t);
        Bytes master;
        tools::WriteMasterTable(tables, master, error);
        matchMapTables.seeds.push_back({master, Words(master, 0, master.size())});
    }
    matchMapTables.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        // Stands in for the live source with three fixed entries, so the tables are the only input
        // that changes from case to case.
        struct CEntries : IMatchMapSource {
            int32_t GetEntryCount() const override { return 3; }
            bool GetEntry(int32_t index, S_MATCH_MAP_ENTRY& entry) const override
            {
                entry = S_MATCH_MAP_ENTRY();
                entry.nId = 100 + index;
                // Indices 0, 1 and 2 give the kinds 1, 2 and 4; 3 is skipped.
                entry.nKind = static_cast<uint16_t>(index == 2 ? 4 : index + 1);
                entry.nSideA = 2;
                entry.nSideB = 3;
                return index >= 0 && index < 3;
            }
        } entries;
        IMatchMapSource* previous = SetMatchMapSource(&entries);
        // RebuildMarkers takes no registry, so the case is loaded into the global one. The entries
        // must be in place before that call, as it builds the markers for them.
        if ((result.accepted = g_DataTableRegistry.LoadMasterImage(Bytes(p, p + n)) != 0)) {
            CController5001C controller;
            controller.RebuildMarkers();
            g_sink = static_cast<uint8_t>(controller.GetMarkers().size());
        }
        g_DataTableRegistry.Unload();
        // The entries live on this run's stack, so the former source must be put back before
        // returning; otherwise the global pointer would dangle.
        SetMatchMapSource(previous);
    };
    formats.push_back(matchMapTables);

    return formats;
}

} // namespace robust
