// The body-shape tables read in both forms (and a whole set of them loaded and blended) and the
// effect point table, from damaged images.
#include "RobustnessFormats.h"

#include "Client/Actor/Looks/BodyShapeTables.h"
#include "Client/Data/Formats/EffectPointTable.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "tools/DataWriters/Models/BodyShapeWriters.h"

#include <vector>

namespace robust {

namespace {

// Writes to a volatile cannot be left out by the compiler, so the table reads that feed it really
// take place.
volatile float g_sink;

// Serves the same bytes for each table the loader opens, so one damaged image stands in for the
// whole set. The bytes stay with the caller and must outlive the streams.
class CTableFiles : public IFileDataManager {
public:
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    // No request is ever served: it is told of the failure and finished at once, within the call.
    int Load(uint32_t id, IFileRequest* request) override
    {
        request->OnFailed(id, 1);
        return request->Finish(id);
    }
    // Every body-shape table id opens the case's bytes.
    CSizedInputStream* Open(uint32_t id) override
    {
        // Accepts the sixteen ids 0x01050001 to 0x01050010 and returns null for others. Each call
        // makes a new stream, which the caller hands back through Close.
        return id > 0x01050000u && id <= 0x01050010u ? new CMemoryBlockInputStream(p, n) : nullptr;
    }
    void Close(CSizedInputStream* stream) override { delete stream; }
};

std::vector<SField> HeaderFields()
{
    return {{8, 4, false}, {12, 4, false}, {16, 4, false}};
}

// Reads every entry the table claims to have, so a count larger than its data would show here. A
// null table, the result of a refused image, is simply skipped.
void Touch(const S_BODY_SHAPE_TABLE* table)
{
    if (!table)
        return;
    float e[4];
    for (int32_t i = 0; i < table->GetCount(); ++i)
        if (table->GetEntry(i, e))
            g_sink = e[0] + e[3];
}

// Tries the same bytes as one form, as the other form for both genders, and as a full set. Each
// reader gets a new stream, because reading moves the position. The case counts as accepted if
// either single-table reader returned a table, whatever the full set does.
void RunTables(uint8_t* p, size_t n, SCaseResult& result)
{
    bool any = false;
    {
        CMemoryBlockInputStream stream(p, static_cast<uint32_t>(n));
        auto table = ReadBdfTable(stream);
        any = any || table;
        Touch(table.get());
    }
    for (int32_t gender : {0, 1}) {
        CMemoryBlockInputStream stream(p, static_cast<uint32_t>(n));
        auto table = ConvertBdatTable(stream, gender);
        any = any || table;
        Touch(table.get());
    }
    CTableFiles files;
    files.p = p;
    files.n = static_cast<uint32_t>(n);
    CBodyShapeTables tables;
    if (tables.Load(files)) {
        for (int32_t g : {0, 1}) {
            for (int32_t type = 0; type <= 5; ++type) {
                const int32_t count = tables.GetEntryCount(g, type);
                // A count below zero becomes an empty buffer, since the cast to size_t would turn
                // it into a huge size. Blend is told the unclamped count.
                std::vector<S_VECTOR4> buffer(static_cast<size_t>(count > 0 ? count : 0));
                S_SPECIAL_NODE_SLOTS special;
                tables.Blend(g, type, 0.5f, buffer.data(), count, special);
                for (const S_VECTOR4& v : buffer)
                    g_sink = v.x;
            }
        }
    }
    result.accepted = any;
}

} // namespace

std::vector<SFormat> BodyShapeFormats()
{
    std::vector<SFormat> formats;

    SFormat shapes;
    shapes.name = "body-shape";
    {
        // The first seed fills 62 entries. The second gives just three, at 0, 33 and 61, so it
        // covers both ends of that range and leaves gaps between.
        std::vector<std::array<float, 4>> entries(62, {1.0f, 1.1f, 1.2f, 1.0f});
        shapes.seeds.push_back({tools::BuildBdf(entries), HeaderFields()});
        shapes.seeds.push_back(
            {tools::BuildBdat({{0, 1.5f, 1.5f, 1.5f}, {33, 0.9f, 0.9f, 0.9f}, {61, 2.0f, 2.0f, 2.0f}}), HeaderFields()});
    }
    shapes.copiesInput = true;
    shapes.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) { RunTables(p, n, result); };
    formats.push_back(shapes);

    SFormat points;
    points.name = "effect-points";
    {
        std::vector<tools::S_EFFECT_POINT_DESC> records(3);
        records[1].group = 1;
        records[2].index = 2;
        points.seeds.push_back({tools::BuildEffectPointTable(records), {{0, 4, false}, {4, 4, false}, {36, 4, false}}});
    }
    points.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CMemoryBlockInputStream stream(p, static_cast<uint32_t>(n));
        CEffectPointTable table;
        result.accepted = table.Load(stream);
        // The lookups run even when Load refused the image, so a table must stay searchable after
        // a failed load. Groups 0 to 2 go one past the highest group set in the seed.
        for (int32_t g = 0; g < 3; ++g)
            for (const S_EFFECT_POINT& point : table.Find(g, 0))
                g_sink = point.afOffset[0];
    };
    formats.push_back(points);
    return formats;
}

} // namespace robust
