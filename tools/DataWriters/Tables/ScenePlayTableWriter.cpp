/*
 * Maps each input row, in order, to a data row with one key and two integer cells, then leaves
 * serialising and error reporting to WriteDataTable.
 */
#include "tools/DataWriters/Tables/ScenePlayTableWriter.h"

#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace tools {

bool WriteScenePlayTable(const std::vector<ScenePlayRow>& rows, std::vector<uint8_t>& out, std::string& error)
{
    DataTableSpec spec;
    spec.keyColumns = 1;
    for (const ScenePlayRow& r : rows)
        spec.rows.push_back(DataRow{{r.value}, {DataCell::MakeInt(r.event), DataCell::MakeInt(r.kind)}});
    return WriteDataTable(spec, out, error);
}

} // namespace tools
