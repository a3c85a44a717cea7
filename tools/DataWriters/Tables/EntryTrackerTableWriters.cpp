/*
 * Builds five one-key tables from plain row descriptions. Each writer maps its descriptions to
 * DataRow values in a local vector, where a cell's place in the initializer list is its column
 * number, then moves that vector into WriteOneKeyTable and returns its result. Only the step table
 * has rows of variable input length, so it alone checks and pads before handing over.
 */
#include "tools/DataWriters/Tables/EntryTrackerTableWriters.h"

#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace tools {

namespace {

// The error text in WriteEntryStepTable spells this number out and the length of every step row
// follows from it, so they have to change together.
constexpr size_t kStepTargets = 16;

} // namespace

bool WriteEntryKindTable(const std::vector<S_ENTRY_KIND_ROW_DESC>& rows, std::vector<uint8_t>& out,
                         std::string& error)
{
    std::vector<DataRow> table;
    for (const S_ENTRY_KIND_ROW_DESC& r : rows)
        table.push_back(DataRow{{r.nKind}, {DataCell::MakeText(r.caption), DataCell::MakeInt(r.nValue)}});
    return WriteOneKeyTable(std::move(table), out, error);
}

bool WriteEntryStepTable(const std::vector<S_ENTRY_STEP_ROW_DESC>& rows, std::vector<uint8_t>& out,
                         std::string& error)
{
    std::vector<DataRow> table;
    for (const S_ENTRY_STEP_ROW_DESC& r : rows) {
        // Checked before the row is built, because the padding loop below stops at 16 and would
        // drop further targets silently. On this return out has not been touched.
        if (r.targets.size() > kStepTargets) {
            error = "a step row lists more than 16 targets";
            return false;
        }
        DataRow row{{r.nKey}, {DataCell::MakeInt(r.nStep), DataCell::MakeInt(r.nGroup)}};
        // Pads with 0 so that each row has 18 cells whatever its target count: with targets {7,
        // 9}, cells 2 and 3 hold 7 and 9 and cells 4 to 17 hold 0.
        for (size_t i = 0; i < kStepTargets; ++i)
            row.cells.push_back(DataCell::MakeInt(i < r.targets.size() ? r.targets[i] : 0));
        table.push_back(row);
    }
    return WriteOneKeyTable(std::move(table), out, error);
}

bool WriteDestinationTable(const std::vector<S_DESTINATION_ROW_DESC>& rows, std::vector<uint8_t>& out,
                           std::string& error)
{
    std::vector<DataRow> table;
    for (const S_DESTINATION_ROW_DESC& r : rows)
        table.push_back(DataRow{{r.nId}, {DataCell::MakeInt(r.nPicture)}});
    return WriteOneKeyTable(std::move(table), out, error);
}

bool WriteDestinationNameTable(const std::vector<S_DESTINATION_NAME_DESC>& rows, std::vector<uint8_t>& out,
                               std::string& error)
{
    std::vector<DataRow> table;
    for (const S_DESTINATION_NAME_DESC& r : rows)
        table.push_back(DataRow{{r.nId}, {DataCell::MakeText(r.name)}});
    return WriteOneKeyTable(std::move(table), out, error);
}

bool WriteDestinationFareTable(const std::vector<S_DESTINATION_FARE_DESC>& rows, std::vector<uint8_t>& out,
                               std::string& error)
{
    std::vector<DataRow> table;
    for (const S_DESTINATION_FARE_DESC& r : rows)
        table.push_back(DataRow{{r.nKey}, {DataCell::MakeInt(r.nFrom), DataCell::MakeInt(r.nTo), DataCell::MakeInt(r.nFare)}});
    return WriteOneKeyTable(std::move(table), out, error);
}

} // namespace tools
