/*
 * Builds three tables whose rows carry a key of their own, separate from the values readers look
 * for. Each writer copies its descriptions into DataRow values, cells in column order, and moves
 * them into WriteOneKeyTable, returning its result and error message.
 */
#include "tools/DataWriters/Tables/MatchMapTableWriters.h"

#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace tools {

bool WriteMatchMarkerTable(const std::vector<S_MATCH_MARKER_ROW_DESC>& rows, std::vector<uint8_t>& out,
                           std::string& error)
{
    std::vector<DataRow> table;
    for (const S_MATCH_MARKER_ROW_DESC& r : rows)
        table.push_back(DataRow{{r.nKey},
                                {DataCell::MakeInt(r.nIconCode), DataCell::MakeInt(r.nSideA), DataCell::MakeInt(r.nSideB),
                                 DataCell::MakeInt(r.nFlag), DataCell::MakeInt(r.nKind)}});
    return WriteOneKeyTable(std::move(table), out, error);
}

bool WriteMatchMarkerPositionTable(const std::vector<S_MATCH_MARKER_POSITION_DESC>& rows, std::vector<uint8_t>& out,
                                   std::string& error)
{
    std::vector<DataRow> table;
    // The pair of sides and the number are ordinary cells, so nothing here stops two rows from
    // sharing them; only nKey must differ.
    for (const S_MATCH_MARKER_POSITION_DESC& r : rows)
        table.push_back(DataRow{{r.nKey},
                                {DataCell::MakeInt(r.nSide1), DataCell::MakeInt(r.nSide2), DataCell::MakeInt(r.nNumber),
                                 DataCell::MakeInt(r.nX), DataCell::MakeInt(r.nY)}});
    return WriteOneKeyTable(std::move(table), out, error);
}

bool WriteMissionListTable(const std::vector<S_MISSION_LIST_DESC>& rows, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<DataRow> table;
    // One list takes several rows with the same nListKey: keys 1 and 2 can both carry list 10,
    // each with its own text row.
    for (const S_MISSION_LIST_DESC& r : rows)
        table.push_back(DataRow{{r.nKey}, {DataCell::MakeInt(r.nListKey), DataCell::MakeInt(r.nTextRow)}});
    return WriteOneKeyTable(std::move(table), out, error);
}

} // namespace tools
