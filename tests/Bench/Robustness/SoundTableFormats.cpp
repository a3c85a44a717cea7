// The sound manager's tables: bank records ("SBRT"), bank sets and volume groups ("ZBT ",
// "PCF ") and the area music table ("ZBF "), parsed straight from the case bytes.
#include "RobustnessFormats.h"
#include "Client/Data/Formats/SoundTables.h"
#include "tools/DataWriters/Tables/SoundTableWriters.h"

#include <map>
#include <string>

namespace robust {

namespace {

SSeed TableSeed(Bytes bytes, uint32_t countAt)
{
    SSeed s;
    s.fields.push_back({countAt, 4, false});
    // The value counts of the first entries of an indexed table.
    if (bytes.size() >= 20 && countAt == 8 && (bytes[0] == 'Z' || bytes[0] == 'P') && bytes[2] != 'F')
        s.fields.push_back({16, 4, false});
    s.bytes = std::move(bytes);
    return s;
}

SFormat IndexedFormat(const char* name, const char* magic)
{
    SFormat f;
    f.name = name;
    f.copiesInput = true;
    f.seeds.push_back(TableSeed(tools::BuildIndexedTable(magic, {}), 8));
    f.seeds.push_back(TableSeed(tools::BuildIndexedTable(magic, {{0, {}}, {101, {2, 3}}, {1, {2, 3}}}), 8));
    f.seeds.push_back(TableSeed(tools::BuildIndexedTable(magic, {{1, {0}}, {2, {1}}, {4, {1, 2}}, {4, {7, 8, 9}}}), 8));
    const bool zbt = magic[0] == 'Z';
    f.run = [zbt](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CIndexedTableFile table;
        const bool ok = zbt ? table.ParseZbt(p, n) : table.ParsePcf(p, n);
        if (!ok) {
            if (table.IsLoaded() || table.GetEntryCount() != 0) {
                result.ok = false;
                result.problem = "a refused table kept entries";
            }
            return;
        }
        result.accepted = true;
        // The entries looked up, with all their values, fit in the image.
        uint64_t words = 0;
        volatile uint32_t sink = 0;
        for (uint32_t id : {0u, 1u, 2u, 3u, 4u, 101u}) {
            CIndexedTableFile::S_ENTRY e;
            if (table.FindEntry(id, e)) {
                for (uint32_t i = 0; i < e.nCount; ++i)
                    sink = sink + e.Value(i);
                words += 2 + uint64_t(e.nCount);
            }
        }
        if (table.GetEntryCount() > (n - 12) / 8 || 4 * words > n - 12) {
            result.ok = false;
            result.problem = "more entries than the image holds";
        }
    };
    return f;
}

} // namespace

std::vector<SFormat> SoundTableFormats()
{
    std::vector<SFormat> formats;

    SFormat sbrt;
    sbrt.name = "sbrt";
    sbrt.seeds.push_back(TableSeed(tools::BuildBankRecordTable({}), 4));
    sbrt.seeds.push_back(TableSeed(
        tools::BuildBankRecordTable({{0, 0, 0, 0}, {0x100, 0x101, 0, 0}, {0x102, 0x103, 1, 0}, {0x102, 0x103, 2, 0}}), 4));
    // The records are zero when the image holds fewer than its count, up to the cap.
    sbrt.allocBound = 16u * kSbrtMaxRecords + 4096;
    sbrt.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CSbrtTable table;
        if (!table.Parse(p, n))
            return;
        result.accepted = true;
        if (table.GetCount() > kSbrtMaxRecords) {
            result.ok = false;
            result.problem = "more bank records than the cap";
            return;
        }
        for (uint32_t i = 0; i < table.GetCount(); ++i) {
            const S_SBRT_RECORD* r = table.GetRecord(i);
            if (!r || (n < 8 + 16ull * table.GetCount() && (r->nHeaderIndex | r->nDataIndex | r->nRow | r->nColumn))) {
                result.ok = false;
                result.problem = "records read from a short image";
                return;
            }
        }
    };
    formats.push_back(std::move(sbrt));

    formats.push_back(IndexedFormat("zbt", "ZBT "));
    formats.push_back(IndexedFormat("pcf", "PCF "));

    SFormat zbf;
    zbf.name = "zbf";
    zbf.seeds.push_back(TableSeed(tools::BuildAreaMusicTable({{101, 1, 1, 2, 2, 0, 0}}), 8));
    zbf.seeds.push_back(TableSeed(
        tools::BuildAreaMusicTable({{1, 3, 0, 0, 0, 4, 9}, {101, 1, 1, 2, 2, 1, 0}, {1, 5, 5, 5, 5, 5, 5}}), 8));
    zbf.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        std::map<uint32_t, S_AREA_MUSIC> map;
        // A refused table keeps the records read before the failure, never more than it holds.
        result.accepted = ParseAreaMusicTable(p, n, map);
        if (!map.empty() && map.size() > (n - 12) / 28) {
            result.ok = false;
            result.problem = "more records than the image holds";
        }
    };
    formats.push_back(std::move(zbf));
    return formats;
}

} // namespace robust
