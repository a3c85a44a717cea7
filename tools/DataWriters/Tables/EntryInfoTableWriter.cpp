/*
 * Turns each entry description into a one-key row of two text cells and leaves sorting, checking
 * and the error message to WriteDataTable, whose result passes straight through.
 */
#include "tools/DataWriters/Tables/EntryInfoTableWriter.h"

#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace tools {

bool WriteEntryInfoTable(const std::vector<S_ENTRY_INFO_ROW_DESC>& rows, std::vector<uint8_t>& out,
                         std::string& error)
{
    DataTableSpec spec;
    spec.keyColumns = 1;
    for (const S_ENTRY_INFO_ROW_DESC& r : rows)
        spec.rows.push_back(DataRow{{r.nKey}, {DataCell::MakeText(r.name), DataCell::MakeText(r.description)}});
    return WriteDataTable(spec, out, error);
}

} // namespace tools
