/*
 * Builds the map table, one row per map number, and returns the result of WriteDataTable.
 */
#include "tools/DataWriters/Tables/MapTableWriter.h"

#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace tools {

bool WriteMapTable(const std::vector<S_MAP_ROW_DESC>& rows, std::vector<uint8_t>& out, std::string& error)
{
    DataTableSpec spec;
    spec.keyColumns = 1;
    // The five zero cells hold columns 1 to 5 open; without them the info key would not land in
    // cell 6.
    for (const S_MAP_ROW_DESC& r : rows)
        spec.rows.push_back(DataRow{{r.nMap},
                                    {DataCell::MakeInt(r.nClass), DataCell::MakeInt(0), DataCell::MakeInt(0),
                                     DataCell::MakeInt(0), DataCell::MakeInt(0), DataCell::MakeInt(0),
                                     DataCell::MakeInt(r.nInfoKey)}});
    return WriteDataTable(spec, out, error);
}

} // namespace tools
