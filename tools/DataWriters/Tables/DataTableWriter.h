#pragma once
// Writes data-table images: a header, the row array, and per row its key values, its
// column-offset array and its cells. Rows are sorted by their key tuples (signed, column 0
// first) as the reader's search needs. Text cells are stored scrambled with the table-text
// key; the master table holds other tables' images as cell 0 of each row.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct DataCell {
    enum Kind { Int, Float, Byte, Text, Image } kind = Int;
    int32_t i = 0;
    float f = 0.0f;
    std::u16string text;
    std::vector<uint8_t> image;

    static DataCell MakeInt(int32_t v);
    static DataCell MakeFloat(float v);
    static DataCell MakeByte(uint8_t v);
    static DataCell MakeText(const std::u16string& v);
    static DataCell MakeImage(const std::vector<uint8_t>& v);
};

struct DataRow {
    std::vector<int32_t> keys;
    std::vector<DataCell> cells;
};

struct DataTableSpec {
    uint32_t keyColumns = 1;
    std::vector<DataRow> rows;
};

// The image of a data table. Returns false with a message when a row's key count differs from
// keyColumns, two rows share a key tuple, or a cell lies beyond a 16-bit column offset.
bool WriteDataTable(const DataTableSpec& spec, std::vector<uint8_t>& out, std::string& error);

// A table keyed by one integer column, the rows as given.
bool WriteOneKeyTable(std::vector<DataRow> rows, std::vector<uint8_t>& out, std::string& error);

// The master table: one row per (table id, table image), keyed by the id as a signed value.
bool WriteMasterTable(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables,
                      std::vector<uint8_t>& out, std::string& error);

} // namespace tools
