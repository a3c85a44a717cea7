// CalyxoDataBuilder <folder>                       writes the sample Data folder into <folder>/Data
// CalyxoDataBuilder list <folder>                  lists every file id of <folder>/Data
// CalyxoDataBuilder extract <folder> <id> <out>    copies one file's stored bytes to <out>
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataWriters/DataFolderListing.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Exit status 2 stands for a malformed command line, while work that was tried and failed returns
// 1. Extract also returns 2 for a bad id.
int Usage()
{
    std::fprintf(stderr,
                 "usage: CalyxoDataBuilder <output-folder>\n"
                 "       CalyxoDataBuilder list <folder>\n"
                 "       CalyxoDataBuilder extract <folder> <file-id-hex> <output-file>\n");
    return 2;
}

// Only the listing and its count go to stdout; errors and warnings go to stderr, so redirected
// output stays clean. Warnings don't stop the listing from being printed, but a single one still
// turns the result into 1.
int List(const std::string& folder)
{
    std::vector<tools::S_LISTED_FILE> files;
    std::vector<std::string> warnings;
    std::string error;
    if (!tools::ListDataFolder(folder, files, warnings, error)) {
        std::fprintf(stderr, "CalyxoDataBuilder: %s\n", error.c_str());
        return 1;
    }
    std::fputs(tools::FormatListing(files).c_str(), stdout);
    std::printf("%zu files\n", files.size());
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    return warnings.empty() ? 0 : 1;
}

int Extract(const std::string& folder, const std::string& idText, const std::string& outPath)
{
    char* end = nullptr;
    // Base 16 takes the id with or without 0x, so 04040012 and 0x04040012 are the same file.
    // Parsing stops at the first non-hex character, which the test of *end then rejects. Empty
    // text needs its own test because end would point at the terminator. A number too large for
    // the type comes back as its maximum, which the 32-bit limit refuses.
    const unsigned long long id = std::strtoull(idText.c_str(), &end, 16);
    if (idText.empty() || *end != '\0' || id > 0xFFFFFFFFull) {
        std::fprintf(stderr, "CalyxoDataBuilder: '%s' is not a hexadecimal file id\n", idText.c_str());
        return 2;
    }
    tools::Bytes bytes;
    std::string error;
    if (!tools::ExtractDataFile(folder, static_cast<std::uint32_t>(id), bytes, error)) {
        std::fprintf(stderr, "CalyxoDataBuilder: %s\n", error.c_str());
        return 1;
    }
    // Opened only once the bytes are in hand, so a failed extraction leaves an existing output
    // file as it was. Binary mode keeps newline translation from altering the bytes.
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "CalyxoDataBuilder: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("%08llX: %zu bytes written to %s\n", id, bytes.size(), outPath.c_str());
    return 0;
}

} // namespace

// A subcommand counts only with its exact number of arguments (argc includes the program name). A
// lone argument is the output folder, whatever its text.
int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "list")
        return List(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "extract")
        return Extract(argv[2], argv[3], argv[4]);
    if (argc != 2)
        return Usage();
    std::string error;
    if (!tools::BuildSampleData(argv[1], error)) {
        std::fprintf(stderr, "CalyxoDataBuilder: %s\n", error.c_str());
        return 1;
    }
    std::printf("sample data written to %s\n", argv[1]);
    return 0;
}
