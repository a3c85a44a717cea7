/*
 * Builds the five tables of the map boards from plain row descriptions. Each writer turns its
 * descriptions into DataRow values, with cells listed in column order, and passes them to the
 * local Write helper together with the number of key columns. Write wraps both in a DataTableSpec
 * for WriteDataTable, whose result and error message come back unchanged. Four tables have one key
 * column and the second-name table has two.
 */
#include "tools/DataWriters/Tables/MapBoardTableWriters.h"

#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace tools {

namespace {

// The keyColumns argument must equal the number of keys the caller put in each row, or
// WriteDataTable refuses the table. Taking rows by value lets callers move their vector in.
bool Write(uint32_t keyColumns, std::vector<DataRow> rows, std::vector<uint8_t>& out, std::string& error)
{
    DataTableSpec spec;
    spec.keyColumns = keyColumns;
    spec.rows = std::move(rows);
    return WriteDataTable(spec, out, error);
}

} // namespace

bool WriteMapInfoTable(const std::vector<S_MAP_INFO_ROW_DESC>& rows, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<DataRow> table;
    // Values are stored without scaling, so the caller supplies them already in the table's units.
    for (const S_MAP_INFO_ROW_DESC& r : rows)
        table.push_back(DataRow{{r.nKey},
                                {DataCell::MakeInt(r.nImageId), DataCell::MakeInt(r.nOriginX),
                                 DataCell::MakeInt(r.nOriginZ), DataCell::MakeInt(r.nWorldWidth),
                                 DataCell::MakeInt(r.nWorldHeight)}});
    return Write(1, std::move(table), out, error);
}

bool WriteMapObjectTable(const std::vector<S_MAP_OBJECT_ROW_DESC>& rows, std::vector<uint8_t>& out,
                         std::string& error)
{
    std::vector<DataRow> table;
    // The object id goes in twice, as key and as cell 0, so both always agree.
    for (const S_MAP_OBJECT_ROW_DESC& r : rows)
        table.push_back(DataRow{{r.nObjectId},
                                {DataCell::MakeInt(r.nObjectId), DataCell::MakeInt(r.nBoardId),
                                 DataCell::MakeInt(r.nKind), DataCell::MakeInt(r.nWorldX), DataCell::MakeInt(r.nWorldZ),
                                 DataCell::MakeInt(r.nSkip), DataCell::MakeInt(r.nSecondKey)}});
    return Write(1, std::move(table), out, error);
}

bool WriteMapObjectNameTable(const std::vector<S_MAP_OBJECT_NAME_DESC>& rows, std::vector<uint8_t>& out,
                             std::string& error)
{
    std::vector<DataRow> table;
    for (const S_MAP_OBJECT_NAME_DESC& r : rows)
        table.push_back(DataRow{{r.nObjectId}, {DataCell::MakeText(r.name)}});
    return Write(1, std::move(table), out, error);
}

bool WriteMapSecondNameTable(const std::vector<S_MAP_SECOND_NAME_DESC>& rows, std::vector<uint8_t>& out,
                             std::string& error)
{
    std::vector<DataRow> table;
    // Only the pair has to be unique: (5, 1) and (5, 2) can stand together, while a second (5, 1)
    // makes the write fail.
    for (const S_MAP_SECOND_NAME_DESC& r : rows)
        table.push_back(DataRow{{r.nFirstKey, r.nSecondKey}, {DataCell::MakeText(r.name)}});
    return Write(2, std::move(table), out, error);
}

bool WriteMapPriorityTable(const std::vector<S_MAP_PRIORITY_DESC>& rows, std::vector<uint8_t>& out,
                           std::string& error)
{
    std::vector<DataRow> table;
    // The kind is the key, so each kind can have one priority row; a repeated kind makes the write
    // fail.
    for (const S_MAP_PRIORITY_DESC& r : rows)
        table.push_back(DataRow{{r.nKind}, {DataCell::MakeInt(r.nPriority)}});
    return Write(1, std::move(table), out, error);
}

} // namespace tools
