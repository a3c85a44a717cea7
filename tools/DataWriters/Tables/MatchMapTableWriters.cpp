#include "tools/DataWriters/Tables/MatchMapTableWriters.h"

#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace tools {

namespace {

bool Write(std::vector<DataRow> rows, std::vector<uint8_t>& out, std::string& error)
{
    DataTableSpec spec;
    spec.keyColumns = 1;
    spec.rows = std::move(rows);
    return WriteDataTable(spec, out, error);
}

} // namespace

bool WriteMatchMarkerTable(const std::vector<S_MATCH_MARKER_ROW_DESC>& rows, std::vector<uint8_t>& out,
                           std::string& error)
{
    std::vector<DataRow> table;
    for (const S_MATCH_MARKER_ROW_DESC& r : rows)
        table.push_back(DataRow{{r.nKey},
                                {DataCell::MakeInt(r.nIconCode), DataCell::MakeInt(r.nSideA), DataCell::MakeInt(r.nSideB),
                                 DataCell::MakeInt(r.nFlag), DataCell::MakeInt(r.nKind)}});
    return Write(std::move(table), out, error);
}

bool WriteMatchMarkerPositionTable(const std::vector<S_MATCH_MARKER_POSITION_DESC>& rows, std::vector<uint8_t>& out,
                                   std::string& error)
{
    std::vector<DataRow> table;
    for (const S_MATCH_MARKER_POSITION_DESC& r : rows)
        table.push_back(DataRow{{r.nKey},
                                {DataCell::MakeInt(r.nSide1), DataCell::MakeInt(r.nSide2), DataCell::MakeInt(r.nNumber),
                                 DataCell::MakeInt(r.nX), DataCell::MakeInt(r.nY)}});
    return Write(std::move(table), out, error);
}

bool WriteMissionListTable(const std::vector<S_MISSION_LIST_DESC>& rows, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<DataRow> table;
    for (const S_MISSION_LIST_DESC& r : rows)
        table.push_back(DataRow{{r.nKey}, {DataCell::MakeInt(r.nListKey), DataCell::MakeInt(r.nTextRow)}});
    return Write(std::move(table), out, error);
}

} // namespace tools
