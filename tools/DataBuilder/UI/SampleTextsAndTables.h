#pragma once
// Sample text tables (0x03080001..0x03080005) and the master data table (0x04030001).
namespace tools {

class CDataFolderWriter;

// Adds the text tables, the text index and the master table to the writer.
void AddSampleTextsAndTables(CDataFolderWriter& writer);

} // namespace tools
