#pragma once
// Writers of the tables the entry tracker and the destination controller read: the entry-kind
// table, the step table, the destination table, the destination-name table and the fare table.
// All are data tables (DataTableWriter.h) keyed by one integer; each row puts its values at the
// cells the table gives.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr uint32_t kEntryKindTableId = 0x2FEC2A68u;
constexpr uint32_t kEntryStepTableId = 0x8B97EB24u;
constexpr uint32_t kDestinationTableId = 0x2FDD64AEu;
constexpr uint32_t kDestinationNameTableId = 0x0D0E1B1Cu;
constexpr uint32_t kDestinationFareTableId = 0xDF57A343u;

// Entry-kind table, keyed by the kind: cell 0 the caption of the kind's group in the entry
// list, cell 1 the group's value.
struct S_ENTRY_KIND_ROW_DESC {
    int32_t nKind = 0;
    std::u16string caption;
    int32_t nValue = 0;
};
bool WriteEntryKindTable(const std::vector<S_ENTRY_KIND_ROW_DESC>& rows, std::vector<uint8_t>& out,
                         std::string& error);

// Step table, keyed by a running row number: cell 0 the step, cell 1 the group, cells 2 to 17
// the target keys (0 for none).
struct S_ENTRY_STEP_ROW_DESC {
    int32_t nKey = 0;
    int32_t nStep = 0;
    int32_t nGroup = 0;
    std::vector<int32_t> targets;  // at most 16
};
bool WriteEntryStepTable(const std::vector<S_ENTRY_STEP_ROW_DESC>& rows, std::vector<uint8_t>& out,
                         std::string& error);

// Destination table, keyed by the destination id: cell 0 the picture index.
struct S_DESTINATION_ROW_DESC {
    int32_t nId = 0;
    int32_t nPicture = 0;
};
bool WriteDestinationTable(const std::vector<S_DESTINATION_ROW_DESC>& rows, std::vector<uint8_t>& out,
                           std::string& error);

// Destination-name table, keyed by the destination id: cell 0 the name.
struct S_DESTINATION_NAME_DESC {
    int32_t nId = 0;
    std::u16string name;
};
bool WriteDestinationNameTable(const std::vector<S_DESTINATION_NAME_DESC>& rows, std::vector<uint8_t>& out,
                               std::string& error);

// Fare table, keyed by a running row number: cell 0 the point travelled from, cell 1 the point
// travelled to, cell 2 the fare.
struct S_DESTINATION_FARE_DESC {
    int32_t nKey = 0;
    int32_t nFrom = 0;
    int32_t nTo = 0;
    int32_t nFare = 0;
};
bool WriteDestinationFareTable(const std::vector<S_DESTINATION_FARE_DESC>& rows, std::vector<uint8_t>& out,
                               std::string& error);

} // namespace tools
