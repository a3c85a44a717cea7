// A per-process folder holding the whole sample data, written afresh and opened for reading:
// what the device tests that load the sample models, motions and effects through the resource
// manager start from.
#pragma once

#include <filesystem>
#include <string>

#include "Support/FieldDrawSupport.h"

#include "Client/Data/FileDataManager.h"
#include "tools/DataBuilder/SampleData.h"

namespace testing_support {

// Writes the sample data into <temporary folder>/<prefix><process id> (emptied first) and opens
// its index tables into files. False with the reason in error when either step fails.
inline bool WriteSampleDataFolder(const std::wstring& prefix, std::filesystem::path& root, CFileDataManager& files,
                                  std::string& error)
{
    root = ProcessTempFolder(prefix);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (!tools::BuildSampleData(root.string(), error))
        return false;
    if (!files.OpenIndexTables(root.wstring())) {
        error = "the sample data's index tables do not open";
        return false;
    }
    return true;
}

} // namespace testing_support
