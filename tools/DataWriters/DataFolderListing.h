#pragma once
// Reads back what a Data folder holds, for the builder's list and extract commands and for
// tests that check a generated folder. It reads through the program's own data-file manager,
// so it lists exactly the ids the program can look up: every id of the six index tables
// (pack, entry, size) and every loose file of archive 6.
#include "tools/DataWriters/DataFileWriters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_LISTED_FILE {
    std::uint32_t id = 0;
    int archive = 0;               // the index table (1..6) or 6 for a loose file
    bool loose = false;
    std::string location;          // pack path or loose path, relative to the program folder
    std::uint32_t entryNumber = 0; // pack entries only
    std::uint64_t size = 0;        // stored bytes
    bool present = false;          // the pack entry or loose file exists
    bool container = false;        // stored as a compressed container
    std::uint32_t unpackedSize = 0;
};

// Lists rootFolder/Data. Problems (a damaged table, a missing pack, a descriptor the program
// refuses, an id in a table of another archive) go to warnings; the listing holds what the
// program would find. False only when the Data folder does not exist.
bool ListDataFolder(const std::string& rootFolder, std::vector<S_LISTED_FILE>& files,
                    std::vector<std::string>& warnings, std::string& error);

// The stored bytes of one file id (pack entry or loose file), as the program reads them.
bool ExtractDataFile(const std::string& rootFolder, std::uint32_t id, Bytes& bytes, std::string& error);

// One line per file: id, size, where it lives.
std::string FormatListing(const std::vector<S_LISTED_FILE>& files);

} // namespace tools
