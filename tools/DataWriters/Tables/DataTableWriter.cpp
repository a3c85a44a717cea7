#include "tools/DataWriters/Tables/DataTableWriter.h"

#include "Client/Data/Formats/TableTextScrambler.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tools {

DataCell DataCell::MakeInt(int32_t v) { DataCell c; c.kind = Int; c.i = v; return c; }
DataCell DataCell::MakeFloat(float v) { DataCell c; c.kind = Float; c.f = v; return c; }
DataCell DataCell::MakeByte(uint8_t v) { DataCell c; c.kind = Byte; c.i = v; return c; }
DataCell DataCell::MakeText(const std::u16string& v) { DataCell c; c.kind = Text; c.text = v; return c; }
DataCell DataCell::MakeImage(const std::vector<uint8_t>& v) { DataCell c; c.kind = Image; c.image = v; return c; }

namespace {

// Image header (40 bytes): +0x00 four unused words, +0x10 u32 key-column count K, +0x14 u32 row
// count N, +0x18 unused, +0x1C u32 offset of a further block, +0x20 u32 offset of another block
// or 0, +0x24 u32 offset of the row array. All offsets count from the image's first byte.
constexpr size_t kHeaderSize = 0x28;
constexpr size_t kKeyColumnsAt = 0x10;
constexpr size_t kRowCountAt = 0x14;
constexpr size_t kFurtherBlockAt = 0x1C;
constexpr size_t kRowArrayAt = 0x24;
// Row entry (16 bytes): +0 unused, +4 u32 offset of the K key values, +8 u32 offset of the
// column-offset array (one signed 16-bit offset per cell), +12 u32 offset of the cell base.
constexpr size_t kRowEntrySize = 16;
constexpr size_t kRowKeysAt = 4;
constexpr size_t kRowColumnsAt = 8;
constexpr size_t kRowCellBaseAt = 12;

void Align(std::vector<uint8_t>& out, size_t to)
{
    while (out.size() % to)
        out.push_back(0);
}

void PutU32At(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    const size_t at = out.size();
    out.resize(at + 4);
    PutU32At(out, at, v);
}

bool KeyLess(const DataRow& a, const DataRow& b) { return a.keys < b.keys; }

bool EncodeCell(const DataCell& c, std::vector<uint8_t>& out, std::string& error)
{
    switch (c.kind) {
    case DataCell::Int:
        PutU32(out, static_cast<uint32_t>(c.i));
        break;
    case DataCell::Float: {
        uint32_t bits;
        std::memcpy(&bits, &c.f, 4);
        PutU32(out, bits);
        break;
    }
    case DataCell::Byte:
        out.push_back(static_cast<uint8_t>(c.i));
        break;
    case DataCell::Text: {
        std::vector<uint16_t> units(c.text.begin(), c.text.end());
        ScrambleTableText(units.data(), 0, static_cast<int>(units.size()));
        for (uint16_t u : units) {
            // A unit that scrambles to 0 would end the stored text early.
            if (u == 0) {
                error = "text cell holds a unit equal to its key unit";
                return false;
            }
            out.push_back(static_cast<uint8_t>(u));
            out.push_back(static_cast<uint8_t>(u >> 8));
        }
        out.push_back(0);
        out.push_back(0);
        break;
    }
    case DataCell::Image:
        out.insert(out.end(), c.image.begin(), c.image.end());
        break;
    }
    return true;
}

} // namespace

bool WriteDataTable(const DataTableSpec& spec, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<DataRow> rows = spec.rows;
    for (const DataRow& r : rows) {
        if (r.keys.size() != spec.keyColumns) {
            error = "row key count differs from the table's key columns";
            return false;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), KeyLess);
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i - 1].keys == rows[i].keys) {
            error = "two rows share one key tuple";
            return false;
        }
    }
    // The row array follows the header; the further block at 0x1C points there too, 0x20 is 0.
    out.assign(kHeaderSize, 0);
    PutU32At(out, kKeyColumnsAt, spec.keyColumns);
    PutU32At(out, kRowCountAt, static_cast<uint32_t>(rows.size()));
    const size_t rowArray = out.size();
    PutU32At(out, kFurtherBlockAt, static_cast<uint32_t>(rowArray));
    PutU32At(out, kRowArrayAt, static_cast<uint32_t>(rowArray));
    out.resize(rowArray + rows.size() * kRowEntrySize, 0);
    // Per row, 4-aligned: its key values, its column offsets, then (16-aligned) its cells.
    for (size_t r = 0; r < rows.size(); ++r) {
        const DataRow& row = rows[r];
        const size_t entry = rowArray + r * kRowEntrySize;
        Align(out, 4);
        PutU32At(out, entry + kRowKeysAt, static_cast<uint32_t>(out.size()));
        for (int32_t k : row.keys)
            PutU32(out, static_cast<uint32_t>(k));
        const size_t columns = out.size();
        PutU32At(out, entry + kRowColumnsAt, static_cast<uint32_t>(columns));
        out.resize(columns + 2 * row.cells.size(), 0);
        Align(out, 16);
        const size_t cellBase = out.size();
        PutU32At(out, entry + kRowCellBaseAt, static_cast<uint32_t>(cellBase));
        for (size_t c = 0; c < row.cells.size(); ++c) {
            Align(out, row.cells[c].kind == DataCell::Image ? 16 : 4);
            const size_t rel = out.size() - cellBase;
            if (rel > 0x7FFF) {
                error = "cell lies beyond a 16-bit column offset";
                return false;
            }
            out[columns + 2 * c] = static_cast<uint8_t>(rel);
            out[columns + 2 * c + 1] = static_cast<uint8_t>(rel >> 8);
            if (!EncodeCell(row.cells[c], out, error))
                return false;
        }
    }
    Align(out, 4);
    return true;
}

bool WriteOneKeyTable(std::vector<DataRow> rows, std::vector<uint8_t>& out, std::string& error)
{
    DataTableSpec spec;
    spec.keyColumns = 1;
    spec.rows = std::move(rows);
    return WriteDataTable(spec, out, error);
}

bool WriteMasterTable(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables,
                      std::vector<uint8_t>& out, std::string& error)
{
    DataTableSpec spec;
    spec.keyColumns = 1;
    for (const auto& t : tables) {
        DataRow row;
        row.keys.push_back(static_cast<int32_t>(t.first));
        row.cells.push_back(DataCell::MakeImage(t.second));
        spec.rows.push_back(std::move(row));
    }
    return WriteDataTable(spec, out, error);
}

} // namespace tools
